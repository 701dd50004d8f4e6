/* The knob toggle: a small knob graphic (gfx_knob) at the left edge shows the
 * state, a left-aligned label follows; the size is fixed by the label.  It
 * draws through Ddraw and the knob's own looks.  Alone it flips at each click
 * or Return; inside a radio group (mxknob.cpp) the group sets its state. */
#include <ketrel/selknob.h>

#include "gadget/gadget_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/gfx_object.h>

#include <new>

class pselknob {
public:
    explicit pselknob(selknob *o) : owner(o) { knob.ParentClass(o); }

    selknob *owner;
    int state = 0;
    int knobsize = 0;
    int focusmark = 0;              // 4 while the control has the focus
    int lockedlast = 0;             // the locked flag when last drawn
    const char *label = nullptr;    // the caller's
    gfx_knob knob;

    // Left-aligned, vertically centred.
    static constexpr int kLeft = 4;

    const char *text() const { return label ? label : ""; }
    void flip() { state = 1 - state; }
    void measureKnob() { knobsize = owner->textheight(owner, "text", owner->gg_font()) / 2 - 2; }
    void drawLabel();
    void drawKnob();
};

void pselknob::drawLabel()
{
    selknob *k = owner;
    int left = 2 * knobsize + 8;
    int w = k->gg_width() - left, h = k->gg_height();
    if (k->gg_locked())
        k->borderlockedtext(k, left, 0, w, h, text(), kLeft, k->gg_font());
    else
        k->bordertext(k, left, 0, w, h, text(), kLeft, k->gg_font());
}

void pselknob::drawKnob()
{
    selknob *k = owner;
    int side = k->gg_height() - 2;
    kt_internal::drawInLook(&knob, k, state, k->gg_locked(), 1, 1, side, side);
    if (focusmark)
        k->bordermark(k, 0, 0, k->gg_width(), k->gg_height());
    else
        k->borderunmark(k, 0, 0, k->gg_width(), k->gg_height());
}

selknob::selknob() : Ddraw(this), selknob_private(new (std::nothrow) pselknob(this))
{
    if (!selknob_private)
        outOfMemory("selknob");
    Name("selknob");
    SetKeyHandler(2);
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
    if (char key = gfx_text::ShortCut(selknob_private->text()))
        ApplyKey(key, 0);
}

void selknob::GSetLimits()
{
    pselknob *p = selknob_private;
    gadget::GSetLimits();
    p->measureKnob();
    int h = textheight(this, p->text(), gg_font());
    minwidth = maxwidth = textlength(this, p->text(), gg_font()) + h + 8;
    minheight = maxheight = h + 2;
}

int selknob::Create()
{
    Background(col_background());
    BorderSize(0);
    KeyBorder();
    StripesMark();
    if (!limits_valid)
        selknob_private->measureKnob();
    if (!selgadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    return 1;
}

void selknob::State(int state)
{
    selknob_private->state = state;
    if (gg_win())
        GExpose(nullptr);
}

int selknob::State() { return selknob_private->state; }

void selknob::GExpose(XEvent *ev)
{
    pselknob *p = selknob_private;
    // Only an exposure or the end of a lock leaves something to wipe (the
    // lock's stipple); a locked control is drawn over what it shows.
    if ((ev || gg_locked() != p->lockedlast) && !gg_locked())
        XClearWindow(display(), gg_win());
    p->drawLabel();
    p->drawKnob();
    p->lockedlast = gg_locked();
}

int selknob::GActivate(XEvent *ev, int type)
{
    int key = DefaultKeyHandler(ev);
    if (key == -2) {
        if (type == GT_MOUSE)
            ActivateKey();
        return GR_ACCEPTED;
    }
    if (key == 1) {
        selknob_private->flip();
        selknob_private->drawKnob();
        return GR_ACCEPTED;
    }
    return 0;
}

// Only pointer calls flip the state: a focus change while the mouse button
// is held must not undo the click that the release will still report.
void selknob::GActionPress(int, int, int, int, unsigned, int, int type)
{
    pselknob *p = selknob_private;
    if (type & GT_FOCUS)
        p->focusmark = 4;
    if ((type & (GT_MOUSE | GT_CROSSING)) && (gg_active() & GA_PRESSED))
        p->flip();
    p->drawKnob();
}

void selknob::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    pselknob *p = selknob_private;
    if (type & GT_FOCUS)
        p->focusmark = 0;
    if ((type & (GT_MOUSE | GT_CROSSING)) && (gg_active() & GA_PRESSED))
        p->flip();
    p->drawKnob();
}

int selknob::GSelected(XEvent *, int type, int inside)
{
    return (type == GT_KEY || inside) ? GR_SELECTED | GR_NOTIFY : 0;
}
