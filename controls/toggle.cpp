/* The behaviour the stand-alone toggles share (toggle_p.h): the flip at the
 * press, back and forth while the pointer leaves and re-enters, the flip on
 * Return, and the look of the check box and the knob toggle.  The controls
 * call in from their handlers (checkbox.cpp, selknob.cpp, selbutton.cpp,
 * go_selbutton.cpp); the radio groups (mxgadget.cpp) set their state. */
#include "toggle_p.h"

#include "gadget/gfx_look_internal.h"

namespace kt_internal {

/* ---- Toggle ---- */

void Toggle::setState(int s)
{
    state = s;
    if (owner->gg_win())
        owner->GExpose(nullptr);
}

int Toggle::activate(XEvent *ev, int type)
{
    int key = owner->DefaultKeyHandler(ev);
    if (key == DK_NOKEY) {
        if (type == GT_MOUSE)
            owner->ActivateKey();
        return GR_ACCEPTED;
    }
    if (key == DK_RETURN) {
        flip();
        showState();
        return GR_ACCEPTED;
    }
    return 0;
}

// Only pointer calls flip the state: the focus taken by the click itself,
// or moved away while the mouse button is held, must not undo the click
// that the release will still report.
void Toggle::action(int type, bool pressed)
{
    if (type & GT_FOCUS)
        focusmark = pressed;
    if ((type & (GT_MOUSE | GT_CROSSING)) && (owner->gg_active() & GA_PRESSED))
        flip();
    showState();
}

int Toggle::selected(int type, int inside) { return (type == GT_KEY || inside) ? GR_SELECTED | GR_NOTIFY : 0; }

void Toggle::drawFocusMark()
{
    if (focusmark)
        ddraw->bordermark(owner, 0, 0, owner->gg_width(), owner->gg_height());
    else
        ddraw->borderunmark(owner, 0, 0, owner->gg_width(), owner->gg_height());
}

/* ---- MarkToggle ---- */

namespace {

}  // namespace

void MarkToggle::measure() { unit = ddraw->textheight(sel, "text", sel->gg_font()) / 2 - 2; }

void MarkToggle::limits()
{
    sel->limits_valid = 1;
    measure();
    int h = ddraw->textheight(sel, text(), sel->gg_font());
    sel->minwidth = sel->maxwidth = ddraw->textlength(sel, text(), sel->gg_font()) + h + 8;
    sel->minheight = sel->maxheight = h + 2;
}

int MarkToggle::create()
{
    if (sel->gg_win())
        return 1;
    sel->Background(sel->col_background());
    ddraw->BorderSize(0);
    ddraw->KeyBorder();
    ddraw->StripesMark();
    if (!sel->limits_valid)
        measure();
    if (!sel->selgadget::Create())
        return 0;
    sel->Mode(GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    return 1;
}

void MarkToggle::expose(XEvent *ev)
{
    // Only an exposure or the end of a lock leaves something to wipe (the
    // lock's stipple, where the unlocked look draws nothing); a locked
    // control is drawn over what it shows.
    if ((ev || sel->gg_locked() != lastlocked) && !sel->gg_locked())
        XClearWindow(sel->display(), sel->gg_win());
    drawLabel();
    drawMark();
    lastlocked = sel->gg_locked();
}

void MarkToggle::drawLabel()
{
    int left = 2 * unit + 8;
    int w = sel->gg_width() - left, h = sel->gg_height();
    if (sel->gg_locked())
        ddraw->borderlockedtext(sel, left, 0, w, h, text(), ALIGN_LEFT | ALIGN_VCENTRE, sel->gg_font());
    else
        ddraw->bordertext(sel, left, 0, w, h, text(), ALIGN_LEFT | ALIGN_VCENTRE, sel->gg_font());
}

void MarkToggle::drawMark()
{
    int s = side == Side::FromFont ? 2 * unit + 4 : sel->gg_height() - 2;
    drawInLook(mark, sel, state, sel->gg_locked(), 1, 1, s, s);
    drawFocusMark();
}

}  // namespace kt_internal
