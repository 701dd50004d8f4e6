/* Xshadow: the drop shadow of the pop-up window (gpopup.cpp).  The shadow
 * window is a black top-level window 8 pixels larger than its target, which
 * sits in it at (0, 0); a depth-1 bounding shape keeps the area under the
 * target and a checkerboard band right of and below it.  The shape
 * extension is asked for once per process. */
#include <ketrel/Xshadow.h>

#include "core/Xwindows_internal.h"
#include "core/bounds_internal.h"
#include "core/xerrors_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gadget.h>
#include "menu/Xshadow_p.h"

#include <X11/extensions/shape.h>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// With a band of 6 inside an extra of 8, the band starts 2 pixels past the target's edge and runs
// for 6, and it starts 8 pixels in from the far corners.
constexpr int kExtra = 8;       // the shadow window's size over the target's
constexpr int kBand = 6;        // the visible band right of and below the target

// One answer is shared by every shadow in the process, and setShadowShapeQuery resets it to -1.
int do_shape = -1;              // -1 not yet asked, 1 the display shapes, 0 it does not

bool serverCanShape(Display *d)
{
    int eventBase, errorBase;
    return XShapeQueryExtension(d, &eventBase, &errorBase);
}

// canShape asks through this pointer, so setShadowShapeQuery can replace the server query.
bool (*shapeQuery)(Display *) = serverCanShape;

// Fills the shadow window black.
class shadowgadget : public gadget {
public:
    shadowgadget() { Name("shadowgadget"); }
    // Xshadow::Destroy frees the gadget first, so the destructor frees only a gadget that still
    // holds a window.
    ~shadowgadget() override
    {
        if (gg_win())
            Free();
    }
    void GExpose(XEvent *) override
    {
        if (!gg_win())
            return;
        XSetForeground(display(), gg_gc(), col_black());
        XFillRectangle(display(), gg_win(), gg_gc(), 0, 0, static_cast<unsigned>(gg_width()),
                       static_cast<unsigned>(gg_height()));
    }
    // Compressed exposes are switched on only once the base creation has succeeded; a failure
    // returns 0 with the mode unchanged.
    int Create() override
    {
        if (!gadget::Create())
            return 0;
        Mode(GM_COMPRESSEXPOSE);
        return 1;
    }
};

}  // namespace

// The mask and its context are sized to the window, so every resize drops them; wingc stays until
// freeAll.
class pXshadow {
public:
    explicit pXshadow(Xshadow *o) : owner(o) {}

    Xshadow *owner;
    Pixmap mask = 0;
    GC maskgc = nullptr;
    shadowgadget shadow;
    GC wingc = nullptr;
    Xwindows *target = nullptr;

    bool hasWindow() const { return owner->window() != 0; }
    void buildMask();
    void resize();
    void freeMask();
    void freeAll();

private:
    bool canShape();
    bool makeDrawables(Display *d, Window w, int width, int height);
    void drawMask(Display *d, int width, int height);
};

// Only the first call queries the server, and the warning is printed once until the query is
// reset.
bool pXshadow::canShape()
{
    if (do_shape < 0) {
        do_shape = shapeQuery(owner->display()) ? 1 : 0;
        if (!do_shape)
            warn_printf("no shape extension on this display", owner);
    }
    return do_shape == 1;
}

// Creates whichever of the mask, wingc and maskgc are missing, in that order, because maskgc is
// made on the mask. A failed handle is zeroed so the next call tries again.
bool pXshadow::makeDrawables(Display *d, Window w, int width, int height)
{
    kt_internal::XErrorTrap trap(d);
    if (!mask) {
        mask = XCreatePixmap(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height), 1);
        if (trap.failed()) {
            mask = 0;
            return false;
        }
    }
    if (!wingc) {
        wingc = XCreateGC(d, w, 0, nullptr);
        if (trap.failed()) {
            wingc = nullptr;
            freeMask();
            return false;
        }
    }
    if (!maskgc) {
        maskgc = XCreateGC(d, mask, 0, nullptr);
        if (trap.failed()) {
            maskgc = nullptr;
            return false;
        }
    }
    return true;
}

// The area under the target, and from row and column 8 on every other
// pixel.  A 2 x 2 stipple gives exactly the checkerboard that alternating
// dash offsets would, without depending on how a server dashes thin lines.
void pXshadow::drawMask(Display *d, int width, int height)
{
    // Pixel value 0 leaves a pixel out of the bounding shape and 1 keeps it in.
    XSetForeground(d, maskgc, 0);
    XFillRectangle(d, mask, maskgc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSetForeground(d, maskgc, 1);
    static const char checker[] = {0x01, 0x02};
    Pixmap stipple = XCreateBitmapFromData(d, mask, checker, 2, 2);
    // Example: a 100x50 target gives a 108x58 window. The stipple covers 8..107 by 8..57, and the
    // solid fill then covers 0..101 by 0..51, which overwrites the stipple where they overlap.
    // What stays checkered is columns 102..107 and rows 52..57.
    if (stipple && width > kExtra && height > kExtra) {
        XSetStipple(d, maskgc, stipple);
        // The stipple origin at (0, 0) keeps the pattern aligned with the window's origin.
        XSetTSOrigin(d, maskgc, 0, 0);
        XSetFillStyle(d, maskgc, FillStippled);
        XFillRectangle(d, mask, maskgc, kExtra, kExtra, static_cast<unsigned>(width - kExtra),
                       static_cast<unsigned>(height - kExtra));
        XSetFillStyle(d, maskgc, FillSolid);
    }
    if (stipple)
        XFreePixmap(d, stipple);
    // A window of 6 pixels or less in either direction gets no solid part.
    if (width > kBand && height > kBand)
        XFillRectangle(d, mask, maskgc, 0, 0, static_cast<unsigned>(width - kBand),
                       static_cast<unsigned>(height - kBand));
}

void pXshadow::buildMask()
{
    Display *d = owner->display();
    Window w = owner->window();
    // The sync has the server handle earlier requests before the mask's pixmap and contexts are
    // made.
    XSync(d, False);
    if (!canShape())
        return;
    int width, height;
    // This is the base class's size, the shadow window's own, which is 8 more than the target's.
    owner->Xwindows::Size(width, height);
    if (width <= 0 || height <= 0 || !makeDrawables(d, w, width, height))
        return;
    drawMask(d, width, height);
    // ShapeSet replaces the window's bounding shape with the set pixels of the mask.
    XShapeCombineMask(d, w, ShapeBounding, 0, 0, mask, ShapeSet);
    XSetForeground(d, wingc, owner->col_black());
    XFillRectangle(d, w, wingc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void pXshadow::freeMask()
{
    Display *d = owner->display();
    if (maskgc)
        XFreeGC(d, maskgc);
    if (mask)
        XFreePixmap(d, mask);
    maskgc = nullptr;
    mask = 0;
}

// Does nothing without a shadow window. The shadow gadget is resized to the full window before the
// mask is rebuilt at the new size.
void pXshadow::resize()
{
    if (!hasWindow())
        return;
    XSync(owner->display(), False);
    freeMask();
    int width, height;
    owner->Xwindows::Size(width, height);
    shadow.Resize(width, height);
    buildMask();
}

void pXshadow::freeAll()
{
    freeMask();
    if (wingc)
        XFreeGC(owner->display(), wingc);
    wingc = nullptr;
}

/* ---- Xshadow ---- */

Xshadow::Xshadow() : xshadow_private(new (std::nothrow) pXshadow(this))
{
    // Failing to allocate the private part ends the process with status 10.
    if (!xshadow_private) {
        eprintf("Out of memory, can't allocate private memory\nTerminating.");
        exit(10);
    }
    Name("Xshadow");
    xshadow_private->shadow.ParentClass(this);
}

// Destroy runs before the private part is deleted because it uses the private part.
Xshadow::~Xshadow()
{
    Destroy();
    delete xshadow_private;
}

int Xshadow::Create(Xwindows &target) { return Create(&target); }

// Returns 1 without making a window when the target is null or unmapped or the "shadow" resource
// is not TRUE in any case. After that, Move, Open, Raise and the rest act on the target directly.
// Returns 0 only when making the shadow window fails.
int Xshadow::Create(Xwindows *target)
{
    pXshadow *p = xshadow_private;
    // Destroying the old shadow first gives its previous target back to the root window.
    if (window())
        Destroy();
    p->target = target;
    const char *wanted = GetResource("shadow");
    if (!target || !target->window() || !wanted || strcasecmp(wanted, "TRUE") != 0)
        return 1;

    Display *d = display();
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, target->window(), &a))
        return 1;
    // The first Resize gives the final size; a target of 8 pixels or less
    // must still give a valid window.
    if (!Xwindows::Create(a.x, a.y, std::max(a.width - kExtra, 1), std::max(a.height - kExtra, 1)))
        return 0;
    // With override-redirect, the window manager neither places nor decorates the shadow.
    OverrideRedirect();
    BorderWidth(0);
    Xwindows::Background(col_black());

    p->shadow.Dimensions(window(), 0, 0, a.width, a.height);
    p->shadow.Create();
    p->buildMask();
    // The mask is built before the target is taken in at (0, 0), where the solid part lies under
    // it.
    XReparentWindow(d, target->window(), window(), 0, 0);
    kt_internal::windowReparented(target);
    return 1;
}

// The target goes back to the root window at the shadow's position before the shadow window is
// destroyed; otherwise, as a child, it would be destroyed with it.
void Xshadow::Destroy()
{
    pXshadow *p = xshadow_private;
    if (window()) {
        Display *d = display();
        if (p->target && p->target->window()) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, window(), &a)) {
                XReparentWindow(d, p->target->window(), rootwindow(), a.x, a.y);
                kt_internal::windowReparented(p->target);
            }
        }
        if (p->shadow.gg_win())
            p->shadow.Free();
        Xwindows::Destroy();
        p->freeAll();
    }
    p->target = nullptr;
}

// w and h are the target's size. Example: Resize(100, 50) makes the shadow window 108x58.
void Xshadow::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    pXshadow *p = xshadow_private;
    if (window())
        Xwindows::Resize(w + kExtra, h + kExtra);
    if (p->target)
        p->target->Resize(w, h);
    p->resize();
}

void Xshadow::Move(int x, int y)
{
    kt_internal::boundArguments(x, y);
    pXshadow *p = xshadow_private;
    // As a child of the shadow, the target moves with it.
    if (window())
        Xwindows::Move(x, y);
    else if (p->target)
        p->target->Move(x, y);
}

void Xshadow::Move(int x, int y, int w, int h)
{
    pXshadow *p = xshadow_private;
    if (window()) {
        Xwindows::Move(x, y, w + kExtra, h + kExtra);
        if (p->target)
            p->target->Resize(w, h);
        p->resize();
    } else if (p->target) {
        p->target->Move(x, y, w, h);
    }
}

// The shadow is mapped before the target and unmapped after it.
void Xshadow::Open()
{
    pXshadow *p = xshadow_private;
    if (window())
        Xwindows::Open();
    if (p->target)
        p->target->Open();
}

void Xshadow::OpenU()
{
    Open();
    Update();
}

void Xshadow::Close()
{
    pXshadow *p = xshadow_private;
    if (p->target)
        p->target->Close();
    if (window())
        Xwindows::Close();
}

void Xshadow::CloseU()
{
    Close();
    Update();
}

void Xshadow::Raise()
{
    pXshadow *p = xshadow_private;
    // Raising the shadow raises the target, its child, along with it.
    if (window())
        Xwindows::Raise();
    else if (p->target)
        p->target->Raise();
}

void Xshadow::Lower()
{
    pXshadow *p = xshadow_private;
    if (window())
        Xwindows::Lower();
    else if (p->target)
        p->target->Lower();
}

namespace kt_internal {

void setShadowShapeQuery(bool (*query)(Display *))
{
    shapeQuery = query ? query : serverCanShape;
    // Resetting to -1 makes the next canShape ask through the new query and warn again if the
    // answer is no.
    do_shape = -1;
}

}  // namespace kt_internal
