/* The indicator: a sunken frame, an optional title above it and the
 * display inside, a bar or a pie drawn through Ddraw and plain Xlib fills
 * in the palette's active colour.  Passive: its mode asks for no input and
 * its activate handler answers 0.  Value arithmetic runs in 64 bits so that
 * large values and maxima neither overflow nor divide by zero. */
#include <ketrel/indicator.h>

#include <ketrel/eprintf.h>
#include "controls/passive_p.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

enum Kind { kHorizontal = 0, kVertical = 1, kPie = 2 };

// X arc angles are in 64ths of a degree.
constexpr int kFullCircle = 360 * 64;

}  // namespace

class pindicator {
public:
    explicit pindicator(indicator *o) : owner(o) {}

    indicator *owner;
    const char *title = nullptr;
    int kind = kHorizontal;
    int value = 0;
    int maximum = 100;
    const char *text = nullptr;
    // The title height and font metrics are set by GExpose; fontascent stays -1 until the first
    // exposure, and update uses that as its signal.
    int titleheight = 0;
    int fontdescent = 0;
    int fontascent = -1;
    // 0 means no tick marks.
    int step = 0;

    // A maximum of at least 1 keeps every division below from dividing by zero; values are clamped
    // to 0..maximum.
    void setMaximum(int m) { maximum = std::max(m, 1); }
    void setValue(int v) { value = std::min(std::max(v, 0), maximum); }
    void update();
    void drawBar();
    void drawPie();
    void pen(unsigned long colour) { XSetForeground(owner->display(), owner->gg_gc(), colour); }
};

void pindicator::update()
{
    if (!owner->gg_win() || !owner->gg_gc())
        return;
    // Before the first exposure nothing is measured: draw the whole gadget.
    if (fontascent == -1) {
        owner->GExpose(nullptr);
        return;
    }
    if (kind == kHorizontal)
        drawBar();
    else if (kind == kPie)
        drawPie();
}

void pindicator::drawBar()
{
    indicator *o = owner;
    Display *d = o->display();
    const Window w = o->gg_win();
    const GC gc = o->gg_gc();
    const int RS = o->RealSize(), W = o->gg_width(), H = o->gg_height(), TH = titleheight;
    const int IW = W - 2 * RS;
    // The fill moves in whole percent.
    long long f = static_cast<long long>(IW) * (static_cast<long long>(value) * 100 / maximum) / 100;
    f = std::min<long long>(std::max<long long>(f, 0), std::max(IW, 0));
    const int fill = static_cast<int>(f);
    // The fill sits inside the frame below the title, and a raised border is drawn around the
    // filled part only.
    if (fill > 0 && H - TH - 3 * RS > 0) {
        pen(o->col_active());
        XFillRectangle(d, w, gc, RS, TH + 2 * RS, fill, H - TH - 3 * RS);
        o->borderUp(o, RS, TH + RS, fill, H - TH - 2 * RS);
    }
    // The rest starts right after the fill and reaches the frame, so a
    // shrinking value leaves no column of the old fill or its border.
    if (fill < IW && H - TH - 2 * RS > 0) {
        pen(o->col_background());
        XFillRectangle(d, w, gc, RS + fill, TH + RS, IW - fill, H - TH - 2 * RS);
    }
    if (step > 0 && IW > 0) {
        pen(o->col_darkbackground());
        // Ticks fall at each step from 0: maximum 100, step 25 and IW 200 give x = RS + 0, 50, 100
        // and 150.
        for (long long i = 0; i < maximum; i += step) {
            const int x = RS + static_cast<int>(static_cast<long long>(IW) * (i * 1000 / maximum) / 1000);
            if (x >= IW)
                break;
            XDrawLine(d, w, gc, x, TH + RS, x, H - RS - 1);
        }
    }
    // The text is drawn only when the height of "O" fits inside the interior with 2 pixels to
    // spare.
    if (text && fontascent + fontdescent < H - TH - 2 * RS - 2)
        o->bordertext(o, 0, TH, W, H - TH, text, ALIGN_CENTRED, o->gg_font());
}

void pindicator::drawPie()
{
    indicator *o = owner;
    Display *d = o->display();
    const Window w = o->gg_win();
    const GC gc = o->gg_gc();
    const int RS = o->RealSize(), W = o->gg_width(), H = o->gg_height(), TH = titleheight;
    // The diameter is the height under the title, less the frame and 2 pixels; with no room
    // nothing is drawn.
    const int D = H - TH - 2 * RS - 2;
    if (D <= 0)
        return;
    const int x0 = RS + 1 + W / 2 - (H - TH) / 2, y0 = TH;
    const int cx = x0 + D / 2, cy = y0 + D / 2;
    // Computed in thousandths: value 1 of maximum 3 gives 333 * 23040 / 1000 = 7672, about 120
    // degrees.
    long long s = (static_cast<long long>(value) * 1000 / maximum) * kFullCircle / 1000;
    s = std::min<long long>(std::max<long long>(s, 0), kFullCircle);
    const int sweep = static_cast<int>(s);
    XSetArcMode(d, gc, ArcPieSlice);
    // Both arcs start at twelve o'clock: the remainder runs anticlockwise in the selected colour,
    // the value runs clockwise (negative sweep), and together they cover the whole circle.
    if (sweep < kFullCircle) {
        pen(o->col_selected());
        XFillArc(d, w, gc, x0, y0, D, D, 90 * 64, kFullCircle - sweep);
    }
    if (sweep > 0) {
        pen(o->col_active());
        XFillArc(d, w, gc, x0, y0, D, D, 90 * 64, -sweep);
    }
    if (step > 0) {
        pen(o->col_darkbackground());
        for (long long i = 0; i < maximum; i += step) {
            // Angles start at 90 and decrease, so ticks go clockwise from the top; dy is
            // subtracted because window y grows downward.
            const long long degrees = 90 - (i * 1000 / maximum) * 360 / 1000;
            const double g = static_cast<double>(degrees) * M_PI / 180.0;
            const int dx = static_cast<int>(std::trunc(D * std::cos(g))) / 2;
            const int dy = static_cast<int>(std::trunc(D * std::sin(g))) / 2;
            XDrawLine(d, w, gc, cx, cy, cx + dx, cy - dy);
        }
    }
    // The outline is drawn last so it lies over both arcs and the ticks.
    pen(o->col_text());
    XDrawArc(d, w, gc, x0, y0, D, D, 0, kFullCircle);
    if (text && fontascent + fontdescent < D)
        o->borderselectedtext(o, x0, y0, D, D, text, ALIGN_CENTRED, o->gg_font());
}

/* ---- indicator ---- */

indicator::indicator() : Ddraw(this), indicator_private(new (std::nothrow) pindicator(this))
{
    if (!indicator_private)
        outOfMemory("indicator");
    Name("indicator");
    BorderSize(1);
    NoKeyBorder();
}

indicator::~indicator()
{
    if (gg_win())
        Free();
    delete indicator_private;
}

// Choosing a kind only stores it; the next exposure draws it.
void indicator::HorizIndicator() { indicator_private->kind = kHorizontal; }
void indicator::VertIndicator() { indicator_private->kind = kVertical; }
void indicator::CircleIndicator() { indicator_private->kind = kPie; }

void indicator::Title(const char *title)
{
    indicator_private->title = title;
    if (gg_win())
        GExpose(nullptr);
}

void indicator::Value(int value)
{
    indicator_private->setValue(value);
    indicator_private->update();
}

void indicator::Value(int value, const char *text)
{
    indicator_private->text = text;
    Value(value);
}

void indicator::Text(const char *text)
{
    indicator_private->text = text;
    indicator_private->update();
}

void indicator::MaxValue(int maximum)
{
    indicator_private->setMaximum(maximum);
    // Resets the step to no ticks and reclamps the value, but does not redraw; the two-argument
    // form does.
    indicator_private->step = 0;
    indicator_private->setValue(indicator_private->value);
}

void indicator::MaxValue(int maximum, int step)
{
    indicator_private->setMaximum(maximum);
    indicator_private->step = step;
    indicator_private->setValue(indicator_private->value);
    indicator_private->update();
}

void indicator::GSetLimits()
{
    pindicator *p = indicator_private;
    const int RS = RealSize();
    int tw = 0, th = 0;
    if (p->text) {
        tw = textlength(this, p->text, gg_font());
        th = textheight(this, p->text, gg_font());
    }
    const char *title = p->title ? p->title : "";
    // Wide enough for the title inside the frame, or for the text if that is wider.
    minwidth = std::max(textlength(this, title, gg_font()) + 2 * RS, tw);
    minheight = std::max(textheight(this, title, gg_font()) + 8 + 2 * RS, th + RS);
    // A pie is kept square by fixing both aspect bounds at 1:1.
    if (p->kind == kPie)
        minxaspect = minyaspect = maxxaspect = maxyaspect = 1;
    // Marks the limits valid directly; gadget::GSetLimits is not called here.
    limits_valid = 1;
}

int indicator::Create() { return kt_internal::createPassive(*this); }

void indicator::GExpose(XEvent *)
{
    pindicator *p = indicator_private;
    if (!gg_win() || !gg_gc())
        return;
    // The metrics of "O" decide the title's height and whether the text fits inside the bar or
    // pie.
    if (XFontStruct *font = gg_font()) {
        int direction, ascent, descent;
        XCharStruct overall;
        XTextExtents(font, "O", 1, &direction, &ascent, &descent, &overall);
        p->fontascent = ascent;
        p->fontdescent = descent;
    } else {
        p->fontascent = p->fontdescent = 0;
    }
    const int RS = RealSize(), W = gg_width(), H = gg_height();
    if (p->title) {
        // The title's height is the font's height plus 3 pixels and the border size; the frame
        // starts below it.
        p->titleheight = p->fontascent + p->fontdescent + 3 + RS;
        bordertext(this, 0, RS, W, p->fontascent + p->fontdescent, p->title, ALIGN_CENTRED, gg_font());
    } else {
        p->titleheight = 0;
    }
    // A pie's frame covers the whole gadget, the title included; a bar's frame starts under the
    // title.
    if (p->kind == kPie)
        borderDown(this, 0, 0, W, H);
    else
        borderDown(this, 0, p->titleheight, W, H - p->titleheight);
    // Now that fontascent is no longer -1, update draws the bar or pie instead of calling GExpose
    // again.
    p->update();
}

// Passive: activation is always refused.
int indicator::GActivate(XEvent *, int) { return 0; }
