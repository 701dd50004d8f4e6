/* text: the static label.  It holds a gfx_text (label markup) and a
 * gfx_autotext (running text) and measures, aligns and draws only the one
 * of the current mode, inside a box moved by the left and top offsets.
 * It takes no input: its mode asks only for compressed exposure. */
#include <ketrel/text.h>

#include <ketrel/eprintf.h>
#include <ketrel/gfx_autotext.h>
#include <ketrel/gfx_object.h>
#include "gadget/limits_internal.h"

#include <new>

using kt_internal::kUnlimited;

class ptext {
public:
    explicit ptext(text *o) : owner(o) { plain.Adjust(ALIGN_LEFT | ALIGN_VCENTRE); }

    enum : unsigned char { WRAP = 0x01, FIXED = 0x02, NOUNDERLINE = 0x04 };

    text *owner;
    gfx_text plain;
    gfx_autotext wrapping;
    int offsetleft = 0, offsettop = 0;
    unsigned char flags = 0;

    gfx_object &current()
    {
        if (flags & WRAP)
            return wrapping;
        return plain;
    }
    // Label alignments keep the text vertically centred; running text has
    // only the horizontal placement.
    void align(int horizontal)
    {
        current().Adjust(flags & WRAP ? horizontal : horizontal | ALIGN_VCENTRE);
        redraw();
    }
    void Clear()
    {
        if (owner->win)
            XClearWindow(owner->display(), owner->win);
    }
    void redraw()
    {
        if (owner->win) {
            Clear();
            owner->GExpose(nullptr);
        }
    }
};

text::text() : Ddraw(this), text_private(new (std::nothrow) ptext(this))
{
    if (!text_private)
        outOfMemory("text");
    Name("text");
    text_private->plain.ParentClass(this);
    text_private->wrapping.ParentClass(this);
}

text::text(const char *s) : text()
{
    text_private->plain.Text(s);
    text_private->wrapping.Text(s);
}

text::~text()
{
    if (win)
        Free();
    delete text_private;
}

void text::Text(const char *s)
{
    ptext *p = text_private;
    const bool nounderline = p->flags & ptext::NOUNDERLINE;
    if (p->flags & ptext::WRAP) {
        if (nounderline)
            p->wrapping.NoUnderlineText(s);
        else
            p->wrapping.Text(s);
    } else {
        if (nounderline)
            p->plain.NoUnderlineText(s);
        else
            p->plain.Text(s);
    }
    p->redraw();
}

void text::AutoFormat() { text_private->flags |= ptext::WRAP; }
void text::UserFormat() { text_private->flags &= ~ptext::WRAP; }
void text::NoUnderline() { text_private->flags |= ptext::NOUNDERLINE; }
void text::FixedText() { text_private->flags |= ptext::FIXED; }

void text::Left() { text_private->align(ALIGN_LEFT); }
void text::Center() { text_private->align(ALIGN_HCENTRE); }
void text::Right() { text_private->align(ALIGN_RIGHT); }

void text::OffsetLeft(int l)
{
    text_private->offsetleft = l;
    text_private->redraw();
}

void text::OffsetTop(int t)
{
    text_private->offsettop = t;
    text_private->redraw();
}

void text::GSetLimits()
{
    ptext *p = text_private;
    gfx_object &shown = p->current();
    minwidth = shown.width(this) + p->offsetleft + 2;
    minheight = shown.height(this) + p->offsettop + 2;
    // Limits from an earlier mode or flag must not stay behind.
    maxwidth = kUnlimited;
    maxheight = kUnlimited;
    if (!(p->flags & ptext::WRAP)) {
        if (p->flags & ptext::FIXED)
            maxwidth = minwidth;
        maxheight = minheight;
    }
    gadget::GSetLimits();
}

int text::Create()
{
    if (win)
        return 1;
    Background(col_background());
    if (!gadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE);
    return 1;
}

void text::GExpose(XEvent *)
{
    ptext *p = text_private;
    p->current().draw_normal(this, p->offsetleft, p->offsettop, gg_width() - p->offsetleft,
                             gg_height() - p->offsettop);
}

int text::GActivate(XEvent *, int) { return 0; }
