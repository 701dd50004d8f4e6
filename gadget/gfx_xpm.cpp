/* gfx_xpm: a picture from XPM data, made into a server pixmap and shape
 * mask through libXpm on first use (in the library's colour map, with a
 * colour tolerance) and copied into the gadget's window with the mask as
 * clip.  The program object's built-in logo is one of these. */
#include <ketrel/gfx_xpm.h>

#include <ketrel/KTprogram.h>
#include "core/Xcolors_internal.h"
#include "gadget/gfx_xpm_p.h"

#include <ketrel/eprintf.h>
#include <ketrel/gadget.h>
#include <ketrel/tools.h>

#include <X11/xpm.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Of 65535: how far a colour may be from the one asked for when the colour
// map has no exact match.
constexpr unsigned kCloseness = 39321;

}  // namespace

// Owns the pixmap, the mask and the colours allocated for them, and
// releases all three exactly once.
class pgfx_xpm {
public:
    explicit pgfx_xpm(gfx_xpm *o) : owner(o) { memset(&attributes, 0, sizeof attributes); }
    ~pgfx_xpm() { release(); }

    bool make();
    void release();
    void copy(gadget *g, int dx, int dy, int w, int h, int shrink);

    gfx_xpm *owner;
    int style = 0;
    Pixmap pixmap = 0;
    Pixmap mask = 0;
    XpmAttributes attributes;
    kt_internal::XpmColours colours;
    const char *const *data = nullptr;
    Display *made_on = nullptr;     // the connection the pixmap belongs to
    // The data failed and said so: it is tried again at every use, which
    // must not repeat the report each time.
    bool reported = false;
};

bool pgfx_xpm::make()
{
    if (pixmap)
        return true;
    Display *d = owner->display();
    if (!data || !d)
        return false;
    memset(&attributes, 0, sizeof attributes);
    attributes.closeness = kCloseness;
    attributes.valuemask = XpmCloseness;
    Pixmap pix = 0, shape = 0;
    int status = colours.create(d, owner->rootwindow(), owner->Cmap(), data, &pix, &shape, attributes);
    if (status < XpmSuccess) {
        // Nothing is kept: the next use tries again.
        memset(&attributes, 0, sizeof attributes);
        if (!reported)
            kt_internal::reportXpmFailure(owner, status);
        reported = true;
        return false;
    }
    pixmap = pix;
    mask = shape;
    made_on = d;
    return true;
}

void pgfx_xpm::release()
{
    // A connection closed meanwhile took the server's side along.
    if (pixmap && made_on == g_display()) {
        colours.release();
        XpmFreeAttributes(&attributes);
        XFreePixmap(made_on, pixmap);
        if (mask)
            XFreePixmap(made_on, mask);
    } else if (pixmap) {
        colours.forget();
        XpmFreeAttributes(&attributes);
    }
    memset(&attributes, 0, sizeof attributes);
    pixmap = mask = 0;
    made_on = nullptr;
}

// Copies the picture's top-left w by h corner (cut to the picture) less
// `shrink` columns and rows, through the mask, to dx, dy of g's window.
void pgfx_xpm::copy(gadget *g, int dx, int dy, int w, int h, int shrink)
{
    if (!g || w <= 0 || h <= 0 || !make())
        return;
    Display *d = g->display();
    Window win = g->gg_win();
    GC gc = g->gg_gc();
    if (!d || !win || !gc)
        return;
    int cw = std::min<int>(w, static_cast<int>(attributes.width)) - shrink;
    int ch = std::min<int>(h, static_cast<int>(attributes.height)) - shrink;
    if (cw <= 0 || ch <= 0)
        return;
    XSetClipMask(d, gc, mask);
    XSetClipOrigin(d, gc, dx, dy);
    XCopyArea(d, pixmap, win, gc, 0, 0, static_cast<unsigned>(cw), static_cast<unsigned>(ch), dx, dy);
    XSetClipMask(d, gc, None);
}

gfx_xpm::gfx_xpm() : gfx_xpm(nullptr) {}

gfx_xpm::gfx_xpm(const char *const *data) : gfx_xpm_private(new (std::nothrow) pgfx_xpm(this))
{
    if (!gfx_xpm_private)
        outOfMemory("gfx_xpm");
    Name("gfx_xpm");
    gfx_xpm_private->data = data;
}

gfx_xpm::~gfx_xpm() { delete gfx_xpm_private; }

void gfx_xpm::Xpm(const char *const *data)
{
    if (data != gfx_xpm_private->data)
        gfx_xpm_private->reported = false;
    gfx_xpm_private->data = data;
    gfx_xpm_private->make();
}

Pixmap gfx_xpm::pixmap()
{
    gfx_xpm_private->make();
    return gfx_xpm_private->pixmap;
}

Pixmap gfx_xpm::shadowmap()
{
    gfx_xpm_private->make();
    return gfx_xpm_private->mask;
}

void gfx_xpm::Adjust(int style) { gfx_xpm_private->style = style; }

int gfx_xpm::width(gadget *)
{
    return gfx_xpm_private->make() ? static_cast<int>(gfx_xpm_private->attributes.width) : 1;
}

int gfx_xpm::height(gadget *)
{
    return gfx_xpm_private->make() ? static_cast<int>(gfx_xpm_private->attributes.height) : 1;
}

void gfx_xpm::draw_normal(gadget *g, int x, int y, int w, int h) { gfx_xpm_private->copy(g, x, y, w, h, 0); }

// Pressed in: two pixels down and right, losing as much on those sides.
void gfx_xpm::draw_selected(gadget *g, int x, int y, int w, int h)
{
    gfx_xpm_private->copy(g, x + 2, y + 2, w, h, 2);
}

void gfx_xpm::draw_locked(gadget *g, int x, int y, int w, int h) { draw_normal(g, x, y, w, h); }
void gfx_xpm::draw_selectedlocked(gadget *g, int x, int y, int w, int h) { draw_selected(g, x, y, w, h); }

/* ---- the program object's built-in logo ---- */

gfx_object *kt_internal::makeLibraryLogo(KTprogram *program)
{
    gfx_xpm *logo = new gfx_xpm(Ketrel_logo);
    logo->Name("Ketrel_logo");
    logo->ParentClass(program);
    return logo;
}
