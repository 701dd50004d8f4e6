/* The library's own view of the pending X events.  Xlib's queue can only be
 * searched from its head: finding the first event of a type or of a window
 * walks everything queued before it, and at start-up that is one MapNotify
 * per gadget.  While the library works on the queue (the loop, the
 * dispatcher, a group drawing its new layout) the events Xlib holds move
 * into a queue of the library's own that keeps their order and chains them
 * by type and by window as well, so that each search costs only what it
 * finds.  When the outermost piece of such work ends, whatever is left goes
 * back to Xlib's queue in the same order: code that reads Xlib's queue
 * itself (an application's own loop, a test) still sees every event. */
#ifndef KETREL_CORE_EVENTQUEUE_H
#define KETREL_CORE_EVENTQUEUE_H

#include <X11/Xlib.h>

namespace kt_internal {

// While one of these lives, events taken from Xlib's queue stay in the
// library's queue; the last one to end hands them back to Xlib.  The calls
// below hold the queue themselves when nobody else does.
class EventQueueHold {
public:
    EventQueueHold();
    ~EventQueueHold();
    EventQueueHold(const EventQueueHold &) = delete;
    EventQueueHold &operator=(const EventQueueHold &) = delete;
};

// XEventsQueued over both queues: reads from the connection (as `mode`
// asks) only when neither holds an event.
int eventsQueued(Display *d, int mode);

// XNextEvent: the oldest pending event; waits for one when none is queued.
void nextEvent(Display *d, XEvent *ev);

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

// Drops the queued events of window `w`: every one, or with `selectable`
// only those of a type that an event mask selects (what XCheckWindowEvent
// with every mask takes).
void discardWindowEvents(Display *d, Window w, bool selectable);

// The connection closes: the events kept for it are dropped.
void forgetQueuedEvents(Display *d);

// How many events have gone back to Xlib's queue so far: the tests read it
// to see that a piece of work holds the queue once, not once per window.
unsigned long eventsHandedBack();

}  // namespace kt_internal

#endif
