/* Push buttons: the raised, pressed, released and lit looks drawn through
 * Ddraw over the whole window, the key flash for Return and shortcuts, and
 * the fixed-height variant.  Events arrive through the dispatcher; the
 * pressed, focus and hover states are the gadget's activity bits. */
#include <ketrel/button.h>

#include "core/pool_internal.h"
#include "gadget/labels_internal.h"
#include "controls/hooks_internal.h"

#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>
#include "hilight_p.h"
#include "menu/gpopup_internal.h"
#include <ketrel/tools.h>

#include <new>
#include <string>

class pbutton : public kt_internal::pooled<pbutton> {
public:
    // The part takes no pointer back to its button: every button carries
    // it, and every caller has the button at hand.
    pbutton() = default;

    std::string label;          // never null: empty until Text
    kt_internal::LabelWidth measured;   // the label's, from the last GSetLimits

    void drawRaised(button *b);
    void drawPressed(button *b);
    void drawReleased(button *b);
    void drawLit(button *b);

    // The label of b in one of its looks, over the whole window.
    void text(button *b, kt_internal::LabelLook look)
    {
        kt_internal::labelText(b, b, look, 0, 0, b->gg_width(), b->gg_height(), label.c_str(), ALIGN_CENTRED,
                               b->gg_font(), measured);
    }
};

class pfbutton {
public:
    explicit pfbutton(fbutton *o) : owner(o) {}
    fbutton *owner;
};

/* ---- the looks ---- */

void pbutton::drawRaised(button *b)
{
    int w = b->gg_width(), h = b->gg_height();
    b->borderUpFill(b, 0, 0, w, h);
    text(b, kt_internal::LabelLook::Normal);
    if (b->gg_locked()) {
        b->borderlocked(b, 0, 0, w, h, 0);
        text(b, kt_internal::LabelLook::Locked);
    }
    if (b->gg_active() & GA_FOCUS)
        b->bordermark(b, 0, 0, w, h);
    else
        b->borderunmark(b, 0, 0, w, h);
}

void pbutton::drawPressed(button *b)
{
    int w = b->gg_width(), h = b->gg_height();
    b->borderDownFill(b, 0, 0, w, h);
    text(b, kt_internal::LabelLook::Selected);
    if (b->gg_locked()) {
        text(b, kt_internal::LabelLook::Locked);
        b->borderlocked(b, 0, 0, w, h, 0);
    }
}

void pbutton::drawReleased(button *b)
{
    int w = b->gg_width(), h = b->gg_height();
    b->borderUpFill(b, 0, 0, w, h);
    text(b, kt_internal::LabelLook::Normal);
    if (b->gg_locked()) {
        text(b, kt_internal::LabelLook::Locked);
        b->borderlocked(b, 0, 0, w, h, 0);
    }
}

void pbutton::drawLit(button *b)
{
    int w = b->gg_width(), h = b->gg_height();
    b->borderUpShineFill(b, 0, 0, w, h);
    text(b, kt_internal::LabelLook::Normal);
}

/* ---- button ---- */

button::button() : Ddraw(this), button_private(new (std::nothrow) pbutton)
{
    if (!button_private)
        outOfMemory("button");
    Name("button");
    SetKeyHandler(KH_SELECT);
}

button::~button()
{
    if (gg_win())
        Free();
    delete button_private;
}

char *button::Class()
{
    static char name[] = "button";
    return name;
}

void button::Text(const char *label)
{
    button_private->label = label ? label : "";
    button_private->measured = kt_internal::LabelWidth{};
    kt_internal::bindLabelShortcut(this, button_private->label.c_str());
}

int button::Create()
{
    if (win)
        return 1;
    Background(col_background());
    BorderSize(2);
    KeyBorder();
    if (!gadget::Create())
        return 0;
    Mode(kt_internal::withHilight(GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1, kt_internal::hilightWanted(this)));
    return 1;
}

void button::GSetLimits()
{
    int w, h;
    kt_internal::labelSize(this, this, button_private->label.c_str(), gg_font(), w, h, &button_private->measured);
    minwidth = w + 14;
    minheight = h + 10;
    gadget::GSetLimits();
}

void button::GExpose(XEvent *) { button_private->drawRaised(this); }

void button::GActionPress(int, int, int, int, unsigned, int, int type)
{
    if ((gg_active() & GA_PRESSED) || (type & GT_MOUSE))
        button_private->drawPressed(this);
    if (type & GT_FOCUS)
        bordermark(this, 0, 0, gg_width(), gg_height());
}

void button::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    if ((gg_active() & GA_PRESSED) || (type & GT_MOUSE))
        button_private->drawReleased(this);
    if (type & GT_FOCUS)
        borderunmark(this, 0, 0, gg_width(), gg_height());
}

int button::GActivate(XEvent *ev, int type)
{
    int key = DefaultKeyHandler(ev);
    if (key == DK_NOKEY) {
        if (type == GT_MOUSE)
            ActivateKey();
        else if (type == GT_CROSSING)
            button_private->drawLit(this);
        return GR_ACCEPTED;
    }
    if (key == DK_RETURN) {
        // The key flash: the user sees which button acted.
        GActionPress(0, 0, 0, 0, 0, 0, GT_MOUSE);
        XFlush(display());
        go_sleep(200000);
        GActionRelease(0, 0, 0, 0, 0, 0, GT_MOUSE);
        return GR_ACCEPTED;
    }
    return 0;
}

int button::GSelected(XEvent *, int type, int inside)
{
    if (type == GT_CROSSING) {
        borderUpFill(this, 0, 0, gg_width(), gg_height());
        button_private->text(this, kt_internal::LabelLook::Normal);
        return 0;
    }
    return (type == GT_KEY || inside) ? GR_SELECTED | GR_NOTIFY : 0;
}

/* ---- fbutton ---- */

fbutton::fbutton() : fbutton_private(new (std::nothrow) pfbutton(this))
{
    if (!fbutton_private)
        outOfMemory("fbutton");
    Name("fbutton");
}

fbutton::~fbutton() { delete fbutton_private; }

void fbutton::GSetLimits()
{
    button::GSetLimits();
    maxheight = minheight;
}

/* ---- the pop-up window's close button ---- */

// The pop-up windows sit below the controls; they get their close button
// through these.  The button is built in place rather than with new, so
// that it counts as part of its pop-up window the way a member would.
void kt_internal::registerControlsHooks()
{
    CloseButtonHooks hooks;
    hooks.make = [](const char *label) -> gadget * {
        button *b = new (::operator new(sizeof(button))) button;
        b->Text(label);
        return b;
    };
    hooks.unmake = [](gadget *g) {
        button *b = static_cast<button *>(g);
        b->~button();
        ::operator delete(b);
    };
    setCloseButtonHooks(hooks);
}
