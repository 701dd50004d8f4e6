/* The help bubble: how the dispatcher and the key units drive it, its state
 * as the tests see it, and the seam through which they take the path of a
 * server without the shape extension. */
#ifndef KETREL_GADGET_HELPGADGET_P_H
#define KETREL_GADGET_HELPGADGET_P_H

#include <X11/Xlib.h>

class Xwindows;
class gadget;

namespace kt_internal {

struct HelpBubbleState {
    int helpopen;       // 0 no bubble, 1 shown, 2 closed by timeout
    int opentick;       // ticks left before opening
    int closetick;      // ticks left before closing
    int shaped;         // -1 undecided, 0 plain boxes, 1 shaped bubbles
};
HelpBubbleState helpBubbleState();

// The gadget that draws the bubble (it has a window while a bubble is shown).
gadget *helpBubbleGadget();

// Back to the state of a fresh process: no bubble, the first delay at its
// compiled default, the bubble kind undecided.
void resetHelpBubble();

// Replaces the question whether the server can shape windows; the bubble
// kind is decided again for the next bubble.
void setShapeQuery(bool (*query)(Display *d));

// Whether the help bubble counts down on ticks (helpgadget.cpp).
bool helpCountsDown();

// Help bubbles: the dispatcher starts the countdown when the pointer enters
// a gadget (how 1), counts down on ticks (how 0) and closes the bubble on
// input (quick: with the short re-open delay).  The help-bubble unit
// supplies the bubble itself.
void openHelp(int how);
void closeHelp(bool quick);
// The help-bubble window "helpwindow", built on first use below the
// service object; the invisible key gadget is its child.
Xwindows *helpWindow();

}  // namespace kt_internal

#endif
