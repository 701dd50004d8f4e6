/* The in-process select event through which a key shortcut reports its
 * gadget. */
#ifndef KETREL_GADGET_SELECT_EVENT_INTERNAL_H
#define KETREL_GADGET_SELECT_EVENT_INTERNAL_H

#include <X11/Xlib.h>

class gadget;

namespace kt_internal {

// The type of the in-process select event a hook-select key binding puts
// back into the queue; the gadget's address is stored in the event's window
// word.  No server can send it: wire event types have seven bits.
constexpr int kSelectEvent = static_cast<int>(0x80000000u);
void setSelectEventGadget(XEvent *ev, gadget *g);
gadget *selectEventGadget(XEvent *ev);

}  // namespace kt_internal

#endif
