/* The busy pointer: after the application has stayed away from the loop
 * for the "timeoutpointer" time, a helper thread on a connection of its own
 * gives every unblocked application window the busy pointer; the next event
 * or tick the loop handles gives them their pointer back. */
#include <ketrel/appwindow.h>

#include "core/Xwindows_internal.h"
#include "core/eventqueue_internal.h"
#include "core/resource_internal.h"
#include "core/startup_internal.h"
#include "core/xerrors_internal.h"
#include <ketrel/KTprogram.h>
#include <ketrel/dlist.h>
#include <ketrel/win_list.h>
#include "menu/appwindow_internal.h"

#include <X11/cursorfont.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int usealarm = -1;

namespace {

// One byte into a pipe that never blocks: a full pipe wakes its reader as
// well.  Safe in a signal handler.
void poke(int fd, char byte)
{
    int saved = errno;
    [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
    errno = saved;
}

// The busy pointer is drawn by a helper thread on a connection of its own,
// because the application's thread is the one that stays away from the
// loop.  The loop arms the helper at every event and tick with the windows
// to mark and a deadline; a deadline that passes unarmed marks them.  Only
// the loop walks the windows and gives them their pointer back, and no
// signal handler does more than write a byte to the helper's pipe.
class busyPointer {
public:
    // Null when no helper can run (no second connection, no thread).
    static busyPointer *start(Display *main);

    // Arms the helper anew; true when the windows show the busy pointer
    // from the arming before, so that the loop restores them.
    bool arm(std::vector<Window> &windows, std::chrono::milliseconds delay);

    // Marks the armed windows at once; safe in a signal handler.
    static void markNow();

    // Stops the count until the next arming: the loop sleeps with nothing
    // to do, which is no time away from it.
    void pause();

    static busyPointer *current() { return running; }

private:
    busyPointer(Display *own, Cursor busy, int wakeRead, int wakeWrite)
        : connection(own), cursor(busy), wakeup{wakeRead, wakeWrite} {}
    void run();
    bool due(bool now) const { return armed && (now || std::chrono::steady_clock::now() >= deadline); }
    int waitMs() const;

    std::mutex lock;
    std::vector<Window> marked;         // the windows of the current arming
    std::chrono::steady_clock::time_point deadline;
    bool armed = false;
    bool shown = false;                 // the marked windows show the busy pointer
    // When the helper wakes by itself: an arming with a later deadline
    // need not wake it, it looks again then.
    std::chrono::steady_clock::time_point wakes = std::chrono::steady_clock::time_point::max();
    Display *const connection;
    const Cursor cursor;
    const int wakeup[2];

    static busyPointer *running;
    static volatile sig_atomic_t wakeFd;
    static bool forked;
};

busyPointer *busyPointer::running = nullptr;
volatile sig_atomic_t busyPointer::wakeFd = -1;
bool busyPointer::forked = false;

busyPointer *busyPointer::start(Display *main)
{
    if (forked)
        return nullptr;
    if (running || !main)
        return running;
    Display *own = XOpenDisplay(DisplayString(main));
    if (!own)
        return nullptr;
    // The busy cursor made below asks Xlib for the cursor theme.
    kt_internal::shareResourceDatabase(own);
    int fds[2];
    if (pipe(fds) != 0) {
        kt_internal::unshareResourceDatabase(own);
        XCloseDisplay(own);
        return nullptr;
    }
    // A full pipe already wakes the helper: neither end ever blocks.
    for (int fd : fds)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Windows may be gone by the time they are marked.
    kt_internal::ignoreXErrorsOf(own);
    auto *helper = new busyPointer(own, XCreateFontCursor(own, XC_gumby), fds[0], fds[1]);
    XFlush(own);
    try {
        std::thread(&busyPointer::run, helper).detach();
    } catch (const std::system_error &) {
        kt_internal::ignoreXErrorsOf(nullptr);
        kt_internal::unshareResourceDatabase(own);
        XCloseDisplay(own);
        close(fds[0]);
        close(fds[1]);
        delete helper;
        return nullptr;
    }
    kt_internal::countOwnThread(1);
    running = helper;
    wakeFd = fds[1];
    // A child process has no helper thread, and the helper's connection
    // belongs to the parent: the child goes without a busy pointer.  The
    // lock is held across the fork so that the child's copy is consistent.
    pthread_atfork([] { running->lock.lock(); }, [] { running->lock.unlock(); },
                   [] {
                       running->lock.unlock();
                       forked = true;
                       kt_internal::countOwnThread(-1);
                   });
    return helper;
}

bool busyPointer::arm(std::vector<Window> &windows, std::chrono::milliseconds delay)
{
    bool wasShown, wake;
    {
        std::lock_guard<std::mutex> hold(lock);
        marked.swap(windows);
        deadline = std::chrono::steady_clock::now() + delay;
        wasShown = shown;
        shown = false;
        wake = wakes > deadline;
        armed = true;
    }
    // A helper that waits for no deadline learns of the new one.
    if (wake)
        poke(wakeup[1], 'a');
    return wasShown;
}

void busyPointer::markNow()
{
    if (wakeFd >= 0)
        poke(wakeFd, '!');
}

void busyPointer::pause()
{
    std::lock_guard<std::mutex> hold(lock);
    armed = false;
}

int busyPointer::waitMs() const
{
    if (!armed)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count() + 1));
}

void busyPointer::run()
{
    for (;;) {
        int timeout;
        {
            std::lock_guard<std::mutex> hold(lock);
            timeout = waitMs();
            wakes = armed ? deadline : std::chrono::steady_clock::time_point::max();
        }
        pollfd pipeEnd = {wakeup[0], POLLIN, 0};
        bool now = false;
        if (poll(&pipeEnd, 1, timeout) > 0) {
            char bytes[64];
            ssize_t n;
            while ((n = read(wakeup[0], bytes, sizeof bytes)) > 0)
                now = now || std::memchr(bytes, '!', static_cast<size_t>(n));
        }
        std::lock_guard<std::mutex> hold(lock);
        if (!due(now))
            continue;
        for (Window w : marked)
            XDefineCursor(connection, w, cursor);
        // The server has changed the pointers before the loop, which may
        // run the next moment, can hear they need restoring.
        XSync(connection, False);
        armed = false;
        shown = true;
    }
}

// The windows that get the busy pointer: every unblocked listed window
// that the server still has.
void windowsToMark(std::vector<Window> &out)
{
    out.clear();
    dlist &apps = allapps();
    for (node *n = apps.head; n->next; n = n->next) {
        appwindow *w = reinterpret_cast<appwindow *>(n->name);
        if (!kt_internal::isBlocked(w) && w->window() && !kt_internal::destroyedElsewhere(w))
            out.push_back(w->window());
    }
}

}  // namespace

// The loop sleeps without ticks while nothing needs them: that sleep is no
// time away from the loop, and a watch served after it counts as work.
void kt_internal::busyPointerIdle(bool idle)
{
    if (!idle)
        aw_unalarm();
    else if (busyPointer *helper = busyPointer::current())
        helper->pause();
}

void aw_alarmhandler(int) { busyPointer::markNow(); }

void aw_unalarm()
{
    if (usealarm == -1) {
        Ketrel *program = kt_internal::programObject();
        if (!program)
            return;
        const char *value = program->GetResource("timeoutpointer");
        usealarm = value && strcasecmp(value, "True") == 0 ? 2 : 0;
    }
    if (usealarm <= 0)
        return;
    busyPointer *helper = busyPointer::start(G_display);
    if (!helper)
        return;
    static std::vector<Window> windows;
    windowsToMark(windows);
    if (helper->arm(windows, std::chrono::seconds(usealarm)))
        kt_internal::normalPointerForAll();
}
