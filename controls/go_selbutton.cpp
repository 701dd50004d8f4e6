/* The graphic toggle button: its face and options are the graphic push
 * button's (go_face_p.h), drawn sunken while pressed.  Its state, focus
 * mark, press, release and Return are every toggle's (toggle_p.h): a press
 * flips it at once, dragging out and back flips it again, and Return flips
 * it while it has the focus. */
#include <ketrel/go_selbutton.h>

#include <ketrel/eprintf.h>
#include "go_face_p.h"
#include "toggle_p.h"

#include <new>

class pgo_selbutton : public kt_internal::Toggle {
public:
    explicit pgo_selbutton(go_selbutton *o) : Toggle(o, o), button(o), look(o, o) {}

    go_selbutton *button;
    kt_internal::FaceLook look;

protected:
    // Through the virtual GExpose, which a derived toggle may draw in.
    void showState() override { button->GExpose(nullptr); }
};

/* ---- go_selbutton ---- */

go_selbutton::go_selbutton() : Ddraw(this), go_selbutton_private(new (std::nothrow) pgo_selbutton(this))
{
    if (!go_selbutton_private)
        outOfMemory("go_selbutton");
    BorderSize(2);
    KeyBorder();
    Name("go_selbutton");
}

go_selbutton::~go_selbutton()
{
    if (gg_win())
        Free();
    delete go_selbutton_private;
}

void go_selbutton::Object(gfx_object *face) { go_selbutton_private->look.face = face; }
void go_selbutton::Object(gfx_object &face) { Object(&face); }

void go_selbutton::UseLimit() { go_selbutton_private->look.fixed = true; }
void go_selbutton::NoLimit() { go_selbutton_private->look.fixed = false; }
void go_selbutton::UseLocked() { go_selbutton_private->look.lockedoverlay = true; }
void go_selbutton::NotUseLocked() { go_selbutton_private->look.lockedoverlay = false; }
void go_selbutton::UseBorder() { go_selbutton_private->look.useBorder(true); }
void go_selbutton::NoBorder() { go_selbutton_private->look.useBorder(false); }

// Unlike the push button's, this also turns the border option on, so the
// pressed look stays sunken.
void go_selbutton::NoKeyBorder()
{
    go_selbutton_private->look.border = true;
    Ddraw::NoKeyBorder();
}

void go_selbutton::Aspect(int minx, int miny, int maxx, int maxy)
{
    go_selbutton_private->look.setAspect(minx, miny, maxx, maxy);
}

void go_selbutton::Symmetric() { go_selbutton_private->look.makeSymmetric(); }

// Creates the gadget directly: the "state" resource of two-state gadgets
// does not apply to this toggle.
int go_selbutton::Create()
{
    if (win)
        return 1;
    go_selbutton_private->look.prepare();
    if (!gadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    return 1;
}

void go_selbutton::State(int state) { go_selbutton_private->setState(state); }

int go_selbutton::State() { return go_selbutton_private->state; }

void go_selbutton::GSetLimits() { go_selbutton_private->look.limits(); }

void go_selbutton::GExpose(XEvent *ev)
{
    pgo_selbutton *p = go_selbutton_private;
    if (kt_internal::FaceLook::isCopyExposure(ev))
        return;
    if (p->state == 1)
        p->look.drawSunken();
    else
        p->look.drawRaised();
    p->drawFocusMark();
}

void go_selbutton::GActionPress(int, int, int, int, unsigned, int, int type)
{
    go_selbutton_private->action(type, true);
}

void go_selbutton::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    go_selbutton_private->action(type, false);
}

int go_selbutton::GActivate(XEvent *ev, int type) { return go_selbutton_private->activate(ev, type); }

int go_selbutton::GSelected(XEvent *, int type, int inside) { return kt_internal::Toggle::selected(type, inside); }
