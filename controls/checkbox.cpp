/* The check box: a gfx_checkbox square at the left and the label beside it,
 * both drawn through Ddraw into the check box's own window.  The square's
 * side follows the font; a press flips it at once and the dispatcher's
 * leave and re-enter calls flip it back and forth, so the release keeps
 * what is shown. */
#include <ketrel/checkbox.h>

#include "gadget/gadget_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/gfx_object.h>

#include <new>
#include <string>

class pcheckbox {
public:
    explicit pcheckbox(checkbox *o) : owner(o) {}

    checkbox *owner;
    int state = 0;
    int s = 0;                  // box unit: the box's side is 2·s + 4
    int focusmark = 0;          // non-zero while the check box has the focus
    int lastlocked = 0;         // the locked state at the last expose
    std::string label;          // the owned copy; empty until Text
    gfx_checkbox box;

    // Left-aligned, vertically centred.
    static constexpr int kLeftCentred = 4;

    void computeUnit();
    void flip() { state = 1 - state; }
    void drawLabel();
    void drawBox();
};

void pcheckbox::computeUnit()
{
    s = owner->textheight(owner, "text", owner->gg_font()) / 2 - 2;
}

void pcheckbox::drawLabel()
{
    checkbox *c = owner;
    int x = 2 * s + 8, w = c->gg_width() - x, h = c->gg_height();
    if (c->gg_locked())
        c->borderlockedtext(c, x, 0, w, h, label.c_str(), kLeftCentred, c->gg_font());
    else
        c->bordertext(c, x, 0, w, h, label.c_str(), kLeftCentred, c->gg_font());
}

void pcheckbox::drawBox()
{
    checkbox *c = owner;
    int side = 2 * s + 4;
    kt_internal::drawInLook(&box, c, state, c->gg_locked(), 1, 1, side, side);
    if (focusmark)
        c->bordermark(c, 0, 0, c->gg_width(), c->gg_height());
    else
        c->borderunmark(c, 0, 0, c->gg_width(), c->gg_height());
}

checkbox::checkbox() : Ddraw(this), checkbox_private(new (std::nothrow) pcheckbox(this))
{
    if (!checkbox_private)
        outOfMemory("checkbox");
    Name("checkbox");
    SetKeyHandler(2);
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
    // A label without an underscore binds nothing; passing its 0 on would
    // only fill the queue of shortcuts waiting for the window.
    if (char key = gfx_text::ShortCut(checkbox_private->label.c_str()))
        ApplyKey(key, 0);
}

void checkbox::State(int state)
{
    checkbox_private->state = state == 1 ? 1 : 0;
    if (gg_win())
        GExpose(nullptr);
}

int checkbox::State() { return checkbox_private->state; }

void checkbox::GSetLimits()
{
    pcheckbox *p = checkbox_private;
    limits_valid = 1;
    p->computeUnit();
    int th = textheight(this, p->label.c_str(), gg_font());
    int tw = textlength(this, p->label.c_str(), gg_font());
    minwidth = maxwidth = tw + th + 8;
    minheight = maxheight = th + 2;
}

int checkbox::Create()
{
    Background(col_background());
    BorderSize(0);
    KeyBorder();
    StripesMark();
    if (!limits_valid)
        checkbox_private->computeUnit();
    if (!selgadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    return 1;
}

void checkbox::GExpose(XEvent *ev)
{
    pcheckbox *p = checkbox_private;
    // Leaving the locked look needs a clear: its stipple lies where the
    // unlocked look draws nothing.
    if ((ev || gg_locked() != p->lastlocked) && !gg_locked())
        XClearWindow(display(), gg_win());
    p->drawLabel();
    p->drawBox();
    p->lastlocked = gg_locked();
}

// Only pointer calls flip the state: a focus change while the mouse button
// is held must not undo the click that the release will still report.
void checkbox::GActionPress(int, int, int, int, unsigned, int, int type)
{
    pcheckbox *p = checkbox_private;
    if (type & GT_FOCUS)
        p->focusmark = 1;
    if ((type & (GT_MOUSE | GT_CROSSING)) && (gg_active() & GA_PRESSED))
        p->flip();
    p->drawBox();
}

void checkbox::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    pcheckbox *p = checkbox_private;
    if (type & GT_FOCUS)
        p->focusmark = 0;
    if ((type & (GT_MOUSE | GT_CROSSING)) && (gg_active() & GA_PRESSED))
        p->flip();
    p->drawBox();
}

int checkbox::GActivate(XEvent *ev, int type)
{
    int key = DefaultKeyHandler(ev);
    if (key == -2) {
        if (type == GT_MOUSE)
            ActivateKey();
        return GR_ACCEPTED;
    }
    if (key == 1) {
        checkbox_private->flip();
        checkbox_private->drawBox();
        return GR_ACCEPTED;
    }
    return 0;
}

int checkbox::GSelected(XEvent *, int type, int inside)
{
    return (type == GT_KEY || inside) ? GR_SELECTED | GR_NOTIFY : 0;
}
