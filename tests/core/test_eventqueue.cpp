/* The library's index of the pending events: searches by type, window and
 * mask take the oldest match and leave every other event in Xlib's queue in
 * its order, events put back come first, the index follows what others do
 * to Xlib's queue beside it, and serving N events indexes each once. */
#include <gtest/gtest.h>

#include "core/destroyed_windows_internal.h"
#include "core/eventqueue_internal.h"
#include "kt_test.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xatom.h>

// For Xlib's list of spare queue nodes; last, because it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

using namespace kt_internal;

namespace {

class EventQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        d = kt_test::openDisplay();
        ASSERT_NE(d, nullptr);
    }
    void TearDown() override
    {
        forgetQueuedEvents(d);
        XCloseDisplay(d);
    }

    // Appends an event to Xlib's queue, as if it had just been read.  The
    // serial tells the events apart.
    void arrive(int type, Window w, unsigned long serial, unsigned state = 0)
    {
        XEvent ev = {};
        ev.type = type;
        ev.xany.display = d;
        ev.xany.window = w;
        ev.xany.serial = serial;
        if (type == MotionNotify)
            ev.xmotion.state = state;
        // Xlib only puts back at the front: move what is queued behind it.
        std::vector<XEvent> queued;
        while (XEventsQueued(d, QueuedAlready)) {
            queued.emplace_back();
            XNextEvent(d, &queued.back());
        }
        queued.push_back(ev);
        for (auto it = queued.rbegin(); it != queued.rend(); ++it)
            XPutBackEvent(d, &*it);
    }

    // The serials in Xlib's queue, oldest first, taken by Xlib or by the
    // library; the queue ends empty.
    std::vector<unsigned long> xlibQueue() { return serialsTakenBy(XNextEvent); }
    std::vector<unsigned long> libraryQueue() { return serialsTakenBy(nextEvent); }

    template <class Take>
    std::vector<unsigned long> serialsTakenBy(Take take)
    {
        std::vector<unsigned long> serials;
        XEvent ev;
        while (XEventsQueued(d, QueuedAlready)) {
            take(d, &ev);
            serials.push_back(ev.xany.serial);
        }
        return serials;
    }

    Display *d = nullptr;
};

using Serials = std::vector<unsigned long>;

}  // namespace

TEST_F(EventQueue, SearchesTakeTheOldestMatchAndKeepTheRestInOrder)
{
    struct Case {
        const char *name;
        std::function<bool(XEvent *)> take;
        unsigned long taken;        // 0: nothing matches
    };
    const Window a = 0x100, b = 0x200;
    const Case cases[] = {
        {"by type", [&](XEvent *ev) { return takeTypedEvent(d, ButtonPress, ev); }, 3},
        {"by type, none queued", [&](XEvent *ev) { return takeTypedEvent(d, KeyPress, ev); }, 0},
        {"by window and type", [&](XEvent *ev) { return takeTypedWindowEvent(d, b, Expose, ev); }, 5},
        {"by window, other type", [&](XEvent *ev) { return takeTypedWindowEvent(d, b, MapNotify, ev); }, 0},
        {"by mask, over several types", [&](XEvent *ev) { return takeMaskEvent(d, ExposureMask, ev); }, 2},
        {"by mask of a later type", [&](XEvent *ev) { return takeMaskEvent(d, ButtonPressMask, ev); }, 3},
        // Button motion matches only while such a button is down.
        {"button motion", [&](XEvent *ev) { return takeMaskEvent(d, Button1MotionMask, ev); }, 7},
        {"any motion", [&](XEvent *ev) { return takeMaskEvent(d, PointerMotionMask, ev); }, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        arrive(MapNotify, a, 1);
        arrive(GraphicsExpose, a, 2);
        arrive(ButtonPress, b, 3);
        arrive(Expose, a, 4);
        arrive(Expose, b, 5);
        arrive(MotionNotify, b, 6, 0);
        arrive(MotionNotify, b, 7, Button1Mask);
        Serials expected = {1, 2, 3, 4, 5, 6, 7};
        XEvent ev = {};
        EXPECT_EQ(c.take(&ev), c.taken != 0);
        if (c.taken) {
            EXPECT_EQ(ev.xany.serial, c.taken);
            expected.erase(expected.begin() + static_cast<long>(c.taken - 1));
        }
        arrive(ClientMessage, a, 8);
        expected.push_back(8);
        EXPECT_EQ(xlibQueue(), expected);
    }
}

// The loop serves a pending pointer entry first, then a button press, then
// the oldest event, and leaves the rest in order.
TEST_F(EventQueue, TheLoopsNextEventIsAnEntryThenAPressThenTheOldest)
{
    struct Case {
        const char *name;
        std::vector<int> types;     // queued with serials 1, 2, ...
        unsigned long taken;
    };
    const Case cases[] = {
        {"an entry behind a press", {MapNotify, ButtonPress, EnterNotify, EnterNotify}, 3},
        {"two presses", {MapNotify, ButtonPress, Expose, ButtonPress}, 2},
        {"neither", {MapNotify, Expose, LeaveNotify}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Serials expected;
        for (std::size_t i = 0; i < c.types.size(); i++) {
            arrive(c.types[i], 0x100, i + 1);
            if (i + 1 != c.taken)
                expected.push_back(i + 1);
        }
        XEvent ev = {};
        nextPriorityEvent(d, &ev);
        EXPECT_EQ(ev.xany.serial, c.taken);
        EXPECT_EQ(ev.type, c.types[c.taken - 1]);
        EXPECT_EQ(xlibQueue(), expected);
    }
}

namespace {

int displayLocks = 0;
void (*xlibLock)(Display *) = nullptr;

void countingLock(Display *d)
{
    displayLocks++;
    xlibLock(d);
}

}  // namespace

// At start-up the loop takes two events per gadget: each take, the one
// that empties the queue too, holds the display's lock once, not once for
// bringing the index up to date, once for the take and once for Xlib's
// spare nodes.
TEST_F(EventQueue, EachTakeHoldsTheDisplayLockOnce)
{
    if (!d->lock_fns)
        GTEST_SKIP() << "this Xlib does not lock its displays";
    struct Case {
        const char *name;
        std::function<void()> take;
    };
    XEvent ev;
    const Case cases[] = {
        {"the oldest", [&] { nextEvent(d, &ev); }},
        {"the loop's next", [&] { nextPriorityEvent(d, &ev); }},
        {"by type", [&] { ASSERT_TRUE(takeTypedEvent(d, Expose, &ev)); }},
        {"by window", [&] { ASSERT_TRUE(takeTypedWindowEvent(d, 0x100, Expose, &ev)); }},
        {"by mask", [&] { ASSERT_TRUE(takeMaskEvent(d, ExposureMask, &ev)); }},
        {"a window's events", [&] { discardWindowEvents(d, 0x100, false); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (unsigned long serial = 1; serial <= 3; serial++)
            arrive(Expose, 0x100, serial);
        for (int i = 0; i < 3 && eventsQueued(d, QueuedAlready); i++) {
            const int queued = eventsQueued(d, QueuedAlready);
            xlibLock = d->lock_fns->lock_display;
            d->lock_fns->lock_display = countingLock;
            displayLocks = 0;
            c.take();
            d->lock_fns->lock_display = xlibLock;
            EXPECT_EQ(displayLocks, 1) << queued << " queued";
        }
        EXPECT_EQ(kt_test::spareQueueNodes(d), 0);
    }
}

TEST_F(EventQueue, PutBackComesFirstAndNextEventTakesTheOldest)
{
    arrive(MapNotify, 0x100, 1);
    arrive(Expose, 0x100, 2);
    arrive(Expose, 0x200, 3);
    XEvent ev;
    ASSERT_TRUE(takeTypedWindowEvent(d, 0x200, Expose, &ev));
    putBackEvent(d, &ev);
    arrive(KeyPress, 0x100, 4);
    EXPECT_EQ(eventsQueued(d, QueuedAlready), 4);

    ASSERT_TRUE(peekQueuedEvent(d, &ev));
    EXPECT_EQ(ev.xany.serial, 3u) << "peeking takes nothing";
    Serials order;
    while (eventsQueued(d, QueuedAlready)) {
        nextEvent(d, &ev);
        order.push_back(ev.xany.serial);
    }
    EXPECT_EQ(order, (Serials{3, 1, 2, 4}));
    EXPECT_FALSE(peekQueuedEvent(d, &ev));
}

TEST_F(EventQueue, DiscardingAWindowsEventsSparesTheOthers)
{
    const Window w = 0x100;
    // Put back by an application: wider than the protocol's 32 bits, the
    // same in those.
    const Window wide = w + (Window(1) << 32);
    for (bool selectable : {true, false}) {
        SCOPED_TRACE(selectable ? "selectable types" : "every type");
        arrive(Expose, w, 1);
        arrive(ClientMessage, w, 2);        // no event mask selects it
        arrive(Expose, 0x200, 3);
        arrive(ConfigureNotify, w, 4);
        arrive(Expose, wide, 5);
        discardWindowEvents(d, w, selectable);
        XEvent ev;
        EXPECT_FALSE(takeTypedWindowEvent(d, w, Expose, &ev));
        EXPECT_EQ(xlibQueue(), selectable ? (Serials{2, 3, 5}) : (Serials{3, 5}));
    }
}

// Windows destroyed inside a tree that goes with its container: their
// events, queued before or read while the tree goes, are dropped when it
// goes and the others' kept.  Noting the windows takes no lock; the tree
// going locks the display once to hand them to Xlib's converter and once
// to drop their events, however many windows there are.
TEST_F(EventQueue, ATreeGoingDropsItsWindowsEventsWithTheDisplayLockedTwice)
{
    if (!d->lock_fns)
        GTEST_SKIP() << "this Xlib does not lock its displays";
    const Window container = 0x100, other = 0x900;
    for (Window windows : {1, 40}) {
        SCOPED_TRACE(windows);
        arrive(Expose, container + 1, 1);
        arrive(Expose, other, 2);
        arrive(ClientMessage, container + windows, 3);
        windowTreeGoes(d, container);
        windowsGoing(d, windows);
        xlibLock = d->lock_fns->lock_display;
        d->lock_fns->lock_display = countingLock;
        displayLocks = 0;
        for (Window w = container + 1; w <= container + windows; w++)
            windowDestroyed(d, w, false);
        d->lock_fns->lock_display = xlibLock;
        EXPECT_EQ(displayLocks, 0);
        arrive(MotionNotify, container + 1, 4);     // read while the tree goes
        d->lock_fns->lock_display = countingLock;
        displayLocks = 0;
        windowTreeGone(d, container);
        d->lock_fns->lock_display = xlibLock;
        EXPECT_EQ(displayLocks, 2);
        EXPECT_EQ(xlibQueue(), Serials{2});
    }
}

// Every byte of an event's own structure comes back, whether taken, peeked
// or left in Xlib's queue after the index took it in.
TEST_F(EventQueue, KeptEventsComeBackWithEveryByteOfTheirType)
{
    struct Case {
        int type;
        size_t bytes;
    } cases[] = {
        {MapNotify, sizeof(XMapEvent)},         {Expose, sizeof(XExposeEvent)},
        {ConfigureNotify, sizeof(XConfigureEvent)}, {KeyPress, sizeof(XKeyEvent)},
        {EnterNotify, sizeof(XCrossingEvent)},  {ClientMessage, sizeof(XClientMessageEvent)},
        {SelectionRequest, sizeof(XSelectionRequestEvent)}, {LASTEvent + 5, sizeof(XEvent)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        XEvent sent;
        unsigned char *raw = reinterpret_cast<unsigned char *>(&sent);
        for (size_t i = 0; i < sizeof sent; i++)
            raw[i] = static_cast<unsigned char>(i * 7 + c.type);
        sent.type = c.type;
        sent.xany.display = d;
        auto same = [&](const XEvent &got) { return memcmp(&got, &sent, c.bytes) == 0; };
        for (int way = 0; way < 3; way++) {
            XPutBackEvent(d, &sent);
            XEvent got;
            takeTypedEvent(d, -1, &got);        // the index takes the event in
            if (way == 0) {
                ASSERT_TRUE(takeTypedWindowEvent(d, sent.xany.window, c.type, &got));
                EXPECT_TRUE(same(got)) << "taken";
            } else if (way == 1) {
                ASSERT_TRUE(peekQueuedEvent(d, &got));
                EXPECT_TRUE(same(got)) << "peeked";
                nextEvent(d, &got);
                EXPECT_TRUE(same(got)) << "next";
            } else {
                ASSERT_EQ(XEventsQueued(d, QueuedAlready), 1);
                XNextEvent(d, &got);
                EXPECT_TRUE(same(got)) << "left in Xlib's queue";
            }
            EXPECT_EQ(XEventsQueued(d, QueuedAlready), 0);
        }
    }
}

// A connection closes and the next may open at the same address: the index
// of the first must not be taken for the second's queue.
TEST_F(EventQueue, AClosedConnectionsIndexIsNotTakenForTheNext)
{
    arrive(Expose, 0x100, 1);
    arrive(KeyPress, 0x100, 2);
    XEvent ev;
    ASSERT_FALSE(takeTypedEvent(d, ButtonPress, &ev));
    forgetQueuedEvents(d);
    XCloseDisplay(d);
    d = kt_test::openDisplay();
    ASSERT_NE(d, nullptr);
    arrive(ButtonPress, 0x300, 3);
    EXPECT_FALSE(takeTypedEvent(d, KeyPress, &ev));
    ASSERT_TRUE(takeTypedEvent(d, ButtonPress, &ev));
    EXPECT_EQ(ev.xany.serial, 3u);
    EXPECT_EQ(xlibQueue(), Serials{});
}

namespace {

// Events that really arrive on the connection, appended to Xlib's queue
// as it reads them: client messages numbered in their first data word.
class ArrivingEvents : public EventQueue {
protected:
    void SetUp() override
    {
        EventQueue::SetUp();
        target = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    }

    void send(long from, long to)
    {
        XEvent ev = {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = target;
        ev.xclient.format = 32;
        for (long i = from; i < to; i++) {
            ev.xclient.data.l[0] = i;
            XSendEvent(d, target, False, NoEventMask, &ev);
        }
        XSync(d, False);
    }

    // The numbers the library takes, oldest first, until the queue is empty.
    std::vector<long> takeAll()
    {
        std::vector<long> numbers;
        XEvent ev;
        while (eventsQueued(d, QueuedAlready)) {
            nextEvent(d, &ev);
            numbers.push_back(ev.type == ClientMessage ? ev.xclient.data.l[0] : -1);
        }
        return numbers;
    }

    static std::vector<long> range(long from, long to)
    {
        std::vector<long> numbers;
        for (long i = from; i < to; i++)
            numbers.push_back(i);
        return numbers;
    }

    Window target = None;
};

}  // namespace

// The index stays valid between calls while events are appended and the
// oldest are taken beside the library: each event is indexed once.
TEST_F(ArrivingEvents, TheIndexFollowsAppendsAndTheOldestTakenWithoutIndexingAgain)
{
    XEvent ev;
    for (long size : {200L, 800L}) {
        SCOPED_TRACE(size);
        const unsigned long before = eventsIndexed();
        send(0, size);
        ASSERT_FALSE(takeTypedEvent(d, KeyPress, &ev));
        for (int i = 0; i < 3; i++)
            XNextEvent(d, &ev);                 // an application's own reading
        send(size, size + 3);
        ASSERT_FALSE(takeTypedEvent(d, ButtonPress, &ev));
        // One event at a time, as a loop serving one per call takes them.
        std::vector<long> taken;
        while (XPending(d)) {
            ASSERT_FALSE(takeTypedEvent(d, EnterNotify, &ev));
            nextEvent(d, &ev);
            taken.push_back(ev.xclient.data.l[0]);
        }
        EXPECT_EQ(taken, range(3, size + 3));
        EXPECT_EQ(eventsIndexed() - before, static_cast<unsigned long>(size + 3));
    }
}

// Whatever else others do to Xlib's queue, the library still finds what is
// there and nothing else.
TEST_F(ArrivingEvents, TheIndexFollowsAnyChangeBesideIt)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        std::vector<long> left;
    };
    auto numbered = [](Display *, XEvent *ev, XPointer n) {
        return ev->xclient.data.l[0] == *reinterpret_cast<long *>(n) ? True : False;
    };
    long five = 5;
    XEvent put = {};
    put.xclient.type = ClientMessage;
    put.xclient.data.l[0] = 99;
    const Case cases[] = {
        {"one taken from the middle",
         [&] {
             XEvent ev;
             XCheckIfEvent(d, &ev, numbered, reinterpret_cast<XPointer>(&five));
         },
         {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}},
        {"one put back in front", [&] { XPutBackEvent(d, &put); }, {99, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"one taken and another put back in its place",
         [&] {
             XEvent ev;
             XNextEvent(d, &ev);
             XPutBackEvent(d, &put);
         },
         {99, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"all taken and others read", [&] { XSync(d, True); }, {10, 11}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        send(0, 10);
        XEvent ev;
        ASSERT_FALSE(takeTypedEvent(d, KeyPress, &ev));
        c.change();
        send(10, 12);
        EXPECT_EQ(takeAll(), c.left);
        EXPECT_EQ(XPending(d), 0);
    }
}

// At start-up the index takes in two events per gadget at once.  Once they
// are served, however they were taken, it must not keep what it held for
// them: a long queue served leaves it as small as a short one does.
TEST_F(EventQueue, AServedQueueLeavesTheIndexAsSmallAsAShortOneDoes)
{
    constexpr unsigned long kLong = 1200;
    struct Case {
        const char *name;
        std::function<void(unsigned long count)> serve;
    };
    XEvent ev;
    const Case cases[] = {
        {"oldest first",
         [&](unsigned long) {
             while (eventsQueued(d, QueuedAlready))
                 nextEvent(d, &ev);
         }},
        {"by type, exposures before maps",
         [&](unsigned long) {
             while (takeTypedEvent(d, Expose, &ev)) {
             }
             while (takeMaskEvent(d, StructureNotifyMask, &ev)) {
             }
         }},
        {"by window, newest window first",
         [&](unsigned long count) {
             for (unsigned long serial = count; serial >= 1; serial--)
                 discardWindowEvents(d, 0x100 + serial, false);
         }},
    };
    // A map and an exposure per window, queued the way arrive() does it but
    // in one pass: the long queue would cost arrive() a pass per event.
    auto queue = [&](unsigned long count) {
        for (unsigned long serial = count; serial >= 1; serial--) {
            XEvent put = {};
            put.type = serial % 2 ? MapNotify : Expose;
            put.xany.display = d;
            put.xany.window = 0x100 + serial;
            put.xany.serial = serial;
            XPutBackEvent(d, &put);
        }
        ASSERT_FALSE(takeTypedEvent(d, KeyPress, &ev));   // the index takes them in
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        queue(2);
        c.serve(2);
        ASSERT_EQ(QLength(d), 0);
        const std::size_t small = eventIndexBytes();
        queue(kLong);
        const std::size_t full = eventIndexBytes();
        c.serve(kLong);
        ASSERT_EQ(QLength(d), 0);
        EXPECT_LE(eventIndexBytes(), small) << "held for " << kLong << " events: " << full;
    }
}

// Xlib never frees a queue node; it keeps each emptied one for reuse.  At
// start-up the queue holds a map and an exposure per gadget: taken by the
// library, their nodes must not stay allocated for the rest of the session.
TEST_F(EventQueue, EventsTakenLeaveXlibNoSpareNodes)
{
    Serials expected;
    for (unsigned long serial = 1; serial <= 500; serial++) {
        arrive(serial % 2 ? MapNotify : Expose, 0x100 + serial, serial);
        expected.push_back(serial);
    }
    EXPECT_EQ(libraryQueue(), expected);
    EXPECT_EQ(kt_test::spareQueueNodes(d), 0);
}

/* ---- other threads using Xlib beside the library ---- */

namespace {

// A threaded program initialises Xlib's threads before its first call.
const Status threadsInitialised = XInitThreads();

Bool anyEvent(Display *, XEvent *, XPointer) { return True; }

// The serials in Xlib's queue, oldest first, read without taking them.
Serials xlibNodes(Display *d)
{
    Serials serials;
    for (_XQEvent *n = d->head; n; n = n->next)
        serials.push_back(n->event.xany.serial);
    return serials;
}

// Whether `node` is on Xlib's list of spare queue nodes: kept, not freed.
bool isSpareNode(Display *d, const _XQEvent *node)
{
    for (const _XQEvent *q = d->qfree; q; q = q->next)
        if (q == node)
            return true;
    return false;
}

// Runs `body` in a process of its own (see kt_test::atNthLock), on a
// connection of its own.
void inOwnProcess(Display *&d, const std::function<void()> &body)
{
    kt_test::testInChild([&] {
        d = kt_test::openDisplay();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(threadsInitialised && d->lock_fns) << "Xlib locks for threads";
        body();
    });
}

}  // namespace

// Another thread may take what the library saw queued before the library
// holds the display.  Whenever the library reaches for the display's lock,
// another thread takes the oldest queued event first, the only one or one
// of two: no event goes to both, nothing waits, and the library's takes
// still find what Xlib's queue holds.
TEST_F(EventQueue, AnEventAnotherThreadTakesFirstIsTakenOnce)
{
    struct Case {
        const char *name;
        std::function<bool(XEvent *)> take;     // whether it got an event
    };
    XEvent put = {};
    put.type = Expose;
    put.xany.window = 0x100;
    put.xany.serial = 9;
    const Case cases[] = {
        {"the loop's next", [&](XEvent *ev) { return nextPriorityEvent(d, ev); }},
        {"by type", [&](XEvent *ev) { return takeTypedEvent(d, Expose, ev); }},
        {"by window", [&](XEvent *ev) { return takeTypedWindowEvent(d, 0x100, Expose, ev); }},
        {"by mask", [&](XEvent *ev) { return takeMaskEvent(d, ExposureMask, ev); }},
        {"the oldest if it matches",
         [&](XEvent *ev) { return takeOldestIf(d, [](const XEvent &e) { return e.type == Expose; }, ev); }},
        {"a peek", [&](XEvent *ev) { return peekQueuedEvent(d, ev); }},
        {"a put-back",
         [&](XEvent *) {
             put.xany.display = d;
             putBackEvent(d, &put);
             return false;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        inOwnProcess(d, [&] {
            for (int length : {1, 2}) {
                bool reached = true;
                for (int nth = 1; reached; nth++) {
                    SCOPED_TRACE(std::to_string(length) + " queued, lock " + std::to_string(nth));
                    ASSERT_LE(nth, 10) << "the call takes the lock a few times at most";
                    arrive(Expose, 0x100, 1);
                    if (length == 2)
                        arrive(MapNotify, 0x100, 2);
                    XEvent got = {}, taken = {};
                    bool libraryGot = false, otherGot = false;
                    reached = kt_test::atNthLock(
                        d, nth, [&] { libraryGot = c.take(&got); },
                        [&] { otherGot = XCheckIfEvent(d, &taken, anyEvent, nullptr); });
                    if (libraryGot) {
                        EXPECT_EQ(got.xany.serial, otherGot ? 2u : 1u) << "the oldest the other did not take";
                    }
                    // The library's takes find what is in Xlib's queue, and only that.
                    const Serials there = xlibNodes(d);
                    EXPECT_EQ(libraryQueue(), there);
                    EXPECT_EQ(xlibNodes(d), Serials{});
                    arrive(MapNotify, 0x100, 3);
                    arrive(Expose, 0x100, 4);
                    XEvent ev;
                    ASSERT_TRUE(takeTypedEvent(d, Expose, &ev));
                    EXPECT_EQ(ev.xany.serial, 4u);
                    EXPECT_EQ(xlibQueue(), Serials{3});
                }
            }
        });
    }
}

// Xlib's searches that wait for an event keep the last queue node they
// looked at while they wait, with the display unlocked: the library serving
// the queue on another thread meanwhile must leave every node Xlib has used
// alive, or the search reads freed memory as it wakes up.
TEST_F(EventQueue, NodesAnXlibSearchWaitsOnOutliveTheLibrarysTakes)
{
    struct Case {
        const char *name;
        std::function<void(Window, XEvent *)> wait;
    };
    const Case cases[] = {
        {"XMaskEvent", [&](Window, XEvent *ev) { XMaskEvent(d, PropertyChangeMask, ev); }},
        {"XWindowEvent", [&](Window w, XEvent *ev) { XWindowEvent(d, w, PropertyChangeMask, ev); }},
        // XIfEvent and XPeekIfEvent go on from a node the same way, but
        // some Xlibs keep the display locked while they wait: no other
        // thread could serve meanwhile.
    };
    constexpr int kQueued = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        inOwnProcess(d, [&] {
            const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
            XSelectInput(d, w, PropertyChangeMask);
            XSync(d, False);
            for (int i = 1; i <= kQueued; i++)
                arrive(ClientMessage, w, i);
            // The node the search goes on from when it wakes up.
            const _XQEvent *held = d->tail;
            XEvent got = {};
            kt_test::XlibWaiter waiter(d, [&] { c.wait(w, &got); });
            ASSERT_TRUE(waiter.waiting());
            XEvent ev;
            while (eventsQueued(d, QueuedAlready))
                nextEvent(d, &ev);
            EXPECT_TRUE(isSpareNode(d, held)) << "the node the search holds is kept";
#if defined(__SANITIZE_ADDRESS__)
            // What the search reads of it as it wakes up, read here too:
            // Xlib is not built with the sanitiser, which sees only this.
            const volatile unsigned long heldSerial = held->qserial_num;
            (void)heldSerial;
#endif
            XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>("x"), 1);
            XFlush(d);
            ASSERT_TRUE(waiter.returned());
            EXPECT_EQ(got.type, PropertyNotify);
            EXPECT_EQ(got.xproperty.window, w);
        });
    }
}

// The spare nodes of a burst taken beside a thread waiting in Xlib stay
// while it waits, and go back once it has ended, though the events then come
// one at a time, each into the node the last one left on top of the spares.
TEST_F(EventQueue, SpareNodesKeptForAThreadGoBackAfterItEndsThoughEventsComeOneAtATime)
{
    constexpr int kBurst = 2000;
    constexpr int kSingles = 50;
    inOwnProcess(d, [&] {
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d, w, PropertyChangeMask);
        XSync(d, False);
        XEvent message = {};
        message.xclient.type = ClientMessage;
        message.xclient.window = w;
        message.xclient.format = 32;
        // Sent to itself; the waiting thread may be the one that reads them in.
        auto send = [&](int count) {
            for (int i = 0; i < count; i++)
                XSendEvent(d, w, False, NoEventMask, &message);
            XSync(d, False);
            ASSERT_TRUE(kt_test::waitUntil([&] { return XEventsQueued(d, QueuedAfterReading) >= count; }));
        };
        const long threadsAlone = processThreads();
        XEvent got = {};
        std::unique_ptr<kt_test::XlibWaiter> waiter(
            new kt_test::XlibWaiter(d, [&] { XMaskEvent(d, PropertyChangeMask, &got); }));
        ASSERT_TRUE(waiter->waiting());
        send(kBurst);
        XEvent ev;
        while (eventsQueued(d, QueuedAlready))
            nextEvent(d, &ev);
        EXPECT_GE(kt_test::spareQueueNodes(d), kBurst) << "kept while the thread waits";

        XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char *>("x"),
                        1);
        XFlush(d);
        ASSERT_TRUE(waiter->returned());
        EXPECT_EQ(got.type, PropertyNotify);
        waiter.reset();
        // A joined thread may be counted a moment longer.
        ASSERT_TRUE(kt_test::waitUntil([&] { return processThreads() == threadsAlone; }));
        for (int i = 0; i < kSingles; i++) {
            send(1);
            nextEvent(d, &ev);
            ASSERT_EQ(ev.type, ClientMessage);
        }
        EXPECT_EQ(kt_test::spareQueueNodes(d), 0) << "after " << kSingles << " events one at a time";
    });
}

namespace {

// An application's own converter of Expose events, chained to the one it
// replaced, counting its calls.
Bool (*applicationPrevious)(Display *, XEvent *, xEvent *) = nullptr;
int applicationCalls = 0;

Bool applicationExpose(Display *d, XEvent *ev, xEvent *wire)
{
    applicationCalls++;
    return applicationPrevious(d, ev, wire);
}

}  // namespace

// Destroyed windows' events are dropped by converters the library chains to
// the ones in place.  An application may chain its own to them, or have
// done so before: either way its converter and the library's both work,
// however many windows go after, and none calls itself.  Each order runs on
// a new connection, which Xlib mostly places where the closed one was.
TEST_F(EventQueue, AnApplicationsConverterAndTheLibrarysBothWorkInEitherOrder)
{
    const Window gone = 0x7000001, goneLater = 0x7000002;
    for (bool applicationFirst : {true, false}) {
        SCOPED_TRACE(applicationFirst ? "the application's first" : "the library's first");
        forgetQueuedEvents(d);
        XCloseDisplay(d);
        d = kt_test::openDisplay();
        ASSERT_NE(d, nullptr);
        const Window live = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        applicationCalls = 0;
        auto chain = [&] { applicationPrevious = XESetWireToEvent(d, Expose, applicationExpose); };
        if (applicationFirst)
            chain();
        windowDestroyed(d, gone, false);
        if (!applicationFirst)
            chain();
        // Sent before the second window goes: to the library, events the
        // server sent before it heard of either window going.
        const std::vector<std::pair<int, Window>> sent = {
            {Expose, gone}, {Expose, live}, {ClientMessage, goneLater}, {Expose, goneLater}, {ClientMessage, live},
        };
        for (const auto &typeAndWindow : sent) {
            XEvent ev = {};
            ev.type = typeAndWindow.first;
            ev.xany.window = typeAndWindow.second;
            if (ev.type == ClientMessage)
                ev.xclient.format = 32;
            XSendEvent(d, live, False, NoEventMask, &ev);
        }
        windowDestroyed(d, goneLater, false);
        XSync(d, False);
        std::vector<std::pair<int, Window>> queued;
        XEvent ev;
        while (XEventsQueued(d, QueuedAlready)) {
            XNextEvent(d, &ev);
            queued.emplace_back(ev.type, ev.xany.window);
        }
        EXPECT_EQ(queued, (std::vector<std::pair<int, Window>>{{Expose, live}, {ClientMessage, live}}));
        EXPECT_EQ(applicationCalls, 3) << "once for each exposure read";
    }
}
