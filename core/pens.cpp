/* The shared pens of the gadgets' plain drawing, one GC per colour, kept
 * for the life of the display connection, and the shared cursor-font
 * cursors, kept while someone holds them. */
#include "core/pens_internal.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

// After the standard headers: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace kt_internal {

namespace {

// The pens of the last few colours by their pixel's low bits: a palette's
// dozen colours are asked for over and over.  Plain data, set up before any
// code runs, so that finding one needs neither a call nor a check that
// the table exists.
struct RecentPen {
    unsigned long pixel;
    GC gc;
};
RecentPen recentPens[16];
// The display they belong to; freePens clears them with it.
Display *recentDisplay = nullptr;

RecentPen &recentPen(unsigned long pixel)
{
    return recentPens[(pixel ^ pixel >> 8 ^ pixel >> 16) % std::size(recentPens)];
}

struct Pens {
    Display *display = nullptr;
    std::unordered_map<unsigned long, GC> byPixel;

    struct Held {
        Cursor cursor;
        int holders;
    };
    std::unordered_map<unsigned, Held> cursorByShape;
    std::unordered_map<Cursor, unsigned> shapeOfCursor;
};

Pens &pens()
{
    static Pens *all = new Pens;
    return *all;
}

// The shared things of `d`, those of another display freed first.
Pens &pensOf(Display *d)
{
    Pens &p = pens();
    if (p.display != d) {
        freePens(p.display);
        p.display = d;
    }
    return p;
}

// The pen of a colour not among the recent ones: found in the table, or
// made.  Kept apart so that the common case, a recent colour, costs only
// its few comparisons.
[[gnu::noinline]] GC lookUpPen(Display *d, unsigned long pixel)
{
    Pens &p = pensOf(d);
    recentDisplay = d;
    RecentPen &recent = recentPen(pixel);
    auto at = p.byPixel.find(pixel);
    if (at != p.byPixel.end()) {
        recent = {pixel, at->second};
        return at->second;
    }
    XGCValues values;
    values.foreground = pixel;
    GC gc = XCreateGC(d, DefaultRootWindow(d), GCForeground, &values);
    if (gc) {
        p.byPixel.emplace(pixel, gc);
        recent = {pixel, gc};
    }
    return gc;
}

}  // namespace

GC pen(Display *d, unsigned long pixel)
{
    const RecentPen &recent = recentPen(pixel);
    if (d && d == recentDisplay && recent.gc && recent.pixel == pixel)
        return recent.gc;
    return d ? lookUpPen(d, pixel) : nullptr;
}

void freePens(Display *d)
{
    Pens &p = pens();
    if (!d || p.display != d)
        return;
    for (auto &entry : p.byPixel)
        XFreeGC(d, entry.second);
    p.byPixel.clear();
    std::fill(std::begin(recentPens), std::end(recentPens), RecentPen{});
    recentDisplay = nullptr;
    for (auto &entry : p.cursorByShape)
        XFreeCursor(d, entry.second.cursor);
    p.cursorByShape.clear();
    p.shapeOfCursor.clear();
    p.display = nullptr;
}

Cursor holdFontCursor(Display *d, unsigned shape)
{
    if (!d)
        return 0;
    Pens &p = pensOf(d);
    auto at = p.cursorByShape.find(shape);
    if (at != p.cursorByShape.end()) {
        at->second.holders++;
        return at->second.cursor;
    }
    Cursor cursor = XCreateFontCursor(d, shape);
    if (cursor) {
        p.cursorByShape.emplace(shape, Pens::Held{cursor, 1});
        p.shapeOfCursor.emplace(cursor, shape);
    }
    return cursor;
}

void releaseCursor(Display *d, Cursor cursor)
{
    if (!d || !cursor)
        return;
    Pens &p = pens();
    if (p.display == d) {
        auto shape = p.shapeOfCursor.find(cursor);
        if (shape != p.shapeOfCursor.end()) {
            auto held = p.cursorByShape.find(shape->second);
            if (--held->second.holders > 0)
                return;
            p.cursorByShape.erase(held);
            p.shapeOfCursor.erase(shape);
        }
    }
    XFreeCursor(d, cursor);
}

void setForeground(Display *d, GC gc, unsigned long pixel)
{
    // As setFontOnUse: the GC's cached colour is read before the lock, and
    // a label drawn in the colour its GC has costs no locking.
    if (d && gc && gc->values.foreground != pixel)
        XSetForeground(d, gc, pixel);
}

void setFontOnUse(Display *d, GC gc, Font font)
{
    // The GC belongs to the calling thread's gadget, so its cached font can
    // be read before the lock: an unchanged font, the common case when a
    // label is drawn again, costs no locking at all.
    if (!d || !gc || gc->values.font == font)
        return;
    LockDisplay(d);
    if (gc->values.font != font) {
        gc->values.font = font;
        gc->dirty |= GCFont;
    }
    UnlockDisplay(d);
}

}  // namespace kt_internal
