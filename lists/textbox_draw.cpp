/* The multi-line text box's windows and looks: the frame, the body drawn
 * row by row in a fixed cell grid with the mark, the blinking cursor,
 * scrolling by copying the body onto itself, mouse marking with word and
 * line marking and automatic scrolling, the PRIMARY selection and the Edit
 * menu.  The body and both scroll bars forward their events to the box
 * (SendEventTo); the text model is in textbox.cpp. */
#include <ketrel/textbox.h>
#include "lists/textbox_p.h"

#include "core/bounds_internal.h"
#include "core/textdraw_internal.h"
#include "gadget/selection_internal.h"

#include <ketrel/win_list.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Handed to the body's MCursor in Create as the pointer shape over the text.
constexpr int kTextCursorShape = 152;

// Shared by every text box: at most one blinks and one is dragged at a time.
int blinkCounter = 0;
// Set by a Button1 press in press and cleared by the mouse release in GSelected and by Free; drag
// and the scrolling part of tickAutoScroll do nothing while it is false.
bool dragging = false;
// The last pointer position in body coordinates, stored by drag so that each automatic-scroll tick
// can replay it and stretch the mark onto the cells just scrolled in.
int dragX = 0, dragY = 0;

constexpr unsigned kBoxMode = GM_COMPRESSEXPOSE | GM_TICKFOCUSED | GM_SELECTION | GM_FOCUS;
constexpr unsigned kBodyMode = GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_TICKFOCUSED | GM_LASTMOTION | GM_FOCUS |
                               GM_MOTION | GM_BUTTON1 | GM_BUTTON2 | GM_BUTTON3;

}  // namespace

/* ---- sizes and the view ---- */

void ptextbox::computeSizes()
{
    if (!drawable())
        return;
    // Only whole cells count: a body 100 pixels high with ch 13 gives 7 rows, and the partial row
    // below them is never used for text.
    rows = std::max(body.gg_height() / ch, 0);
    cols = std::max(body.gg_width() / cw, 0);
    top = std::clamp(top, 0, std::max(lines - 1, 0));
    vscroller.Visible(rows);
    vscroller.Items(lines);
    vscroller.Position(top);
    // The bar may change the position it was given, so top is read back from it and clamped again
    // to stay a valid line index.
    top = std::clamp(vscroller.Position(), 0, std::max(lines - 1, 0));
    // widest must be current before the horizontal bar is told how many columns there are.
    updateWidest();
    hscroller.Visible(cols);
    hscroller.Items(widest);
    hscroller.Position(left);
    left = std::max(hscroller.Position(), 0);
}

// widest covers only the rows lines from top, not the whole text. Each step skips the line and its
// line feed; the last line has none, so start passes length there and the walk ends. For "ab\ncde"
// (length 6) from top 0: start 0, n 2, start 3; n 3, start 7 > 6, stop, widest 3.
void ptextbox::updateWidest()
{
    widest = 0;
    int start = lineStart(top);
    for (int r = 0; r < rows && start >= 0 && start <= length; ++r) {
        int n = lineLength(start);
        widest = std::max(widest, n);
        start += n + 1;
        if (start > length)
            break;
    }
}

void ptextbox::scrollTo(int newtop, int newleft)
{
    newtop = std::clamp(newtop, 0, std::max(lines - 1, 0));
    newleft = std::max(newleft, 0);
    // Without windows only the numbers change; computeSizes and the next expose use them once the
    // body exists.
    if (!drawable()) {
        top = newtop;
        left = newleft;
        return;
    }
    vscroller.Position(newtop);
    // Items is raised to at least newleft + cols so that the bar accepts a left column past the
    // widest line now in view instead of pulling it back.
    hscroller.Items(std::max(widest, newleft + cols));
    hscroller.Position(newleft);
    // The bars are the source of the view in both cases: scrollFromBars reads top and left back
    // from them.
    scrollFromBars();
}

// Reads top and left back from the scroll bars and moves the body's
// contents by the difference, drawing only the rows that came into view.
void ptextbox::scrollFromBars()
{
    int oldtop = top, oldleft = left;
    top = std::clamp(vscroller.Position(), 0, std::max(lines - 1, 0));
    left = std::max(hscroller.Position(), 0);
    if (top == oldtop && left == oldleft)
        return;
    if (!drawable())
        return;
    // dy and dx are in pixels; positive dy means the text moves down, as when scrolling up.
    int dy = (oldtop - top) * ch, dx = (oldleft - left) * cw;
    Display *d = owner->display();
    int moved = std::abs(top - oldtop);
    // A purely vertical move by fewer lines than the body shows copies the rows still visible and
    // draws only the new ones. Rows start one pixel down, hence the source y of 1 - dy: with ch 10
    // and top going from 5 to 7, dy is -20 and rows are copied from y 21 to y 1, then the bottom
    // two rows are drawn.
    if (dx == 0 && moved < rows) {
        XCopyArea(d, body.gg_win(), body.gg_win(), body.gg_gc(), 0, 1 - dy, static_cast<unsigned>(cols * cw + 1),
                  static_cast<unsigned>(rows * ch), 0, 1);
        if (top > oldtop)
            drawRows(rows - moved, rows - 1);
        else
            drawRows(0, moved - 1);
    } else {
        // Sideways moves and jumps of a whole page or more redraw every row.
        drawRows(0, rows - 1);
    }
    // The lines in view have changed, so widest is recomputed, and the bar keeps at least left +
    // cols columns as in scrollTo.
    int oldwidest = widest;
    updateWidest();
    if (widest != oldwidest)
        hscroller.Items(std::max(widest, left + cols));
    drawCursor();
    drawLocked();
}

void ptextbox::showCursor()
{
    if (!drawable() || rows <= 0 || cols <= 0)
        return;
    int newleft = left, newtop = top;
    // The view moves only as far as needed: with cols 40, left 0 and ccol 45, newleft becomes 6,
    // so column 45 is the last one shown.
    if (ccol < left)
        newleft = ccol;
    else if (ccol >= left + cols)
        newleft = ccol - cols + 1;
    if (cline < top)
        newtop = cline;
    else if (cline >= top + rows)
        newtop = cline - rows + 1;
    if (newleft != left || newtop != top) {
        // lines may have grown since the bar last counted them, as after typing a line feed, so
        // the count is renewed before the bar is asked for the new top.
        if (newtop != top)
            vscroller.Items(lines);
        scrollTo(newtop, newleft);
    }
}

/* ---- drawing ---- */

void ptextbox::drawRow(int r)
{
    if (!drawable() || r < 0 || r >= rows)
        return;
    Display *d = owner->display();
    Window w = body.gg_win();
    GC gc = body.gg_gc();
    // Rows start one pixel below the body's top edge; scrollFromBars and body_expose rely on the
    // same offset.
    int y = r * ch + 1;
    unsigned long markback = owner->col_markbackground();
    // An empty mark (markstart == markend) is drawn as no mark at all; inMark then treats the
    // half-open range [lo, hi) as holding the marked bytes.
    bool marked = hasMark() && markstart != markend;
    int lo = marked ? markLow() : 0, hi = marked ? markHigh() : 0;
    auto inMark = [&](int off) { return marked && off >= lo && off < hi; };
    auto fill = [&](int x, int width, unsigned long colour) {
        if (width <= 0)
            return;
        XSetForeground(d, gc, colour);
        XFillRectangle(d, w, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(ch));
    };

    int start = lineStart(top + r);
    int len = start < 0 ? 0 : lineLength(start);
    if (start < 0 || len <= left) {
        fill(0, cols * cw + 1, start >= 0 && inMark(start + len) ? markback : bodybackground);
        return;
    }
    int first = start + left;
    int count = std::min(len - left, cols);
    // At most three runs: before, inside and after the mark.
    int cuts[4] = {first, std::clamp(lo, first, first + count), std::clamp(hi, first, first + count), first + count};
    // Unmarked, lo and hi are 0 and would clamp to first, which would make the whole line the
    // middle, marked run; moving both cuts to the end leaves it all in the first run.
    if (!marked)
        cuts[1] = cuts[2] = first + count;
    for (int i = 0; i < 3; ++i) {
        int n = cuts[i + 1] - cuts[i];
        if (n <= 0)
            continue;
        XSetForeground(d, gc, owner->col_text());
        XSetBackground(d, gc, i == 1 ? markback : bodybackground);
        // x counts cells from the first visible byte; the baseline is the row's top plus the font
        // ascent plus the one-pixel row offset.
        kt_internal::drawText(d, w, gc, body.gg_font(), (cuts[i] - first) * cw, r * ch + ascent + 1,
                              span(cuts[i], cuts[i] + n), n, true);
    }
    // The rest of the row after the text is filled up to the same width cols * cw + 1; it takes
    // the mark colour when the byte just after the last visible one, such as the line feed, is
    // marked.
    fill(count * cw, cols * cw + 1 - count * cw, inMark(first + count) ? markback : bodybackground);
}

void ptextbox::drawRows(int from, int to)
{
    // Rows outside 0..rows-1 are skipped, so callers may pass line ranges that reach beyond the
    // view.
    for (int r = std::max(from, 0); r <= std::min(to, rows - 1); ++r)
        drawRow(r);
}

void ptextbox::drawLines(int fromline, int toline)
{
    if (!drawable())
        return;
    // Lines become rows by subtracting top; lines above or below the view draw nothing.
    drawRows(fromline - top, toline - top);
    // drawRow paints over the cursor, so it is drawn again after any rows are.
    drawCursor();
    drawLocked();
}

void ptextbox::drawAll()
{
    if (!drawable())
        return;
    drawRows(0, rows - 1);
    drawCursor();
    drawLocked();
}

void ptextbox::drawCursor()
{
    if (!drawable())
        return;
    // Restarting the count at 1 keeps the cursor shown for a full phase after every change:
    // tickAutoScroll erases it when the count reaches 6 and draws it again when the count comes
    // back to 0.
    blinkCounter = 1;
    int x = (ccol - left) * cw, y = (cline - top) * ch;
    // x may equal cols * cw, a cursor just after the last visible column, which is why rows are
    // filled one pixel wider than their cells.
    if (x < 0 || y < 0 || x > cols * cw || y > (rows - 1) * ch)
        return;
    Display *d = owner->display();
    GC gc = body.gg_gc();
    XSetForeground(d, gc, owner->col_text());
    // A box with the keyboard focus shows a solid line, any other a dashed one (1 pixel on, 2
    // off); the solid style is restored afterwards because the body's GC is used for all its
    // drawing.
    if (keyactive == owner) {
        XDrawLine(d, body.gg_win(), gc, x, y + 1, x, y + ch);
        return;
    }
    static const char dashes[] = {1, 2};
    XSetDashes(d, gc, 0, dashes, 2);
    XSetLineAttributes(d, gc, 0, LineOnOffDash, CapButt, JoinMiter);
    XDrawLine(d, body.gg_win(), gc, x, y + 1, x, y + ch);
    XSetLineAttributes(d, gc, 0, LineSolid, CapButt, JoinMiter);
}

void ptextbox::eraseCursor()
{
    // drawRow draws no cursor, so redrawing the cursor's row removes it; a row out of view is
    // ignored by drawRow.
    drawRow(cline - top);
    drawLocked();
}

void ptextbox::drawLocked()
{
    // The locked look is laid over the whole body after any drawing, so locked text stays marked
    // as such.
    if (drawable() && owner->gg_locked())
        lockedlook.draw_locked(&body, 0, 0, body.gg_width(), body.gg_height());
}

void ptextbox::frame()
{
    textbox *o = owner;
    if (!o->gg_win())
        return;
    // The frame covers the area left of the vertical bar and above the horizontal one; a box too
    // small for both draws nothing.
    int w = o->gg_width() - vwidth, h = o->gg_height() - hheight;
    if (w <= 0 || h <= 0)
        return;
    Display *d = o->display();
    XSetForeground(d, o->gg_gc(), bodybackground);
    XFillRectangle(d, o->gg_win(), o->gg_gc(), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    o->borderDown(o, 0, 0, w, h);
    if (keyactive == o)
        o->bordermark(o, 0, 0, w, h);
    else
        o->borderunmark(o, 0, 0, w, h);
}

void ptextbox::body_expose(XEvent *ev)
{
    if (!drawable())
        return;
    // A null event asks for a full redraw, as Unlock and GExpose send; the window is cleared only
    // while unlocked.
    if (!ev) {
        if (!owner->gg_locked())
            XClearWindow(owner->display(), body.gg_win());
        drawAll();
        return;
    }
    // NoExpose follows an XCopyArea that found its whole source visible: nothing is missing.
    if (ev->type == NoExpose)
        return;
    if (ev->type == GraphicsExpose) {
        int y = ev->xgraphicsexpose.y, h = ev->xgraphicsexpose.height;
        // Redraws each row touching the exposed band, one row generously at the top: with ch 10, y
        // 25 and height 10, rows 1 to 3 are drawn.
        for (int i = 0; i < rows; ++i)
            if (y / ch <= i + 1 && i <= (y + h) / ch)
                drawRow(i);
        drawCursor();
        drawLocked();
        return;
    }
    drawAll();
}

/* ---- the PRIMARY selection and the Edit menu ---- */

void ptextbox::offerMark()
{
    clampState();
    // An empty or absent mark is removed instead of being offered, which also locks Cut and Copy.
    if (!hasMark() || markstart == markend) {
        removeMark();
        return;
    }
    owner->ClipTo(span(markLow(), markHigh()), markHigh() - markLow());
    lockCutCopy(false);
}

void ptextbox::lockCutCopy(bool lock)
{
    // menuready is set only by buildMenu and cleared by Free, so the menu's items are touched only
    // while it has been built.
    if (!menuready)
        return;
    for (int id : {kCut, kCopy})
        if (lock)
            menu.LockItem(id);
        else
            menu.UnlockItem(id);
}

void ptextbox::buildMenu()
{
    // A read-only box's menu has no Cut, Paste or Clear; chooseEntry checks kReadOnly as well.
    bool readonly = options & kReadOnly;
    menu.Clear();
    menu.AddHeadline("Edit");
    if (!readonly)
        menu.Add("Cut", "Ctrl+X", kCut);
    menu.Add("Copy", "Ctrl+C", kCopy);
    if (!readonly)
        menu.Add("Paste", "Ctrl+V", kPaste);
    menu.AddRuler();
    menu.Add("Select all", nullptr, kSelectAll);
    if (!readonly) {
        menu.AddRuler();
        menu.Add("Clear", nullptr, kClear);
    }
    menuready = true;
    // Cut and Copy start locked unless a non-empty mark exists.
    lockCutCopy(!(hasMark() && markstart != markend));
}

void ptextbox::chooseEntry(int id)
{
    clampState();
    bool readonly = options & kReadOnly;
    switch (id) {
    case kCut:
        if (!readonly)
            cutMark();
        break;
    case kPaste:
        if (!readonly)
            owner->ClipRequest();
        break;
    case kSelectAll:
        // Marks the whole text; for an empty text offerMark removes the empty mark again.
        markstart = 0;
        markend = length;
        offerMark();
        drawAll();
        break;
    case kClear:
        // Clearing goes through replaceAll, which also drops the mark and puts the cursor at the
        // start.
        if (!readonly)
            replaceAll("");
        break;
    default: break;
    }
}

/* ---- the mouse ---- */

void ptextbox::cellAt(int x, int y, int &column, int &line)
{
    // Integer division rounds toward zero, so without the special case any y between -1 and
    // -(ch-1) would give row 0; mapping negative coordinates to -1 lets drag see a pointer above
    // or left of the body.
    line = (y >= 0 ? y / ch : -1) + top;
    column = (x >= 0 ? x / cw : -1) + left;
}

void ptextbox::markWordOrLine()
{
    // A double click inside a non-empty mark widens it to the cursor's whole line without its line
    // feed; on a letter or digit it takes the run of letters and digits around the cursor;
    // elsewhere it takes the one byte under the cursor. In "foo bar" with coff 5, lo 4 and hi 7
    // mark "bar".
    bool inside = hasMark() && markstart != markend && coff >= markLow() && coff < markHigh();
    auto word = [this](int i) { return isalnum(static_cast<unsigned char>(at(i))) != 0; };
    int lo = coff, hi = coff;
    if (inside) {
        lo = coff - ccol;
        hi = lo + lineLength(lo);
    } else if (coff < length && word(coff)) {
        while (lo > 0 && word(lo - 1))
            --lo;
        while (hi < length && word(hi))
            ++hi;
    } else if (coff < length) {
        hi = coff + 1;
    }
    markstart = lo;
    markend = hi;
    // The cursor and anchor go to the mark's end; at the end of the text the mark is empty and is
    // removed.
    placeCursor(hi);
    setAnchor();
    if (markstart == markend)
        removeMark();
    drawAll();
}

int ptextbox::press(XEvent *ev)
{
    if (!ev || ev->type != ButtonPress)
        return 0;
    clampState();
    int x = ev->xbutton.x, y = ev->xbutton.y;
    int column, line;
    cellAt(x, y, column, line);
    bool focused = keyactive == owner;
    switch (ev->xbutton.button) {
    case Button1: {
        // kPressFocused records whether this press gave the box the focus; a double click marks a
        // word only when the box already had it.
        options &= ~kPressFocused;
        if (!focused) {
            owner->ActivateKey();
            options |= kPressFocused;
        }
        eraseCursor();
        placeCursor(offsetAt(column, line));
        setAnchor();
        dragging = true;
        options &= ~kAutoScroll;
        if ((body.gg_active() & GA_DOUBLECLICK) && focused) {
            markWordOrLine();
        } else {
            if (hasMark()) {
                removeMark();
                drawAll();
            }
            // The press starts an empty mark at the cursor, which drag stretches and the release
            // in GSelected offers.
            markstart = markend = coff;
        }
        drawCursor();
        return GR_ACCEPTED;
    }
    // The middle button asks for the selection and moves the cursor to the click; any existing
    // mark is dropped.
    case Button2:
        owner->ActivateKey();
        owner->ClipRequest();
        eraseCursor();
        placeCursor(offsetAt(column, line));
        setAnchor();
        if (hasMark()) {
            removeMark();
            drawAll();
        }
        drawCursor();
        return 0;
    case Button3: {
        owner->ActivateKey();
        int rx = 0, ry = 0;
        // The menu opens at the pointer: the body's origin on the root window plus the press
        // position inside the body.
        GetPositionOnRoot(owner->display(), body.gg_win(), rx, ry);
        menu.Open(rx + x, ry + y, 0);
        return GR_ACCEPTED;
    }
    default: return 0;
    }
}

// Follows the pointer during a drag; also used by the ticks of automatic
// scrolling with the remembered position.
int ptextbox::drag(int x, int y)
{
    if (!dragging)
        return 0;
    dragX = x;
    dragY = y;
    options &= ~kAutoScroll;
    // Automatic scrolling is wanted only toward a side with more to show: up when top > 0, down
    // when lines lie past the last row, left when left > 0; to the right there is no such limit.
    if (y < 0 && top > 0)
        options |= kScrollUp;
    if (y > rows * ch && top + rows < lines)
        options |= kScrollDown;
    if (x < 0 && left > 0)
        options |= kScrollLeft;
    if (x > cols * cw)
        options |= kScrollRight;
    int column, line;
    cellAt(x, y, column, line);
    // The line is clamped so that dragging past the text's top or bottom still marks up to the
    // first or last line.
    line = std::clamp(line, 0, lines - 1);
    int oldline = cline;
    placeCursor(offsetAt(std::max(column, 0), line));
    setAnchor();
    // Only a move of the mark's end redraws, and only the lines between the old and new cursor
    // lines. A markstart below 0 (the mark was removed during the drag) restarts the mark at the
    // cursor.
    if (markend != coff) {
        if (markstart < 0)
            markstart = coff;
        markend = coff;
        drawLines(std::min(oldline, cline), std::max(oldline, cline));
    }
    return 0;
}

void ptextbox::tickAutoScroll()
{
    // The count runs 1 to 9 and wraps to 0: the cursor is erased at 6 and drawn again at 0, so it
    // blinks about half the time. A read-only box never erases it.
    int old = blinkCounter++;
    if (old == 0)
        drawCursor();
    else if (blinkCounter == 6 && !(options & kReadOnly))
        eraseCursor();
    if (blinkCounter > 9)
        blinkCounter = 0;
    if (!dragging || !(options & kAutoScroll))
        return;
    int newtop = top, newleft = left;
    if (options & kScrollUp)
        newtop = top - 1;
    if (options & kScrollDown)
        newtop = top + 1;
    if (options & kScrollLeft)
        newleft = left - 1;
    if (options & kScrollRight)
        newleft = left + 1;
    // One line or column per tick, then the saved pointer position is replayed so the mark follows
    // onto the newly shown cells.
    scrollTo(newtop, newleft);
    drag(dragX, dragY);
}

/* ---- textbox: windows ---- */

int textbox::Create()
{
    // An existing window means the box is already created; 1 is returned without changes.
    if (win)
        return 1;
    ptextbox *p = textbox_private;
    bool readonly = p->options & ptextbox::kReadOnly;
    Background(col_background());
    if (!gadget::Create())
        return 0;
    Mode(kBoxMode);
    const int b = RealSize(), W = gg_width(), H = gg_height(), V = p->vwidth, S = p->hheight;
    p->bodybackground = readonly ? col_background() : col_shinebackground();
    // The body sits inside the border, left of the vertical bar and above the horizontal one,
    // never smaller than one pixel.
    p->body.Dimensions(gg_win(), b + 2, b + 1, std::max(W - V - 2 * b - 4, 1), std::max(H - S - 2 * b - 2, 1));
    p->body.Background(p->bodybackground);
    p->body.CopyFont(this);
    p->vscroller.Dimensions(gg_win(), W - V, 0, V, std::max(H - S, 1));
    p->vscroller.CopyFont(this);
    p->hscroller.Horiz();
    p->hscroller.Dimensions(gg_win(), 0, H - S, std::max(W - V, 1), S);
    p->hscroller.CopyFont(this);
    // On each failure the parts already created are freed again before 0 is returned.
    if (!p->body.Create()) {
        gadget::Free();
        return 0;
    }
    if (!p->vscroller.Create() || !p->hscroller.Create()) {
        p->vscroller.Free();
        p->body.Free();
        gadget::Free();
        return 0;
    }
    p->body.MCursor(kTextCursorShape);
    p->body.Mode(kBodyMode);
    p->body.SendEventTo(this);
    p->vscroller.SendEventTo(this);
    p->hscroller.SendEventTo(this);
    // The menu's items are added before the menu window is created.
    p->buildMenu();
    p->menu.SendEventTo(this);
    if (!p->menu.Create()) {
        p->hscroller.Free();
        p->vscroller.Free();
        p->body.Free();
        gadget::Free();
        return 0;
    }
    // The cell size comes from one glyph of the font, kept at least 1 pixel so computeSizes and
    // cellAt never divide by zero; without a font the ascent is the cell height.
    p->cw = std::max(textlength(this, "o", gg_font()), 1);
    p->ch = std::max(textheight(this, "o", gg_font()), 1);
    p->ascent = gg_font() ? gg_font()->ascent : p->ch;
    p->computeSizes();
    p->showCursor();
    return 1;
}

// The menu goes last: closing it gives the keys back to the box, which
// then has no window left to draw them on.
void textbox::Free()
{
    ptextbox *p = textbox_private;
    // A drag in progress cannot outlive the windows it draws on.
    dragging = false;
    p->hscroller.Free();
    p->vscroller.Free();
    p->body.Free();
    gadget::Free();
    p->menu.Free();
    p->menuready = false;
}

void textbox::GSetLimits()
{
    ptextbox *p = textbox_private;
    p->vscroller.CopyFont(this);
    p->hscroller.CopyFont(this);
    p->vscroller.GSetLimits();
    p->hscroller.GSetLimits();
    const int b = RealSize();
    XFontStruct *f = gg_font();
    int lineheight = f ? f->ascent + f->descent + 2 : 10;
    // Half the width of "MO" is taken as one column: with "MO" 16 pixels wide and mincols 20 the
    // text needs 160 + 2 + 2b pixels. Without a font a line counts 10 pixels.
    int columns = textlength(this, "MO", f) * p->mincols / 2 + 2 + 2 * b;
    minwidth = p->vwidth + std::max(p->vscroller.gg_minheight(), columns);
    minheight = p->hheight + std::max(p->vscroller.gg_minheight(), lineheight * p->minrows + 2 + 2 * b);
    limits_valid = 1;
}

void textbox::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    ptextbox *p = textbox_private;
    gadget::Resize(w, h);
    if (!p->drawable())
        return;
    const int b = RealSize(), V = p->vwidth, S = p->hheight;
    // The same layout as Create, then the cell grid and the view are recomputed for the new size.
    p->body.Resize(std::max(w - V - 2 * b - 4, 1), std::max(h - S - 2 * b - 2, 1));
    p->vscroller.Move(w - V, 0);
    p->vscroller.Resize(V, std::max(h - S, 1));
    p->hscroller.Move(0, h - S);
    p->hscroller.Resize(std::max(w - V, 1), S);
    p->computeSizes();
    p->showCursor();
    p->drawAll();
}

void textbox::Lock()
{
    ptextbox *p = textbox_private;
    gadget::Lock();
    p->body.Lock();
    p->vscroller.Lock();
    p->hscroller.Lock();
    // Redrawing everything lays the locked look over the body.
    p->drawAll();
}

void textbox::Unlock()
{
    ptextbox *p = textbox_private;
    gadget::Unlock();
    p->body.Unlock();
    p->vscroller.Unlock();
    p->hscroller.Unlock();
    // The body is cleared and redrawn without the locked look.
    p->body_expose(nullptr);
}

void textbox::Block(int n)
{
    ptextbox *p = textbox_private;
    gadget::Block(n);
    p->body.Block(n);
    p->vscroller.Block(n);
    p->hscroller.Block(n);
}

void textbox::Unblock(int n)
{
    ptextbox *p = textbox_private;
    gadget::Unblock(n);
    p->body.Unblock(n);
    p->vscroller.Unblock(n);
    p->hscroller.Unblock(n);
}

/* ---- textbox: events ---- */

void textbox::GExpose(XEvent *ev)
{
    ptextbox *p = textbox_private;
    // Exposures of the body window, or arriving through it, go to body_expose; a scroll bar's go
    // to that bar; the rest are for the frame.
    if ((ev && ev->xany.window == p->body.gg_win()) || pathchild == &p->body) {
        p->body_expose(ev);
        return;
    }
    if (pathchild && pathchild != &p->body) {
        pathchild->GExpose(ev);
        return;
    }
    p->frame();
    if (!ev)
        p->body_expose(nullptr);
}

static bool isBar(ptextbox *p, gadget *g) { return g == &p->vscroller || g == &p->hscroller; }

// After a scroll bar had an event: the view follows it, and in a read-only
// box, whose cursor is only a reading position, the cursor follows the top.
static void followBar(ptextbox *p, gadget *bar)
{
    int oldtop = p->top;
    p->scrollFromBars();
    // Only a vertical move of a read-only box moves the cursor, keeping its column on the new top
    // line.
    if ((p->options & ptextbox::kReadOnly) && bar == &p->vscroller && p->top != oldtop) {
        p->eraseCursor();
        p->placeCursor(p->offsetAt(p->ccol, p->top));
        p->setAnchor();
        p->drawCursor();
    }
}

void textbox::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    ptextbox *p = textbox_private;
    // An open menu takes every event first, then a scroll bar under the pointer; the box itself
    // handles only focus changes.
    if (p->menu.PopupOpen()) {
        p->menu.GActionPress(x, y, xroot, yroot, state, button, type);
        return;
    }
    if (isBar(p, pathchild)) {
        pathchild->GActionPress(x, y, xroot, yroot, state, button, type);
        return;
    }
    if (type != GT_FOCUS)
        return;
    if (pathchild) {
        // The body took the focus: the box shows it.
        ActivateKey();
        return;
    }
    // Focus came or went: the frame is redrawn to show it, and the cursor is redrawn solid or
    // dashed.
    p->frame();
    p->eraseCursor();
    p->drawCursor();
}

void textbox::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    ptextbox *p = textbox_private;
    if (p->menu.PopupOpen()) {
        p->menu.GActionRelease(x, y, xroot, yroot, state, button, type);
        return;
    }
    if (isBar(p, pathchild)) {
        pathchild->GActionRelease(x, y, xroot, yroot, state, button, type);
        return;
    }
    if (type != GT_FOCUS || pathchild)
        return;
    p->frame();
    p->eraseCursor();
    p->drawCursor();
}

int textbox::GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button)
{
    ptextbox *p = textbox_private;
    // Only the GR_SELECTED bit of the menu's answer is passed on.
    if (p->menu.PopupOpen())
        return p->menu.GMouseMove(x, y, xroot, yroot, state, button) & GR_SELECTED;
    if (isBar(p, pathchild)) {
        gadget *bar = pathchild;
        bar->GMouseMove(x, y, xroot, yroot, state, button);
        followBar(p, bar);
        return 0;
    }
    p->clampState();
    return p->drag(x, y);
}

int textbox::GActivate(XEvent *ev, int type)
{
    ptextbox *p = textbox_private;
    if (p->menu.PopupOpen())
        return (p->menu.GActivate(ev, type) & GR_ACCEPTED) ? GR_ACCEPTED : 0;
    if (isBar(p, pathchild)) {
        gadget *bar = pathchild;
        int r = bar->GActivate(ev, type);
        followBar(p, bar);
        return r & GR_ACCEPTED;
    }
    switch (type) {
    case GT_KEY: return p->key(ev);
    case GT_MOUSE: return p->press(ev);
    // Ticks drive both the cursor's blinking and automatic scrolling during a drag.
    case GT_TICK:
        p->clampState();
        p->tickAutoScroll();
        return GR_ACCEPTED;
    default: return 0;
    }
}

int textbox::GSelected(XEvent *ev, int type, int inside)
{
    ptextbox *p = textbox_private;
    if (p->menu.PopupOpen()) {
        // A chosen item is carried out by chooseEntry with the item's id, and GR_NOTIFY is
        // returned.
        if (p->menu.GSelected(ev, type, inside)) {
            p->chooseEntry(p->menu.PID());
            return GR_NOTIFY;
        }
        return 0;
    }
    if (isBar(p, pathchild)) {
        gadget *bar = pathchild;
        bar->GSelected(ev, type, inside);
        followBar(p, bar);
        // A click on a bar gives the keyboard focus back to the box.
        if (type == GT_MOUSE)
            ActivateKey();
        return 0;
    }
    if (type != GT_MOUSE)
        return 0;
    // Releasing the button ends the drag and automatic scrolling and offers the mark as the
    // selection.
    dragging = false;
    p->options &= ~ptextbox::kAutoScroll;
    p->clampState();
    p->offerMark();
    return 0;
}

int ptextbox::paste(const char *s, long n)
{
    clampState();
    // A refused paste leaves the view alone; an accepted or empty one makes sure the cursor is in
    // view and drawn.
    if (s && n > 0 && !typeText(s, n))
        return GR_NOTIFY;   // refused: the view stays where it was
    showCursor();
    drawCursor();
    return GR_NOTIFY;
}

int textbox::GClipHandler(int kind, char *data, int len)
{
    ptextbox *p = textbox_private;
    // Another window took the selection: the mark is dropped and the rows lose their marked look.
    if (kind == CLIP_LOST) {
        p->removeMark();
        p->drawAll();
        return 0;
    }
    if (kind != CLIP_TEXT)
        return 0;
    // A paste comes in chunks; it is typed in once, when the last one is
    // there, so that its time grows only with its length.
    const kt_internal::SelectionChunk chunk = kt_internal::selectionChunk();
    if (chunk.read) {
        // A new transfer id starts a new paste and discards any chunks left from an earlier,
        // unfinished one.
        if (p->pasteread != chunk.read) {
            p->pasted.clear();
            p->pasteread = chunk.read;
        }
        if (data && len > 0)
            p->pasted.append(data, static_cast<size_t>(len));
        if (!chunk.last)
            return 0;
        std::string whole;
        // Swapping leaves pasted empty and pasteread 0, so no bytes carry over into the next
        // paste.
        whole.swap(p->pasted);
        p->pasteread = 0;
        return p->paste(whole.data(), static_cast<long>(whole.size()));
    }
    // Data not arriving in chunks is typed in at once.
    return p->paste(data, len);
}
