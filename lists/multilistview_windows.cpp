/* The multi-column list's windows: its limits, the making, placing and
 * freeing of the column fields, scale buttons, titles and the scroll bar,
 * and the lock and block that the list passes on to them.  The fields,
 * scale buttons and scroll bar forward their events to the list
 * (SendEventTo); pathchild says which one an event came through. */
#include <ketrel/multilistview.h>
#include "multilistview_p.h"

#include "core/bounds_internal.h"
#include <ketrel/ketrel_config.h>

#include <algorithm>

namespace {

constexpr int kScaleButton = 6;     // width of a scale button
constexpr int kHorizontalDoubleArrow = 108;
constexpr int kScaleButtonId = 0x10000;

}  // namespace

/* ---- layout ---- */

void pmultilistview::layout(int W, int H)
{
    const int b = owner->RealSize(), S = scrollerwidth, n = columncount, T = titleheight;
    const bool titles = state2 & kTitles;
    if (bar.gg_win()) {
        bar.Move(W - S, 0);
        bar.Resize(S, H);
    }
    int x = b + 2;
    for (int i = 0; i < n; ++i) {
        mlvcolumn &col = *columns[i];
        const bool last = i == n - 1;
        const bool resizable = col.shape.flags & LV_RESIZABLE;
        const bool prevResizable = i > 0 && (columns[i - 1]->shape.flags & LV_RESIZABLE);
        if (W < x)
            x = W - S - b - 2 * n + i;
        col.shape.x = x;
        const int s = cs(i, W);
        const int fw = std::max(last ? W - S - b - x : s - (resizable ? kScaleButton : 0), 1);
        const int fh = std::max(H - 2 * b - (T + 2), 1);
        if (col.field.gg_win()) {
            col.field.Move(x, T + 1 + b);
            col.field.Resize(fw, fh);
        } else {
            col.field.Dimensions(owner->gg_win(), x, T + 1 + b, fw, fh);
        }
        if (resizable) {
            const int sx = x + s - kScaleButton, sh = std::max(H - 2 * b - 2, 1);
            if (col.scalebutton.gg_win()) {
                col.scalebutton.Move(sx, b + 1);
                col.scalebutton.Resize(kScaleButton, sh);
            } else {
                col.scalebutton.Dimensions(owner->gg_win(), sx, b + 1, kScaleButton, sh);
            }
        }
        if (titles) {
            const int tx = prevResizable ? x - 2 : x;
            int tw = last ? W - S - b - x : s - (resizable ? 3 : 0) + (prevResizable ? 2 : 0);
            tw = std::max(tw, 1);
            if (col.titlegadget.gg_win()) {
                col.titlegadget.Move(tx, b);
                col.titlegadget.Resize(tw, std::max(T, 1));
            } else {
                col.titlegadget.Dimensions(owner->gg_win(), tx, b, tw, std::max(T, 1));
            }
        }
        x += s;
    }
}

void multilistview::GSetLimits()
{
    pmultilistview *p = multilistview_private;
    limits_valid = 1;
    XFontStruct *f = gg_font();
    const int ascdesc = f ? f->ascent + f->descent : 1;
    p->rowheight = std::max(ascdesc, 1);
    p->bar.GSetLimits();
    const int b = RealSize();
    minwidth = 2 * b + p->scrollerwidth + p->columncount * (p->rowheight + 1);
    p->measureTitles();
    minheight = 2 * (ascdesc + p->spacing + 2 + b) + p->titleheight;
    minheight = std::max(minheight, p->bar.minheight);
}

// The height of the titles: the tallest of them, 0 for a list without.
void pmultilistview::measureTitles()
{
    titleheight = 0;
    if (!(state2 & kTitles))
        return;
    for (auto &col : columns) {
        col->titlegadget.GSetLimits();
        titleheight = std::max(titleheight, col->titlegadget.minheight);
    }
}

// The fields' "weight" and "width" resources, read for each column as its
// field's window is about to be made.
void pmultilistview::readColumnResources()
{
    for (auto &col : columns) {
        if (col->field.gg_win())
            continue;
        if (char *value = col->field.GetResource("weight"))
            kt_internal::readBoundedInt(value, col->shape.weight, 0);
        if (char *value = col->field.GetResource("width"))
            kt_internal::readBoundedInt(value, col->shape.userwidth, -1);
    }
}

// Makes the windows that column i lacks: its field, its scale button when it
// is resizable and its title when the list has titles, each where the
// layout placed it.  False when one could not be made.
bool pmultilistview::makeColumnWindows(int i)
{
    mlvcolumn &col = *columns[i];
    const unsigned long background = listBackground();
    if (!col.field.gg_win()) {
        unsigned fieldmode = GM_COMPRESSEXPOSE;
        if (mode != 2) {
            fieldmode |= GM_TICKPRESSED | GM_MOTION | GM_BUTTON1;
            fieldmode |= defaults.listview_multibutton == 1 ? GM_BUTTON3 : GM_BUTTON2;
        }
        col.field.Background(background);
        col.field.CopyFont(owner);
        col.field.Mode(fieldmode);     // the window is made with its events
        if (!col.field.Create())
            return false;
        col.field.SendEventTo(owner);
        col.field.ID(i + 1);
    }
    if ((col.shape.flags & LV_RESIZABLE) && !col.scalebutton.gg_win()) {
        col.scalebutton.Background(background);
        col.scalebutton.Mode(GM_COMPRESSEXPOSE | GM_LASTMOTION | GM_MOTION | GM_BUTTON1);
        if (!col.scalebutton.Create())
            return false;
        col.scalebutton.SendEventTo(owner);
        col.scalebutton.ID(kScaleButtonId + i);
        col.scalebutton.MCursor(kHorizontalDoubleArrow);
    }
    if ((state2 & kTitles) && !col.titlegadget.gg_win()) {
        col.titlegadget.BackgroundPixel(background);
        if (!col.titlegadget.Create())
            return false;
    }
    return true;
}

// A shown list whose columns were replaced or configured: the new columns
// read their resources as at creation, the windows that new columns (or a
// list that now has titles) need are made, and the columns are laid out
// and drawn anew.  Asked from a draw hook, the draw in progress lays out
// and draws again when it is done.  A window that cannot be made leaves
// its column blank.
void pmultilistview::showColumns()
{
    const int W = owner->gg_width(), H = owner->gg_height();
    readColumnResources();
    measureTitles();
    bool missing = false;
    for (auto &col : columns)
        missing |= !col->field.gg_win() || ((col->shape.flags & LV_RESIZABLE) && !col->scalebutton.gg_win()) ||
                   ((state2 & kTitles) && !col->titlegadget.gg_win());
    if (missing) {
        // Placed first: a window is made where its gadget is.
        layout(W, H);
        for (int i = 0; i < columncount; ++i)
            makeColumnWindows(i);
    }
    owner->Resize(W, H);
    if (drawing)
        return;
    // The scale buttons' lines start below the titles, which may have
    // come or gone: they are exposed to be drawn again.
    for (auto &col : columns)
        if (col->scalebutton.gg_win())
            XClearArea(owner->display(), col->scalebutton.gg_win(), 0, 0, 0, 0, True);
    redrawFields();
}

void pmultilistview::freeSubWindows(int made)
{
    for (int i = 0; i < made && i < columncount; ++i) {
        mlvcolumn &col = *columns[i];
        col.titlegadget.Free();
        col.scalebutton.Free();
        col.field.Free();
    }
    bar.Free();
    if (draggc) {
        XFreeGC(owner->display(), draggc);
        draggc = nullptr;
    }
}

int multilistview::Create()
{
    if (win)
        return 1;
    pmultilistview *p = multilistview_private;
    Background(col_background());
    if (!gadget::Create())
        return 0;
    Display *d = display();
    XGCValues values;
    values.function = GXxor;
    values.plane_mask = whitepixel ^ blackpixel;
    values.foreground = ~0UL;
    values.subwindow_mode = IncludeInferiors;
    p->draggc = XCreateGC(d, gg_win(), GCFunction | GCPlaneMask | GCForeground | GCSubwindowMode, &values);
    if (!limits_valid)
        p->measureTitles();
    Mode(GM_COMPRESSEXPOSE | GM_FOCUS);
    XFontStruct *f = gg_font();
    p->rowheight = std::max(f ? f->ascent + f->descent : 1, 1);

    p->readColumnResources();
    p->layout(gg_width(), gg_height());

    for (int i = 0; i < p->columncount; ++i) {
        if (!p->makeColumnWindows(i)) {
            p->freeSubWindows(i + 1);
            gadget::Free();
            return 0;
        }
    }
    p->visible = std::max(p->columns[0]->field.gg_height() / p->pitch(), 1);

    p->bar.Dimensions(gg_win(), gg_width() - p->scrollerwidth, 0, p->scrollerwidth, gg_height());
    p->bar.Arrows();
    p->bar.CopyFont(this);
    p->barvisible = p->visible;
    p->bar.Visible(p->visible);
    // The scroll bar takes its place before its window is made: its
    // exposure draws the knob there.
    p->syncScroll();
    if (!p->bar.Create()) {
        p->freeSubWindows(p->columncount);
        gadget::Free();
        return 0;
    }
    p->bar.SendEventTo(this);
    return 1;
}

void multilistview::Free()
{
    pmultilistview *p = multilistview_private;
    p->freeSubWindows(p->columncount);
    gadget::Free();
}

void multilistview::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    pmultilistview *p = multilistview_private;
    gadget::Resize(w, h);
    if (!gg_win())
        return;
    if (p->drawing) {
        // Asked from inside a draw (a draw hook or a content-following
        // column): the draw in progress lays out again when it is done.
        p->relayoutwanted = true;
        return;
    }
    p->layout(w, h);
    p->visible = std::max(p->columns[0]->field.gg_height() / p->pitch(), 1);
    p->syncScroll();
    Top(p->bar.Position() + 1);
}

/* ---- lock and block ---- */

void multilistview::Lock()
{
    pmultilistview *p = multilistview_private;
    gadget::Lock();
    for (auto &col : p->columns) {
        col->field.Lock();
        if (col->shape.flags & LV_RESIZABLE)
            col->scalebutton.Lock();
    }
    p->bar.Lock();
}

void multilistview::Unlock()
{
    pmultilistview *p = multilistview_private;
    gadget::Unlock();
    for (auto &col : p->columns) {
        col->field.Unlock();
        if (col->shape.flags & LV_RESIZABLE)
            col->scalebutton.Unlock();
    }
    p->bar.Unlock();
}

void multilistview::Block(int n)
{
    pmultilistview *p = multilistview_private;
    gadget::Block(n);
    for (auto &col : p->columns) {
        col->field.Block(n);
        if (col->shape.flags & LV_RESIZABLE)
            col->scalebutton.Block(n);
    }
    p->bar.Block(n);
}

void multilistview::Unblock(int n)
{
    pmultilistview *p = multilistview_private;
    gadget::Unblock(n);
    for (auto &col : p->columns) {
        col->field.Unblock(n);
        if (col->shape.flags & LV_RESIZABLE)
            col->scalebutton.Unblock(n);
    }
    p->bar.Unblock(n);
}
