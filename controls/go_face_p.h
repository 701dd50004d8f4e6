/* What the graphic push button (go_button.cpp) and the graphic toggle
 * (go_selbutton.cpp) share: the face with its options (fixed size, locked
 * overlay, border, aspect, symmetric square), the limits taken from it, the
 * box it is drawn in and the raised, sunken and lit looks.  A missing face
 * is an empty face: it has no size of its own and draws nothing. */
#ifndef KETREL_GO_FACE_P_H
#define KETREL_GO_FACE_P_H

#include <ketrel/Ddraw.h>
#include <ketrel/gadget.h>

class gfx_object;
#include <ketrel/gfx_object.h>

namespace kt_internal {

struct FaceBox {
    int x, y, w, h;
};

class FaceLook {
public:
    FaceLook(gadget *g, Ddraw *d) : g(g), d(d) {}

    gfx_object *face = nullptr;     // the caller's
    bool fixed = false;             // the face's size is the maximum too
    bool lockedoverlay = false;     // a locked button lays the stipple over its face
    bool border = true;             // sunken while pressed; flat without
    bool symmetric = false;         // a centred square of the font's side
    int aspect[4] = {-1, -1, -1, -1};   // -1 first: none given

    // UseBorder and NoBorder: the border option with the border it draws.
    void useBorder(bool on);
    void setAspect(int minx, int miny, int maxx, int maxy);
    void makeSymmetric();
    // Before the window is made: the background and the square's side.
    void prepare();
    // GSetLimits: the minimum (and when fixed the maximum) size from the
    // face; a face with a size of its own is never drawn as a square.
    void limits();

    void drawRaised();
    void drawSunken();
    void drawLit();

    // The exposures that copying areas causes draw nothing new.
    static bool isCopyExposure(XEvent *ev)
    {
        return ev && (ev->type == GraphicsExpose || ev->type == NoExpose);
    }

private:
    FaceBox box();
    void drawFace(bool selected);
    void overlay();

    gadget *g;
    Ddraw *d;
    int side = 0;
};

}  // namespace kt_internal

#endif
