/* mlvtext: the title gadget over a column of the multi-column list, a
 * text on a raised border in the background the list gives it. */
#include <ketrel/multilistview.h>

#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>

#include <new>

class pmlvtext {
public:
    explicit pmlvtext(mlvtext *o) : owner(o) {}
    mlvtext *owner;
    gfx_text text;
    unsigned long background = 0;
};

mlvtext::mlvtext() : Ddraw(this), mlvtext_private(new (std::nothrow) pmlvtext(this))
{
    if (!mlvtext_private)
        outOfMemory("mlvtext");
    Name("mlvtext");
    mlvtext_private->text.ParentClass(this);
    mlvtext_private->text.Name("mlvtext");
    NoKeyBorder();
    BorderSize(1);
    Font(FONT_GROUP);
}

mlvtext::~mlvtext()
{
    if (gg_win())
        Free();
    delete mlvtext_private;
}

void mlvtext::Text(const char *text)
{
    mlvtext_private->text.NoUnderlineText(text ? text : "");
    if (gg_win())
        GExpose(nullptr);
}

void mlvtext::BackgroundPixel(unsigned long pixel) { mlvtext_private->background = pixel; }

void mlvtext::GSetLimits()
{
    gfx_text &t = mlvtext_private->text;
    const int b = RealSize();
    // Width and height are fixed, since min equals max: the text plus 6 and 4 pixels of padding
    // plus the border on both sides; a 40-pixel text with border 1 gives 40 + 6 + 2 = 48.
    minwidth = maxwidth = t.width(this) + 6 + 2 * b;
    minheight = maxheight = t.height(this) + 4 + 2 * b;
    limits_valid = 1;
}

int mlvtext::Create()
{
    // An existing window counts as success, and the background is not applied again.
    if (win)
        return 1;
    // Set before gadget::Create, so the new window starts with the stored pixel.
    Background(mlvtext_private->background);
    if (!gadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE);
    return 1;
}

void mlvtext::GExpose(XEvent *)
{
    if (!gg_win())
        return;
    Display *d = display();
    const int b = RealSize(), w = gg_width(), h = gg_height();
    // The whole window is filled with the stored background, then the raised border is drawn, then
    // the text inset by the border plus 6 across and plus 2 down.
    XSetForeground(d, gg_gc(), mlvtext_private->background);
    XFillRectangle(d, gg_win(), gg_gc(), 0, 0, w, h);
    borderUp(this, 0, 0, w, h);
    mlvtext_private->text.draw_normal(this, b + 6, b + 2, w - 6, h - 2 * b);
}

// Returns 0 without handling the event.
int mlvtext::GActivate(XEvent *, int) { return 0; }
