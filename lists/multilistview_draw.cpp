/* The multi-column list's drawing: the columns' geometry, the scroll state,
 * drawing of cells (with the columns' draw hooks), scrolling by copying
 * what stays visible, exposure, and the view put right after the rows
 * changed.  The windows it draws in are made in multilistview_windows.cpp. */
#include <ketrel/multilistview.h>
#include "multilistview_p.h"

#include <ketrel/callable.h>
#include "core/bounds_internal.h"
#include "core/dlist_internal.h"
#include "core/textdraw_internal.h"
#include <ketrel/eprintf.h>

#include <algorithm>
#include <cstring>

/* ---- geometry ---- */

int pmultilistview::pitch() const { return std::max(rowheight + spacing, 1); }

kt_internal::ListGeometry pmultilistview::geometry(int W) const
{
    kt_internal::ListGeometry g;
    g.W = W;
    g.b = owner->RealSize();
    g.S = scrollerwidth;
    g.p = pitch();
    return g;
}

std::vector<kt_internal::ColumnShape> pmultilistview::shapes() const
{
    std::vector<kt_internal::ColumnShape> out;
    out.reserve(columns.size());
    for (const auto &col : columns)
        out.push_back(col->shape);
    return out;
}

int pmultilistview::cs(int i, int W) { return kt_internal::columnSize(shapes(), i, geometry(W)); }

int pmultilistview::listBackground()
{
    return static_cast<int>(mode == 2 ? owner->col_background() : owner->col_shinebackground());
}

/* ---- scroll state ---- */

void pmultilistview::syncScroll()
{
    const int count = kt_internal::nodeCount(rows);
    // Items() places the knob again in any case: Visible() only when the
    // view's height changed, so that a row added costs one placing.
    if (barvisible != visible) {
        barvisible = visible;
        bar.Visible(visible);
    }
    bar.Items(count);
    int newtop = std::max(std::min(bar.Position() + 1, count - visible + 1), 1);
    if (newtop != top)
        applyTop(newtop);
}

void pmultilistview::applyTop(int newtop)
{
    const int old = top;
    topnode = row(newtop);
    top = newtop;
    if (bar.Position() != top - 1)
        bar.Position(top - 1);
    scrollRedraw(old);
}

void multilistview::Top(int row)
{
    pmultilistview *p = multilistview_private;
    const int count = kt_internal::nodeCount(p->rows);
    row = std::max(std::min(row, count - p->visible + 1), 1);
    if (row != p->top)
        p->applyTop(row);
}

int multilistview::Top() { return multilistview_private->top; }

int multilistview::visible_width() { return gg_width() - multilistview_private->scrollerwidth - 2 * RealSize() - 4; }

int multilistview::visible_height() { return multilistview_private->columns[0]->field.gg_height(); }

// Shifts what stays visible with one copy per field and draws only the rows
// that came into view; what the copy could not supply comes back as
// GraphicsExpose.
void pmultilistview::scrollRedraw(int old)
{
    if (!windows())
        return;
    const int k = top - old, p = pitch();
    if (k == 0)
        return;
    if (k >= visible || -k >= visible) {
        drawAll();
        return;
    }
    const int dy = p * (old - top);
    Display *d = owner->display();
    for (auto &col : columns) {
        gadget &f = col->field;
        if (!f.gg_win())
            continue;
        XCopyArea(d, f.gg_win(), f.gg_win(), f.gg_gc(), 0, -dy, f.gg_width(), p * visible, 0, 0);
    }
    if (k > 0)
        drawRowsFrom(top + visible - k);
    else
        drawRowsFrom(top, nullptr, -k);
}

/* ---- drawing ---- */

void multilistview::GExpose(XEvent *ev)
{
    pmultilistview *p = multilistview_private;
    if (gadget *bar = p->routed()) {
        bar->GExpose(ev);
        return;
    }
    if (!gg_win())
        return;
    Display *d = display();
    if (!pathchild) {
        const int W = gg_width(), H = gg_height(), S = p->scrollerwidth;
        XSetForeground(d, gg_gc(), p->listBackground());
        XFillRectangle(d, gg_win(), gg_gc(), 0, 0, std::max(W - S, 1), std::max(H, 1));
        borderDown(this, 0, 0, W - S, H);
        p->focusMark(p->state & pmultilistview::kFocus);
        return;
    }
    bool scale = false;
    mlvcolumn *col = p->columnOf(pathchild, scale);
    if (!col)
        return;
    if (scale) {
        gadget &s = col->scalebutton;
        XSetForeground(d, s.gg_gc(), s.col_shine());
        XDrawLine(d, s.gg_win(), s.gg_gc(), 2, p->titleheight, 2, s.gg_height());
        XSetForeground(d, s.gg_gc(), s.col_shadow());
        XDrawLine(d, s.gg_win(), s.gg_gc(), 3, p->titleheight, 3, s.gg_height());
        return;
    }
    if (ev && ev->type == NoExpose)
        return;
    if (ev && ev->type == GraphicsExpose) {
        p->drawBand(col, ev->xgraphicsexpose.y, ev->xgraphicsexpose.height);
        return;
    }
    if (!ev) {
        p->redrawFields();
        return;
    }
    if (gg_locked())
        p->lockOverlay(0, col->field.gg_height(), nullptr);
    p->drawAll(col);
}

// Every field drawn from scratch: the locked look over all of it, or
// cleared, then the rows in view.
void pmultilistview::redrawFields()
{
    if (!windows())
        return;
    if (owner->gg_locked()) {
        lockOverlay(0, columns[0]->field.gg_height(), nullptr);
    } else {
        for (auto &c : columns)
            if (c->field.gg_win())
                XClearWindow(owner->display(), c->field.gg_win());
    }
    drawAll();
}

mlvcolumn *pmultilistview::columnOf(gadget *g, bool &scale)
{
    for (auto &col : columns) {
        if (g == &col->field) {
            scale = false;
            return col.get();
        }
        if (g == &col->scalebutton) {
            scale = true;
            return col.get();
        }
    }
    return nullptr;
}

int pmultilistview::columnIndex(gadget *g)
{
    for (int i = 0; i < columncount; ++i)
        if (g == &columns[i]->field || g == &columns[i]->scalebutton)
            return i;
    return -1;
}

void pmultilistview::focusMark(bool on)
{
    if (!windows())
        return;
    const int W = owner->gg_width() - scrollerwidth, H = owner->gg_height();
    if (on)
        owner->bordermark(owner, 0, 0, W, H);
    else
        owner->borderunmark(owner, 0, 0, W, H);
}

namespace {

// Runs a draw pass; the outermost one lays the list out again afterwards
// when a cell asked for it, and redraws when the rows changed meanwhile.
class DrawPass {
public:
    explicit DrawPass(pmultilistview *p) : p(p), outer(!p->drawing) { p->drawing = true; }
    ~DrawPass()
    {
        if (!outer)
            return;
        p->drawing = false;
        if (p->relayoutwanted) {
            p->relayoutwanted = false;
            p->owner->Resize(p->owner->gg_width(), p->owner->gg_height());
        }
        // One more pass at most: a hook that changes rows on every draw
        // must not keep the list drawing for ever.
        if (p->redrawwanted && !p->redrawing) {
            p->redrawing = true;
            p->redrawwanted = false;
            p->syncScroll();
            p->drawAll();
            p->redrawing = false;
        }
        p->redrawwanted = false;
    }

private:
    pmultilistview *p;
    bool outer;
};

}  // namespace

// The row after n in a draw pass: the next node, or, when a draw hook
// changed the rows meanwhile, the row now at that number.
lvnode *pmultilistview::following(lvnode *n, int nr, unsigned &gen)
{
    if (gen != generation) {
        gen = generation;
        return row(nr + 1);
    }
    return n->next && n->next->next ? static_cast<lvnode *>(n->next) : nullptr;
}

// Window rows from row nr on, up to window row `end` (exclusive; -1: all).
void pmultilistview::drawRowsFrom(int nr, mlvcolumn *only, int end)
{
    if (!windows())
        return;
    if (drawing) {
        // Asked for by a draw hook: the pass in progress draws again.
        redrawwanted = true;
        return;
    }
    DrawPass pass(this);
    const int start = std::max(nr, top);
    const int stop = end < 0 ? visible : std::min(end, visible);
    if (start - top >= stop)
        return;
    lvnode *n = row(start);
    if (!hooked(only)) {
        drawPlainRows(start - top, stop - (start - top), n, only);
        return;
    }
    unsigned gen = generation;
    for (int i = start - top; i < stop; ++i) {
        if (!n) {
            // Past the last row: what is left is cleared at once.
            clearWindowRows(i, stop - i, only);
            return;
        }
        if (!drawWindowRow(i, n, top + i, only))
            return;
        n = following(n, top + i, gen);
    }
}

bool pmultilistview::hooked(mlvcolumn *only) const
{
    for (const auto &col : columns)
        if ((!only || only == col.get()) && (col->shape.flags & LV_HOOK))
            return true;
    return false;
}

// Window rows i to i + count - 1 from row n on, when no draw hook can run:
// column by column, one fill for each band of rows on the same background
// and the texts after it, so that the GC changes only where the colours
// do.  Window rows past the last row are part of the list's background
// band.
void pmultilistview::drawPlainRows(int i, int count, lvnode *n, mlvcolumn *only)
{
    passrows.clear();
    for (int k = 0; k < count; ++k) {
        passrows.push_back(n);
        if (n)
            n = n->next && n->next->next ? static_cast<lvnode *>(n->next) : nullptr;
    }
    Display *d = owner->display();
    const int p = pitch();
    const unsigned long plain = static_cast<unsigned long>(listBackground());
    for (int c = 0; c < columncount; ++c) {
        mlvcolumn &col = *columns[c];
        gadget &f = col.field;
        if ((only && only != &col) || !f.gg_win())
            continue;
        GC gc = f.gg_gc();
        auto background = [&](lvnode *r) {
            unsigned long fg = 0, bg = plain;
            if (r)
                cellColours(r, col, fg, bg);
            return bg;
        };
        for (int k = 0; k < count;) {
            const unsigned long bg = background(passrows[k]);
            int end = k + 1;
            while (end < count && background(passrows[end]) == bg)
                ++end;
            XSetForeground(d, gc, bg);
            XFillRectangle(d, f.gg_win(), gc, 0, (i + k) * p, f.gg_width(), (end - k) * p);
            k = end;
        }
        for (int k = 0; k < count && passrows[k]; ++k) {
            unsigned long fg, bg;
            cellColours(passrows[k], col, fg, bg);
            XSetForeground(d, gc, fg);
            XSetBackground(d, gc, bg);
            drawCellText(passrows[k], c, 0, (i + k) * p);
        }
    }
    if (owner->gg_locked())
        for (int k = i; k < i + count; ++k)
            lockOverlay(k * p, p, only);
}

void pmultilistview::drawRow(int nr)
{
    if (!windows() || nr < top || nr > top + visible - 1)
        return;
    if (drawing) {
        redrawwanted = true;
        return;
    }
    if (lvnode *n = row(nr)) {
        DrawPass pass(this);
        drawWindowRow(nr - top, n, nr, nullptr);
    }
}

void pmultilistview::drawBand(mlvcolumn *col, int y, int h)
{
    const int p = pitch();
    DrawPass pass(this);
    unsigned gen = generation;
    lvnode *n = row(top);
    for (int i = 0; i < visible; ++i) {
        if (n) {
            if (y / p <= i + 1 && i <= (y + h) / p)
                if (!drawWindowRow(i, n, top + i, col))
                    return;
            n = following(n, top + i, gen);
        } else if (y / p <= i && i + 1 <= (y + h) / p) {
            clearWindowRows(i, 1, col);
        }
    }
}

// Draws row nr's cells in window row i.  A draw hook may change the rows
// under it: the remaining cells take the row now at that number, and the
// whole view is drawn once more afterwards.  False when the row is gone or
// the columns were replaced.
bool pmultilistview::drawWindowRow(int i, lvnode *&n, int nr, mlvcolumn *only)
{
    const unsigned gen = generation, set = columnset;
    for (int c = 0; c < columncount; ++c) {
        if (only && only != columns[c].get())
            continue;
        drawCell(n, nr, i, c);
        if (set != columnset) {
            redrawwanted = true;
            return false;
        }
        if (gen != generation) {
            redrawwanted = true;
            n = row(nr);
            if (!n)
                return false;
        }
    }
    if (owner->gg_locked())
        lockOverlay(i * pitch(), pitch(), only);
    return true;
}

// Window rows i to i + count - 1, which show no row: one fill per column.
void pmultilistview::clearWindowRows(int i, int count, mlvcolumn *only)
{
    Display *d = owner->display();
    const int p = pitch();
    for (auto &col : columns) {
        gadget &f = col->field;
        if ((only && only != col.get()) || !f.gg_win())
            continue;
        XSetForeground(d, f.gg_gc(), listBackground());
        XFillRectangle(d, f.gg_win(), f.gg_gc(), 0, i * p, f.gg_width(), count * p);
    }
    if (owner->gg_locked())
        for (int k = i; k < i + count; ++k)
            lockOverlay(k * p, p, only);
}

void pmultilistview::lockOverlay(int y, int h, mlvcolumn *only)
{
    for (auto &col : columns) {
        gadget &f = col->field;
        if ((only && only != col.get()) || !f.gg_win())
            continue;
        lockedlook.draw_locked(&f, 0, y, f.gg_width(), h);
    }
}

void pmultilistview::drawCell(lvnode *n, int nr, int windowrow, int c)
{
    mlvcolumn &col = *columns[c];
    gadget &f = col.field;
    if (!f.gg_win())
        return;
    Display *d = owner->display();
    const int p = pitch(), y = windowrow * p, fw = f.gg_width();
    const int flags = col.shape.flags;
    unsigned long fg, bg;
    cellColours(n, col, fg, bg);
    XSetForeground(d, f.gg_gc(), bg);
    XFillRectangle(d, f.gg_win(), f.gg_gc(), 0, y, fw, p);
    XSetForeground(d, f.gg_gc(), fg);
    XSetBackground(d, f.gg_gc(), bg);

    int x = 0;
    if (flags & LV_HOOK) {
        hook_data &h = hook;
        h.command = 2;
        h.row = nr;
        h.column = c + 1;
        h.x = 0;
        h.y = y;
        h.width = fw;
        h.height = rowheight;
        h.state = (n == selnode ? LV_STATE_SELECTED : 0) | (n->marked ? LV_STATE_MARKED : 0) |
                  (n->locked ? LV_STATE_LOCKED : 0);
        h.field = &f;
        h.list = owner;
        h.rowdata = n->data;
        h.hookdata = col.hookdata;
        const unsigned gen = generation, set = columnset;
        x = kt_internal::boundedArgument(callHook(col, &h));
        if (set != columnset)
            return;     // the hook replaced the columns: col is gone
        if (gen != generation) {
            // The hook changed the rows: n may be gone, the text is the one
            // of the row now at that number.
            n = row(nr);
            if (!n)
                return;
        }
        if (x < 0) {
            XSetForeground(d, f.gg_gc(), fg);
            XSetBackground(d, f.gg_gc(), bg);
            x = -x;
        }
    }
    drawCellText(n, c, x, y);
}

// The colours of row n's cell in column col.
void pmultilistview::cellColours(lvnode *n, mlvcolumn &col, unsigned long &fg, unsigned long &bg)
{
    gadget &f = col.field;
    const bool selectedHere = n == selnode && (col.shape.flags & LV_SELECTABLE);
    if (selectedHere && n->marked) {
        fg = f.col_hitext();
        bg = f.col_selected();
    } else if (selectedHere) {
        fg = f.col_selectedtext();
        bg = f.col_selected();
    } else if (n->locked) {
        fg = f.col_shadow2();
        bg = static_cast<unsigned long>(listBackground());
    } else if (n->marked) {
        fg = f.col_text();
        bg = f.col_markbackground();
    } else {
        fg = f.col_text();
        bg = static_cast<unsigned long>(listBackground());
    }
}

// Row n's text in column c, in the colours the field's GC has, placed
// from x (where a draw hook left room) in the window row at y.
void pmultilistview::drawCellText(lvnode *n, int c, int x, int y)
{
    mlvcolumn &col = *columns[c];
    gadget &f = col.field;
    const int flags = col.shape.flags;
    const char *text = c < n->ntexts ? n->texts[c] : "";
    const int len = static_cast<int>(strlen(text));
    const int fw = f.gg_width();
    XFontStruct *font = f.gg_font();
    const int align = (flags & LV_ALIGNMENT) ? col.alignment : 0;
    long measured = -1;
    if (align == 1 || align == 2 || (flags & LV_CONTENTWIDTH)) {
        int tw = font ? XTextWidth(font, text, len) : 0;
        measured = tw;
        if ((flags & LV_CONTENTWIDTH) && col.shape.userwidth <= 0) {
            if ((flags & LV_TITLE) && col.titlegadget.minwidth > tw)
                tw = col.titlegadget.minwidth;
            const int need = x + tw + ((flags & LV_RESIZABLE) ? 6 : 0);
            if (col.shape.contentwidth < need) {
                // Widened before the layout runs, so that the layout's own
                // redraw finds the column wide enough and asks no further.
                col.shape.contentwidth = need;
                relayoutwanted = true;
            }
        }
        if (align == 1)
            x = (fw - x - tw) / 2;
        else if (align == 2)
            x = fw - x - tw;
    }
    kt_internal::drawText(owner->display(), f.gg_win(), f.gg_gc(), font, x, y + (font ? font->ascent : 0), text, len,
                          true, 0, fw, measured);
}

/* ---- rows changed ---- */

// After a change of the rows: the rows from number `from` on may look
// different, and the rows that were at number `shiftedFrom` or later, and
// are still there, moved by `delta`.
void pmultilistview::rowsChanged(int from, int shiftedFrom, int delta)
{
    renumber(shiftedFrom, delta);
    showChange(from);
}

// The top, selected and reported rows that were at number `shiftedFrom` or
// later, and are still there, moved by `delta`.
void pmultilistview::renumber(int shiftedFrom, int delta)
{
    const int topnow = topnode && top >= shiftedFrom ? top + delta : top;
    shift(shiftedFrom, delta);
    keepTop(topnow);
}

// After rows were inserted or removed anywhere from `from` on, by someone
// who did not count them: the numbers are found again by walking.
void pmultilistview::rowsChanged(int from)
{
    selected = selnode ? kt_internal::positionOf(rows, selnode, {}) : 0;
    reported = reportednode ? kt_internal::positionOf(rows, reportednode, {}) : 0;
    keepTop(topnode ? kt_internal::positionOf(rows, topnode, {}) : 0);
    showChange(from);
}

// The selected and reported rows that were at number `at` or later.
void pmultilistview::shift(int at, int delta)
{
    if (selnode && selected >= at)
        selected += delta;
    if (reportednode && reported >= at)
        reported += delta;
}

// The top row keeps its number (the row now there becomes the top row),
// or becomes the last row when there are fewer rows; the old top row, when
// still there, is at `topnow`.
void pmultilistview::keepTop(int topnow)
{
    const int count = rows.count;
    if (count == 0) {
        topnode = nullptr;
        top = 1;
        selnode = nullptr;
        selected = 0;
        reportednode = nullptr;
        reported = 0;
        return;
    }
    const int want = std::max(std::min(top, count), 1);
    if (topnode && topnow == want) {
        top = want;
        return;
    }
    top = topnow;
    topnode = row(want);
    top = want;
}

// Shows a change of the rows from number `from` on.
void pmultilistview::showChange(int from)
{
    ++generation;
    if (!windows())
        return;
    if (drawing) {
        // From inside a draw hook: the draw in progress stops and the whole
        // view is drawn again once it is done.
        redrawwanted = true;
        return;
    }
    syncScroll();
    drawRowsFrom(from);
}

// The row that lost the selection (number oldnr) and the one that has it.
void pmultilistview::drawSelectionChange(int oldnr)
{
    if (oldnr && oldnr != selected)
        drawRow(oldnr);
    drawRow(selected);
}
