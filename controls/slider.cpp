/* The slider: bounds and value, the knob with its bevel, groove and value
 * text drawn through Ddraw and plain Xlib lines, and the pointer, key and
 * tick handling that the dispatcher in gadget_events.cpp drives; the set-up,
 * the keys and the hold of a mouse button are the scroll bar's (track.cpp).
 * The text comes from the application's callback record or from "%d". */
#include <ketrel/slider.h>
#include "slider_p.h"
#include "track_p.h"

#include <ketrel/callback.h>
#include "core/callback_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/ketrel_config.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace kt_internal {

// The knob's start in pixels from the track start, found in 64-bit arithmetic so that wide bounds
// cannot overflow. For example, a travel of 100 with bounds 0 and 10 puts the value 3 at 100 * 3 /
// 10 = 30. Equal or reversed bounds, or no travel, give 0 and nothing is divided.
int sliderKnobOffset(int travel, int value, int minimum, int maximum)
{
    if (maximum <= minimum || travel <= 0)
        return 0;
    long long range = static_cast<long long>(maximum) - minimum;
    return static_cast<int>(static_cast<long long>(travel) * (static_cast<long long>(value) - minimum) / range);
}

// The inverse of sliderKnobOffset: a knob start of 30 on a travel of 100 with bounds 0 and 10
// gives 0 + 30 * 10 / 100 = 3. The result is clamped only to the int range, not to the bounds, so
// a pointer before the track gives less than the minimum; setValue clamps it.
int sliderValueAt(int along, int travel, int minimum, int maximum)
{
    if (maximum <= minimum || travel <= 0)
        return minimum;
    long long range = static_cast<long long>(maximum) - minimum;
    long long v = minimum + static_cast<long long>(along) * range / travel;
    return static_cast<int>(std::max<long long>(std::min<long long>(v, INT_MAX), INT_MIN));
}

// Each magnitude is negated in 64 bits so that INT_MIN has a positive magnitude. For example,
// bounds -250 and 99 give 250, which has 3 digits.
int sliderDigits(int minimum, int maximum)
{
    long long lo = minimum < 0 ? -static_cast<long long>(minimum) : minimum;
    long long hi = maximum < 0 ? -static_cast<long long>(maximum) : maximum;
    long long magnitude = hi > lo ? hi : lo;
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        digits++;
    }
    return digits;
}

}  // namespace kt_internal

using kt_internal::sliderKnobOffset;
using kt_internal::sliderValueAt;
using kt_internal::KnobDraw;

namespace {

// Bits of pslider::flags.
enum : unsigned char {
    kHorizontal = 0x01,
    kNoText = 0x40,
};

// The size of the knob text buffer, passed to the text callback as its size.
constexpr int kTextSize = 40;


}  // namespace

// The slider's state behind the public class: bounds and value, the knob's geometry, the hold of a
// mouse button, and the knob text with its callback.
class pslider {
public:
    explicit pslider(slider *o) : owner(o) {}

    slider *owner;
    int knoboffset = 0;
    // The offset and the value last drawn, compared by KnobDraw::ifChanged to skip a redraw.
    int drawnknoboffset = 0;
    kt_internal::TrackHold hold;
    int minimum = 0;
    int maximum = 10;
    int value = 0;
    int drawnvalue = 0;
    // Set by slider::GSetLimits from the font; until then the knob has no length.
    int knoblength = 0;
    int textheight = 0;
    unsigned char flags = 0;
    bool highlight = false;         // lit under the pointer
    int emboss = kt_internal::kEmbossNormal;
    char text[kTextSize] = "";
    callback textcallback;
    kt_internal::callbackAdapter textadapter;   // calls textcallback's handler with its own type
    bool hascallback = false;

    bool horizontal() const { return flags & kHorizontal; }
    int along() const { return horizontal() ? owner->gg_width() : owner->gg_height(); }
    // Pixels the knob start can move: the track's length less the border at both ends, one pixel
    // and the knob. For example, a width of 100, a border of 2 and a knob of 30 give 100 - 4 - 1 -
    // 30 = 65.
    int travel() const { return along() - 2 * owner->RealSize() - 1 - knoblength; }
    int offsetOf(int v) const { return sliderKnobOffset(travel(), v, minimum, maximum); }
    int valueAt(int p) const { return sliderValueAt(p, travel(), minimum, maximum); }
    int pointerAlong(int x, int y) const { return horizontal() ? x : y; }

    void makeText();
    void drawKnob(KnobDraw how);
    void drawBevel(int o);
    void drawGroove(int o);
    void drawFrame();
    void setValue(int v);
    kt_internal::TrackHold::Setter setter()
    {
        // Hands TrackHold a way to set the value through setValue, so that every step it takes is
        // clamped and drawn.
        return [this](int v) { setValue(v); };
    }
    int keyPress(XEvent *ev);
    int press(XEvent *ev);
};

void pslider::makeText()
{
    // The callback receives the value, the buffer and its size, and writes the text into the
    // buffer; without one the value is printed in decimal.
    if (hascallback) {
        textcallback.call(kt_internal::intArgument(value), text, kt_internal::intArgument(kTextSize), nullptr);
        // A callback that forgets the terminator must not make the drawing
        // read past the buffer.
        text[kTextSize - 1] = 0;
    } else {
        snprintf(text, sizeof text, "%d", value);
    }
}

/* ---- drawing ---- */

void pslider::drawBevel(int o)
{
    slider *s = owner;
    Display *d = s->display();
    Window w = s->gg_win();
    GC gc = s->gg_gc();
    // `o` is the knob's start along the track, already moved past the border; `k` is the knob's
    // length.
    int r = s->RealSize(), k = knoblength, W = s->gg_width(), H = s->gg_height();
    struct Line {
        unsigned long colour;
        int x0, y0, x1, y1;
    };
    // For a vertical slider the knob spans the width and runs `k` pixels down. Its outer and inner
    // top and left edges are light and its bottom and right edges dark.
    const Line vertical[] = {
        {s->col_shine(), r, o, W - r - 1, o},
        {s->col_shine(), r, o, r, o + k},
        {s->col_shine2(), r + 1, o + 1, W - r - 2, o + 1},
        {s->col_shine2(), r + 1, o + 1, r + 1, o + k - 1},
        {s->col_shadow(), r + 1, o + k, W - r - 1, o + k},
        {s->col_shadow(), W - r - 1, o + 1, W - r - 1, o + k},
        {s->col_shadow2(), r + 2, o + k - 1, W - r - 2, o + k - 1},
        {s->col_shadow2(), W - r - 2, o + 2, W - r - 2, o + k - 1},
    };
    const Line across[] = {
        {s->col_shine(), o, r, o + k, r},
        {s->col_shine(), o, r, o, H - r - 1},
        {s->col_shine2(), o + 1, r + 1, o + k - 1, r + 1},
        {s->col_shine2(), o + 1, r + 1, o + 1, H - r - 2},
        {s->col_shadow(), o + 1, H - r - 1, o + k, H - r - 1},
        {s->col_shadow(), o + k, r + 1, o + k, H - r - 1},
        {s->col_shadow2(), o + 2, H - r - 2, o + k - 1, H - r - 2},
        {s->col_shadow2(), o + k - 1, r + 2, o + k - 1, H - r - 2},
    };
    // The same eight lines with x and y exchanged serve the horizontal knob.
    for (const Line &l : horizontal() ? across : vertical) {
        XSetForeground(d, gc, l.colour);
        XDrawLine(d, w, gc, l.x0, l.y0, l.x1, l.y1);
    }
}

void pslider::drawGroove(int o)
{
    slider *s = owner;
    Display *d = s->display();
    Window w = s->gg_win();
    GC gc = s->gg_gc();
    // `c` is the middle of the knob along the track, where the groove's two dark and two light
    // lines cross it.
    int r = s->RealSize(), c = o + knoblength / 2, W = s->gg_width(), H = s->gg_height();
    struct Line {
        unsigned long colour;
        int x0, y0, x1, y1;
    };
    const Line vertical[] = {
        {s->col_shadow2(), r + 2, c - 2, W - r - 3, c - 2},
        {s->col_shadow(), r + 1, c - 1, W - r - 2, c - 1},
        {s->col_shine(), r, c, W - r - 1, c},
        {s->col_shine2(), r + 1, c + 1, W - r - 2, c + 1},
    };
    const Line across[] = {
        {s->col_shadow2(), c - 1, r + 2, c - 1, H - r - 3},
        {s->col_shadow(), c, r + 1, c, H - r - 2},
        {s->col_shine(), c + 1, r, c + 1, H - r - 2},
        {s->col_shine2(), c + 2, r, c + 2, H - r - 3},
    };
    for (const Line &l : horizontal() ? across : vertical) {
        XSetForeground(d, gc, l.colour);
        XDrawLine(d, w, gc, l.x0, l.y0, l.x1, l.y1);
    }
}

void pslider::drawKnob(KnobDraw how)
{
    // The offset is worked out even without a window, so the value always has a matching offset.
    knoboffset = offsetOf(value);
    slider *s = owner;
    if (!s->gg_win())
        return;
    if (how == KnobDraw::ifChanged && knoboffset == drawnknoboffset && value == drawnvalue)
        return;
    Display *d = s->display();
    Window w = s->gg_win();
    GC gc = s->gg_gc();
    int r = s->RealSize(), W = s->gg_width(), H = s->gg_height(), k = knoblength;
    int o = r + knoboffset;

    XSetForeground(d, gc, s->col_darkbackground());
    // The whole inside of the border is wiped first, so the knob's old place does not stay behind.
    XFillRectangle(d, w, gc, r, r, std::max(W - 2 * r, 1), std::max(H - 2 * r, 1));

    // Lit when asked, or when hover highlighting is on and the pointer is over the control.
    bool lit = how == KnobDraw::lit || (highlight && (s->gg_active() & GA_HOVER));
    unsigned long knob = lit ? s->col_shinebackground() : s->col_selected();
    XSetForeground(d, gc, knob);
    if (horizontal())
        XFillRectangle(d, w, gc, o, r, std::max(k, 1), std::max(H - 2 * r - 1, 1));
    else
        XFillRectangle(d, w, gc, r, o, std::max(W - 2 * r - 1, 1), std::max(k, 1));
    drawBevel(o);
    drawGroove(o);

    // The knob colour is painted again over the middle of the knob, where the text goes, so the
    // groove shows only outside that patch.
    XSetForeground(d, gc, knob);
    if (horizontal())
        XFillRectangle(d, w, gc, o + 2, r + (H - 2 * r - 1 - textheight) / 2, std::max(k - 4, 1),
                       std::max(textheight, 1));
    else
        XFillRectangle(d, w, gc, r + 5, o + 2, std::max(W - 2 * r - 9, 1), std::max(k - 4, 1));

    makeText();
    if (!(flags & kNoText)) {
        if (horizontal())
            s->bordertext(s, o, r, k, H - 2 * r - 1, text, ALIGN_CENTRED, s->gg_font());
        else
            s->bordertext(s, r, o, W - 2 * r - 1, k, text, ALIGN_CENTRED, s->gg_font());
    }
    // Recorded only after a full draw, so a skipped or windowless call keeps the last drawn state.
    drawnknoboffset = knoboffset;
    drawnvalue = value;
}

void pslider::drawFrame()
{
    int w = owner->gg_width(), h = owner->gg_height();
    // The frame follows the emboss style of the configuration; any other style draws the frame
    // sunken.
    if (emboss == kt_internal::kEmbossIrix)
        owner->borderUp(owner, 0, 0, w, h);
    else if (emboss == kt_internal::kEmbossPOS)
        owner->borderEmboss(owner, 0, 0, w, h);
    else
        owner->borderDown(owner, 0, 0, w, h);
}

/* ---- the value ---- */

void pslider::setValue(int v)
{
    // The minimum is applied before the maximum, so reversed bounds give the maximum. For example,
    // bounds 10 and 5 turn 7 into 10 and then into 5.
    v = std::max(v, minimum);
    v = std::min(v, maximum);
    value = v;
    if (!owner->gg_win())
        return;
    // The knob is drawn over the lock stipple, so a locked control gets its stipple back.
    drawKnob(KnobDraw::always);
    if (owner->gg_locked())
        owner->borderlocked(owner, 0, 0, owner->gg_width(), owner->gg_height(), 0);
}

/* ---- events ---- */

int pslider::keyPress(XEvent *ev)
{
    int target;
    // Home and End give the bounds, the arrows one step from the value; a step past a bound is
    // clamped by setValue.
    if (!kt_internal::trackKeyTarget(owner, ev, value, minimum, maximum, 1, target))
        return 0;
    setValue(target);
    return GR_ACCEPTED;
}

int pslider::press(XEvent *ev)
{
    // A press takes the keyboard focus.
    owner->ActivateKey();
    int p = pointerAlong(ev->xbutton.x, ev->xbutton.y);
    knoboffset = offsetOf(value);
    // The pointed value is the one whose knob would be centred under the pointer, hence the half
    // knob subtracted.
    hold.press(ev->xbutton.button, p, knoboffset, knoblength, valueAt(p - knoblength / 2), value, 1, setter());
    return GR_ACCEPTED;
}

/* ---- slider ---- */

slider::slider() : Ddraw(this), slider_private(new (std::nothrow) pslider(this))
{
    if (!slider_private)
        outOfMemory("slider");
    Name("slider");
    // The emboss style is read again at Create.
    slider_private->emboss = defaults.slider_emboss;
}

slider::~slider()
{
    if (gg_win())
        Free();
    delete slider_private;
}

void slider::Horiz() { kt_internal::orientTrack(this, slider_private->flags, kHorizontal, true); }

void slider::Vert() { kt_internal::orientTrack(this, slider_private->flags, kHorizontal, false); }

void slider::NoText() { slider_private->flags |= kNoText; }

// A null function binds an empty body and clears hascallback, so the text goes back to decimal.
// Setting a callback also clears NoText.
void slider::TextCallback(void (*fn)(int value, char *text, int size))
{
    kt_internal::callbackAdapter::body body;
    if (fn)
        body = [fn](void *v, void *t, void *n) {
            fn(kt_internal::intFrom(v), static_cast<char *>(t), kt_internal::intFrom(n));
        };
    slider_private->textadapter.bind(slider_private->textcallback, body);
    slider_private->hascallback = fn != nullptr;
    slider_private->flags &= ~kNoText;
}

void slider::TextCallback(callable *object, void (callable::*method)(int value, char *text, int size))
{
    kt_internal::callbackAdapter::body body;
    if (object && method)
        body = [object, method](void *v, void *t, void *n) {
            (object->*method)(kt_internal::intFrom(v), static_cast<char *>(t), kt_internal::intFrom(n));
        };
    slider_private->textadapter.bind(slider_private->textcallback, body);
    slider_private->hascallback = object && method;
    slider_private->flags &= ~kNoText;
}

// The current value is clamped again to the new bounds and redrawn; the same holds for MaxValue.
void slider::MinValue(int v)
{
    slider_private->minimum = v;
    slider_private->setValue(slider_private->value);
}

void slider::MaxValue(int v)
{
    slider_private->maximum = v;
    slider_private->setValue(slider_private->value);
}

void slider::Value(int v) { slider_private->setValue(v); }

int slider::Value() { return slider_private->value; }

void slider::GSetLimits()
{
    pslider *p = slider_private;
    // The height of "100" stands for a line of knob text.
    int textheight = Ddraw::textheight(this, "100", gg_font());
    int digits = kt_internal::sliderDigits(p->minimum, p->maximum);
    // Each digit is given the width of two zeros, which leaves room around the text. Without text
    // the knob's width across is the text height.
    int textwidth = (p->flags & kNoText) ? textheight : digits * textlength(this, "00", gg_font());
    p->textheight = textheight;
    if (p->horizontal()) {
        // For example, a text height of 12, 2 digits and 14 pixels for "00" give a width of 28, a
        // knob of 38, a minimum width of 63 and a fixed height of 28.
        p->knoblength = textwidth + 10;
        minwidth = p->knoblength + 25;
        minheight = maxheight = textheight + 16;
    } else {
        p->knoblength = textheight + 10;
        minwidth = maxwidth = textwidth + 12;
        minheight = p->knoblength + 25;
    }
    gadget::GSetLimits();
}

int slider::Create()
{
    if (win)
        return 1;
    pslider *p = slider_private;
    // The emboss style is read from the configuration again, since trackLook chooses the border
    // from it before the window exists.
    p->emboss = defaults.slider_emboss;
    kt_internal::trackLook(this, this, p->emboss);
    // The limits are set first so that knoblength is known before the first drawing.
    if (!limits_valid)
        GSetLimits();
    return kt_internal::createTrack(this, p->highlight);
}

void slider::GExpose(XEvent *)
{
    if (!gg_win())
        return;
    // The knob goes first, then the frame, the lock stipple and the focus mark over its edges.
    slider_private->drawKnob(KnobDraw::always);
    slider_private->drawFrame();
    if (gg_locked())
        borderlocked(this, 0, 0, gg_width(), gg_height(), 0);
    if (gg_active() & GA_FOCUS)
        bordermark(this, 0, 0, gg_width(), gg_height());
    else
        borderunmark(this, 0, 0, gg_width(), gg_height());
}

// Press and release only draw or wipe the focus mark; the mouse itself is handled in GActivate,
// GMouseMove and GSelected.
void slider::GActionPress(int, int, int, int, unsigned, int, int type)
{
    if (type & GT_FOCUS)
        bordermark(this, 0, 0, gg_width(), gg_height());
}

void slider::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    if (type & GT_FOCUS)
        borderunmark(this, 0, 0, gg_width(), gg_height());
}

int slider::GActivate(XEvent *ev, int type)
{
    pslider *p = slider_private;
    switch (type) {
    case GT_KEY:
        return p->keyPress(ev);
    case GT_CROSSING:
        // Without hover highlighting, entering the control is not taken.
        if (!p->highlight)
            return 0;
        p->drawKnob(KnobDraw::lit);
        return GR_ACCEPTED;
    case GT_TICK:
        return p->hold.tick(p->value, 1, p->setter());
    case GT_MOUSE:
        // Only a button press starts a hold; other mouse events are left alone.
        return ev && ev->type == ButtonPress ? p->press(ev) : 0;
    default:
        return 0;
    }
}

int slider::GMouseMove(int x, int y, int, int, unsigned, int)
{
    pslider *p = slider_private;
    if (!p->hold.dragging)
        return 0;
    // The grab offset keeps the knob where the pointer took it. Every move is reported as a
    // selection with notification.
    p->setValue(p->valueAt(p->pointerAlong(x, y) - p->hold.graboffset));
    return GR_SELECTED | GR_NOTIFY;
}

int slider::GSelected(XEvent *, int type, int)
{
    pslider *p = slider_private;
    if (type == GT_MOUSE) {
        // The button was released: the drag or the repeated stepping ends.
        p->hold.release();
        return GR_SELECTED | GR_NOTIFY;
    }
    if (type == GT_CROSSING) {
        // Leaving the control draws the knob unlit again, without notification.
        p->drawKnob(KnobDraw::always);
        return 0;
    }
    return GR_SELECTED | GR_NOTIFY;
}
