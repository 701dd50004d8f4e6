/* The library's queue of pending events: searches by type, window and mask
 * take the oldest match and leave every other event in its order, events
 * put back come first, and when the last hold ends Xlib's queue holds
 * exactly what is left, in order, ahead of what arrived meanwhile. */
#include <gtest/gtest.h>

#include "core/core_internal.h"
#include "kt_test.h"

#include <cstring>
#include <functional>
#include <vector>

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

    // The serials in Xlib's queue, oldest first; the queue ends empty.
    std::vector<unsigned long> xlibQueue()
    {
        std::vector<unsigned long> serials;
        XEvent ev;
        while (XEventsQueued(d, QueuedAlready)) {
            XNextEvent(d, &ev);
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
        {
            EventQueueHold hold;
            EXPECT_EQ(c.take(&ev), c.taken != 0);
            if (c.taken) {
                EXPECT_EQ(ev.xany.serial, c.taken);
                expected.erase(expected.begin() + static_cast<long>(c.taken - 1));
            }
            arrive(ClientMessage, a, 8);    // read while the library held the queue
            expected.push_back(8);
        }
        EXPECT_EQ(xlibQueue(), expected);
    }
}

TEST_F(EventQueue, WithinAHoldPutBackComesFirstAndNextEventTakesTheOldest)
{
    arrive(MapNotify, 0x100, 1);
    arrive(Expose, 0x100, 2);
    arrive(Expose, 0x200, 3);
    EventQueueHold hold;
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
    for (bool selectable : {true, false}) {
        SCOPED_TRACE(selectable ? "selectable types" : "every type");
        arrive(Expose, w, 1);
        arrive(ClientMessage, w, 2);        // no event mask selects it
        arrive(Expose, 0x200, 3);
        arrive(ConfigureNotify, w, 4);
        discardWindowEvents(d, w, selectable);
        EXPECT_EQ(xlibQueue(), selectable ? (Serials{2, 3}) : (Serials{3}));
    }
}

// Events are kept in as few bytes as their type needs: every byte of their
// own structure comes back, whether taken, peeked or handed back to Xlib.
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
            {
                EventQueueHold hold;
                takeTypedEvent(d, -1, &got);        // moves the event into the library's queue
                if (way == 0) {
                    ASSERT_TRUE(takeTypedWindowEvent(d, sent.xany.window, c.type, &got));
                    EXPECT_TRUE(same(got)) << "taken";
                } else if (way == 1) {
                    ASSERT_TRUE(peekQueuedEvent(d, &got));
                    EXPECT_TRUE(same(got)) << "peeked";
                    nextEvent(d, &got);
                    EXPECT_TRUE(same(got)) << "next";
                }
            }
            if (way == 2) {
                ASSERT_EQ(XEventsQueued(d, QueuedAlready), 1);
                XNextEvent(d, &got);
                EXPECT_TRUE(same(got)) << "handed back";
            }
            EXPECT_EQ(XEventsQueued(d, QueuedAlready), 0);
        }
    }
}

TEST_F(EventQueue, AClosingConnectionTakesItsKeptEventsAlong)
{
    arrive(Expose, 0x100, 1);
    {
        EventQueueHold hold;
        XEvent ev;
        ASSERT_FALSE(takeTypedEvent(d, KeyPress, &ev));
        forgetQueuedEvents(d);
        EXPECT_EQ(eventsQueued(d, QueuedAlready), 0);
    }
    EXPECT_EQ(xlibQueue(), Serials{}) << "nothing is handed back to a connection that closes";
}

// Xlib never frees a queue node; it keeps each emptied one for reuse.  What
// the library takes over in one go (a map and an exposure per gadget at
// start-up) must not stay allocated twice, as Xlib's spare nodes beside the
// library's own entries.
TEST_F(EventQueue, EventsTakenOverLeaveXlibNoSpareNodes)
{
    for (unsigned long serial = 1; serial <= 500; serial++)
        arrive(serial % 2 ? MapNotify : Expose, 0x100 + serial, serial);
    auto spareNodes = [&] {
        int n = 0;
        for (_XQEvent *q = d->qfree; q; q = q->next)
            n++;
        return n;
    };
    {
        EventQueueHold hold;
        XEvent ev;
        ASSERT_FALSE(takeTypedEvent(d, KeyPress, &ev));
        EXPECT_EQ(eventsQueued(d, QueuedAlready), 500);
        EXPECT_EQ(spareNodes(), 0);
    }
    Serials expected;
    for (unsigned long serial = 1; serial <= 500; serial++)
        expected.push_back(serial);
    EXPECT_EQ(xlibQueue(), expected);
}
