/* lefttext: a label drawn in a column of its own window at the left, and the
 * wrapped gadget placed in the same window to its right.  A wrapped gadget
 * with an aspect is laid out through a private group, so that the group's
 * aspect rules apply.  The label is a gfx_text; groups (group.cpp) make
 * these wrappers for members added with a label and align their columns. */
#include <ketrel/lefttext.h>

#include <ketrel/eprintf.h>
#include "core/bounds_internal.h"
#include "gadget/holder_internal.h"
#include "gadget/limits_internal.h"
#include <ketrel/gfx_object.h>
#include <ketrel/group.h>

#include <algorithm>
#include <new>

using kt_internal::kUnlimited;

class plefttext final : public kt_internal::gadgetHolder {
public:
    explicit plefttext(lefttext *o) : owner(o) { label.Adjust(ALIGN_RIGHT | ALIGN_VCENTRE); }
    ~plefttext()
    {
        dropAspectGroup();
        wrap(nullptr);
    }
    plefttext(const plefttext &) = delete;
    plefttext &operator=(const plefttext &) = delete;

    // The wrapped gadget, held so that its destruction clears it here.
    void wrap(gadget *g) { kt_internal::keepGadget(gg, g, this); }

    // The aspect group, holding it as well, forgets it by itself.
    void gadgetGone(gadget *g) override
    {
        if (gg == g)
            gg = nullptr;
    }

    lefttext *owner;
    gfx_text label;
    gadget *gg = nullptr;               // the wrapped gadget
    group *aspectgroup = nullptr;

    gadget *inner() { return aspectgroup ? static_cast<gadget *>(aspectgroup) : gg; }

    // The aspect group is made once and measured again on every limits
    // pass: a new one each time would leak and list the gadget twice.
    void measureAspectGroup()
    {
        if (!aspectgroup) {
            aspectgroup = new (std::nothrow) group;
            if (!aspectgroup)
                return;
            // Unnamed below the labelled gadget, so the wrapped gadget keeps
            // its full name and X resources.
            aspectgroup->Name(nullptr);
            aspectgroup->ParentClass(owner);
            aspectgroup->Add(gg);
        }
        aspectgroup->limits_valid = 0;
        aspectgroup->GSetLimits();
    }

    void dropAspectGroup()
    {
        if (!aspectgroup)
            return;
        if (gg)
            gg->ParentClass(owner);
        delete aspectgroup;
        aspectgroup = nullptr;
    }

    void align(int a)
    {
        label.Adjust(a);
        if (owner->win) {
            XClearWindow(owner->display(), owner->win);
            owner->GExpose(nullptr);
        }
    }
};

lefttext::lefttext() : lefttext_private(new (std::nothrow) plefttext(this))
{
    if (!lefttext_private)
        outOfMemory("lefttext");
    Name("lefttext");
}

lefttext::lefttext(const char *label) : lefttext() { Text(label); }

lefttext::lefttext(const char *label, gadget *g) : lefttext()
{
    Text(label);
    Gadget(g);
}

lefttext::lefttext(const char *label, gadget &g) : lefttext(label, &g) {}

lefttext::~lefttext()
{
    if (win)
        Free();
    delete lefttext_private;
}

void lefttext::Text(const char *label) { lefttext_private->label.Text(label); }

void lefttext::Gadget(gadget *g)
{
    plefttext *p = lefttext_private;
    if (g != p->gg)
        p->dropAspectGroup();
    p->wrap(g);
    if (g)
        g->ParentClass(this);
}

void lefttext::Gadget(gadget &g) { Gadget(&g); }

void lefttext::Top() { lefttext_private->align(2); }
void lefttext::Middle() { lefttext_private->align(6); }
void lefttext::Bottom() { lefttext_private->align(10); }

void lefttext::GSetLimits()
{
    plefttext *p = lefttext_private;
    const int lw = p->label.width(this) + 4;
    const int th = p->label.height(this);
    int innerMinW = 0, innerMaxW = kUnlimited, innerMinH = 0, innerMaxH = 0;
    if (p->gg) {
        p->gg->GSetLimits();
        if (p->gg->minxaspect != 0)
            p->measureAspectGroup();
        gadget *in = p->inner();
        innerMinW = in->minwidth;
        innerMaxW = in->maxwidth;
        innerMinH = in->minheight;
        innerMaxH = in->maxheight;
    }
    minwidth = innerMinW + lw;
    if (innerMaxW < kUnlimited)
        maxwidth = innerMaxW + lw;
    minheight = std::max(th, innerMinH);
    maxheight = std::max(th, innerMaxH);
    before_x = lw;
    limits_valid = 1;
    // A newly made aspect group is locked like the rest.
    if (locked)
        Lock();
}

int lefttext::Create()
{
    if (win)
        return 1;
    plefttext *p = lefttext_private;
    gadget::Background(col_background());
    if (!limits_valid)
        GSetLimits();
    // Without a wrapped gadget (none given, or forgotten by Free) there is
    // nothing to label: no window is made and the caller hears of it.
    if (!p->gg)
        return 0;
    if (!gadget::Create())
        return 0;
    Mode(gg_mode() | GM_COMPRESSEXPOSE);
    gadget *in = p->inner();
    // Like Resize, never taller than the inner gadget's maximum.
    in->Dimensions(win, before_x, 0, width - before_x, std::min(height, in->maxheight));
    if (!in->Create()) {
        Free();
        return 0;
    }
    return 1;
}

void lefttext::GExpose(XEvent *)
{
    if (win)
        lefttext_private->label.draw_normal(this, 0, 0, before_x - 4, height);
}

void lefttext::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    gadget::Resize(w, h);
    if (gadget *in = lefttext_private->inner())
        in->Resize(w - before_x, std::min(h, in->maxheight));
}

void lefttext::Free()
{
    plefttext *p = lefttext_private;
    if (p->aspectgroup) {
        p->aspectgroup->Free();
        p->dropAspectGroup();
    } else if (p->gg) {
        p->gg->Free();
    }
    p->wrap(nullptr);
    gadget::Free();
}

void lefttext::Lock()
{
    gadget::Lock();
    if (gadget *in = lefttext_private->inner())
        in->Lock();
}

void lefttext::Unlock()
{
    if (gadget *in = lefttext_private->inner())
        in->Unlock();
    gadget::Unlock();
}

void lefttext::Block(int n)
{
    gadget::Block(n);
    if (gadget *in = lefttext_private->inner())
        in->Block(n);
}

void lefttext::Unblock(int n)
{
    if (gadget *in = lefttext_private->inner())
        in->Unblock(n);
    gadget::Unblock(n);
}
