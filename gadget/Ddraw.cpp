/* Ddraw: borders, fills, the focus mark, the locked look and label text,
 * drawn into a gadget's window with its GC in colours of its palette.  The
 * label text and the locked stipple are one shared gfx_text and gfx_locked,
 * built on first use. */
#include <ketrel/Ddraw.h>

#include "core/Xcolors_internal.h"
#include "core/bounds_internal.h"
#include "core/object_internal.h"
#include "core/pens_internal.h"
#include "core/pool_internal.h"
#include "gadget/gadget_p.h"
#include "gadget/labels_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gadget.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/gfx_object.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

class pDdraw : public kt_internal::pooled<pDdraw> {
public:
    explicit pDdraw(gadget *g) : gg(g) {}

    static pDdraw *of(Ddraw *d) { return d->ddraw_private; }

    // The pointer first and the small fields packed after it: every
    // drawing gadget has this part, and no pointer back to the Ddraw,
    // which every caller has at hand.
    gadget *gg;
    int bordersize = 1;
    unsigned char keyborder = 0;    // 0 or 1
    unsigned char markflags = 0;    // bit 0 striped focus mark; bit 1 "bordersize" read

    // A gadget that draws without its focus border drops it for good.
    void dropKeyBorderFor(gadget *g)
    {
        if (g && (g->drawflags & DF_NOKEYBORDER))
            keyborder = 0;
    }

    void readBorderResource()
    {
        if (!gg || (markflags & 2))
            return;
        markflags |= 2;
        static kt_internal::ResourceSet borderResource{"bordersize"};
        const char *value = borderResource.noneFor(gg) ? nullptr : gg->GetResource("bordersize");
        if (value && *value) {
            bordersize = kt_internal::boundedInt(value, 0, 100);
        }
    }

    int outline() const { return BLACKBORDER ? 1 : 0; }
};

namespace {

gfx_text &txt()
{
    static gfx_text *text = new gfx_text;
    return *text;
}

gfx_locked &lok()
{
    static gfx_locked *locked = new gfx_locked;
    return *locked;
}

struct Pens {
    unsigned long first, second;
};

enum class Look { Up, Down, Emboss };

// Only the two colours of the chosen pair are asked for.
Pens levelPens(gadget *g, Look look, int i, int n)
{
    auto raised = [g] { return Pens{g->col_shine(), g->col_shadow()}; };
    auto raised2 = [g] { return Pens{g->col_shine2(), g->col_shadow2()}; };
    auto sunken = [g] { return Pens{g->col_shadow(), g->col_shine()}; };
    auto sunken2 = [g] { return Pens{g->col_shadow2(), g->col_shine2()}; };
    bool innermost = i == n - 1;
    switch (look) {
    case Look::Up:
        return innermost && n > 1 ? raised2() : raised();
    case Look::Down:
        if (defaults.new3D)
            return innermost ? sunken() : sunken2();
        return innermost && n > 1 ? sunken2() : sunken();
    case Look::Emboss: {
        int half = n / 2;
        if (i < half)
            return (i == half - 1 && i > 0) ? raised2() : raised();
        return i == half ? sunken2() : sunken();
    }
    }
    return raised();
}

// Plain lines, outlines and fills are drawn with the shared pen of their
// colour: the gadget's own GC keeps its colour, font and line style for
// what the gadget draws itself, and a border of four colours changes no GC.
XSegment segment(int x1, int y1, int x2, int y2)
{
    return {static_cast<short>(x1), static_cast<short>(y1), static_cast<short>(x2), static_cast<short>(y2)};
}

void outline(gadget *g, unsigned long pixel, int x, int y, int w, int h)
{
    Display *d = g->display();
    XDrawRectangle(d, g->gg_win(), kt_internal::pen(d, pixel), x, y, static_cast<unsigned>(w),
                   static_cast<unsigned>(h));
}

// X takes unsigned sizes: an empty or negative box draws nothing rather
// than flooding the window.
void fill(gadget *g, unsigned long pixel, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    Display *d = g->display();
    XFillRectangle(d, g->gg_win(), kt_internal::pen(d, pixel), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
}

// The colour of the object the gadget lives in, which need not be a
// colour object at all.
unsigned long parentBackground(gadget *g)
{
    Xcolors *parent = kt_internal::asColours(g->ParentClass());
    return parent ? parent->col_background() : g->col_background();
}

}  // namespace

Ddraw::Ddraw() : Ddraw(nullptr) {}

Ddraw::Ddraw(gadget *g) : ddraw_private(new (std::nothrow) pDdraw(g))
{
    if (!ddraw_private)
        outOfMemory("Ddraw");
}

Ddraw::~Ddraw() { delete ddraw_private; }

int Ddraw::BorderSize(int n)
{
    pDdraw *p = ddraw_private;
    int old = p->bordersize;
    p->bordersize = n < 0 ? 0 : n;
    p->readBorderResource();
    return old;
}

int Ddraw::RealSize()
{
    pDdraw *p = ddraw_private;
    p->readBorderResource();
    p->dropKeyBorderFor(p->gg);
    return p->bordersize + p->keyborder + p->outline();
}

void Ddraw::KeyBorder()
{
    if (!NOKEY)
        ddraw_private->keyborder = 1;
}

void Ddraw::NoKeyBorder() { ddraw_private->keyborder = 0; }

void Ddraw::StripesMark() { ddraw_private->markflags |= 1; }

void Ddraw::SolidMark() { ddraw_private->markflags &= ~1; }

/* ---- borders ---- */

namespace {

void border(pDdraw *p, gadget *g, Look look, int x, int y, int w, int h)
{
    p->dropKeyBorderFor(g);
    if (!g->gg_win())
        return;
    int k = p->keyborder, n = p->bordersize, b = p->outline();
    int x0 = x + k, y0 = y + k, x1 = x + w - k - 1, y1 = y + h - k - 1;
    if (x1 < x0 || y1 < y0)
        return;
    if (b)
        outline(g, g->col_black(), x0, y0, x1 - x0, y1 - y0);
    // The connection and the window once for all the levels' lines.
    Display *dpy = g->display();
    const Window win = g->gg_win();
    for (int i = 0; i < n; i++) {
        int d = b + i;
        if (x1 - d < x0 + d || y1 - d < y0 + d)
            break;      // the box is used up
        Pens pens = levelPens(g, look, i, n);
        // The lit and the shaded pair, each in one call: Xlib would join
        // two lines of one GC into the same request anyway.
        XSegment level[4] = {
            segment(x0 + d, y0 + d, x1 - d, y0 + d),
            segment(x0 + d, y0 + d, x0 + d, y1 - d),
            segment(x0 + d + 1, y1 - d, x1 - d, y1 - d),
            segment(x1 - d, y0 + d + 1, x1 - d, y1 - d),
        };
        if (pens.first == pens.second) {
            XDrawSegments(dpy, win, kt_internal::pen(dpy, pens.first), level, 4);
        } else {
            XDrawSegments(dpy, win, kt_internal::pen(dpy, pens.first), level, 2);
            XDrawSegments(dpy, win, kt_internal::pen(dpy, pens.second), level + 2, 2);
        }
    }
}

void filledBorder(pDdraw *p, gadget *g, Look look, unsigned long pixel, int x, int y, int w, int h)
{
    p->dropKeyBorderFor(g);
    if (!g->gg_win())
        return;
    int inset = p->keyborder + p->outline() + p->bordersize;
    fill(g, pixel, x + inset, y + inset, w - 2 * inset, h - 2 * inset);
    border(p, g, look, x, y, w, h);
}

}  // namespace

void Ddraw::borderUp(gadget *g, int x, int y, int w, int h) { border(ddraw_private, g, Look::Up, x, y, w, h); }

void Ddraw::borderDown(gadget *g, int x, int y, int w, int h)
{
    border(ddraw_private, g, Look::Down, x, y, w, h);
}

void Ddraw::borderEmboss(gadget *g, int x, int y, int w, int h)
{
    border(ddraw_private, g, Look::Emboss, x, y, w, h);
}

void Ddraw::borderUpFill(gadget *g, int x, int y, int w, int h)
{
    filledBorder(ddraw_private, g, Look::Up, g->col_background(), x, y, w, h);
}

void Ddraw::borderDownFill(gadget *g, int x, int y, int w, int h)
{
    filledBorder(ddraw_private, g, Look::Down, g->col_selected(), x, y, w, h);
}

void Ddraw::borderEmbossFill(gadget *g, int x, int y, int w, int h)
{
    filledBorder(ddraw_private, g, Look::Emboss, g->col_background(), x, y, w, h);
}

void Ddraw::borderUpShineFill(gadget *g, int x, int y, int w, int h)
{
    filledBorder(ddraw_private, g, Look::Up, g->col_shinebackground(), x, y, w, h);
}

/* ---- focus mark and locked look ---- */

void Ddraw::bordermark(gadget *g, int x, int y, int w, int h)
{
    pDdraw *p = ddraw_private;
    p->dropKeyBorderFor(g);
    if (NOKEY || !p->keyborder || !g->gg_win() || w < 1 || h < 1)
        return;
    Display *d = g->display();
    GC gc = g->gg_gc();
    bool striped = p->markflags & 1;
    if (striped) {
        static const char dashes[] = {2, 3};
        XSetDashes(d, gc, 0, dashes, 2);
        XSetLineAttributes(d, gc, 0, LineOnOffDash, CapButt, JoinRound);
    }
    XSetForeground(d, gc, g->col_black());
    XDrawRectangle(d, g->gg_win(), gc, x, y, static_cast<unsigned>(w - 1), static_cast<unsigned>(h - 1));
    if (striped)
        XSetLineAttributes(d, gc, 0, LineSolid, CapButt, JoinRound);
}

void Ddraw::borderunmark(gadget *g, int x, int y, int w, int h)
{
    pDdraw *p = ddraw_private;
    p->dropKeyBorderFor(g);
    if (NOKEY || !p->keyborder || !g->gg_win() || w < 1 || h < 1)
        return;
    outline(g, parentBackground(g), x, y, w - 1, h - 1);
}

void Ddraw::borderlocked(gadget *g, int x, int y, int w, int h, int flags)
{
    pDdraw *p = ddraw_private;
    p->dropKeyBorderFor(g);
    if (!g->gg_win())
        return;
    if (!(flags & 1)) {
        int inset = p->keyborder + p->bordersize + p->outline();
        x += inset;
        y += inset;
        w -= 2 * inset;
        h -= 2 * inset;
    }
    if (w > 0 && h > 0)
        lok().draw_locked(g, x, y, w, h);
}

/* ---- label text ---- */

namespace {

using TextLook = kt_internal::LabelLook;

// Whether g can have no "text" resource, which wins over the program's
// label wherever a label is measured or drawn.
bool noTextResource(gadget *g)
{
    static kt_internal::ResourceSet textResource{"text"};
    return textResource.noneFor(g);
}

// The shared text object set up for g: the gadget's "text" resource wins
// over the program's label, so that measuring and drawing agree.
void prepareText(gadget *g, const char *text, int adjust)
{
    const char *override = noTextResource(g) ? nullptr : g->GetResource("text");
    // Text parses the label at once, before anything can reuse the
    // resource's buffer.
    txt().Text(override && *override ? override : text);
    txt().Adjust(adjust);
}

// Runs `use` with `font` as g's font, then restores g's own.
template <class F>
auto withFont(gadget *g, XFontStruct *font, F use)
{
    XFontStruct *saved = g->gg_font();
    g->gg_font(font);
    auto result = use();
    g->gg_font(saved);
    return result;
}

// Whether the label `text`, about to be measured or drawn in `font`, is
// one part in g's own font, which is `font`: then it needs no parsing.  The
// GC gets g's font as it would when the font were set for the label.
bool plainInOwnFont(gadget *g, const char *text, XFontStruct *font)
{
    if (!font || !text || pgadget::of(g)->font != font || !noTextResource(g))
        return false;
    kt_internal::setFontOnUse(g->display(), g->gg_gc(), font->fid);
    return true;
}

void drawLabelText(pDdraw *p, gadget *g, TextLook look, int x, int y, int w, int h, const char *text, int adjust,
                   XFontStruct *font, const kt_internal::LabelWidth *kept = nullptr)
{
    p->dropKeyBorderFor(g);
    if (!g->gg_win())
        return;
    int k = p->keyborder;
    if (kept && kept->width >= 0 && font && kept->font == font && kept->fid == font->fid &&
        plainInOwnFont(g, text, font)) {
        kt_internal::drawPlainLabel(txt(), look, g, font, text, kept->width, adjust, x + k, y + k, w - 2 * k,
                                    h - 2 * k);
        return;
    }
    withFont(g, font, [&] {
        prepareText(g, text, adjust);
        if (look == TextLook::Normal)
            txt().draw_normal(g, x + k, y + k, w - 2 * k, h - 2 * k);
        else if (look == TextLook::Selected)
            txt().draw_selected(g, x + k, y + k, w - 2 * k, h - 2 * k);
        else
            txt().draw_locked(g, x + k, y + k, w - 2 * k, h - 2 * k);
        return 0;
    });
}

}  // namespace

void Ddraw::bordertext(gadget *g, int x, int y, int w, int h, const char *text, int adjust, XFontStruct *font)
{
    drawLabelText(ddraw_private, g, TextLook::Normal, x, y, w, h, text, adjust, font);
}

void Ddraw::borderselectedtext(gadget *g, int x, int y, int w, int h, const char *text, int adjust,
                               XFontStruct *font)
{
    drawLabelText(ddraw_private, g, TextLook::Selected, x, y, w, h, text, adjust, font);
}

void Ddraw::borderlockedtext(gadget *g, int x, int y, int w, int h, const char *text, int adjust,
                             XFontStruct *font)
{
    drawLabelText(ddraw_private, g, TextLook::Locked, x, y, w, h, text, adjust, font);
}

int Ddraw::textheight(gadget *g, const char *text, XFontStruct *font)
{
    ddraw_private->dropKeyBorderFor(g);
    return withFont(g, font, [&] {
        prepareText(g, text, 0);
        return txt().height(g);
    });
}

int Ddraw::textlength(gadget *g, const char *text, XFontStruct *font)
{
    ddraw_private->dropKeyBorderFor(g);
    return withFont(g, font, [&] {
        prepareText(g, text, 0);
        return txt().width(g);
    });
}

void kt_internal::labelSize(Ddraw *d, gadget *g, const char *text, XFontStruct *font, int &width, int &height,
                            LabelWidth *kept)
{
    if (kept)
        *kept = LabelWidth{};
    if (plainInOwnFont(g, text, font) && plainLabel(text)) {
        pDdraw::of(d)->dropKeyBorderFor(g);
        const int measured = labelRunWidth(font, text, static_cast<long>(strlen(text)));
        // As gfx_text measures: never narrower than 1.
        width = std::max(1, measured);
        height = font->ascent + font->descent;
        if (kept)
            *kept = LabelWidth{font, static_cast<std::uint32_t>(font->fid), measured};
        return;
    }
    width = d->textlength(g, text, font);
    // The shared text holds this label, measured in this font, still.
    height = withFont(g, font, [&] { return txt().height(g); });
}

void kt_internal::labelText(Ddraw *d, gadget *g, LabelLook look, int x, int y, int w, int h, const char *text,
                            int adjust, XFontStruct *font, const LabelWidth &kept)
{
    drawLabelText(pDdraw::of(d), g, look, x, y, w, h, text, adjust, font, &kept);
}
