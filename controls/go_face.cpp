/* The face of the graphic buttons (go_face_p.h): its options, the limits
 * taken from it and its looks, drawn through the button's Ddraw and the
 * face's own four looks. */
#include "go_face_p.h"

#include "gadget/gfx_look_internal.h"
#include <ketrel/gfx_object.h>

namespace kt_internal {

void FaceLook::useBorder(bool on)
{
    border = on;
    d->BorderSize(on ? 2 : 0);
    d->KeyBorder();
}

void FaceLook::setAspect(int minx, int miny, int maxx, int maxy)
{
    aspect[0] = minx;
    aspect[1] = miny;
    aspect[2] = maxx;
    aspect[3] = maxy;
}

void FaceLook::makeSymmetric()
{
    symmetric = true;
    setAspect(1, 1, 1, 1);
}

void FaceLook::prepare()
{
    g->Background(g->col_background());
    side = d->textheight(g, "T", g->gg_font());
}

void FaceLook::limits()
{
    int realsize = d->RealSize();
    // One axis from the face's extent along it (-1: none of its own).
    auto axis = [&](int extent, int &minimum, int &maximum) {
        if (extent == -1) {
            minimum = 2 * realsize + 2;
            return;
        }
        minimum = extent + 2 * realsize;
        if (fixed)
            maximum = minimum;
        symmetric = false;
    };
    axis(face ? face->width(g) : -1, g->minwidth, g->maxwidth);
    axis(face ? face->height(g) : -1, g->minheight, g->maxheight);
    if (aspect[0] != -1) {
        g->minxaspect = aspect[0];
        g->minyaspect = aspect[1];
        g->maxxaspect = aspect[2];
        g->maxyaspect = aspect[3];
    }
    g->gadget::GSetLimits();
}

// Symmetric: a square of the face side, centred; otherwise inside the
// border.  The symmetric width is the side only when the layout keeps the
// button square; a button wider than it is high gives more, and a narrower
// one no less than nothing.
FaceBox FaceLook::box()
{
    int realsize = d->RealSize();
    int w = g->gg_width(), h = g->gg_height();
    if (symmetric) {
        int fw = w - h + side;
        return {(w - side) / 2, (h - side) / 2, fw < 0 ? 0 : fw, side};
    }
    return {realsize, realsize, w - 2 * realsize, h - 2 * realsize};
}

void FaceLook::drawFace(bool selected)
{
    FaceBox b = box();
    if (!face)
        return;
    drawInLook(face, g, selected, g->gg_locked(), b.x, b.y, b.w, b.h);
}

void FaceLook::overlay()
{
    if (g->gg_locked() && lockedoverlay)
        d->borderlocked(g, 0, 0, g->gg_width(), g->gg_height(), 0);
}

void FaceLook::drawRaised()
{
    d->borderUpFill(g, 0, 0, g->gg_width(), g->gg_height());
    drawFace(false);
    overlay();
}

void FaceLook::drawSunken()
{
    if (border)
        d->borderDownFill(g, 0, 0, g->gg_width(), g->gg_height());
    else
        d->borderUpFill(g, 0, 0, g->gg_width(), g->gg_height());
    drawFace(true);
    overlay();
}

void FaceLook::drawLit()
{
    d->borderUpShineFill(g, 0, 0, g->gg_width(), g->gg_height());
    drawFace(false);
    overlay();
}

}  // namespace kt_internal
