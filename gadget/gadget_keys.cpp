/* Keys for gadgets: Tab and Shift+Tab traversal and Return on the focused
 * gadget, other keys routed to the top-level window's key table (key.cpp),
 * shortcuts bound there by the gadget's key-handler kind, text through the
 * input context, and the focus a top-level window keeps while the X focus
 * is elsewhere.  The dispatcher (gadget_events.cpp) calls in for key presses
 * without a focused gadget, focus changes and resized input windows. */
#include <ketrel/gadget.h>

#include <ketrel/Xwindows.h>
#include "core/KTprogram_internal.h"
#include "core/Xwindows_internal.h"
#include "core/key_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/gadget_p.h"
#include "gadget/gfx_xpm_p.h"
#include "gadget/helpgadget_p.h"
#include "gadget/hooks_internal.h"
#include "gadget/loop_internal.h"
#include "gadget/select_event_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/key.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

constexpr int kQueueMax = 7;            // shortcuts queued before Create, per kind
constexpr int kTextMax = 32;            // text of one key press for the bindings

gadget *dummy = nullptr;

// The top-level window whose gadget a focus change took the keys from,
// until a gadget takes them again: the focus may come back to it without
// a FocusIn of its own.
Window keysLostToFocus = 0;

/* ---- Tab traversal ---- */

gadget *outermostOwner(gadget *g)
{
    while (gadget *up = pgadget::of(g)->sendTo())
        g = up;
    return g;
}

// Members of compound gadgets are reached through their owner, never by Tab.
bool takesTabFocus(Display *d, gadget *g, Xwindows *top)
{
    pgadget *p = pgadget::of(g);
    if (!(p->mode & GM_FOCUS) || g->locked || p->busy() || p->sendTo())
        return false;
    if (kt_internal::topLevelOf(g) != top)
        return false;
    if (onlywindow && !kt_internal::gadgetWindowInside(d, g->win, onlywindow))
        return false;
    return kt_internal::isViewable(d, g->win);
}

// Walks the window table in creation order from `self` (or from its start
// while nothing has the focus), wrapping at the ends, and gives the focus
// to the first gadget of the same top-level window that can take it.
void moveFocusByTab(gadget *self, XEvent *ev)
{
    Display *d = ev->xany.display;
    ggs *at = nullptr;                  // null: before the first record
    Xwindows *top;
    if (!keyactive || self == dummy) {
        top = GetXwindowsOf(d, focuswindow);
    } else {
        gadget *outer = outermostOwner(self);
        at = pgadget::of(outer)->ggsrecord;
        top = kt_internal::topLevelOf(outer);
    }
    bool backwards = ev->xkey.state & ShiftMask;
    auto step = [backwards](ggs *r) { return backwards ? nohash_PrevGG(r) : nohash_NextGG(r); };
    int wraps = 0;
    for (;;) {
        at = step(at);
        if (!at) {
            if (++wraps == 2)
                return;
            at = step(nullptr);
            if (!at)
                return;
        }
        if (takesTabFocus(d, at->gg, top)) {
            at->gg->ActivateKey();
            return;
        }
    }
}

/* ---- the window that has the keys ---- */

// The top-level window that X window w lies in: w's own, or the one that
// the parent windows of the gadgets holding w lead to.  Null for a window
// of no gadget and no top-level window of this process.
Xwindows *windowHolding(Window w)
{
    while (ggs *r = w ? FindGG(w, 0) : nullptr)
        w = r->gg->parentwin;
    if (!w)
        return nullptr;
    dlist &wins = allXwins();
    for (node *n = wins.head; n->next; n = n->next)
        if (reinterpret_cast<Xwindows *>(n->name)->window() == w)
            return reinterpret_cast<Xwindows *>(n->name);
    return nullptr;
}

// A shown pop-up (a menu, a pop-up window) keeps the keys it holds
// wherever they are typed, as a grab of the keyboard would.
bool keptByPopup(Display *d, Xwindows *holder)
{
    return holder && kt_internal::isOverrideRedirect(holder) && kt_internal::isViewable(d, holder->window());
}

// The window whose gadgets take the keys typed in top-level window w: w
// itself or, while a modal window blocks it, that window (the innermost of
// nested ones), whose keys they are as with a grab of the keyboard.
Xwindows *keysWindowOf(Xwindows *w)
{
    const kt_internal::LoopHooks &hooks = kt_internal::loopHooks();
    while (kt_internal::takesNoKeys(w) && hooks.blockedBy) {
        Xwindows *modal = hooks.blockedBy(w);
        if (!modal)
            break;
        w = modal;
    }
    return w;
}

// The top-level window `top` gets the keys: the gadget that had them is
// recorded with its own window and loses them, and the gadget that `top`
// recorded takes them back (the modal window's, while one blocks `top`).
void keysTo(Display *d, Window top)
{
    gadget *focused = keyactive;
    if (focused) {
        if (Xwindows *window = kt_internal::topLevelOf(focused))
            window->Keyactive(focused);
        focused->DeactivateKey();
    }
    focuswindow = top;
    keysLostToFocus = 0;
    if (Xwindows *window = keysWindowOf(GetXwindowsOf(d, top)))
        if (gadget *remembered = window->Keyactive(nullptr))
            remembered->ActivateKey();
}

// Whether a modal pop-up window (the modal restriction) holds the keys: the
// gadget that has them lies inside it.
bool keptByRestriction(Display *d)
{
    return onlywindow && keyactive && keyactive->win &&
           kt_internal::gadgetWindowInside(d, keyactive->win, onlywindow);
}

/* ---- key bindings ---- */

// The invisible key gadget stands for the top-level window that has the X
// focus.
Ketrel *bindingsOwner(gadget *g, Display *d)
{
    if (g == dummy && focuswindow)
        return GetXwindowsOf(d, focuswindow);
    return g;
}

void keyText(XEvent *ev, char (&text)[kTextMax])
{
    int n = XLookupString(&ev->xkey, text, kTextMax - 1, nullptr, nullptr);
    text[n > 0 ? n : 0] = 0;
}

// A one-character key: its keysym name when the character is one (letters,
// digits), else the character itself, which is its own keysym in Latin-1
// ("." is named "period", so its name alone would bind nothing).
unsigned long keysymOfChar(char c)
{
    const char name[2] = {c, 0};
    KeySym k = XStringToKeysym(name);
    if (k != NoSymbol)
        return k;
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u < 0x7f) || u >= 0xa0 ? u : NoSymbol;
}

void bindShortcut(gadget *g, unsigned long keysym, int qualifiers)
{
    Xwindows *top = kt_internal::topLevelOf(g);
    int kind = g->GetKeyHandler();
    if (!top || kind == KH_NONE || !keysym)
        return;
    keyclass *keys = top->Keyclass();
    unsigned qual = static_cast<unsigned>(qualifiers);
    switch (kind) {
    case KH_ACTIVATE:
        keys->SendActivateTo(keysym, qual, g);
        break;
    case KH_SELECT:
        keys->SendSelectTo(keysym, qual, g);
        break;
    case KH_KEY:
        keys->SendKeyTo(keysym, qual, g);
        break;
    case KH_HOOK:
        kt_internal::bindKeyHandler(keys, keysym, qual, g, false);
        break;
    case KH_HOOKSELECT:
        kt_internal::bindKeyHandler(keys, keysym, qual, g, true);
        break;
    default:
        break;
    }
}

/* ---- input-method areas ---- */

XRectangle areaNeeded(XIC ic, const char *attributes, int width, int height)
{
    XRectangle want = {0, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
    XVaNestedList set = XVaCreateNestedList(0, XNAreaNeeded, &want, nullptr);
    XSetICValues(ic, attributes, set, nullptr);
    XFree(set);
    XRectangle *got = nullptr;
    XVaNestedList get = XVaCreateNestedList(0, XNAreaNeeded, &got, nullptr);
    XGetICValues(ic, attributes, get, nullptr);
    XFree(get);
    XRectangle needed = got ? *got : want;
    if (got)
        XFree(got);
    return needed;
}

void placeArea(XIC ic, const char *attributes, int x, int y, const XRectangle &size)
{
    XRectangle area = {static_cast<short>(x), static_cast<short>(y), size.width, size.height};
    XVaNestedList set = XVaCreateNestedList(0, XNArea, &area, nullptr);
    XSetICValues(ic, attributes, set, nullptr);
    XFree(set);
}

}  // namespace

/* ---- the dispatcher's calls ---- */

namespace kt_internal {

// The invisible key gadget, which takes the keys typed while no gadget has
// the focus (a label's shortcut, say): built by the first key that reaches
// it or the key tables, below the help-bubble window, which that builds too
// (helpgadget.cpp).  One for the process and never deleted, like the
// bubble's window, gadget and text: a class view written after a program
// deleted all of its objects still lists the four of them.
gadget *dummyGadget()
{
    if (!dummy) {
        dummy = new gadget;
        dummy->Name("helpdummy");
        dummy->ParentClass(helpWindow());
    }
    return dummy;
}

int focusEvent(XEvent *ev)
{
    // A keyboard grab (a window manager's key binding, another client's
    // grab) moves the focus to the grabbing window only while it lasts, and
    // its end moves it back: neither changes which gadget has the keys.
    // Taken as changes, the end of the grab that a window manager's close
    // key holds until the key is let go, after the message box asking about
    // the close has opened, would take the keys from the box.
    if (ev->xfocus.mode == NotifyGrab || ev->xfocus.mode == NotifyUngrab)
        return HE_NOTTAKEN;
    // While a modal pop-up window runs, the keys cannot leave it: wherever
    // a window manager puts the focus, the gadget inside that has them
    // keeps them, as with a grab of the keyboard.
    if (keptByRestriction(ev->xany.display))
        return HE_HANDLED;
    if (ev->type == FocusIn) {
        keysTo(ev->xany.display, ev->xfocus.window);
    } else if (ev->type == FocusOut) {
        gadget *focused = keyactive;
        Xwindows *top = focused ? topLevelOf(focused) : nullptr;
        if (top)
            top->Keyactive(focused);
        if (top && ev->xfocus.window == top->window()) {
            focused->DeactivateKey();
            keysLostToFocus = top->window();
        }
    }
    return HE_HANDLED;
}

void keysTaken() { keysLostToFocus = 0; }

bool takesNoKeys(Xwindows *w)
{
    const LoopHooks &hooks = loopHooks();
    return w && hooks.blocked && hooks.blocked(w);
}

bool keyTyped(XEvent *ev)
{
    Display *d = ev->xany.display;
    // A pop-up (a menu, a pop-up window) gives the keys typed in it to the
    // gadget that has them while it is shown.
    Xwindows *typed = windowHolding(ev->xkey.window);
    if (!typed || isOverrideRedirect(typed))
        return true;
    Xwindows *holder = keyactive ? windowHolding(keyactive->win) : windowHolding(focuswindow);
    if (keptByPopup(d, holder))
        return true;
    // While a modal pop-up window runs, the keys typed in the windows it
    // blocks are its own.
    if (onlywindow && !gadgetWindowInside(d, ev->xkey.window, onlywindow))
        return true;
    // A blocked window takes no keys and hands them to no other window,
    // unless a modal window blocks it, whose keys they are.
    Xwindows *target = keysWindowOf(typed);
    if (takesNoKeys(target))
        return false;
    // A focus change took the keys from the window's gadget, and the focus
    // came back without a FocusIn of the window (to a window manager's
    // frame, or the root, around it): the key is the first news of it.
    bool regained = !keyactive && keysLostToFocus == target->window();
    if (holder != target || regained)
        keysTo(d, target->window());
    return true;
}

void inputMethodAreas(gadget *g)
{
    XIC ic = pgadget::of(g)->inputContextIfMade();
    if (!ic)
        return;
    if (best_style & XIMPreeditArea) {
        XRectangle needed = areaNeeded(ic, XNPreeditAttributes, g->width * 4 / 5, 0);
        placeArea(ic, XNPreeditAttributes, g->width - needed.width, g->height - needed.height, needed);
    }
    if (best_style & XIMStatusArea) {
        XRectangle needed = areaNeeded(ic, XNStatusAttributes, g->width / 5, 0);
        placeArea(ic, XNStatusAttributes, 0, g->height - needed.height, needed);
    }
}

}  // namespace kt_internal

/* ---- the gadget's key operations ---- */

int gadget::DefaultKeyHandler(XEvent *ev)
{
    if (!ev || ev->type != KeyPress)
        return DK_NOKEY;
    KeySym keysym = XLookupKeysym(&ev->xkey, 0);
    int result;
    if (keysym == XK_Tab || keysym == XK_ISO_Left_Tab) {
        moveFocusByTab(this, ev);
        result = DK_FOCUSMOVED;
    } else {
        char text[kTextMax];
        keyText(ev, text);
        result = KeyHandler(bindingsOwner(this, ev->xany.display), ev, keysym, text);
        if (result == DK_UNUSED && (keysym == XK_Return || keysym == XK_KP_Enter))
            result = DK_RETURN;
    }
    return result == DK_FOCUSMOVED && keyactive == this ? DK_USED : result;
}

void gadget::ApplyKey(char c, int qualifiers)
{
    pgadget *p = gadget_private;
    if (win) {
        if (c)
            bindShortcut(this, keysymOfChar(c), qualifiers);
        return;
    }
    pgadget::keyqueues &q = p->pendingKeys();
    if (q.keyqueuecount < kQueueMax) {
        q.keyqueue[q.keyqueuecount] = c;
        q.keyqueuequal[q.keyqueuecount++] = qualifiers;
    }
}

void gadget::ApplyXKey(int keysym, int qualifiers)
{
    pgadget *p = gadget_private;
    if (win) {
        bindShortcut(this, static_cast<unsigned long>(keysym), qualifiers);
        return;
    }
    pgadget::keyqueues &q = p->pendingKeys();
    if (q.xkeyqueuecount < kQueueMax) {
        q.xkeyqueue[q.xkeyqueuecount] = static_cast<KeySym>(keysym);
        q.xkeyqueuequal[q.xkeyqueuecount++] = qualifiers;
    }
}

KeySym gadget::LookupKeysym(XEvent *ev) { return XLookupKeysym(&ev->xkey, 0); }

int gadget::LookupString(XEvent *ev, char *buf, int len, KeySym &keysym, int &status)
{
    ggs *record = FindGG(ev->xkey.window, 0);
    XIC ic = record ? pgadget::of(record->gg)->inputContext() : nullptr;
    if (!ic) {
        status = XLookupBoth;
        XComposeStatus compose = {};
        return XLookupString(&ev->xkey, buf, len, &keysym, &compose);
    }
    keysym = 0;
    Status lookup = 0;
    int n = XmbLookupString(ic, &ev->xkey, buf, len, &keysym, &lookup);
    status = lookup;
    if (lookup != XBufferOverflow)
        return n;
    // The count is then the size the text needs, not text in the buffer.
    if (char *pending = XmbResetIC(ic))
        XFree(pending);
    warn_printf("gadget::LookupString buffer overflow", this);
    return 0;
}
