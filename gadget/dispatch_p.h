/* The dispatch state shared by the gadget units: the pressed gadget, the
 * selection reported, the grabs and the focus as the dispatcher, the
 * keys and the states units hand them on. */
#ifndef KETREL_GADGET_DISPATCH_P_H
#define KETREL_GADGET_DISPATCH_P_H

#include <X11/Xlib.h>

class gadget;
class Xwindows;

namespace kt_internal {

// The pressed gadget: it accepted the last button press and has not seen
// its release.
extern gadget *tickactive;
// The gadget under the pointer whose help bubble counts down.
extern gadget *currenthelp;
// The gadget whose selection the current dispatch reported.
extern gadget *lastgg;

// The nearest top-level window among the gadget's ancestors, or null.
Xwindows *topLevelOf(gadget *g);

// Whether gadget window `w` is `outer` or lies inside it.  Walks the
// gadgets' parent windows, which the process knows, and asks the server
// only past them: the restriction checks every event while it holds.
bool gadgetWindowInside(Display *d, Window w, Window outer);

// Forgets g in the grab stack (gadget_states.cpp).
void forgetGrabs(gadget *g);
// Whether a gadget holds a pointer grab (gadget_states.cpp).
bool pointerGrabbed();

// Forgets g as the dispatcher's open context pop-up (gadget_events.cpp).
void forgetDispatchState(gadget *g);

// Focus events of top-level windows, as the dispatcher hands them on;
// returns the dispatcher's result (HE_HANDLED, or HE_NOTTAKEN for a grab's).
int focusEvent(XEvent *ev);

// A key press typed in a top-level window other than the one that has the
// keys gives that window the keys first, as its FocusIn would: a window
// manager that leaves the focus with the pointer (or none at all) sends no
// FocusIn, and only the key's own window tells where it was typed.  So
// does a key typed in the window whose gadget a focus change took the keys
// from, while no gadget has them.  False when the key must reach no gadget:
// it was typed in a window blocked for itself.
bool keyTyped(XEvent *ev);

// A gadget took the keys (gadget::ActivateKey).
void keysTaken();

// Places the input-method areas of g's input context after g's window
// changed its size.
void inputMethodAreas(gadget *g);

// Whether top-level window w takes no keys now: a modal dialog blocks it
// (the application windows say which, loop_internal.h).  Neither its
// gadgets nor its key bindings nor Tab act on keys typed there.
bool takesNoKeys(Xwindows *w);

// The invisible gadget "helpdummy" that handles key presses while no gadget
// has the keyboard focus; built on first use.
gadget *dummyGadget();

}  // namespace kt_internal

#endif
