/* The loop: the three entry modes, ticks only while something needs them,
 * and descriptor watches on pipes; and a value link driven by a real
 * selection. */
#include "gadget_fixture.h"
#include "loop_sleeps.h"

#include "core/eventqueue_internal.h"
#include "gadget/loop_internal.h"
#include "gadget/helpgadget_p.h"
#include <ketrel/ketrel_config.h>
#include <ketrel/message.h>
#include <ketrel/win_list.h>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <X11/Xatom.h>

// For Xlib's list of spare queue nodes; last, because it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void put(const char *text) { EXPECT_GT(write(fds[1], text, strlen(text)), 0); }
    void closeRead()
    {
        if (fds[0] >= 0)
            close(fds[0]);
        fds[0] = -1;
    }
    void closeWrite()
    {
        if (fds[1] >= 0)
            close(fds[1]);
        fds[1] = -1;
    }
    int in() const { return fds[0]; }
    int out() const { return fds[1]; }

private:
    int fds[2] = {-1, -1};
};

class Reader : public callable {
public:
    void readable(int fd)
    {
        char buffer[64];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
        calls++;
        if (removeSelf)
            gadget::RemoveFD(fd);
    }
    void writable(int) { writes++; }
    std::string got;
    int calls = 0, writes = 0;
    bool removeSelf = false;
};

using handler = void (callable::*)(int);

// A gadget ticked in every pass of the loop, counting its ticks.
class TickCounter : public Probe {
public:
    TickCounter() : Probe("counter") { Mode(GM_TICKALWAYS); }
    int GActivate(XEvent *ev, int type) override
    {
        if (type == GT_TICK)
            ticks++;
        return gadget::GActivate(ev, type);
    }
    int ticks = 0;
};

}  // namespace

TEST_F(GadgetTest, TickReturnsAfterExactlyOneTickAndUpdateNeverWaitsForOne)
{
    std::unique_ptr<TickCounter> counter(place(new TickCounter));
    kt_test::drain();
    for (int i = 0; i < 3; i++) {
        int before = counter->ticks;
        EXPECT_EQ(gadget::TickEvent(nullptr), -1);
        EXPECT_EQ(counter->ticks, before + 1);
    }
    // Right after a tick none is due, and an update returns without one.  A
    // loaded machine may let the next fall due in between: then it ticks, and
    // the pair is tried again.  An update that waited would tick every time.
    EXPECT_TRUE(kt_test::waitUntil([&] {
        gadget::TickEvent(nullptr);
        int before = counter->ticks;
        EXPECT_EQ(gadget::UpdateEvent(nullptr), -1);
        return counter->ticks == before;
    }));
}

TEST(Loop, ReadWatchesAreCalledWhileTheyAreReadable)
{
    Pipe p;
    Reader r;
    gadget::AddReadFD(p.in(), &r, static_cast<handler>(&Reader::readable));
    gadget::UpdateEvent(nullptr);
    EXPECT_EQ(r.calls, 0);
    p.put("abc");
    kt_test::waitUntil([&] {
        gadget::TickEvent(nullptr);
        return r.got == "abc";
    });
    EXPECT_EQ(r.got, "abc");
    int calls = r.calls;
    gadget::RemoveFD(p.in());
    p.put("def");
    gadget::TickEvent(nullptr);
    gadget::TickEvent(nullptr);
    EXPECT_EQ(r.calls, calls) << "removed watches are not served";
}

TEST(Loop, AWatchThatRemovesItselfIsNotCalledAgainButOthersAre)
{
    Pipe a, b;
    Reader first, second;
    first.removeSelf = true;
    gadget::AddReadFD(a.in(), &first, static_cast<handler>(&Reader::readable));
    gadget::AddReadFD(b.in(), &second, static_cast<handler>(&Reader::readable));
    a.put("1");
    b.put("2");
    kt_test::waitUntil([&] {
        gadget::TickEvent(nullptr);
        return second.calls > 0;
    });
    a.put("3");
    gadget::TickEvent(nullptr);
    gadget::TickEvent(nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.got, "2");
    gadget::RemoveFD(b.in());
}

// The obsolete forms are called on purpose: they must keep working.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST(Loop, OneRemoveEndsReadAndWriteWatchesAndTheDataFormWorks)
{
    Pipe p;
    Reader r;
    gadget::AddWriteFD(p.out(), &r, static_cast<handler>(&Reader::writable));
    static int oldCalls;
    static void *oldData;
    oldCalls = 0;
    oldData = nullptr;
    kt_test::StderrCapture quiet;
    gadget::AddWriteFD(p.out(), &r, reinterpret_cast<void (*)(void *, int)>(+[](void *data, int) {
                           oldCalls++;
                           oldData = data;
                       }));
    gadget::UpdateEvent(nullptr);
    EXPECT_EQ(r.writes, 1);
    EXPECT_EQ(oldCalls, 1);
    EXPECT_EQ(oldData, &r);
    gadget::RemoveFD(p.out());
    gadget::UpdateEvent(nullptr);
    EXPECT_EQ(r.writes, 1);
    EXPECT_EQ(oldCalls, 1);
}
#pragma GCC diagnostic pop

TEST(Loop, AClosedWatchedDescriptorIsReportedAndDropped)
{
    Pipe p;
    Reader r;
    gadget::AddReadFD(p.in(), &r, static_cast<handler>(&Reader::readable));
    p.closeRead();
    kt_test::StderrCapture capture;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(gadget::TickEvent(nullptr), -1);
    // Reported once: a watch kept would fail every select() again.
    std::string text = capture.text();
    size_t at = text.find("was closed while watched");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.find("was closed while watched", at + 1), std::string::npos) << text;
    EXPECT_EQ(r.calls, 0);
}

TEST(Loop, DescriptorsSelectCannotWatchAreRefused)
{
    Reader r;
    kt_test::StderrCapture capture;
    gadget::AddReadFD(-1, &r, static_cast<handler>(&Reader::readable));
    gadget::AddReadFD(FD_SETSIZE, &r, static_cast<handler>(&Reader::readable));
    EXPECT_EQ(gadget::UpdateEvent(nullptr), -1);
    std::string text = capture.text();
    EXPECT_NE(text.find("outside the range"), std::string::npos);
}

namespace {

// A gadget holding a number or a text that reports selections with
// GR_NOTIFY so that its value link passes the value on.
class Holder : public Probe {
public:
    explicit Holder(const char *name) : Probe(name) { Mode(GM_BUTTON1); }
    int GSelected(XEvent *, int, int in) override { return in ? GR_SELECTED | GR_NOTIFY : 0; }
    int number() { return value; }
    void number(int v) { value = v; }
    void text(char *buffer) { snprintf(buffer, 11, "%s", words.c_str()); }
    void setText(char *t) { words = t; }
    int value = 0;
    std::string words;
};

}  // namespace

TEST_F(GadgetTest, ASelectionPassesTheValueThroughTheLink)
{
    std::unique_ptr<Holder> number(place(new Holder("number"), 10, 20));
    std::unique_ptr<Holder> text(place(new Holder("text"), 150, 20));
    message link;
    link.Add(number.get(), new msgget_int(number.get(), static_cast<int (callable::*)()>(&Holder::number)), nullptr,
             new msgset_int(number.get(), static_cast<void (callable::*)(int)>(&Holder::number)), nullptr);
    link.Add(text.get(),
             new msgget_char(text.get(), static_cast<void (callable::*)(char *)>(&Holder::text), 10),
             new msgconv_char2int,
             new msgset_char(text.get(), static_cast<void (callable::*)(char *)>(&Holder::setText)),
             new msgconv_int2char);

    auto clickOn = [&](gadget *g) {
        int x, y;
        GetPositionOnRoot(d, g->gg_win(), x, y);
        kt_test::movePointer(d, x + 5, y + 5);
        kt_test::click(d, 1);
        kt_test::serve();
    };
    number->value = 42;
    clickOn(number.get());
    EXPECT_EQ(text->words, "42");
    text->words = "17";
    clickOn(text.get());
    EXPECT_EQ(number->value, 17);
}

/* ---- the order in which queued events are taken ---- */

namespace {

// Events sent to the top-level window, which no gadget owns: the loop hands
// each back as it takes it, so the order shows.
class QueueOrder {
public:
    explicit QueueOrder(Display *display, Window window) : d(display), w(window) {}

    void message(long n) { send(ClientMessage, n); }
    void press() { send(ButtonPress, 0); }
    void enter() { send(EnterNotify, 0); }
    // Into Xlib's queue, behind what is there.
    void arrive() { XSync(d, False); }
    // Back at the head of the queue, the way key bindings put events back.
    void putBack(int type, long n)
    {
        XEvent ev = make(type, n);
        XPutBackEvent(d, &ev);
    }

    // The next `count` events the loop takes: "enter", "press" or the
    // message's number.
    std::vector<std::string> take(int count)
    {
        std::vector<std::string> out;
        for (int i = 0; i < count; i++) {
            XEvent ev;
            if (gadget::UpdateEvent(&ev) != 0)
                break;
            if (ev.type == ClientMessage)
                out.push_back(std::to_string(ev.xclient.data.l[0]));
            else
                out.push_back(ev.type == EnterNotify ? "enter" : ev.type == ButtonPress ? "press" : "other");
        }
        return out;
    }

private:
    XEvent make(int type, long n)
    {
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.type = type;
        ev.xany.window = w;
        ev.xany.display = d;
        if (type == ClientMessage) {
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = n;
        } else if (type == ButtonPress) {
            ev.xbutton.button = 1;
            ev.xbutton.same_screen = True;
        } else {
            ev.xcrossing.same_screen = True;
        }
        return ev;
    }
    void send(int type, long n)
    {
        XEvent ev = make(type, n);
        XSendEvent(d, w, False, 0, &ev);
    }
    Display *d;
    Window w;
};

}  // namespace

// A pointer-enter is taken before everything older, a button press before
// everything older but a pointer-enter; also for events that arrive, or
// are put back, after the loop has looked through a long queue.
TEST_F(GadgetTest, QueuedPointerEntersAndPressesAreTakenAheadOfOlderEvents)
{
    kt_test::drain();
    QueueOrder q(d, window->window());
    q.message(1);
    q.message(2);
    q.press();
    q.message(3);
    q.enter();
    q.message(4);
    q.arrive();
    EXPECT_EQ(q.take(6), (std::vector<std::string>{"enter", "press", "1", "2", "3", "4"}));

    for (long n = 10; n < 20; n++)
        q.message(n);
    q.arrive();
    EXPECT_EQ(q.take(2), (std::vector<std::string>{"10", "11"}));
    q.message(20);
    q.press();
    q.arrive();
    EXPECT_EQ(q.take(1), (std::vector<std::string>{"press"})) << "arrived behind a queue looked through";
    EXPECT_EQ(q.take(1), (std::vector<std::string>{"12"}));
    q.putBack(ButtonPress, 0);
    q.putBack(ClientMessage, 30);
    EXPECT_EQ(q.take(3), (std::vector<std::string>{"press", "30", "13"})) << "put back behind another";
    q.putBack(EnterNotify, 0);
    q.message(21);
    q.enter();
    q.arrive();
    EXPECT_EQ(q.take(3), (std::vector<std::string>{"enter", "enter", "14"}));
    EXPECT_EQ(q.take(8), (std::vector<std::string>{"15", "16", "17", "18", "19", "20", "21"}));
}

/* ---- sleeping while nothing needs a tick ---- */

/* ---- Xlib's spare queue nodes ---- */

namespace {

using kt_test::spareQueueNodes;

// Counts its ticks; takes presses and the keyboard focus when its mode says.
class Ticked : public Probe {
public:
    explicit Ticked(unsigned mode) : Probe("ticked") { Mode(mode); }
    int GActivate(XEvent *, int type) override
    {
        if (type == 8)
            ticks++;
        return type == 1 ? 2 : 0;
    }
    int ticks = 0;
};

class SleepTest : public GadgetTest {
protected:
    void SetUp() override
    {
        saved = defaults;
        GadgetTest::SetUp();
        kt_internal::resetHelpBubble();
        defaults.help_wait = 20;
        defaults.help_shown = 80;
        kt_test::movePointer(d, 600, 600);
        kt_test::drain();
    }
    void TearDown() override
    {
        kt_internal::resetHelpBubble();
        GadgetTest::TearDown();
        defaults = saved;
    }

    Sleeps sleeps(std::function<bool()> until = nullptr) { return sleepsOfNextEvent(d, window->window(), until); }

    defaultstruct saved;
};

}  // namespace

// Xlib keeps every queue node it has used, for the events it reads next.
// While the loop serves it leaves them to Xlib, but once it has nothing
// left to serve they go: before it waits, and before an update returns
// with nothing queued, since its caller waits elsewhere.  A window of many
// gadgets queues an event or two for each.
TEST_F(SleepTest, TheLoopGivesXlibsSpareQueueNodesBackOnceNothingIsLeftToServe)
{
    struct Form {
        const char *name;
        std::function<int()> serve;     // Xlib's spare nodes once served
    };
    const Form forms[] = {
        {"waiting for the next event",
         [&] {
             int atWait = -1;
             sleeps([&] {
                 if (atWait < 0 && QLength(d) == 0)
                     atWait = spareQueueNodes(d);
                 return true;
             });
             return atWait;
         }},
        {"updating until nothing is left",
         [&] {
             while (gadget::UpdateEvent(nullptr) >= 0) {
             }
             return spareQueueNodes(d);
         }},
        {"updating while events are queued",
         [&] {
             XEvent ev;
             while (QLength(d))
                 gadget::UpdateEvent(&ev);
             return spareQueueNodes(d);
         }},
    };
    constexpr int kGadgets = 200;
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        std::vector<std::unique_ptr<Probe>> probes;
        for (int i = 0; i < kGadgets; i++)
            probes.emplace_back(place(new Probe, i % 20 * 12, i / 20 * 12, 10, 10));
        XSync(d, False);
        ASSERT_GE(XEventsQueued(d, QueuedAfterReading), kGadgets) << "an exposure per gadget";
        EXPECT_EQ(form.serve(), 0);
        EXPECT_EQ(QLength(d), 0);
        probes.clear();
        kt_test::drain();
    }
}

TEST_F(SleepTest, NothingToTickLetsTheLoopSleepWithoutTimeout)
{
    std::unique_ptr<Probe> plain(place(new Probe));
    kt_test::drain();
    Sleeps s = sleeps();
    ASSERT_EQ(s.timed.size(), 1u);
    EXPECT_FALSE(s.timed[0]);
    EXPECT_FALSE(kt_internal::ticksWanted());
}

// Each consumer of ticks: while it is there the loop sleeps a tick at most
// and ticks reach it; once it is gone the loop sleeps without timeout again.
TEST_F(SleepTest, EachTickConsumerWakesTheLoopWhileItIsThere)
{
    struct Case {
        const char *name;
        unsigned mode;
        std::function<void(Ticked *)> appear, disappear;
        std::function<bool(Ticked *)> ticked;   // ticks reached it
    };
    auto counted = [](Ticked *g) { return g->ticks >= 2; };
    int helpStart = 0;
    Case cases[] = {
        {"a created gadget ticked always", 0, [](Ticked *g) { g->Mode(GM_TICKALWAYS); },
         [](Ticked *g) { g->Free(); }, counted},
        {"a gadget ticked always that is idle, then busy again", 0,
         [](Ticked *g) {
             kt_internal::tickIdle(g, true);
             g->Mode(GM_TICKALWAYS);
             EXPECT_FALSE(kt_internal::ticksWanted());
             kt_internal::tickIdle(g, false);
         },
         [](Ticked *g) { kt_internal::tickIdle(g, true); }, counted},
        {"the focused gadget with focus ticks", GM_FOCUS | GM_TICKFOCUSED,
         [](Ticked *g) { g->ActivateKey(); }, [](Ticked *g) { g->DeactivateKey(); }, counted},
        {"the pressed gadget with press ticks", GM_BUTTON1 | GM_TICKPRESSED,
         [this](Ticked *g) {
             kt_test::pointAtMiddle(g);
             kt_test::pressButton(d, 1);
         },
         [this](Ticked *) { kt_test::releaseButton(d, 1); }, counted},
        {"a help bubble counting down", 0,
         [&](Ticked *g) {
             g->HelpText("help");
             helpStart = kt_internal::helpBubbleState().opentick;
             kt_test::movePointer(d, 600, 600);     // the pointer enters anew
             kt_test::drain();
             kt_test::pointAtMiddle(g);
         },
         [this](Ticked *) { kt_test::movePointer(d, 600, 600); },
         [&](Ticked *) { return kt_internal::helpBubbleState().opentick <= helpStart - 2; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Ticked> g(place(new Ticked(c.mode)));
        kt_test::drain();
        Sleeps before = sleeps();
        ASSERT_FALSE(before.timed.empty());
        EXPECT_FALSE(before.timed[0]) << "not yet a consumer";

        c.appear(g.get());
        Sleeps during = sleeps([&] { return c.ticked(g.get()); });
        EXPECT_TRUE(during.held) << "ticks reach the consumer";
        for (bool timed : during.timed)
            EXPECT_TRUE(timed);

        c.disappear(g.get());
        Sleeps after = sleeps();
        EXPECT_FALSE(after.timed.back()) << "no consumer left";
    }
}

// An application that drives the loop by ticks gets them with nothing else
// to tick.
TEST_F(SleepTest, TickEventTicksWithNothingElseToTick)
{
    std::unique_ptr<Probe> plain(place(new Probe));
    kt_test::drain();
    ASSERT_FALSE(kt_internal::ticksWanted());
    EXPECT_EQ(gadget::TickEvent(nullptr), -1);
    EXPECT_EQ(gadget::TickEvent(nullptr), -1);
}

/* ---- other threads using Xlib beside the loop ---- */

namespace {

// A threaded program initialises Xlib's threads before its first call.
const Status threadsInitialised = XInitThreads();

Bool anyEvent(Display *, XEvent *, XPointer) { return True; }

// Runs `body` in a program of its own, in a process of its own (see
// kt_test::atNthLock), with a window that reports property changes.
void inOwnProgram(const std::function<void(Display *, Window)> &body)
{
    kt_test::TempHome home;
    const char *server = kt_test::displayName();
    kt_test::testInChild([&] {
        // A connection the test program left open is the parent's: the
        // child's program opens its own.
        G_display = nullptr;
        KTprogram program("demo", 0);
        ASSERT_EQ(program.Init(server), 1);
        Display *d = program.display();
        ASSERT_TRUE(threadsInitialised && d->lock_fns) << "Xlib locks for threads";
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d, w, PropertyChangeMask);
        XSync(d, False);
        body(d, w);
    });
}

// A client message numbered `n`, into Xlib's queue.
void queueMessage(Display *d, Window w, long n)
{
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = n;
    XSendEvent(d, w, False, NoEventMask, &ev);
    XSync(d, False);
}

// Queues message `n` and has an update serve it.  A thread waiting in Xlib
// may be the one that reads it in.
void serveMessage(Display *d, Window w, long n)
{
    queueMessage(d, w, n);
    ASSERT_TRUE(kt_test::waitUntil([d] { return XEventsQueued(d, QueuedAfterReading) > 0; }));
    XEvent ev;
    ASSERT_EQ(gadget::UpdateEvent(&ev), 0);
    EXPECT_EQ(ev.xclient.data.l[0], n);
}

}  // namespace

// Another thread takes the event the loop saw queued, whenever the loop
// reaches for the display's lock: an update hands the event on only when it
// got it, and returns without waiting when it did not.
TEST(Loop, AnEventAnotherThreadTakesFirstIsServedOnceAndNothingWaits)
{
    inOwnProgram([](Display *d, Window w) {
        bool reached = true;
        for (long nth = 1; reached; nth++) {
            SCOPED_TRACE(nth);
            ASSERT_LE(nth, 40) << "an update takes the lock a few times";
            queueMessage(d, w, nth);
            ASSERT_EQ(QLength(d), 1);
            XEvent got, taken;
            memset(&got, 0, sizeof got);
            int result = 1;
            bool otherGot = false;
            reached = kt_test::atNthLock(
                d, static_cast<int>(nth), [&] { result = gadget::UpdateEvent(&got); },
                [&] { otherGot = XCheckIfEvent(d, &taken, anyEvent, nullptr); });
            const bool loopGot = result == 0 && got.type == ClientMessage && got.xclient.data.l[0] == nth;
            EXPECT_NE(loopGot, otherGot);
            EXPECT_EQ(result, loopGot ? 0 : -1);
            EXPECT_EQ(QLength(d), 0);
        }
    });
}

// Xlib's searches that wait for an event keep the last queue node they
// looked at while they wait, with the display unlocked: the loop serving
// the queue meanwhile must leave every node Xlib has used alive, or the
// search reads freed memory as it wakes up.
TEST(Loop, NodesAnXlibSearchWaitsOnOutliveTheLoopsUpdates)
{
    inOwnProgram([](Display *d, Window w) {
        constexpr int kQueued = 3;
        for (int i = 0; i < kQueued; i++)
            queueMessage(d, w, i);
        // The node the search goes on from when it wakes up.
        const _XQEvent *held = d->tail;
        XEvent got;
        memset(&got, 0, sizeof got);
        kt_test::XlibWaiter waiter(d, [d, &got] { XMaskEvent(d, PropertyChangeMask, &got); });
        ASSERT_TRUE(waiter.waiting());
        XEvent ev;
        for (int i = 0; i < kQueued; i++)
            EXPECT_EQ(gadget::UpdateEvent(&ev), 0);
        EXPECT_EQ(QLength(d), 0);
        bool kept = false;
        for (const _XQEvent *q = d->qfree; q; q = q->next)
            kept = kept || q == held;
        EXPECT_TRUE(kept) << "the node the search holds is kept";
        XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char *>("x"),
                        1);
        XFlush(d);
        ASSERT_TRUE(waiter.returned());
        EXPECT_EQ(got.type, PropertyNotify);
    });
}

// Whether Xlib's spare nodes may be given back costs a look at the kernel's
// count of the process's threads.  A program that has never run a second
// thread never pays it; beside another thread waiting in Xlib, events
// served one at a time pay it once, not once per event.
TEST(Loop, TheThreadCountIsAskedOncePerBurstNotOncePerEvent)
{
    struct Case {
        const char *name;
        bool otherThread;
        unsigned long mostAsked;
    };
    const Case cases[] = {
        {"no other thread ever", false, 0},
        {"another thread waiting in Xlib", true, 1},
    };
    constexpr long kEvents = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        inOwnProgram([&c](Display *d, Window w) {
            std::unique_ptr<kt_test::XlibWaiter> waiter;
            XEvent got;
            if (c.otherThread) {
                waiter.reset(new kt_test::XlibWaiter(d, [d, &got] { XMaskEvent(d, PropertyChangeMask, &got); }));
                ASSERT_TRUE(waiter->waiting());
            }
            // The first event served may leave spare nodes of the start-up.
            serveMessage(d, w, 0);
            const unsigned long before = kt_internal::threadCountsAsked();
            for (long n = 1; n <= kEvents; n++)
                serveMessage(d, w, n);
            EXPECT_LE(kt_internal::threadCountsAsked() - before, c.mostAsked);
            if (c.otherThread) {
                XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>("x"), 1);
                XFlush(d);
                ASSERT_TRUE(waiter->returned());
                EXPECT_EQ(got.type, PropertyNotify);
            }
        });
    }
}

// The spare nodes of a burst served beside a thread waiting in Xlib stay
// while it waits, and go back once it has ended, though the events then come
// one at a time, each into the node the last one left on top of the spares.
TEST(Loop, SpareNodesKeptForAThreadGoBackAfterItEndsThoughEventsComeOneAtATime)
{
    inOwnProgram([](Display *d, Window w) {
        constexpr int kBurst = 2000;
        constexpr long kSingles = 50;
        const long threadsAlone = kt_internal::processThreads();
        XEvent got;
        std::unique_ptr<kt_test::XlibWaiter> waiter(
            new kt_test::XlibWaiter(d, [d, &got] { XMaskEvent(d, PropertyChangeMask, &got); }));
        ASSERT_TRUE(waiter->waiting());
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.format = 32;
        for (int i = 0; i < kBurst; i++)
            XSendEvent(d, w, False, NoEventMask, &ev);
        XSync(d, False);
        ASSERT_TRUE(kt_test::waitUntil([d] { return XEventsQueued(d, QueuedAfterReading) >= kBurst; }));
        while (QLength(d) > 0)
            ASSERT_EQ(gadget::UpdateEvent(&ev), 0);
        EXPECT_GE(spareQueueNodes(d), kBurst) << "kept while the thread waits";

        XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char *>("x"),
                        1);
        XFlush(d);
        ASSERT_TRUE(waiter->returned());
        EXPECT_EQ(got.type, PropertyNotify);
        waiter.reset();
        // A joined thread may be counted a moment longer.
        ASSERT_TRUE(kt_test::waitUntil([threadsAlone] { return kt_internal::processThreads() == threadsAlone; }));
        for (long n = 1; n <= kSingles; n++)
            serveMessage(d, w, n);
        EXPECT_EQ(spareQueueNodes(d), 0) << "after " << kSingles << " events one at a time";
    });
}
