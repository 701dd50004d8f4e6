/* The library's own view of the pending X events.  Xlib's queue can only be
 * searched from its head: finding the first event of a type or of a window
 * walks everything queued before it, and at start-up that is one MapNotify
 * per gadget.  The library keeps an index over Xlib's queue that chains its
 * events by type and by window, so that each search costs only what it
 * finds.  The events never leave Xlib's queue until they are taken: code
 * that reads Xlib's queue itself (an application's own loop, a test, a
 * select() after XPending) sees every event at any time. */
#ifndef KETREL_CORE_EVENTQUEUE_INTERNAL_H
#define KETREL_CORE_EVENTQUEUE_INTERNAL_H

#include <X11/Xlib.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace kt_internal {

// XEventsQueued; QueuedAlready is read as QLength reads it.
int eventsQueued(Display *d, int mode);

// The number Xlib gives the next event it queues: the events queued since
// are the difference to a later value.
unsigned long nextEventNumber(Display *d);

// Whether what Xlib has read since its event number `since` may tell of a
// change of w's place or size made after request `after`: such an event
// (ConfigureNotify, ReparentNotify, GravityNotify of w) is queued, or an
// event queued since has left the queue already, unseen here.  Never
// reads from the connection.
bool mayHaveHeardOfNewGeometry(Display *d, Window w, unsigned long after, unsigned long since);

// XNextEvent: the oldest pending event; waits for one when none is queued.
void nextEvent(Display *d, XEvent *ev);

// The event loop's next event: a queued EnterNotify first, then a
// ButtonPress, then the oldest event; false, taking nothing, when nothing
// is queued (another thread may have taken what the caller saw queued).
// One search, where taking by type twice and then the oldest would
// search three times.
bool nextPriorityEvent(Display *d, XEvent *ev);

// Takes the oldest queued event when `matches` says so of it; false when it
// does not or nothing is queued.  `matches` is called with the display
// locked, and calls no Xlib.  Never reads from the connection.
bool takeOldestIf(Display *d, const std::function<bool(const XEvent &)> &matches, XEvent *ev);

// Copies the oldest queued event into `ev` without taking it; false when
// nothing is queued.  Never reads from the connection.
bool peekQueuedEvent(Display *d, XEvent *ev);

// Take the oldest queued event of a type (of a window, of an event mask as
// XCheckMaskEvent matches it).  Unlike Xlib's searches they never read from
// the connection or flush it: they look at what is queued.
bool takeTypedEvent(Display *d, int type, XEvent *ev);
bool takeTypedWindowEvent(Display *d, Window w, int type, XEvent *ev);
bool takeMaskEvent(Display *d, long mask, XEvent *ev);

// XPutBackEvent: `ev` becomes the oldest pending event.
void putBackEvent(Display *d, XEvent *ev);

// Taking the last queued event gives back the queue nodes Xlib keeps for
// reuse, so that a long queue served does not stay allocated.  An event
// loop reads the next events into them at once, often many times before
// it has nothing left to do: while it serves, it holds a ServingEvents,
// and the nodes stay until it calls giveBackSpareEvents, once it finds
// nothing to serve: that gives them back, when a queue served meanwhile
// left them and nothing is queued.  While a thread other than the caller
// and the library's own runs, with Xlib locking for threads, they stay:
// that thread may be in one of Xlib's searches that keep a node across
// their wait.  Once it has ended they may stay for a few dozen events more:
// whether threads still run is asked again only then, not per event.
class ServingEvents {
public:
    ServingEvents();
    ~ServingEvents();
    ServingEvents(const ServingEvents &) = delete;
    ServingEvents &operator=(const ServingEvents &) = delete;
};
void giveBackSpareEvents(Display *d);

// The library's own threads, each on a connection of its own, which never
// search an application's queue: one starting (+1), or gone (-1, as in a
// forked child, which has none of its parent's threads).
void countOwnThread(int change);

// The threads of the process as the kernel counts them; 0 when it cannot
// tell.
long processThreads();

// XFilterEvent(ev, None), without holding the display's lock when no
// input method has asked to filter anything on it: so it is for every
// event until a window first gets an input context.
bool filterEvent(XEvent *ev);

// Drops the queued events of window `w`: every one, or with `selectable`
// only those of a type that an event mask selects (what XCheckWindowEvent
// with every mask takes).
void discardWindowEvents(Display *d, Window w, bool selectable);

// The event masks that select events of `type` (what XCheckMaskEvent and
// XCheckWindowEvent compare a mask with); 0 for a type no mask selects.
long selectingMask(int type);

// A window whose queued events go, with whether only those of a type an
// event mask selects go.
struct WindowEvents {
    Window window;
    bool selectable;
};

// discardWindowEvents for each of `windows`, with the display locked once.
void discardWindowEvents(Display *d, const std::vector<WindowEvents> &windows);

// The connection closes: the index of its events is dropped.
void forgetQueuedEvents(Display *d);

// How many events the index has taken in so far, counting each one again
// when the index had to be built anew: the tests read it to see that
// serving N events indexes each about once, not the whole queue per event.
unsigned long eventsIndexed();

// How many times the library has asked the kernel for the process's thread
// count, to tell whether Xlib's spare queue nodes may be given back: the
// tests read it to see that, beside a thread that may hold a node, it is
// asked once per burst of events and once per few dozen events served one
// at a time, not once per event, and never in a process that has run no
// second thread.
unsigned long threadCountsAsked();

// The bytes the index holds for its entries and window chains: the tests
// read it to see that a queue once long is not kept after it is served.
std::size_t eventIndexBytes();

}  // namespace kt_internal

#endif
