/* The wake-up of the application's loop: one answer per call, only while an
 * application window is open, whether the call comes from the loop's own
 * thread or from another one, and also while windows open and close. */
#include <gtest/gtest.h>

#include <ketrel/appwindow.h>
#include "gadget/loop_internal.h"
#include <ketrel/KTprogram.h>
#include <ketrel/callable.h>
#include <ketrel/gadget.h>
#include <ketrel/group.h>
#include "kt_test.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>

namespace {

class Square : public gadget {
public:
    Square() { Name("square"); }
    void GSetLimits() override
    {
        minwidth = 40;
        minheight = 30;
        gadget::GSetLimits();
    }
};

// An application window named `name` showing a group of one gadget, open
// for the object's lifetime.
class Shown {
public:
    explicit Shown(const std::string &name)
    {
        kt_test::CommandLine line({"demo"});
        window.Name(name.c_str());
        opened = window.Init(line.argc, line.argv.data()) == 1;
        content.Add(&square);
        window.SetGroup(&content);
        opened = opened && window.Create() == 1;
    }
    ~Shown() { window.Close(); }

    bool opened = false;
    Square square;
    group content;
    appwindow window;
};

// Serves the application's loop until it has answered `expected` wake-ups,
// then, after a round trip has brought in what the server still had, until
// it is idle: the wake-ups it answered in all.
int wakeUpsAnswered(int expected)
{
    int answered = 0;
    kt_test::waitUntil([&] {
        if (appwindow::TickEvent() == AW_WAKEUP)
            answered++;
        return answered >= expected;
    });
    if (G_display)
        XSync(G_display, False);
    for (int result; (result = appwindow::UpdateEvent()) != AW_IDLE;)
        answered += result == AW_WAKEUP;
    return answered;
}

class WakeUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kt_test::displayName();
        program = std::make_unique<KTprogram>("demo", nullptr);
    }

    kt_test::TempHome home;
    std::unique_ptr<KTprogram> program;
};

// A descriptor watch whose handler asks for a wake-up from inside the loop.
class WakingWatch : public callable {
public:
    WakingWatch() { EXPECT_EQ(pipe(ends), 0); }
    ~WakingWatch()
    {
        gadget::RemoveFD(ends[0]);
        close(ends[0]);
        close(ends[1]);
    }
    void readable(int fd)
    {
        char byte;
        EXPECT_EQ(read(fd, &byte, 1), 1);
        appwindow::WakeUp();
    }
    int ends[2] = {-1, -1};
};

}  // namespace

TEST_F(WakeUpTest, EachCallIsAnsweredOnceWhileAWindowIsOpen)
{
    appwindow::WakeUp();
    auto first = std::make_unique<Shown>("first");
    ASSERT_TRUE(first->opened);
    EXPECT_EQ(wakeUpsAnswered(0), 0) << "called while no window was open";

    for (int i = 0; i < 3; i++)
        appwindow::WakeUp();
    EXPECT_EQ(wakeUpsAnswered(3), 3) << "calls are not merged";

    // The window the message would go to closes before the loop runs: the
    // one open then hears it.
    auto second = std::make_unique<Shown>("second");
    ASSERT_TRUE(second->opened);
    appwindow::WakeUp();
    first.reset();
    EXPECT_EQ(wakeUpsAnswered(1), 1);

    // From a handler that the loop runs.
    WakingWatch watch;
    gadget::AddReadFD(watch.ends[0], &watch, static_cast<void (callable::*)(int)>(&WakingWatch::readable));
    ASSERT_EQ(write(watch.ends[1], "x", 1), 1);
    EXPECT_EQ(wakeUpsAnswered(1), 1);

    second.reset();
    appwindow::WakeUp();
    EXPECT_EQ(wakeUpsAnswered(0), 0) << "called after the last window closed";
}

namespace {

std::atomic<bool> loopSleeps{false};

}  // namespace

// WakeUp's purpose: a thread that has done its work wakes the loop, which
// sleeps with nothing to do.
TEST_F(WakeUpTest, AnotherThreadWakesTheSleepingLoop)
{
    Shown shown("sleeper");
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(wakeUpsAnswered(0), 0);
    loopSleeps = false;
    // Asleep with no timeout: no tick would wake the loop.
    kt_internal::setWaitObserver([](const timeval *timeout) {
        if (!timeout)
            loopSleeps = true;
    });
    std::atomic<bool> slept{false}, rescued{false};
    std::thread worker([&] {
        slept = kt_test::waitUntil([] { return loopSleeps.load(); });
        appwindow::WakeUp();
        // A loop that the call did not wake is woken by another client's
        // wake-up message, which the test tells apart.
        if (kt_test::waitUntil([] { return !loopSleeps.load(); }))
            return;
        rescued = true;
        Display *other = kt_test::openDisplay();
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = shown.window.window();
        ev.xclient.format = 8;
        memcpy(ev.xclient.data.b, "AppWakeUp", 10);
        XSendEvent(other, shown.window.window(), False, NoEventMask, &ev);
        XCloseDisplay(other);
    });
    EXPECT_EQ(appwindow::NextEvent(), AW_WAKEUP);
    loopSleeps = false;
    worker.join();
    kt_internal::setWaitObserver(nullptr);
    EXPECT_TRUE(slept.load());
    EXPECT_FALSE(rescued.load()) << "the call did not wake the loop";
}

// Another thread calls WakeUp while the loop's thread opens windows and
// closes the one that the wake-up message goes to.  In a process of its
// own: a call that touched the display connection or the windows could
// leave the process hanging or broken.
TEST(WakeUpThreads, CallsFromAnotherThreadWhileWindowsOpenAndClose)
{
    kt_test::TempHome home;
    kt_test::displayName();
    kt_test::testInChild(
        [] {
            // A connection the test program left open is the parent's.
            G_display = nullptr;
            KTprogram program("demo", nullptr);
            constexpr int kCalls = 200;
            // The loop thread's progress, read without ordering anything:
            // the calls fall among its steps, which they do not wait for.
            std::atomic<unsigned> steps{0};
            std::atomic<bool> stop{false};
            int made = 0;
            std::thread worker([&] {
                unsigned seen = 0;
                for (; made < kCalls && !stop.load(std::memory_order_relaxed); made++) {
                    while (steps.load(std::memory_order_relaxed) == seen && !stop.load(std::memory_order_relaxed))
                        std::this_thread::yield();
                    seen = steps.load(std::memory_order_relaxed);
                    appwindow::WakeUp();
                }
            });
            auto step = [&] { steps.fetch_add(1, std::memory_order_relaxed); };

            // Always one window open, so that every call is answered.
            std::deque<std::unique_ptr<Shown>> open;
            int opened = 0, answered = 0;
            open.push_back(std::make_unique<Shown>("window0"));
            bool allOpened = open.back()->opened;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kt_test::kWaitMs);
            while (answered < kCalls && allOpened && std::chrono::steady_clock::now() < deadline) {
                open.push_back(std::make_unique<Shown>("window" + std::to_string(++opened)));
                allOpened = open.back()->opened;
                step();
                open.pop_front();   // the first listed window
                step();
                for (int result; (result = appwindow::UpdateEvent()) != AW_IDLE; step())
                    answered += result == AW_WAKEUP;
            }
            stop = true;
            worker.join();
            EXPECT_TRUE(allOpened);
            EXPECT_EQ(made, kCalls);
            EXPECT_EQ(answered + wakeUpsAnswered(kCalls - answered), made);
        },
        60000);
}
