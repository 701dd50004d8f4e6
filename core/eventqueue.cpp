/* The library's index of the pending X events: Xlib's queue nodes chained
 * by type and by window too, so that the loop's priorities, the
 * dispatcher's compression and a group's exposures find their events
 * without walking the others.  The events stay in Xlib's queue until they
 * are taken. */
#include "core/core_internal.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

// For Xlib's queue nodes and counters; last, because it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace kt_internal {

namespace {

// The event masks that select each core event type: what XCheckMaskEvent
// and XCheckWindowEvent compare a mask with.
const long kSelectingMask[LASTEvent] = {
    0,
    0,
    KeyPressMask,
    KeyReleaseMask,
    ButtonPressMask,
    ButtonReleaseMask,
    PointerMotionMask | PointerMotionHintMask | Button1MotionMask | Button2MotionMask | Button3MotionMask |
        Button4MotionMask | Button5MotionMask | ButtonMotionMask,
    EnterWindowMask,
    LeaveWindowMask,
    FocusChangeMask,
    FocusChangeMask,
    KeymapStateMask,
    ExposureMask,
    ExposureMask,
    ExposureMask,
    VisibilityChangeMask,
    SubstructureNotifyMask,
    StructureNotifyMask | SubstructureNotifyMask,
    StructureNotifyMask | SubstructureNotifyMask,
    StructureNotifyMask | SubstructureNotifyMask,
    SubstructureRedirectMask,
    StructureNotifyMask | SubstructureNotifyMask,
    StructureNotifyMask | SubstructureNotifyMask,
    SubstructureRedirectMask,
    StructureNotifyMask | SubstructureNotifyMask,
    ResizeRedirectMask,
    StructureNotifyMask | SubstructureNotifyMask,
    SubstructureRedirectMask,
    PropertyChangeMask,
    0,      // SelectionClear
    0,      // SelectionRequest
    0,      // SelectionNotify
    ColormapChangeMask,
    0,      // ClientMessage
    0,      // MappingNotify
    0,      // GenericEvent
};

constexpr long kAnyMotion = PointerMotionMask | PointerMotionHintMask | ButtonMotionMask;
constexpr long kButtonMotions =
    Button1MotionMask | Button2MotionMask | Button3MotionMask | Button4MotionMask | Button5MotionMask;

long selectingMask(int type) { return type >= 0 && type < GenericEvent ? kSelectingMask[type] : 0; }

// One queued event in the index: Xlib's queue node that holds it, and the
// links of the index's chains.  The type and window are copied from the
// node, so that an entry whose node someone else has taken meanwhile can
// still be unlinked without reading the node.
struct Entry {
    _XQEvent *node;
    unsigned long serial;               // the node's serial when indexed
    long long order;                    // smaller is older
    int type;
    Window window;
    Entry *prev, *next;                 // all events, in Xlib's order
    Entry *typePrev, *typeNext;         // events of the same type
    Entry *windowPrev, *windowNext;     // events of the same window
};

// As Xlib matches: a motion event matches a mask of button motions only
// while one of those buttons is down.
bool maskMatches(const Entry &e, long mask)
{
    if (!(selectingMask(e.type) & mask))
        return false;
    return e.type != MotionNotify || (mask & kAnyMotion) || (mask & kButtonMotions & e.node->event.xmotion.state);
}

struct Chain {
    Entry *head = nullptr;
    Entry *tail = nullptr;
};

template <Entry *Entry::*Prev, Entry *Entry::*Next>
void linkBack(Chain &c, Entry *e)
{
    e->*Prev = c.tail;
    e->*Next = nullptr;
    if (c.tail)
        c.tail->*Next = e;
    else
        c.head = e;
    c.tail = e;
}

template <Entry *Entry::*Prev, Entry *Entry::*Next>
void linkFront(Chain &c, Entry *e)
{
    e->*Prev = nullptr;
    e->*Next = c.head;
    if (c.head)
        c.head->*Prev = e;
    else
        c.tail = e;
    c.head = e;
}

template <Entry *Entry::*Prev, Entry *Entry::*Next>
void unlink(Chain &c, Entry *e)
{
    if (e->*Prev)
        (e->*Prev)->*Next = e->*Next;
    else
        c.head = e->*Next;
    if (e->*Next)
        (e->*Next)->*Prev = e->*Prev;
    else
        c.tail = e->*Prev;
}

// Xlib keeps every queue node it ever allocated on a list of spare nodes
// and never gives one back.  At start-up its queue holds a map and an
// exposure event per gadget: the nodes are given back as their events are
// taken, so that they do not stay allocated for the rest of the session.
void releaseSpareNodes(Display *d)
{
    LockDisplay(d);
    _XQEvent *spare = d->qfree;
    d->qfree = nullptr;
    UnlockDisplay(d);
    while (spare) {
        _XQEvent *next = spare->next;
        Xfree(spare);
        spare = next;
    }
}

// Types without a chain of their own (extension events, the library's
// in-process events) share the last one.
int typeSlot(int type) { return type >= 0 && type < LASTEvent ? type : LASTEvent; }

/* The index stays valid across calls: an application that serves one event
 * per call (UpdateEvent until idle, or until XPending says 0) must not pay
 * for the whole queue at every call.  Before each use it catches up with
 * what happened to Xlib's queue meanwhile, from two counters Xlib keeps:
 * every node put into the queue gets the next serial, so the serials given
 * out since tell how many were put in, and with the length they tell how
 * many were taken out.  Xlib adds read events at the tail and put-back
 * ones at the head.  When exactly the oldest indexed events were taken
 * (an application's XNextEvent) and the rest were appended, the index
 * drops those and takes in the new ones: each event costs the index once.
 * Anything else (an event taken from the middle, one put back) has the
 * index built anew from Xlib's queue, which only a reader of Xlib's queue
 * beside the library causes. */
class Index {
public:
    void sync(Display *d)
    {
        if (d != dpy) {
            clear();
            dpy = d;
        }
        LockDisplay(d);
        if (!catchUp())
            rebuild();
        UnlockDisplay(d);
    }

    Entry *first() const { return all.head; }
    Entry *firstOfType(int type) const { return types[typeSlot(type)].head; }

    Entry *firstOfWindow(Window w) const
    {
        auto at = windows.find(w);
        return at == windows.end() ? nullptr : at->second.head;
    }

    // Takes e's event out of Xlib's queue, into `out` unless that is null.
    void take(Entry *e, XEvent *out)
    {
        XEvent ev;
        LockDisplay(dpy);
        ev = e->node->event;
        _XDeq(dpy, e->prev ? e->prev->node : nullptr, e->node);
        _XStoreEventCookie(dpy, &ev);
        drop(e);
        record();
        UnlockDisplay(dpy);
        releaseSpareNodes(dpy);
        if (out)
            *out = ev;
    }

    // XPutBackEvent, with the new head indexed in front.
    void putBack(XEvent *ev)
    {
        const unsigned long serial = dpy->next_event_serial_num;
        XPutBackEvent(dpy, ev);
        LockDisplay(dpy);
        if (dpy->head && dpy->head->qserial_num == serial && dpy->next_event_serial_num == serial + 1) {
            add(dpy->head, --oldest, true);
            record();
        } else {
            rebuild();
        }
        UnlockDisplay(dpy);
    }

    void forget(Display *d)
    {
        if (d != dpy)
            return;
        clear();
        dpy = nullptr;
    }

    unsigned long indexed = 0;

private:
    // With the display locked.
    bool catchUp()
    {
        long inserted = static_cast<long>(dpy->next_event_serial_num - knownSerial);
        long removed = knownLength + inserted - dpy->qlen;
        if (inserted == 0 && removed == 0)
            return true;
        if (removed < 0 || (removed > 0 && static_cast<std::size_t>(removed) >= count))
            return false;
        if (removed > 0) {
            Entry *e = all.head;
            for (long i = 0; i < removed; i++)
                e = e->next;
            // The node compared first is the queue's head, alive: its
            // serial tells whether it still holds the event indexed.
            if (dpy->head != e->node || e->node->qserial_num != e->serial)
                return false;
            while (all.head != e)
                drop(all.head);
        } else if (all.head && dpy->head != all.head->node) {
            return false;
        }
        long added = 0;
        for (_XQEvent *n = all.tail ? all.tail->node->next : dpy->head; n; n = n->next, added++)
            add(n, ++newest, false);
        if (added != inserted)
            return false;
        record();
        return true;
    }

    void rebuild()
    {
        clear();
        for (_XQEvent *n = dpy->head; n; n = n->next)
            add(n, ++newest, false);
        record();
    }

    void record()
    {
        knownSerial = dpy->next_event_serial_num;
        knownLength = dpy->qlen;
    }

    void add(_XQEvent *n, long long order, bool front)
    {
        Entry *e;
        if (spare.empty()) {
            e = new Entry;
        } else {
            e = spare.back();
            spare.pop_back();
        }
        e->node = n;
        e->serial = n->qserial_num;
        e->order = order;
        e->type = n->event.type;
        e->window = n->event.xany.window;
        if (front) {
            linkFront<&Entry::prev, &Entry::next>(all, e);
            linkFront<&Entry::typePrev, &Entry::typeNext>(types[typeSlot(e->type)], e);
            linkFront<&Entry::windowPrev, &Entry::windowNext>(windows[e->window], e);
        } else {
            linkBack<&Entry::prev, &Entry::next>(all, e);
            linkBack<&Entry::typePrev, &Entry::typeNext>(types[typeSlot(e->type)], e);
            linkBack<&Entry::windowPrev, &Entry::windowNext>(windows[e->window], e);
        }
        count++;
        indexed++;
    }

    void drop(Entry *e)
    {
        unlink<&Entry::prev, &Entry::next>(all, e);
        unlink<&Entry::typePrev, &Entry::typeNext>(types[typeSlot(e->type)], e);
        auto at = windows.find(e->window);
        unlink<&Entry::windowPrev, &Entry::windowNext>(at->second, e);
        if (!at->second.head)
            windows.erase(at);
        count--;
        spare.push_back(e);
    }

    // Never reads the nodes: they may be gone.
    void clear()
    {
        for (Entry *e = all.head; e; e = e->next)
            spare.push_back(e);
        all = Chain();
        for (Chain &c : types)
            c = Chain();
        windows.clear();
        count = 0;
        oldest = newest = 0;
    }

    Display *dpy = nullptr;
    Chain all;
    Chain types[LASTEvent + 1];
    std::unordered_map<Window, Chain> windows;
    std::vector<Entry *> spare;
    std::size_t count = 0;
    long long oldest = 0, newest = 0;
    unsigned long knownSerial = 0;      // Xlib's next serial and queue length
    long knownLength = 0;               // when the index last matched it
};

Index &theIndex()
{
    static Index *index = new Index;
    return *index;
}

// The index of d's queue, up to date; null when nothing is queued.  Never
// reads from the connection.
Index *indexOf(Display *d)
{
    if (!d || QLength(d) == 0)
        return nullptr;
    Index &q = theIndex();
    q.sync(d);
    return &q;
}

}  // namespace

int eventsQueued(Display *d, int mode) { return mode == QueuedAlready ? QLength(d) : XEventsQueued(d, mode); }

void nextEvent(Display *d, XEvent *ev)
{
    if (Index *q = indexOf(d))
        q->take(q->first(), ev);
    else
        XNextEvent(d, ev);
}

bool peekQueuedEvent(Display *d, XEvent *ev)
{
    if (QLength(d) == 0)
        return false;
    XPeekEvent(d, ev);
    return true;
}

bool takeTypedEvent(Display *d, int type, XEvent *ev)
{
    Index *q = indexOf(d);
    if (!q)
        return false;
    for (Entry *e = q->firstOfType(type); e; e = e->typeNext) {
        if (e->type == type) {
            q->take(e, ev);
            return true;
        }
    }
    return false;
}

bool takeTypedWindowEvent(Display *d, Window w, int type, XEvent *ev)
{
    Index *q = indexOf(d);
    if (!q)
        return false;
    for (Entry *e = q->firstOfWindow(w); e; e = e->windowNext) {
        if (e->type == type) {
            q->take(e, ev);
            return true;
        }
    }
    return false;
}

bool takeMaskEvent(Display *d, long mask, XEvent *ev)
{
    Index *q = indexOf(d);
    if (!q)
        return false;
    // The oldest of the first matching events of every selected type.
    Entry *found = nullptr;
    for (int type = 0; type < GenericEvent; type++) {
        if (!(kSelectingMask[type] & mask))
            continue;
        Entry *e = q->firstOfType(type);
        while (e && !maskMatches(*e, mask))
            e = e->typeNext;
        if (e && (!found || e->order < found->order))
            found = e;
    }
    if (!found)
        return false;
    q->take(found, ev);
    return true;
}

void putBackEvent(Display *d, XEvent *ev)
{
    Index &q = theIndex();
    q.sync(d);
    q.putBack(ev);
}

void discardWindowEvents(Display *d, Window w, bool selectable)
{
    Index *q = indexOf(d);
    if (!q)
        return;
    Entry *e = q->firstOfWindow(w);
    while (e) {
        Entry *next = e->windowNext;
        if (!selectable || selectingMask(e->type))
            q->take(e, nullptr);
        e = next;
    }
}

void forgetQueuedEvents(Display *d) { theIndex().forget(d); }

unsigned long eventsIndexed() { return theIndex().indexed; }

}  // namespace kt_internal
