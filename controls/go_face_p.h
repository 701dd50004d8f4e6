/* What the graphic push button (go_button.cpp) and the graphic toggle
 * (go_selbutton.cpp) share: the box their face is drawn in, the limits they
 * take from the face and the four looks of the face.  A missing face is an
 * empty face: it has no size of its own and draws nothing. */
#ifndef KETREL_GO_FACE_P_H
#define KETREL_GO_FACE_P_H

#include <ketrel/gadget.h>
#include <ketrel/gfx_object.h>
#include "gadget/gadget_internal.h"

namespace kt_internal {

struct FaceBox {
    int x, y, w, h;
};

// Symmetric: a square of the face side, centred; otherwise inside the
// border.  The symmetric width is the side only when the layout keeps the
// button square; a button wider than it is high gives more, and a narrower
// one no less than nothing.
inline FaceBox faceBox(bool symmetric, int realsize, int side, int w, int h)
{
    if (symmetric) {
        int fw = w - h + side;
        return {(w - side) / 2, (h - side) / 2, fw < 0 ? 0 : fw, side};
    }
    return {realsize, realsize, w - 2 * realsize, h - 2 * realsize};
}

// The gadget's minimum (and with `fixed` maximum) size from the face; a face
// with a size of its own clears `symmetric`.  aspect[0] -1: none given.
inline void faceLimits(gadget *g, gfx_object *face, int realsize, bool fixed, bool &symmetric, const int aspect[4])
{
    int fw = face ? face->width(g) : -1;
    if (fw == -1) {
        g->minwidth = 2 * realsize + 2;
    } else {
        g->minwidth = fw + 2 * realsize;
        if (fixed)
            g->maxwidth = g->minwidth;
        symmetric = false;
    }
    int fh = face ? face->height(g) : -1;
    if (fh == -1) {
        g->minheight = 2 * realsize + 2;
    } else {
        g->minheight = fh + 2 * realsize;
        if (fixed)
            g->maxheight = g->minheight;
        symmetric = false;
    }
    if (aspect[0] != -1) {
        g->minxaspect = aspect[0];
        g->minyaspect = aspect[1];
        g->maxxaspect = aspect[2];
        g->maxyaspect = aspect[3];
    }
}

inline void drawFace(gfx_object *face, gadget *g, const FaceBox &b, bool selected)
{
    if (!face)
        return;
    drawInLook(face, g, selected, g->gg_locked(), b.x, b.y, b.w, b.h);
}

}  // namespace kt_internal

#endif
