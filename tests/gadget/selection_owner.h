/* An owner of PRIMARY in a process of its own, for tests of what the
 * library reads from other clients: it answers the first request with a
 * property of a given size and may keep appending to it while it is read. */
#ifndef KT_TESTS_GADGET_SELECTION_OWNER_H
#define KT_TESTS_GADGET_SELECTION_OWNER_H

#include "kt_test.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

// The SelectionNotify that answers `request` with its own property; the
// owner may change the property before it sends the event.
inline XEvent replyTo(const XSelectionRequestEvent &request)
{
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = request.property;
    reply.xselection.time = request.time;
    return reply;
}

// The text a hostile owner offers: `unit` over and over, of type `type`.
struct Stream {
    const char *type;
    std::string unit;

    std::string bytes(size_t from, size_t n) const
    {
        std::string out(n, '\0');
        for (size_t i = 0; i < n; i++)
            out[i] = unit[(from + i) % unit.size()];
        return out;
    }
};

// An owner of PRIMARY in a process of its own, so that it goes on whatever
// the test's loop does: it answers the first request with `prefill` bytes
// and then keeps appending to its answer, while the library reads it, until
// it has written `total` bytes.  It ends with the object, or with the test
// program.
class GrowingOwner {
public:
    GrowingOwner(const Stream &stream, size_t prefill, size_t total)
    {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(ready[0]);
            serve(stream, prefill, total, ready[1]);
        }
        close(ready[1]);
        pollfd p = {ready[0], POLLIN, 0};
        char byte = 0;
        owning = poll(&p, 1, kt_test::kWaitMs) == 1 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~GrowingOwner()
    {
        // A failed fork leaves -1, which kill() would take for every process.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    bool owning = false;

private:
    // The server copies the whole property for every piece appended: the
    // answer's first part goes in pieces as large as one request carries,
    // the growth while it is read in pieces of this size.
    static constexpr size_t kPiece = 1024 * 1024;

    [[noreturn]] static void serve(const Stream &stream, size_t prefill, size_t total, int ready)
    {
        Display *d = XOpenDisplay(kt_test::displayName());
        if (!d)
            _exit(1);
        Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, XA_PRIMARY, w, CurrentTime);
        XSync(d, False);
        if (write(ready, "!", 1) != 1)
            _exit(1);
        XEvent ev;
        do
            XNextEvent(d, &ev);
        while (ev.type != SelectionRequest);
        const XSelectionRequestEvent request = ev.xselectionrequest;
        const Atom type = XInternAtom(d, stream.type, False);
        size_t sent = 0;
        // The request's own header takes far less than the 1024 bytes kept free.
        const long words = XExtendedMaxRequestSize(d) > 0 ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d);
        const size_t largest = std::max(kPiece, static_cast<size_t>(words) * 4 - 1024);
        auto append = [&](size_t most) {
            size_t n = std::min(most, (sent < prefill ? prefill : total) - sent);
            std::string piece = stream.bytes(sent, n);
            XChangeProperty(d, request.requestor, request.property, type, 8, sent ? PropModeAppend : PropModeReplace,
                            reinterpret_cast<const unsigned char *>(piece.data()), static_cast<int>(n));
            sent += n;
            XSync(d, False);
        };
        while (sent < prefill)
            append(largest);
        XEvent reply = replyTo(request);
        XSendEvent(d, request.requestor, False, 0, &reply);
        XSync(d, False);
        while (sent < total)
            append(kPiece);
        for (;;)
            pause();
    }

    pid_t pid = -1;
};

#endif
