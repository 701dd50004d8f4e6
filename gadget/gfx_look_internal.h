/* Drawing a graphic object in the look that a control's state asks for:
 * one of the four looks from "selected" and "locked". */
#ifndef KETREL_GADGET_GFX_LOOK_INTERNAL_H
#define KETREL_GADGET_GFX_LOOK_INTERNAL_H

#include <ketrel/gfx_object.h>

namespace kt_internal {

inline void drawInLook(gfx_object *o, gadget *g, bool selected, bool locked, int x, int y, int w, int h)
{
    if (selected && locked)
        o->draw_selectedlocked(g, x, y, w, h);
    else if (selected)
        o->draw_selected(g, x, y, w, h);
    else if (locked)
        o->draw_locked(g, x, y, w, h);
    else
        o->draw_normal(g, x, y, w, h);
}

}  // namespace kt_internal

#endif
