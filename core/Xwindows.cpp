/* Xwindows: top-level X windows with the properties a window manager reads
 * (size and WM hints with the shared default icon, class hint, titles, the
 * delete and save-yourself protocols, WM_COMMAND, WM_CLIENT_MACHINE), their
 * placement from resources and the command line, and the list allXwins()
 * through which the window tools of win_list.cpp find a window's object.
 * The colour map comes from the Xcolors layer below. */
#include <ketrel/Xwindows.h>

#include <ketrel/KTprogram.h>
#include "core/Xcolors_internal.h"
#include "core/Xwindows_internal.h"
#include "core/bounds_internal.h"
#include "core/default_icon_p.h"
#include "core/destroyed_windows_internal.h"
#include "core/eventqueue_internal.h"
#include "core/key_internal.h"
#include "core/pens_internal.h"
#include "core/startup_internal.h"
#include "core/win_list_internal.h"
#include "core/xerrors_internal.h"
#include <ketrel/dlist.h>
#include <ketrel/eprintf.h>
#include <ketrel/key.h>
#include <ketrel/resource.h>
#include <ketrel/tools.h>
#include <ketrel/win_list.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/xpm.h>
#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// state bits
constexpr int kPropertiesSent = 1;
constexpr int kHintsSent = 2;
constexpr int kGeometryGiven = 4;
// modeflags bits
constexpr int kOverrideRedirect = 1;
constexpr int kAtPointer = 4;

// The left-pointing arrow of the cursor font.
constexpr unsigned kDefaultCursorShape = 132;
// Distance from the screen edge of a window placed under the pointer.
constexpr int kPointerEdgeGap = 10;
// Alert texts are cut to this many characters.
constexpr size_t kAlertTextMax = 9999;

// The default icon as pixmap and mask, made by the first window that needs
// it and freed by the last one (xpm_anzahl counts the users).
struct DefaultIcon {
    Pixmap pixmap = 0;
    Pixmap mask = 0;
    XpmAttributes attributes{};
    kt_internal::XpmColours colours;
    int xpm_anzahl = 0;
    bool reported = false;      // a failure is told once per process
};

DefaultIcon &defaultIcon()
{
    static DefaultIcon *icon = new DefaultIcon;
    return *icon;
}

void makeDefaultIcon(Display *d, Colormap cmap, Ketrel *user)
{
    DefaultIcon &icon = defaultIcon();
    icon.attributes = XpmAttributes{};
    icon.attributes.valuemask = XpmCloseness;
    icon.attributes.closeness = 0x9999;
    // Positive results are warnings (inexact colours): the pixmap exists.
    int status = icon.colours.create(d, DefaultRootWindow(d), cmap ? cmap : DefaultColormap(d, DefaultScreen(d)),
                                     kt_internal::default_icon, &icon.pixmap, &icon.mask, icon.attributes);
    if (status < XpmSuccess) {
        icon.attributes = XpmAttributes{};
        if (!icon.reported)
            kt_internal::reportXpmFailure(user, status, "the default icon");
        icon.reported = true;
    }
}

void freeDefaultIcon(Display *d)
{
    DefaultIcon &icon = defaultIcon();
    icon.colours.release();
    if (icon.pixmap) {
        XpmFreeAttributes(&icon.attributes);
        XFreePixmap(d, icon.pixmap);
    }
    if (icon.mask)
        XFreePixmap(d, icon.mask);
    icon.pixmap = icon.mask = 0;
    icon.attributes = XpmAttributes{};
}

// Widths and heights of 0 are protocol errors: the server never sees one.
unsigned atLeastOne(int v) { return static_cast<unsigned>(std::max(v, 1)); }

using kt_internal::serverPosition;
using kt_internal::serverSize;

bool isTrue(const char *value) { return value && strcasecmp(value, "True") == 0; }

// Copies a resource value out of the lookup's buffer, which the next query
// overwrites; false when the resource is absent.
bool resource(Ketrel *obj, const char *name, std::string &value)
{
    const char *v = obj->GetResource(name);
    if (!v)
        return false;
    value = v;
    return true;
}

// A geometry string with every number in it bounded.  The signs stay where
// they are, so the string means what it meant, but neither the geometry
// parser nor the placement arithmetic after it meets a number that could
// overflow.
std::string boundedNumbers(const char *text)
{
    std::string bounded;
    for (const char *p = text; *p;) {
        if (*p < '0' || *p > '9') {
            bounded += *p++;
            continue;
        }
        const char *digits = p;
        while (*p >= '0' && *p <= '9')
            p++;
        int magnitude = kt_internal::boundedInt(std::string(digits, p).c_str(), 0);
        bounded += std::to_string(magnitude);
    }
    return bounded;
}

void discardPendingEvents(Display *d, Window w)
{
    kt_internal::discardWindowEvents(d, w, true);
}

kt_internal::WindowHooks windowHooks;

// Fills window alerts with the message box of the dialogs layer.
kt_internal::AlertHooks alertHooks;

// A window that is no longer shown has no keyboard focus to remember.
void forgetFocusWindow(Xwindows *w)
{
    if (windowHooks.hidden)
        windowHooks.hidden(w->window());
}

}  // namespace

class pXwindows {
public:
    explicit pXwindows(Xwindows *o) : owner(o)
    {
        listnode.name = reinterpret_cast<char *>(o);
    }

    bool linked() const { return listnode.next != nullptr; }
    void joinList();
    void leaveList();
    void adoptProgramParent();
    void readPlacementResources(int &x, int &y, int &w, int &h);
    void clampToSizeHints(int &w, int &h, bool raiseToMin, bool lowerToMax);
    void setDefaultHints();
    void setProtocols();
    bool finishCreate(unsigned long created);
    void takeIconShare();
    void releaseIconShare();
    void replaceCursor(Cursor c);
    void showCursor(unsigned shape);
    void knowGeometry(int x, int y, int w, int h, int border);
    void knowPlace(int x, int y);
    void knowSize(int w, int h);
    // The window moved (and resized) as far as the protocol can carry the
    // numbers, and the geometry it then has known.
    void move(int x, int y);
    void moveResize(int x, int y, int w, int h);
    bool fitsFromKnowledge();
    void placeUnderPointer();
    void sendProperties();
    void keepOpeningState(int wmstate);
    void changeState(int wmstate);
    void deleteKeyTable();
    static std::vector<pXwindows *> &everyWindow();
    static void forgetKeyactive(gadget *g);
    static void forgetKeyTable(keyclass *k);
    static pXwindows *of(Xwindows *w) { return w->xwindows_private; }
    void becomeShown();
    Display *display() { return owner->display(); }

    Xwindows *owner;
    int state = 0;
    int modeflags = 0;
    node listnode;
    XSizeHints sizehints{};
    XWMHints wmhints{};
    XClassHint classhint{};
    Atom protocols[2] = {0, 0};     // WM_DELETE_WINDOW, WM_SAVE_YOURSELF
    Window window = 0;
    // Another client destroyed the window: requests about it would fail.
    bool gone = false;
    // A window that requests may name: made, and not destroyed by another
    // client.
    bool live() const { return window && !gone; }
    Cursor cursor = 0;
    // Until the window is first mapped its pointer is only a shape: nothing
    // shows it, and a themed cursor costs the server's cursor queries and,
    // for an animated one, many images.
    bool opened = false;
    unsigned pendingShape = kDefaultCursorShape;
    // The window's geometry as its own requests left it, while nothing else
    // can have changed it: before the first map, as a child of the root.
    // It spares the queries of Size and MakeFit while a window is built.
    bool sizeKnown = false, placeKnown = false;
    // The first request after which the window could be seen, and a window
    // manager frame, move or size it, and Xlib's event number then (see
    // fitsFromKnowledge).
    unsigned long shownFrom = 0, eventsFrom = 0;
    long selected = 0;      // the events selected through Event
    int knownX = 0, knownY = 0, knownWidth = 0, knownHeight = 0, knownBorder = 0;
    int argc = 0;
    char **argv = nullptr;
    std::string title = "class Xwindows window";
    std::string icontitle = "class Xwindows icon";
    keyclass *keys = nullptr;
    gadget *lastfocus = nullptr;

    // Copies behind classhint, which points into them.
    std::string resname, resclass;
    Atom wmProtocols = 0;
    bool holdsIcon = false;
};

/* ---- list membership ---- */

dlist &allXwins()
{
    static dlist *windows = new dlist;
    return *windows;
}

// The list does not clear a removed node's links; clearing them here makes
// "linked" reliable, so Destroy followed by the destructor, or destruction
// of a window never created, unlinks nothing twice.
void pXwindows::joinList()
{
    if (!linked())
        allXwins().AddTail(&listnode);
}

void pXwindows::leaveList()
{
    if (!linked())
        return;
    allXwins().Remove(&listnode);
    listnode.next = listnode.prev = nullptr;
}

// Every window object, with or without an X window: any of them may hold a
// focus record.
std::vector<pXwindows *> &pXwindows::everyWindow()
{
    static auto *windows = new std::vector<pXwindows *>;
    return *windows;
}

void pXwindows::forgetKeyactive(gadget *g)
{
    for (pXwindows *p : everyWindow())
        if (p->lastfocus == g)
            p->lastfocus = nullptr;
}

void kt_internal::forgetKeyactive(gadget *g) { pXwindows::forgetKeyactive(g); }

void pXwindows::forgetKeyTable(keyclass *k)
{
    for (pXwindows *p : everyWindow())
        if (p->keys == k)
            p->keys = nullptr;
}

void kt_internal::forgetKeyTable(keyclass *k) { pXwindows::forgetKeyTable(k); }

kt_internal::WindowHooks kt_internal::setWindowHooks(const WindowHooks &hooks)
{
    return std::exchange(windowHooks, hooks);
}

kt_internal::AlertHooks kt_internal::setAlertHooks(const AlertHooks &hooks)
{
    return std::exchange(alertHooks, hooks);
}

/* ---- construction ---- */

Xwindows::Xwindows() : xwindows_private(new (std::nothrow) pXwindows(this))
{
    if (!xwindows_private) {
        eprintf("Out of memory, can't allocate private memory\nTerminating.");
        exit(10);
    }
    Name("Xwindows");
    xwindows_private->adoptProgramParent();
    pXwindows::everyWindow().push_back(xwindows_private);
}

Xwindows::~Xwindows()
{
    Destroy();
    xwindows_private->deleteKeyTable();
    kt_internal::forgetTableWindow(this);
    auto &every = pXwindows::everyWindow();
    every.erase(std::find(every.begin(), every.end(), xwindows_private));
    delete xwindows_private;
}

void pXwindows::adoptProgramParent()
{
    Ketrel *program = kt_internal::programObject();
    if (!owner->ParentClass() && program && program != owner)
        owner->ParentClass(program);
}

void pXwindows::deleteKeyTable()
{
    keyclass *k = keys;
    keys = nullptr;
    delete k;
}

/* ---- creation ---- */

void pXwindows::readPlacementResources(int &x, int &y, int &w, int &h)
{
    std::string v;
    if (resource(owner, "x", v)) {
        x = kt_internal::boundedInt(v.c_str());
        sizehints.x = std::abs(x);
        sizehints.flags |= USPosition;
    }
    if (resource(owner, "y", v)) {
        y = kt_internal::boundedInt(v.c_str());
        sizehints.y = std::abs(y);
        sizehints.flags |= USPosition;
    }
    if (resource(owner, "width", v)) {
        w = kt_internal::boundedInt(v.c_str());
        sizehints.width = w;
        sizehints.flags |= USSize;
    }
    if (resource(owner, "height", v)) {
        h = kt_internal::boundedInt(v.c_str());
        sizehints.height = h;
        sizehints.flags |= USSize;
    }
    if (resource(owner, "geometry", v))
        owner->Geometry(v.c_str());
}

void pXwindows::clampToSizeHints(int &w, int &h, bool raiseToMin, bool lowerToMax)
{
    if (lowerToMax && (sizehints.flags & PMaxSize)) {
        w = std::min(w, sizehints.max_width);
        h = std::min(h, sizehints.max_height);
    }
    if (raiseToMin && (sizehints.flags & PMinSize)) {
        w = std::max(w, sizehints.min_width);
        h = std::max(h, sizehints.min_height);
    }
}

void pXwindows::takeIconShare()
{
    if (holdsIcon)
        return;
    DefaultIcon &icon = defaultIcon();
    if (icon.xpm_anzahl++ == 0)
        makeDefaultIcon(display(), owner->Cmap(), owner);
    holdsIcon = true;
}

void pXwindows::releaseIconShare()
{
    if (!holdsIcon)
        return;
    holdsIcon = false;
    if (--defaultIcon().xpm_anzahl == 0)
        freeDefaultIcon(display());
}

void pXwindows::replaceCursor(Cursor c)
{
    if (cursor)
        kt_internal::releaseCursor(display(), cursor);
    cursor = c;
}

// The shape becomes the window's cursor; before the first map it is only
// kept, and Open makes it.
void pXwindows::showCursor(unsigned shape)
{
    if (!opened) {
        pendingShape = shape;
        return;
    }
    Cursor c = kt_internal::holdFontCursor(display(), shape);
    XDefineCursor(display(), window, c);
    replaceCursor(c);
}

// The geometry the server gives the window from the values sent, as the
// protocol's 16-bit fields carry them.
void pXwindows::knowGeometry(int x, int y, int w, int h, int border)
{
    knowPlace(x, y);
    knowSize(w, h);
    knownBorder = static_cast<uint16_t>(border);
}

void pXwindows::knowPlace(int x, int y)
{
    knownX = static_cast<int16_t>(x);
    knownY = static_cast<int16_t>(y);
}

void pXwindows::move(int x, int y)
{
    x = serverPosition(x);
    y = serverPosition(y);
    XMoveWindow(display(), window, x, y);
    knowPlace(x, y);
}

void pXwindows::moveResize(int x, int y, int w, int h)
{
    x = serverPosition(x);
    y = serverPosition(y);
    w = serverSize(w);
    h = serverSize(h);
    XMoveResizeWindow(display(), window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    knowPlace(x, y);
    knowSize(w, h);
}

void pXwindows::knowSize(int w, int h)
{
    knownWidth = static_cast<uint16_t>(w);
    knownHeight = static_cast<uint16_t>(h);
}

void pXwindows::setDefaultHints()
{
    takeIconShare();
    const DefaultIcon &icon = defaultIcon();
    if (icon.pixmap) {
        wmhints.icon_pixmap = icon.pixmap;
        wmhints.icon_mask = icon.mask;
        wmhints.flags |= IconPixmapHint | IconMaskHint;
    }
    replaceCursor(0);
    showCursor(kDefaultCursorShape);
}

void pXwindows::setProtocols()
{
    Display *d = display();
    char *names[] = {const_cast<char *>("WM_DELETE_WINDOW"), const_cast<char *>("WM_SAVE_YOURSELF"),
                     const_cast<char *>("WM_PROTOCOLS")};
    Atom atoms[3];
    XInternAtoms(d, names, 3, False, atoms);
    protocols[0] = atoms[0];
    protocols[1] = atoms[1];
    wmProtocols = atoms[2];
}

// The default hints and the protocols of a window just requested, and its
// place in the list.  Whether the window was made is told after the icon's
// and the atoms' replies, which a first window waits for anyway; nothing is
// sent to the window before.
bool pXwindows::finishCreate(unsigned long created)
{
    Display *d = display();
    opened = false;
    setDefaultHints();
    setProtocols();
    if (kt_internal::xRequestFailedAt(d, created)) {
        window = 0;
        releaseIconShare();
        return false;
    }
    XSetWMProtocols(d, window, protocols, 2);
    Colormap cmap = owner->Cmap();
    if (cmap && cmap != DefaultColormap(d, owner->screen()))
        XSetWindowColormap(d, window, cmap);
    sizeKnown = true;
    placeKnown = owner->rootwindow() == DefaultRootWindow(d);
    selected = 0;
    joinList();
    return true;
}

int Xwindows::Create(int x, int y, int w, int h)
{
    pXwindows *p = xwindows_private;
    Display *d = display();
    if (!d)
        return 0;
    if (p->window)
        Destroy();
    p->adoptProgramParent();
    Keyclass();

    if (!(p->state & kGeometryGiven))
        p->readPlacementResources(x, y, w, h);
    p->clampToSizeHints(w, h, true, true);
    if (isTrue(GetResource("iconify")))
        OpenAsIcon();
    if (isTrue(GetResource("atpointer")))
        PlaceUnderPointer();
    // A negative argument or "x"/"y" resource only says that the program
    // gives no position; a geometry's position is a place, also one left of
    // or above the screen, as a stored geometry may name.
    int atx = std::abs(x), aty = std::abs(y);
    if (p->state & kGeometryGiven) {
        x = atx = p->sizehints.x;
        y = aty = p->sizehints.y;
        w = p->sizehints.width;
        h = p->sizehints.height;
    }
    // The size hints keep the numbers asked for; the window gets what the
    // protocol can carry.
    atx = serverPosition(atx);
    aty = serverPosition(aty);
    w = serverSize(w);
    h = serverSize(h);

    const unsigned long created = NextRequest(d);
    p->window = XCreateSimpleWindow(d, rootwindow(), atx, aty, w, h, 1, BlackPixel(d, screen()),
                                    WhitePixel(d, screen()));
    if (!p->finishCreate(created))
        return 0;
    p->knowGeometry(atx, aty, w, h, 1);

    XSizeHints &hints = p->sizehints;
    hints.x = atx;
    hints.y = aty;
    hints.width = w;
    hints.height = h;
    // A negative x or y says that the program gives no position.
    if (!(hints.flags & USPosition) && x >= 0 && y >= 0)
        hints.flags |= PPosition;
    if (!(hints.flags & USSize))
        hints.flags |= PSize;
    return 1;
}

int Xwindows::Create()
{
    pXwindows *p = xwindows_private;
    Display *d = display();
    if (!d)
        return 0;
    if (p->window)
        Destroy();
    p->adoptProgramParent();
    Keyclass();
    const unsigned long created = NextRequest(d);
    p->window = XCreateSimpleWindow(d, rootwindow(), 0, 0, 10, 10, 3, BlackPixel(d, screen()),
                                    WhitePixel(d, screen()));
    if (!p->finishCreate(created))
        return 0;
    p->knowGeometry(0, 0, 10, 10, 3);
    return 1;
}

/* ---- geometry strings and the command line ---- */

void Xwindows::Geometry(const char *g)
{
    pXwindows *p = xwindows_private;
    XSizeHints &hints = p->sizehints;
    Display *d = display();
    if (!d)
        return;
    const std::string bounded = boundedNumbers(g ? g : "");
    // Also before the window exists the kept hints are the defaults: then a
    // right or bottom offset without a size still has a width to count from.
    char def[80];
    snprintf(def, sizeof def, "%dx%d+%d+%d", hints.width, hints.height, hints.x, hints.y);
    int x, y, w, h;
    int mask = XGeometry(d, screen(), bounded.c_str(), def, 5, 1, 1, 0, 0, &x, &y, &w, &h);
    if (mask & XValue) {
        hints.x = x;
        hints.flags = (hints.flags & ~PPosition) | USPosition;
    }
    if (mask & YValue) {
        hints.y = y;
        hints.flags = (hints.flags & ~PPosition) | USPosition;
    }
    if (mask & WidthValue) {
        hints.width = atLeastOne(w);
        hints.flags = (hints.flags & ~PSize) | USSize;
    }
    if (mask & HeightValue) {
        hints.height = atLeastOne(h);
        hints.flags = (hints.flags & ~PSize) | USSize;
    }
    p->state |= kGeometryGiven;
    if (p->live()) {
        p->moveResize(hints.x, hints.y, hints.width, hints.height);
    }
}

void Xwindows::Geometry(int &argc, char **argv)
{
    pXwindows *p = xwindows_private;
    Ketrel *program = kt_internal::programObject();
    if (!program)
        program = new KTprogram(argc > 0 ? argv[0] : "", 0);

    if (isTrue(program->GetResource("iconify")))
        OpenAsIcon();
    std::string geometry;
    bool haveGeometry = resource(program, "geometry", geometry);

    for (int i = 1; i < argc;) {
        if (strcasecmp(argv[i], "-geometry") == 0) {
            remarg(argc, argv, i);
            argc--;
            if (i < argc) {
                geometry = argv[i];
                haveGeometry = true;
                remarg(argc, argv, i);
                argc--;
            }
        } else if (strcasecmp(argv[i], "-iconify") == 0) {
            remarg(argc, argv, i);
            argc--;
            OpenAsIcon();
        } else {
            i++;
        }
    }
    if (haveGeometry)
        Geometry(geometry.c_str());
    p->argc = argc;
    p->argv = argv;
}

/* ---- mapping ---- */

void pXwindows::placeUnderPointer()
{
    Display *d = display();
    Window root, child;
    int px, py, wx, wy;
    unsigned buttons;
    if (!XQueryPointer(d, owner->rootwindow(), &root, &child, &px, &py, &wx, &wy, &buttons))
        return;
    int sw, sh;
    DisplaySize(d, sw, sh);
    auto place = [](int pointer, int size, int screen) {
        int at = std::max(pointer - size / 2, 0);
        if (at + size > screen)
            at = screen - size - kPointerEdgeGap;
        return at;
    };
    sizehints.x = place(px, sizehints.width, sw);
    sizehints.y = place(py, sizehints.height, sh);
    sizehints.flags = (sizehints.flags & ~PPosition) | USPosition;
    move(sizehints.x, sizehints.y);
}

// XSetStandardProperties writes the old, shorter size-hints record, which
// has no room for the base size; the size hints follow in the full record.
void pXwindows::sendProperties()
{
    Display *d = display();
    XSetStandardProperties(d, window, title.c_str(), icontitle.c_str(), None, argv, argc, nullptr);
    XSetWMNormalHints(d, window, &sizehints);
    if (classhint.res_name || classhint.res_class)
        XSetClassHint(d, window, &classhint);
    char *host = kt_gethostname();
    XTextProperty machine;
    if (XStringListToTextProperty(&host, 1, &machine)) {
        XSetWMClientMachine(d, window, &machine);
        XFree(machine.value);
    }
}

void Xwindows::Open()
{
    pXwindows *p = xwindows_private;
    p->adoptProgramParent();
    if (!p->live())
        return;
    if (p->modeflags & kAtPointer)
        p->placeUnderPointer();
    if (!(p->state & kPropertiesSent)) {
        p->sendProperties();
        p->state |= kPropertiesSent;
    }
    if (!(p->state & kHintsSent)) {
        if (!(p->modeflags & kOverrideRedirect))
            XSetWMHints(display(), p->window, &p->wmhints);
        p->state |= kHintsSent;
    }
    p->becomeShown();
    XMapWindow(display(), p->window);
}

// Before the first map: from now on the window can be seen, and a window
// manager may frame, move and size it.
void pXwindows::becomeShown()
{
    if (opened || !window)
        return;
    opened = true;
    // Making the pointer may wait for replies; the map comes after it.
    showCursor(pendingShape);
    shownFrom = NextRequest(display());
    eventsFrom = kt_internal::nextEventNumber(display());
}

// Whether MakeFit may take the geometry from the window's own requests.
// Before the first map nothing else changes it.  After the map a window
// manager reacts to it, and whatever it does to the window is stamped
// after the map in every event and reply the server sends from then on.
// While nothing stamped so late has been read, the server's own answer
// would be one it can give before the window manager acts: the known
// geometry.  A window that selects its structure events hears of every
// move, resize and framing as ConfigureNotify or ReparentNotify; while
// none stamped after the map has been read, and nothing read since has
// left the queue unseen, the known geometry is still the server's as far
// as anything read can tell.  Later changes arrive as those events, as
// they would after a query made that early.
bool pXwindows::fitsFromKnowledge()
{
    if (!sizeKnown || !placeKnown)
        return false;
    if (!opened)
        return true;
    Display *d = display();
    if (static_cast<long>(LastKnownRequestProcessed(d) - shownFrom) < 0)
        return true;
    return (selected & StructureNotifyMask) &&
           !kt_internal::mayHaveHeardOfNewGeometry(d, window, shownFrom, eventsFrom);
}

void kt_internal::windowMapping(Xwindows *w)
{
    if (w && pXwindows::of(w))
        pXwindows::of(w)->becomeShown();
}

void kt_internal::windowReparented(Xwindows *w)
{
    if (w && pXwindows::of(w))
        pXwindows::of(w)->placeKnown = false;
}

bool kt_internal::isOverrideRedirect(Xwindows *w)
{
    return w && pXwindows::of(w) && (pXwindows::of(w)->modeflags & kOverrideRedirect);
}

void Xwindows::OpenU()
{
    Open();
    Update();
}

void Xwindows::Close()
{
    pXwindows *p = xwindows_private;
    if (!p->window)
        return;
    if (!p->gone)
        XUnmapWindow(display(), p->window);
    discardPendingEvents(display(), p->window);
    forgetFocusWindow(this);
}

void Xwindows::CloseU()
{
    Close();
    Update();
}

void Xwindows::Destroy()
{
    pXwindows *p = xwindows_private;
    p->leaveList();
    if (p->window) {
        Display *d = display();
        if (!p->gone) {
            if (p->cursor)
                XUndefineCursor(d, p->window);
            XDestroyWindow(d, p->window);
        }
        // Its events go, queued or still to come, without a round trip.
        kt_internal::windowDestroyed(d, p->window, true);
        p->replaceCursor(0);
        p->releaseIconShare();
        XFlush(d);
        forgetFocusWindow(this);
        p->window = 0;
        p->gone = false;
    }
    p->opened = p->sizeKnown = p->placeKnown = false;
    p->state = 0;
    p->deleteKeyTable();
}

// The message box lives in the dialogs layer; without it the text goes to
// the plain error report and no button counts as chosen.
int Xwindows::Alert(const char *fmt, const char *buttons, ...)
{
    std::vector<char> text;
    try {
        text.resize(kAlertTextMax + 1);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    va_list ap;
    va_start(ap, buttons);
    vsnprintf(text.data(), text.size(), fmt ? fmt : "", ap);
    va_end(ap);
    if (alertHooks.alert)
        return alertHooks.alert(this, text.data(), buttons);
    eprintf(text.data());
    return -1;
}

/* ---- titles, class and icon state ---- */

void Xwindows::Title(const char *title)
{
    pXwindows *p = xwindows_private;
    p->title = title ? title : "";
    if (p->live())
        XStoreName(display(), p->window, p->title.c_str());
}

void Xwindows::IconTitle(const char *title)
{
    pXwindows *p = xwindows_private;
    p->icontitle = title ? title : "";
    if (p->live())
        XSetIconName(display(), p->window, p->icontitle.c_str());
}

void Xwindows::Class(const char *name, const char *cls)
{
    pXwindows *p = xwindows_private;
    p->resname = name ? name : "";
    p->resclass = cls ? cls : "";
    p->classhint.res_name = &p->resname[0];
    p->classhint.res_class = &p->resclass[0];
    if (p->live())
        XSetClassHint(display(), p->window, &p->classhint);
}

// The state the next Open hands the window manager with the kept hints.
void pXwindows::keepOpeningState(int wmstate)
{
    wmhints.initial_state = wmstate;
    wmhints.flags |= StateHint;
    state &= ~kHintsSent;
}

// A window that exists is sent hints that hold the state alone; one not
// made yet keeps the state for its opening.
void pXwindows::changeState(int wmstate)
{
    if (!live()) {
        keepOpeningState(wmstate);
        return;
    }
    XWMHints hints{};
    hints.flags = StateHint;
    hints.initial_state = wmstate;
    XSetWMHints(display(), window, &hints);
}

void Xwindows::OpenAsIcon() { xwindows_private->keepOpeningState(IconicState); }
void Xwindows::OpenAsWindow() { xwindows_private->keepOpeningState(NormalState); }
void Xwindows::Iconify() { xwindows_private->changeState(IconicState); }
void Xwindows::UnIconify() { xwindows_private->changeState(NormalState); }

int Xwindows::IsIconified()
{
    pXwindows *p = xwindows_private;
    if (!p->live())
        return 0;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display(), p->window, &a))
        return 0;
    return a.map_state != IsViewable ? 1 : 0;
}

int Xwindows::IsIconifyed() { return IsIconified(); }

/* ---- size hints ---- */

void Xwindows::MinSize(int w, int h)
{
    XSizeHints &s = xwindows_private->sizehints;
    s.min_width = w;
    s.min_height = h;
    s.flags |= PMinSize;
}

void Xwindows::MaxSize(int w, int h)
{
    XSizeHints &s = xwindows_private->sizehints;
    s.max_width = w;
    s.max_height = h;
    s.flags |= PMaxSize;
}

void Xwindows::ResizeInc(int w, int h)
{
    XSizeHints &s = xwindows_private->sizehints;
    s.width_inc = w;
    s.height_inc = h;
    s.flags |= PResizeInc;
}

void Xwindows::Aspect(int minx, int miny, int maxx, int maxy)
{
    XSizeHints &s = xwindows_private->sizehints;
    s.min_aspect.x = minx;
    s.min_aspect.y = miny;
    s.max_aspect.x = maxx;
    s.max_aspect.y = maxy;
    s.flags |= PAspect;
}

void Xwindows::BaseSize(int w, int h)
{
    XSizeHints &s = xwindows_private->sizehints;
    s.base_width = w;
    s.base_height = h;
    s.flags |= PBaseSize;
}

void Xwindows::UpdateHints()
{
    pXwindows *p = xwindows_private;
    if (p->live())
        XSetWMNormalHints(display(), p->window, &p->sizehints);
}

int Xwindows::UserSized() { return (xwindows_private->sizehints.flags & USSize) ? 1 : 0; }

/* ---- attributes and relations ---- */

void Xwindows::Event(long mask)
{
    pXwindows *p = xwindows_private;
    if (p->live()) {
        XSelectInput(display(), p->window, mask);
        p->selected = mask;
    }
}

void Xwindows::OverrideRedirect()
{
    pXwindows *p = xwindows_private;
    p->modeflags |= kOverrideRedirect;
    if (!p->live())
        return;
    XSetWindowAttributes a;
    a.override_redirect = True;
    XChangeWindowAttributes(display(), p->window, CWOverrideRedirect, &a);
}

void Xwindows::Group(Xwindows &leader) { Group(leader.window()); }

void Xwindows::Group(Xwindows *leader)
{
    if (leader)
        Group(leader->window());
}

void Xwindows::Group(Window leader)
{
    if (!leader)
        return;
    XWMHints &h = xwindows_private->wmhints;
    h.window_group = leader;
    h.flags |= WindowGroupHint;
}

void Xwindows::TransientFor(Window other)
{
    pXwindows *p = xwindows_private;
    if (p->live())
        XSetTransientForHint(display(), p->window, other);
}

void Xwindows::TransientFor(Xwindows *other)
{
    pXwindows *p = xwindows_private;
    if (!other || !p->live() || !pXwindows::of(other)->live())
        return;
    XSetTransientForHint(display(), p->window, other->window());
    const XSizeHints &h = p->sizehints;
    if (h.x <= 9 && h.y <= 9 && !(h.flags & PPosition)) {
        int x, y;
        other->Position(x, y);
        Move(x + 2, y + 2);
    }
}

void Xwindows::TransientFor(Xwindows &other) { TransientFor(&other); }

void Xwindows::BorderWidth(int width)
{
    pXwindows *p = xwindows_private;
    if (p->live()) {
        XSetWindowBorderWidth(display(), p->window, static_cast<unsigned>(std::max(width, 0)));
        p->knownBorder = static_cast<uint16_t>(std::max(width, 0));
    }
}

void Xwindows::SaveUnder()
{
    pXwindows *p = xwindows_private;
    if (!p->live())
        return;
    XSetWindowAttributes a;
    a.save_under = True;
    XChangeWindowAttributes(display(), p->window, CWSaveUnder, &a);
}

void Xwindows::Background(unsigned long pixel)
{
    pXwindows *p = xwindows_private;
    if (p->live())
        XSetWindowBackground(display(), p->window, pixel);
}

void Xwindows::PlaceUnderPointer() { xwindows_private->modeflags |= kAtPointer; }

/* ---- position and size ---- */

void Xwindows::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    pXwindows *p = xwindows_private;
    p->clampToSizeHints(w, h, true, true);
    p->sizehints.width = atLeastOne(w);
    p->sizehints.height = atLeastOne(h);
    if (p->live()) {
        const int w = serverSize(p->sizehints.width), h = serverSize(p->sizehints.height);
        XResizeWindow(display(), p->window, w, h);
        p->knowSize(w, h);
    }
}

void Xwindows::Move(int x, int y)
{
    kt_internal::boundArguments(x, y);
    pXwindows *p = xwindows_private;
    p->sizehints.x = x;
    p->sizehints.y = y;
    if (p->live())
        p->move(x, y);
}

void Xwindows::Move(int x, int y, int w, int h)
{
    pXwindows *p = xwindows_private;
    XSizeHints &s = p->sizehints;
    s.x = x;
    s.y = y;
    s.width = atLeastOne(w);
    s.height = atLeastOne(h);
    if (p->live())
        p->moveResize(x, y, s.width, s.height);
}

void Xwindows::Position(int &x, int &y)
{
    x = y = 0;
    if (xwindows_private->live())
        GetPositionOnRoot(display(), xwindows_private->window, x, y);
}

void Xwindows::WMPosition(int &x, int &y)
{
    x = y = 0;
    if (xwindows_private->live())
        ::WMPosition(display(), xwindows_private->window, x, y);
}

void kt_internal::windowDestroyedElsewhere(Xwindows *w)
{
    pXwindows *p = pXwindows::of(w);
    if (p->window)
        p->gone = true;
    kt_internal::destroyedWindowsKnown(w->display());
}

bool kt_internal::destroyedElsewhere(Xwindows *w) { return pXwindows::of(w)->gone; }

std::string kt_internal::geometryToStore(Xwindows *w)
{
    Display *d = w->display();
    Window top;
    if (!w->window() || destroyedElsewhere(w) || !topLevelWindow(d, w->window(), &top))
        return "";
    // One geometry query of the top-level window gives the frame's place,
    // and the size too when no frame holds the window.
    Window root;
    int x, y;
    unsigned topWidth, topHeight, border, depth;
    bool ok;
    {
        QuietXErrors quiet(d);
        ok = XGetGeometry(d, top, &root, &x, &y, &topWidth, &topHeight, &border, &depth) != 0;
        ok = !quiet.failed() && ok;
    }
    if (!ok)
        return "";
    int width = static_cast<int>(topWidth), height = static_cast<int>(topHeight);
    if (top != w->window())
        w->Size(width, height);
    char geometry[64];
    snprintf(geometry, sizeof geometry, "%dx%d+%d+%d", width, height, x, y);
    return geometry;
}

void Xwindows::Size(int &w, int &h)
{
    w = h = 0;
    if (xwindows_private->live() && xwindows_private->sizeKnown && !xwindows_private->opened) {
        w = xwindows_private->knownWidth;
        h = xwindows_private->knownHeight;
        return;
    }
    // The geometry alone: a window's attributes take a second round trip.
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (xwindows_private->live() &&
        XGetGeometry(display(), xwindows_private->window, &root, &x, &y, &width, &height, &border, &depth)) {
        w = static_cast<int>(width);
        h = static_cast<int>(height);
    }
}

namespace {

// One axis of MakeFit: a window past the far edge moves back onto the
// screen, and one larger than the screen fills it from 2 pixels in.
void fitAxis(int screen, int &at, int &size)
{
    if (at + size > screen) {
        at = screen - size;
        if (at <= 1) {
            at = 2;
            size = screen;
        }
    }
}

}  // namespace

void Xwindows::MakeFit()
{
    pXwindows *p = xwindows_private;
    if (!p->live())
        return;
    Display *d = display();
    int sw, sh;
    DisplaySize(d, sw, sh);
    // What Position and Size would ask in three round trips: one geometry
    // query gives the size and the border, one translation the position.
    Window root, child;
    int x = 0, y = 0, w, h;
    if (p->fitsFromKnowledge()) {
        // The point (border, border) of a child of the root, on the root.
        x = p->knownX + 2 * p->knownBorder;
        y = p->knownY + 2 * p->knownBorder;
        w = p->knownWidth;
        h = p->knownHeight;
    } else {
        int gx, gy;
        unsigned width, height, border, depth;
        if (!XGetGeometry(d, p->window, &root, &gx, &gy, &width, &height, &border, &depth))
            return;
        const int b = static_cast<int>(border);
        if (!XTranslateCoordinates(d, p->window, DefaultRootWindow(d), b, b, &x, &y, &child))
            x = y = 0;
        w = static_cast<int>(width);
        h = static_cast<int>(height);
    }
    const int x0 = x, y0 = y, w0 = w, h0 = h;
    p->clampToSizeHints(w, h, false, true);
    if (!(p->sizehints.flags & USPosition)) {
        fitAxis(sw, x, w);
        fitAxis(sh, y, h);
    }
    p->clampToSizeHints(w, h, true, false);
    if (x != x0 || y != y0)
        Move(x, y);
    if (w != w0 || h != h0)
        Resize(w, h);
}

void Xwindows::Update()
{
    if (display())
        XFlush(display());
}

void Xwindows::Raise()
{
    if (xwindows_private->live())
        XRaiseWindow(display(), xwindows_private->window);
}

void Xwindows::Lower()
{
    if (xwindows_private->live())
        XLowerWindow(display(), xwindows_private->window);
}

/* ---- window-manager protocols ---- */

namespace {

// The window manager's protocol message (type WM_PROTOCOLS), or the
// library's own close request, whose type is the protocol itself; both in
// 32-bit format with the protocol as first word.
bool isProtocolMessage(const pXwindows *p, const XEvent *e, Atom protocol)
{
    return e && protocol && e->type == ClientMessage &&
           (e->xclient.message_type == p->wmProtocols || e->xclient.message_type == protocol) &&
           e->xclient.format == 32 && static_cast<Atom>(e->xclient.data.l[0]) == protocol;
}

}  // namespace

int Xwindows::IsCloseEvent(XEvent *e)
{
    return isProtocolMessage(xwindows_private, e, xwindows_private->protocols[0]) ? 1 : 0;
}

int Xwindows::IsDestroyEvent(XEvent *e)
{
    return isProtocolMessage(xwindows_private, e, xwindows_private->protocols[1]) ? 1 : 0;
}

void Xwindows::DestroyContinue(const char *)
{
    pXwindows *p = xwindows_private;
    if (p->live())
        XSetCommand(display(), p->window, p->argv, p->argc);
}

/* ---- accessors, cursor, icon, bell ---- */

Window Xwindows::window() { return xwindows_private->window; }

keyclass *Xwindows::Keyclass()
{
    pXwindows *p = xwindows_private;
    if (!p->keys) {
        p->keys = new (std::nothrow) keyclass(this);
        if (!p->keys)
            outOfMemory("keyclass");
    }
    return p->keys;
}

gadget *Xwindows::Keyactive(gadget *g)
{
    if (g)
        xwindows_private->lastfocus = g;
    return xwindows_private->lastfocus;
}

void Xwindows::MCursor(int shape)
{
    pXwindows *p = xwindows_private;
    if (!p->live())
        return;
    p->showCursor(shape < 0 ? kDefaultCursorShape : static_cast<unsigned>(shape));
    XFlush(display());
}

void Xwindows::SetIcon(Pixmap icon, Pixmap mask)
{
    pXwindows *p = xwindows_private;
    XWMHints &h = p->wmhints;
    h.icon_pixmap = icon;
    h.flags |= IconPixmapHint;
    // Another picture's mask would cut the new icon wrongly.
    if (mask) {
        h.icon_mask = mask;
        h.flags |= IconMaskHint;
    } else {
        h.icon_mask = 0;
        h.flags &= ~IconMaskHint;
    }
    if (p->live())
        XSetWMHints(display(), p->window, &h);
}

void Xwindows::ResetIcon()
{
    pXwindows *p = xwindows_private;
    if (!p->live())
        return;
    p->takeIconShare();
    const DefaultIcon &icon = defaultIcon();
    SetIcon(icon.pixmap, icon.mask);
}

void Xwindows::Beep(int volume, int duration)
{
    Display *d = display();
    if (!d)
        return;
    XKeyboardControl kb;
    if (duration > 0) {
        kb.bell_duration = duration;
        XChangeKeyboardControl(d, KBBellDuration, &kb);
    }
    if (volume >= -100 && volume <= 100)
        XBell(d, volume);
    if (duration > 0) {
        kb.bell_duration = -1;
        XChangeKeyboardControl(d, KBBellDuration, &kb);
    }
}
