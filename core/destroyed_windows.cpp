/* Windows destroyed without waiting for the server.  Waiting after each
 * destroyed window would cost a round trip per window: freeing a view of
 * thousands of windows would wait for thousands of replies.  Instead, the
 * events of a destroyed window that are queued go at once, and those the
 * server still sends are dropped where Xlib converts them from the wire,
 * before they enter its queue, through converters chained to Xlib's own
 * once per connection. */
#include "core/destroyed_windows_internal.h"

#include "core/eventqueue_internal.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

// For the converters and the display's lock; last, because it defines min
// and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace kt_internal {

namespace {

/* Waiting for the server after each destroyed window would cost a round
 * trip per window: freeing a view of thousands of windows would wait for
 * thousands of replies.  Instead, the events of a destroyed window that are
 * queued go at once, and those the server still sends are dropped where
 * Xlib converts them from the wire, before they enter its queue: no reader,
 * neither the library's loop nor an application's own, ever meets one.
 * An event stamped with a later request than every destroying request was
 * sent after everything the server had to say about those windows, so the
 * record empties itself then; a window identifier used again later (which
 * Xlib avoids) is thus never mistaken for the old one. */
using WireToEvent = Bool (*)(Display *, XEvent *, xEvent *);

// Lists of destroyed windows keep the room of about one group freed, so
// that a group freed now and then costs no allocation, and leave room for
// the containers that go after their members.
constexpr std::size_t kKeptWindows = 256;
constexpr std::size_t kContainersAfter = 64;
// Windows known destroyed by another client: a window of a few thousand
// gadgets.  Looked through only when an error comes.
constexpr std::size_t kKnownElsewhere = 4096;

// Room for `more` windows beyond those held, and for the containers after
// them: a tree whose size is known is appended without growing step by
// step.  Growth stays geometric, so that many small announcements cost no
// more than the appends.
template <class T> void reserveWindows(std::vector<T> &v, std::size_t more)
{
    if (v.capacity() - v.size() < more + kContainersAfter)
        v.reserve(std::max(v.size() + more + kContainersAfter, 2 * v.capacity()));
}

// Empties v, and gives its room back when it grew past the room kept.
template <class T> void emptyWindows(std::vector<T> &v)
{
    v.clear();
    if (v.capacity() > kKeptWindows)
        std::vector<T>().swap(v);
}

// Destroyed windows, each with whether only the events an event mask
// selects are dropped.  A view freed adds thousands at once, and they are
// searched only while events arrive before the record empties itself: so
// they are appended as they come and sorted when first searched.  Xlib
// hands out identifiers in increasing order and a tree is freed in the
// order it was built, so appends mostly keep the order: those extend the
// sorted front at once and leave nothing to sort.
class DestroyedWindows {
public:
    bool empty() const { return all.empty(); }
    void add(Window w, bool selectable)
    {
        if (sorted == all.size() && sorted > 0 && all.back().window == w) {
            all.back().selectable = all.back().selectable && selectable;
            return;
        }
        const bool inOrder = sorted == all.size() && (all.empty() || all.back().window < w);
        all.push_back({w, selectable});
        if (inOrder)
            sorted = all.size();
    }
    void reserveMore(std::size_t more) { reserveWindows(all, more); }
    void clear()
    {
        emptyWindows(all);
        sorted = 0;
    }
    // Whether w is one, and then in `selectable` whether only selectable
    // events of it go (a window given twice: only when both said so).
    bool find(Window w, bool &selectable)
    {
        sort();
        auto it = std::lower_bound(all.begin(), all.end(), w,
                                   [](const Entry &e, Window v) { return e.window < v; });
        if (it == all.end() || it->window != w)
            return false;
        selectable = it->selectable;
        return true;
    }

    using Entry = WindowEvents;
    // Appends windows given while a tree was going, in the order given: a
    // run that keeps the order at the end goes in as one copy.
    void addAll(const std::vector<Entry> &more)
    {
        reserveMore(more.size());
        auto run = more.begin();
        if (sorted == all.size()) {
            Window last = all.empty() ? 0 : all.back().window;
            while (run != more.end() && run->window > last)
                last = (run++)->window;
            all.insert(all.end(), more.begin(), run);
            sorted = all.size();
        }
        for (; run != more.end(); ++run)
            add(run->window, run->selectable);
    }

private:
    void sort()
    {
        if (sorted == all.size())
            return;
        auto byWindow = [](const Entry &a, const Entry &b) { return a.window < b.window; };
        const auto middle = all.begin() + static_cast<std::ptrdiff_t>(sorted);
        std::sort(middle, all.end(), byWindow);
        std::inplace_merge(all.begin(), middle, all.end(), byWindow);
        auto out = all.begin();
        for (auto in = all.begin(); in != all.end(); ++in) {
            if (out != all.begin() && (out - 1)->window == in->window)
                (out - 1)->selectable = (out - 1)->selectable && in->selectable;
            else
                *out++ = *in;
        }
        all.erase(out, all.end());
        sorted = all.size();
    }
    std::vector<Entry> all;
    std::size_t sorted = 0;     // the sorted, distinct front of `all`
};

struct Destroyed {
    Display *display = nullptr;
    WireToEvent previous[GenericEvent] = {};
    DestroyedWindows windows;
    unsigned long until = 0;    // the last request that destroyed one of them
    // The windows whose trees are going (WindowTreeGoes), innermost last:
    // while there is one, the windows given to windowDestroyed wait in
    // `inTree`, which the converter never reads, and go to `windows` when
    // the outermost tree goes: the display is locked once for the whole
    // tree, not once per window.  Only the thread freeing the tree touches
    // them.
    std::vector<Window> going;
    std::vector<DestroyedWindows::Entry> inTree;
    // The windows the server said were destroyed without a request of this
    // connection (another client destroyed them or a window around them),
    // each with the last request whose failure over it is no news: any,
    // until the program has handled it.  Forgotten all at once when too
    // many.
    std::unordered_map<Window, unsigned long> elsewhere;
    void destroyedElsewhere(Window w)
    {
        if (elsewhere.size() >= kKnownElsewhere)
            elsewhere.clear();
        elsewhere[w] = ~0UL;
    }
};

std::vector<std::unique_ptr<Destroyed>> &destroyedRecords()
{
    static auto *records = new std::vector<std::unique_ptr<Destroyed>>;
    return *records;
}

Destroyed *destroyedOf(Display *d)
{
    for (auto &r : destroyedRecords())
        if (r->display == d)
            return r.get();
    return nullptr;
}

// A wire event's type byte: the event's code in the low seven bits, and in
// the top bit whether another client sent it (SendEvent).  The mask clears
// that top bit, so a sent event is converted by its own type's converter.
constexpr int kEventCodeMask = 0x7f;

// Xlib's converter for every core event, with the display locked.
Bool dropDestroyedWindowEvents(Display *d, XEvent *ev, xEvent *wire)
{
    const int type = wire->u.u.type & kEventCodeMask;
    Destroyed *r = destroyedOf(d);
    if (!r)     // the connection closing
        return _XWireToEvent(d, ev, wire);
    if (type >= GenericEvent || !r->previous[type] || !r->previous[type](d, ev, wire))
        return False;
    // A window destroyed by no request of ours: requests about it that were
    // sent before its news was handled fail, as nothing could know better.
    bool mine = false;
    if (type == DestroyNotify && !r->windows.find(ev->xdestroywindow.window, mine))
        r->destroyedElsewhere(ev->xdestroywindow.window);
    // A keymap event names no window and carries no request number.
    if (r->windows.empty() || type == KeymapNotify)
        return True;
    if (ev->xany.serial > r->until && r->going.empty()) {
        r->windows.clear();
        return True;
    }
    bool selectable = false;
    if (!r->windows.find(ev->xany.window, selectable))
        return True;
    return selectable && !selectingMask(type);
}

// Xlib closing the connection: its record goes.
int forgetDestroyed(Display *d, XExtCodes *)
{
    auto &records = destroyedRecords();
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [d](const std::unique_ptr<Destroyed> &r) { return r->display == d; }),
                  records.end());
    return 0;
}

// d's record, its converters in place.  They are chained to the converters
// in place once, when the record is made, and the record lasts as long as
// the connection: chained again, they would call themselves, and an
// application may chain its own converters before or after them.
Destroyed &destroyedRecord(Display *d)
{
    if (Destroyed *r = destroyedOf(d))
        return *r;
    if (XExtCodes *codes = XAddExtension(d))
        XESetCloseDisplay(d, codes->extension, forgetDestroyed);
    destroyedRecords().emplace_back(new Destroyed);
    Destroyed &r = *destroyedRecords().back();
    r.display = d;
    // Under the lock Xlib converts with: another thread reading events
    // meanwhile never meets the converter before it knows what to chain to.
    LockDisplay(d);
    for (int type = KeyPress; type < GenericEvent; type++) {
        r.previous[type] = d->event_vec[type];
        d->event_vec[type] = dropDestroyedWindowEvents;
    }
    UnlockDisplay(d);
    return r;
}

}  // namespace

void windowDestroyed(Display *d, Window w, bool selectable)
{
    if (!d || !w)
        return;
    Destroyed &r = destroyedRecord(d);
    if (!r.going.empty()) {
        // The window lives on the server until the outermost tree goes,
        // and its events are dropped then: see windowTreeGone.
        r.inTree.push_back({w, selectable});
        return;
    }
    // The converter reads the record with the display locked.
    LockDisplay(d);
    if (LastKnownRequestProcessed(d) > r.until)
        r.windows.clear();
    r.until = d->request;
    r.windows.add(w, selectable);
    UnlockDisplay(d);
    discardWindowEvents(d, w, selectable);
}

void windowsGoing(Display *d, std::size_t count)
{
    if (!d || count == 0)
        return;
    Destroyed &r = destroyedRecord(d);
    if (r.going.empty()) {
        // The windows go to the record one by one.  The converter reads it
        // with the display locked.
        LockDisplay(d);
        r.windows.reserveMore(count);
        UnlockDisplay(d);
        return;
    }
    reserveWindows(r.inTree, count);
}

void windowTreeGoes(Display *d, Window w)
{
    if (d && w)
        destroyedRecord(d).going.push_back(w);
}

void windowTreeGone(Display *d, Window w)
{
    Destroyed *r = d && w ? destroyedOf(d) : nullptr;
    // A connection closed meanwhile took its record along.
    if (!r || r->going.empty() || r->going.back() != w)
        return;
    r->going.pop_back();
    if (!r->going.empty())
        return;
    // The outermost container's request has been written by now: the last
    // of everything the server says about the windows inside it.  From now
    // on the converter drops their events as Xlib reads them; those it read
    // while the tree was going are dropped from the queue, all in one pass.
    auto &gone = r->inTree;
    LockDisplay(d);
    if (!gone.empty() && LastKnownRequestProcessed(d) > r->until)
        r->windows.clear();
    r->windows.addAll(gone);
    r->until = d->request;
    UnlockDisplay(d);
    if (gone.empty())
        return;
    discardWindowEvents(d, gone);
    emptyWindows(gone);
}

void watchDestroyedWindows(Display *d)
{
    if (d)
        destroyedRecord(d);
}

bool destroyedUnknowingly(Display *d, Window w, unsigned long serial)
{
    const Destroyed *r = d && w ? destroyedOf(d) : nullptr;
    if (!r)
        return false;
    auto it = r->elsewhere.find(w);
    return it != r->elsewhere.end() && serial <= it->second;
}

bool destroyedByAnotherClient(Display *d, Window w)
{
    const Destroyed *r = d && w ? destroyedOf(d) : nullptr;
    return r && !r->elsewhere.empty() && r->elsewhere.count(w) > 0;
}

void destroyedWindowsKnown(Display *d)
{
    Destroyed *r = d ? destroyedOf(d) : nullptr;
    if (!r)
        return;
    const unsigned long sent = NextRequest(d) - 1;
    for (auto &e : r->elsewhere)
        e.second = std::min(e.second, sent);
}

bool windowsGoWith(Display *d, Window parent)
{
    if (!d || !parent)
        return false;
    const Destroyed *r = destroyedOf(d);
    // Most often the parent's scope is the innermost.
    return r && std::find(r->going.rbegin(), r->going.rend(), parent) != r->going.rend();
}

bool windowTreeGoing(Display *d)
{
    const Destroyed *r = d ? destroyedOf(d) : nullptr;
    return r && !r->going.empty();
}

}  // namespace kt_internal
