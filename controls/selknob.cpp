/* The knob toggle: a small knob graphic (gfx_knob) at the left edge shows the
 * state, the caller's label follows; the size is fixed by the label.  Its
 * look is the check box's and its press, release and Return every toggle's
 * (toggle.cpp).  Alone it flips at each click or Return; inside a radio
 * group (mxknob.cpp) the group sets its state. */
#include <ketrel/selknob.h>

#include "toggle_p.h"
#include "gadget/labels_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/gfx_object.h>

#include <new>

class pselknob : public kt_internal::MarkToggle {
public:
    explicit pselknob(selknob *o) : MarkToggle(o, o, &knob, Side::FromHeight) { knob.ParentClass(o); }

    const char *label = nullptr;    // the caller's
    gfx_knob knob;

    const char *text() const override { return label ? label : ""; }
};

selknob::selknob() : Ddraw(this), selknob_private(new (std::nothrow) pselknob(this))
{
    if (!selknob_private)
        outOfMemory("selknob");
    Name("selknob");
    SetKeyHandler(KH_SELECT);
}

selknob::~selknob()
{
    if (gg_win())
        Free();
    delete selknob_private;
}

void selknob::Text(const char *label)
{
    selknob_private->label = label;
    kt_internal::bindLabelShortcut(this, label);
}

void selknob::GSetLimits() { selknob_private->limits(); }

int selknob::Create() { return selknob_private->create(); }

void selknob::State(int state) { selknob_private->setState(state); }

int selknob::State() { return selknob_private->state; }

void selknob::GExpose(XEvent *ev) { selknob_private->expose(ev); }

int selknob::GActivate(XEvent *ev, int type) { return selknob_private->activate(ev, type); }

void selknob::GActionPress(int, int, int, int, unsigned, int, int type) { selknob_private->action(type, true); }

void selknob::GActionRelease(int, int, int, int, unsigned, int, int type) { selknob_private->action(type, false); }

int selknob::GSelected(XEvent *, int type, int inside) { return kt_internal::Toggle::selected(type, inside); }
