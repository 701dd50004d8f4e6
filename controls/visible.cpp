/* visible: the scrolled view.  Two scroll bars, the zoom slider and the
 * view area are children held by value that forward their events here, so
 * the dispatcher (gadget_events.cpp) calls the view's handlers with the
 * child as pathchild; the view hands them on and moves the applied gadget's
 * window inside the view area to the bars' positions, leaving it to the
 * server to shift the pixels.  The frame is drawn through Ddraw. */
#include <ketrel/visible.h>

#include <ketrel/eprintf.h>
#include "core/bounds_internal.h"
#include "gadget/holder_internal.h"
#include "gadget/member_events_internal.h"
#include <ketrel/scroller.h>
#include <ketrel/slider.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <vector>

namespace {

constexpr unsigned kFocusMode = GM_COMPRESSEXPOSE | GM_FOCUS;
constexpr unsigned kPassiveMode = GM_COMPRESSEXPOSE;
constexpr int kBar = 18;                        // the room a scroll bar takes
constexpr int kZoomSteps = 25;                  // slider steps per unit of the zoom factor
// Window sizes and positions are 16-bit on the wire: a content larger than
// this would be moved to a wrapped-around place, and the bars would scroll
// to where nothing can be shown.  A gadget draws in its own window, so
// what lies beyond this size cannot be shown whatever its place.
constexpr int kMaxContent = 32767;

}  // namespace

void scale_txt(int value, char *text, int size)
{
    if (text && size > 0)
        snprintf(text, static_cast<size_t>(size), "%1.2f", static_cast<double>(value) / kZoomSteps + 1);
}

// The applied gadget and those applied before it, hidden but still
// created in the view area, are the application's: held, so that one
// destroyed before the view is forgotten here.
class pvisible final : public kt_internal::gadgetHolder {
public:
    explicit pvisible(visible *o) : owner(o)
    {
        for (gadget *child : {static_cast<gadget *>(&hbar), static_cast<gadget *>(&vbar),
                              static_cast<gadget *>(&zoom), &area})
            child->ParentClass(o);
        // The view shows the keyboard focus for all of them.
        hbar.drawflags |= DF_NOKEYBORDER;
        vbar.drawflags |= DF_NOKEYBORDER;
        zoom.drawflags |= DF_NOKEYBORDER;
    }
    ~pvisible()
    {
        kt_internal::releaseGadget(applied, this);
        for (gadget *g : hidden)
            kt_internal::releaseGadget(g, this);
    }
    pvisible(const pvisible &) = delete;
    pvisible &operator=(const pvisible &) = delete;

    enum : unsigned char { HBAR = 0x01, VBAR = 0x02 };

    // The bars and the slider handle their own events; the area is the view's.
    gadget *routed() { return kt_internal::routedMember(owner, {&hbar, &vbar, &zoom}); }

    visible *owner;
    gadget *applied = nullptr;
    // Applied before and hidden: their windows are inside the view area, so
    // they go with the view's windows.
    std::vector<gadget *> hidden;
    scroller hbar;
    scroller vbar;
    slider zoom;
    gadget area;                    // the window the applied gadget lives in
    int Z = 0;                      // width the zoom slider takes; 0: no slider
    int z = 0;                      // the slider's value
    int n = 0;                      // the zoom range
    unsigned char shown = HBAR | VBAR;
    bool bordered = false;

    bool hasBar(unsigned char bar) const { return shown & bar; }
    void look();
    int zoomedSize(int x, int minimum, int maximum) const;
    int S_Width(int x) const;
    int S_Height(int x) const;
    void Resize();
    void SetProps();
    void Move();
    void setBar(scroller &bar, unsigned char flag, bool show);
    void placeApplied(gadget *g, bool measure);
    void frame(int &x, int &y, int &w, int &h) const;
    int key(XEvent *ev);
    void takeZoom(int value);
    int childResult(gadget *child, int result);
    void show(gadget *g);
    void freeHidden();
    void gadgetGone(gadget *g) override;
};

/* ---- sizes ---- */

// The border is set once: the "bordersize" resource overrides the first
// setting only, and the limits need the same border as the creation.
void pvisible::look()
{
    if (!bordered) {
        owner->BorderSize(1);
        bordered = true;
    }
    owner->KeyBorder();
}

int pvisible::zoomedSize(int x, int minimum, int maximum) const
{
    if (!applied)
        return x;
    int v = static_cast<int>(x + static_cast<double>(x) * z / kZoomSteps);
    v = std::max(v, minimum);
    return std::min({v, maximum, kMaxContent});
}

int pvisible::S_Width(int x) const { return applied ? zoomedSize(x, applied->minwidth, applied->maxwidth) : x; }

int pvisible::S_Height(int x) const { return applied ? zoomedSize(x, applied->minheight, applied->maxheight) : x; }

/* ---- scroll bars and the applied gadget ---- */

void pvisible::setBar(scroller &bar, unsigned char flag, bool show)
{
    Display *d = owner->display();
    if (bar.gg_win()) {
        if (show)
            XMapWindow(d, bar.gg_win());
        else
            XUnmapWindow(d, bar.gg_win());
    }
    if (show)
        shown |= flag;
    else
        shown &= static_cast<unsigned char>(~flag);
    XClearWindow(d, owner->win);
}

// Decides which bars the applied gadget needs at its zoomed size.  A bar
// takes room from the other direction, so taking one in can bring in the
// other; the content is then zoomed from the room that is left, so that it
// stays the zoom factor times the view.
void pvisible::Resize()
{
    if (!owner->win)
        return;
    const int RS = owner->RealSize(), W = owner->width, H = owner->height;
    int vw = W - 2 * RS - Z - 3, vh = H - 2 * RS - 3;
    int cw = S_Width(vw);
    const int ch = S_Height(vh);
    if (ch > vh) {
        vw -= kBar;
        if (!hasBar(VBAR)) {
            setBar(vbar, VBAR, true);
            hbar.Resize(W - Z - RS - kBar, 19 - RS);
        }
        cw = S_Width(vw);
    } else if (hasBar(VBAR)) {
        setBar(vbar, VBAR, false);
        hbar.Resize(W - Z - RS, 19 - RS);
    }
    int ch2 = ch;
    if (cw > vw) {
        vh -= kBar;
        if (!hasBar(HBAR)) {
            setBar(hbar, HBAR, true);
            vbar.Resize(19 - RS, H - RS - kBar);
        }
        ch2 = S_Height(vh);
    } else if (hasBar(HBAR)) {
        setBar(hbar, HBAR, false);
        vbar.Resize(19 - RS, H - RS);
    }
    if (ch2 > vh && !hasBar(VBAR)) {
        vw -= kBar;
        setBar(vbar, VBAR, true);
        hbar.Resize(W - Z - RS - kBar, 19 - RS);
        cw = S_Width(vw);
    }
    // A view squeezed below its minimum still gives every window a pixel.
    if (applied)
        applied->Resize(std::max(cw, 1), std::max(ch2, 1));
    area.Resize(std::max(vw, 1), std::max(vh, 1));

    gadget *saved = owner->pathchild;
    owner->pathchild = nullptr;
    owner->GExpose(nullptr);
    owner->pathchild = saved;
    owner->Mode(shown == 0 && Z == 0 ? kPassiveMode : kFocusMode);
}

void pvisible::SetProps()
{
    if (!applied) {
        for (scroller *bar : {&hbar, &vbar}) {
            bar->Items(0);
            bar->Visible(1);
        }
        return;
    }
    hbar.Items(applied->width);
    hbar.Visible(area.width);
    vbar.Items(applied->height);
    vbar.Visible(area.height);
    Move();
}

void pvisible::Move()
{
    if (applied)
        applied->Move(-hbar.Position(), -vbar.Position());
}

// At the top left of the view area, at the zoomed size of the room; the
// zoom needs the gadget's limits.
void pvisible::placeApplied(gadget *g, bool measure)
{
    const int RS = owner->RealSize();
    if (measure)
        g->GSetLimits();
    const int w = S_Width(owner->width - 2 * RS - Z - 21), h = S_Height(owner->height - 2 * RS - 21);
    if (g->win) {
        g->Move(0, 0);
        g->Resize(w, h);
        XMapRaised(owner->display(), g->win);
        return;
    }
    g->Dimensions(area.win, 0, 0, w, h);
    if (!g->Create())
        error_printf("Can't create applyed object!\n", owner);
}

// g becomes the applied gadget, and the one before it, when it has a
// window, stays held among the hidden ones.
void pvisible::show(gadget *g)
{
    if (g == applied)
        return;
    auto at = std::find(hidden.begin(), hidden.end(), g);
    if (at != hidden.end())
        hidden.erase(at);
    else
        kt_internal::holdGadget(g, this);
    if (applied && applied->win && owner->win)
        hidden.push_back(applied);
    else
        kt_internal::releaseGadget(applied, this);
    applied = g;
}

void pvisible::freeHidden()
{
    for (gadget *g : hidden) {
        g->Free();
        kt_internal::releaseGadget(g, this);
    }
    hidden.clear();
}

void pvisible::gadgetGone(gadget *g)
{
    if (g == applied) {
        applied = nullptr;
        return;
    }
    auto at = std::find(hidden.begin(), hidden.end(), g);
    if (at != hidden.end())
        hidden.erase(at);
}

/* ---- events ---- */

void pvisible::frame(int &x, int &y, int &w, int &h) const
{
    x = Z;
    y = 0;
    w = owner->width - Z - 1 - (hasBar(VBAR) ? kBar : 0);
    h = owner->height - 1 - (hasBar(HBAR) ? kBar : 0);
}

int pvisible::key(XEvent *ev)
{
    if (!ev || ev->type != KeyPress)
        return 0;
    char text[5];
    KeySym sym = NoSymbol;
    const int len = XLookupString(&ev->xkey, text, sizeof text, &sym, nullptr);
    switch (sym) {
    case XK_Home:
        hbar.Position(0);
        vbar.Position(0);
        break;
    case XK_End:
        // The bars stop at the far edge.
        vbar.Position(applied ? applied->height : 0);
        hbar.Position(applied ? applied->width : 0);
        break;
    case XK_Left:
        hbar.Position(hbar.Position() - 1);
        break;
    case XK_Right:
        hbar.Position(hbar.Position() + 1);
        break;
    case XK_Up:
        vbar.Position(vbar.Position() - 1);
        break;
    case XK_Down:
        vbar.Position(vbar.Position() + 1);
        break;
    default:
        if (len == 1 && (text[0] == '+' || text[0] == '-')) {
            if (Z)
                takeZoom(zoom.Value() + (text[0] == '+' ? 1 : -1));
        } else {
            owner->DefaultKeyHandler(ev);
        }
        return 0;
    }
    Move();
    return GR_ACCEPTED;
}

void pvisible::takeZoom(int value)
{
    zoom.Value(value);
    z = zoom.Value();
    Resize();
    SetProps();
}

// What the view makes of a child's answer: the bars move the applied
// gadget, the slider zooms it.
int pvisible::childResult(gadget *child, int result)
{
    if (child == &hbar || child == &vbar) {
        if (result & GR_SELECTED)
            Move();
        return 0;
    }
    if (child == &zoom) {
        if ((result & GR_SELECTED) && zoom.Value() != z)
            takeZoom(zoom.Value());
        return 0;
    }
    error_printf("How happed this call??\n", owner);
    return result & GR_SELECTED;
}

/* ---- visible ---- */

visible::visible() : Ddraw(this), visible_private(new (std::nothrow) pvisible(this))
{
    if (!visible_private)
        outOfMemory("visible");
    Name("visible");
}

visible::~visible()
{
    if (win)
        Free();
    delete visible_private;
}

void visible::Apply(gadget *g)
{
    pvisible *p = visible_private;
    if (p->applied && win && p->applied->win)
        XUnmapWindow(display(), p->applied->win);
    p->show(g);
    if (g) {
        g->ParentClass(this);
        if (!win)
            return;
        p->placeApplied(g, !g->win);
    }
    if (win) {
        p->Resize();
        p->SetProps();
    }
}

void visible::Apply(gadget &g) { Apply(&g); }

void visible::Zoom(int range)
{
    if (win)
        return;
    visible_private->Z = 1;
    visible_private->n = kt_internal::boundedArgument(range);
}

void visible::GSetLimits()
{
    pvisible *p = visible_private;
    limits_valid = 1;
    p->look();
    const int RS = RealSize();
    if (p->Z) {
        p->zoom.CopyFont(this);
        p->zoom.GSetLimits();
        p->Z = p->zoom.minwidth - RS + 2;
    }
    if (p->applied)
        p->applied->GSetLimits();
    minwidth = 2 * RS + p->Z + 42;
    minheight = 2 * RS + 42;
}

int visible::Create()
{
    if (win)
        return 1;
    pvisible *p = visible_private;
    gadget::Background(col_background());
    p->look();
    if (!gadget::Create())
        return 0;
    Mode(kFocusMode);
    const int RS = RealSize(), W = width, H = height;

    if (p->Z) {
        p->zoom.Vert();
        // Without a limits computation the slider's width is not known yet.
        if (!limits_valid) {
            p->zoom.CopyFont(this);
            p->zoom.GSetLimits();
            p->Z = p->zoom.minwidth - RS + 2;
        }
        p->zoom.Dimensions(win, RS - 1, RS - 1, p->Z - RS, H - 2 * RS + 2);
        p->zoom.MinValue(0);
        p->zoom.MaxValue(10 * p->n);
        p->zoom.Value(0);
        p->z = 0;
        p->zoom.TextCallback(scale_txt);
        if (!p->zoom.Create())
            eprintf("No scale slider!\n");
        else
            p->zoom.SendEventTo(this);
    }
    const int Z = p->Z;

    p->hbar.Horiz();
    p->hbar.Dimensions(win, RS + Z - 1, H - kBar, W - Z - RS - 17, 19 - RS);
    if (!p->hbar.Create())
        error_printf("No horiz scroller!\n", this);
    else
        p->hbar.SendEventTo(this);

    p->vbar.Vert();
    p->vbar.Dimensions(win, W - kBar, RS - 1, 19 - RS, H - RS - kBar);
    if (!p->vbar.Create())
        error_printf("No vert scroller!\n", this);
    else
        p->vbar.SendEventTo(this);

    p->area.Dimensions(win, RS + Z + 1, RS + 1, W - 2 * RS - Z - 21, H - 2 * RS - 21);
    p->area.Background(col_background());
    if (p->area.Create()) {
        p->area.Mode(0u);
        p->area.SendEventTo(this);
    }

    if (p->applied)
        p->placeApplied(p->applied, !limits_valid);
    p->Resize();
    p->SetProps();
    return 1;
}

void visible::Free()
{
    pvisible *p = visible_private;
    if (p->applied)
        p->applied->Free();
    p->freeHidden();
    p->area.Free();
    p->hbar.Free();
    p->vbar.Free();
    if (p->Z)
        p->zoom.Free();
    gadget::Free();
}

void visible::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    pvisible *p = visible_private;
    gadget::Resize(w, h);
    const int RS = RealSize(), Z = p->Z;
    p->hbar.Move(RS + Z - 1, h - kBar);
    p->vbar.Move(w - kBar, RS - 1);
    p->hbar.Resize(w - Z - RS - (p->hasBar(pvisible::VBAR) ? kBar : 0), 19 - RS);
    p->vbar.Resize(19 - RS, h - RS - (p->hasBar(pvisible::HBAR) ? kBar : 0));
    if (Z)
        p->zoom.Resize(Z - RS, h - 2 * RS + 2);
    p->Resize();
    p->SetProps();
}

void visible::GExpose(XEvent *ev)
{
    pvisible *p = visible_private;
    if (gadget *member = p->routed()) {
        member->GExpose(ev);
        return;
    }
    if (pathchild || !win)
        return;
    int x, y, w, h;
    p->frame(x, y, w, h);
    if (p->shown)
        borderDown(this, x, y, w, h);
    if (keyactive == this)
        bordermark(this, x, y, w, h);
    else
        borderunmark(this, x, y, w, h);
}

int visible::GActivate(XEvent *ev, int type)
{
    pvisible *p = visible_private;
    if (type == GT_KEY)
        return p->key(ev);
    if (gadget *member = p->routed())
        return member->GActivate(ev, type) & GR_ACCEPTED;
    ActivateKey();
    return 0;
}

int visible::GSelected(XEvent *ev, int type, int inside)
{
    pvisible *p = visible_private;
    if (type == GT_KEY)
        return GR_SELECTED;
    gadget *child = p->routed();
    if (!child)
        return 0;
    return p->childResult(child, child->GSelected(ev, type, inside));
}

int visible::GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button)
{
    pvisible *p = visible_private;
    gadget *child = p->routed();
    if (!child)
        return 0;
    return p->childResult(child, child->GMouseMove(x, y, xroot, yroot, state, button));
}

void visible::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    pvisible *p = visible_private;
    if (type == GT_FOCUS) {
        // A child that took the focus hands it to the view, which shows it.
        if (pathchild) {
            ActivateKey();
        } else {
            int fx, fy, fw, fh;
            p->frame(fx, fy, fw, fh);
            bordermark(this, fx, fy, fw, fh);
        }
        return;
    }
    if (gadget *member = p->routed())
        member->GActionPress(x, y, xroot, yroot, state, button, type);
}

void visible::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    pvisible *p = visible_private;
    if (type == GT_FOCUS) {
        if (!pathchild) {
            int fx, fy, fw, fh;
            p->frame(fx, fy, fw, fh);
            borderunmark(this, fx, fy, fw, fh);
        }
        return;
    }
    if (gadget *member = p->routed())
        member->GActionRelease(x, y, xroot, yroot, state, button, type);
}

/* ---- lock and block ---- */

void visible::Lock()
{
    pvisible *p = visible_private;
    gadget::Lock();
    p->area.Lock();
    p->hbar.Lock();
    p->vbar.Lock();
    if (p->Z)
        p->zoom.Lock();
    if (p->applied)
        p->applied->Lock();
}

void visible::Unlock()
{
    pvisible *p = visible_private;
    gadget::Unlock();
    p->area.Unlock();
    p->hbar.Unlock();
    p->vbar.Unlock();
    if (p->Z)
        p->zoom.Unlock();
    if (p->applied)
        p->applied->Unlock();
}

void visible::Block(int n)
{
    pvisible *p = visible_private;
    gadget::Block(n);
    p->area.Block(n);
    p->hbar.Block(n);
    p->vbar.Block(n);
    if (p->Z)
        p->zoom.Block(n);
    if (p->applied)
        p->applied->Block(n);
}

void visible::Unblock(int n)
{
    pvisible *p = visible_private;
    gadget::Unblock(n);
    p->area.Unblock(n);
    p->hbar.Unblock(n);
    p->vbar.Unblock(n);
    if (p->Z)
        p->zoom.Unblock(n);
    if (p->applied)
        p->applied->Unblock(n);
}
