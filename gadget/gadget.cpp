/* gadget: construction, the default virtual protocol, creation and release
 * of the X window with its GC, input context and window-table record,
 * geometry, weight, fonts by number with their fallbacks, identifiers and
 * callbacks, modes and the event mask, cursor and background.  Lock, busy,
 * focus and grabs are in gadget_states.cpp. */
#include <ketrel/gadget.h>

#include <ketrel/KTprogram.h>
#include <ketrel/Xwindows.h>
#include "core/Xwindows_internal.h"
#include "core/bounds_internal.h"
#include "core/callback_internal.h"
#include "core/destroyed_windows_internal.h"
#include "core/key_internal.h"
#include "core/object_internal.h"
#include "core/pens_internal.h"
#include "core/pool_internal.h"
#include "core/win_list_internal.h"
#include "gadget/contextmenu_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/gadget_p.h"
#include "gadget/helpgadget_p.h"
#include "gadget/holder_internal.h"
#include <ketrel/eprintf.h>
#include "gadget/message_p.h"
#include "gadget/selection_internal.h"
#include <ketrel/ketrel_config.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <strings.h>

#include <algorithm>
#include <iterator>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

// Every gadget carries one: a field more takes a larger slot.
static_assert(sizeof(pgadget) <= 72, "the gadget's private part has grown");

gadget *keyactive = nullptr;
Window focuswindow = 0;
Window onlywindow = 0;
int helpmode = 0;

namespace kt_internal {

gadget *tickactive = nullptr;
gadget *currenthelp = nullptr;
gadget *lastgg = nullptr;

Xwindows *topLevelOf(gadget *g)
{
    Ketrel *up = g ? g->ParentClassType("Xwindows") : nullptr;
    return dynamic_cast<Xwindows *>(up);
}

}  // namespace kt_internal

using kt_internal::currenthelp;
using kt_internal::lastgg;
using kt_internal::tickactive;

namespace {

const char kDefaultFont[] = "-*-*-*-*-*-*-10-*-*-*-*-*-*-*";
const char kAnyFont[] = "-*-*-*-*-*-*-*-*-*-*-*-*-*-*";
const char kClipboardAtom[] = "Ketrel_clipboard_property_(Ketrel by Dorvan)";

// Input contexts stop being tried after the first one that fails.
bool inputContextsWork = true;

// The obsolete callback setters share one warning budget.
int obsoleteWarnings = 0;
bool obsoleteIdWarned = false;

const char kVarArgWarning[] =
    "This program used the old obsolete way with VarArg to set\nan object callback. Please contact the "
    "author!\n(only if he/she is not part of the KT development team)\n";
const char kCastWarning[] =
    "This program used the old obsolete way with casted methods to set\nan object callback. Please contact "
    "the author!\n(only if he/she is not part of the KT development team)\n";
const char kIdWarning[] =
    "This program used the old obsolete ID() way to set\nan object callback. Please contact the author!\n"
    "(only if he/she is not part of the KT development team)\n";

void warnObsolete(gadget *g, const char *text)
{
    if (obsoleteWarnings < 10) {
        obsoleteWarnings++;
        warn_printf(text, g);
    }
}

void warnObsoleteId(gadget *g)
{
    if (!obsoleteIdWarned) {
        obsoleteIdWarned = true;
        warn_printf(kIdWarning, g);
    }
}

// A handler of (gadget *, int) is called with the gadget and 0; the
// deprecated data form hands its function the data first, the function the
// application really wrote being (void *data, gadget *, int); it is cast
// back to that type (through the generic function type) before the call.
using dataHandler = void (*)(void *, gadget *, int);

void bindHandler(pgadget *p, void (*fn)(gadget *, int))
{
    kt_internal::callbackAdapter::body body;
    if (fn)
        body = [fn](void *g, void *, void *) { fn(static_cast<gadget *>(g), 0); };
    pgadget::extras &x = p->extra();
    x.cbadapter.bind(x.cb, body);
}

void bindDataHandler(pgadget *p, void *data, void (*fn)(gadget *, int))
{
    kt_internal::callbackAdapter::body body;
    if (fn) {
        dataHandler real = reinterpret_cast<dataHandler>(reinterpret_cast<void (*)()>(fn));
        body = [real, data](void *g, void *, void *) { real(data, static_cast<gadget *>(g), 0); };
    }
    pgadget::extras &x = p->extra();
    x.cbadapter.bindOld(x.cb, body);
}

bool isTrue(const char *value) { return value && strcasecmp(value, "True") == 0; }

}  // namespace

void kt_internal::resetObsoleteWarningsForTests()
{
    obsoleteWarnings = 0;
    obsoleteIdWarned = false;
}

namespace {

// Sets g's owner, keeping the owners' lists of their forwarding members.
void setForwarding(gadget *g, gadget *owner)
{
    pgadget *p = pgadget::of(g);
    if (gadget *old = p->sendTo())
        pgadget::of(old)->more->forwarders.eraseOne(g);
    if (owner || p->more)
        p->extra().sendto = owner;
    if (owner)
        pgadget::of(owner)->extra().forwarders.push_back(g);
}

}  // namespace

void kt_internal::holdGadget(gadget *g, gadgetHolder *h)
{
    if (!g || !h)
        return;
    pgadget *p = pgadget::of(g);
    if (p->holder)
        p->extra().holders.push_back(h);
    else
        p->holder = h;
}

// Holders let go in the reverse order of taking hold, so the newest holding
// is looked for from the back.
void kt_internal::releaseGadget(gadget *g, gadgetHolder *h)
{
    if (!g || !h)
        return;
    pgadget *p = pgadget::of(g);
    if (p->more) {
        std::vector<gadgetHolder *> &holders = p->more->holders;
        auto at = std::find(holders.rbegin(), holders.rend(), h);
        if (at != holders.rend()) {
            holders.erase(std::next(at).base());
            return;
        }
    }
    if (p->holder == h) {
        // The oldest holding goes: the next oldest takes its place.
        p->holder = nullptr;
        if (p->more && !p->more->holders.empty()) {
            std::vector<gadgetHolder *> &holders = p->more->holders;
            p->holder = holders.front();
            holders.erase(holders.begin());
        }
    }
}

/* ---- construction ---- */

gadget::gadget() : gadget_private(new (std::nothrow) pgadget(this))
{
    if (!gadget_private)
        outOfMemory("gadget");
    Name("gadget");
}

gadget::gadget(gadget &) : gadget() {}

gadget::~gadget()
{
    // Groups and windows that still hold this gadget forget it first.  A
    // holder may release further holdings while it does, so the list is
    // read afresh each time.
    pgadget *p = gadget_private;
    while (kt_internal::gadgetHolder *h = p->holder) {
        if (p->more && !p->more->holders.empty()) {
            h = p->more->holders.back();
            p->more->holders.pop_back();
        } else {
            p->holder = nullptr;
        }
        h->gadgetGone(this);
    }
    if (win)
        Free();
    // Members that forwarded their events here, and the owner this one
    // forwarded to, let go of each other.
    if (pgadget::extras *x = gadget_private->more.get()) {
        for (gadget *member : x->forwarders)
            pgadget::of(member)->more->sendto = nullptr;
        x->forwarders.clear();
        // A menu that goes first leaves the gadgets that used it without
        // one; a gadget that goes first leaves its menu's list of users.
        for (gadget *user : x->menuusers)
            pgadget::of(user)->more->contextpopup = nullptr;
        x->menuusers.clear();
    }
    setForwarding(this, nullptr);
    kt_internal::setContextMenu(this, nullptr);
    gadget_private->forget();
    kt_internal::forgetValueLinks(this);
    kt_internal::forgetKeyBindings(this);
    delete gadget_private;
}

/* ---- the default protocol: forward along the path, else do nothing ---- */

char *gadget::Class()
{
    static char name[] = "gadget";
    return name;
}

void gadget::GExpose(XEvent *ev)
{
    if (pathchild)
        pathchild->GExpose(ev);
}

void gadget::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    if (pathchild)
        pathchild->GActionPress(x, y, xroot, yroot, state, button, type);
}

void gadget::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    if (pathchild)
        pathchild->GActionRelease(x, y, xroot, yroot, state, button, type);
}

int gadget::GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button)
{
    return pathchild ? pathchild->GMouseMove(x, y, xroot, yroot, state, button) : 0;
}

int gadget::GActivate(XEvent *ev, int type)
{
    if (pathchild)
        return pathchild->GActivate(ev, type);
    int key = DefaultKeyHandler(ev);
    if (key != DK_NOKEY)
        return key == DK_RETURN ? GR_ACCEPTED : 0;
    if (type == GT_MOUSE && (gadget_private->mode & GM_FOCUS))
        ActivateKey();
    return GR_ACCEPTED;
}

int gadget::GSelected(XEvent *ev, int type, int inside)
{
    if (pathchild)
        return pathchild->GSelected(ev, type, inside);
    return (type == GT_KEY || inside) ? GR_SELECTED | GR_NOTIFY : 0;
}

void gadget::GSetLimits() { limits_valid = 1; }

int gadget::GClipHandler(int kind, char *data, int len)
{
    if (pathchild)
        return pathchild->GClipHandler(kind, data, len);
    return kind == CLIP_TEXT ? GR_NOTIFY : 0;
}

int gadget::GKeyHandler(XEvent *ev, KeySym key, char *text)
{
    return pathchild ? pathchild->GKeyHandler(ev, key, text) : 0;
}

int pgadget::GKHandler(XEvent *ev, KeySym key, char *text, int)
{
    return owner->GKeyHandler(ev, key, text);
}

/* ---- geometry ---- */

void gadget::Dimensions(Window parent, int nx, int ny, int w, int h)
{
    parentwin = parent;
    x = kt_internal::boundedArgument(nx);
    y = kt_internal::boundedArgument(ny);
    width = kt_internal::boundedArgument(w);
    height = kt_internal::boundedArgument(h);
}

using kt_internal::serverPosition;
using kt_internal::serverSize;

// The window is told only what it does not have yet: a layout applied
// again moves and resizes only the windows that change.
void gadget::Resize(int w, int h)
{
    pgadget *p = gadget_private;
    width = kt_internal::boundedArgument(w);
    height = kt_internal::boundedArgument(h);
    int serverw = serverSize(width), serverh = serverSize(height);
    if (win && (serverw != p->winwidth || serverh != p->winheight)) {
        XResizeWindow(display(), win, static_cast<unsigned>(serverw), static_cast<unsigned>(serverh));
        p->winwidth = static_cast<std::int16_t>(serverw);
        p->winheight = static_cast<std::int16_t>(serverh);
    }
}

void gadget::Move(int nx, int ny)
{
    pgadget *p = gadget_private;
    x = kt_internal::boundedArgument(nx);
    y = kt_internal::boundedArgument(ny);
    int serverx = serverPosition(x), servery = serverPosition(y);
    if (win && (serverx != p->winx || servery != p->winy)) {
        XMoveWindow(display(), win, serverx, servery);
        p->winx = static_cast<std::int16_t>(serverx);
        p->winy = static_cast<std::int16_t>(servery);
    }
}

void gadget::ResizeD(int dw, int dh)
{
    Resize(kt_internal::boundedArgument(static_cast<long long>(width) + dw),
           kt_internal::boundedArgument(static_cast<long long>(height) + dh));
}

void gadget::MoveD(int dx, int dy)
{
    Move(kt_internal::boundedArgument(static_cast<long long>(x) + dx),
         kt_internal::boundedArgument(static_cast<long long>(y) + dy));
}

void gadget::Weight(int w)
{
    w /= 10;
    weight = w < 1 ? 1 : w > 300 ? 300 : w;
}

/* ---- creation ---- */

// A gadget that has its window keeps it: a second window would leave the
// first one on the server and its record in the window table, naming the
// gadget after it is gone.  Every Create of the library returns so at its
// start, before anything that would change what the window shows.
int gadget::Create()
{
    if (win)
        return 1;
    pgadget *p = gadget_private;
    Display *d = display();
    if (!d)
        return 0;

    if (kt_internal::ContextMenu *menu = p->contextPopup())
        menu->createMenu(parentwin);

    // Most gadgets have none of these resources, which is told once for
    // them all.
    enum { kWinBackground, kWeight, kLocked, kBackingStore, kButton1 };
    static kt_internal::ResourceSet creationResources{"winbackground", "weight",  "locked",  "backingstore",
                                                      "button1",       "button2", "button3", "button4", "button5"};
    const std::uint64_t absent = creationResources.absentFor(this);
    auto resource = [&](int i) { return absent >> i & 1 ? nullptr : GetResource(creationResources.name(i)); };

    if (char *value = resource(kWinBackground))
        Background(AllocColor(value));
    if (char *value = resource(kWeight)) {
        // A weight of 0 or below would break the groups' sharing of space.
        weight = kt_internal::boundedInt(value, 1);
    }
    if (isTrue(resource(kLocked)))
        Lock();

    const int scr = screen();
    whitepixel = WhitePixel(d, scr);
    blackpixel = BlackPixel(d, scr);
    if (!(p->flags & pgadget::BACKGROUNDSET)) {
        p->background = static_cast<std::uint32_t>(whitepixel);
        p->flags |= pgadget::BACKGROUNDSET;
    }

    if (width == 0)
        warn_printf("This gadget object will get a width of 0 - this will fail!", this);
    if (height == 0)
        warn_printf("This gadget object will get a height of 0 - this will fail!", this);
    // The server refuses windows of size 0 and windows without a parent: such
    // a gadget is not created at all rather than half made.  The checks are
    // made here rather than by waiting for the server's answer, so that
    // creating a window of many gadgets costs no round trip per gadget; any
    // other refusal is reported by the library's error handler.
    if (width <= 0 || height <= 0 || !parentwin)
        return 0;

    // Every attribute goes with the one request that makes the window.
    XSetWindowAttributes a;
    unsigned long valuemask = CWBackPixel | CWBorderPixel | CWEventMask;
    a.background_pixel = p->background;
    a.border_pixel = blackpixel;
    a.event_mask = p->eventMask(p->mode);
    char *backing = resource(kBackingStore);
    if (!backing || isTrue(backing)) {
        a.backing_store = WhenMapped;
        valuemask |= CWBackingStore;
    }
    p->winx = static_cast<std::int16_t>(serverPosition(x));
    p->winy = static_cast<std::int16_t>(serverPosition(y));
    p->winwidth = static_cast<std::int16_t>(serverSize(width));
    p->winheight = static_cast<std::int16_t>(serverSize(height));
    win = XCreateWindow(d, parentwin, p->winx, p->winy, static_cast<unsigned>(p->winwidth),
                        static_cast<unsigned>(p->winheight), 0, CopyFromParent, InputOutput, CopyFromParent,
                        valuemask, &a);
    if (!win)
        return 0;
    p->eventmask = static_cast<unsigned>(a.event_mask);
    // Seen once the server says so: a window inside one not shown yet is
    // not, and the server reports the change when it shows.
    if (p->flags & pgadget::WATCHSEEN)
        p->flags |= pgadget::UNSEEN;

    kt_internal::setClassHint(d, win, this);

    if (!p->font)
        p->font = p->fontnumber ? p->configFont(p->fontnumber) : p->dfont();
    XGCValues values;
    values.font = p->font ? p->font->fid : 0;
    gc = XCreateGC(d, win, p->font ? GCFont : 0, &values);
    if (!gc) {
        XDestroyWindow(d, win);
        win = 0;
        return 0;
    }

    // The window selects its mode's events already: of what Mode() does,
    // only the clipboard atom of a selecting gadget is left to do (the
    // tick count follows with the window record below).
    if ((p->mode & GM_SELECTION) && !p->clipAtom())
        p->extra().clipatom = static_cast<std::uint32_t>(XInternAtom(d, kClipboardAtom, False));

    if (Cursor cursor = p->cursor())
        XDefineCursor(d, win, cursor);

    // A new window is already above its siblings: mapping needs no raise.
    XMapWindow(d, win);
    p->AddGG();

    if (std::unique_ptr<pgadget::keyqueues> q = p->more ? std::move(p->more->keys) : nullptr) {
        for (int i = 0; i < q->keyqueuecount; i++)
            ApplyKey(q->keyqueue[i], q->keyqueuequal[i]);
        for (int i = 0; i < q->xkeyqueuecount; i++)
            ApplyXKey(static_cast<int>(q->xkeyqueue[i]), q->xkeyqueuequal[i]);
    }

    for (int n = 1; n <= 5; n++) {
        if (char *value = resource(kButton1 + n - 1)) {
            int v = kt_internal::boundedInt(value);
            if (v >= 1 && v <= 5)
                p->extra().buttonmap[n - 1] = static_cast<unsigned char>(v);
        }
    }
    return 1;
}

namespace {

// Whether a window made in `parent` goes with a container's window whose
// tree is going, which takes every window inside it along.  The container
// is most often the parent itself; a compound control's members lie a
// level or more below it, and those of a window another client destroyed
// below that top-level window: the gadgets holding the windows on the way
// lead there, with no round trip.
bool goesWithContainer(Display *d, Window parent)
{
    if (!kt_internal::windowTreeGoing(d))
        return false;
    for (Window w = parent; w;) {
        if (kt_internal::windowsGoWith(d, w))
            return true;
        const ggs *r = FindGG(w, 0);
        w = r ? r->gg->parentwin : 0;
    }
    return false;
}

}  // namespace

bool pgadget::windowGoing() const
{
    Display *d = owner->display();
    return d && owner->win &&
           (goesWithContainer(d, owner->parentwin) || kt_internal::destroyedByAnotherClient(d, owner->win));
}

void gadget::Free()
{
    pgadget *p = gadget_private;
    Display *d = display();
    limits_valid = 0;
    p->forget();
    // A gadget created again starts neither pressed, hovering nor focused.
    active &= GA_DOUBLECLICK;
    inside = 0;

    if (kt_internal::ContextMenu *menu = p->contextPopup()) {
        menu->freeMenu();
        kt_internal::setContextMenu(this, nullptr);
    }
    // A window's cursor goes with the window, which is destroyed below:
    // no request to undefine it first.
    if (Cursor cursor = p->cursor()) {
        kt_internal::releaseCursor(d, cursor);
        p->more->cursor = 0;
    }
    if (!win)
        return;

    if (XIC ic = p->inputContextIfMade()) {
        XDestroyIC(ic);
        p->more->ic = nullptr;
    }
    p->RemGG();
    if (d) {
        // No waiting for the server: freeing a tree of gadgets would cost
        // a round trip per window.  The window's events, queued or still
        // to come, never reach anyone.  A window inside one that a
        // container destroys next goes with that one, and a window another
        // client destroyed is gone already.
        if (!p->windowGoing())
            XDestroyWindow(d, win);
        kt_internal::windowDestroyed(d, win, false);
        if (gc)
            XFreeGC(d, gc);
    }
    gc = nullptr;
    win = 0;
}

// Most gadgets never take a key: an input context, which costs more memory
// than the rest of a gadget, is made only for a window that gets the
// keyboard focus or a key event, before the input method sees the event.
XIC pgadget::inputContext()
{
    XIC ic = inputContextIfMade();
    if (ic || !owner->win || !xim || !inputContextsWork)
        return ic;
    ic = XCreateIC(xim, XNInputStyle, best_style, XNClientWindow, owner->win, nullptr);
    if (!ic) {
        inputContextsWork = false;
        return nullptr;
    }
    extra().ic = ic;
    owner->Mode(mode);      // the events the input method filters
    kt_internal::inputMethodAreas(owner);
    return ic;
}

// A gadget's record of the window table lives in a slot, as its private
// part does: thousands of links made and freed with a document cost no
// heap block each.
void pgadget::AddGG()
{
    void *slot = kt_internal::takeSlot(sizeof(ggs));
    if (!slot)
        outOfMemory("gadget");
    ggsrecord = new (slot) ggs;
    ggsrecord->win = owner->win;
    ggsrecord->gg = owner;
    Add(ggsrecord);
    countTicks();
    countWatched();
}

void pgadget::RemGG()
{
    if (ggsrecord) {
        kt_internal::leaveWindowTable(ggsrecord);
        ggsrecord->~ggs();
        kt_internal::giveSlot(ggsrecord, sizeof(ggs));
    }
    ggsrecord = nullptr;
    countTicks();
    countWatched();
}

void pgadget::checkup() { fputs("checkup-call no longer required!\n", stderr); }

void pgadget::forget()
{
    if (keyactive == owner)
        keyactive = nullptr;
    if (tickactive == owner)
        tickactive = nullptr;
    if (currenthelp == owner)
        kt_internal::closeHelp(false);      // its bubble goes with it
    if (lastgg == owner)
        lastgg = nullptr;
    kt_internal::forgetGrabs(owner);
    kt_internal::forgetKeyactive(owner);
    kt_internal::forgetDispatchState(owner);
}

/* ---- fonts ---- */

XFontStruct *pgadget::dfont()
{
    Display *d = owner->display();
    XFontStruct *f = d ? kt_internal::loadFontAs(d, kDefaultFont, kDefaultFont) : nullptr;
    if (!f) {
        eprintf("No default X font found, terminating!");
        exit(10);
    }
    return f;
}

namespace {

// The font each configuration font name found last, on which display and
// as of which state of the font cache: every gadget of a kind resolves the
// same name, and while neither the name nor the cache changed, the cache
// would answer the same font again.
struct FoundFont {
    Display *display = nullptr;
    unsigned long generation = 0;
    std::string name;
    XFontStruct *font = nullptr;
};

FoundFont &foundFont(int number)
{
    static FoundFont *found = new FoundFont[8];
    return found[number];
}

}  // namespace

XFontStruct *pgadget::configFont(int number)
{
    if (number < 1 || number > 7)
        return dfont();
    const char *name = defaults.font[number];
    FoundFont &found = foundFont(number);
    Display *d = owner->display();
    XFontStruct *f;
    if (found.font && d && found.display == d && found.generation == kt_internal::fontCacheGeneration() &&
        found.name == name) {
        // What Font(name) does when the cache has the name.
        f = found.font;
        font = f;
        kt_internal::setFontOnUse(d, owner->gc, f->fid);
    } else {
        f = owner->Font(name);
        if (f && FindFont(name) == f)
            found = FoundFont{d, kt_internal::fontCacheGeneration(), name, f};
    }
    fontnumber = number;
    return f;
}

int gadget::Font(int n)
{
    gadget_private->fontnumber =
        static_cast<unsigned char>(n >= 0 && n < pgadget::kOtherFontNumber ? n : pgadget::kOtherFontNumber);
    gadget_private->font = nullptr;
    return 1;
}

XFontStruct *gadget::Font(const char *name)
{
    pgadget *p = gadget_private;
    Display *d = display();
    if (!d) {
        error_printf("Illegal font set for no display.", this);
        return nullptr;
    }
    XFontStruct *f = kt_internal::loadFontAs(d, name, name);
    if (!f) {
        char message[400];
        snprintf(message, sizeof message, "Can't open font %s", name);
        warn_printf(message, this);
        f = kt_internal::loadFontAs(d, "fixed", name);
        if (!f) {
            snprintf(message, sizeof message, "Can't open fallback font %s!", "fixed");
            warn_printf(message, this);
            f = kt_internal::loadFontAs(d, kAnyFont, name);
        }
        if (!f) {
            fatal_printf("Can't open any font!", this);
            p->font = nullptr;
            p->fontnumber = 0;
            return nullptr;
        }
    }
    p->fontnumber = 0;
    p->font = f;
    kt_internal::setFontOnUse(d, gc, f->fid);
    return f;
}

XFontStruct *gadget::gg_font()
{
    pgadget *p = gadget_private;
    if (!p->font)
        p->font = p->fontnumber ? p->configFont(p->fontnumber) : p->dfont();
    return p->font;
}

void gadget::gg_font(XFontStruct *f)
{
    gadget_private->font = f;
    if (f)
        kt_internal::setFontOnUse(display(), gc, f->fid);
}

void gadget::CopyFont(gadget *g)
{
    pgadget *from = g->gadget_private;
    if (from->fontnumber) {
        gadget_private->fontnumber = from->fontnumber;
        gadget_private->font = nullptr;
    } else {
        gadget_private->font = from->font;
    }
}

void gadget::CopyFont(gadget &g) { CopyFont(&g); }

/* ---- identifier and callback ---- */

int gadget::ID() { return gadget_private->id(); }

void gadget::ID(int id)
{
    // An identifier of 0 is what every gadget has: it makes no record.
    if (id || gadget_private->more)
        gadget_private->extra().id = id;
}

void gadget::Callback(void (*fn)(gadget *, int)) { bindHandler(gadget_private, fn); }

void gadget::Callback(callable *obj, void (callable::*m)(gadget *, int))
{
    kt_internal::callbackAdapter::body body;
    if (obj && m)
        body = [obj, m](void *g, void *, void *) { (obj->*m)(static_cast<gadget *>(g), 0); };
    pgadget::extras &x = gadget_private->extra();
    x.cbadapter.bind(x.cb, body);
}

void gadget::Callback(void *data, ...)
{
    warnObsolete(this, kVarArgWarning);
    va_list ap;
    va_start(ap, data);
    void (*fn)(gadget *, int) = va_arg(ap, void (*)(gadget *, int));
    va_end(ap);
    bindDataHandler(gadget_private, data, fn);
}

void gadget::Callback(void *data, void (*fn)(gadget *, int))
{
    warnObsolete(this, kCastWarning);
    bindDataHandler(gadget_private, data, fn);
}

void gadget::ID(void (*fn)(gadget *, int))
{
    warnObsoleteId(this);
    bindHandler(gadget_private, fn);
}

void gadget::ID(void *data, void (*fn)(gadget *, int))
{
    warnObsoleteId(this);
    warnObsolete(this, kCastWarning);
    bindDataHandler(gadget_private, data, fn);
}

void gadget::ID(void (*fn)(gadget *, int), int id)
{
    warnObsoleteId(this);
    bindHandler(gadget_private, fn);
    gadget_private->extra().id = id;
}

void gadget::ID(void *data, void (*fn)(gadget *, int), int id)
{
    warnObsoleteId(this);
    warnObsolete(this, kCastWarning);
    bindDataHandler(gadget_private, data, fn);
    gadget_private->extra().id = id;
}

void gadget::CallCallback()
{
    if (gadget_private->more)
        gadget_private->more->cb.call(this, nullptr, nullptr, nullptr);
}

/* ---- modes, looks and links ---- */

long pgadget::eventMask(unsigned m)
{
    long mask = 0;
    if (XIC ic = inputContextIfMade())
        XGetICValues(ic, XNFilterEvents, &mask, nullptr);
    mask |= KeyPressMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
            ExposureMask | StructureNotifyMask | (more ? more->extraevents : 0);
    if (m & GM_MOTION)
        mask |= ButtonMotionMask;
    if (m & GM_OWNERGRAB)
        mask |= OwnerGrabButtonMask;
    // An answer of the selection in pieces announces each one by a change
    // of a property of the window.
    if (owner->gg_win() && kt_internal::selectionWatchesWindow(owner->gg_win()))
        mask |= PropertyChangeMask;
    if (flags & WATCHSEEN)
        mask |= VisibilityChangeMask;
    return mask;
}

void gadget::Mode(unsigned m)
{
    pgadget *p = gadget_private;
    long mask = p->eventMask(m);
    // The window selects the mask it was made with or last given.
    bool changed = mask != p->eventmask;
    p->eventmask = static_cast<unsigned>(mask);
    if (win) {
        if (changed)
            XSelectInput(display(), win, mask);
        if ((m & GM_SELECTION) && !p->clipAtom())
            p->extra().clipatom = static_cast<std::uint32_t>(XInternAtom(display(), kClipboardAtom, False));
    }
    p->mode = m;
    p->countTicks();
}

void gadget::Mode(int m) { Mode(static_cast<unsigned>(m)); }

void gadget::SetEvents(unsigned bits)
{
    gadget_private->extra().extraevents = static_cast<long>(bits);
    Mode(gadget_private->mode);
}

unsigned gadget::gg_mode() { return gadget_private->mode; }

void gadget::MCursor(int shape)
{
    pgadget *p = gadget_private;
    // The default shape on a gadget that never had a cursor makes no record.
    if (shape == MC_NONE && !p->more)
        return;
    pgadget::extras &x = p->extra();
    x.cursorshape = shape;
    if (p->busy())
        return;     // the watch stays; the shape returns with Unblock
    Display *d = display();
    if (x.cursor && d) {
        if (win)
            XUndefineCursor(d, win);
        kt_internal::releaseCursor(d, x.cursor);
    }
    x.cursor = 0;
    if (shape >= 0 && d) {
        x.cursor = static_cast<std::uint32_t>(kt_internal::holdFontCursor(d, static_cast<unsigned>(shape)));
        if (win)
            XDefineCursor(d, win, x.cursor);
    }
}

void gadget::Background(unsigned long pixel)
{
    // ~0 is "none given": the window takes the screen's white.
    pgadget *p = gadget_private;
    p->background = static_cast<std::uint32_t>(pixel);
    if (pixel == ~0UL)
        p->flags &= ~pgadget::BACKGROUNDSET;
    else
        p->flags |= pgadget::BACKGROUNDSET;
    if (win) {
        XSetWindowBackground(display(), win, pixel);
        XClearWindow(display(), win);
    }
}

unsigned long gadget::Background()
{
    pgadget *p = gadget_private;
    return (p->flags & pgadget::BACKGROUNDSET) ? p->background : ~0UL;
}

void gadget::SetKeyHandler(int kind)
{
    if (!win)
        gadget_private->keyhandler = kind;
}

int gadget::GetKeyHandler() { return gadget_private->keyhandler; }

void gadget::HelpText(const char *text) { gadget_private->extra().helptext = text; }

void gadget::MessageHandler(message *m)
{
    // Clearing a link that was never given makes no record.
    if (m || gadget_private->more)
        gadget_private->extra().message = m;
}

void gadget::SendEventTo(gadget *owner)
{
    // Events travel up the owners to the outermost one: a loop would never
    // find it.
    for (gadget *up = owner; up; up = pgadget::of(up)->sendTo()) {
        if (up == this) {
            error_printf("Forwarding events to this gadget would make a loop;\n"
                         "the events stay where they were sent.", this);
            return;
        }
    }
    setForwarding(this, owner);
}

// The menu's gadget keeps the gadgets that use it, so that a menu
// destroyed first leaves none of them with it.
void kt_internal::setContextMenu(gadget *g, ContextMenu *menu)
{
    pgadget *p = pgadget::of(g);
    if (ContextMenu *old = p->contextPopup())
        pgadget::of(old->menuGadget())->more->menuusers.eraseOne(g);
    if (menu || p->more)
        p->extra().contextpopup = menu;
    if (menu)
        pgadget::of(menu->menuGadget())->extra().menuusers.push_back(g);
}

namespace {

kt_internal::ContextMenuHooks contextMenuHooks;

}  // namespace

kt_internal::ContextMenuHooks kt_internal::setContextMenuHooks(const ContextMenuHooks &hooks)
{
    return std::exchange(contextMenuHooks, hooks);
}

kt_internal::ContextMenu *kt_internal::newContextMenu(gadget *owner)
{
    return contextMenuHooks.make ? contextMenuHooks.make(owner) : nullptr;
}
