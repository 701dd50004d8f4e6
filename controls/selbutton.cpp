/* The toggle button: a text button that stays in, drawn through Ddraw over
 * the whole window, sunken while pressed.  Its state, focus mark, press,
 * release and Return are every toggle's (toggle.cpp): alone it flips at each
 * click or Return; inside a radio group (mxbutton.cpp) the group handles its
 * presses and sets its state. */
#include <ketrel/selbutton.h>

#include "toggle_p.h"
#include "gadget/labels_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>

#include <new>

class pselbutton : public kt_internal::Toggle {
public:
    explicit pselbutton(selbutton *o) : Toggle(o, o), button(o) {}

    selbutton *button;
    const char *label = nullptr;    // the caller's

    const char *text() const { return label ? label : ""; }
    void draw();

protected:
    // Through the virtual GExpose, which a derived button may draw in.
    void showState() override { button->GExpose(nullptr); }
};

void pselbutton::draw()
{
    selbutton *b = button;
    int w = b->gg_width(), h = b->gg_height();
    XFontStruct *font = b->gg_font();
    if (state)
        b->borderDownFill(b, 0, 0, w, h);
    else
        b->borderUpFill(b, 0, 0, w, h);
    if (b->gg_locked()) {
        b->borderlockedtext(b, 0, 0, w, h, text(), ALIGN_CENTRED, font);
        b->borderlocked(b, 0, 0, w, h, 0);
    } else if (state) {
        b->borderselectedtext(b, 0, 0, w, h, text(), ALIGN_CENTRED, font);
    } else {
        b->bordertext(b, 0, 0, w, h, text(), ALIGN_CENTRED, font);
    }
    drawFocusMark();
}

selbutton::selbutton() : Ddraw(this), selbutton_private(new (std::nothrow) pselbutton(this))
{
    if (!selbutton_private)
        outOfMemory("selbutton");
    Name("selbutton");
}

selbutton::~selbutton()
{
    if (gg_win())
        Free();
    delete selbutton_private;
}

void selbutton::Text(const char *label)
{
    selbutton_private->label = label;
    kt_internal::bindLabelShortcut(this, label);
}

int selbutton::Create()
{
    if (win)
        return 1;
    Background(col_background());
    BorderSize(2);
    KeyBorder();
    if (!selgadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    return 1;
}

void selbutton::State(int state) { selbutton_private->setState(state); }

int selbutton::State() { return selbutton_private->state; }

void selbutton::GSetLimits()
{
    const char *label = selbutton_private->text();
    minwidth = textlength(this, label, gg_font()) + 14;
    minheight = textheight(this, label, gg_font()) + 10;
    gadget::GSetLimits();
}

void selbutton::GExpose(XEvent *) { selbutton_private->draw(); }

int selbutton::GActivate(XEvent *ev, int type) { return selbutton_private->activate(ev, type); }

void selbutton::GActionPress(int, int, int, int, unsigned, int, int type) { selbutton_private->action(type, true); }

void selbutton::GActionRelease(int, int, int, int, unsigned, int, int type) { selbutton_private->action(type, false); }

int selbutton::GSelected(XEvent *, int type, int inside) { return kt_internal::Toggle::selected(type, inside); }
