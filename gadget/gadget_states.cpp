/* The states a gadget passes through besides its life cycle: locked and
 * busy (with requests deferred while a press or hover lasts), the keyboard
 * focus, pointer grabs and the modal restriction.  Handlers are called
 * through the ritual of the dispatcher: the outermost owner receives the
 * call and each owner on the way knows the member it came through. */
#include <ketrel/gadget.h>

#include <ketrel/Xwindows.h>
#include <ketrel/dlist.h>
#include <ketrel/eprintf.h>
#include "core/pens_internal.h"
#include "gadget/contextmenu_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/gadget_p.h"
#include <ketrel/win_list.h>

#include <X11/cursorfont.h>
#include <strings.h>

#include <vector>

using kt_internal::tickactive;

namespace kt_internal {

bool gadgetWindowInside(Display *d, Window w, Window outer)
{
    if (!w || !outer)
        return false;
    for (;;) {
        if (w == outer)
            return true;
        ggs *r = FindGG(w, 0);
        if (!r)
            break;
        w = r->gg->parentwin;
    }
    // A top-level window of this process sits on the root (or a window
    // manager's frame), never inside one of its own gadgets.
    dlist &wins = allXwins();
    for (node *n = wins.head; n->next; n = n->next)
        if (reinterpret_cast<Xwindows *>(n->name)->window() == w)
            return false;
    return IsParentWindow(d, w, outer) != 0;
}

}  // namespace kt_internal

/* ---- the handler ritual ---- */

gadget *pgadget::FindReceiver()
{
    owner->pathchild = nullptr;
    gadget *member = owner;
    for (gadget *up = sendTo(); up; up = pgadget::of(up)->sendTo()) {
        up->pathchild = member;
        member = up;
    }
    return member;
}

void pgadget::SetVars()
{
    for (gadget *up = sendTo(); up; up = pgadget::of(up)->sendTo()) {
        up->inside |= owner->inside;
        up->active |= owner->active;
    }
}

void pgadget::ClearVars()
{
    for (gadget *up = sendTo(); up; up = pgadget::of(up)->sendTo()) {
        up->inside &= ~owner->inside;
        up->active &= ~(owner->active & ~GA_DOUBLECLICK);
    }
}

namespace {

struct Where {
    int x = 0, y = 0, xroot = 0, yroot = 0;
    unsigned state = 0;
    int button = 0;
};

// Coordinates from the event; state and button from the private part when
// the event is a pointer event.
Where whereOf(XEvent *ev, pgadget *p)
{
    Where w;
    if (!ev)
        return w;
    switch (ev->type) {
    case ButtonPress:
    case ButtonRelease:
        w = {ev->xbutton.x, ev->xbutton.y, ev->xbutton.x_root, ev->xbutton.y_root, p->state, p->button};
        break;
    case MotionNotify:
        w = {ev->xmotion.x, ev->xmotion.y, ev->xmotion.x_root, ev->xmotion.y_root, p->state, p->button};
        break;
    case EnterNotify:
    case LeaveNotify:
        w = {ev->xcrossing.x, ev->xcrossing.y, ev->xcrossing.x_root, ev->xcrossing.y_root, 0, 0};
        break;
    case KeyPress:
    case KeyRelease:
        w = {ev->xkey.x, ev->xkey.y, ev->xkey.x_root, ev->xkey.y_root, 0, 0};
        break;
    default:
        break;
    }
    return w;
}

}  // namespace

gadget *pgadget::calledObject(gadget *receiver)
{
    kt_internal::ContextMenu *context = contextPopup();
    if (context && context->menuOpen())
        return context->menuGadget();
    return receiver;
}

void pgadget::GBPress(XEvent *ev, gadget *receiver, int type)
{
    if (busy())
        return;
    Where w = whereOf(ev, this);
    SetVars();
    gadget *saved = tickactive;
    calledObject(receiver)->GActionPress(w.x, w.y, w.xroot, w.yroot, w.state, w.button, type);
    tickactive = saved;
    ClearVars();
}

void pgadget::GBRelease(XEvent *ev, gadget *receiver, int type)
{
    if (busy())
        return;
    Where w = whereOf(ev, this);
    SetVars();
    gadget *saved = tickactive;
    calledObject(receiver)->GActionRelease(w.x, w.y, w.xroot, w.yroot, w.state, w.button, type);
    tickactive = saved;
    ClearVars();
}

void pgadget::GBExpose(XEvent *ev, gadget *receiver)
{
    SetVars();
    gadget *saved = tickactive;
    receiver->GExpose(ev);
    tickactive = saved;
    ClearVars();
}

/* ---- lock and busy ---- */

namespace {

// A press, or a hover that locking and blocking do not end at once, defers
// a request.  A member of a compound control hovers for its owner, whose
// own lock or block never waits for that hover: the member's ends it at
// once too.  Waiting would leave the member live in a locked or blocked
// control, holding the keys, until the pointer left it, and lock or block
// it only then, also after an Unlock.
bool mustDefer(gadget *g, pgadget *p)
{
    if (g->active & GA_PRESSED)
        return true;
    return (g->active & GA_HOVER) && !(p->mode & GM_LOCKENDSHOVER) && !p->sendTo();
}

// The keys leave a gadget that is locked or made busy, and the member that
// holds them for it, whose own request may still wait for a press to end.
// The gadget that had them, or null.
gadget *takeKeys(gadget *g)
{
    gadget *focused = keyactive;
    if (!focused || !pgadget::of(focused)->actsFor(g))
        return nullptr;
    focused->DeactivateKey();
    return focused;
}

// Locking or blocking ends a hover at once for gadgets that ask for it.
void endHover(gadget *g, pgadget *p)
{
    if (!(g->active & GA_HOVER))
        return;
    g->active &= ~GA_HOVER;
    if (g->win)
        p->GBRelease(nullptr, p->FindReceiver(), GT_CANCEL);
}

void redraw(gadget *g, pgadget *p)
{
    if (g->win)
        p->GBExpose(nullptr, p->FindReceiver());
}

}  // namespace

void gadget::Lock()
{
    pgadget *p = gadget_private;
    p->flags |= pgadget::LOCKPENDING;
    if (mustDefer(this, p))
        return;
    endHover(this, p);
    p->Glock();
}

void pgadget::Glock()
{
    if (!(flags & LOCKPENDING) || owner->locked)
        return;
    takeKeys(owner);
    owner->locked = 1;
    redraw(owner, this);
}

void gadget::Unlock() { gadget_private->Gunlock(); }

void pgadget::Gunlock()
{
    if (!owner->locked)
        return;
    if (char *value = owner->GetResource("locked"))
        if (strcasecmp(value, "True") == 0)
            return;
    owner->locked = 0;
    flags &= ~LOCKPENDING;
    redraw(owner, this);
}

void gadget::Block(int)
{
    pgadget *p = gadget_private;
    p->flags |= pgadget::BUSYREQUESTED;
    if (mustDefer(this, p))
        return;
    endHover(this, p);
    p->Gblock();
}

void pgadget::Gblock()
{
    if (!(flags & BUSYREQUESTED) || busy())
        return;
    // The window keeps the gadget that had the keys, for Unblock.
    if (gadget *had = takeKeys(owner))
        if (Xwindows *top = kt_internal::topLevelOf(had))
            top->Keyactive(had);
    flags |= BUSY;
    Display *d = owner->display();
    if (!d)
        return;
    extras &x = extra();
    if (x.cursor) {
        if (owner->win)
            XUndefineCursor(d, owner->win);
        kt_internal::releaseCursor(d, x.cursor);
    }
    x.cursor = static_cast<std::uint32_t>(kt_internal::holdFontCursor(d, XC_watch));
    if (owner->win)
        XDefineCursor(d, owner->win, x.cursor);
}

void gadget::Unblock(int) { gadget_private->Gunblock(); }

void pgadget::Gunblock()
{
    // A request that has not taken effect yet is dropped too, or the gadget
    // would turn busy for good when its press or hover ends.
    bool wasBusy = busy();
    flags &= ~(BUSY | BUSYREQUESTED);
    if (!wasBusy)
        return;
    owner->MCursor(cursorShape());
    // The gadget that had the keys, this one or a member holding them for
    // it, has them again while its window has the keyboard focus, unless
    // another gadget there took them meanwhile.
    Xwindows *top = kt_internal::topLevelOf(owner);
    if (!focuswindow || !top || top->window() != focuswindow)
        return;
    gadget *had = top->Keyactive(nullptr);
    if (had && pgadget::of(had)->actsFor(owner) && (!keyactive || kt_internal::topLevelOf(keyactive) != top))
        had->ActivateKey();
}

/* ---- keyboard focus ---- */

void gadget::ActivateKey()
{
    pgadget *p = gadget_private;
    // A gadget without a window, or whose window is going, has nowhere to
    // show the focus mark.
    if (p->busy() || locked || keyactive == this || !(p->mode & GM_FOCUS) || !win || p->windowGoing())
        return;
    if (onlywindow && !kt_internal::gadgetWindowInside(display(), win, onlywindow))
        return;
    if (gadget *previous = keyactive) {
        if (Xwindows *top = kt_internal::topLevelOf(previous))
            top->Keyactive(previous);
        previous->DeactivateKey();
    }
    gadget *receiver = p->FindReceiver();
    keyactive = this;
    kt_internal::keysTaken();
    active |= GA_FOCUS;
    p->GBPress(nullptr, receiver, GT_FOCUS);
    if (XIC ic = p->inputContext())
        XSetICFocus(ic);
}

void gadget::DeactivateKey()
{
    if (keyactive != this)
        return;
    active &= ~GA_FOCUS;
    if (win)
        gadget_private->GBRelease(nullptr, gadget_private->FindReceiver(), GT_FOCUS);
    keyactive = nullptr;
}

/* ---- pointer grabs and the modal restriction ---- */

namespace {

struct grabrecord {
    gadget *gg;
    int owner_events;
    unsigned event_mask;
    int pointer_mode, keyboard_mode;
    Window confine_to;
    Cursor cursor;
};

constexpr size_t kMaxGrabs = 10;
constexpr size_t kMaxRestrictions = 40;

std::vector<grabrecord> grabedgg;       // the grab stack, innermost last
int grabOverflow = 0;                   // grabs refused for depth, still to be paired
std::vector<Window> ignore_arr;         // onlywindow values of the levels entered
int ignoreOverflow = 0;

int regrab(const grabrecord &r)
{
    int status = XGrabPointer(r.gg->display(), r.gg->win, r.owner_events, r.event_mask, r.pointer_mode,
                              r.keyboard_mode, r.confine_to, r.cursor, CurrentTime);
    pgadget *p = pgadget::of(r.gg);
    if (status == GrabSuccess)
        p->flags |= pgadget::GRABBED;
    else
        p->flags &= ~pgadget::GRABBED;
    return status;
}

// Takes g's innermost record off the stack; ends its grab when it holds it.
// Returns whether a record was removed.
bool dropRecord(gadget *g)
{
    for (auto r = grabedgg.rbegin(); r != grabedgg.rend(); ++r) {
        if (r->gg != g)
            continue;
        grabedgg.erase(std::next(r).base());
        pgadget *p = pgadget::of(g);
        if (p->flags & pgadget::GRABBED) {
            XUngrabPointer(g->display(), CurrentTime);
            p->flags &= ~pgadget::GRABBED;
        }
        return true;
    }
    return false;
}

}  // namespace

namespace kt_internal {

bool pointerGrabbed()
{
    for (const grabrecord &r : grabedgg)
        if (pgadget::of(r.gg)->flags & pgadget::GRABBED)
            return true;
    return false;
}

void forgetGrabs(gadget *g)
{
    bool held = pgadget::of(g)->flags & pgadget::GRABBED;
    while (dropRecord(g))
        ;
    if (held && !grabedgg.empty())
        regrab(grabedgg.back());
}

}  // namespace kt_internal

int gadget::GrabPointer(int owner_events, unsigned event_mask, int pointer_mode, int keyboard_mode,
                        Window confine_to, Cursor cursor)
{
    if (grabedgg.size() >= kMaxGrabs) {
        warn_printf("Too many nested pointer grabs; this one is refused.", this);
        grabOverflow++;
        return AlreadyGrabbed;
    }
    grabrecord r = {this, owner_events, event_mask, pointer_mode, keyboard_mode, confine_to, cursor};
    int status = regrab(r);
    grabedgg.push_back(r);
    IgnoreExcept(0);
    return status;
}

void gadget::UngrabPointer()
{
    if (grabOverflow > 0) {
        grabOverflow--;
        return;
    }
    IgnoreNothing();
    // A failed grab has a record too: it is removed like any other, so the
    // stack never keeps requests of gadgets that have given up.
    dropRecord(this);
    if (!grabedgg.empty())
        regrab(grabedgg.back());
}

void gadget::IgnoreExcept(Window w)
{
    if (ignore_arr.size() >= kMaxRestrictions) {
        warn_printf("Too many nested input restrictions; this one is refused.", this);
        ignoreOverflow++;
        return;
    }
    ignore_arr.push_back(onlywindow);
    onlywindow = w;
    gadget *focused = keyactive;
    if (!focused || !w)
        return;
    if (focused->win && kt_internal::gadgetWindowInside(focused->display(), focused->win, w))
        return;
    // The focused gadget lies outside the new restriction: it loses the
    // focus, and its window does not remember it.
    focused->active &= ~GA_FOCUS;
    if (focused->win)
        pgadget::of(focused)->GBRelease(nullptr, pgadget::of(focused)->FindReceiver(), GT_FOCUS);
    keyactive = nullptr;
}

void gadget::IgnoreNothing()
{
    if (ignoreOverflow > 0) {
        ignoreOverflow--;
        return;
    }
    if (ignore_arr.empty()) {
        onlywindow = 0;
        return;
    }
    onlywindow = ignore_arr.back();
    ignore_arr.pop_back();
}
