/* The event loop: one thread serves a tick every 90 ms while anything needs
 * one, the X event queue (a pending pointer-enter first, then a button
 * press, then the next event) and the descriptors the application watches,
 * waiting in select() when nothing is queued.  Every event and tick goes to
 * gadget::HandleEvent. */
#include <ketrel/gadget.h>

#include <ketrel/callback.h>
#include "core/callback_internal.h"
#include "core/eventqueue_internal.h"
#include "gadget/loop_internal.h"
#include "gadget/selection_internal.h"
#include <ketrel/dlist.h>
#include <ketrel/eprintf.h>

#include <fcntl.h>
#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdarg>
#include <cstring>
#include <memory>

namespace {

constexpr unsigned kTickMicroseconds = 90000;

// What a watch waits for; each kind has its descriptor set.
enum WatchKind { kRead = 0, kWrite = 1, kException = 2, kWatchKinds };

struct watch : node {
    callback cb;
    std::shared_ptr<kt_internal::callbackAdapter> adapter;   // calls cb's handler with its own type
    int fd = -1;
    int served = 0;
    WatchKind kind = kRead;
};

// The application's descriptor watches.
class fdlist {
public:
    fdlist()
    {
        for (fd_set &s : sets)
            FD_ZERO(&s);
    }

    void add(int fd, WatchKind kind, const callback &cb, std::shared_ptr<kt_internal::callbackAdapter> adapter)
    {
        if (fd < 0 || fd >= FD_SETSIZE) {
            eprintf("A descriptor outside the range select() can watch was not added.");
            return;
        }
        watch *w = new watch;
        w->cb = cb;
        w->adapter = std::move(adapter);
        w->fd = fd;
        w->kind = kind;
        list.AddTail(w);
        maxfd = std::max(maxfd, fd);
        FD_SET(fd, &sets[kind]);
    }

    void remove(int fd)
    {
        node *n = list.head;
        while (n->next) {
            watch *w = static_cast<watch *>(n);
            n = n->next;
            if (w->fd != fd)
                continue;
            list.Remove(w);
            FD_CLR(fd, &sets[w->kind]);
            delete w;
        }
    }

    // Callbacks may add and remove watches: every call starts a new scan.
    void serve(const fd_set &r, const fd_set &w, const fd_set &e)
    {
        const fd_set *ready[kWatchKinds] = {&r, &w, &e};
        for (node *n = list.head; n->next; n = n->next)
            static_cast<watch *>(n)->served = 0;
        for (;;) {
            watch *due = nullptr;
            for (node *n = list.head; n->next && !due; n = n->next) {
                watch *x = static_cast<watch *>(n);
                if (!x->served && FD_ISSET(x->fd, ready[x->kind]))
                    due = x;
            }
            if (!due)
                return;
            due->served = 1;
            // The callback may remove its own watch: call through a copy
            // that keeps the adapter alive.
            callback cb = due->cb;
            std::shared_ptr<kt_internal::callbackAdapter> keep = due->adapter;
            cb.call(kt_internal::intArgument(due->fd), nullptr, nullptr, nullptr);
        }
    }

    // A descriptor the application closed without RemoveFD makes select()
    // fail at once: such watches are reported and dropped, or the loop would
    // spin.
    void dropClosed()
    {
        node *n = list.head;
        while (n->next) {
            watch *w = static_cast<watch *>(n);
            n = n->next;
            if (fcntl(w->fd, F_GETFD) != -1 || errno != EBADF)
                continue;
            char message[120];
            snprintf(message, sizeof message, "Descriptor %d was closed while watched; its watch is removed.", w->fd);
            eprintf(message);
            remove(w->fd);
            n = list.head;
        }
    }

    dlist list;
    int maxfd = 0;
    fd_set sets[kWatchKinds];
};

fdlist &watches()
{
    static fdlist *list = new fdlist;
    return *list;
}

timeval lasttick = {0, 0};

unsigned microsecondsSince(const timeval &then)
{
    timeval now;
    gettimeofday(&now, nullptr);
    long long us = (now.tv_sec - then.tv_sec) * 1000000LL + (now.tv_usec - then.tv_usec);
    return static_cast<unsigned>(us);
}

bool tickDue() { return microsecondsSince(lasttick) >= kTickMicroseconds; }

int runTick()
{
    gettimeofday(&lasttick, nullptr);
    return gadget::HandleEvent(nullptr);
}

// The descriptor reaches the handler as the record's first argument.
void addMember(int fd, WatchKind kind, callable *obj, void (callable::*m)(int))
{
    auto adapter = std::make_shared<kt_internal::callbackAdapter>();
    kt_internal::callbackAdapter::body body;
    if (obj && m)
        body = [obj, m](void *a, void *, void *) { (obj->*m)(kt_internal::intFrom(a)); };
    callback cb;
    adapter->bind(cb, body);
    watches().add(fd, kind, cb, adapter);
}

void addData(int fd, WatchKind kind, void *data, va_list ap)
{
    void (*fn)(void *, int) = va_arg(ap, void (*)(void *, int));
    auto adapter = std::make_shared<kt_internal::callbackAdapter>();
    kt_internal::callbackAdapter::body body;
    if (fn)
        body = [fn, data](void *a, void *, void *) { fn(data, kt_internal::intFrom(a)); };
    callback cb;
    adapter->bindOld(cb, body);
    watches().add(fd, kind, cb, adapter);
}

/* ---- the X queue, read only when the server may have sent something ----
 * XCheckTypedEvent reads the connection and flushes the output whenever it
 * finds nothing, and XEventsQueued(QueuedAfterReading) reads it every time:
 * asked after every event, most of those reads found nothing, and the
 * redraw of a press went out apart from that of its release.  The loop
 * searches what is queued without reading, and reads the connection only
 * when select() found it readable or when requests were written since the
 * last read: while Xlib writes, its connection layer also reads what the
 * server sent, where select() no longer sees it. */

bool queued(Display *d) { return kt_internal::eventsQueued(d, QueuedAlready) > 0; }

// The connection and the request number of the loop's last flush and read.
Display *readOn = nullptr;
unsigned long readAt = 0;

bool writtenSinceRead(Display *d) { return d != readOn || NextRequest(d) != readAt; }

void markRead(Display *d)
{
    readOn = d;
    readAt = NextRequest(d);
}

// Flushes, then reads what the server sent; whether an event is queued.
bool readConnection(Display *d)
{
    bool any = kt_internal::eventsQueued(d, QueuedAfterFlush) > 0;
    markRead(d);
    return any;
}

// Before the loop returns a result: XFlush reads the connection after it
// writes, so the next entry need not read again before it sleeps.  With
// nothing written since the last read there is nothing to send, and what
// the server sent meanwhile select() still sees: an event served without
// drawing (a gadget window's map) costs no flush and no read.
void flushBeforeReturn(Display *d)
{
    if (!d || !writtenSinceRead(d))
        return;
    XFlush(d);
    markRead(d);
}

// Whether an event is queued, reading the connection first when the queue
// is empty and the server may have sent something.
bool eventWaiting(Display *d, bool &readable)
{
    if (queued(d))
        return true;
    if (!readable && !writtenSinceRead(d))
        return false;
    readable = false;
    return readConnection(d);
}

/* ---- wake-ups asked for from anywhere ----
 * requestWakeUp counts and writes a byte to a pipe; the loop's thread
 * makes the pipe, watches its reading end in select() and serves what was
 * counted.  The pipe is made the first time the loop runs: a request
 * that finds no pipe yet is counted all the same, and the loop, which
 * makes the pipe before it looks at the count, serves it before it
 * sleeps.  (Both sides store and load in one total order, so either the
 * request sees the pipe or the loop sees the count.) */

static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "requests come from signal handlers, too");
std::atomic<unsigned> wakeUpsAsked{0};
std::atomic<int> wakeUpReader{-1}, wakeUpWriter{-1};

// The pipe's reading end; -1 when none could be made, or only one that
// select() cannot watch: requests are then served at the loop's next pass,
// but do not wake its sleep.
int wakeUpPipe()
{
    static bool tried = false;
    int fd = wakeUpReader.load();
    if (fd >= 0 || tried)
        return fd;
    tried = true;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    if (ends[0] >= FD_SETSIZE) {
        close(ends[0]);
        close(ends[1]);
        return -1;
    }
    wakeUpWriter.store(ends[1]);
    wakeUpReader.store(ends[0]);
    return ends[0];
}

void drainWakeUpPipe(int fd)
{
    char bytes[64];
    while (read(fd, bytes, sizeof bytes) > 0)
        continue;
}

// One wake-up asked for and not served yet, taken; only the loop's thread
// takes them.
bool takeWakeUp()
{
    if (wakeUpsAsked.load() == 0)
        return false;
    wakeUpsAsked.fetch_sub(1);
    return true;
}

kt_internal::WaitObserver waitObserver = nullptr;

// How long one entry into the loop waits: NextEvent until a selection,
// UpdateEvent never, TickEvent at most one tick.
enum class Wait { forSelection = 1, never = 2, oneTick = 3 };

// Whether the dispatcher's result ends the entry: a selection does, and so
// does an event it leaves in the caller's buffer, whether no gadget took it
// or one handled it without a selection.  The two are one value, 0: the
// caller cannot tell them apart, and the application windows see the
// event either way.
bool endsEntry(int result, const XEvent *ev)
{
    return result > 0 || (ev && (result == HE_NOTTAKEN || result == HE_HANDLED));
}

int HEvent(XEvent *ev, Wait mode)
{
    XEvent local;
    XEvent *buffer = ev ? ev : &local;
    // An update handles what the server has sent, too; the waiting modes
    // read the connection when select() finds it readable.
    bool readable = mode == Wait::never;
    // Xlib's queue nodes stay for the events read next until the loop has
    // nothing to serve; an update, whose caller waits elsewhere, gives them
    // back whenever it returns with nothing queued.
    kt_internal::ServingEvents serving;
    struct UpdateEnd {
        bool update;
        ~UpdateEnd()
        {
            if (update && G_display && !queued(G_display))
                kt_internal::giveBackSpareEvents(G_display);
        }
    } updateEnd{mode == Wait::never};
    for (;;) {
        Display *d = G_display;
        if (tickDue()) {
            int result = runTick();
            if (result > 0) {
                flushBeforeReturn(G_display);
                return result;
            }
            if (mode == Wait::oneTick)
                return HE_IDLE;
        }

        while (d && eventWaiting(d, readable)) {
            // Another thread may have taken what was queued.
            if (!kt_internal::nextPriorityEvent(d, buffer))
                continue;
            int result = gadget::HandleEvent(buffer);
            if (endsEntry(result, ev)) {
                flushBeforeReturn(G_display);
                return result;
            }
            if (tickDue()) {
                result = runTick();
                if (result > 0) {
                    flushBeforeReturn(G_display);
                    return result;
                }
                if (mode == Wait::oneTick)
                    return HE_IDLE;
            }
            d = G_display;      // a callback may have ended the session
        }

        // The queue is served: a wake-up asked for meanwhile is handled as
        // the next event, one per request.
        const int wakeFd = wakeUpPipe();
        if (takeWakeUp()) {
            auto message = kt_internal::loopHooks().wakeUpEvent;
            if (message && message(buffer)) {
                int result = gadget::HandleEvent(buffer);
                if (endsEntry(result, ev)) {
                    flushBeforeReturn(G_display);
                    return result;
                }
            }
            continue;
        }

        // With answers of other clients still coming in, the loop reads a
        // slice of them and only looks for other work, never waits.
        bool reading = kt_internal::continueSelectionReads();
        d = G_display;
        // What a slice queued or asked the server for is served first.
        if (d && !reading && mode != Wait::never && (queued(d) || writtenSinceRead(d)))
            continue;
        // Nothing to serve: the loop is about to wait.
        if (d && mode != Wait::never && !queued(d))
            kt_internal::giveBackSpareEvents(d);

        fdlist &w = watches();
        fd_set r = w.sets[kRead], wr = w.sets[kWrite], ex = w.sets[kException];
        if (d) {
            if (writtenSinceRead(d))
                readConnection(d);
            w.maxfd = std::max(w.maxfd, ConnectionNumber(d));
            FD_SET(ConnectionNumber(d), &r);
        }
        if (wakeFd >= 0)
            FD_SET(wakeFd, &r);
        const int nfds = std::max(w.maxfd, wakeFd) + 1;
        unsigned since = microsecondsSince(lasttick);
        timeval timeout = {0, 1};
        timeval *limit = &timeout;
        if (reading)
            timeout.tv_usec = 0;
        else if (mode == Wait::forSelection && !kt_internal::ticksWanted() && !kt_internal::selectionWaiting())
            limit = nullptr;    // nothing to tick or time: sleep until there is work
        else if (since >= kTickMicroseconds)
            gettimeofday(&lasttick, nullptr);
        else
            timeout.tv_usec = static_cast<suseconds_t>(kTickMicroseconds - since + 1);

        if (mode == Wait::never) {
            timeval zero = {0, 0};
            int ready = select(nfds, &r, &wr, &ex, &zero);
            if (ready > 0 && wakeFd >= 0 && FD_ISSET(wakeFd, &r))
                drainWakeUpPipe(wakeFd);
            if (ready > 0)
                w.serve(r, wr, ex);
            else if (ready < 0 && errno == EBADF)
                w.dropClosed();
            return HE_IDLE;
        }
        if (waitObserver)
            waitObserver(limit);
        if (!limit && kt_internal::loopHooks().idle)
            kt_internal::loopHooks().idle(true);
        int ready = select(nfds, &r, &wr, &ex, limit);
        int error = errno;
        if (!limit && kt_internal::loopHooks().idle)
            kt_internal::loopHooks().idle(false);
        if (ready == 0 && reading)
            continue;
        if (ready == 0) {
            if (tickDue())
                gettimeofday(&lasttick, nullptr);
            int result = gadget::HandleEvent(nullptr);
            if (result > 0)
                return result;
            if (mode == Wait::oneTick && result == HE_HANDLED)
                return HE_IDLE;
        } else if (ready > 0) {
            if (d && FD_ISSET(ConnectionNumber(d), &r))
                readable = true;
            if (wakeFd >= 0 && FD_ISSET(wakeFd, &r))
                drainWakeUpPipe(wakeFd);
            w.serve(r, wr, ex);
        } else if (error == EBADF) {
            w.dropClosed();
        }
    }
}

}  // namespace

bool kt_internal::nextTickDue() { return tickDue(); }

void kt_internal::requestWakeUp()
{
    wakeUpsAsked.fetch_add(1);
    const int fd = wakeUpWriter.load();
    if (fd < 0)
        return;
    // A full pipe wakes the loop as well: the byte need not go in.
    const int saved = errno;
    [[maybe_unused]] ssize_t written = write(fd, "w", 1);
    errno = saved;
}

void kt_internal::setWaitObserver(WaitObserver observer) { waitObserver = observer; }

int gadget::NextEvent(XEvent *ev) { return HEvent(ev, Wait::forSelection); }

int gadget::UpdateEvent(XEvent *ev) { return HEvent(ev, Wait::never); }

int gadget::TickEvent(XEvent *ev) { return HEvent(ev, Wait::oneTick); }

void gadget::AddReadFD(int fd, callable *obj, void (callable::*m)(int)) { addMember(fd, kRead, obj, m); }

void gadget::AddWriteFD(int fd, callable *obj, void (callable::*m)(int)) { addMember(fd, kWrite, obj, m); }

void gadget::AddExceptFD(int fd, callable *obj, void (callable::*m)(int)) { addMember(fd, kException, obj, m); }

void gadget::AddReadFD(int fd, void *data, ...)
{
    va_list ap;
    va_start(ap, data);
    addData(fd, kRead, data, ap);
    va_end(ap);
}

void gadget::AddWriteFD(int fd, void *data, ...)
{
    va_list ap;
    va_start(ap, data);
    addData(fd, kWrite, data, ap);
    va_end(ap);
}

void gadget::AddExceptFD(int fd, void *data, ...)
{
    va_list ap;
    va_start(ap, data);
    addData(fd, kException, data, ap);
    va_end(ap);
}

void gadget::RemoveFD(int fd) { watches().remove(fd); }
