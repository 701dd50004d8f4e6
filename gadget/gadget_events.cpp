/* The dispatcher: every X event of the process and every tick enters here
 * (gadget::HandleEvent).  It finds the gadget that owns the event's window,
 * calls the outermost owner's handlers through the ritual, keeps the press,
 * hover, focus and context-menu state, and reports selections: the callback
 * runs and the identifier is returned to the loop (gadget_loop.cpp). */
#include <ketrel/gadget.h>

#include <ketrel/object.h>
#include <ketrel/Xwindows.h>
#include "core/Xwindows_internal.h"
#include "core/eventqueue_internal.h"
#include "core/object_internal.h"
#include "gadget/contextmenu_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/gadget_p.h"
#include "gadget/helpgadget_p.h"
#include "gadget/loop_internal.h"
#include "gadget/select_event_internal.h"
#include "gadget/selection_internal.h"
#include <ketrel/ketrel_config.h>
#include <ketrel/message.h>
#include <ketrel/win_list.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using kt_internal::currenthelp;
using kt_internal::lastgg;
using kt_internal::tickactive;

namespace {

kt_internal::ContextMenu *contextactive = nullptr;     // opened by the last button-3 press, until the release
int dklick = 0;
Time lastklick = 0;
int lastx = 0, lasty = 0;
Window lastwindow = 0;          // the window whose coordinates lastx and lasty are

gadget *gadgetOf(Window w)
{
    ggs *r = FindGG(w, 0);
    return r ? r->gg : nullptr;
}

}  // namespace

/* ---- seams filled by later units ---- */

namespace kt_internal {

void forgetDispatchState(gadget *g)
{
    if (contextactive && contextactive->menuGadget() == g)
        contextactive = nullptr;
}

void forgetLastPressForTests()
{
    lastklick = 0;
    lastx = lasty = 0;
    lastwindow = 0;
}

}  // namespace kt_internal

namespace kt_internal {

void setSelectEventGadget(XEvent *ev, gadget *g)
{
    memset(ev, 0, sizeof *ev);
    ev->type = kSelectEvent;
    memcpy(&ev->xany.window, &g, sizeof g);
}

gadget *selectEventGadget(XEvent *ev)
{
    gadget *g;
    memcpy(&g, &ev->xany.window, sizeof g);
    return g;
}

}  // namespace kt_internal

/* ---- the handler ritual: activate, selected, move, clip ---- */

namespace {

// GR_NOTIFY in a handler's result asks the called object's value link to
// pass the value on.
void notifyLink(gadget *called, int result, int why)
{
    if (!(result & GR_NOTIFY) || !objectExists(called))
        return;
    if (message *link = pgadget::of(called)->valueLink())
        link->Msg(called, why);
}

struct Coordinates {
    int x = 0, y = 0, xroot = 0, yroot = 0;
};

Coordinates coordinatesOf(XEvent *ev)
{
    if (!ev)
        return {};
    switch (ev->type) {
    case ButtonPress:
    case ButtonRelease:
        return {ev->xbutton.x, ev->xbutton.y, ev->xbutton.x_root, ev->xbutton.y_root};
    case MotionNotify:
        return {ev->xmotion.x, ev->xmotion.y, ev->xmotion.x_root, ev->xmotion.y_root};
    case EnterNotify:
    case LeaveNotify:
        return {ev->xcrossing.x, ev->xcrossing.y, ev->xcrossing.x_root, ev->xcrossing.y_root};
    default:
        return {};
    }
}

}  // namespace

int pgadget::GBActivate(XEvent *ev, int type, gadget *receiver)
{
    if (busy() && type != GT_TICK)
        return 0;
    SetVars();
    // The handler may delete the gadget, and this private part with it.
    gadget *self = owner;
    gadget *saved = tickactive;
    gadget *called = calledObject(receiver);
    int result = called->GActivate(ev, type);
    tickactive = saved;
    if (objectExists(self))
        ClearVars();
    notifyLink(called, result, MSG_ACTIVATED);
    return result & GR_ACCEPTED;
}

int pgadget::GBSelected(XEvent *ev, int type, int inside, gadget *receiver)
{
    if (busy() && type != GT_TICK)
        return 0;
    SetVars();
    // The handler may delete the gadget, and this private part with it.
    gadget *self = owner;
    gadget *saved = tickactive;
    gadget *called = calledObject(receiver);
    int result = called->GSelected(ev, type, inside);
    tickactive = saved;
    if (objectExists(self))
        ClearVars();
    notifyLink(called, result, MSG_SELECTED);
    return result & GR_SELECTED;
}

int pgadget::GBMove(XEvent *ev, gadget *receiver)
{
    if (busy())
        return 0;
    Coordinates c = coordinatesOf(ev);
    SetVars();
    // The handler may delete the gadget, and this private part with it.
    gadget *self = owner;
    gadget *saved = tickactive;
    gadget *called = calledObject(receiver);
    int result = called->GMouseMove(c.x, c.y, c.xroot, c.yroot, state, button);
    tickactive = saved;
    if (objectExists(self))
        ClearVars();
    notifyLink(called, result, MSG_ACTIVATED);
    return result & GR_SELECTED;
}

int pgadget::GClipH(int kind, char *data, int len, gadget *receiver)
{
    SetVars();
    // The handler may delete the gadget, and this private part with it.
    gadget *self = owner;
    gadget *saved = tickactive;
    int result = receiver->GClipHandler(kind, data, len);
    tickactive = saved;
    if (objectExists(self))
        ClearVars();
    notifyLink(receiver, result, MSG_SELECTED);
    return result & GR_SELECTED;
}

// Clears the double-click bit along the chain; tells whether the outermost
// gadget had it.
bool pgadget::CheckVars()
{
    gadget *outermost = owner;
    for (gadget *up = sendTo(); up; up = pgadget::of(up)->sendTo())
        outermost = up;
    bool had = outermost->active & GA_DOUBLECLICK;
    owner->active &= ~GA_DOUBLECLICK;
    for (gadget *up = sendTo(); up; up = pgadget::of(up)->sendTo())
        up->active &= ~GA_DOUBLECLICK;
    return had;
}

int pgadget::ButtonAllowed(unsigned &b)
{
    if (b >= 1 && b <= 5)
        b = mappedButton(b);
    if (b < 1 || b > 5)
        return 0;
    return (mode & (GM_BUTTON1 << (b - 1))) ? static_cast<int>(b) : 0;
}

void pgadget::funccall()
{
    resetObjectCheck();
    if (more)
        more->cb.call(owner, nullptr, nullptr, nullptr);
}

namespace {

// A selection of the receiver: its callback runs, its identifier is the
// result.  The callback may delete it.
int reportSelection(gadget *receiver)
{
    pgadget *p = pgadget::of(receiver);
    int id = p->id();
    p->funccall();
    if (objectExists(receiver))
        lastgg = receiver;
    return id;
}

// Deferred lock and busy requests complete when a press or hover ends,
// unless a callback deleted the gadget.
void completeDeferred(gadget *g)
{
    if (!objectExists(g))
        return;
    pgadget::of(g)->Glock();
    pgadget::of(g)->Gblock();
}

}  // namespace

/* ---- the key path ---- */

int pgadget::SendKey(XEvent *ev)
{
    gadget *receiver = FindReceiver();
    gadget *self = owner;
    if (!GBActivate(ev, GT_KEY, receiver))
        return KEY_REFUSED;
    if (!objectExists(self))
        return KEY_TAKEN;
    self->active |= GA_FOCUS;
    self->ActivateKey();
    if (!GBSelected(ev, GT_KEY, 1, receiver))
        return KEY_TAKEN;
    return KEY_SELECTED;
}

namespace {

int keyPress(XEvent *ev)
{
    kt_internal::closeHelp(false);
    if (!kt_internal::keyTyped(ev))
        return HE_NOTTAKEN;
    gadget *g = keyactive;
    // A blocked window takes no keys: neither the gadget that may still
    // hold them there nor, while none does, its bindings and Tab.
    Xwindows *window = g ? kt_internal::topLevelOf(g)
                         : focuswindow ? GetXwindowsOf(ev->xany.display, focuswindow) : nullptr;
    if (kt_internal::takesNoKeys(window))
        return HE_NOTTAKEN;
    if (!g) {
        kt_internal::dummyGadget()->DefaultKeyHandler(ev);
        return HE_NOTTAKEN;
    }
    pgadget *p = pgadget::of(g);
    if (p->busy())
        return HE_NOTTAKEN;
    gadget *receiver = p->FindReceiver();
    int sent = p->SendKey(ev);
    if (sent == pgadget::KEY_REFUSED)
        return HE_CONSUMED;
    if (sent == pgadget::KEY_TAKEN)
        return HE_HANDLED;
    if (objectExists(g))
        dklick = pgadget::of(g)->CheckVars() ? 1 : 0;
    return reportSelection(receiver);
}

/* ---- buttons ---- */

// "button%dredirect" names the gadget that takes presses of that button
// instead: relative to g and its ancestors with a leading '*', else a full
// object name.
gadget *redirected(gadget *g, unsigned button)
{
    Xwindows *top = kt_internal::topLevelOf(g);
    if (!top)
        return g;
    // The names of the usual buttons are constants, so their lookups find
    // the name's quark by its address.
    static const char *const kRedirect[] = {"button0redirect", "button1redirect", "button2redirect",
                                            "button3redirect", "button4redirect", "button5redirect"};
    char buffer[40];
    const char *resource = buffer;
    if (button < sizeof kRedirect / sizeof kRedirect[0])
        resource = kRedirect[button];
    else
        snprintf(buffer, sizeof buffer, "button%uredirect", button);
    char *value = g->GetResource(resource);
    if (!value)
        value = top->GetResource(resource);
    if (!value)
        return g;
    std::string name = value;     // the query buffer is reused by FindObject's lookups
    Ketrel *target = nullptr;
    if (name[0] == '*') {
        // A parent may be gone before anything noticed: only live objects
        // are asked for their names.
        for (Ketrel *at = g; at && !target && kt_internal::isRegistered(at); at = at->ParentClass())
            target = FindObject(at->FullName(), name.c_str() + 1);
    } else {
        target = FindObject(name.c_str());
    }
    gadget *other = dynamic_cast<gadget *>(target);
    if (other && other->gg_win() && FindGG(other->gg_win(), 0))
        return other;
    return g;
}

void openContextPopup(gadget *g, XEvent *ev)
{
    for (gadget *at = g; at; at = gadgetOf(at->parentwin)) {
        pgadget *p = pgadget::of(at);
        kt_internal::ContextMenu *context = p->contextPopup();
        if (!context || at->gg_locked() || p->busy())
            continue;
        int x, y;
        GetPositionOnRoot(g->display(), g->gg_win(), x, y);
        context->openMenu(x + ev->xbutton.x, y + ev->xbutton.y);
        context->menuGadget()->active |= GA_PRESSED;
        contextactive = context;
        return;
    }
}

int buttonPress(XEvent *ev)
{
    kt_internal::closeHelp(false);
    gadget *g = gadgetOf(ev->xbutton.window);
    if (!g)
        return HE_NOTTAKEN;
    g = redirected(g, ev->xbutton.button);
    if (helpmode) {
        helpmode = 0;
        return HE_CONSUMED;
    }
    pgadget *p = pgadget::of(g);
    unsigned button = ev->xbutton.button;
    int accepted = p->ButtonAllowed(button);
    ev->xbutton.button = button;
    if (!accepted) {
        if (button == Button3)
            openContextPopup(g, ev);
        return HE_CONSUMED;
    }
    if (g->gg_locked()) {
        XBell(g->display(), kt_internal::kRefusalBellVolume);
        return HE_CONSUMED;
    }
    gadget *receiver = p->FindReceiver();
    p->button = static_cast<unsigned char>(button);
    p->state = static_cast<std::uint16_t>(ev->xbutton.state);
    // Coordinates of two windows are no distance: quick clicks on two
    // gadgets at the same place in each are no double click.
    unsigned since = static_cast<unsigned>(ev->xbutton.time - lastklick);
    bool doubleClick = since < static_cast<unsigned>(defaults.doubleclickdelay) &&
                       ev->xbutton.window == lastwindow && abs(ev->xbutton.x - lastx) <= 3 &&
                       abs(ev->xbutton.y - lasty) <= 3;
    lastklick = ev->xbutton.time;
    lastx = ev->xbutton.x;
    lasty = ev->xbutton.y;
    lastwindow = ev->xbutton.window;
    if (doubleClick)
        g->active |= GA_DOUBLECLICK;
    if (p->GBActivate(ev, GT_MOUSE, receiver) && objectExists(g))
        g->active |= GA_PRESSED;
    if (objectExists(g) && (g->active & GA_PRESSED)) {
        tickactive = g;
        g->inside = 1;
        p->GBPress(ev, receiver, GT_MOUSE);
    }
    return HE_CONSUMED;
}

int buttonRelease(XEvent *ev)
{
    gadget *target = contextactive ? contextactive->menuGadget() : tickactive;
    if (!target) {
        contextactive = nullptr;
        return HE_NOTTAKEN;
    }
    pgadget *p = pgadget::of(target);
    unsigned button = ev->xbutton.button;
    int accepted = p->ButtonAllowed(button);
    ev->xbutton.button = button;
    // The release of another button (a wheel step, say) leaves the press in
    // place: its own release still ends it.
    if (!accepted)
        return HE_CONSUMED;
    contextactive = nullptr;
    tickactive = nullptr;
    if (!(target->active & GA_PRESSED))
        return HE_CONSUMED;

    gadget *receiver = p->FindReceiver();
    int wasInside = target->inside;
    target->active &= ~GA_PRESSED;
    p->button = static_cast<unsigned char>(button);
    p->state = static_cast<std::uint16_t>(ev->xbutton.state);
    p->GBRelease(ev, receiver, GT_MOUSE);
    int result = HE_CONSUMED;
    if (objectExists(target)) {
        target->inside = 0;
        if (p->GBSelected(ev, GT_MOUSE, wasInside, receiver)) {
            if (objectExists(target))
                dklick = p->CheckVars() ? 1 : 0;
            result = reportSelection(receiver);
        } else if (objectExists(target)) {
            p->CheckVars();
        }
    }
    completeDeferred(target);
    return result;
}

/* ---- crossing and motion ---- */

int enterNotify(XEvent *ev)
{
    gadget *g = gadgetOf(ev->xcrossing.window);
    if (!g)
        return HE_NOTTAKEN;
    if (currenthelp)
        kt_internal::closeHelp(true);
    // Looked at and taken at once: another thread may take it in between.
    const XCrossingEvent &enter = ev->xcrossing;
    XEvent next;
    if (kt_internal::takeOldestIf(
            g->display(),
            [&enter](const XEvent &queued) {
                return queued.type == LeaveNotify && queued.xcrossing.window == enter.window &&
                       queued.xcrossing.mode == enter.mode && queued.xcrossing.detail == enter.detail;
            },
            &next))
        return HE_CONSUMED;
    pgadget *p = pgadget::of(g);
    gadget *receiver = p->FindReceiver();
    if (!g->gg_locked()) {
        if ((p->mode & GM_HOVER) && !(g->active & GA_HOVER)) {
            unsigned before = g->active;
            if (p->GBActivate(ev, GT_CROSSING, receiver) && objectExists(g))
                g->active = before | GA_HOVER;
        }
        if (objectExists(g)) {
            currenthelp = g;
            kt_internal::openHelp(1);
        }
    }
    if (objectExists(g) && (g->active & (GA_PRESSED | GA_HOVER))) {
        g->inside = 1;
        p->GBPress(ev, receiver, GT_CROSSING);
    }
    return HE_CONSUMED;
}

// The gadget of the window that the pointer left or moved in; the help
// bubble it shows, if any, closes (quick: see closeHelp).
gadget *pointerGadget(Window w, bool quick)
{
    gadget *g = gadgetOf(w);
    if (g && currenthelp == g)
        kt_internal::closeHelp(quick);
    return g;
}

int leaveNotify(XEvent *ev)
{
    gadget *g = pointerGadget(ev->xcrossing.window, true);
    if (!g)
        return HE_NOTTAKEN;
    pgadget *p = pgadget::of(g);
    if (!(g->active & (GA_PRESSED | GA_HOVER)))
        return HE_CONSUMED;
    // While a press holds the pointer no other client can grab it: the
    // leave of a grab that no gadget here made was reported before the
    // press, which the loop takes ahead of older events (a click-to-focus
    // window manager's grab that handed the press on, say).  The pointer
    // never left.
    if (g == tickactive && ev->xcrossing.mode == NotifyGrab && !kt_internal::pointerGrabbed())
        return HE_CONSUMED;
    gadget *receiver = p->FindReceiver();
    if (!(g->active & GA_HOVER)) {
        g->inside = 0;
        p->GBRelease(ev, receiver, GT_CROSSING);
        return HE_CONSUMED;
    }
    int wasInside = g->inside;
    g->active &= ~GA_HOVER;
    p->GBRelease(ev, receiver, GT_CROSSING);
    if (objectExists(g)) {
        g->inside = 0;
        if (p->GBSelected(ev, GT_CROSSING, wasInside, receiver))
            reportSelection(receiver);
    }
    completeDeferred(g);
    return HE_CONSUMED;
}

int motionNotify(XEvent *ev)
{
    gadget *g = pointerGadget(ev->xmotion.window, false);
    if (!g)
        return HE_NOTTAKEN;
    pgadget *p = pgadget::of(g);
    if (p->mode & GM_LASTMOTION)
        while (kt_internal::takeTypedWindowEvent(g->display(), ev->xmotion.window, MotionNotify, ev))
            ;
    if (g->gg_locked() || !(p->mode & GM_MOTION) || (!(g->active & GA_PRESSED) && !(p->mode & GM_ALLMOTION)))
        return HE_NOTTAKEN;
    gadget *receiver = p->FindReceiver();
    if (p->GBMove(ev, receiver))
        return reportSelection(receiver);
    lastgg = receiver;
    return HE_HANDLED;
}

/* ---- exposure ---- */

int expose(XEvent *ev)
{
    gadget *g = gadgetOf(ev->xany.window);
    if (!g)
        return HE_NOTTAKEN;
    pgadget *p = pgadget::of(g);
    if ((p->mode & GM_COMPRESSEXPOSE) && ev->type == Expose) {
        bool sawLast = false;
        while (kt_internal::takeTypedWindowEvent(g->display(), ev->xexpose.window, Expose, ev))
            sawLast = sawLast || ev->xexpose.count == 0;
        // Only the last event of a series (count 0) draws.
        if (ev->xexpose.count != 0 && !sawLast)
            return HE_CONSUMED;
    }
    p->GBExpose(ev, p->FindReceiver());
    return HE_CONSUMED;
}

/* ---- in-process select, other events ---- */

int selectEvent(XEvent *ev)
{
    gadget *g = kt_internal::selectEventGadget(ev);
    // The binding that put the event back may have outlived its gadget.
    if (!kt_internal::isRegistered(g) || !dynamic_cast<gadget *>(static_cast<Ketrel *>(g)))
        return HE_NOTTAKEN;
    pgadget *p = pgadget::of(g);
    if (p->busy())
        return HE_NOTTAKEN;
    return reportSelection(p->FindReceiver());
}

}  // namespace

int pgadget::allevents(XEvent *ev)
{
    if (!(mode & GM_OTHEREVENTS))
        return HE_NOTTAKEN;
    gadget *receiver = FindReceiver();
    gadget *self = owner;
    if (!GBActivate(ev, GT_OTHER, receiver))
        return HE_NOTTAKEN;
    if (!objectExists(self) || !GBSelected(ev, GT_OTHER, 0, receiver))
        return HE_CONSUMED;
    int id = pgadget::of(receiver)->id();
    pgadget::of(receiver)->funccall();
    lastgg = objectExists(self) ? self : nullptr;
    return id;
}

namespace {

int otherEvent(XEvent *ev)
{
    gadget *g = gadgetOf(ev->xany.window);
    return g ? pgadget::of(g)->allevents(ev) : HE_NOTTAKEN;
}

/* ---- ticks ---- */

// Ticks g: activation with GT_TICK, then a selection check when it was
// accepted.  Returns whether a selection was reported.
bool tick(gadget *g)
{
    pgadget *p = pgadget::of(g);
    unsigned before = g->active;
    gadget *receiver = p->FindReceiver();
    int accepted = p->GBActivate(nullptr, GT_TICK, receiver);
    if (!objectExists(g))
        return false;
    g->active = before | (accepted ? GA_TICK : 0);
    if (!(g->active & GA_TICK))
        return false;
    g->active &= ~GA_TICK;
    return p->GBSelected(nullptr, GT_TICK, 1, receiver) != 0;
}

// The created gadgets ticked always, and those of them that are not idle:
// kept by the gadgets themselves as their mode, window and idle state
// change, so that neither the loop nor a tick walks the window table for
// nothing.
int alwaysTicked = 0;
int liveAlwaysTicked = 0;

int tickPass()
{
    if (currenthelp && !tickactive)
        kt_internal::openHelp(0);

    // Handlers may create and delete gadgets: the ticked ones are collected
    // first and each is checked before its turn.
    std::vector<gadget *> ticked;
    if (alwaysTicked > 0)
        for (ggs *r = NextGG(nullptr, 0); r; r = NextGG(r, 0))
            if ((pgadget::of(r->gg)->mode & GM_TICKALWAYS) && r->gg != tickactive && r->gg != keyactive)
                ticked.push_back(r->gg);
    for (gadget *g : ticked)
        if (kt_internal::isRegistered(g))
            tick(g);

    if (keyactive && (pgadget::of(keyactive)->mode & GM_TICKFOCUSED))
        tick(keyactive);

    gadget *pressed = tickactive;
    if (pressed && (pgadget::of(pressed)->mode & GM_TICKPRESSED) && tick(pressed) && objectExists(pressed))
        return reportSelection(pgadget::of(pressed)->FindReceiver());
    return HE_HANDLED;      // the tick ran and selected nothing
}

}  // namespace

void pgadget::countTicks()
{
    unsigned char now = 0;
    if (ggsrecord && (mode & GM_TICKALWAYS))
        now = tickidle ? 1 : 2;
    if (now == tickcount)
        return;
    alwaysTicked += (now != 0) - (tickcount != 0);
    liveAlwaysTicked += (now == 2) - (tickcount == 2);
    tickcount = now;
}

namespace kt_internal {

bool ticksWanted()
{
    return liveAlwaysTicked > 0 || (keyactive && (pgadget::of(keyactive)->mode & GM_TICKFOCUSED)) ||
           (tickactive && (pgadget::of(tickactive)->mode & GM_TICKPRESSED)) ||
           (currenthelp && !tickactive && helpCountsDown());
}

void tickIdle(gadget *g, bool idle)
{
    pgadget *p = pgadget::of(g);
    p->tickidle = idle;
    p->countTicks();
}

}  // namespace kt_internal

/* ---- whether ticked drawing can be seen ---- */

namespace {

// The created gadgets whose visibility is watched: few (animations,
// clocks), so that news of an unmapping looks at them alone.
std::vector<gadget *> watchedGadgets;

// The visibility the server reports for a watched gadget's window.  A
// gadget seen again is drawn at once: a window uncovered may show what its
// backing store kept, which no exposure follows.
void visibilityChanged(const XVisibilityEvent &ev)
{
    gadget *g = gadgetOf(ev.window);
    if (!g)
        return;
    pgadget *p = pgadget::of(g);
    if (!(p->flags & pgadget::WATCHSEEN))
        return;
    if (ev.state == VisibilityFullyObscured) {
        p->flags |= pgadget::UNSEEN;
    } else if (p->flags & pgadget::UNSEEN) {
        p->flags &= ~pgadget::UNSEEN;
        if (g->win)
            p->GBExpose(nullptr, p->FindReceiver());
    }
}

// Whether g's window is w or inside it, through the windows of the
// gadgets around it.
bool windowInside(gadget *g, Window w)
{
    for (int depth = 0; g && depth < 4096; depth++) {
        if (g->win == w || g->parentwin == w)
            return true;
        g = gadgetOf(g->parentwin);
    }
    return false;
}

}  // namespace

void kt_internal::watchSeen(gadget *g)
{
    pgadget *p = pgadget::of(g);
    if (p->flags & pgadget::WATCHSEEN)
        return;
    p->flags |= pgadget::WATCHSEEN;
    if (g->win)
        p->flags |= pgadget::UNSEEN;    // until the server says
    g->Mode(p->mode);
    p->countWatched();
}

void pgadget::countWatched()
{
    const bool now = ggsrecord && (flags & WATCHSEEN);
    if (now == watched)
        return;
    watched = now;
    if (now)
        watchedGadgets.push_back(owner);
    else
        watchedGadgets.erase(std::find(watchedGadgets.begin(), watchedGadgets.end(), owner));
}

bool kt_internal::gadgetSeen(gadget *g) { return g->win && !(pgadget::of(g)->flags & pgadget::UNSEEN); }

void kt_internal::windowHidden(Window w)
{
    if (!w)
        return;
    for (gadget *g : watchedGadgets) {
        pgadget *p = pgadget::of(g);
        if (!(p->flags & pgadget::UNSEEN) && windowInside(g, w))
            p->flags |= pgadget::UNSEEN;
    }
}

/* ---- the entry ---- */

namespace {

kt_internal::LoopHooks loopHookRecord;

}  // namespace

kt_internal::LoopHooks kt_internal::setLoopHooks(const LoopHooks &hooks)
{
    return std::exchange(loopHookRecord, hooks);
}

const kt_internal::LoopHooks &kt_internal::loopHooks() { return loopHookRecord; }

int gadget::HandleEvent(XEvent *ev)
{
    if (loopHookRecord.dispatchStart)
        loopHookRecord.dispatchStart();
    dklick = 0;
    lastgg = nullptr;
    if (!ev) {
        // Applications with a loop of their own still tick.
        kt_internal::continueSelectionReads();
        return tickPass();
    }

    // Before any Xlib routine sees it: the select event's type is no real
    // event type, and its gadget may be gone.
    if (ev->type == kt_internal::kSelectEvent)
        return selectEvent(ev);
    // The pieces of a selection answer go on whatever window the modal
    // restriction lets through: the other side is another client.
    if (ev->type == PropertyNotify && kt_internal::selectionPropertyChange(ev->xproperty))
        return HE_CONSUMED;
    if (ev->type == KeyPress || ev->type == KeyRelease)
        if (gadget *g = gadgetOf(ev->xkey.window))
            pgadget::of(g)->inputContext();
    if (kt_internal::filterEvent(ev))
        return HE_NOTTAKEN;
    // Whatever window they concern, modal or not.
    if (ev->type == UnmapNotify)
        kt_internal::windowHidden(ev->xunmap.window);
    else if (ev->type == VisibilityNotify)
        visibilityChanged(ev->xvisibility);

    if (onlywindow) {
        switch (ev->type) {
        case Expose:
        case NoExpose:
        case GraphicsExpose:
        case FocusIn:
        case FocusOut:
        case MappingNotify:
        case KeyPress:
            break;
        default: {
            gadget *g = gadgetOf(ev->xany.window);
            if (!g || !kt_internal::gadgetWindowInside(g->display(), g->gg_win(), onlywindow))
                return HE_NOTTAKEN;
        }
        }
    }

    switch (ev->type) {
    case KeyPress:
        return keyPress(ev);
    case ButtonPress:
        return buttonPress(ev);
    case ButtonRelease:
        return buttonRelease(ev);
    case MotionNotify:
        return motionNotify(ev);
    case EnterNotify:
        return enterNotify(ev);
    case LeaveNotify:
        return leaveNotify(ev);
    case FocusIn:
    case FocusOut:
        return kt_internal::focusEvent(ev);
    case Expose:
    case GraphicsExpose:
        return expose(ev);
    case NoExpose:
        // Nothing to redraw: a copy found everything it needed.  Drawing
        // again would copy again and answer every NoExpose with another.
        return gadgetOf(ev->xany.window) ? HE_CONSUMED : HE_NOTTAKEN;
    case ConfigureNotify: {
        gadget *g = gadgetOf(ev->xconfigure.window);
        if (!g)
            return HE_NOTTAKEN;
        kt_internal::inputMethodAreas(g);
        return HE_HANDLED;
    }
    case SelectionClear:
    case SelectionRequest:
    case SelectionNotify: {
        gadget *g = gadgetOf(ev->xany.window);
        if (!g)
            return HE_NOTTAKEN;
        if (pgadget::of(g)->mode & GM_SELECTION)
            return kt_internal::selectionEvent(g, ev);
        return pgadget::of(g)->allevents(ev);
    }
    case MappingNotify:
        if (ev->xmapping.request == MappingKeyboard)
            XRefreshKeyboardMapping(&ev->xmapping);
        return HE_CONSUMED;
    default:
        return otherEvent(ev);
    }
}

int gadget::DoubleClick() { return dklick; }

gadget *gadget::LastSelected() { return lastgg; }
