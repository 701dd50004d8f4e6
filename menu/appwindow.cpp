/* appwindow: start-up with the command line (display, options, palette,
 * embedding, geometry), layout and creation of the content, the menu bar
 * and the extra group, re-layout on resize, closing with the stored
 * geometry; the application's event entry with close requests, blocking
 * and the wake-up message.  The busy pointer after two seconds away lives
 * in menu/busy_pointer.cpp. */
#include <ketrel/appwindow.h>

#include <ketrel/KTprogram.h>
#include <ketrel/callback.h>
#include "core/Xwindows_internal.h"
#include "core/bounds_internal.h"
#include "core/callback_internal.h"
#include "core/destroyed_windows_internal.h"
#include "core/dlist_internal.h"
#include "core/resource_internal.h"
#include "core/startup_internal.h"
#include "core/win_list_internal.h"
#include "gadget/contextmenu_internal.h"
#include "gadget/holder_internal.h"
#include "gadget/limits_internal.h"
#include "gadget/loop_internal.h"
#include <ketrel/dlist.h>
#include <ketrel/eprintf.h>
#include <ketrel/gadget.h>
#include <ketrel/group.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/menu.h>
#include "menu/appwindow_internal.h"
#include "menu/hooks_internal.h"
#include "menu/popup_p.h"
#include <ketrel/resource.h>
#include <ketrel/win_list.h>

#include <algorithm>
#include <atomic>

#include <X11/cursorfont.h>
#include <strings.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

class pappwindow final : public callable, public kt_internal::gadgetHolder {
public:
    explicit pappwindow(appwindow *o) : owner(o) {}
    pappwindow(const pappwindow &) = delete;
    pappwindow &operator=(const pappwindow &) = delete;

    appwindow *owner;
    node listnode;                      // in allapps(); data: the window while listed
    int initx = -1, inity = -1;
    int initwidth = 100, initheight = 60;
    int percent = -1;
    int placement = -1;
    int refx = 0, refy = 0, refwidth = 0, refheight = 0;
    int menuheight = 0;
    unsigned char flags = 0;            // 1 close requested, 2 extra at the right, 4 extra shown, 8 blocked
    callback closecb;
    kt_internal::callbackAdapter closeadapter;  // calls closecb's handler with its own type
    bool closeset = false;              // a close callback was given
    menu *menubar = nullptr;
    group *content = nullptr;
    group *extra = nullptr;
    appwindow *blocker = nullptr;       // the modal window that blocked this one, while it does

    enum : unsigned char { CLOSEREQUESTED = 1, EXTRARIGHT = 2, EXTRASHOWN = 4, BLOCKED = 8 };

    static pappwindow *of(appwindow *w) { return w->appwindow_private; }
    bool listed() const { return listnode.name != nullptr; }
    int closeRequest();
    void freeMembers();
    bool gone() { return kt_internal::destroyedElsewhere(owner); }
    void relayout(int W, int H);
    void place();
    void setSizeLimits();
    void *closeFromCallback(void *, void *, void *, void *)
    {
        owner->Close();
        return nullptr;
    }

    // The content, the extra group and the bar are the application's; the
    // window holds them so that one destroyed first is forgotten here.
    template <class T> void keep(T *&field, T *g) { kt_internal::keepGadget(field, g, this); }
    void gadgetGone(gadget *g) override
    {
        if (static_cast<gadget *>(menubar) == g)
            menubar = nullptr;
        else if (content == g)
            content = nullptr;
        else if (extra == g)
            extra = nullptr;
    }
};

namespace {

const char *allwname = nullptr;     // "-swallowall": the host of every window
int lastID = 0;
appwindow *lastCloseRequest = nullptr;  // the window of the last AW_CLOSEREQUEST
int blockedcount = 0;
// How many windows are listed, for WakeUp, which other threads call.
std::atomic<int> listedcount{0};

appwindow *windowOf(node *n) { return reinterpret_cast<appwindow *>(n->name); }

gadget *menuGadget(menu *m) { return m; }

bool isBlocked(appwindow *w);

// The pointer of every unblocked listed window (and `also`).
void pointerForAll(int shape, appwindow *also = nullptr)
{
    dlist &apps = allapps();
    for (node *n = apps.head; n->next; n = n->next)
        if (!isBlocked(windowOf(n)))
            windowOf(n)->MCursor(shape);
    if (also && !isBlocked(also))
        also->MCursor(shape);
}

// Whether the content's maximum is one: below "no limit", and not
// negative, which is taken as none.
bool limited(int maximum) { return maximum >= 0 && maximum < kt_internal::kUnlimited; }

// The largest width or height the X protocol has for a window.
constexpr int kLargestWindowSize = 0xffff;

// A window sized by a percentage p is the content's minimum width times p
// over this, and its minimum height times p over this.
constexpr int kWidthScale = 90;
constexpr int kHeightScale = 100;

// A size scaled by a percentage over `divisor`, computed wide: the
// percentage may come from a resource.
int scaledSize(int size, int percent, int divisor)
{
    int64_t scaled = int64_t(size) * percent / divisor;
    return static_cast<int>(std::min<int64_t>(scaled, kLargestWindowSize));
}

}  // namespace

/* ---- construction ---- */

appwindow::appwindow() : appwindow_private(new (std::nothrow) pappwindow(this))
{
    if (!appwindow_private)
        outOfMemory("appwindow");
    Name("appwindow");
}

appwindow::appwindow(const char *name) : appwindow()
{
    Name(name);
    if (!prgname)
        prgname = const_cast<char *>(name);
}

appwindow::~appwindow()
{
    Close();
    delete appwindow_private;
}

/* ---- initialisation ---- */

namespace {

// "-swallow" and "-swallowall" with their class names, removed from argv.
const char *takeSwallowOptions(int &argc, char **argv)
{
    const char *swallow = nullptr;
    for (int i = 1; i < argc;) {
        bool all = strcasecmp(argv[i], "-swallowall") == 0;
        if (!all && strcasecmp(argv[i], "-swallow") != 0) {
            i++;
            continue;
        }
        remarg(argc, argv, i);
        argc--;
        if (i < argc) {
            (all ? allwname : swallow) = argv[i];
            remarg(argc, argv, i);
            argc--;
        }
    }
    return swallow;
}

void embedInto(appwindow *w, const char *cls)
{
    if (!cls)
        return;
    if (Window host = FindWindowOnServer(w->display(), cls)) {
        XReparentWindow(w->display(), w->window(), host, 0, 0);
        kt_internal::windowReparented(w);
    }
}

void dressWindow(appwindow *w)
{
    Ketrel *program = kt_internal::programObject();
    const char *name = program && program->Name() ? program->Name() : "";
    w->Background(w->col_background());
    w->Title(name);
    w->IconTitle(name);
    w->Class(name, "Ketrel");
    w->Event(KeyPressMask | StructureNotifyMask | FocusChangeMask);
}

}  // namespace

int appwindow::Init(int &argc, char **argv, const char *basecolor)
{
    pappwindow *p = appwindow_private;
    if (!Xcolors::Init(argc, argv, basecolor))
        return 0;
    const char *swallow = takeSwallowOptions(argc, argv);
    if (!Xwindows::Create(p->initx, p->inity, p->initwidth, p->initheight))
        return 0;
    embedInto(this, allwname);
    embedInto(this, swallow);
    Geometry(argc, argv);
    dressWindow(this);
    return 1;
}

int appwindow::Init(int &argc, char **argv) { return Init(argc, argv, nullptr); }

int appwindow::Init()
{
    pappwindow *p = appwindow_private;
    p->flags &= ~pappwindow::CLOSEREQUESTED;
    if (!Xwindows::Create(p->initx, p->inity, p->initwidth, p->initheight))
        return 0;
    embedInto(this, allwname);
    dressWindow(this);
    return 1;
}

void appwindow::InitSize(int x, int y, int width, int height)
{
    pappwindow *p = appwindow_private;
    p->initx = x;
    p->inity = y;
    p->initwidth = width;
    p->initheight = height;
}

void appwindow::InitSize(int x, int y, int percent)
{
    appwindow_private->initx = x;
    appwindow_private->inity = y;
    if (percent < 0)
        percent = 0;
    appwindow_private->percent = percent > 200 ? 300 : 100 + percent;
}

void appwindow::InitSize(int percent)
{
    if (percent < 0)
        percent = 0;
    appwindow_private->percent = percent > 400 ? 500 : 100 + percent;
}

void appwindow::Adjust(int x, int y, int width, int height, int flags)
{
    pappwindow *p = appwindow_private;
    p->refx = x;
    p->refy = y;
    p->refwidth = width;
    p->refheight = height;
    p->placement = flags;
}

void appwindow::Adjust(Xwindows *w, int flags)
{
    int x, y, width, height;
    w->Position(x, y);
    w->Size(width, height);
    Adjust(x, y, width, height, flags);
}

void appwindow::Adjust(Xwindows &w, int flags) { Adjust(&w, flags); }

void appwindow::SetGroup(group *g)
{
    appwindow_private->keep(appwindow_private->content, g);
    if (g)
        g->ParentClass(this);
}

void appwindow::SetGroup(group &g) { SetGroup(&g); }

void appwindow::SetExtraGroup(group *g)
{
    appwindow_private->keep(appwindow_private->extra, g);
    if (g)
        g->ParentClass(this);
}

void appwindow::SetExtraGroup(group &g) { SetExtraGroup(&g); }

void appwindow::SetMenu(menu *m)
{
    appwindow_private->keep(appwindow_private->menubar, m);
    if (gadget *bar = menuGadget(m))
        bar->ParentClass(this);
}

void appwindow::SetMenu(menu &m) { SetMenu(&m); }

void appwindow::ExtraRight() { appwindow_private->flags |= pappwindow::EXTRARIGHT; }

void appwindow::ExtraBottom() { appwindow_private->flags &= ~pappwindow::EXTRARIGHT; }

/* ---- creation ---- */

// Minimum size from the content and the menu bar; a maximum only when the
// content has one.
void pappwindow::setSizeLimits()
{
    gadget *bar = menuGadget(menubar);
    int menuwidth = bar ? bar->gg_minwidth() : 0;
    owner->MinSize(std::max(menuwidth, content->gg_minwidth()), content->gg_minheight() + menuheight);
    if (limited(content->gg_maxwidth()) || limited(content->gg_maxheight())) {
        int w, h;
        DisplaySize(owner->display(), w, h);
        owner->MaxSize(std::min(w, content->gg_maxwidth()), std::min(h, content->gg_maxheight() + menuheight));
    }
}

void pappwindow::place()
{
    Display *d = owner->display();
    XSync(d, False);
    int x, y;
    GetPositionOnRoot(d, owner->window(), x, y);
    XWindowAttributes a;
    XGetWindowAttributes(d, owner->window(), &a);
    x += a.x;
    y += a.y;
    owner->MakeFit();
    // The size the window's own requests gave it.  A window manager takes
    // a top-level window's resizes as requests even before the window is
    // shown, and may grant them later than any query here would be
    // answered: the server would still tell the size before them, and the
    // window would be placed for a size it no longer has.
    int w, h;
    owner->Size(w, h);
    // Each direction's bits all set (AW_KEEPX, AW_KEEPY) leave it alone.
    switch (placement & AW_KEEPX) {
    case ALIGN_LEFT: x = refx; break;
    case ALIGN_HCENTRE: x = refx + (refwidth - w) / 2; break;
    case ALIGN_RIGHT: x = refx + refwidth - w; break;
    default: break;
    }
    switch (placement & AW_KEEPY) {
    case ALIGN_TOP: y = refy; break;
    case ALIGN_VCENTRE: y = refy + (refheight - h) / 2; break;
    case ALIGN_BOTTOM: y = refy + refheight - h; break;
    default: break;
    }
    owner->Move(std::max(x, 0), std::max(y, 0));
}

int appwindow::Create()
{
    pappwindow *p = appwindow_private;
    Display *d = display();
    if (!d || !window())
        return 0;
    pointerForAll(XC_watch, this);

    gadget *bar = menuGadget(p->menubar);
    if (bar) {
        bar->GSetLimits();
        p->menuheight = bar->gg_minheight();
    }
    if (!p->content) {
        fprintf(stderr, "Appwindow %s has no group - this will fail\n", FullName());
        pointerForAll(-1, this);
        return 0;
    }
    p->content->GSetLimits();
    if (p->extra)
        p->extra->GSetLimits();
    p->setSizeLimits();
    MakeFit();

    if (char *value = GetResource("percentsize"))
        p->percent = kt_internal::boundedInt(value);
    if (p->percent >= 0 && !UserSized()) {
        Resize(scaledSize(p->content->gg_minwidth(), p->percent, kWidthScale),
               scaledSize(p->content->gg_minheight() + p->menuheight, p->percent, kHeightScale));
        XSync(d, False);
        p->percent = -1;
        XFlush(d);
    }
    if (p->placement >= 0)
        p->place();

    const char *atonce = GetResource("openatonce");
    const bool openedEarly = atonce && strcasecmp(atonce, "true") == 0;
    if (openedEarly)
        Open();

    int w, h;
    Size(w, h);
    p->content->Create(window(), 0, p->menuheight, w, h - p->menuheight);
    XFlush(d);
    if (p->extra) {
        bool right = p->flags & pappwindow::EXTRARIGHT;
        p->extra->Create(window(), right ? w : 0, right ? p->menuheight : h, w, h - p->menuheight);
        if (p->extra->gg_win())
            XUnmapWindow(d, p->extra->gg_win());
        p->flags &= ~pappwindow::EXTRASHOWN;
    }
    Size(w, h);
    p->content->Resize(0, p->menuheight, w, h - p->menuheight);
    if (p->extra) {
        bool right = p->flags & pappwindow::EXTRARIGHT;
        p->extra->Resize(right ? w : 0, right ? p->menuheight : h, w, h - p->menuheight);
    }
    if (bar) {
        bar->Dimensions(window(), 0, 0, w, p->menuheight);
        bar->Create();
    }
    // Nothing has shown this window's watch yet: it is mapped with its
    // normal pointer, and the watch is never made for it.
    if (!openedEarly && !isBlocked(this))
        MCursor(MC_NORMAL);
    Open();
    if (!p->listed()) {
        p->listnode.name = reinterpret_cast<char *>(this);
        allapps().AddTail(&p->listnode);
        listedcount++;
    }
    XFlush(d);
    MakeFit();
    pointerForAll(-1, this);
    return 1;
}

/* ---- the extra group ---- */

void appwindow::ShowExtra()
{
    pappwindow *p = appwindow_private;
    if (p->flags & pappwindow::EXTRASHOWN)
        return;
    p->flags |= pappwindow::EXTRASHOWN;
    if (!p->extra || !p->content || !window() || p->gone())
        return;
    gadget *bar = menuGadget(p->menubar);
    int sumw = p->content->gg_width() + p->extra->gg_width();
    int sumh = p->content->gg_height() + p->menuheight + p->extra->gg_height();
    int menuwidth = bar ? bar->gg_minwidth() : 0;
    int x, y, w, h, dw, dh;
    Position(x, y);
    Size(w, h);
    DisplaySize(display(), dw, dh);
    if (p->extra->gg_win())
        XMapRaised(display(), p->extra->gg_win());
    if (!(p->flags & pappwindow::EXTRARIGHT)) {
        Resize(w, sumh);
        MinSize(std::max(menuwidth, p->content->gg_minwidth()),
                p->content->gg_minheight() + p->extra->gg_minheight() + p->menuheight);
        if (dh < sumh + y)
            Move(x, std::max(0, dh - sumh));
    } else {
        Resize(sumw, h);
        if (bar)
            bar->Resize(sumw, p->menuheight);
        MinSize(std::max(menuwidth, p->content->gg_minwidth() + p->extra->gg_minwidth()),
                p->content->gg_minheight() + p->menuheight);
        if (dw < sumw + x)
            Move(std::max(0, dw - sumw), y);
    }
}

void appwindow::HideExtra()
{
    pappwindow *p = appwindow_private;
    if (!(p->flags & pappwindow::EXTRASHOWN))
        return;
    p->flags &= ~pappwindow::EXTRASHOWN;
    if (!p->extra || !p->content || !window() || p->gone())
        return;
    int gw = p->content->gg_width(), gh = p->content->gg_height(), w, h;
    Size(w, h);
    if (p->extra->gg_win())
        XUnmapWindow(display(), p->extra->gg_win());
    p->setSizeLimits();
    if (!(p->flags & pappwindow::EXTRARIGHT)) {
        Resize(w, gh + p->menuheight);
    } else {
        Resize(gw, h);
        if (gadget *bar = menuGadget(p->menubar))
            bar->Resize(gw, p->menuheight);
    }
}

/* ---- re-layout after a size change ---- */

namespace {

// The extra group's share of a new total, keeping the groups' ratio; a
// difference of one pixel snaps back to the main group's size.
void split(int main, int extra, int total, int &first, int &second)
{
    second = main + extra > 0 ? ((extra * 1000) / (main + extra)) * total / 1000 : 0;
    first = total - second;
    if (abs(first - main) <= 1) {
        first = main;
        second = total - main;
    }
}

}  // namespace

// W and H: the window's new size, as its ConfigureNotify tells it.
void pappwindow::relayout(int W, int H)
{
    if (!content)
        return;
    if (!extra) {
        // The size the event carries, as with an extra group: asking the
        // server would cost a round trip per event.  A group already laid
        // out at that size (the window's own first configure) stays as it is.
        content->Resize(0, menuheight, W, H - menuheight);
    } else if (!(flags & EXTRARIGHT)) {
        int mainh = content->gg_height() + menuheight, extrah = extra->gg_height();
        int top = H, bottom = extrah;
        if (flags & EXTRASHOWN)
            split(mainh, extrah, H, top, bottom);
        content->Resize(W, top - menuheight);
        extra->Resize(0, top, W, bottom);
    } else {
        int mainw = content->gg_width(), extraw = extra->gg_width();
        int left = W, right = extraw;
        if (flags & EXTRASHOWN)
            split(mainw, extraw, W, left, right);
        content->Resize(left, H - menuheight);
        extra->Resize(left, menuheight, right, H - menuheight);
    }
    if (gadget *bar = menuGadget(menubar))
        bar->Resize(W, menuheight);
}

/* ---- closing ---- */

void appwindow::Close()
{
    pappwindow *p = appwindow_private;
    pointerForAll(XC_watch);
    bool wasListed = false;
    if (window()) {
        if (p->listed()) {
            allapps().Remove(&p->listnode);
            listedcount--;
            p->listnode.name = nullptr;
            wasListed = true;
        }
        // A window that another client destroyed has no size or place left
        // to store, nothing to unmap, and its members are freed already.
        if (p->gone())
            p->flags &= ~pappwindow::EXTRASHOWN;
        else
            HideExtra();
        XFlush(display());
        const std::string geometry = kt_internal::geometryToStore(this);
        if (!geometry.empty())
            SetResource("geometry", geometry.c_str());
        CloseU();
        p->freeMembers();
        Destroy();
    }
    p->keep(p->menubar, static_cast<menu *>(nullptr));
    p->keep(p->extra, static_cast<group *>(nullptr));
    p->keep(p->content, static_cast<group *>(nullptr));
    if (p->flags & pappwindow::BLOCKED)
        Unblock(0);
    // The windows it blocked stay blocked, but no longer for it.
    dlist &apps = allapps();
    for (node *at = apps.head; at->next; at = at->next)
        if (pappwindow::of(windowOf(at))->blocker == this)
            pappwindow::of(windowOf(at))->blocker = nullptr;
    pointerForAll(-1);
    // The last window closing ends an ordinary run; its geometry, stored
    // above, must reach the next start even if the program then ends
    // without ever freeing the library's objects.
    if (wasListed && allapps().IsEmpty())
        kt_internal::saveRunTimeResources();
}

/* ---- the event entry ---- */

namespace {

bool isBlocked(appwindow *w) { return pappwindow::of(w)->flags & pappwindow::BLOCKED; }

// AW_NOWINDOW: nothing left that could take input.
bool nothingToWaitFor()
{
    int listed = kt_internal::nodeCount(allapps());
    return listed == 0 || blockedcount >= listed;
}

// The windows whose close requests modal dialogs met in their loops and
// handed on, oldest first: the next calls of the event entry answer them.
std::vector<appwindow *> &closeRequestsOwed()
{
    static std::vector<appwindow *> owed;
    return owed;
}

// Whether a close request is owed to a window still open and not opened
// anew since (a window closed meanwhile may be gone), and no longer owed.
bool owedCloseRequest()
{
    std::vector<appwindow *> &owed = closeRequestsOwed();
    while (!owed.empty()) {
        appwindow *w = owed.front();
        owed.erase(owed.begin());
        dlist &apps = allapps();
        for (node *n = apps.head; n->next; n = n->next)
            if (windowOf(n) == w && w->CloseMe()) {
                lastCloseRequest = w;
                return true;
            }
    }
    return false;
}

// What answer() gives when the waiting calls go on waiting: no AW_ code.
constexpr int kGoOnWaiting = -2;

// One answer of the gadget loop turned into the application's result, or
// kGoOnWaiting.
int answer(int result, XEvent *ev, bool waiting)
{
    if (result == HE_IDLE)
        return AW_IDLE;
    if (result > 0) {
        lastID = result;
        return AW_SELECTED;
    }
    // The event left in the buffer: no gadget took it, or one handled it
    // without a selection (HE_NOTTAKEN, HE_HANDLED).  The windows see it.
    dlist &apps = allapps();
    if (!apps.IsEmpty()) {
        int handled = windowOf(apps.head)->HandleEvent(ev);
        if (handled == AWH_CLOSEREQUEST)
            return AW_CLOSEREQUEST;
        if (handled == AWH_WAKEUP)
            return AW_WAKEUP;
    }
    if (nothingToWaitFor())
        return AW_NOWINDOW;
    return waiting ? kGoOnWaiting : AW_NOTHING;
}

}  // namespace

kt_internal::CloseRequestsHandedOn::CloseRequestsHandedOn() { windows.swap(closeRequestsOwed()); }

kt_internal::CloseRequestsHandedOn::~CloseRequestsHandedOn()
{
    std::vector<appwindow *> &owed = closeRequestsOwed();
    owed.insert(owed.begin(), windows.begin(), windows.end());
}

void kt_internal::CloseRequestsHandedOn::keep() { windows.push_back(lastCloseRequest); }

int appwindow::NextEvent()
{
    if (owedCloseRequest())
        return AW_CLOSEREQUEST;
    XEvent ev;
    for (;;) {
        int result = answer(gadget::NextEvent(&ev), &ev, true);
        if (result != kGoOnWaiting)
            return result;
    }
}

int appwindow::TickEvent()
{
    if (owedCloseRequest())
        return AW_CLOSEREQUEST;
    XEvent ev;
    for (;;) {
        int result = answer(gadget::TickEvent(&ev), &ev, true);
        if (result != kGoOnWaiting)
            return result;
    }
}

// Each event that reaches the window level ends the call, so serving a new
// window of N gadgets takes a call per gadget (the map event of each gadget
// window).  The events stay in Xlib's queue between calls and the index the
// loop searches them by stays valid across calls (core/eventqueue.cpp):
// each call costs what it serves, not the length of the queue.
int appwindow::UpdateEvent()
{
    if (owedCloseRequest())
        return AW_CLOSEREQUEST;
    XEvent ev;
    return answer(gadget::UpdateEvent(&ev), &ev, false);
}

int appwindow::ID() { return lastID; }

int appwindow::DoubleClick() { return gadget::DoubleClick(); }

namespace {

const char kWakeUp[] = "AppWakeUp";

}  // namespace

void kt_internal::sendCloseRequest(Xwindows *w)
{
    Display *d = w->display();
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w->window();
    ev.xclient.message_type = deleteWindow;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(deleteWindow);
    XSendEvent(d, w->window(), False, KeyPressMask | LeaveWindowMask, &ev);
}

void appwindow::CloseAll()
{
    dlist &apps = allapps();
    for (node *n = apps.head; n->next; n = n->next)
        kt_internal::sendCloseRequest(windowOf(n));
    if (G_display)
        XFlush(G_display);
}

// Other threads call it: it touches neither the list of windows nor the
// display connection.  The loop's thread makes the message (wakeUpMessage).
void appwindow::WakeUp()
{
    if (listedcount > 0)
        kt_internal::requestWakeUp();
}

namespace {

// What a wake-up asked for becomes in the loop: the message that another
// client may send as well, to the first listed window; to none when the
// last one closed meanwhile, so that the loop answers as for any event
// that finds no window; nothing once the display has closed.
bool wakeUpMessage(XEvent *ev)
{
    dlist &apps = allapps();
    appwindow *w = apps.IsEmpty() ? nullptr : windowOf(apps.head);
    if (!w && !G_display)
        return false;
    memset(ev, 0, sizeof *ev);
    ev->xclient.type = ClientMessage;
    ev->xclient.send_event = True;
    ev->xclient.display = w ? w->display() : G_display;
    ev->xclient.window = w ? w->window() : None;
    ev->xclient.message_type = None;
    ev->xclient.format = 8;
    memcpy(ev->xclient.data.b, kWakeUp, sizeof kWakeUp);
    return true;
}

}  // namespace

int appwindow::HandleEvent(XEvent *ev)
{
    pappwindow *p = appwindow_private;
    if (ev->xany.window != window()) {
        if (ev->type != ConfigureNotify && ev->type != ClientMessage && ev->type != DestroyNotify)
            return AWH_NOTHING;
        // The listed window the event belongs to, if any, handles it.
        dlist &apps = allapps();
        for (node *n = apps.head; n->next; n = n->next)
            if (windowOf(n) != this && windowOf(n)->window() == ev->xany.window)
                return windowOf(n)->HandleEvent(ev);
        return AWH_NOTHING;
    }
    bool allowed = !onlywindow || onlywindow == window();
    if (allowed && IsCloseEvent(ev) && !(p->flags & pappwindow::BLOCKED))
        return p->closeRequest();
    // Another client destroyed the window: nothing can reach it any more,
    // so it is closed as a close request closes it, which nothing may
    // refuse, and whoever waits on it stops waiting.
    if (ev->type == DestroyNotify && ev->xdestroywindow.window == window()) {
        kt_internal::windowDestroyedElsewhere(this);
        p->freeMembers();
        return p->closeRequest();
    }
    if (IsDestroyEvent(ev)) {
        DestroyContinue(nullptr);
        return AWH_NOTHING;
    }
    if (ev->type == ConfigureNotify) {
        p->relayout(ev->xconfigure.width, ev->xconfigure.height);
        return AWH_NOTHING;
    }
    if (ev->type == ClientMessage && ev->xclient.format == 8 &&
        memcmp(ev->xclient.data.b, kWakeUp, sizeof kWakeUp) == 0)
        return AWH_WAKEUP;
    return AWH_NOTHING;
}

// The members let their windows go.  Inside a window another client
// destroyed they went with it: from then on the members have no windows,
// so nothing of them (drawing, ticks, blocking, pointer shapes, geometry)
// names what the server no longer has, and freeing them sends nothing about
// those windows either.
void pappwindow::freeMembers()
{
    std::optional<kt_internal::WindowTreeGoes> withWindow;
    if (gone())
        withWindow.emplace(owner->display(), owner->window());
    if (gadget *bar = menuGadget(menubar))
        bar->Free();
    if (extra)
        extra->Free();
    if (content)
        content->Free();
}

// The close callback runs; without one the request is the loop's answer.
int pappwindow::closeRequest()
{
    flags |= CLOSEREQUESTED;
    if (!closeset) {
        lastCloseRequest = owner;
        return AWH_CLOSEREQUEST;
    }
    closecb.call(owner, nullptr, nullptr, nullptr);
    return AWH_NOTHING;
}

int appwindow::CloseMe() { return (appwindow_private->flags & pappwindow::CLOSEREQUESTED) ? -1 : 0; }

namespace {

// The deprecated data form hands its function the data first: the function
// the application really wrote is (void *data, appwindow *).
using dataCloser = void (*)(void *, appwindow *);

void bindDataCloser(pappwindow *p, void *data, void (*fn)(appwindow *))
{
    kt_internal::callbackAdapter::body body;
    if (fn) {
        dataCloser real = reinterpret_cast<dataCloser>(reinterpret_cast<void (*)()>(fn));
        body = [real, data](void *w, void *, void *) { real(data, static_cast<appwindow *>(w)); };
    }
    p->closeadapter.bindOld(p->closecb, body);
    p->closeset = fn != nullptr;
}

}  // namespace

void appwindow::Callback()
{
    appwindow_private->closecb.set(appwindow_private, static_cast<kt_cbmethod>(&pappwindow::closeFromCallback));
    appwindow_private->closeset = true;
}

void appwindow::Callback(void (*fn)(appwindow *))
{
    kt_internal::callbackAdapter::body body;
    if (fn)
        body = [fn](void *w, void *, void *) { fn(static_cast<appwindow *>(w)); };
    appwindow_private->closeadapter.bind(appwindow_private->closecb, body);
    appwindow_private->closeset = fn != nullptr;
}

void appwindow::Callback(callable *obj, void (callable::*fn)(callable *, appwindow *))
{
    // The record hands the window over as its first argument; the member
    // gets it as its window, and as its first argument too, where handlers
    // have found it so far.
    kt_internal::callbackAdapter::body body;
    if (obj && fn)
        body = [obj, fn](void *w, void *, void *) {
            appwindow *window = static_cast<appwindow *>(w);
            (obj->*fn)(window, window);
        };
    appwindow_private->closeadapter.bind(appwindow_private->closecb, body);
    appwindow_private->closeset = obj && fn;
}

void appwindow::Callback(void *data, void (*fn)(appwindow *)) { bindDataCloser(appwindow_private, data, fn); }

void appwindow::Callback(void *data, ...)
{
    va_list ap;
    va_start(ap, data);
    void (*fn)(appwindow *) = va_arg(ap, void (*)(appwindow *));
    va_end(ap);
    bindDataCloser(appwindow_private, data, fn);
}

/* ---- blocking ---- */

void appwindow::Block(int n)
{
    pappwindow *p = appwindow_private;
    if (p->flags & pappwindow::BLOCKED)
        return;
    if (gadget *bar = menuGadget(p->menubar))
        bar->Block(n);
    if (p->content)
        p->content->Block(n);
    if (p->extra)
        p->extra->Block(n);
    p->flags |= pappwindow::BLOCKED;
    blockedcount++;
    MCursor(XC_watch);
    if (display())
        XFlush(display());
}

void appwindow::Unblock(int n)
{
    pappwindow *p = appwindow_private;
    if (!(p->flags & pappwindow::BLOCKED))
        return;
    if (gadget *bar = menuGadget(p->menubar))
        bar->Unblock(n);
    if (p->content)
        p->content->Unblock(n);
    if (p->extra)
        p->extra->Unblock(n);
    p->flags &= ~pappwindow::BLOCKED;
    p->blocker = nullptr;
    blockedcount--;
    MCursor(MC_NORMAL);
    if (display())
        XFlush(display());
}

void appwindow::BlockExcept(int n)
{
    if (appwindow_private->flags & pappwindow::BLOCKED)
        return;
    dlist &apps = allapps();
    for (node *at = apps.head; at->next; at = at->next) {
        appwindow *w = windowOf(at);
        if (w != this && !w->IsClassType("menubarwindow") && !isBlocked(w)) {
            w->Block(n);
            pappwindow::of(w)->blocker = this;
        }
    }
}

void appwindow::UnblockExcept(int n)
{
    dlist &apps = allapps();
    for (node *at = apps.head; at->next; at = at->next) {
        appwindow *w = windowOf(at);
        if (w != this && !w->IsClassType("menubarwindow"))
            w->Unblock(n);
    }
}

std::vector<appwindow *> kt_internal::blockOthers(appwindow *self, int n)
{
    std::vector<appwindow *> blocked;
    if (isBlocked(self))
        return blocked;
    dlist &apps = allapps();
    for (node *at = apps.head; at->next; at = at->next) {
        appwindow *w = windowOf(at);
        if (w != self && !w->IsClassType("menubarwindow") && !isBlocked(w)) {
            w->Block(n);
            pappwindow::of(w)->blocker = self;
            blocked.push_back(w);
        }
    }
    return blocked;
}

void kt_internal::unblockThese(const std::vector<appwindow *> &windows, int n)
{
    dlist &apps = allapps();
    for (node *at = apps.head; at->next; at = at->next) {
        appwindow *w = windowOf(at);
        if (std::find(windows.begin(), windows.end(), w) != windows.end())
            w->Unblock(n);
    }
}

bool kt_internal::isBlocked(appwindow *w) { return ::isBlocked(w); }

void kt_internal::windowSizeFor(appwindow *w, int contentwidth, int contentheight, int &width, int &height)
{
    const int percent = pappwindow::of(w)->percent;
    if (percent >= 0 && !w->UserSized()) {
        width = scaledSize(contentwidth, percent, kWidthScale);
        height = scaledSize(contentheight, percent, kHeightScale);
    } else {
        w->Size(width, height);
    }
    // The size hints keep the window at the content's minimum at least.
    width = std::max(width, contentwidth);
    height = std::max(height, contentheight);
}

void kt_internal::largestContentFor(appwindow *w, int width, int height, int &contentwidth, int &contentheight)
{
    // Sized by a percentage, the window is never below the content's
    // minimum: the size hints keep it there.
    const int percent = pappwindow::of(w)->percent;
    contentwidth = percent < 0 ? width : static_cast<int>(int64_t(width) * kWidthScale / std::max(percent, kWidthScale));
    contentheight =
        percent < 0 ? height : static_cast<int>(int64_t(height) * kHeightScale / std::max(percent, kHeightScale));
}

void kt_internal::normalPointerForAll() { pointerForAll(-1); }

/* ---- hooks ---- */

namespace {

// GetAppwindowOf sits with the window tools below; it searches the
// application windows through this.
appwindow *findAppwindow(Display *d, Window w)
{
    dlist &apps = allapps();
    for (node *n = apps.tailpred; n->prev; n = n->prev)
        if (windowOf(n)->window() == w)
            return windowOf(n);
    // A window another client destroyed holds nothing any more, and asking
    // the server about it would fail.
    for (node *n = apps.tailpred; n->prev; n = n->prev)
        if (windowOf(n)->window() && !pappwindow::of(windowOf(n))->gone() &&
            IsParentWindow(d, w, windowOf(n)->window()))
            return windowOf(n);
    return nullptr;
}

bool blockedWindow(Xwindows *w)
{
    appwindow *app = dynamic_cast<appwindow *>(w);
    return app && isBlocked(app);
}

Xwindows *modalBlocking(Xwindows *w)
{
    appwindow *app = dynamic_cast<appwindow *>(w);
    return app && isBlocked(app) ? pappwindow::of(app)->blocker : nullptr;
}

}  // namespace

// The layers below reach the application windows, their busy pointer and
// the menus through these: GetAppwindowOf searches the listed windows, the
// dispatcher re-arms the busy pointer first thing for every event and tick
// (aw_unalarm), the busy pointer pauses while the loop sleeps with nothing
// to tick (menu/busy_pointer.cpp), keys typed in a window a modal dialog
// blocks go to the dialog's gadget, and a gadget that makes a menu of its own, the
// splitter its settings menu, gets a pop-up menu (splitter_menu.cpp).
void kt_internal::registerMenuHooks()
{
    AppwindowHooks windows;
    windows.find = findAppwindow;
    setAppwindowHooks(windows);

    LoopHooks loop;
    loop.dispatchStart = aw_unalarm;
    loop.idle = busyPointerIdle;
    loop.blocked = blockedWindow;
    loop.blockedBy = modalBlocking;
    loop.wakeUpEvent = wakeUpMessage;
    setLoopHooks(loop);

    ContextMenuHooks menus;
    menus.make = makeContextMenu;
    setContextMenuHooks(menus);
}
