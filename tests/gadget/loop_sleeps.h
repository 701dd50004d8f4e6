/* What the loop's sleeps look like during one NextEvent, for the tests of
 * what keeps the loop awake. */
#ifndef KT_TESTS_GADGET_LOOP_SLEEPS_H
#define KT_TESTS_GADGET_LOOP_SLEEPS_H

#include "kt_test.h"
#include "gadget/loop_internal.h"

#include <ketrel/gadget.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the loop's sleeps looked like during one NextEvent: for each,
// whether it had a timeout.  NextEvent is ended by a message to the
// window, sent at the first sleep without a timeout, or once `until` held,
// or at the deadline.  The message goes out on a connection of its own:
// flushing the library's would read it, and queue events behind the loop's
// back just before it sleeps.
struct Sleeps {
    std::vector<bool> timed;
    bool held = false;          // `until` held before the message was sent
};

struct SleepWatch {
    std::function<bool()> until;
    Sleeps seen;
    bool sent = false;
    std::chrono::steady_clock::time_point deadline;
    Display *sender = nullptr;
    Window to = 0;
    Atom marker = 0;
};

SleepWatch *watching = nullptr;

void observeSleep(const timeval *timeout)
{
    SleepWatch &w = *watching;
    w.seen.timed.push_back(timeout != nullptr);
    if (w.sent)
        return;
    w.seen.held = w.until && w.until();
    if (timeout && w.until && !w.seen.held && std::chrono::steady_clock::now() < w.deadline)
        return;
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w.to;
    ev.xclient.message_type = w.marker;
    ev.xclient.format = 32;
    XSendEvent(w.sender, w.to, False, 0, &ev);
    XFlush(w.sender);
    w.sent = true;
}

Sleeps sleepsOfNextEvent(Display *d, Window to, std::function<bool()> until = nullptr)
{
    SleepWatch w;
    w.until = std::move(until);
    w.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kt_test::kWaitMs);
    w.sender = kt_test::openDisplay();
    w.to = to;
    w.marker = XInternAtom(d, "KETREL_TEST_END", False);
    watching = &w;
    kt_internal::setWaitObserver(observeSleep);
    for (;;) {
        XEvent ev;
        if (gadget::NextEvent(&ev) == 0 && ev.type == ClientMessage && ev.xclient.message_type == w.marker)
            break;
    }
    kt_internal::setWaitObserver(nullptr);
    watching = nullptr;
    XCloseDisplay(w.sender);
    return w.seen;
}

}  // namespace

#endif
