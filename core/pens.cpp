/* The shared pens of the gadgets' plain drawing, one GC per colour, kept
 * for the life of the display connection. */
#include "core/pens.h"

#include <unordered_map>

// After the standard headers: it defines min and max as macros.
#include <X11/Xlibint.h>

namespace kt_internal {

namespace {

struct Pens {
    Display *display = nullptr;
    std::unordered_map<unsigned long, GC> byPixel;
};

Pens &pens()
{
    static Pens *all = new Pens;
    return *all;
}

}  // namespace

GC pen(Display *d, unsigned long pixel)
{
    if (!d)
        return nullptr;
    Pens &p = pens();
    if (p.display != d) {
        freePens(p.display);
        p.display = d;
    }
    auto at = p.byPixel.find(pixel);
    if (at != p.byPixel.end())
        return at->second;
    XGCValues values;
    values.foreground = pixel;
    GC gc = XCreateGC(d, DefaultRootWindow(d), GCForeground, &values);
    if (gc)
        p.byPixel.emplace(pixel, gc);
    return gc;
}

void freePens(Display *d)
{
    Pens &p = pens();
    if (!d || p.display != d)
        return;
    for (auto &entry : p.byPixel)
        XFreeGC(d, entry.second);
    p.byPixel.clear();
    p.display = nullptr;
}

void setFontOnUse(Display *d, GC gc, Font font)
{
    if (!d || !gc)
        return;
    LockDisplay(d);
    if (gc->values.font != font) {
        gc->values.font = font;
        gc->dirty |= GCFont;
    }
    UnlockDisplay(d);
}

}  // namespace kt_internal
