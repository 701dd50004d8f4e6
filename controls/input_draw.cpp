/* The one-line text entry's looks and mouse: the sunken frame with label and
 * focus mark, the text scrolled to keep the cursor visible, asterisks for
 * invisible input, the inverse marked range and the blinking cursor; mouse
 * marking with scrolling on ticks, and the PRIMARY selection that every mark
 * becomes.  Shares the private part with input.cpp. */
#include <ketrel/input.h>
#include "input_p.h"

#include "core/textdraw_internal.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The label beside the field ends at it.
constexpr int kLabelAdjust = ALIGN_RIGHT | ALIGN_VCENTRE;

int widthOf(XFontStruct *font, const char *s, int n)
{
    return n > 0 ? XTextWidth(font, s, n) : 0;
}

}  // namespace

int pinput::fieldX()
{
    int r = owner->RealSize();
    return label ? owner->gg_before_x() + r + 2 : r + 2;
}

int pinput::fieldWidth()
{
    int r = owner->RealSize();
    int l = label ? owner->gg_before_x() : 0;
    return std::max(owner->gg_width() - l - 2 * r - 5, 1);
}

unsigned long pinput::fieldColour()
{
    return owner->gg_locked() ? owner->col_background() : owner->col_markbackground();
}

void pinput::drawFocusMark()
{
    input *o = owner;
    if (!o->gg_win())
        return;
    int l = label ? o->gg_before_x() : 0;
    int w = o->gg_width() - l, h = o->gg_height();
    if (flags & kFocused)
        o->bordermark(o, l, 0, w, h);
    else
        o->borderunmark(o, l, 0, w, h);
}

void pinput::drawFrame()
{
    input *o = owner;
    int r = o->RealSize();
    int l = label ? o->gg_before_x() : 0;
    int w = o->gg_width(), h = o->gg_height();
    Display *d = o->display();
    XSetForeground(d, o->gg_gc(), fieldColour());
    int fw = w - l - r, fh = h - r;
    if (fw > 0 && fh > 0)
        XFillRectangle(d, o->gg_win(), o->gg_gc(), l + r, r, static_cast<unsigned>(fw), static_cast<unsigned>(fh));
    o->borderDown(o, l, 0, w - l, h);
    drawFocusMark();
    if (label)
        o->bordertext(o, 0, 0, l - 4, h, label, kLabelAdjust, o->gg_font());
}

void pinput::redraw(Redraw how)
{
    Window win = field.gg_win();
    if (!win)
        return;
    Display *d = owner->display();
    GC gc = field.gg_gc();
    XFontStruct *font = field.gg_font();
    refreshLength();
    clampCursor();
    int fw = field.gg_width(), fh = field.gg_height();
    const char *t = text.data();

    // Keep the cursor inside the field.
    if (cursor <= firstvisible)
        firstvisible = cursor;
    else
        while (firstvisible < cursor && widthOf(font, t + firstvisible, cursor - firstvisible) > fw)
            ++firstvisible;
    displaystart = text.data() + firstvisible;

    std::string shown(displaystart, static_cast<size_t>(length - firstvisible));
    if (flags & kInvisible)
        shown.assign(shown.size(), '*');
    int cursorx = widthOf(font, shown.data(), cursor - firstvisible);

    unsigned long colour = fieldColour();
    if (how == Redraw::whole) {
        XSetWindowBackground(d, win, colour);
        XClearWindow(d, win);
        blink = 0;
    } else {
        int old = blink++;
        if (old == 5 || how == Redraw::eraseThenBlink || how == Redraw::eraseCursor) {
            XSetForeground(d, gc, colour);
            XDrawLine(d, win, gc, cursorx, 1, cursorx, fh - 1);
        }
        if (blink > 10)
            blink = 0;
    }

    int dir, ascent, descent;
    XCharStruct overall;
    XTextExtents(font, t, length, &dir, &ascent, &descent, &overall);
    int y = ascent + (fh - ascent - descent) / 2;
    XSetForeground(d, gc, owner->col_text());
    kt_internal::drawText(d, win, gc, font, 0, y, shown.data(), static_cast<long>(shown.size()), false, 0, fw);

    if (hasMark() && markfrom != markto) {
        int lo = std::max(std::min(markfrom, markto), firstvisible);
        int hi = std::min(std::max(markfrom, markto), length);
        if (hi > lo) {
            int x = widthOf(font, shown.data(), lo - firstvisible);
            XSetBackground(d, gc, owner->col_text());
            XSetForeground(d, gc, colour);
            kt_internal::drawText(d, win, gc, font, x, y, shown.data() + (lo - firstvisible), hi - lo, true, 0, fw);
            XSetBackground(d, gc, colour);
        }
    }

    if (blink == 0 && how != Redraw::eraseCursor) {
        XSetForeground(d, gc, owner->col_black());
        if (flags & kFocused) {
            XDrawLine(d, win, gc, cursorx, 1, cursorx, fh - 1);
        } else {
            static const char dashes[] = {1, 2};
            XSetDashes(d, gc, 0, dashes, 2);
            XSetLineAttributes(d, gc, 0, LineOnOffDash, CapButt, JoinRound);
            XDrawLine(d, win, gc, cursorx, 1, cursorx, fh - 1);
            XSetLineAttributes(d, gc, 0, LineSolid, CapButt, JoinRound);
        }
        blink = 1;
    }

    if (owner->gg_locked())
        owner->borderlocked(&field, 0, 0, fw, fh, 1);
}

void pinput::offerSelection()
{
    if (flags & kInvisible) {
        markto = -1;
        return;
    }
    if (!hasMark())
        return;
    if (markfrom == markto) {
        markto = -1;
        return;
    }
    if (markfrom > markto)
        std::swap(markfrom, markto);
    int lo = std::clamp(markfrom, 0, length), hi = std::clamp(markto, 0, length);
    int n = std::min(hi - lo, maximum);
    memcpy(markedtext.data(), text.data() + lo, static_cast<size_t>(n));
    markedtext[n] = '\0';
    owner->ClipTo(markedtext.data(), n);
}

void pinput::releaseSelection()
{
    Window win = owner->gg_win();
    Display *d = owner->display();
    // X timestamps are server milliseconds; CurrentTime is what taking the
    // selection used, so the release is never dismissed as out of date.
    if (win && d && XGetSelectionOwner(d, XA_PRIMARY) == win)
        XSetSelectionOwner(d, XA_PRIMARY, None, CurrentTime);
}

// The index of the character under x in the field, as the mark ends use it.
int pinput::positionAt(int x)
{
    XFontStruct *font = field.gg_font();
    std::string shown(text.data() + firstvisible, static_cast<size_t>(length - firstvisible));
    if (flags & kInvisible)
        shown.assign(shown.size(), '*');
    int pos = firstvisible;
    while (pos < length && widthOf(font, shown.data(), pos - firstvisible + 1) < x)
        ++pos;
    return pos;
}

int pinput::press(XEvent *ev)
{
    refreshLength();
    clampCursor();
    bool invisible = flags & kInvisible;
    int x = ev ? ev->xbutton.x : 0;
    // In invisible mode the position is measured on the asterisks, so a
    // stale end can never put the cursor past the text.
    markfrom = positionAt(x);
    if (ev && ev->type == ButtonPress && ev->xbutton.button == Button2) {
        owner->ClipRequest();
        return 0;
    }
    markto = -1;
    bool wasFocused = flags & kFocused;
    field.ActivateKey();
    if (!((flags & kClick) && !wasFocused))
        cursor = invisible ? cursor : markfrom;
    flags |= kFocused;
    blink = 0;
    redraw(Redraw::whole);
    return invisible ? 0 : GR_ACCEPTED;
}

int pinput::drag(int x)
{
    refreshLength();
    clampCursor();
    lastdragx = x;
    x = std::clamp(x, 0, owner->gg_width());
    markto = positionAt(x);
    cursor = markto;
    redraw(Redraw::whole);
    return 0;
}

int pinput::release()
{
    if (field.gg_active() & GA_DOUBLECLICK) {
        refreshLength();
        markfrom = 0;
        markto = length;
    }
    bool twice = field.gg_active() & GA_DOUBLECLICK;
    offerSelection();
    if (!(flags & kFocused))
        field.DeactivateKey();
    if (twice)
        redraw(Redraw::whole);
    return 0;
}

void pinput::tick()
{
    refreshLength();
    clampCursor();
    if (!hasMark()) {
        redraw(Redraw::blinkTick);
        return;
    }
    if (!(field.gg_active() & GA_PRESSED))
        return;
    if (lastdragx < 0 && cursor > 0) {
        markto = --cursor;
        redraw(Redraw::whole);
    } else if (lastdragx > field.gg_width() && cursor < length) {
        markto = ++cursor;
        redraw(Redraw::whole);
    }
}

int pinput::receive(const char *data, int len)
{
    refreshLength();
    clampCursor();
    for (int i = 0; i < len && length < maximum; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c > 31)
            insertChar(c);
    }
    flags |= kFocused;
    blink = 0;
    redraw(Redraw::whole);
    field.ActivateKey();
    return GR_NOTIFY;
}

/* ---- the protocol entries that belong to drawing and marking ---- */

void input::GExpose(XEvent *ev)
{
    pinput *p = input_private;
    if (ev && ev->xany.window == p->field.gg_win()) {
        p->redraw(pinput::Redraw::whole);
        return;
    }
    if (gg_win())
        p->drawFrame();
    if (!ev)
        p->redraw(pinput::Redraw::whole);
}

int input::GMouseMove(int x, int, int, int, unsigned, int button)
{
    if (button != 1)
        return 0;
    return input_private->drag(x);
}

int input::GClipHandler(int kind, char *data, int len)
{
    pinput *p = input_private;
    if (kind == CLIP_LOST) {
        p->markto = -1;
        p->redraw(pinput::Redraw::whole);
        return GR_NOTIFY;
    }
    if (kind == CLIP_TEXT)
        return p->receive(data ? data : "", data ? len : 0);
    return 0;
}
