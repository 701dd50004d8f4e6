/* The library's queue of pending X events: Xlib's events in their order,
 * chained by type and by window too, so that the loop's priorities, the
 * dispatcher's compression and a group's exposures find their events
 * without walking the others.  Filled from Xlib's queue while the library
 * holds it and handed back to Xlib when the last hold ends. */
#include "core/core_internal.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

// For Xlib's list of spare queue nodes; last, because it defines min and max.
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

Bool ofWindow(Display *, XEvent *ev, XPointer w) { return ev->xany.window == *reinterpret_cast<Window *>(w); }

// The bytes of each core event type's own structure.  A queued event keeps
// only those: at start-up the queue holds a map and an exposure event per
// gadget, each a third of the size of the XEvent union.
constexpr std::size_t kEventBytes[] = {
    sizeof(XEvent),                 // 0: errors and replies never queue
    sizeof(XEvent),
    sizeof(XKeyEvent),
    sizeof(XKeyEvent),
    sizeof(XButtonEvent),
    sizeof(XButtonEvent),
    sizeof(XMotionEvent),
    sizeof(XCrossingEvent),
    sizeof(XCrossingEvent),
    sizeof(XFocusChangeEvent),
    sizeof(XFocusChangeEvent),
    sizeof(XKeymapEvent),
    sizeof(XExposeEvent),
    sizeof(XGraphicsExposeEvent),
    sizeof(XNoExposeEvent),
    sizeof(XVisibilityEvent),
    sizeof(XCreateWindowEvent),
    sizeof(XDestroyWindowEvent),
    sizeof(XUnmapEvent),
    sizeof(XMapEvent),
    sizeof(XMapRequestEvent),
    sizeof(XReparentEvent),
    sizeof(XConfigureEvent),
    sizeof(XConfigureRequestEvent),
    sizeof(XGravityEvent),
    sizeof(XResizeRequestEvent),
    sizeof(XCirculateEvent),
    sizeof(XCirculateRequestEvent),
    sizeof(XPropertyEvent),
    sizeof(XSelectionClearEvent),
    sizeof(XSelectionRequestEvent),
    sizeof(XSelectionEvent),
    sizeof(XColormapEvent),
    sizeof(XClientMessageEvent),
    sizeof(XMappingEvent),
    sizeof(XEvent),                 // GenericEvent: a cookie with its data
};
static_assert(sizeof kEventBytes / sizeof kEventBytes[0] == LASTEvent, "one size per core event type");

// Stored sizes come in three classes, so that spare entries fit again.
constexpr std::size_t kSizeClasses[] = {64, 104, sizeof(XEvent)};
constexpr int kClasses = sizeof kSizeClasses / sizeof kSizeClasses[0];

int sizeClass(int type)
{
    std::size_t bytes = type >= 0 && type < LASTEvent ? kEventBytes[type] : sizeof(XEvent);
    int c = 0;
    while (kSizeClasses[c] < bytes)
        c++;
    return c;
}

struct Entry {
    long long order;                    // smaller is older
    Entry *prev, *next;                 // all events
    Entry *typePrev, *typeNext;         // events of the same type
    Entry *windowPrev, *windowNext;     // events of the same window
    // The event's bytes follow the entry, as many as its size class holds;
    // they are read field by field, never as a whole XEvent.
    unsigned char *bytes() { return reinterpret_cast<unsigned char *>(this + 1); }
    const unsigned char *bytes() const { return reinterpret_cast<const unsigned char *>(this + 1); }

    template <class T>
    T field(std::size_t offset) const
    {
        T value;
        memcpy(&value, bytes() + offset, sizeof value);
        return value;
    }
    int type() const { return field<int>(offsetof(XAnyEvent, type)); }
    Window window() const { return field<Window>(offsetof(XAnyEvent, window)); }

    void store(const XEvent &ev) { memcpy(bytes(), &ev, kSizeClasses[sizeClass(ev.type)]); }
    void load(XEvent *out) const
    {
        std::size_t n = kSizeClasses[sizeClass(type())];
        memcpy(out, bytes(), n);
        memset(reinterpret_cast<unsigned char *>(out) + n, 0, sizeof(XEvent) - n);
    }
};
static_assert(sizeof(Entry) % alignof(XEvent) == 0, "the event bytes follow the entry aligned");
static_assert(sizeof(XMotionEvent) <= 104 && sizeof(XCrossingEvent) <= 104, "pointer events fit a class");

// As Xlib matches: a motion event matches a mask of button motions only
// while one of those buttons is down.
bool maskMatches(const Entry &e, long mask)
{
    int type = e.type();
    if (!(selectingMask(type) & mask))
        return false;
    return type != MotionNotify || (mask & kAnyMotion) ||
           (mask & kButtonMotions & e.field<unsigned>(offsetof(XMotionEvent, state)));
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
// and never gives one back.  Everything it reads at start-up, a map and an
// exposure event per gadget, moves into the library's queue at once, so
// its nodes would stay allocated beside the library's entries for the rest
// of the session: they are given back as they are emptied, and the
// library's entries reuse their memory.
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

class Queue {
public:
    int holds = 0;

    // The queue serves one connection at a time: the one its events came
    // from, or any while it is empty.
    bool serves(Display *d)
    {
        if (!d)
            return false;
        if (!all.head)
            dpy = d;
        return dpy == d;
    }

    bool empty() const { return !all.head; }
    std::size_t size() const { return count; }
    Entry *first() const { return all.head; }
    Entry *firstOfType(int type) const { return types[typeSlot(type)].head; }

    Entry *firstOfWindow(Window w) const
    {
        auto at = windows.find(w);
        return at == windows.end() ? nullptr : at->second.head;
    }

    // Everything Xlib has queued moves behind the events already here,
    // which are older.  Nothing is read from the connection.  Xlib's count
    // of queued events is read as QLength reads it, without taking the
    // display's lock for it on every event.
    void absorb()
    {
        XEvent ev;
        while (QLength(dpy) > 0) {
            XNextEvent(dpy, &ev);
            releaseSpareNodes(dpy);
            Entry *e = newEntry(ev, ++newest);
            linkBack<&Entry::prev, &Entry::next>(all, e);
            linkBack<&Entry::typePrev, &Entry::typeNext>(types[typeSlot(ev.type)], e);
            linkBack<&Entry::windowPrev, &Entry::windowNext>(windows[ev.xany.window], e);
        }
    }

    void prepend(const XEvent &ev)
    {
        Entry *e = newEntry(ev, --oldest);
        linkFront<&Entry::prev, &Entry::next>(all, e);
        linkFront<&Entry::typePrev, &Entry::typeNext>(types[typeSlot(ev.type)], e);
        linkFront<&Entry::windowPrev, &Entry::windowNext>(windows[ev.xany.window], e);
    }

    void take(Entry *e, XEvent *out)
    {
        e->load(out);
        remove(e);
    }

    void remove(Entry *e)
    {
        unlink<&Entry::prev, &Entry::next>(all, e);
        unlink<&Entry::typePrev, &Entry::typeNext>(types[typeSlot(e->type())], e);
        auto at = windows.find(e->window());
        unlink<&Entry::windowPrev, &Entry::windowNext>(at->second, e);
        if (!at->second.head)
            windows.erase(at);
        count--;
        spare[sizeClass(e->type())].push_back(e);
    }

    // Back to Xlib's queue, in front of what it read meanwhile, in order.
    void handBack()
    {
        XEvent ev;
        for (Entry *e = all.tail; e; e = e->prev) {
            e->load(&ev);
            XPutBackEvent(dpy, &ev);
            handedBack++;
        }
        clear();
    }

    unsigned long handedBack = 0;

    void clear()
    {
        while (all.head)
            remove(all.head);
        oldest = newest = 0;
    }

private:
    Entry *newEntry(const XEvent &ev, long long order)
    {
        std::vector<Entry *> &fitting = spare[sizeClass(ev.type)];
        Entry *e;
        if (fitting.empty()) {
            e = new (::operator new(sizeof(Entry) + kSizeClasses[sizeClass(ev.type)])) Entry;
        } else {
            e = fitting.back();
            fitting.pop_back();
        }
        e->store(ev);
        e->order = order;
        count++;
        return e;
    }

    Display *dpy = nullptr;
    Chain all;
    Chain types[LASTEvent + 1];
    std::unordered_map<Window, Chain> windows;
    std::vector<Entry *> spare[kClasses];
    std::size_t count = 0;
    long long oldest = 0, newest = 0;
};

Queue &theQueue()
{
    static Queue *queue = new Queue;
    return *queue;
}

// The library's queue when it can serve `d`, holding everything queued.
Queue *filledQueue(Display *d)
{
    Queue &q = theQueue();
    if (!q.serves(d))
        return nullptr;
    q.absorb();
    return &q;
}

}  // namespace

EventQueueHold::EventQueueHold() { theQueue().holds++; }

EventQueueHold::~EventQueueHold()
{
    Queue &q = theQueue();
    if (--q.holds == 0 && !q.empty())
        q.handBack();
}

int eventsQueued(Display *d, int mode)
{
    Queue &q = theQueue();
    if (q.serves(d) && !q.empty())
        return static_cast<int>(q.size()) + QLength(d);
    return mode == QueuedAlready ? QLength(d) : XEventsQueued(d, mode);
}

void nextEvent(Display *d, XEvent *ev)
{
    Queue &q = theQueue();
    if (q.serves(d) && !q.empty())
        q.take(q.first(), ev);
    else
        XNextEvent(d, ev);
}

bool peekQueuedEvent(Display *d, XEvent *ev)
{
    Queue &q = theQueue();
    if (q.serves(d) && !q.empty()) {
        q.first()->load(ev);
        return true;
    }
    if (QLength(d) == 0)
        return false;
    XPeekEvent(d, ev);
    return true;
}

bool takeTypedEvent(Display *d, int type, XEvent *ev)
{
    EventQueueHold hold;
    Queue *q = filledQueue(d);
    if (!q)
        return XCheckTypedEvent(d, type, ev);
    for (Entry *e = q->firstOfType(type); e; e = e->typeNext) {
        if (e->type() == type) {
            q->take(e, ev);
            return true;
        }
    }
    return false;
}

bool takeTypedWindowEvent(Display *d, Window w, int type, XEvent *ev)
{
    EventQueueHold hold;
    Queue *q = filledQueue(d);
    if (!q)
        return XCheckTypedWindowEvent(d, w, type, ev);
    for (Entry *e = q->firstOfWindow(w); e; e = e->windowNext) {
        if (e->type() == type) {
            q->take(e, ev);
            return true;
        }
    }
    return false;
}

bool takeMaskEvent(Display *d, long mask, XEvent *ev)
{
    EventQueueHold hold;
    Queue *q = filledQueue(d);
    if (!q)
        return XCheckMaskEvent(d, mask, ev);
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
    Queue &q = theQueue();
    if (q.holds > 0 && q.serves(d))
        q.prepend(*ev);
    else
        XPutBackEvent(d, ev);
}

void discardWindowEvents(Display *d, Window w, bool selectable)
{
    EventQueueHold hold;
    Queue *q = filledQueue(d);
    if (!q) {
        XEvent ev;
        if (selectable) {
            while (XCheckWindowEvent(d, w, ~0L, &ev))
                ;
        } else {
            while (XCheckIfEvent(d, &ev, ofWindow, reinterpret_cast<XPointer>(&w)))
                ;
        }
        return;
    }
    Entry *e = q->firstOfWindow(w);
    while (e) {
        Entry *next = e->windowNext;
        if (!selectable || selectingMask(e->type()))
            q->remove(e);
        e = next;
    }
}

void forgetQueuedEvents(Display *d)
{
    Queue &q = theQueue();
    if (q.serves(d))
        q.clear();
}

unsigned long eventsHandedBack() { return theQueue().handedBack; }

}  // namespace kt_internal
