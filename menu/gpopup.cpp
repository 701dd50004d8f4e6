/* gpopup: the pop-up window.  An override-redirect Xwindows (with an
 * Xshadow around it) holds the gpopup's own gadget window: a title bar with
 * a close button, and the content below.  The close button and the mode
 * menu send their events here through the dispatcher's forwarding path;
 * the modal restriction is the gadget framework's IgnoreExcept level. */
#include <ketrel/gpopup.h>

#include <ketrel/Xshadow.h>
#include <ketrel/eprintf.h>
#include <ketrel/key.h>
#include "core/bounds_internal.h"
#include "gadget/holder_internal.h"
#include "gadget/limits_internal.h"
#include "menu/gpopup_internal.h"
#include <ketrel/popup.h>
#include <ketrel/win_list.h>

#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace {

// The pop-up window's gadget takes exposures (compressed), hover, motion (only the latest) and
// buttons 1 and 3. In GActivate, button 3 opens the mode menu, any other press starts a drag, and
// motion moves the drag outline.
constexpr unsigned kMode = GM_COMPRESSEXPOSE | GM_LASTMOTION | GM_HOVER | GM_MOTION | GM_BUTTON3 | GM_BUTTON1;
// The outer window selects key presses and focus changes; the focus is set on it when the pop-up
// opens.
constexpr long kWindowEvents = KeyPressMask | FocusChangeMask;
// This one value is both the toggle's id, compared with PID() in modeChosen, and the index passed
// to State() in restrictInput.
constexpr int kUnblocking = 1;              // the mode menu's toggle
// Step k lies k tenths of the way, so one pass never reaches its target. From x=0 to x=100 it
// draws 0, 10, ..., 90.
constexpr int kZoomSteps = 10;

// Set through setZoomObserver; animate calls it for each outline it draws.
void (*zoomObserver)(int, int, int, int) = nullptr;
// Read each time a closeButton is constructed or destroyed. A pop-up made before the hooks are
// filled gets no close button.
kt_internal::CloseButtonHooks closeButtonHooks;

// The title bar's close button, made and destroyed through the controls
// layer's hooks; null while they are unset.
class closeButton {
public:
    // Asks the hooks for a button labelled "-"; without a make hook the member stays null.
    closeButton() : made(closeButtonHooks.make ? closeButtonHooks.make("-") : nullptr) {}
    ~closeButton()
    {
        // Only a button the hooks made is handed back to them.
        if (made)
            closeButtonHooks.unmake(made);
    }
    // Copying would hand the same button to unmake twice.
    closeButton(const closeButton &) = delete;
    closeButton &operator=(const closeButton &) = delete;

    gadget *get() const { return made; }

private:
    gadget *const made;
};

// A rectangle in root-window coordinates: corner x, y and size w, h. Used for outlines and zoom
// steps.
struct Rect {
    int x, y, w, h;
};

}  // namespace

// The pop-up's private part. As a callable it receives the close gadget's callback (closer); as a
// gadgetHolder it is told when a held gadget is destroyed.
class pgpopup final : public callable, public kt_internal::gadgetHolder {
public:
    explicit pgpopup(gpopup *o) : owner(o) {}
    // Ends both holdings, so a gadget destroyed later does not report to this freed holder.
    ~pgpopup()
    {
        kt_internal::releaseGadget(content, this);
        kt_internal::releaseGadget(closegadget, this);
    }
    pgpopup(const pgpopup &) = delete;
    pgpopup &operator=(const pgpopup &) = delete;

    gpopup *owner;
    unsigned char flags = 0;                // bit 0 open
    gadget *content = nullptr;
    gadget *closegadget = nullptr;
    // The outer override-redirect window; the gpopup's own gadget window is created inside it,
    // filling it.
    Xwindows window;
    // Created around the outer window. The pop-up is moved, resized, opened and raised through the
    // shadow.
    Xshadow shadow;
    closeButton closebutton;
    // The button-3 menu whose only selectable item is the unblocking toggle.
    popup modemenu;
    // The XOR context for outlines on the root; made in Create, freed and reset to null in Free.
    GC outlinegc = nullptr;
    // Unset and empty differ: unset, titleHeight measures "Close" instead, and the title bar shows
    // an empty text either way.
    std::optional<std::string> title;
    // Pointer position of the drag, relative to the gadget window. The window does not move while
    // dragging, so pressx + offsetx is the outline's root x.
    int pressx = 0, pressy = 0;
    // Offset from the pointer at the press to the outer window corner on the root.
    int offsetx = 0, offsety = 0;
    // The zoom rectangle given to Open. Close zooms back to it, and finishDrag animates only when
    // zoomw > 0.
    int zoomx = 0, zoomy = 0, zoomw = 0, zoomh = 0;
    bool dragging = false;                  // the server is grabbed, an outline shown
    bool restricted = false;                // this window holds a restriction level

    static constexpr unsigned char OPEN = 0x01;

    bool isOpen() const { return flags & OPEN; }
    int titleHeight();
    Rect windowRect();
    void keepOnDisplay();
    void restrictInput();
    void liftRestriction();
    void modeChosen();
    void drawOutline(int x, int y);
    void animate(const Rect &from, const Rect &to);
    void startDrag(int x, int y);
    void finishDrag();
    void abortDrag();
    void closer(gadget *, int);

    // The content and the close gadget are the application's, held so that
    // one destroyed first is forgotten.  One call per holding: a content
    // that is its own close gadget is held twice.
    void gadgetGone(gadget *g) override
    {
        if (content == g)
            content = nullptr;
        else if (closegadget == g)
            closegadget = nullptr;
    }
};

/* ---- geometry ---- */

int pgpopup::titleHeight()
{
    // Both the title bar's height and the close button's square side.
    return owner->textheight(owner, title ? title->c_str() : "Close", owner->gg_font());
}

// The outer corner of the window on the root, and its inside size.
Rect pgpopup::windowRect()
{
    // Width and height are the gadget's, which is as large as the outer window's inside.
    Rect r{0, 0, owner->gg_width(), owner->gg_height()};
    window.Position(r.x, r.y);
    // Position reports the inside corner plus the border width once more;
    // the border is 1 pixel wide.
    r.x -= 2;
    r.y -= 2;
    return r;
}

void pgpopup::keepOnDisplay()
{
    int dw, dh;
    DisplaySize(owner->display(), dw, dh);
    Rect r = windowRect();
    // Everything that shows counts: the border, and the band of a shadow.
    int extra = 2 + (shadow.window() ? 8 : 0);
    // Only moves left or up. A window at x=900, 200 wide with a shadow, on a 1024-wide display
    // goes to 1024-200-10 = 814; a window wider than the display ends at a negative x.
    int x = r.x, y = r.y;
    if (x + r.w + extra > dw)
        x = dw - r.w - extra;
    if (y + r.h + extra > dh)
        y = dh - r.h - extra;
    // Moved even when nothing changed; the shadow carries the window.
    shadow.Move(x, y);
}

/* ---- the modal restriction ---- */

void pgpopup::restrictInput()
{
    // Held at most once, so the one IgnoreNothing in liftRestriction matches. Nothing is
    // restricted while the unblocking toggle is set.
    if (restricted || modemenu.State(kUnblocking))
        return;
    // Input goes to this window only until the restriction is lifted.
    owner->IgnoreExcept(window.window());
    restricted = true;
}

void pgpopup::liftRestriction()
{
    // Only a restriction this window took is lifted here.
    if (!restricted)
        return;
    gadget::IgnoreNothing();
    restricted = false;
}

void pgpopup::modeChosen()
{
    // Runs after the mode menu reported a choice. Only the toggle counts, and only while open. Its
    // new state decides: set lifts the restriction, cleared takes it again.
    if (!isOpen() || modemenu.PID() != kUnblocking)
        return;
    if (modemenu.State(kUnblocking))
        liftRestriction();
    else
        restrictInput();
}

/* ---- outlines on the root window ---- */

void pgpopup::drawOutline(int x, int y)
{
    Display *d = owner->display();
    Window root = owner->rootwindow();
    int w = owner->gg_width(), h = owner->gg_height();
    // Two nested rectangles, the second inset by one pixel, make a two-pixel frame. With XOR,
    // drawing the same outline again erases it.
    for (int i = 0; i < 2; i++)
        XDrawRectangle(d, root, outlinegc, x + i, y + i, static_cast<unsigned>(std::max(w - 2 * i, 0)),
                       static_cast<unsigned>(std::max(h - 2 * i, 0)));
    // The two diagonals mark the outline as the window's future place.
    XDrawLine(d, root, outlinegc, x, y, x + w, y + h);
    XDrawLine(d, root, outlinegc, x, y + h, x + w, y);
}

// Ten outlines from one rectangle towards the other, then the same ten
// again: XOR drawing erases them.
void pgpopup::animate(const Rect &from, const Rect &to)
{
    Display *d = owner->display();
    for (int pass = 0; pass < 2; pass++)
        for (int k = 0; k < kZoomSteps; k++) {
            // Products come before the division, so each step truncates only once. From w=100 to
            // w=300 the widths are 100, 120, ..., 280.
            Rect r{from.x + (to.x - from.x) * k / kZoomSteps, from.y + (to.y - from.y) * k / kZoomSteps,
                   from.w + (to.w - from.w) * k / kZoomSteps, from.h + (to.h - from.h) * k / kZoomSteps};
            // One plain rectangle per step, unlike the framed outline of a drag.
            XDrawRectangle(d, owner->rootwindow(), outlinegc, r.x, r.y, static_cast<unsigned>(std::max(r.w, 0)),
                           static_cast<unsigned>(std::max(r.h, 0)));
            // Each outline reaches the screen before the next, so the steps show one by one.
            XSync(d, False);
            if (zoomObserver)
                zoomObserver(r.x, r.y, r.w, r.h);
        }
}

/* ---- dragging ---- */

void pgpopup::startDrag(int x, int y)
{
    int wx, wy;
    window.Position(wx, wy);
    // Position gives the inside corner plus the border once more; minus 2 is the outer corner, as
    // in windowRect, taken relative to the press point.
    offsetx = wx - 2 - x;
    offsety = wy - 2 - y;
    pressx = x;
    pressy = y;
    // The server is grabbed so no other client draws over the XOR outlines, which would leave
    // stray pixels on erasing. Every path that ends a drag must ungrab.
    XGrabServer(owner->display());
    dragging = true;
    // The first outline. Each later draw at the same place erases it, so GMouseMove and finishDrag
    // redraw the old place before moving on.
    drawOutline(pressx + offsetx, pressy + offsety);
}

void pgpopup::finishDrag()
{
    int x = pressx + offsetx, y = pressy + offsety;
    // Erases the last outline before the window is moved there.
    drawOutline(x, y);
    // Only a pop-up opened with a zoom rectangle animates the move, while the server is still
    // grabbed.
    if (zoomw > 0)
        animate(windowRect(), Rect{x, y, owner->gg_width(), owner->gg_height()});
    XUngrabServer(owner->display());
    dragging = false;
    shadow.Move(x, y);
    shadow.Raise();
    XFlush(owner->display());
}

// A drag that ends other than by its release: the outline goes and, above
// all, the server is released, or every other client stays frozen.
void pgpopup::abortDrag()
{
    if (!dragging)
        return;
    // The outline is at the last drawn position; drawing it again with XOR removes it.
    drawOutline(pressx + offsetx, pressy + offsety);
    XUngrabServer(owner->display());
    dragging = false;
    XFlush(owner->display());
}

void pgpopup::closer(gadget *, int)
{
    // Closed before the owner's callback runs, so the callback finds the window closed.
    owner->Close();
    owner->CallCallback();
}

/* ---- gpopup: content, creation, freeing ---- */

gpopup::gpopup() : Ddraw(this), gpopup_private(new (std::nothrow) pgpopup(this))
{
    pgpopup *p = gpopup_private;
    if (!p)
        outOfMemory("gpopup");
    Name("gpopup");
    BorderSize(2);
    NoKeyBorder();
    p->window.Name("gpopupwindow");
    p->window.ParentClass(this);
    p->shadow.Name("gpopupshadow");
    p->shadow.ParentClass(this);
    // Set up only when the hooks made a button.
    if (gadget *close = p->closebutton.get()) {
        close->Name("gpopupclosebutton");
        close->ParentClass(this);
        close->drawflags |= DF_NOKEYBORDER;
    }
    p->modemenu.Name("gpopup_popup");
    p->modemenu.ParentClass(this);
    p->modemenu.AddHeadline("Popup mode");
    // The toggle starts cleared, so Open takes the modal restriction unless the user sets it.
    p->modemenu.AddSel("unblocking mode", nullptr, kUnblocking);
}

gpopup::~gpopup()
{
    pgpopup *p = gpopup_private;
    // Free runs only while the gadget window exists; it lifts the restriction and ungrabs a drag.
    if (gg_win())
        Free();
    // A close gadget that outlives the window must not call it any more.
    if (p->closegadget)
        p->closegadget->Callback(static_cast<void (*)(gadget *, int)>(nullptr));
    // Deleting the private part releases the held gadgets and hands the close button back to the
    // hooks.
    delete p;
}

void gpopup::Apply(gadget &g) { Apply(&g); }

void gpopup::Apply(gadget *g)
{
    pgpopup *p = gpopup_private;
    // After this the content is forgotten if it is destroyed first.
    kt_internal::keepGadget(p->content, g, p);
    // Below the pop-up's own window: the keyboard focus of the content is
    // recorded with the window that holds it.
    if (g)
        g->ParentClass(&gpopup_private->window);
    // Forces GSetLimits to take the new content's limits before the next Create.
    limits_valid = 0;
}

void gpopup::CloseGadget(gadget &g) { CloseGadget(&g); }

void gpopup::CloseGadget(gadget *g)
{
    pgpopup *p = gpopup_private;
    // The one replaced no longer closes this window.
    if (p->closegadget && p->closegadget != g)
        p->closegadget->Callback(static_cast<void (*)(gadget *, int)>(nullptr));
    // The same gadget given again keeps its callback, which is set once more below.
    kt_internal::keepGadget(p->closegadget, g, p);
    if (g)
        g->Callback(p, static_cast<void (callable::*)(gadget *, int)>(&pgpopup::closer));
}

void gpopup::Title(const char *t)
{
    // Null drops the title; titleHeight then measures "Close".
    if (t)
        gpopup_private->title = t;
    else
        gpopup_private->title.reset();
    // The title's height is part of minheight, so the limits must be recomputed.
    limits_valid = 0;
}

void gpopup::GSetLimits()
{
    pgpopup *p = gpopup_private;
    int r = RealSize(), th = p->titleHeight();
    gadget *c = p->content;
    // The content's limits come first, since the sums below read them.
    if (c)
        c->GSetLimits();
    minwidth = 2 * r + (c ? c->minwidth : 0);
    // With r=2, a title 16 high and a content at least 100x50, the minimum is 104x70.
    minheight = th + 2 * r + (c ? c->minheight : 0);
    using kt_internal::kUnlimited;
    // Without content, or with a content that grows without bound, the pop-up grows without bound
    // too.
    maxwidth = c && c->maxwidth < kUnlimited ? c->maxwidth + 2 * r : kUnlimited;
    maxheight = c && c->maxheight < kUnlimited ? c->maxheight + 2 * r + th : kUnlimited;
    limits_valid = 1;
}

int gpopup::Create()
{
    pgpopup *p = gpopup_private;
    // Creating an existing window is a no-op that reports success.
    if (gg_win())
        return 1;
    Display *d = display();
    // No window without content or display; Open then does nothing.
    if (!p->content || !d)
        return 0;
    if (!limits_valid)
        GSetLimits();
    // Created at the minimum size; Open resizes it by its percentage.
    int w = minwidth, h = minheight, r = RealSize(), th = p->titleHeight();

    // Placed at the origin; Open moves it through the shadow.
    if (!p->window.Create(0, 0, w, h))
        return 0;
    // Override-redirect keeps the window manager from framing or placing it; the 1-pixel border is
    // the one windowRect subtracts.
    p->window.OverrideRedirect();
    p->window.SaveUnder();
    p->window.BorderWidth(1);
    p->window.Background(col_background());
    p->window.Event(kWindowEvents);
    p->shadow.Create(&p->window);

    // The body is wider or taller than a content that stops growing, and
    // nothing but the window's background paints what the content leaves.
    Background(col_background());
    Dimensions(p->window.window(), 0, 0, w, h);
    // On failure the shadow and window go too, so a later Create starts from nothing.
    if (!gadget::Create()) {
        p->shadow.Destroy();
        p->window.Destroy();
        return 0;
    }
    Mode(kMode);

    // The content fills the body below the title bar, r pixels in from each edge. With w=104,
    // h=70, r=2, th=16 it sits at 2,18 and is 100x50.
    p->content->Dimensions(gg_win(), r, th + r, w - 2 * r, h - 2 * r - th);
    p->content->Create();

    if (gadget *close = p->closebutton.get()) {
        // A th-square in the top-left corner; the title text is drawn to its right.
        close->Dimensions(gg_win(), 0, 0, th, th);
        close->Create();
        // Its events pass through this gadget, which forwards them (pathchild) and closes on its
        // notification in GSelected.
        close->SendEventTo(this);
        close->MCursor(XC_arrow);
        close->ApplyXKey(XK_Escape, 0);
    }

    XGCValues v;
    v.function = GXxor;
    // XOR against black^white turns black into white and back, on just the bits that differ
    // between them.
    v.plane_mask = BlackPixel(d, screen()) ^ WhitePixel(d, screen());
    v.foreground = ~0UL;
    // IncludeInferiors lets outlines on the root show over other windows.
    v.subwindow_mode = IncludeInferiors;
    p->outlinegc = XCreateGC(d, gg_win(), GCFunction | GCPlaneMask | GCForeground | GCSubwindowMode, &v);

    if (gadget *close = p->closebutton.get())
        p->window.Keyclass()->SendSelectTo(XK_Escape, 0, close);

    // The mode menu lives in the gadget window; its size here is a placeholder, and its events
    // come here too.
    p->modemenu.Dimensions(gg_win(), 0, 0, 10, 10);
    p->modemenu.SendEventTo(this);
    p->modemenu.Create();
    return 1;
}

void gpopup::Free()
{
    pgpopup *p = gpopup_private;
    // Closing first lifts the restriction and ends a drag.
    Close();
    p->abortDrag();
    // The children are freed before the gadget window that holds them.
    if (p->content && p->content->gg_win())
        p->content->Free();
    if (p->modemenu.gg_win())
        p->modemenu.Free();
    gadget *close = p->closebutton.get();
    if (close && close->gg_win())
        close->Free();
    if (p->outlinegc)
        XFreeGC(display(), p->outlinegc);
    // Reset so a second Free does not free the context again.
    p->outlinegc = nullptr;
    gadget::Free();
    // The shadow goes first, then the outer window it was made around.
    p->shadow.Destroy();
    p->window.Destroy();
}

void gpopup::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    pgpopup *p = gpopup_private;
    gadget::Resize(w, h);
    int r = RealSize();
    if (p->content)
        p->content->Resize(w - 2 * r, h - 2 * r - p->titleHeight());
}

void gpopup::Lock()
{
    // Outer first on locking, content first on unlocking: the two mirror each other.
    gadget::Lock();
    if (gpopup_private->content)
        gpopup_private->content->Lock();
}

void gpopup::Unlock()
{
    if (gpopup_private->content)
        gpopup_private->content->Unlock();
    gadget::Unlock();
}

void gpopup::Block(int n)
{
    // Content first on blocking, outer first on unblocking.
    if (gpopup_private->content)
        gpopup_private->content->Block(n);
    gadget::Block(n);
}

void gpopup::Unblock(int n)
{
    gadget::Unblock(n);
    if (gpopup_private->content)
        gpopup_private->content->Unblock(n);
}

/* ---- opening and closing ---- */

void gpopup::Open(int percent) { Open(percent, 0, 0, 0, 0); }

void gpopup::Open(int x, int y, int percent) { Open(x, y, percent, 0, 0, 0, 0); }

void gpopup::Open(int x, int y, int percent, int zx, int zy, int zw, int zh)
{
    // Created first, so the shadow exists before it is moved.
    if (!Create())
        return;
    gpopup_private->shadow.Move(x, y);
    Open(percent, zx, zy, zw, zh);
}

void gpopup::Open(int percent, int zx, int zy, int zw, int zh)
{
    pgpopup *p = gpopup_private;
    if (!Create())
        return;
    // An open pop-up is only raised; its size and zoom rectangle stay as they were.
    if (p->isOpen()) {
        p->shadow.Raise();
        return;
    }
    p->flags |= pgpopup::OPEN;
    // Never below the minimum size: the content would not fit.
    percent = std::max(percent, 0);
    // percent enlarges the minimum size: 50 turns 200x100 into 300x150.
    int w = minwidth + minwidth * percent / 100, h = minheight + minheight * percent / 100;
    p->shadow.Resize(w, h);
    Resize(w, h);
    XFlush(display());
    p->keepOnDisplay();

    // Kept for Close's zoom back and for finishDrag.
    p->zoomx = zx;
    p->zoomy = zy;
    p->zoomw = zw;
    p->zoomh = zh;
    // The zoom runs before the window is mapped, from the given rectangle to the window's place.
    if (zw > 0)
        p->animate(Rect{zx, zy, zw, zh}, p->windowRect());

    p->shadow.Open();
    p->restrictInput();
    p->shadow.Raise();
    // The focus goes to the window so its keys, such as Escape, arrive here.
    XSetInputFocus(display(), p->window.window(), RevertToPointerRoot, CurrentTime);
    if (p->closegadget)
        p->closegadget->ActivateKey();
    XFlush(display());
}

void gpopup::Close()
{
    pgpopup *p = gpopup_private;
    if (!p->isOpen())
        return;
    // A running drag is aborted first: it holds the server grab.
    p->abortDrag();
    p->modemenu.Close();
    // The restriction is lifted before the window disappears.
    p->liftRestriction();
    // Read before CloseU, while the window is still placed.
    Rect at = p->windowRect();
    p->shadow.CloseU();
    p->flags &= ~pgpopup::OPEN;
    if (p->zoomw > 0)
        p->animate(at, Rect{p->zoomx, p->zoomy, p->zoomw, p->zoomh});
}

// Returns -1 when open, 0 when closed.
int gpopup::GPopupOpen() { return gpopup_private->isOpen() ? -1 : 0; }

/* ---- events ---- */

void gpopup::GExpose(XEvent *ev)
{
    pgpopup *p = gpopup_private;
    // Exposures of the forwarding gadgets arrive here with their event.
    if (pathchild && ev) {
        pathchild->GExpose(ev);
        return;
    }
    if (!gg_win())
        return;
    int w = gg_width(), h = gg_height(), th = p->titleHeight();
    // Raised fill for the title bar right of the close button; a raised frame for the body.
    borderUpFill(this, th, 0, w - th, th);
    borderUp(this, 0, th, w, h - th);
    bordertext(this, th, 0, w - th, th, p->title ? p->title->c_str() : "", ALIGN_CENTRED, gg_font());
    // Raised on every exposure, so the pop-up stays above windows that uncover it.
    p->shadow.Raise();
}

void gpopup::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    pgpopup *p = gpopup_private;
    // While the mode menu is open it takes the press; otherwise a forwarding child does. The
    // pop-up's own presses go to GActivate.
    if (p->modemenu.PopupOpen())
        p->modemenu.GActionPress(x, y, xroot, yroot, state, button, type);
    else if (pathchild)
        pathchild->GActionPress(x, y, xroot, yroot, state, button, type);
}

void gpopup::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    pgpopup *p = gpopup_private;
    if (p->modemenu.PopupOpen())
        p->modemenu.GActionRelease(x, y, xroot, yroot, state, button, type);
    else if (pathchild)
        pathchild->GActionRelease(x, y, xroot, yroot, state, button, type);
}

int gpopup::GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button)
{
    pgpopup *p = gpopup_private;
    // The mode menu comes first, then the forwarding child; only motion that neither takes moves a
    // drag's outline.
    if (p->modemenu.PopupOpen())
        return p->modemenu.GMouseMove(x, y, xroot, yroot, state, button);
    if (pathchild)
        return pathchild->GMouseMove(x, y, xroot, yroot, state, button);
    if (p->dragging) {
        // Erase at the old position, then draw at the new.
        p->drawOutline(p->pressx + p->offsetx, p->pressy + p->offsety);
        p->pressx = x;
        p->pressy = y;
        p->drawOutline(p->pressx + p->offsetx, p->pressy + p->offsety);
    }
    return 0;
}

int gpopup::GActivate(XEvent *ev, int type)
{
    pgpopup *p = gpopup_private;
    if (p->modemenu.PopupOpen())
        return p->modemenu.GActivate(ev, type) & GR_ACCEPTED;
    if (pathchild)
        return pathchild->GActivate(ev, type);
    if (type == GT_MOUSE && ev && ev->type == ButtonPress) {
        // A new press aborts any drag still running before it opens the menu or starts another.
        p->abortDrag();
        if (ev->xbutton.button == Button3)
            p->modemenu.Open(ev->xbutton.x_root, ev->xbutton.y_root, 0);
        else
            p->startDrag(ev->xbutton.x, ev->xbutton.y);
        return GR_ACCEPTED;
    }
    // Keys, focus changes and ticks end a drag too; while open, the focus goes back to the gadget
    // window.
    p->abortDrag();
    if (p->isOpen())
        XSetInputFocus(display(), gg_win(), RevertToPointerRoot, CurrentTime);
    return GR_ACCEPTED;
}

int gpopup::GSelected(XEvent *ev, int type, int inside)
{
    pgpopup *p = gpopup_private;
    // The mode menu's choices are handled here and never reported.
    if (p->modemenu.PopupOpen() || pathchild == &p->modemenu) {
        if (p->modemenu.GSelected(ev, type, inside))
            p->modeChosen();
        return 0;
    }
    if (pathchild) {
        int result = pathchild->GSelected(ev, type, inside);
        // Only the close button's notification closes the window. The held close gadget acts
        // through closer instead.
        if (pathchild == p->closebutton.get() && (result & GR_NOTIFY))
            Close();
        return 0;
    }
    // Only a mouse release ends a drag; the window then moves to the outline.
    if (type == GT_MOUSE && p->dragging)
        p->finishDrag();
    return 0;
}

namespace kt_internal {

void setZoomObserver(void (*observer)(int, int, int, int)) { zoomObserver = observer; }

CloseButtonHooks setCloseButtonHooks(const CloseButtonHooks &hooks)
{
    // Returns the hooks it replaces.
    return std::exchange(closeButtonHooks, hooks);
}

}  // namespace kt_internal
