/* The scroll bar: model (items, visible, position), knob drawing through
 * Ddraw and plain Xlib lines, and the pointer, key and tick handling that the
 * dispatcher in gadget_events.cpp drives; the set-up, the keys and the hold
 * of a mouse button are the slider's (track.cpp).  The arrow buttons are
 * graphic push buttons that route their events here.  Its owners (lists, text boxes,
 * views) read Position() when it reports itself selected. */
#include <ketrel/scroller.h>
#include "scroller_p.h"
#include "track_p.h"

#include <ketrel/eprintf.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/go_button.h>
#include <ketrel/ketrel_config.h>
#include "core/bounds_internal.h"

#include <algorithm>
#include <new>
#include <utility>

namespace kt_internal {

// Example: track 200, items 100, visible 10, position 45 gives length 200*10/100 = 20, room 180
// and offset 180*45/90 = 90. When everything fits, the knob fills the track at offset 0, and the
// divisions below never see a zero divisor.
ScrollKnob scrollerKnob(int track, int items, int visible, int position)
{
    // A negative track comes from a window too small for its borders and arrows; it is treated as
    // no room at all.
    if (track < 0)
        track = 0;
    if (visible >= items)
        return {track, 0};
    int length = static_cast<int>(static_cast<long long>(track) * visible / items);
    // The 5-pixel floor can exceed a tiny track, which is why room is clamped to 0 below rather
    // than going negative.
    if (length <= 4)
        length = 5;
    int room = std::max(track - length, 0);
    // The offset is only in range when position lies in [0, items - visible], which setPosition
    // enforces before any drawing.
    int offset = static_cast<int>(static_cast<long long>(room) * position / (items - visible));
    return {length, offset};
}

// Inverse of the offset formula in scrollerKnob: with the numbers above, along 90 gives 90*90/180
// = 45. The result is not clamped, so an along before the track start gives a negative position;
// callers pass it through setPosition.
int scrollerPositionAt(int along, int track, int length, int items, int visible)
{
    if (items <= visible || track - length <= 0)
        return 0;
    return static_cast<int>(static_cast<long long>(along) * (items - visible) / (track - length));
}

}  // namespace kt_internal

using kt_internal::scrollerKnob;
using kt_internal::scrollerPositionAt;
using kt_internal::KnobDraw;

namespace {

// kApart counts only together with kArrows (see apart()); it is set from the configuration, not by
// the application.
enum : unsigned char {
    kHorizontal = 0x01,
    kArrows = 0x04,
    kApart = 0x40,
};

using kt_internal::kEmbossIrix;
using kt_internal::kEmbossNormal;
using kt_internal::kEmbossPOS;

// The length of one arrow button along the bar, in pixels; the button spans the full thickness.
constexpr int kArrowSize = 15;

}  // namespace

// Holds the model, the cached knob geometry and the two arrow buttons; the scroller's public
// methods forward here.
class pscroller {
public:
    // Buttons and arrow graphics are parented to the scroller so that their events and drawing go
    // through it.
    explicit pscroller(scroller *o) : owner(o)
    {
        up.Name("up");
        down.Name("down");
        up.ParentClass(o);
        down.ParentClass(o);
        uparrow.ParentClass(o);
        downarrow.ParentClass(o);
    }

    scroller *owner;
    // knoblength and knoboffset are recomputed from the model on each draw; knoboffset already
    // includes before(), so it counts from the inner edge of the border.
    int knoblength = 0;
    // The drawn* pair remembers what was last painted, so an ifChanged redraw can skip the X
    // calls.
    int drawnknoblength = 0;
    int knoboffset = 0;
    int drawnknoboffset = 0;
    kt_internal::TrackHold hold;
    int items = 0;
    int position = 0;
    // Visible() keeps this at least 1.
    int visible = 1;
    // The amount one arrow click or tick moves the position; the up button subtracts it.
    int arrowstep = 1;
    unsigned char flags = 0;
    bool highlight = false;         // lit under the pointer
    int emboss = kEmbossNormal;
    go_button up;
    go_button down;
    gfx_arrow uparrow;
    gfx_arrow downarrow;

    void readConfiguration();
    bool horizontal() const { return flags & kHorizontal; }
    bool apart() const { return (flags & kArrows) && (flags & kApart); }
    int along() const { return horizontal() ? owner->gg_width() : owner->gg_height(); }
    int across() const { return horizontal() ? owner->gg_height() : owner->gg_width(); }
    // The pixels the first arrow button takes at the start of the axis; 0 when both buttons sit
    // together at the far end.
    int before() const { return apart() ? kArrowSize : 0; }
    int track() const;
    int trackEnd() const;
    int pointerAlong(int x, int y) const { return horizontal() ? x : y; }

    void computeKnob();
    void drawKnob(KnobDraw how);
    void fillAlong(int from, int to);
    void lineAcross(int at, int from, int to);
    void line(int a0, int c0, int a1, int c1);
    void drawFrame();
    void drawLockOverlay();
    void focusRect(bool marking, int &x, int &y, int &w, int &h) const;
    void drawFocus(bool on);

    void setPosition(int p);
    kt_internal::TrackHold::Setter setter()
    {
        return [this](int p) { setPosition(p); };
    }
    int pointedPosition(int p) const;
    int keyPress(XEvent *ev);
    int press(XEvent *ev);

    go_button *arrowButton(gadget *child);
    int step(go_button *button) { return button == &up ? -arrowstep : arrowstep; }
    void placeButtons(bool create);
};

// Called from both the constructor and Create, so a configuration read late still applies when the
// window is made.
void pscroller::readConfiguration()
{
    if (defaults.scroller_buttonstogether)
        flags &= ~kApart;
    else
        flags |= kApart;
    emboss = defaults.scroller_emboss;
}

int pscroller::track() const
{
    // Both arrow lengths are taken off whether the buttons sit apart or together. Example: height
    // 200, RealSize 2, with arrows: 200 - 4 - 30 = 166.
    int t = along() - 2 * owner->RealSize() - ((flags & kArrows) ? 2 * kArrowSize : 0);
    return std::max(t, 0);
}

// The pixel after the last track pixel: the arrow buttons lie beyond it.
int pscroller::trackEnd() const
{
    // Same example: apart, 200 - 2 - 15 = 183, which equals 2 + 15 + 166; together, 200 - 2 - 30 =
    // 168, which equals 2 + 0 + 166.
    int end = along() - owner->RealSize();
    if (flags & kArrows)
        end -= apart() ? kArrowSize : 2 * kArrowSize;
    return end;
}

void pscroller::computeKnob()
{
    // Runs without a window as well, so the model stays consistent before Create.
    kt_internal::ScrollKnob k = scrollerKnob(track(), items, visible, position);
    knoblength = k.length;
    knoboffset = k.offset + before();
}

/* ---- drawing ---- */

// A line given along and across the axis.
void pscroller::line(int a0, int c0, int a1, int c1)
{
    // Swaps the coordinates for a vertical bar, so drawing code is written once along the axis.
    Display *d = owner->display();
    if (horizontal())
        XDrawLine(d, owner->gg_win(), owner->gg_gc(), a0, c0, a1, c1);
    else
        XDrawLine(d, owner->gg_win(), owner->gg_gc(), c0, a0, c1, a1);
}

void pscroller::lineAcross(int at, int from, int to) { line(at, from, at, to); }

// Fills track pixels [from, to) along the axis with the track colour.
void pscroller::fillAlong(int from, int to)
{
    int r = owner->RealSize();
    // The inside of the frame; nothing is drawn when borders leave no thickness.
    int thick = across() - 2 * r;
    if (to <= from || thick <= 0)
        return;
    Display *d = owner->display();
    XSetForeground(d, owner->gg_gc(), owner->col_darkbackground());
    if (horizontal())
        XFillRectangle(d, owner->gg_win(), owner->gg_gc(), from, r, to - from, thick);
    else
        XFillRectangle(d, owner->gg_win(), owner->gg_gc(), r, from, thick, to - from);
}

void pscroller::drawKnob(KnobDraw how)
{
    // Recomputes before the window check, so geometry is current even when nothing can be drawn.
    computeKnob();
    if (!owner->gg_win())
        return;
    if (how == KnobDraw::ifChanged && knoboffset == drawnknoboffset && knoblength == drawnknoblength)
        return;
    drawnknoboffset = knoboffset;
    drawnknoblength = knoblength;

    int r = owner->RealSize();
    int a0 = r + knoboffset, a1 = a0 + knoblength - 1;
    int c0 = r, c1 = across() - r - 1;
    // Erasing the track on both sides of the knob removes the old knob without redrawing the
    // frame.
    fillAlong(r + before(), a0);
    fillAlong(a1 + 1, trackEnd());
    // A knob of one pixel, or a bar with no inner thickness, gets only the track cleared.
    if (knoblength <= 1 || c1 <= c0)
        return;

    Display *d = owner->display();
    GC gc = owner->gg_gc();
    // KnobDraw::lit forces the lit colour; otherwise it is lit only while highlighting is on and
    // the pointer hovers.
    bool lit = how == KnobDraw::lit || (highlight && (owner->gg_active() & GA_HOVER));
    XSetForeground(d, gc, lit ? owner->col_shinebackground() : owner->col_selected());
    // The fill is one pixel short of the knob on each axis; the bevel lines below cover the last
    // row and column.
    if (horizontal())
        XFillRectangle(d, owner->gg_win(), gc, a0, c0, a1 - a0, c1 - c0);
    else
        XFillRectangle(d, owner->gg_win(), gc, c0, a0, c1 - c0, a1 - a0);

    // A grip of six alternating shadow and shine lines around the centre, only when the knob is
    // long enough to hold it.
    if (knoblength > 14) {
        int centre = r + knoboffset + knoblength / 2;
        XSetForeground(d, gc, owner->col_shadow2());
        for (int step : {-4, -1, 2})
            lineAcross(centre + step, r + 3, across() - r - 4);
        XSetForeground(d, gc, owner->col_shine2());
        for (int step : {-3, 0, 3})
            lineAcross(centre + step, r + 3, across() - r - 4);
    }

    // Two-pixel bevel: shine on the leading edges, shadow on the trailing ones, outer line first.
    XSetForeground(d, gc, owner->col_shine());
    line(a0, c0, a1, c0);
    line(a0, c0, a0, c1);
    XSetForeground(d, gc, owner->col_shine2());
    line(a0 + 1, c0 + 1, a1 - 1, c0 + 1);
    line(a0 + 1, c0 + 1, a0 + 1, c1 - 1);
    XSetForeground(d, gc, owner->col_shadow());
    line(a0, c1, a1, c1);
    line(a1, c0, a1, c1);
    XSetForeground(d, gc, owner->col_shadow2());
    line(a0 + 1, c1 - 1, a1 - 1, c1 - 1);
    line(a1 - 1, c0 + 1, a1 - 1, c1 - 1);
}

// Normal style sinks the whole window and Irix raises it; the remaining style embosses the whole
// window when there are no arrows, otherwise only the part between or before the buttons.
void pscroller::drawFrame()
{
    int w = owner->gg_width(), h = owner->gg_height();
    if (emboss == kEmbossNormal) {
        owner->borderDown(owner, 0, 0, w, h);
    } else if (emboss == kEmbossIrix) {
        owner->borderUp(owner, 0, 0, w, h);
    } else if (!(flags & kArrows)) {
        owner->borderEmboss(owner, 0, 0, w, h);
    } else {
        // Apart buttons sit at both ends, so the frame starts after the first one; together they
        // both sit at the far end.
        int start = apart() ? kArrowSize : 0;
        int cut = 2 * kArrowSize;
        if (horizontal())
            owner->borderEmboss(owner, start, 0, w - cut, h);
        else
            owner->borderEmboss(owner, 0, start, w, h - cut);
    }
}

void pscroller::drawLockOverlay()
{
    int w = owner->gg_width(), h = owner->gg_height();
    // Only the pOS style with buttons apart leaves both button areas out of the lock overlay.
    if (emboss == kEmbossPOS && apart()) {
        if (horizontal())
            owner->borderlocked(owner, kArrowSize, 0, w - 2 * kArrowSize, h, 0);
        else
            owner->borderlocked(owner, 0, kArrowSize, w, h - 2 * kArrowSize, 0);
    } else {
        owner->borderlocked(owner, 0, 0, w, h, 0);
    }
}

// The focus mark leaves the arrow buttons alone; only the pOS style with
// buttons apart also starts the mark after the first button.
void pscroller::focusRect(bool marking, int &x, int &y, int &w, int &h) const
{
    x = 0;
    y = 0;
    w = owner->gg_width();
    h = owner->gg_height();
    int cut = 0;
    // The Irix style marks the whole window, buttons included.
    if ((flags & kArrows) && emboss != kEmbossIrix)
        cut = apart() ? kArrowSize : 2 * kArrowSize;
    int start = (marking && emboss == kEmbossPOS && apart()) ? kArrowSize : 0;
    if (horizontal()) {
        x = start;
        w -= cut + start;
    } else {
        y = start;
        h -= cut + start;
    }
}

void pscroller::drawFocus(bool on)
{
    int x, y, w, h;
    focusRect(on, x, y, w, h);
    if (on)
        owner->bordermark(owner, x, y, w, h);
    else
        owner->borderunmark(owner, x, y, w, h);
}

/* ---- the model ---- */

void pscroller::setPosition(int p)
{
    // min before max: with items 5, visible 10 and p 3, min gives -5 and max gives 0, so the
    // position never goes negative even when everything is visible.
    position = std::max(std::min(p, items - visible), 0);
    if (!owner->gg_win()) {
        computeKnob();
        return;
    }
    drawKnob(KnobDraw::ifChanged);
    // The knob redraw paints over the lock overlay, so it is laid again.
    if (owner->gg_locked())
        drawLockOverlay();
}

// The position whose knob would be centred on pointer coordinate p.
int pscroller::pointedPosition(int p) const
{
    // Example: p 100, knoblength 20, before 15 gives along 75 on the track, which
    // scrollerPositionAt turns into a position.
    return scrollerPositionAt(p - knoblength / 2 - before(), track(), knoblength, items, visible);
}

/* ---- the arrow buttons ---- */

go_button *pscroller::arrowButton(gadget *child)
{
    // Events and exposures arrive with pathchild naming the child; only the two buttons, and only
    // when arrows are on, are treated as arrows.
    if ((flags & kArrows) && (child == &up || child == &down))
        return static_cast<go_button *>(child);
    return nullptr;
}

// Places both buttons (up before down) at their ends of the bar; creating
// them the first time.
void pscroller::placeButtons(bool create)
{
    int w = owner->gg_width(), h = owner->gg_height();
    // In the pOS style the buttons touch the window edge; otherwise they sit inside the border.
    int i = emboss == kEmbossPOS ? 0 : owner->RealSize();
    struct Rect {
        int x, y, w, h;
    } upRect, downRect;
    if (horizontal()) {
        // Apart, up sits at the start; together, up sits just before down at the far end.
        upRect = {apart() ? i : w - 2 * kArrowSize - i, i, kArrowSize, h - 2 * i};
        downRect = {w - kArrowSize - i, i, kArrowSize, h - 2 * i};
    } else {
        upRect = {i, apart() ? i : h - 2 * kArrowSize - i, w - 2 * i, kArrowSize};
        downRect = {i, h - kArrowSize - i, w - 2 * i, kArrowSize};
    }
    // Later calls, from Resize, only move and resize the existing buttons.
    if (!create) {
        up.Move(upRect.x, upRect.y);
        up.Resize(upRect.w, upRect.h);
        down.Move(downRect.x, downRect.y);
        down.Resize(downRect.w, downRect.h);
        return;
    }
    uparrow.Direction(horizontal() ? ARROW_LEFT : ARROW_UP);
    downarrow.Direction(horizontal() ? ARROW_RIGHT : ARROW_DOWN);
    const std::pair<go_button *, std::pair<gfx_arrow *, Rect>> buttons[] = {
        {&up, {&uparrow, upRect}}, {&down, {&downarrow, downRect}}};
    for (const auto &b : buttons) {
        go_button *button = b.first;
        const Rect &r = b.second.second;
        // The buttons send repeating ticks and forward their events to the scroller, which steps
        // the position in GActivate.
        button->SendTicks();
        button->NoKeyBorder();
        button->Object(b.second.first);
        button->Dimensions(owner->gg_win(), r.x, r.y, r.w, r.h);
        // A failure stops here, so when up fails, down is never created.
        if (!button->Create())
            return;
        button->SendEventTo(owner);
    }
}

/* ---- events ---- */

int pscroller::keyPress(XEvent *ev)
{
    int target;
    // The key target is kept within 0 to items - visible and moves by arrowstep; keys that do not
    // apply are left unaccepted.
    if (!kt_internal::trackKeyTarget(owner, ev, position, 0, items - visible, arrowstep, target))
        return 0;
    setPosition(target);
    return GR_ACCEPTED;
}

int pscroller::press(XEvent *ev)
{
    // A press also takes the keyboard focus. The knob is recomputed so the hold sees current
    // geometry, all in track coordinates (before() removed).
    owner->ActivateKey();
    computeKnob();
    int p = pointerAlong(ev->xbutton.x, ev->xbutton.y);
    hold.press(ev->xbutton.button, p - before(), knoboffset - before(), knoblength, pointedPosition(p), position,
               visible, setter());
    return GR_ACCEPTED;
}

/* ---- scroller ---- */

scroller::scroller() : Ddraw(this), scroller_private(new (std::nothrow) pscroller(this))
{
    if (!scroller_private)
        outOfMemory("scroller");
    Name("scroller");
    // Reading the configuration here makes apart() and the emboss style valid before Create, for
    // GSetLimits.
    scroller_private->readConfiguration();
}

scroller::~scroller()
{
    if (gg_win())
        Free();
    delete scroller_private;
}

// Both forward to the shared track helper with this scroller's flag bit.
void scroller::Horiz() { kt_internal::orientTrack(this, scroller_private->flags, kHorizontal, true); }

void scroller::Vert() { kt_internal::orientTrack(this, scroller_private->flags, kHorizontal, false); }

void scroller::Arrows() { scroller_private->flags |= kArrows; }

void scroller::ArrowStep(int n) { scroller_private->arrowstep = n; }

void scroller::Items(int n)
{
    // A negative count becomes 0, then the position is clamped again against the new range.
    scroller_private->items = std::max(n, 0);
    scroller_private->setPosition(scroller_private->position);
}

void scroller::Visible(int n)
{
    scroller_private->visible = std::max(n, 1);
    scroller_private->setPosition(scroller_private->position);
}

void scroller::Position(int p) { scroller_private->setPosition(p); }

int scroller::Position() { return scroller_private->position; }

void scroller::GSetLimits()
{
    pscroller *p = scroller_private;
    int r = RealSize();
    // Example: arrows, RealSize 2, normal style: 55 + 4 + 4 = 63 pixels along; the pOS style gives
    // 59.
    int along = ((p->flags & kArrows) ? 55 : 25) + 2 * r;
    if (p->emboss != kEmbossPOS)
        along += 2 * r;
    if (p->horizontal()) {
        minwidth = along;
        minheight = 12;
    } else {
        minwidth = 12;
        minheight = along;
    }
    gadget::GSetLimits();
}

int scroller::Create()
{
    if (win)
        return 1;
    pscroller *p = scroller_private;
    p->readConfiguration();
    kt_internal::trackLook(this, this, p->emboss);
    if (!kt_internal::createTrack(this, p->highlight))
        return 0;
    // If nothing has computed a knob yet, it starts as the full track.
    if (p->knoblength == 0)
        p->knoblength = p->track();
    // The buttons are made after the scroller's window, which is their parent window.
    if (p->flags & kArrows)
        p->placeButtons(true);
    return 1;
}

void scroller::Free()
{
    pscroller *p = scroller_private;
    // The buttons' windows are freed before the scroller's own.
    if (p->flags & kArrows) {
        if (p->up.gg_win())
            p->up.Free();
        if (p->down.gg_win())
            p->down.Free();
    }
    gadget::Free();
}

void scroller::Resize(int w, int h)
{
    // The size is bounded first, so the button rectangles and knob use the final size.
    kt_internal::boundArguments(w, h);
    gadget::Resize(w, h);
    if (scroller_private->flags & kArrows)
        scroller_private->placeButtons(false);
    scroller_private->drawKnob(KnobDraw::ifChanged);
}

void scroller::Lock()
{
    // Lock state and block counts are forwarded to both buttons, whether or not arrows are shown.
    scroller_private->up.Lock();
    scroller_private->down.Lock();
    gadget::Lock();
}

void scroller::Unlock()
{
    scroller_private->up.Unlock();
    scroller_private->down.Unlock();
    gadget::Unlock();
}

void scroller::Block(int n)
{
    scroller_private->up.Block(n);
    scroller_private->down.Block(n);
    gadget::Block(n);
}

void scroller::Unblock(int n)
{
    scroller_private->up.Unblock(n);
    scroller_private->down.Unblock(n);
    gadget::Unblock(n);
}

void scroller::GExpose(XEvent *ev)
{
    pscroller *p = scroller_private;
    // An exposure of an arrow button is drawn by that button alone.
    if (go_button *button = p->arrowButton(pathchild)) {
        button->GExpose(ev);
        return;
    }
    if (!gg_win())
        return;
    p->drawFrame();
    p->drawKnob(KnobDraw::always);
    if (gg_locked())
        p->drawLockOverlay();
    p->drawFocus(gg_active() & GA_FOCUS);
    // In the pOS style, the strips where the buttons sit are painted in the background colour.
    if (p->emboss == kEmbossPOS && (p->flags & kArrows)) {
        XSetForeground(display(), gg_gc(), col_background());
        int a = p->along(), b = p->across();
        auto fill = [&](int from, int len) {
            if (p->horizontal())
                XFillRectangle(display(), gg_win(), gg_gc(), from, 0, len, b);
            else
                XFillRectangle(display(), gg_win(), gg_gc(), 0, from, b, len);
        };
        if (p->apart()) {
            fill(0, kArrowSize);
            fill(a - kArrowSize, kArrowSize);
        } else {
            fill(a - 2 * kArrowSize, 2 * kArrowSize);
        }
    }
}

void scroller::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    go_button *arrow = scroller_private->arrowButton(pathchild);
    // Focus actions toggle the focus mark; other actions go to the arrow under the pointer, if
    // any.
    if (type & GT_FOCUS)
        scroller_private->drawFocus(true);
    else if (arrow)
        arrow->GActionPress(x, y, xroot, yroot, state, button, type);
}

void scroller::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    go_button *arrow = scroller_private->arrowButton(pathchild);
    if (type & GT_FOCUS)
        scroller_private->drawFocus(false);
    else if (arrow)
        arrow->GActionRelease(x, y, xroot, yroot, state, button, type);
}

int scroller::GActivate(XEvent *ev, int type)
{
    pscroller *p = scroller_private;
    if (go_button *arrow = p->arrowButton(pathchild)) {
        // Keys reaching an arrow button move the bar itself rather than acting on the button.
        if (type == GT_KEY)
            return p->keyPress(ev);
        if (type == GT_TICK) {
            // A tick steps the position only while the button itself accepts it, which is how a
            // held button repeats.
            if (!arrow->GActivate(ev, GT_TICK))
                return 0;
            p->setPosition(p->position + p->step(arrow));
            return GR_ACCEPTED;
        }
        if (type == GT_CROSSING) {
            // Leaving an arrow button clears hover, so the knob is redrawn unlit.
            active &= ~GA_HOVER;
            p->drawKnob(KnobDraw::always);
        }
        arrow->GActivate(ev, type);
        return GR_ACCEPTED;
    }
    // Crossing the bar lights the knob only when highlighting is on.
    if (type == GT_CROSSING && p->highlight) {
        p->drawKnob(KnobDraw::lit);
        return GR_ACCEPTED;
    }
    if (type == GT_KEY)
        return p->keyPress(ev);
    // With nothing to scroll, presses and ticks on the track are refused.
    if (p->items <= p->visible)
        return 0;
    if (type == GT_MOUSE && ev && ev->type == ButtonPress)
        return p->press(ev);
    // Ticks while a mouse button is held on the track keep moving the position through the hold.
    if (type == GT_TICK)
        return p->hold.tick(p->position, p->visible, p->setter());
    return 0;
}

int scroller::GMouseMove(int x, int y, int, int, unsigned, int)
{
    pscroller *p = scroller_private;
    // Only a drag started by press moves the knob.
    if (!p->hold.dragging)
        return 0;
    p->computeKnob();
    // The knob start follows the pointer minus the spot where it was grabbed, so the knob does not
    // jump to the pointer.
    int along = p->pointerAlong(x, y) - p->hold.graboffset - p->before();
    p->setPosition(scrollerPositionAt(along, p->track(), p->knoblength, p->items, p->visible));
    // Reported as selected on every move, so owners follow the position during the drag.
    return GR_SELECTED | GR_NOTIFY;
}

int scroller::GSelected(XEvent *ev, int type, int inside)
{
    pscroller *p = scroller_private;
    if (go_button *arrow = p->arrowButton(pathchild)) {
        // A key accepted while an arrow button has the focus has moved the
        // position already; the button would answer it as a click.
        if (type != GT_TICK && type != GT_KEY && arrow->GSelected(ev, type, inside))
            p->setPosition(p->position + p->step(arrow));
        return GR_SELECTED | GR_NOTIFY;
    }
    if (type == GT_MOUSE) {
        // The mouse release ends any drag or repeat started by press.
        p->hold.release();
        return GR_SELECTED | GR_NOTIFY;
    }
    if (type == GT_CROSSING && p->highlight) {
        // Leaving the bar redraws the knob unlit and reports no selection.
        p->drawKnob(KnobDraw::always);
        return 0;
    }
    return GR_SELECTED | GR_NOTIFY;
}
