/* The pop-up button: a button (button.cpp) whose selection opens its
 * gpopup (menu/gpopup.cpp) zooming out of the button's rectangle.  The
 * gpopup reports the closing gadget's selection through its callback, which
 * is turned into the button's own callback here. */
#include <ketrel/popbutton.h>

#include <ketrel/callback.h>
#include "core/callback_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gpopup.h>
#include <ketrel/win_list.h>

#include <cstring>
#include <new>

class ppopbutton : public callable {
public:
    explicit ppopbutton(popbutton *o) : owner(o) {}

    popbutton *owner;
    int sizebonus = 50;
    gpopup popup;
    callback opencallback;
    kt_internal::callbackAdapter openadapter;   // calls opencallback's handler with its own type
    bool hasopencallback = false;

    // The gpopup's callback has the (gadget *, int) form; the button's
    // callback takes the selection over.
    void closed(gadget *, int) { owner->CallCallback(); }
};

popbutton::popbutton() : popbutton_private(new (std::nothrow) ppopbutton(this))
{
    if (!popbutton_private)
        outOfMemory("popbutton");
    Name("popbutton");
    popbutton_private->popup.ParentClass(this);
    popbutton_private->popup.Name("popbutton_gpopup");
}

popbutton::~popbutton()
{
    if (gg_win())
        Free();
    delete popbutton_private;
}

void popbutton::Apply(gadget *g, const char *title, int size)
{
    popbutton_private->popup.Apply(g);
    popbutton_private->popup.Title(title);
    popbutton_private->sizebonus = size;
}

void popbutton::CloseGadget(gadget *g) { popbutton_private->popup.CloseGadget(g); }

void popbutton::CloseGadget(gadget &g) { CloseGadget(&g); }

void popbutton::OpenCallback(void (*fn)())
{
    kt_internal::callbackAdapter::body body;
    if (fn)
        body = [fn](void *, void *, void *) { fn(); };
    popbutton_private->openadapter.bind(popbutton_private->opencallback, body);
    popbutton_private->hasopencallback = fn != nullptr;
}

void popbutton::OpenCallback(callable *obj, void (callable::*m)())
{
    kt_internal::callbackAdapter::body body;
    if (obj && m)
        body = [obj, m](void *, void *, void *) { (obj->*m)(); };
    popbutton_private->openadapter.bind(popbutton_private->opencallback, body);
    popbutton_private->hasopencallback = obj && m;
}

int popbutton::Create()
{
    if (win)
        return 1;
    if (!button::Create())
        return 0;
    ppopbutton *p = popbutton_private;
    p->popup.Callback(p, static_cast<void (callable::*)(gadget *, int)>(&ppopbutton::closed));
    return p->popup.Create();
}

void popbutton::Free()
{
    popbutton_private->popup.Free();
    if (gg_win())
        gadget::Free();
}

int popbutton::GSelected(XEvent *ev, int type, int inside)
{
    if (!(button::GSelected(ev, type, inside) & GR_SELECTED))
        return 0;
    ppopbutton *p = popbutton_private;
    if (p->hasopencallback)
        p->opencallback.call(nullptr, nullptr, nullptr, nullptr);
    int x, y;
    GetPositionOnRoot(display(), gg_win(), x, y);
    int w = gg_width(), h = gg_height();
    p->popup.Open(x + w / 2, y, p->sizebonus, x, y, w, h);
    return 0;
}
