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

// Invisible text shows as one of these per character.
constexpr char kHidden = '*';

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

// The first visible character follows the cursor: it becomes the cursor
// when that lies at or before it, else it moves on while the text from it
// to the cursor is wider than the field.  Returns the width of that text
// (of its own characters, also when they show as asterisks).
long pinput::followCursor(const kt_internal::CharWidths &widths, int fieldwidth)
{
    const unsigned char *t = reinterpret_cast<const unsigned char *>(text.data());
    if (cursor <= firstvisible) {
        firstvisible = cursor;
        return 0;
    }
    long run = 0;
    if (widths.growing()) {
        // The text narrows as its start moves on, so the start sought is
        // found walking back from the cursor as far as the field is wide.
        int start = cursor;
        while (start > firstvisible && run + widths[t[start - 1]] <= fieldwidth)
            run += widths[t[--start]];
        firstvisible = start;
        return run;
    }
    for (int i = firstvisible; i < cursor; ++i)
        run += widths[t[i]];
    while (firstvisible < cursor && run > fieldwidth)
        run -= widths[t[firstvisible++]];
    return run;
}

// The characters from the first visible one on, as they show (asterisks
// in invisible mode): up to the first whose pen lies so far right that
// drawText would send neither it nor any after it.
std::string pinput::shownText(const kt_internal::CharWidths &widths, int fieldwidth, int reachleft)
{
    const bool invisible = flags & kInvisible;
    std::string shown;
    long pen = 0;
    for (int i = firstvisible; i < length && (!widths.growing() || pen + reachleft < fieldwidth); ++i) {
        const char c = invisible ? kHidden : text[i];
        shown += c;
        pen += widths[static_cast<unsigned char>(c)];
    }
    return shown;
}

void pinput::redraw(Redraw how)
{
    Window win = field.gg_win();
    if (!win)
        return;
    Display *d = owner->display();
    GC gc = field.gg_gc();
    XFontStruct *font = field.gg_font();
    clampCursor();
    int fw = field.gg_width(), fh = field.gg_height();
    // Measured a character at a time, and only as far as can be seen, so
    // that a long text costs no more than a short one.
    const kt_internal::CharWidths widths(font);

    // Keep the cursor inside the field.
    const long run = followCursor(widths, fw);
    displaystart = text.data() + firstvisible;

    const std::string shown = shownText(widths, fw, kt_internal::glyphReachLeft(font));
    const long hidden = static_cast<long>(cursor - firstvisible) * widths[kHidden];
    int cursorx = static_cast<int>((flags & kInvisible) ? hidden : run);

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

    // The baseline depends on the font's ascent and descent only, never on
    // the characters of the text.
    int y = font->ascent + (fh - font->ascent - font->descent) / 2;
    XSetForeground(d, gc, owner->col_text());
    kt_internal::drawText(d, win, gc, font, 0, y, shown.data(), static_cast<long>(shown.size()), false, 0, fw);

    if (hasMark() && markfrom != markto) {
        int lo = std::max(std::min(markfrom, markto), firstvisible);
        int hi = std::min(std::max(markfrom, markto), length);
        if (hi > lo) {
            XSetBackground(d, gc, owner->col_text());
            XSetForeground(d, gc, colour);
            // A mark that begins where nothing shows any more draws nothing.
            const int shownend = firstvisible + static_cast<int>(shown.size());
            if (lo < shownend) {
                long x = 0;
                for (int i = firstvisible; i < lo; ++i)
                    x += widths[static_cast<unsigned char>(shown[i - firstvisible])];
                kt_internal::drawText(d, win, gc, font, static_cast<int>(x), y, shown.data() + (lo - firstvisible),
                                      std::min(hi, shownend) - lo, true, 0, fw);
            }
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

// The index of the character under x in the field, as the mark ends use it:
// the first whose right edge lies at or beyond x, counted from the first
// visible one.
int pinput::positionAt(int x)
{
    const kt_internal::CharWidths widths(field.gg_font());
    const bool invisible = flags & kInvisible;
    long run = 0;
    int pos = firstvisible;
    for (; pos < length; ++pos) {
        run += widths[static_cast<unsigned char>(invisible ? kHidden : text[pos])];
        if (run >= x)
            break;
    }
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
    clampCursor();
    if (length < maximum)
        insertTyped(data, len);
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
