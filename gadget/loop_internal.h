/* What the event loop offers the units and layers above it: whether ticks
 * are wanted or due, idle gadgets ticked always, and the hooks through
 * which the application windows follow the loop. */
#ifndef KETREL_GADGET_LOOP_INTERNAL_H
#define KETREL_GADGET_LOOP_INTERNAL_H

#include <X11/Xlib.h>

class gadget;
class Xwindows;

namespace kt_internal {

// Whether a tick would do anything now: a created gadget ticked always and
// not idle, the focused gadget with focus ticks, the pressed gadget with
// press ticks, or a help bubble counting down.  While none does, the loop
// sleeps without a timeout.  Constant time: no walk over the gadgets.
bool ticksWanted();

// Whether the loop's next tick is due.  Work a gadget spreads over its
// ticks goes on within a tick while this says no, so that the other
// gadgets' ticks and the application's descriptors keep their pace.
bool nextTickDue();

// A gadget ticked always that has nothing to do on ticks for now (a paused
// animation) says so, and the loop need not wake for it.  It is ticked all
// the same whenever a tick runs.
void tickIdle(gadget *g, bool idle);

// A gadget that draws on its ticks (an animation, a clock) draws only while
// it can be seen.  watchSeen, called before its window is made, has the
// window report its visibility; gadgetSeen then says whether the gadget can
// be seen now: its window is made, shown (neither it nor a window around
// it unmapped, iconified or a hidden card page) and not wholly covered.  A
// gadget not watched counts as seen.  When a watched gadget can be seen
// again, it is drawn at once, as an exposure without event draws it.
void watchSeen(gadget *g);
bool gadgetSeen(gadget *g);
// The X window w was unmapped: the watched gadgets inside it cannot be
// seen until the server reports them visible again.  The dispatcher calls
// it for every unmapping it hears of; the top-level windows for their own
// unmapping, whose news they discard.
void windowHidden(Window w);

// What the loop and the dispatcher tell the application windows above,
// which fill these at start-up (registerMenuHooks, appwindow.cpp) for
// their busy pointer; unset, nothing runs.
struct LoopHooks {
    // Runs first thing for every event and tick the dispatcher handles, to
    // re-arm the busy pointer.
    void (*dispatchStart)() = nullptr;
    // Runs with true before the loop sleeps without a timeout and with
    // false when it wakes, so that the busy pointer does not take a long
    // sleep for time spent away from the loop.
    void (*idle)(bool idle) = nullptr;
    // Whether the window is blocked: its gadgets and key bindings take no
    // keys.
    bool (*blocked)(Xwindows *w) = nullptr;
    // The modal window (a dialog's, or one that blocked the others) whose
    // blocking holds the blocked window w: keys typed in w are that
    // window's, as with a grab of the keyboard.  Null when w is blocked
    // for itself: a key typed there reaches nothing.
    Xwindows *(*blockedBy)(Xwindows *w) = nullptr;
    // Fills `ev` with the event that one wake-up (requestWakeUp) becomes;
    // false when it becomes none.
    bool (*wakeUpEvent)(XEvent *ev) = nullptr;
};
LoopHooks setLoopHooks(const LoopHooks &hooks);
const LoopHooks &loopHooks();

// Asks the loop for one wake-up; from any thread, and from a signal
// handler.  It only counts the request and writes a byte to a pipe that
// the loop's select() watches: no list is walked and nothing is sent on
// the display connection, which belong to the loop's thread.  That thread,
// once nothing is queued, turns each request into the event that the hook
// wakeUpEvent makes and handles it as one that the server sent.
void requestWakeUp();

// Runs right before the loop sleeps in select(), with the timeout it is
// given (null: none).  For tests.
using WaitObserver = void (*)(const struct timeval *timeout);
void setWaitObserver(WaitObserver observer);

}  // namespace kt_internal

#endif
