/* The check box: a gfx_checkbox square at the left and a copy of the label
 * beside it, drawn through Ddraw into the check box's own window; the
 * square's side follows the font.  The look it shares with the knob toggle
 * and the press, release and Return that every toggle shares are in
 * toggle.cpp: a press flips it at once, leaving and re-entering flip it
 * back and forth, and the release keeps what is shown. */
#include <ketrel/checkbox.h>

#include "toggle_p.h"
#include "gadget/labels_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/gfx_object.h>

#include <new>
#include <string>

class pcheckbox : public kt_internal::MarkToggle {
public:
    explicit pcheckbox(checkbox *o) : MarkToggle(o, o, &box, Side::FromFont) {}

    std::string label;          // the owned copy; empty until Text
    gfx_checkbox box;

    const char *text() const override { return label.c_str(); }
};

checkbox::checkbox() : Ddraw(this), checkbox_private(new (std::nothrow) pcheckbox(this))
{
    if (!checkbox_private)
        outOfMemory("checkbox");
    Name("checkbox");
    SetKeyHandler(KH_SELECT);
    checkbox_private->box.ParentClass(this);
}

checkbox::~checkbox()
{
    if (gg_win())
        Free();
    delete checkbox_private;
}

void checkbox::Text(const char *label)
{
    checkbox_private->label = label ? label : "";
    kt_internal::bindLabelShortcut(this, checkbox_private->label.c_str());
}

void checkbox::State(int state) { checkbox_private->setState(state == 1 ? 1 : 0); }

int checkbox::State() { return checkbox_private->state; }

void checkbox::GSetLimits() { checkbox_private->limits(); }

int checkbox::Create() { return checkbox_private->create(); }

void checkbox::GExpose(XEvent *ev) { checkbox_private->expose(ev); }

void checkbox::GActionPress(int, int, int, int, unsigned, int, int type) { checkbox_private->action(type, true); }

void checkbox::GActionRelease(int, int, int, int, unsigned, int, int type) { checkbox_private->action(type, false); }

int checkbox::GActivate(XEvent *ev, int type) { return checkbox_private->activate(ev, type); }

int checkbox::GSelected(XEvent *, int type, int inside) { return kt_internal::Toggle::selected(type, inside); }
