/* The graphic push button: a raised frame around a graphic face, drawn
 * sunken (or flat without a border) while held, lit under the pointer when
 * "hilight" is on, and able to report on ticks while held.  The face, its
 * options and looks are shared with the graphic toggle (go_face_p.h);
 * events arrive from the dispatcher. */
#include <ketrel/go_button.h>

#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>
#include "go_face_p.h"
#include "hilight_p.h"
#include <ketrel/tools.h>

#include <new>

class pgo_button {
public:
    explicit pgo_button(go_button *o) : owner(o), look(o, o) {}

    // Ticks 2 to 4 of a hold stay silent; repeating starts after them.
    static constexpr int kRepeatAfter = 3;

    go_button *owner;
    kt_internal::FaceLook look;
    int ticks = 0;
    bool sendticks = false;
    bool keyflash = false;      // the last activation was Return's flash

    void drawFocusMark();
    int tick();
    void flash();
};

void pgo_button::drawFocusMark()
{
    if (owner->gg_active() & GA_FOCUS)
        owner->bordermark(owner, 0, 0, owner->gg_width(), owner->gg_height());
    else
        owner->borderunmark(owner, 0, 0, owner->gg_width(), owner->gg_height());
}

// A held button reports at its first tick, then from the fifth on while the
// pointer is over it; each report selects it again.
int pgo_button::tick()
{
    if (!sendticks || keyflash)
        return 0;
    if (ticks <= kRepeatAfter)
        return ++ticks == 1 ? GR_ACCEPTED : 0;
    return owner->inside ? GR_ACCEPTED : 0;
}

// Return shows the pressed look long enough for the user to see which
// button acted; the whole loop waits meanwhile.
void pgo_button::flash()
{
    owner->GActionPress(0, 0, 0, 0, 0, 0, GT_MOUSE);
    XFlush(owner->display());
    go_sleep(200000);
    owner->GActionRelease(0, 0, 0, 0, 0, 0, GT_MOUSE);
    keyflash = true;
}

/* ---- go_button ---- */

go_button::go_button() : Ddraw(this), go_button_private(new (std::nothrow) pgo_button(this))
{
    if (!go_button_private)
        outOfMemory("go_button");
    BorderSize(2);
    KeyBorder();
    Name("go_button");
    SetKeyHandler(KH_SELECT);
}

go_button::~go_button()
{
    if (gg_win())
        Free();
    delete go_button_private;
}

void go_button::Object(gfx_object *face)
{
    go_button_private->look.face = face;
    if (gg_win())
        GExpose(nullptr);
}

void go_button::Object(gfx_object &face) { Object(&face); }

void go_button::UseLimit() { go_button_private->look.fixed = true; }
void go_button::NoLimit() { go_button_private->look.fixed = false; }
void go_button::UseLocked() { go_button_private->look.lockedoverlay = true; }
void go_button::NotUseLocked() { go_button_private->look.lockedoverlay = false; }
void go_button::SendTicks() { go_button_private->sendticks = true; }
void go_button::NoTicks() { go_button_private->sendticks = false; }
void go_button::UseBorder() { go_button_private->look.useBorder(true); }
void go_button::NoBorder() { go_button_private->look.useBorder(false); }
void go_button::NoKeyBorder() { Ddraw::NoKeyBorder(); }

void go_button::Aspect(int minx, int miny, int maxx, int maxy)
{
    go_button_private->look.setAspect(minx, miny, maxx, maxy);
}

void go_button::Symmetric() { go_button_private->look.makeSymmetric(); }

int go_button::Create()
{
    if (win)
        return 1;
    pgo_button *p = go_button_private;
    p->look.prepare();
    if (!gadget::Create())
        return 0;
    Mode(kt_internal::withHilight(GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_FOCUS | GM_BUTTON1,
                                  kt_internal::hilightWanted(this)));
    if (p->look.face)
        p->look.face->Adjust(ALIGN_CENTRED);
    return 1;
}

void go_button::GSetLimits() { go_button_private->look.limits(); }

void go_button::GExpose(XEvent *ev)
{
    if (kt_internal::FaceLook::isCopyExposure(ev))
        return;
    go_button_private->look.drawRaised();
    go_button_private->drawFocusMark();
}

void go_button::GActionPress(int, int, int, int, unsigned, int, int type)
{
    if ((gg_active() & GA_PRESSED) || (type & GT_MOUSE))
        go_button_private->look.drawSunken();
    if (type & GT_FOCUS)
        bordermark(this, 0, 0, gg_width(), gg_height());
}

void go_button::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    if ((gg_active() & GA_PRESSED) || (type & GT_MOUSE))
        go_button_private->look.drawRaised();
    if (type & GT_FOCUS)
        borderunmark(this, 0, 0, gg_width(), gg_height());
}

int go_button::GActivate(XEvent *ev, int type)
{
    pgo_button *p = go_button_private;
    if (type == GT_TICK)
        return p->tick();
    if (type == GT_CROSSING)
        p->look.drawLit();
    p->ticks = 0;
    p->keyflash = false;
    int key = DefaultKeyHandler(ev);
    if (key == DK_NOKEY) {
        if (type == GT_MOUSE)
            ActivateKey();
        return GR_ACCEPTED;
    }
    if (key == DK_RETURN) {
        p->flash();
        return GR_ACCEPTED;
    }
    return 0;
}

int go_button::GSelected(XEvent *, int type, int inside)
{
    pgo_button *p = go_button_private;
    if (type == GT_CROSSING) {
        p->look.drawRaised();
        return 0;
    }
    // A held button that reported on ticks has been selected already.
    if (type == GT_MOUSE && p->sendticks && p->ticks > 0)
        return 0;
    return (type == GT_KEY || inside) ? GR_SELECTED | GR_NOTIFY : 0;
}
