/* The track of the scroll bar and the slider (track_p.h): their common
 * set-up, their keys and the hold of a mouse button on them.  The controls
 * keep their own model and drawing and call in from their handlers. */
#include "track_p.h"

#include "hilight_p.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace kt_internal {

void trackLook(gadget *g, Ddraw *d, int emboss)
{
    g->Background(g->col_darkbackground());
    d->BorderSize(emboss == kEmbossIrix ? 1 : emboss == kEmbossPOS ? 3 : 2);
    d->KeyBorder();
}

int createTrack(gadget *g, bool &highlight)
{
    // The mode goes first, so that the window is made with its events.
    highlight = hilightWanted(g);
    g->Mode(withHilight(
        GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_LASTMOTION | GM_FOCUS | GM_MOTION | GM_BUTTON2 | GM_BUTTON1, highlight));
    return g->gadget::Create();
}

void orientTrack(gadget *g, unsigned char &flags, unsigned char horizontal, bool on)
{
    flags = on ? (flags | horizontal) : (flags & ~horizontal);
    if (g->gg_win())
        g->GExpose(nullptr);
}

bool trackKeyTarget(gadget *g, XEvent *ev, int current, int first, int last, int step, int &target)
{
    if (!ev || ev->type != KeyPress)
        return false;
    char text[5];
    KeySym key = NoSymbol;
    XLookupString(&ev->xkey, text, sizeof text, &key, nullptr);
    switch (key) {
    case XK_Home:
        target = first;
        return true;
    case XK_End:
        target = last;
        return true;
    case XK_Left:
    case XK_Up:
        target = current - step;
        return true;
    case XK_Right:
    case XK_Down:
        target = current + step;
        return true;
    default:
        g->DefaultKeyHandler(ev);
        return false;
    }
}

void TrackHold::press(unsigned button, int at, int knobstart, int knoblength, int pointed, int current, int step,
                      const Setter &set)
{
    if (button == Button2) {
        set(pointed);
        graboffset = knoblength / 2;
        dragging = true;
    } else if (button == Button1) {
        if (at >= knobstart && at <= knobstart + knoblength) {
            graboffset = at - knobstart;
            dragging = true;
        } else if (pointed == current) {
            graboffset = 0;
            dragging = true;
        } else {
            repeating = pointed < current ? -1 : 1;
            set(current + repeating * step);
        }
    }
    countdown = kHoldTicks;
}

int TrackHold::tick(int current, int step, const Setter &set)
{
    if (countdown > 0)
        return countdown-- == kHoldTicks ? GR_ACCEPTED : 0;
    if (!repeating)
        return 0;
    set(current + repeating * step);
    return GR_ACCEPTED;
}

void TrackHold::release()
{
    dragging = false;
    repeating = 0;
}

}  // namespace kt_internal
