/* The built-in graphic objects: the locked stipple, the knob diamond, the
 * arrow, the check-box square and the three file-list icons.  Each draws
 * fixed shapes with Xlib primitives into the box a control gives it, in its
 * own palette's pens; the drawing mix-in, menus, knobs, check boxes, scroll
 * bars and the directory view use them. */
#include <ketrel/gfx_builtin.h>

#include "gadget/gfx_builtin_p.h"

#include <ketrel/eprintf.h>
#include <ketrel/gadget.h>
#include <ketrel/ketrel_config.h>

#include <strings.h>

#include <algorithm>
#include <new>

namespace {

// What every drawing routine needs from the gadget; empty (no window) when
// the gadget cannot be drawn on.
struct canvas {
    Display *d = nullptr;
    Window win = 0;
    GC gc = nullptr;

    explicit canvas(gadget *g)
    {
        if (g && g->gg_win() && g->gg_gc() && g->display()) {
            d = g->display();
            win = g->gg_win();
            gc = g->gg_gc();
        }
    }
    // All three fields are set together or not at all, so testing the window alone is enough; each
    // drawing routine returns at its !c check when the gadget has no window, no GC or no display.
    explicit operator bool() const { return win != 0; }

    // The new foreground stays in the gadget's GC after a routine returns.
    void pen(unsigned long pixel) const { XSetForeground(d, gc, pixel); }
    void line(int x1, int y1, int x2, int y2) const { XDrawLine(d, win, gc, x1, y1, x2, y2); }
    void lines(XPoint *p, int n) const { XDrawLines(d, win, gc, p, n, CoordModeOrigin); }
    void fill(XPoint *p, int n, int shape) const { XFillPolygon(d, win, gc, p, n, shape, CoordModeOrigin); }
    // Sizes of 0 or less draw nothing rather than wrap to huge unsigned ones.
    void fillRect(int x, int y, int w, int h) const
    {
        // For example, a box with w = -3 is skipped; without this check the cast would turn it
        // into 4294967293.
        if (w > 0 && h > 0)
            XFillRectangle(d, win, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    }
    // Polygon edges that end short of their last point and meet sharply;
    // the polygons of the arrow and the folder are laid out for them.
    void polygonLines() const { XSetLineAttributes(d, gc, 0, LineSolid, CapNotLast, JoinMiter); }
    // Puts back the butt caps and round joins after drawArrow and drawFolder, so later lines on
    // the same GC do not keep the polygon settings.
    void defaultLines() const { XSetLineAttributes(d, gc, 0, LineSolid, CapButt, JoinRound); }
};

// XPoint holds shorts, so every coordinate is narrowed here, in one place.
XPoint pt(int x, int y) { return XPoint{static_cast<short>(x), static_cast<short>(y)}; }

/* ---- bevelled shapes: knob and check box ---- */

struct bevel {
    // The face colour, then the outer and inner edge lines of the upper-left edges and of the
    // lower-right edges.
    unsigned long fill, outerUL, innerUL, outerLR, innerLR;
};

// One look for each of the four draw_ entry points of a graphic object.
enum class look { normal, selected, locked, selectedlocked };

// The colour scheme the knob and the check box share; new3D is read at
// every draw so that the settings dialog shows its effect at once.
bevel bevelFor(gfx_object *o, look l)
{
    // Normal lights the upper-left and shades the lower-right. Selected swaps the two sides so the
    // shape looks pressed in, and with new3D it also swaps inner and outer on each side. In both
    // locked looks each side pairs one light line with one dark line, which gives a groove.
    switch (l) {
    case look::normal:
        return {o->col_background(), o->col_shine(), o->col_shine2(), o->col_shadow(), o->col_shadow2()};
    case look::selected:
        if (defaults.new3D)
            return {o->col_selected(), o->col_shadow2(), o->col_shadow(), o->col_shine2(), o->col_shine()};
        return {o->col_selected(), o->col_shadow(), o->col_shadow2(), o->col_shine(), o->col_shine2()};
    case look::locked:
        return {o->col_background(), o->col_shine(), o->col_shadow2(), o->col_shadow(), o->col_shine2()};
    case look::selectedlocked:
        return {o->col_selected(), o->col_shadow(), o->col_shine2(), o->col_shine(), o->col_shadow2()};
    }
    // Only reached by a value outside the four enumerators; every pixel is then 0.
    return {};
}

void drawKnob(gfx_object *o, gadget *g, int x, int y, int w, int h, look l)
{
    canvas c(g);
    // The half-size of the diamond, one pixel in from the box. For w = 20 and h = 14, r = min(9,
    // 6) = 6. A box of 3 pixels gives r = 0, and nothing is drawn.
    int r = std::min((w - 2) / 2, (h - 2) / 2);
    if (!c || r < 1)
        return;
    bevel b = bevelFor(o, l);
    // The diamond spans x0 to x0 + 2r across and y0 to y0 + 2r down; cx, cy is its centre.
    int x0 = x + 1, y0 = y + 1;
    int cx = x0 + r, cy = y0 + r;

    c.pen(b.fill);
    // Each pass draws one ring of half-size r - i around the centre, shrinking to a point at i =
    // r. Starting at i = 2 leaves the two outer rings for the bevel lines. With r = 6 this draws
    // rings of half-size 4, 3, 2, 1 and 0.
    for (int i = 2; i <= r; i++) {
        c.line(cx, y0 + i, x0 + i, cy);
        c.line(cx, y0 + i, cx + r - i, cy);
        c.line(cx, cy + r - i, x0 + i, cy);
        c.line(cx, cy + r - i, cx + r - i, cy);
    }
    // The two upper edges both start from the top vertex; the two lower edges drawn below start
    // from the bottom vertex.
    c.pen(b.outerUL);
    c.line(cx, y0, x0, cy);
    c.line(cx, y0, cx + r, cy);
    c.pen(b.innerUL);
    c.line(cx, y0 + 1, x0 + 1, cy);
    c.line(cx, y0 + 1, cx + r - 1, cy);
    c.pen(b.outerLR);
    c.line(cx, cy + r, x0, cy);
    c.line(cx, cy + r, cx + r, cy);
    c.pen(b.innerLR);
    c.line(cx, cy + r - 1, x0 + 1, cy);
    c.line(cx, cy + r - 1, cx + r - 1, cy);
}

void drawCheckbox(gfx_object *o, gadget *g, int x, int y, int w, int h, look l)
{
    canvas c(g);
    // The side of the square, with a 2-pixel margin. For w = 16 and h = 12, s = 8, and the edge
    // lines sit at X0 and X0 + 8.
    int s = std::min(w - 4, h - 4);
    if (!c || s < 1)
        return;
    bevel b = bevelFor(o, l);
    bool mark = false;
    // A tick is drawn only in the selected look, never in selectedlocked. The check resource
    // decides between a tick on a background-coloured face and a plain face in the selected
    // colour.
    if (l == look::selected) {
        const char *check = o->GetResource("check");
        // A missing resource, or any value other than "true" in some letter case, gives no tick.
        mark = check && strcasecmp(check, "True") == 0;
    }
    int X0 = x + 2, Y0 = y + 2, X1 = X0 + s, Y1 = Y0 + s;

    // The fill covers X0 to X1 - 1; the edge lines drawn after it overwrite its outer rows.
    c.pen(mark ? o->col_background() : b.fill);
    c.fillRect(X0, Y0, s, s);
    c.pen(b.outerUL);
    c.line(X0, Y0, X1, Y0);
    c.line(X0, Y0, X0, Y1);
    c.pen(b.innerUL);
    c.line(X0 + 1, Y0 + 1, X1 - 1, Y0 + 1);
    c.line(X0 + 1, Y0 + 1, X0 + 1, Y1 - 1);
    c.pen(b.outerLR);
    c.line(X1, Y1, X0, Y1);
    c.line(X1, Y1, X1, Y0);
    c.pen(b.innerLR);
    c.line(X1 - 1, Y1 - 1, X0 + 1, Y1 - 1);
    c.line(X1 - 1, Y1 - 1, X1 - 1, Y0 + 1);
    if (mark) {
        c.pen(o->col_text());
        // Two strokes from the left middle down to near the bottom, then two strokes from there up
        // to the right edge. Each pair is one pixel apart, so the tick is two pixels thick.
        c.line(X0 + 3, Y0 + s / 2 - 1, X0 + 4, Y1 - 1);
        c.line(X0 + 3, Y0 + s / 2, X0 + 3, Y1 - 1);
        c.line(X0 + 4, Y1 - 1, X1, Y0 + 3);
        c.line(X0 + 3, Y1 - 1, X1, Y0 + 2);
    }
}

/* ---- the arrow ---- */

// A notched arrow spanning 2c by 2e from x, y, where w and h are already
// one less than the box.
void drawArrow(gadget *g, int direction, int x, int y, int w, int h, unsigned long colour)
{
    canvas c(g);
    // The callers pass one less than the box, so a box 1 pixel wide or high draws nothing.
    if (!c || w < 1 || h < 1)
        return;
    // Halves round down, so an odd size loses its last column or row: w = 9 gives cw = 4 and a
    // span of 8.
    int cw = w / 2, e = h / 2;
    XPoint p[5];
    switch (direction) {
    case ARROW_DOWN:
        // The two ends of the base, the tip, and a notch at the centre that makes the back
        // concave; this is why the fill is Nonconvex.
        p[0] = pt(x, y), p[1] = pt(x + cw, y + 2 * e), p[2] = pt(x + 2 * cw, y), p[3] = pt(x + cw, y + e);
        break;
    case ARROW_LEFT:
        p[0] = pt(x + 2 * cw, y), p[1] = pt(x, y + e), p[2] = pt(x + 2 * cw, y + 2 * e), p[3] = pt(x + cw, y + e);
        break;
    case ARROW_RIGHT:
        p[0] = pt(x, y), p[1] = pt(x + 2 * cw, y + e), p[2] = pt(x, y + 2 * e), p[3] = pt(x + cw, y + e);
        break;
    default:    // ARROW_UP
        p[0] = pt(x, y + 2 * e), p[1] = pt(x + cw, y), p[2] = pt(x + 2 * cw, y + 2 * e), p[3] = pt(x + cw, y + e);
        break;
    }
    // Repeats the first point so the point list is closed.
    p[4] = p[0];
    c.polygonLines();
    c.pen(colour);
    c.fill(p, 5, Nonconvex);
    c.defaultLines();
}

/* ---- file-list icons ---- */

void drawFolder(gadget *g, int x, int y, int w, int h, unsigned long colour, unsigned long white,
                unsigned long body)
{
    canvas c(g);
    if (!c)
        return;
    c.polygonLines();
    XPoint tab[] = {pt(x + 3, y + 1), pt(x + 5, y + 1), pt(x + 7, y + 3), pt(x + 7, y + 6),
                    pt(x + 1, y + 6), pt(x + 1, y + 3), pt(x + 3, y + 1)};
    c.pen(white);
    c.fill(tab, 7, Convex);
    c.pen(colour);
    c.lines(tab, 7);

    XPoint front[] = {pt(x + 1, y + 5),     pt(x + 1, y + h - 1), pt(x + w - 1, y + h - 1),
                      pt(x + w - 1, y + 5), pt(x + w - 3, y + 4), pt(x + 3, y + 4),
                      pt(x + 1, y + 5)};
    c.pen(body);
    c.fill(front, 7, Convex);
    front[4].y = static_cast<short>(y + 3);
    front[5].y = static_cast<short>(y + 3);
    c.pen(colour);
    c.lines(front, 7);
    c.defaultLines();
}

void drawFile(gadget *g, int x, int y, int w, int h, unsigned long colour, unsigned long white)
{
    canvas c(g);
    if (!c)
        return;
    XPoint page[] = {pt(x + 1, y + 1),     pt(x + 1, y + h - 1), pt(x + w - 1, y + h - 1),
                     pt(x + w - 1, y + 6), pt(x + w - 6, y + 6), pt(x + w - 6, y + 1)};
    c.pen(white);
    c.fill(page, 6, Convex);
    XPoint outline[] = {pt(x + 1, y + 1),     pt(x + 1, y + h - 1), pt(x + w - 1, y + h - 1),
                        pt(x + w - 1, y + 6), pt(x + w - 6, y + 6), pt(x + w - 6, y + 1),
                        pt(x + w - 1, y + 6), pt(x + w - 6, y + 6), pt(x + w - 6, y + 1),
                        pt(x + 1, y + 1)};
    c.pen(colour);
    c.lines(outline, 10);
}

void drawCommand(gadget *g, int x, int y, int w, int h, unsigned long colour, unsigned long white)
{
    canvas c(g);
    if (!c)
        return;
    XPoint box[] = {pt(x + 1, y + 3), pt(x + 1, y + h - 1), pt(x + w - 2, y + h - 1), pt(x + w - 2, y + 4),
                    pt(x + 1, y + 2)};
    c.pen(white);
    c.fill(box, 5, Convex);
    c.pen(colour);
    c.lines(box, 5);
    XPoint lid[] = {pt(x + w - 2, y + 3), pt(x + w - 4, y), pt(x + w - 6, y), pt(x + w - 8, y + 3),
                    pt(x + w - 2, y + 3)};
    c.lines(lid, 5);
}

/* ---- the shared stipple of gfx_locked ---- */

const unsigned char kStippleRows[8] = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};

// Live gfx_locked objects, which all share the one stipple below.
int lockedCount = 0;
Pixmap stipple = 0;
Display *stippleDisplay = nullptr;      // the connection the stipple belongs to

// Frees the pixmap only when its connection is still the one g_display() returns. Either way the
// stipple is forgotten, so the next draw makes a new one.
void freeStipple()
{
    if (stipple && stippleDisplay && stippleDisplay == g_display())
        XFreePixmap(stippleDisplay, stipple);
    stipple = 0;
    stippleDisplay = nullptr;
}

// The stipple for the connection in use; a connection closed since it was
// made took it along, so it is made again.
Pixmap stippleFor(Display *d, Window w)
{
    // A stipple from another connection is dropped without being freed and is made again for d.
    if (stipple && stippleDisplay != d)
        stipple = 0;
    if (!stipple) {
        // An 8 by 8 bitmap. If this returns 0, stipple stays 0, draw_locked draws nothing, and the
        // next call tries again.
        stipple = XCreateBitmapFromData(d, w, reinterpret_cast<const char *>(kStippleRows), 8, 8);
        stippleDisplay = d;
    }
    return stipple;
}

// The owner is passed while its constructor is still running; the private classes here only store
// the pointer.
template <class P, class O>
P *newPrivate(O *owner, const char *cls)
{
    // On failure the class name goes to outOfMemory.
    P *p = new (std::nothrow) P(owner);
    if (!p)
        outOfMemory(cls);
    return p;
}

}  // namespace

int kt_internal::lockedObjectCount() { return lockedCount; }

/* ---- gfx_locked ---- */

gfx_locked::gfx_locked()
{
    Name("gfx_locked");
    lockedCount++;
}

gfx_locked::~gfx_locked()
{
    // Only the last one frees the stipple. A gfx_locked made after that makes a new stipple at its
    // first locked draw.
    if (--lockedCount == 0)
        freeStipple();
}

// The overlay shows only in the two locked looks.
void gfx_locked::draw_normal(gadget *, int, int, int, int) {}
void gfx_locked::draw_selected(gadget *, int, int, int, int) {}

void gfx_locked::draw_locked(gadget *g, int x, int y, int w, int h)
{
    canvas c(g);
    if (!c)
        return;
    Pixmap s = stippleFor(c.d, c.win);
    if (!s)
        return;
    // With FillStippled, only the pixels whose stipple bit is set turn black; the rest of the box
    // keeps what is already there.
    c.pen(col_black());
    XSetStipple(c.d, c.gc, s);
    XSetFillStyle(c.d, c.gc, FillStippled);
    c.fillRect(x, y, w, h);
    // The GC is the gadget's, so solid filling is put back for whatever it draws next. The stipple
    // stays set in the GC but has no effect under FillSolid.
    XSetFillStyle(c.d, c.gc, FillSolid);
}

void gfx_locked::draw_selectedlocked(gadget *g, int x, int y, int w, int h) { draw_locked(g, x, y, w, h); }

/* ---- gfx_knob ---- */

class pgfx_knob {
public:
    explicit pgfx_knob(gfx_knob *o) : owner(o) {}
    gfx_knob *owner;
    int value = 0;
};

gfx_knob::gfx_knob() : gfx_knob_private(newPrivate<pgfx_knob>(this, "gfx_knob")) { Name("gfx_knob"); }
gfx_knob::~gfx_knob() { delete gfx_knob_private; }
void gfx_knob::Adjust(int) {}
// -1 means no preferred size, so the knob takes whatever box the control gives it.
int gfx_knob::height(gadget *) { return -1; }
int gfx_knob::width(gadget *) { return -1; }
void gfx_knob::draw_normal(gadget *g, int x, int y, int w, int h) { drawKnob(this, g, x, y, w, h, look::normal); }
void gfx_knob::draw_selected(gadget *g, int x, int y, int w, int h) { drawKnob(this, g, x, y, w, h, look::selected); }
void gfx_knob::draw_locked(gadget *g, int x, int y, int w, int h) { drawKnob(this, g, x, y, w, h, look::locked); }
void gfx_knob::draw_selectedlocked(gadget *g, int x, int y, int w, int h)
{
    drawKnob(this, g, x, y, w, h, look::selectedlocked);
}

/* ---- gfx_arrow ---- */

class pgfx_arrow {
public:
    explicit pgfx_arrow(gfx_arrow *o) : owner(o) {}
    gfx_arrow *owner;
    int direction = ARROW_UP;
};

// A default arrow points up.
gfx_arrow::gfx_arrow() : gfx_arrow(ARROW_UP) {}

gfx_arrow::gfx_arrow(int direction) : gfx_arrow_private(newPrivate<pgfx_arrow>(this, "gfx_arrow"))
{
    Name("gfx_arrow");
    gfx_arrow_private->direction = direction;
}

gfx_arrow::~gfx_arrow() { delete gfx_arrow_private; }
// Takes effect at the next draw. Any value other than ARROW_DOWN, ARROW_LEFT or ARROW_RIGHT draws
// an up arrow.
void gfx_arrow::Direction(int direction) { gfx_arrow_private->direction = direction; }
void gfx_arrow::Adjust(int) {}
int gfx_arrow::height(gadget *) { return -1; }
int gfx_arrow::width(gadget *) { return -1; }

void gfx_arrow::draw_normal(gadget *g, int x, int y, int w, int h)
{
    drawArrow(g, gfx_arrow_private->direction, x, y, w - 1, h - 1, col_text());
}

void gfx_arrow::draw_selected(gadget *g, int x, int y, int w, int h)
{
    // Shifted by one pixel, like a pressed button.
    drawArrow(g, gfx_arrow_private->direction, x + 1, y + 1, w - 1, h - 1, col_selectedtext());
}

void gfx_arrow::draw_locked(gadget *g, int x, int y, int w, int h)
{
    // Engraved like locked label text: a light copy one pixel down and right, with the dark arrow
    // drawn over it.
    drawArrow(g, gfx_arrow_private->direction, x + 1, y + 1, w - 1, h - 1, col_shine2());
    drawArrow(g, gfx_arrow_private->direction, x, y, w - 1, h - 1, col_shadow2());
}

// No shift here; the selected and locked state looks the same as locked.
void gfx_arrow::draw_selectedlocked(gadget *g, int x, int y, int w, int h) { draw_locked(g, x, y, w, h); }

/* ---- gfx_checkbox ---- */

gfx_checkbox::gfx_checkbox() { Name("gfx_checkbox"); }
gfx_checkbox::~gfx_checkbox() = default;
int gfx_checkbox::height(gadget *) { return -1; }
int gfx_checkbox::width(gadget *) { return -1; }

void gfx_checkbox::draw_normal(gadget *g, int x, int y, int w, int h)
{
    drawCheckbox(this, g, x, y, w, h, look::normal);
}

void gfx_checkbox::draw_selected(gadget *g, int x, int y, int w, int h)
{
    drawCheckbox(this, g, x, y, w, h, look::selected);
}

void gfx_checkbox::draw_locked(gadget *g, int x, int y, int w, int h)
{
    drawCheckbox(this, g, x, y, w, h, look::locked);
}

void gfx_checkbox::draw_selectedlocked(gadget *g, int x, int y, int w, int h)
{
    drawCheckbox(this, g, x, y, w, h, look::selectedlocked);
}

/* ---- gfx_dir ---- */

// The folder's pale yellow body, allocated at the first draw and released
// with the object's other colours.
class pgfx_dir {
public:
    explicit pgfx_dir(gfx_dir *o) : owner(o) {}

    unsigned long body()
    {
        // Until the object has a colormap, the body is white and the allocation is tried again at
        // the next draw. After that, the same pixel is returned each time.
        if (!allocated && owner->Cmap()) {
            pixel = owner->AllocColor(0xDDDD, 0xDDDD, 0xBBBB);
            allocated = true;
        }
        return allocated ? pixel : owner->col_white();
    }

    gfx_dir *owner;
    unsigned long pixel = 0;
    bool allocated = false;
};

gfx_dir::gfx_dir() : gfx_dir_private(newPrivate<pgfx_dir>(this, "gfx_dir")) { Name("gfx_dir"); }
gfx_dir::~gfx_dir() { delete gfx_dir_private; }
void gfx_dir::Adjust(int) {}
int gfx_dir::height(gadget *) { return -1; }
int gfx_dir::width(gadget *) { return -1; }

void gfx_dir::draw_normal(gadget *g, int x, int y, int w, int h)
{
    // The draw order sets the layers: the tab is filled white and outlined first, then the body is
    // filled and outlined over it.
    drawFolder(g, x, y, w, h, col_text(), col_white(), gfx_dir_private->body());
}

void gfx_dir::draw_selected(gadget *g, int x, int y, int w, int h)
{
    drawFolder(g, x + 1, y + 1, w, h, col_selectedtext(), col_white(), gfx_dir_private->body());
}

// Locked states look the same as the unlocked ones for the file-list icons.
void gfx_dir::draw_locked(gadget *g, int x, int y, int w, int h) { draw_normal(g, x, y, w, h); }
void gfx_dir::draw_selectedlocked(gadget *g, int x, int y, int w, int h) { draw_selected(g, x, y, w, h); }

/* ---- gfx_file ---- */

gfx_file::gfx_file() { Name("gfx_file"); }
gfx_file::~gfx_file() = default;
void gfx_file::Adjust(int) {}
int gfx_file::height(gadget *) { return -1; }
int gfx_file::width(gadget *) { return -1; }
// The page is filled white inside its six corners, then its outline is traced over ten points. The
// outline goes round the folded corner a second time so that the fold's diagonal and its two inner
// edges are drawn too.
void gfx_file::draw_normal(gadget *g, int x, int y, int w, int h) { drawFile(g, x, y, w, h, col_text(), col_white()); }

void gfx_file::draw_selected(gadget *g, int x, int y, int w, int h)
{
    drawFile(g, x + 1, y + 1, w, h, col_selectedtext(), col_white());
}

void gfx_file::draw_locked(gadget *g, int x, int y, int w, int h) { draw_normal(g, x, y, w, h); }
void gfx_file::draw_selectedlocked(gadget *g, int x, int y, int w, int h) { draw_selected(g, x, y, w, h); }

/* ---- gfx_command ---- */

gfx_command::gfx_command() { Name("gfx_command"); }
gfx_command::~gfx_command() = default;
void gfx_command::Adjust(int) {}
int gfx_command::height(gadget *) { return -1; }
int gfx_command::width(gadget *) { return -1; }

void gfx_command::draw_normal(gadget *g, int x, int y, int w, int h)
{
    // The box's top rises from y + 4 on the right to y + 2 on the left. The lid is a trapezoid
    // over the right end, from row y + 3 up to row y, and is outlined but not filled.
    drawCommand(g, x, y, w, h, col_text(), col_white());
}

void gfx_command::draw_selected(gadget *g, int x, int y, int w, int h)
{
    drawCommand(g, x + 1, y + 1, w, h, col_selectedtext(), col_white());
}

void gfx_command::draw_locked(gadget *g, int x, int y, int w, int h) { draw_normal(g, x, y, w, h); }
void gfx_command::draw_selectedlocked(gadget *g, int x, int y, int w, int h) { draw_selected(g, x, y, w, h); }
