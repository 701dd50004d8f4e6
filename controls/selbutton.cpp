/* The toggle button: a text button that stays in.  It keeps its own state
 * and focus mark and draws through Ddraw over the whole window, sunken while
 * pressed.  Alone it flips at each click or Return; inside a radio group
 * (mxbutton.cpp) the group handles its presses and sets its state. */
#include <ketrel/selbutton.h>

#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>

#include <new>

class pselbutton {
public:
    explicit pselbutton(selbutton *o) : owner(o) {}

    selbutton *owner;
    int state = 0;
    int focusmark = 0;              // 4 while the button has the focus
    const char *label = nullptr;    // the caller's

    // Centred horizontally and vertically.
    static constexpr int kCentred = 5;

    const char *text() const { return label ? label : ""; }
    void flip() { state = 1 - state; }
    void draw();
};

void pselbutton::draw()
{
    selbutton *b = owner;
    int w = b->gg_width(), h = b->gg_height();
    XFontStruct *font = b->gg_font();
    if (state)
        b->borderDownFill(b, 0, 0, w, h);
    else
        b->borderUpFill(b, 0, 0, w, h);
    if (b->gg_locked()) {
        b->borderlockedtext(b, 0, 0, w, h, text(), kCentred, font);
        b->borderlocked(b, 0, 0, w, h, 0);
    } else if (state) {
        b->borderselectedtext(b, 0, 0, w, h, text(), kCentred, font);
    } else {
        b->bordertext(b, 0, 0, w, h, text(), kCentred, font);
    }
    if (focusmark)
        b->bordermark(b, 0, 0, w, h);
    else
        b->borderunmark(b, 0, 0, w, h);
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
    if (char key = gfx_text::ShortCut(selbutton_private->text()))
        ApplyKey(key, 0);
}

int selbutton::Create()
{
    Background(col_background());
    BorderSize(2);
    KeyBorder();
    if (!selgadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    return 1;
}

void selbutton::State(int state)
{
    selbutton_private->state = state;
    if (gg_win())
        GExpose(nullptr);
}

int selbutton::State() { return selbutton_private->state; }

void selbutton::GSetLimits()
{
    const char *label = selbutton_private->text();
    minwidth = textlength(this, label, gg_font()) + 14;
    minheight = textheight(this, label, gg_font()) + 10;
    gadget::GSetLimits();
}

void selbutton::GExpose(XEvent *) { selbutton_private->draw(); }

int selbutton::GActivate(XEvent *ev, int type)
{
    int key = DefaultKeyHandler(ev);
    if (key == -2) {
        if (type == GT_MOUSE)
            ActivateKey();
        return GR_ACCEPTED;
    }
    if (key == 1) {
        selbutton_private->flip();
        GExpose(nullptr);
        return GR_ACCEPTED;
    }
    return 0;
}

// Only pointer calls flip the state: a focus change while the mouse button
// is held must not undo the click that the release will still report.
void selbutton::GActionPress(int, int, int, int, unsigned, int, int type)
{
    pselbutton *p = selbutton_private;
    if (type & GT_FOCUS)
        p->focusmark = 4;
    if ((type & (GT_MOUSE | GT_CROSSING)) && (gg_active() & GA_PRESSED))
        p->flip();
    GExpose(nullptr);
}

void selbutton::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    pselbutton *p = selbutton_private;
    if (type & GT_FOCUS)
        p->focusmark = 0;
    if ((type & (GT_MOUSE | GT_CROSSING)) && (gg_active() & GA_PRESSED))
        p->flip();
    GExpose(nullptr);
}

int selbutton::GSelected(XEvent *, int type, int inside)
{
    return (type == GT_KEY || inside) ? GR_SELECTED | GR_NOTIFY : 0;
}
