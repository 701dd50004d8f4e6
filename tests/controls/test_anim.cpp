/* Animations on the private server, driven tick by tick through the
 * dispatcher: which frame the window shows after each tick at different
 * rates, pausing and resuming with a real click, the size taken from the
 * first frame, frames that fail to load, no frames at all, the logo
 * animation cycling its frames and loading them again after Free, and
 * nothing drawn while the animation cannot be seen. */
#include "go_fixture.h"

#include <ketrel/KTprogram.h>
#include <ketrel/anim.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/card.h>
#include <ketrel/group.h>
#include <ketrel/win_list.h>

#include "core/xerrors_internal.h"
#include "gadget/loop_internal.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using kt_test::tick;

// Solid frames: the window's middle pixel tells which one is shown.
const char *const kRed[] = {"8 6 1 1", "x c #FF0000", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx",
                            "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"};
const char *const kGreen[] = {"8 6 1 1", "x c #00FF00", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx",
                              "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"};
const char *const kBlue[] = {"4 4 1 1", "x c #0000FF", "xxxx", "xxxx", "xxxx", "xxxx"};
const char *const kBroken[] = {"8 6 1 1", "x c #FFFF00", "xx"};

const char *const *const kThree[] = {kRed, kGreen, kBlue, nullptr};
const char *const *const kWithBroken[] = {kRed, kBroken, kGreen, nullptr};
const char *const *const kNone[] = {nullptr};

constexpr unsigned long kR = 0xff0000, kG = 0x00ff00, kB = 0x0000ff;

class AnimTest : public GoTest {
protected:
    std::unique_ptr<anim> make(const char *const *const *frames, int rate = 0)
    {
        std::unique_ptr<anim> a(new anim);
        a->Pics(frames);
        if (rate)
            a->Rate(rate);
        a->GSetLimits();
        place(a.get(), 10, 20, a->gg_minwidth(), a->gg_minheight());
        drain();
        a->GExpose(nullptr);
        return a;
    }
    unsigned long shown(anim *a) { return pixel(a, 1, 1); }
    // The frame colour shown after each of n ticks.
    std::vector<unsigned long> run(anim *a, int n)
    {
        std::vector<unsigned long> out;
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(tick(), 0) << "an animation is never reported";
            out.push_back(shown(a));
        }
        return out;
    }
    std::vector<unsigned long> shot(gadget *g)
    {
        return kt_test::pixels(d, g->gg_win(), 0, 0, g->gg_width(), g->gg_height());
    }
};

}  // namespace

TEST_F(AnimTest, FramesAdvanceEveryRateTicksAndTheNextTickAfterRateAdvances)
{
    const struct {
        const char *name;
        int rate;       // 0: the default
        std::vector<unsigned long> after;
    } cases[] = {
        {"default rate 2", 0, {kG, kG, kB, kB, kR, kR}},
        {"rate 1", 1, {kG, kB, kR, kG, kB, kR}},
        {"rate 3", 3, {kG, kG, kG, kB, kB, kB}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<anim> a = make(kThree, c.rate);
        ASSERT_EQ(shown(a.get()), kR) << "the first frame before any tick";
        EXPECT_EQ(run(a.get(), 6), c.after);
    }
}

TEST_F(AnimTest, TheSizeIsTheFirstFramesAndNoFramesGiveOnePixel)
{
    const struct {
        const char *name;
        const char *const *const *frames;
        int w, h;
    } cases[] = {
        {"later frames smaller", kThree, 8, 6},
        {"empty list", kNone, 1, 1},
        {"never given", nullptr, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        anim a;
        if (c.frames)
            a.Pics(c.frames);
        a.GSetLimits();
        EXPECT_EQ(a.gg_minwidth(), c.w);
        EXPECT_EQ(a.gg_maxwidth(), c.w);
        EXPECT_EQ(a.gg_minheight(), c.h);
        EXPECT_EQ(a.gg_maxheight(), c.h);
    }
    // Without frames ticks and exposures do nothing, and the loop need not
    // wake for them.
    std::unique_ptr<anim> a = make(kNone, 1);
    EXPECT_FALSE(kt_internal::ticksWanted());
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(tick(), 0);
    a->GExpose(nullptr);
    kt_internal::XErrorTrap trap(d);
    a->Free();
    EXPECT_FALSE(trap.failed());
}

TEST_F(AnimTest, AFrameThatFailedToLoadLeavesThePreviousOneShown)
{
    std::unique_ptr<anim> a = make(kWithBroken, 1);
    EXPECT_EQ(run(a.get(), 3), (std::vector<unsigned long>{kR, kG, kR}));
}

// A frame whose colours cannot all be had: libXpm gives back the ones it
// took before it fails, and those must be the only ones freed.
TEST_F(AnimTest, AFrameThatFailedIsReportedOnceAndFreesNoColourItDidNotTake)
{
    const char *const unknownColour[] = {"2 1 2 1", "a c #FF0000", "b c no-such-colour", "ab"};
    const char *const *const frames[] = {kRed, unknownColour, kGreen, nullptr};
    kt_internal::XErrorTrap trap(d);
    kt_test::StderrCapture capture;
    std::unique_ptr<anim> a = make(frames, 1);
    EXPECT_EQ(run(a.get(), 3), (std::vector<unsigned long>{kR, kG, kR}));
    a.reset();
    EXPECT_FALSE(trap.failed());
    std::string text = capture.text();
    EXPECT_NE(text.find("Can't make frame 2 of 3 (XpmColorFailed)"), std::string::npos) << text;
    EXPECT_EQ(text.find("X protocol error"), std::string::npos) << text;
    EXPECT_EQ(text.find("Can't make", text.find("Can't make") + 1), std::string::npos) << text;
}

TEST_F(AnimTest, AClickPausesTheNextResumesAndTheCountdownGoesOn)
{
    std::unique_ptr<anim> a = make(kThree);
    pointAt(a.get());       // the loop runs meanwhile: start counting afresh
    a->Rate(3);
    const std::vector<unsigned long> order{kR, kG, kB};
    size_t at = 0;
    while (order[at] != shown(a.get()))
        at++;
    auto frame = [&](size_t steps) { return order[(at + steps) % order.size()]; };
    EXPECT_EQ(run(a.get(), 2), (std::vector<unsigned long>{frame(1), frame(1)}));
    EXPECT_TRUE(kt_internal::ticksWanted()) << "a running animation wakes the loop";
    kt_test::click(d, 1);
    drain();
    EXPECT_EQ(run(a.get(), 5), std::vector<unsigned long>(5, frame(1))) << "paused";
    EXPECT_FALSE(kt_internal::ticksWanted()) << "a paused one lets it sleep";
    kt_test::click(d, 1);
    drain();
    EXPECT_TRUE(kt_internal::ticksWanted());
    // One tick of the three had passed before the pause.
    EXPECT_EQ(run(a.get(), 2), (std::vector<unsigned long>{frame(1), frame(2)}));
}

TEST_F(AnimTest, ARedrawWithoutEventShowsTheCurrentFrameAndServerNoticesAreIgnored)
{
    std::unique_ptr<anim> a = make(kThree, 1);
    run(a.get(), 1);
    XClearWindow(d, a->gg_win());
    XEvent ev{};
    for (int type : {GraphicsExpose, NoExpose}) {
        ev.type = type;
        a->GExpose(&ev);
        EXPECT_NE(shown(a.get()), kG) << type;
    }
    a->GExpose(nullptr);
    EXPECT_EQ(shown(a.get()), kG);
}

TEST_F(AnimTest, TheLogoCyclesItsFramesOneATickAndReloadsAfterFree)
{
    ketrelanim logo;
    logo.GSetLimits();
    EXPECT_EQ(logo.gg_minwidth(), 48);
    EXPECT_EQ(logo.gg_minheight(), 48);
    logo.GSetLimits();      // a second load replaces the first
    place(&logo, 10, 20, 48, 48);
    drain();
    logo.GExpose(nullptr);
    const std::vector<unsigned long> first = shot(&logo);
    std::vector<std::vector<unsigned long>> seen{first};
    for (int i = 1; i <= 51; i++) {
        tick();
        seen.push_back(shot(&logo));
    }
    for (int i = 1; i < 51; i++)
        EXPECT_NE(seen[static_cast<size_t>(i)], first) << "frame " << i;
    EXPECT_EQ(seen[51], first) << "back to the first frame after 51 ticks";

    logo.Free();
    logo.Dimensions(window->window(), 10, 20, 48, 48);
    ASSERT_EQ(logo.Create(), 1);
    drain();
    logo.GExpose(nullptr);
    EXPECT_EQ(shot(&logo), first) << "the frames were loaded again";
    tick();
    EXPECT_EQ(shot(&logo), seen[1]);
}

/* ---- drawing only while seen ---- */

namespace {

// An animation on the first page of a card in an application window, under
// each window manager of the tests and with none.  Another client unmaps or iconifies the
// window, as a window manager would.
class UnseenAnim : public kt_test::ManagerTest {
protected:
    void SetUp() override
    {
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        program = std::make_unique<KTprogram>("demo", 0);
        window = std::make_unique<appwindow>("main");
        ASSERT_EQ(window->Init(line.argc, line.argv.data()), 1);
        d = window->display();
        other = kt_test::openDisplay();
        frames.Pics(kThree);
        frames.Rate(1);
        framesPage.Add(frames);
        label.Text("Other page");
        otherPage.Add(label);
        tabs.Add("_Frames", framesPage);
        tabs.Add("_Other", otherPage);
        content.Add(tabs);
        window->SetGroup(content);
        ASSERT_EQ(window->Create(), 1);
        ASSERT_TRUE(kt_test::waitUntil([&] {
            kt_test::drain();
            return shown(d, window->window()) && kt_internal::gadgetSeen(&frames);
        }));
    }
    void TearDown() override
    {
        if (window)
            window->Close();
        if (other)
            XCloseDisplay(other);
    }

    // The frame colour in the window, as the server has it.
    unsigned long frameShown() { return kt_test::pixel(&frames, 1, 1); }
    // Serves the server's news, without ticks, until the animation's state
    // is `seen`.
    bool heard(bool seen)
    {
        return kt_test::waitUntil([&] {
            kt_test::drain();
            return kt_internal::gadgetSeen(&frames) == seen;
        });
    }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo", "-geometry", "+30+40"}};
    std::unique_ptr<KTprogram> program;
    Display *d = nullptr;
    Display *other = nullptr;
    anim frames;
    button label;
    group framesPage, otherPage, content;
    card tabs;
    std::unique_ptr<appwindow> window;
};

}  // namespace

// While hidden, ticks send nothing, though the frames go on counting; shown
// again, the window shows the frame due at once, before any tick.
TEST_P(UnseenAnim, TicksSendNothingWhileHiddenAndTheFrameDueShowsAtOnce)
{
    const struct {
        const char *how;
        bool needsManager;
        std::function<void()> hide, show;
    } cases[] = {
        {"a hidden card page", false, [&] { tabs.Selected(1); }, [&] { tabs.Selected(0); }},
        {"the window unmapped", false,
         [&] {
             // Withdrawn: a window manager lets go of it, and only then
             // may it be mapped again as a new window.
             XUnmapWindow(other, window->window());
             XSync(other, False);
             const Window w = window->window();
             ASSERT_TRUE(kt_test::waitUntil([&] { return GetParentWindow(other, w) == DefaultRootWindow(other); }));
         },
         [&] {
             XMapWindow(other, window->window());
             XSync(other, False);
         }},
        {"the window iconified", true,
         [&] {
             XIconifyWindow(other, window->window(), DefaultScreen(other));
             XSync(other, False);
         },
         [&] {
             XMapWindow(other, window->window());
             XSync(other, False);
         }},
    };
    const unsigned long order[] = {kR, kG, kB};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        if (c.needsManager && GetParam() == kt_test::Manager::none)
            continue;
        kt_test::StderrCapture errors;
        const unsigned long before = frameShown();
        const int at = static_cast<int>(std::find(std::begin(order), std::end(order), before) - std::begin(order));
        ASSERT_LT(at, 3) << std::hex << before;

        c.hide();
        ASSERT_TRUE(heard(false));
        const unsigned long sent = NextRequest(d);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(tick(), 0);
        EXPECT_EQ(NextRequest(d), sent) << "requests sent while hidden";

        c.show();
        ASSERT_TRUE(heard(true));
        ASSERT_TRUE(kt_test::waitUntil([&] {
            kt_test::drain();
            return shown(d, window->window());
        }));
        EXPECT_EQ(frameShown(), order[(at + 4) % 3]) << "four ticks later, before any tick more";
        const std::string text = errors.text();
        EXPECT_EQ(text.find("X protocol error"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, UnseenAnim, kt_test::everyManager(), kt_test::managerName);
