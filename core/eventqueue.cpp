/* The library's index of the pending X events: Xlib's queue nodes chained
 * by type and by window too, so that the loop's priorities, the
 * dispatcher's compression and a group's exposures find their events
 * without walking the others.  The events stay in Xlib's queue until they
 * are taken. */
#include "core/eventqueue_internal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#endif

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


// Entries are named by their number in the index's storage: four bytes
// where a pointer takes eight, in blocks rather than one heap block each.
using Id = std::uint32_t;
constexpr Id kNone = ~Id(0);

// One queued event in the index: Xlib's queue node that holds it, and the
// links of the index's chains.  Searches read the event's type and window
// from the node, alive while the index matches Xlib's queue; the entry
// keeps what unlinks it from its chains, so that an entry whose node
// someone else has taken meanwhile can still go without reading the node.
// At start-up the queue holds two events per gadget, all indexed at once:
// the entry is kept small, its links of the window chains (WindowLinks)
// apart, made only for a queue searched by window.
struct Entry {
    _XQEvent *node;
    std::uint32_t windowKey;    // see keyOf()
    std::uint32_t serial;       // the node's serial when indexed, its low bits
    std::uint32_t order;        // older compares smaller, see older()
    Id prev, next;              // all events, in Xlib's order
    Id typePrev, typeNext;      // events of the same type chain
    std::uint8_t typeChain;     // see typeSlot()
};

static_assert(sizeof(Entry) <= 40, "the index holds an entry per queued event");

// An entry's links in the chain of its window key.
struct WindowLinks {
    Id windowPrev, windowNext;
};

std::uint32_t lowBits(unsigned long serial) { return static_cast<std::uint32_t>(serial); }

// Windows are chained by the 32 bits the protocol gives them; an event put
// back with a wider value shares a chain, and the searches compare the
// whole window in the node.
std::uint32_t keyOf(Window w) { return static_cast<std::uint32_t>(w); }

const XEvent &eventOf(const Entry &e) { return e.node->event; }

// The order numbers count down for put-back events and up for read ones;
// far fewer than 2^31 events are ever queued at once, so their difference
// tells which is older even across a wrap.
bool older(const Entry &a, const Entry &b) { return static_cast<std::int32_t>(a.order - b.order) < 0; }

// As Xlib matches: a motion event matches a mask of button motions only
// while one of those buttons is down.
bool maskMatches(const Entry &e, long mask)
{
    const XEvent &ev = eventOf(e);
    if (!(selectingMask(ev.type) & mask))
        return false;
    return ev.type != MotionNotify || (mask & kAnyMotion) || (mask & kButtonMotions & ev.xmotion.state);
}

struct Chain {
    Id head = kNone;
    Id tail = kNone;
};

constexpr unsigned kBlockShift = 8;
constexpr Id kBlock = Id(1) << kBlockShift;
constexpr Id kBlockMask = kBlock - 1;

// The entries, in blocks of a few hundred; the emptied ones are reused.
// Once nothing is indexed every block but the first goes, so that the
// start-up's queue does not stay allocated for the rest of the session.
class Entries {
public:
    Entry &operator[](Id id) { return blocks[id >> kBlockShift][id & kBlockMask]; }
    const Entry &operator[](Id id) const { return blocks[id >> kBlockShift][id & kBlockMask]; }

    Id make()
    {
        if (unused != kNone) {
            Id id = unused;
            unused = (*this)[id].next;
            return id;
        }
        if ((fresh >> kBlockShift) == blocks.size())
            blocks.emplace_back(new Entry[kBlock]);
        return fresh++;
    }

    // The numbers handed out so far are below it.
    Id end() const { return fresh; }

    void release(Id id)
    {
        (*this)[id].next = unused;
        unused = id;
    }

    std::size_t bytes() const { return blocks.size() * kBlock * sizeof(Entry); }

    // With no entry in use.
    void reset()
    {
        if (blocks.size() > 1)
            blocks.resize(1);
        fresh = 0;
        unused = kNone;
    }

private:
    std::vector<std::unique_ptr<Entry[]>> blocks;
    Id fresh = 0;           // entries below it have been handed out
    Id unused = kNone;      // the released ones, linked by `next`
};

// The window links of the entries, numbered as they are, in blocks made
// as the entries' numbers reach them; all given back with the chains.
class WindowLinkBlocks {
public:
    WindowLinks &operator[](Id id) { return blocks[id >> kBlockShift][id & kBlockMask]; }

    // Makes the links of every number below `end` exist.
    void cover(Id end)
    {
        while (blocks.size() << kBlockShift < end)
            blocks.emplace_back(new WindowLinks[kBlock]);
    }

    std::size_t bytes() const { return blocks.size() * kBlock * sizeof(WindowLinks); }

    void reset() { std::vector<std::unique_ptr<WindowLinks[]>>().swap(blocks); }

private:
    std::vector<std::unique_ptr<WindowLinks[]>> blocks;
};

// The chains of the windows that have events queued: an open-addressed
// table of (window, chain), a slot with an empty chain being free.
// The home slot of window `w` in an open-addressed table of `size` slots, a
// power of two.  One client's window ids are consecutive: a multiplicative
// hash spreads them.
std::size_t windowHome(std::uint32_t w, std::size_t size)
{
    return static_cast<std::size_t>((static_cast<std::uint64_t>(w) * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

// Every slot of such a table free again, the table back to its first size.
template <class Slot>
void freeAllSlots(std::vector<Slot> &slots, std::size_t first)
{
    if (slots.size() > first)
        std::vector<Slot>().swap(slots);
    else
        std::fill(slots.begin(), slots.end(), Slot());
}

class WindowChains {
public:
    Chain *find(std::uint32_t w)
    {
        if (slots.empty())
            return nullptr;
        for (std::size_t i = home(w);; i = (i + 1) & (slots.size() - 1)) {
            Slot &s = slots[i];
            if (s.chain.head == kNone)
                return nullptr;
            if (s.window == w)
                return &s.chain;
        }
    }

    // w's chain, made empty when w had none; valid until the next change.
    Chain &at(std::uint32_t w)
    {
        if (Chain *c = find(w))
            return *c;
        if ((used + 1) * 4 > slots.size() * 3)
            grow();
        used++;
        std::size_t i = home(w);
        while (slots[i].chain.head != kNone)
            i = (i + 1) & (slots.size() - 1);
        slots[i].window = w;
        return slots[i].chain;
    }

    // Frees the slot of a chain find() gave, which has just become empty:
    // the slots after it that would no longer be reached move back into
    // the gap.
    void erase(Chain *emptied)
    {
        const std::size_t mask = slots.size() - 1;
        std::size_t gap = static_cast<std::size_t>(reinterpret_cast<Slot *>(emptied) - slots.data());
        for (std::size_t i = (gap + 1) & mask; slots[i].chain.head != kNone; i = (i + 1) & mask) {
            std::size_t want = home(slots[i].window);
            // Moves unless its home lies cyclically within (gap, i].
            if (((i - want) & mask) >= ((i - gap) & mask)) {
                slots[gap] = slots[i];
                gap = i;
            }
        }
        slots[gap] = Slot();
        used--;
    }

    std::size_t bytes() const { return slots.size() * sizeof(Slot); }

    // Every chain emptied, the table back to its first size.
    void reset()
    {
        freeAllSlots(slots, kFirst);
        used = 0;
    }

private:
    // The chain first: find() hands out a pointer to it, which erase()
    // turns back into its slot.
    struct Slot {
        Chain chain;
        std::uint32_t window = 0;
    };
    static constexpr std::size_t kFirst = 16;

    std::size_t home(std::uint32_t w) const { return windowHome(w, slots.size()); }

    void grow()
    {
        std::vector<Slot> old(slots.empty() ? kFirst : slots.size() * 2);
        old.swap(slots);
        for (const Slot &s : old) {
            if (s.chain.head == kNone)
                continue;
            std::size_t i = home(s.window);
            while (slots[i].chain.head != kNone)
                i = (i + 1) & (slots.size() - 1);
            slots[i] = s;
        }
    }

    std::vector<Slot> slots;    // a power of two of them, at most 3/4 used
    std::size_t used = 0;
};

// How many Expose events each window has queued.  The loop asks, for
// every exposure it takes, whether its window has another one queued;
// counting the exposures as they are indexed answers that with a probe,
// where chaining every event by window would cost a table change per
// event.  An open-addressed table of (window, count + 1): 0 marks a free
// slot, and a count that falls to zero keeps its slot until the table is
// next rebuilt, so that a dropped exposure costs one probe.
class ExposeCounts {
public:
    void add(std::uint32_t w)
    {
        if ((taken + 1) * 4 > slots.size() * 3)
            rebuild();
        Slot &s = probe(w);
        if (s.uses == 0) {
            s.window = w;
            taken++;
            s.uses = 1;
        }
        s.uses++;
    }

    // w's exposure, counted before, leaves.
    void remove(std::uint32_t w) { probe(w).uses--; }

    bool any(std::uint32_t w) const { return !slots.empty() && slots[at(w)].uses > 1; }

    std::size_t bytes() const { return slots.size() * sizeof(Slot); }

    void reset()
    {
        freeAllSlots(slots, kFirst);
        taken = 0;
    }

private:
    struct Slot {
        std::uint32_t window = 0;
        std::uint32_t uses = 0;     // 0: free; else the count + 1
    };
    static constexpr std::size_t kFirst = 16;

    // The number of w's slot, or of the free one where it would go.
    std::size_t at(std::uint32_t w) const
    {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = windowHome(w, slots.size());
        while (slots[i].uses != 0 && slots[i].window != w)
            i = (i + 1) & mask;
        return i;
    }
    Slot &probe(std::uint32_t w) { return slots[at(w)]; }

    // The counts above zero, in a table at most half full after.
    void rebuild()
    {
        std::size_t live = 0;
        for (const Slot &s : slots)
            live += s.uses > 1;
        std::size_t size = kFirst;
        while (size < 2 * (live + 1))
            size *= 2;
        std::vector<Slot> old(size);
        old.swap(slots);
        taken = 0;
        for (const Slot &s : old) {
            if (s.uses > 1) {
                probe(s.window) = s;
                taken++;
            }
        }
    }

    std::vector<Slot> slots;    // a power of two of them, at most 3/4 taken
    std::size_t taken = 0;      // slots not free
};

// Xlib keeps every queue node it ever allocated on a list of spare nodes
// and never gives one back.  At start-up its queue holds a map and an
// exposure event per gadget: once the queue is served the spare nodes are
// given back, so that they do not stay allocated for the rest of the
// session.  While events still wait, Xlib reuses them for the events it
// reads next, which spares an allocation per event.  An event loop serving
// the queue reads the next events as soon as the queue is empty, often
// many times before it has nothing left to do: while one serves
// (ServingEvents), the spare nodes stay for those events and the loop
// gives them back once it is idle (giveBackSpareEvents).
//
// Xlib's searches that wait for an event (XIfEvent, XPeekIfEvent,
// XMaskEvent, XWindowEvent) keep the last node they looked at while they
// wait for the server, with the display unlocked, and go on from it when
// they wake up: Xlib never frees a node for that reason.  Another thread may
// be in such a search whenever Xlib locks for threads and a thread other
// than the caller and the library's own runs; then the nodes stay.
int loopsServing = 0;
// The connection whose queue a search emptied while a loop served, which
// left Xlib spare nodes: an idle loop that has emptied no queue since it
// last gave them back asks for no lock.
Display *servedWhileServing = nullptr;

// The library's threads, each on a connection of its own (countOwnThread).
std::atomic<int> ownThreads{0};
// The times the kernel was asked for the process's (threadCountsAsked).
std::atomic<unsigned long> threadCounts{0};

#if __has_include(<sys/single_threaded.h>)
bool processHasRunThreads() { return !__libc_single_threaded; }
#else
bool processHasRunThreads() { return true; }
#endif

// The spare nodes this thread last kept for another thread's sake, by the
// head of their list.  An event served alone takes that node and puts it
// back on top, so while the head is the same the nodes are the ones kept
// before and the kernel is not asked again: once per burst of events, not
// once per event.  Only ever a reason to keep nodes, which is always safe.
//
// But a program whose events then come one at a time keeps that head for
// good, and with it its largest burst's nodes long after the other thread
// has ended.  So the answer is trusted only for the next kKeptAnswerEvents
// events Xlib queues (all of them taken again by the time it is asked),
// then the kernel is asked again.  Xlib numbers every event it queues: the
// age costs a subtraction, no clock and no call, and it bounds what the
// note is for, the reads of the kernel's count per event served.  A read
// (open, read and close of a /proc file) takes some microseconds: once per
// 32 events it is small beside their X traffic, and the nodes of a burst
// go back at most 32 events after the last thread that could hold one.
constexpr unsigned long kKeptAnswerEvents = 32;
struct KeptNodes {
    Display *display = nullptr;
    const _XQEvent *head = nullptr;
    unsigned long serial = 0;       // Xlib's next event number then
};
thread_local KeptNodes kept;

// Whether another thread may be in one of Xlib's searches of d's queue,
// holding one of its nodes.  With d locked: a thread that starts later
// cannot reach a node before it has the lock.
bool nodesMayBeHeld(Display *d)
{
    if (!d->lock_fns || !processHasRunThreads())
        return false;
    if (kept.display == d && kept.head == d->qfree && d->next_event_serial_num - kept.serial < kKeptAnswerEvents)
        return true;
    threadCounts++;
    const long threads = processThreads();
    const bool held = threads == 0 || threads - ownThreads > 1;
    kept = held ? KeptNodes{d, d->qfree, d->next_event_serial_num} : KeptNodes{};
    return held;
}

// Xlib's spare nodes once d's queue is empty, taken from it for the caller
// to free after unlocking; null while events wait or a node may be held.
// With d locked.
_XQEvent *takeSpareNodes(Display *d)
{
    if (d->qlen != 0 || !d->qfree || nodesMayBeHeld(d))
        return nullptr;
    _XQEvent *spare = d->qfree;
    d->qfree = nullptr;
    return spare;
}

void freeNodes(_XQEvent *spare)
{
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
    // With d locked.
    void sync(Display *d)
    {
        if (d != dpy) {
            clear();
            dpy = d;
        }
        if (!catchUp())
            rebuild();
    }

    const Entry &operator[](Id id) const { return entries[id]; }

    Id first() const { return all.head; }
    Id firstOfType(int type) const { return types[typeSlot(type)].head; }

    // Whether an Expose of window w is queued.
    bool exposeQueued(Window w) const { return exposes.any(keyOf(w)); }

    // The window chains are built on the first search by window: the
    // loop's own searches go by type and by age, and most queues are served
    // without one.  Once built they follow every change until the index
    // is emptied.
    Id firstOfWindow(Window w)
    {
        if (!byWindow)
            chainWindows();
        Chain *c = windows.find(keyOf(w));
        return c ? c->head : kNone;
    }
    Id nextOfWindow(Id id) { return windowLinks[id].windowNext; }

    // Takes e's event out of Xlib's queue, into `out` unless that is null.
    // With the display locked.
    void take(Id id, XEvent *out)
    {
        const Entry &e = entries[id];
        // Only an extension's generic event carries a cookie (data of its
        // own that Xlib keeps until it is read).
        if (out) {
            *out = e.node->event;
            if (out->type == GenericEvent)
                _XStoreEventCookie(dpy, out);
        } else if (e.node->event.type == GenericEvent) {
            XEvent ev = e.node->event;
            _XStoreEventCookie(dpy, &ev);
        }
        _XDeq(dpy, e.prev != kNone ? entries[e.prev].node : nullptr, e.node);
        drop(id);
        record();
    }

    // XPutBackEvent, with the new head indexed in front.  With d locked,
    // from before the index is brought up to date until the event is in:
    // another thread changing the queue in between would leave the index
    // an entry of a node no longer queued.
    void putBack(Display *d, XEvent *ev)
    {
        sync(d);
        const unsigned long serial = dpy->next_event_serial_num;
        _XPutBackEvent(dpy, ev);
        if (dpy->head && dpy->head->qserial_num == serial && dpy->next_event_serial_num == serial + 1) {
            add(dpy->head, --oldest, true);
            record();
        } else {
            rebuild();
        }
    }

    void forget(Display *d)
    {
        if (d != dpy)
            return;
        clear();
        dpy = nullptr;
    }

    std::size_t bytes() const
    {
        return entries.bytes() + windows.bytes() + windowLinks.bytes() + exposes.bytes();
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
            Id e = all.head;
            for (long i = 0; i < removed; i++)
                e = entries[e].next;
            // The node compared first is the queue's head, alive: its
            // serial tells whether it still holds the event indexed.
            if (dpy->head != entries[e].node || lowBits(entries[e].node->qserial_num) != entries[e].serial)
                return false;
            while (all.head != e)
                drop(all.head);
        } else if (all.head != kNone && dpy->head != entries[all.head].node) {
            return false;
        }
        long added = 0;
        for (_XQEvent *n = all.tail != kNone ? entries[all.tail].node->next : dpy->head; n; n = n->next, added++)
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

    // The chains' links live in the entries (all events, type chains) or
    // beside them (window chains): Store is the one the links are in.
    template <class T, Id T::*Prev, Id T::*Next, class Store>
    static void linkBack(Store &store, Chain &c, Id id)
    {
        T &e = store[id];
        e.*Prev = c.tail;
        e.*Next = kNone;
        if (c.tail != kNone)
            store[c.tail].*Next = id;
        else
            c.head = id;
        c.tail = id;
    }

    template <class T, Id T::*Prev, Id T::*Next, class Store>
    static void linkFront(Store &store, Chain &c, Id id)
    {
        T &e = store[id];
        e.*Prev = kNone;
        e.*Next = c.head;
        if (c.head != kNone)
            store[c.head].*Prev = id;
        else
            c.tail = id;
        c.head = id;
    }

    template <class T, Id T::*Prev, Id T::*Next, class Store>
    static void unlink(Store &store, Chain &c, Id id)
    {
        const T &e = store[id];
        if (e.*Prev != kNone)
            store[e.*Prev].*Next = e.*Next;
        else
            c.head = e.*Next;
        if (e.*Next != kNone)
            store[e.*Next].*Prev = e.*Prev;
        else
            c.tail = e.*Prev;
    }

    template <class T, Id T::*Prev, Id T::*Next, class Store>
    static void link(Store &store, Chain &c, Id id, bool front)
    {
        if (front)
            linkFront<T, Prev, Next>(store, c, id);
        else
            linkBack<T, Prev, Next>(store, c, id);
    }

    void add(_XQEvent *n, std::uint32_t order, bool front)
    {
        const Id id = entries.make();
        Entry &e = entries[id];
        e.node = n;
        e.serial = lowBits(n->qserial_num);
        e.order = order;
        e.typeChain = static_cast<std::uint8_t>(typeSlot(n->event.type));
        e.windowKey = keyOf(n->event.xany.window);
        link<Entry, &Entry::prev, &Entry::next>(entries, all, id, front);
        link<Entry, &Entry::typePrev, &Entry::typeNext>(entries, types[e.typeChain], id, front);
        if (e.typeChain == Expose)
            exposes.add(e.windowKey);
        if (byWindow) {
            windowLinks.cover(entries.end());
            link<WindowLinks, &WindowLinks::windowPrev, &WindowLinks::windowNext>(
                windowLinks, windows.at(e.windowKey), id, front);
        }
        count++;
        indexed++;
    }

    // Every indexed event into its window's chain, oldest first.
    void chainWindows()
    {
        windowLinks.cover(entries.end());
        for (Id id = all.head; id != kNone; id = entries[id].next)
            linkBack<WindowLinks, &WindowLinks::windowPrev, &WindowLinks::windowNext>(
                windowLinks, windows.at(entries[id].windowKey), id);
        byWindow = true;
    }

    void drop(Id id)
    {
        const Entry &e = entries[id];
        unlink<Entry, &Entry::prev, &Entry::next>(entries, all, id);
        unlink<Entry, &Entry::typePrev, &Entry::typeNext>(entries, types[e.typeChain], id);
        if (e.typeChain == Expose)
            exposes.remove(e.windowKey);
        if (byWindow) {
            Chain *chain = windows.find(e.windowKey);
            unlink<WindowLinks, &WindowLinks::windowPrev, &WindowLinks::windowNext>(windowLinks, *chain, id);
            if (chain->head == kNone)
                windows.erase(chain);
        }
        entries.release(id);
        if (--count == 0)
            clear();
    }

    // Never reads the nodes: they may be gone.
    void clear()
    {
        all = Chain();
        for (Chain &c : types)
            c = Chain();
        entries.reset();
        windows.reset();
        windowLinks.reset();
        exposes.reset();
        byWindow = false;
        count = 0;
        oldest = newest = 0;
    }

    Display *dpy = nullptr;
    Chain all;
    Chain types[LASTEvent + 1];
    Entries entries;
    WindowChains windows;
    WindowLinkBlocks windowLinks;
    bool byWindow = false;      // whether `windows` chains the entries
    ExposeCounts exposes;
    std::size_t count = 0;
    std::uint32_t oldest = 0, newest = 0;
    unsigned long knownSerial = 0;      // Xlib's next serial and queue length
    long knownLength = 0;               // when the index last matched it
};

Index &theIndex()
{
    static Index *index = new Index;
    return *index;
}

// Runs search(index) on d's queue, indexed and up to date, with d locked
// once for the whole search and its take; false without a call when
// nothing is queued.  Never reads from the connection.
template <class Search>
bool withIndex(Display *d, Search search)
{
    // An empty queue, the loop's usual case, costs no lock.  What is queued
    // is looked at again with the lock held: another thread may take it
    // before.
    if (!d || QLength(d) == 0)
        return false;
    Index &q = theIndex();
    LockDisplay(d);
    bool found = false;
    if (d->qlen != 0) {
        q.sync(d);
        found = search(q);
    }
    _XQEvent *spare = nullptr;
    if (!loopsServing)
        spare = takeSpareNodes(d);
    else if (d->qlen == 0)
        servedWhileServing = d;
    UnlockDisplay(d);
    freeNodes(spare);
    return found;
}

// The oldest queued event of a type, taken.  With the display locked.
bool takeOfType(Index &q, int type, XEvent *ev)
{
    for (Id e = q.firstOfType(type); e != kNone; e = q[e].typeNext) {
        if (eventOf(q[e]).type == type) {
            q.take(e, ev);
            return true;
        }
    }
    return false;
}

/* A gadget that compresses its exposures asks, for every Expose the loop
 * hands it, for the next queued Expose of its window.  The loop looks when
 * it takes the event, under the lock it holds anyway, and keeps the answer
 * with the state of Xlib's queue it holds for: every event put into the
 * queue takes a new serial and every one taken out shortens it, so while
 * both counts are the same the answer still holds and the question costs
 * neither a lock nor a search. */
struct ExposeSeen {
    Display *display = nullptr;
    Window window = 0;
    unsigned long serial = 0;
    int length = -1;
    bool another = false;
};

ExposeSeen lastExpose;

void noteExpose(Display *d, Index &q, const XEvent *ev)
{
    if (ev->type != Expose)
        return;
    const Window w = ev->xexpose.window;
    lastExpose = {d, w, d->next_event_serial_num, d->qlen, d->qlen > 0 && q.exposeQueued(w)};
}

// Reads Xlib's counters without the lock: an exposure another thread
// queues meanwhile may be missed, and is then served on its own.
bool noExposeLeft(Display *d, Window w)
{
    return lastExpose.display == d && lastExpose.window == w && !lastExpose.another &&
           lastExpose.serial == d->next_event_serial_num && lastExpose.length == d->qlen;
}

}  // namespace

long processThreads()
{
    const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[1024];
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    // The program's name, the second field, may hold spaces and
    // parentheses: the fields are counted from its closing one.  The
    // thread count is the twentieth.
    const char *at = strrchr(text, ')');
    for (int field = 2; field < 20 && at; field++)
        at = strchr(at + 1, ' ');
    return at ? std::strtol(at + 1, nullptr, 10) : 0;
}

void countOwnThread(int change) { ownThreads += change; }

ServingEvents::ServingEvents() { loopsServing++; }

ServingEvents::~ServingEvents() { loopsServing--; }

void giveBackSpareEvents(Display *d)
{
    if (!d || d != servedWhileServing)
        return;
    LockDisplay(d);
    _XQEvent *spare = takeSpareNodes(d);
    if (d->qlen == 0)
        servedWhileServing = nullptr;
    UnlockDisplay(d);
    freeNodes(spare);
}

int eventsQueued(Display *d, int mode) { return mode == QueuedAlready ? QLength(d) : XEventsQueued(d, mode); }

unsigned long nextEventNumber(Display *d)
{
    LockDisplay(d);
    const unsigned long n = d->next_event_serial_num;
    UnlockDisplay(d);
    return n;
}

bool mayHaveHeardOfNewGeometry(Display *d, Window w, unsigned long after, unsigned long since)
{
    LockDisplay(d);
    const unsigned long queuedSince = d->next_event_serial_num - since;
    unsigned long stillQueued = 0;
    bool heard = false;
    for (_XQEvent *n = d->head; n && !heard; n = n->next) {
        if (static_cast<long>(n->qserial_num - since) >= 0)
            stillQueued++;
        const XEvent &e = n->event;
        Window changed = None;
        if (e.type == ConfigureNotify)
            changed = e.xconfigure.window;
        else if (e.type == ReparentNotify)
            changed = e.xreparent.window;
        else if (e.type == GravityNotify)
            changed = e.xgravity.window;
        heard = changed == w && static_cast<long>(e.xany.serial - after) >= 0;
    }
    UnlockDisplay(d);
    return heard || stillQueued != queuedSince;
}

void nextEvent(Display *d, XEvent *ev)
{
    if (!withIndex(d, [&](Index &q) {
            q.take(q.first(), ev);
            return true;
        }))
        XNextEvent(d, ev);
}

bool nextPriorityEvent(Display *d, XEvent *ev)
{
    return withIndex(d, [&](Index &q) {
        // Mostly neither is queued: their chains are empty.
        if ((q.firstOfType(EnterNotify) == kNone || !takeOfType(q, EnterNotify, ev)) &&
            (q.firstOfType(ButtonPress) == kNone || !takeOfType(q, ButtonPress, ev)))
            q.take(q.first(), ev);
        noteExpose(d, q, ev);
        return true;
    });
}

bool takeOldestIf(Display *d, const std::function<bool(const XEvent &)> &matches, XEvent *ev)
{
    return withIndex(d, [&](Index &q) {
        const Id oldest = q.first();
        if (!matches(eventOf(q[oldest])))
            return false;
        q.take(oldest, ev);
        return true;
    });
}

bool peekQueuedEvent(Display *d, XEvent *ev)
{
    if (!d || QLength(d) == 0)
        return false;
    // Looked at again with the lock held: another thread may have taken it.
    LockDisplay(d);
    const bool queued = d->head != nullptr;
    if (queued) {
        *ev = d->head->event;
        // As XPeekEvent: an extension's data comes as a copy of its own,
        // the queued event keeps its data.
        XEvent copy = {};
        if (_XCopyEventCookie(d, &ev->xcookie, &copy.xcookie)) {
            _XStoreEventCookie(d, &copy);
            *ev = copy;
        }
    }
    UnlockDisplay(d);
    return queued;
}

bool takeTypedEvent(Display *d, int type, XEvent *ev)
{
    return withIndex(d, [&](Index &q) { return takeOfType(q, type, ev); });
}

bool takeTypedWindowEvent(Display *d, Window w, int type, XEvent *ev)
{
    if (type == Expose && noExposeLeft(d, w))
        return false;
    return withIndex(d, [&](Index &q) {
        // The exposures are counted by window: none, and no chain is made.
        if (type == Expose && !q.exposeQueued(w))
            return false;
        for (Id e = q.firstOfWindow(w); e != kNone; e = q.nextOfWindow(e)) {
            const XEvent &queued = eventOf(q[e]);
            if (queued.type == type && queued.xany.window == w) {
                q.take(e, ev);
                return true;
            }
        }
        return false;
    });
}

bool takeMaskEvent(Display *d, long mask, XEvent *ev)
{
    return withIndex(d, [&](Index &q) {
        // The oldest of the first matching events of every selected type.
        Id found = kNone;
        for (int type = 0; type < GenericEvent; type++) {
            if (!(kSelectingMask[type] & mask))
                continue;
            Id e = q.firstOfType(type);
            while (e != kNone && !maskMatches(q[e], mask))
                e = q[e].typeNext;
            if (e != kNone && (found == kNone || older(q[e], q[found])))
                found = e;
        }
        if (found == kNone)
            return false;
        q.take(found, ev);
        return true;
    });
}

void putBackEvent(Display *d, XEvent *ev)
{
    LockDisplay(d);
    theIndex().putBack(d, ev);
    UnlockDisplay(d);
}

bool filterEvent(XEvent *ev)
{
    Display *d = ev->xany.display;
    if (d && !d->im_filters)
        return false;
    return XFilterEvent(ev, None) != False;
}

namespace {

// Takes the queued events of window `w` (with `selectable`, those of a type
// an event mask selects).  With the display locked.
void dropWindowEvents(Index &q, Window w, bool selectable)
{
    Id e = q.firstOfWindow(w);
    while (e != kNone) {
        // Read first: taking an entry hands it back for reuse.
        const Id next = q.nextOfWindow(e);
        const XEvent &queued = eventOf(q[e]);
        if (queued.xany.window == w && (!selectable || selectingMask(queued.type)))
            q.take(e, nullptr);
        e = next;
    }
}

}  // namespace

long selectingMask(int type) { return type >= 0 && type < GenericEvent ? kSelectingMask[type] : 0; }

void discardWindowEvents(Display *d, Window w, bool selectable)
{
    withIndex(d, [&](Index &q) {
        dropWindowEvents(q, w, selectable);
        return true;
    });
}

void discardWindowEvents(Display *d, const std::vector<WindowEvents> &windows)
{
    if (windows.empty())
        return;
    withIndex(d, [&](Index &q) {
        for (const WindowEvents &e : windows)
            dropWindowEvents(q, e.window, e.selectable);
        return true;
    });
}

void forgetQueuedEvents(Display *d)
{
    theIndex().forget(d);
    if (servedWhileServing == d)
        servedWhileServing = nullptr;
    if (lastExpose.display == d)
        lastExpose = ExposeSeen{};
    if (kept.display == d)
        kept = KeptNodes{};
}

unsigned long eventsIndexed() { return theIndex().indexed; }

unsigned long threadCountsAsked() { return threadCounts; }

std::size_t eventIndexBytes() { return theIndex().bytes(); }

}  // namespace kt_internal
