/* graphic: the drawing canvas.  Its pixmap and canvas GC are made after the
 * window (Create) and released before it (Free); drawing goes into the
 * pixmap, and Draw or an exposure copies it inside the sunken border drawn
 * through Ddraw.  It takes no input. */
#include <ketrel/graphic.h>

#include "core/textdraw_internal.h"
#include "core/xerrors_internal.h"

#include <ketrel/Xdisplay.h>
#include <ketrel/eprintf.h>

#include <cstring>
#include <new>

// Owns the pixmap and the canvas GC and releases them exactly once, on the
// connection they were made on.
class pgraphic {
public:
    // Keeps the gadget only to reach its font and colours; the pixmap, the GC and the connection
    // they were made on are held here.
    explicit pgraphic(graphic *o) : owner(o) {}
    ~pgraphic() { release(); }

    // Frees the pixmap and GC only when they were made on the display that g_display() returns
    // now; otherwise it drops the handles without freeing them. Either way every field is reset,
    // so a second call does nothing.
    void release()
    {
        if (made_on && made_on == g_display()) {
            if (canvasgc)
                XFreeGC(made_on, canvasgc);
            if (pixmap)
                XFreePixmap(made_on, pixmap);
        }
        canvasgc = nullptr;
        pixmap = 0;
        made_on = nullptr;
    }
    // All three are set only by a successful CreatePixmap, so every drawing call below does
    // nothing before it or after release.
    bool drawable() const { return made_on && pixmap && canvasgc; }

    graphic *owner;
    Pixmap pixmap = 0;
    // Set by Size alone; the pixmap keeps its old extent until CreatePixmap runs again, though
    // GSetLimits uses the new values at once.
    int width = 0, height = 0;
    unsigned long color = 0;
    GC canvasgc = nullptr;
    Display *made_on = nullptr;
};

graphic::graphic() : Ddraw(this), graphic_private(new (std::nothrow) pgraphic(this))
{
    if (!graphic_private)
        outOfMemory("graphic");
    Name("graphic");
    BorderSize(1);
}

graphic::~graphic()
{
    if (win)
        Free();
    delete graphic_private;
}

void graphic::Size(int w, int h)
{
    graphic_private->width = w;
    graphic_private->height = h;
}

int graphic::CreatePixmap()
{
    Display *d = display();
    if (!d)
        return 0;
    // Uses the default depth of the display's default screen, on which rootwindow() is assumed to
    // lie.
    return CreatePixmap(DefaultDepth(d, DefaultScreen(d)));
}

int graphic::CreatePixmap(int depth)
{
    pgraphic *p = graphic_private;
    Display *d = display();
    // Releasing first means a failed call leaves no canvas behind, and a repeated call replaces
    // the old pixmap instead of leaking it.
    p->release();
    // A pixmap of no extent is a protocol error, not an empty picture.
    if (!d || p->width <= 0 || p->height <= 0 || depth <= 0)
        return 0;
    // Catches a protocol error from XCreatePixmap; when the trap reports failure the call returns
    // 0 and holds nothing.
    kt_internal::XErrorTrap trap(d);
    Pixmap pix = XCreatePixmap(d, rootwindow(), static_cast<unsigned>(p->width),
                               static_cast<unsigned>(p->height), static_cast<unsigned>(depth));
    if (trap.failed())
        return 0;
    p->pixmap = pix;
    p->canvasgc = XCreateGC(d, pix, 0, nullptr);
    p->made_on = d;
    // Strings are measured in the gadget's font, so they are drawn in it.
    if (XFontStruct *f = gg_font())
        XSetFont(d, p->canvasgc, f->fid);
    // Clear fills with the current foreground, so setting white first makes a new canvas start
    // white; the pen stays white afterwards.
    p->color = col_white();
    XSetForeground(d, p->canvasgc, p->color);
    Clear();
    return 1;
}

Pixmap graphic::pixmap() { return graphic_private->pixmap; }
GC graphic::gc() { return graphic_private->canvasgc; }

int graphic::Create()
{
    if (win)
        return 1;
    Background(col_background());
    // Without an earlier Size the extent is 0 by 0, CreatePixmap fails and Create frees the new
    // window again and returns 0.
    if (!gadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE);
    if (!CreatePixmap()) {
        Free();
        return 0;
    }
    return 1;
}

void graphic::Free()
{
    // The canvas goes first, while the gadget's display is still there to free it on.
    graphic_private->release();
    gadget::Free();
}

void graphic::Foreground(int pixel)
{
    pgraphic *p = graphic_private;
    if (!p->drawable())
        return;
    // Going through unsigned keeps a pixel of -1 as 0xFFFFFFFF instead of sign-extending it to 64
    // bits.
    p->color = static_cast<unsigned long>(static_cast<unsigned>(pixel));
    XSetForeground(p->made_on, p->canvasgc, p->color);
}

void graphic::Line(int x1, int y1, int x2, int y2)
{
    pgraphic *p = graphic_private;
    if (p->drawable())
        XDrawLine(p->made_on, p->pixmap, p->canvasgc, x1, y1, x2, y2);
}

void graphic::FillRectangle(int x, int y, int width, int height)
{
    pgraphic *p = graphic_private;
    // Non-positive sizes are skipped because the unsigned casts would turn them into huge extents.
    if (p->drawable() && width > 0 && height > 0)
        XFillRectangle(p->made_on, p->pixmap, p->canvasgc, x, y, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
}

void graphic::DrawString(int x, int y, const char *s)
{
    pgraphic *p = graphic_private;
    if (p->drawable() && s && *s)
        kt_internal::drawText(p->made_on, p->pixmap, p->canvasgc, gg_font(), x, y, s, static_cast<long>(strlen(s)), false,
                              0, p->width);
}

// Fills with the current foreground, not white: after Foreground(p) a Clear paints the whole
// canvas in p.
void graphic::Clear()
{
    pgraphic *p = graphic_private;
    if (p->drawable())
        XFillRectangle(p->made_on, p->pixmap, p->canvasgc, 0, 0, static_cast<unsigned>(p->width),
                       static_cast<unsigned>(p->height));
}

XFontStruct *graphic::Font(const char *name)
{
    pgraphic *p = graphic_private;
    // Without a canvas yet, the new font still reaches the GC later, because CreatePixmap sets
    // gg_font() on it.
    XFontStruct *f = gadget::Font(name);
    if (f && p->drawable())
        XSetFont(p->made_on, p->canvasgc, f->fid);
    return f;
}

// Returns the pixel width from XTextExtents' overall box, or 0 when there is no font or no string.
int graphic::StringLength(const char *s)
{
    XFontStruct *f = gg_font();
    if (!f || !s)
        return 0;
    int direction = 0, ascent = 0, descent = 0;
    XCharStruct overall;
    memset(&overall, 0, sizeof overall);
    XTextExtents(f, s, static_cast<int>(strlen(s)), &direction, &ascent, &descent, &overall);
    return overall.width;
}

int graphic::FontHeight()
{
    XFontStruct *f = gg_font();
    return f ? f->ascent + f->descent : 0;
}

int graphic::FontAscent()
{
    XFontStruct *f = gg_font();
    return f ? f->ascent : 0;
}

void graphic::Draw()
{
    pgraphic *p = graphic_private;
    if (!win || !gg_gc() || !p->drawable())
        return;
    // Copies the whole pixmap, offset by the border size so it lands inside the sunken frame.
    const int rs = RealSize();
    XCopyArea(p->made_on, p->pixmap, win, gg_gc(), 0, 0, static_cast<unsigned>(p->width),
              static_cast<unsigned>(p->height), rs, rs);
}

void graphic::GSetLimits()
{
    const int rs = RealSize();
    // The gadget is exactly the canvas plus the border: Size(100, 50) with a border of 1 gives 102
    // by 52 as both minimum and maximum.
    minwidth = maxwidth = graphic_private->width + 2 * rs;
    minheight = maxheight = graphic_private->height + 2 * rs;
    gadget::GSetLimits();
}

void graphic::GExpose(XEvent *ev)
{
    // Skips the exposures that Draw's XCopyArea can cause, so a copy does not trigger another
    // copy.
    if (ev && (ev->type == GraphicsExpose || ev->type == NoExpose))
        return;
    if (!win)
        return;
    borderDownFill(this, 0, 0, gg_width(), gg_height());
    Draw();
}

// No input is handled: presses and releases draw nothing, and activation and selection both answer
// 0.
void graphic::GActionPress(int, int, int, int, unsigned, int, int) {}
void graphic::GActionRelease(int, int, int, int, unsigned, int, int) {}
int graphic::GActivate(XEvent *, int) { return 0; }
int graphic::GSelected(XEvent *, int, int) { return 0; }
