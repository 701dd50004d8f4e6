/* gfx_object: the base of every graphic object, and "basegfxobject", the
 * common parent that keeps graphic objects out from under the gadgets that
 * use them.  The base draws nothing and has no preferred size; label text,
 * the built-in shapes and XPM pictures override it (gfx_text.cpp,
 * gfx_builtin.cpp, gfx_xpm.cpp). */
#include <ketrel/gfx_object.h>

#include "core/KTprogram_internal.h"

namespace {

// Built on first use, because graphic objects of other units are static
// too and C++ orders static construction only within one unit.  Never
// destroyed: static graphic objects may outlive any destruction order.
Ketrel *basegfxobject()
{
    static Ketrel *base = [] {
        Ketrel *o = new Ketrel("basegfxobject");
        o->ParentClass(kt_internal::serviceobjs());
        return o;
    }();
    return base;
}

}  // namespace

gfx_object::gfx_object()
{
    Name("gfx_object");
    ParentClass(basegfxobject());
}

gfx_object::~gfx_object() = default;

void gfx_object::Adjust(int) {}
void gfx_object::draw_normal(gadget *, int, int, int, int) {}
void gfx_object::draw_selected(gadget *, int, int, int, int) {}
void gfx_object::draw_locked(gadget *, int, int, int, int) {}
void gfx_object::draw_selectedlocked(gadget *, int, int, int, int) {}
int gfx_object::height(gadget *) { return -1; }
int gfx_object::width(gadget *) { return -1; }
