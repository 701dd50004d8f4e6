/* The library's own view of the pending X events.  Xlib's queue can only be
 * searched from its head: finding the first event of a type or of a window
 * walks everything queued before it, and at start-up that is one MapNotify
 * per gadget.  The library keeps an index over Xlib's queue that chains its
 * events by type and by window, so that each search costs only what it
 * finds.  The events never leave Xlib's queue until they are taken: code
 * that reads Xlib's queue itself (an application's own loop, a test, a
 * select() after XPending) sees every event at any time. */
#ifndef KETREL_CORE_EVENTQUEUE_H
#define KETREL_CORE_EVENTQUEUE_H

#include <X11/Xlib.h>

namespace kt_internal {

// XEventsQueued; QueuedAlready is read as QLength reads it.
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

// The connection closes: the index of its events is dropped.
void forgetQueuedEvents(Display *d);

// How many events the index has taken in so far, counting each one again
// when the index had to be built anew: the tests read it to see that
// serving N events indexes each about once, not the whole queue per event.
unsigned long eventsIndexed();

}  // namespace kt_internal

#endif
