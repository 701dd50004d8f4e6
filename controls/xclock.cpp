/* The clock: the sunken face, the dial marks and the hands drawn with
 * plain Xlib lines, and the text box from the application's callback
 * record.  Ticks from the loop in gadget_events.cpp move the hands: a
 * tick that sees a new second erases the old hands by drawing them again
 * in the face colour, repaints the marks and draws the new hands. */
#include <ketrel/xclock.h>
#include "xclock_p.h"

#include <ketrel/callback.h>
#include "core/callback_internal.h"
#include "gadget/loop_internal.h"
#include <ketrel/eprintf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Option bits kept in pxclock::flags: kSeconds draws the second hand, kExactMinutes makes the
// minute hand move in whole minutes, kNoMinutes leaves out the minute marks, and kSmallSeconds
// starts the second hand away from the centre.
enum : unsigned char { kSeconds = 0x01, kExactMinutes = 0x02, kNoMinutes = 0x04, kSmallSeconds = 0x08 };
enum Form { kCircular = 0, kCrazy = 1 };

constexpr int kTextSize = 50;

struct Hand {
    int xe = 0, xs = 0, ye = 0, ys = 0;
};

}  // namespace

namespace kt_internal {

// Converts degrees to radians and scales cosine and sine by the two radii, truncating toward zero.
// For example, -90 degrees on radii 100 gives (0, -100), straight above the centre. The crazy dial
// takes a quarter of the other component's magnitude off each, so 0 degrees gives (100, -25)
// instead of (100, 0).
ClockPoint clockPoint(double degrees, int rx, int ry, bool crazy)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double fx = crazy ? c - std::fabs(s) / 4 : c;
    const double fy = crazy ? s - std::fabs(c) / 4 : s;
    return {static_cast<int>(std::trunc(rx * fx)), static_cast<int>(std::trunc(ry * fy))};
}

}  // namespace kt_internal

using kt_internal::ClockPoint;
using kt_internal::clockPoint;

class pxclock {
public:
    explicit pxclock(xclock *o) : owner(o) {}

    xclock *owner;
    // Zero means no hands are on the face, so zeiger has nothing to erase.
    time_t lastdrawn = 0;
    Hand hour, minute, second;
    // The base line width, W/70, so a 140 pixel wide clock draws with 2. ziffern sets it, and
    // zeiger calls ziffern before drawHands, so the hands always use the width of the current
    // size.
    int unit = 0;
    callback textcallback;
    kt_internal::callbackAdapter textadapter;   // calls textcallback's handler with its own type
    bool hascallback = false;
    unsigned char flags = 0;
    int form = kCircular;

    bool crazy() const { return form == kCrazy; }
    ClockPoint at(int degrees, int rx, int ry) const { return clockPoint(degrees, rx, ry, crazy()); }
    void pen(unsigned long colour, int linewidth);
    void line(const Hand &h, int cx, int cy);
    void ziffern();
    void zeiger(time_t t);
    void setHand(Hand &h, int degrees, int rxend, int ryend, int rxstart, int rystart);
    void drawHands(unsigned long colour, int cx, int cy);
    static pxclock *of(xclock &c) { return c.xclock_private; }
};

void pxclock::pen(unsigned long colour, int linewidth)
{
    XSetForeground(owner->display(), owner->gg_gc(), colour);
    XSetLineAttributes(owner->display(), owner->gg_gc(), linewidth, LineSolid, CapRound, JoinRound);
}

void pxclock::line(const Hand &h, int cx, int cy)
{
    XDrawLine(owner->display(), owner->gg_win(), owner->gg_gc(), cx + h.xs, cy + h.ys, cx + h.xe, cy + h.ye);
}

// Draws 60 marks, one every 6 degrees. Every fifth one, at multiples of 30 degrees, is an hour
// mark running inward to the smaller radius. The others reach only one pixel in from the outer
// radius, and kNoMinutes skips them.
void pxclock::ziffern()
{
    const int W = owner->gg_width(), H = owner->gg_height();
    const int cx = W / 2, cy = H / 2, rxo = cx - W / 25, ryo = cy - H / 25;
    unit = W / 70;
    pen(owner->col_white(), unit);
    for (int a = 0; a < 360; a += 6) {
        const ClockPoint outer = at(a, rxo, ryo);
        ClockPoint inner;
        if (a % 30 == 0)
            inner = at(a, cy - W / 10, cy - H / 10);
        else if (!(flags & kNoMinutes))
            inner = at(a, rxo - 1, ryo - 1);
        else
            continue;
        XDrawLine(owner->display(), owner->gg_win(), owner->gg_gc(), cx + outer.x, cy + outer.y, cx + inner.x,
                  cy + inner.y);
    }
}

void pxclock::setHand(Hand &h, int degrees, int rxend, int ryend, int rxstart, int rystart)
{
    const ClockPoint end = at(degrees, rxend, ryend);
    // A zero start radius skips the trigonometry, and the hand then starts at the centre.
    const ClockPoint start = rxstart || rystart ? at(degrees, rxstart, rystart) : ClockPoint{0, 0};
    h.xe = end.x;
    h.ye = end.y;
    h.xs = start.x;
    h.ys = start.y;
}

void pxclock::drawHands(unsigned long colour, int cx, int cy)
{
    pen(colour, unit);
    line(minute, cx, cy);
    pen(colour, 2 * unit);
    line(hour, cx, cy);
    if (flags & kSeconds) {
        pen(colour, (unit + 3) / 4);
        line(second, cx, cy);
    }
}

// Draws the hands for time t. It first erases the previous hands, then clears the text area,
// redraws the marks, computes the new hand ends and draws them with their shadow, and finally
// draws the callback's text box.
void pxclock::zeiger(time_t t)
{
    xclock *o = owner;
    if (!o->gg_win() || !o->gg_gc())
        return;
    tm now;
    localtime_r(&t, &now);
    const int W = o->gg_width(), H = o->gg_height(), RS = o->RealSize();
    const int cx = W / 2, cy = H / 2, rxo = cx - W / 25, ryo = cy - H / 25, d = H / 100;

    // The old hands are painted over in the face colour at twice the unit, the widest pen any hand
    // uses. This is done at both offsets 0 and d, because each hand is drawn once as a shadow at
    // the centre and once in white shifted up and left by d.
    if (lastdrawn != 0) {
        pen(o->col_selected(), 2 * unit);
        for (int shift : {0, d}) {
            line(minute, cx - shift, cy - shift);
            line(hour, cx - shift, cy - shift);
            line(second, cx - shift, cy - shift);
        }
    }
    lastdrawn = t;

    char text[kTextSize] = "";
    if (hascallback) {
        // The callback receives the broken-down local time, the buffer and its size of 50.
        textcallback.call(&now, text, kt_internal::intArgument(kTextSize), nullptr);
        // A callback that forgets the terminator must not make the drawing
        // read past the buffer.
        text[kTextSize - 1] = 0;
        // Fills the lower half of the face interior with the face colour, so that the previous
        // text does not remain under the new text.
        XSetForeground(o->display(), o->gg_gc(), o->col_selected());
        XFillRectangle(o->display(), o->gg_win(), o->gg_gc(), RS, cy, std::max(W - 2 * RS, 0),
                       std::max(cy - RS, 0));
    }

    ziffern();

    // Seconds map to 6 degrees each, minus 90, so 0 s points to twelve o'clock.
    if (flags & kSmallSeconds)
        setHand(second, now.tm_sec * 6 - 90, rxo, ryo, rxo - W / 8, ryo - H / 8);
    else
        setHand(second, now.tm_sec * 6 - 90, rxo, ryo, 0, 0);
    // The smooth minute angle counts seconds into the hour divided by 10, so 3600 s makes 360
    // degrees. At 15:30 this gives (30 + 900) / 10 - 90 = 3, just past three o'clock. The integer
    // division moves the hand in steps of 10 seconds.
    const int minuteangle =
        (flags & kExactMinutes) ? now.tm_min * 6 - 90 : (now.tm_sec + 60 * now.tm_min) / 10 - 90;
    setHand(minute, minuteangle, cx - W / 15, cy - H / 15, 0, 0);
    // Minutes into the half-day divided by 2, since 720 minutes make 360 degrees. At 3:30 this
    // gives (30 + 180) / 2 - 90 = 15, halfway between three (0) and four (30).
    setHand(hour, (now.tm_min + 60 * (now.tm_hour % 12)) / 2 - 90, cx - W / 5, cy - H / 5, 0, 0);

    // The white pass is the shadow pass moved up and left.
    drawHands(o->col_shadow(), cx, cy);
    drawHands(o->col_white(), cx - d, cy - d);

    if (hascallback) {
        const int tw = o->textlength(o, text, o->gg_font()), th = o->textheight(o, text, o->gg_font());
        const int xs = cx - d, ys = cy - d;
        // The embossed box is centred on the white pass's centre and starts at its y coordinate.
        o->borderEmbossFill(o, xs - tw / 2 - RS, ys, tw + 2 + 2 * RS, th + 2 + 2 * RS);
        o->bordertext(o, RS, ys + RS + 1, W - 2 * RS, ys - RS, text, ALIGN_HCENTRE | ALIGN_TOP, o->gg_font());
    }
}

namespace kt_internal {

void clockDrawHands(xclock &clock, time_t t) { pxclock::of(clock)->zeiger(t); }
time_t clockLastDrawn(xclock &clock) { return pxclock::of(clock)->lastdrawn; }

}  // namespace kt_internal

/* ---- xclock ---- */

xclock::xclock() : Ddraw(this), xclock_private(new (std::nothrow) pxclock(this))
{
    if (!xclock_private)
        outOfMemory("xclock");
    Name("xclock");
}

xclock::~xclock()
{
    if (gg_win())
        Free();
    delete xclock_private;
}

void xclock::Seconds() { xclock_private->flags |= kSeconds; }
void xclock::NoSeconds() { xclock_private->flags &= ~kSeconds; }
void xclock::ExactMinutes() { xclock_private->flags |= kExactMinutes; }
void xclock::NiceMinutes() { xclock_private->flags &= ~kExactMinutes; }
void xclock::NoMinutes() { xclock_private->flags |= kNoMinutes; }
void xclock::Minutes() { xclock_private->flags &= ~kNoMinutes; }
void xclock::SmallSeconds() { xclock_private->flags |= kSmallSeconds; }
void xclock::LongSeconds() { xclock_private->flags &= ~kSmallSeconds; }
void xclock::FormCircel() { xclock_private->form = kCircular; }
void xclock::FormCrazy() { xclock_private->form = kCrazy; }

// A null fn binds an empty body and clears hascallback, so zeiger then skips both the text and the
// fill behind it.
void xclock::TextCallback(void (*fn)(tm *time, char *text, int size))
{
    kt_internal::callbackAdapter::body body;
    if (fn)
        body = [fn](void *when, void *t, void *n) {
            fn(static_cast<tm *>(when), static_cast<char *>(t), kt_internal::intFrom(n));
        };
    xclock_private->textadapter.bind(xclock_private->textcallback, body);
    xclock_private->hascallback = fn != nullptr;
}

void xclock::TextCallback(callable *object, void (callable::*method)(tm *time, char *text, int size))
{
    kt_internal::callbackAdapter::body body;
    if (object && method)
        body = [object, method](void *when, void *t, void *n) {
            (object->*method)(static_cast<tm *>(when), static_cast<char *>(t), kt_internal::intFrom(n));
        };
    xclock_private->textadapter.bind(xclock_private->textcallback, body);
    xclock_private->hascallback = object && method;
}

// The clock stays square, at least 50 by 50.
void xclock::GSetLimits()
{
    minwidth = minheight = 50;
    minxaspect = minyaspect = maxxaspect = maxyaspect = 1;
    limits_valid = 1;
}

int xclock::Create()
{
    if (win)
        return 1;
    Background(col_selected());
    BorderSize(1);
    // The hands move only where they can be seen.
    kt_internal::watchSeen(this);
    if (!gadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE | GM_TICKALWAYS);
    return 1;
}

void xclock::GExpose(XEvent *)
{
    if (!gg_win() || !gg_gc())
        return;
    borderDownFill(this, 0, 0, gg_width(), gg_height());
    // The face was just filled afresh, so resetting lastdrawn makes zeiger draw without erasing
    // hands that are no longer there.
    xclock_private->lastdrawn = 0;
    xclock_private->zeiger(time(nullptr));
}

int xclock::GActivate(XEvent *, int type)
{
    if (type == GT_TICK) {
        const time_t now = time(nullptr);
        // Unseen, the face is drawn afresh when it shows again.
        if (now != xclock_private->lastdrawn && kt_internal::gadgetSeen(this))
            xclock_private->zeiger(now);
    }
    return 0;
}

int xclock::GSelected(XEvent *, int, int) { return 0; }
void xclock::GActionPress(int, int, int, int, unsigned, int, int) {}
void xclock::GActionRelease(int, int, int, int, unsigned, int, int) {}
