/* Top-level windows under real, reparenting window managers (twm, and one
 * that gives the keyboard to the window clicked, on the test's private
 * server): where the frame lands, what the window tools report for it, and
 * a window that starts as an icon.  Skipped under a manager that is not
 * installed. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/Xwindows.h>
#include "kt_test.h"
#include <ketrel/win_list.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class XwindowsUnderWM : public ::testing::TestWithParam<kt_test::Manager> {
protected:
    void SetUp() override
    {
        // No window waits for the user to place it.
        wm.reset(new kt_test::WindowManager(GetParam()));
        if (!wm->running())
            GTEST_SKIP() << kt_test::nameOf(GetParam()) << " is not installed";
        program = new KTprogram("demo", 0);
        ASSERT_EQ(program->Init(kt_test::displayName()), 1);
        obs = kt_test::openDisplay();
        ASSERT_NE(obs, nullptr);
    }
    void TearDown() override
    {
        windows.clear();
        if (obs)
            XCloseDisplay(obs);
        delete program;
        wm.reset();
    }

    Xwindows &make(const char *name)
    {
        windows.push_back(std::make_unique<Xwindows>());
        windows.back()->Name(name);
        return *windows.back();
    }

    // The window manager took the window into a frame of its own.
    bool managed(Xwindows &w)
    {
        XSync(G_display, False);
        return GetParentWindow(obs, w.window()) != DefaultRootWindow(obs);
    }

    // WM_STATE's first word, or -1 while the window manager has set none.
    long wmState(Xwindows &w)
    {
        Atom type, wmstate = XInternAtom(obs, "WM_STATE", False);
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        long state = -1;
        if (XGetWindowProperty(obs, w.window(), wmstate, 0, 2, False, wmstate, &type, &format, &count, &after,
                               &data) == Success &&
            data && count > 0)
            state = reinterpret_cast<long *>(data)[0];
        if (data)
            XFree(data);
        return state;
    }

    std::unique_ptr<kt_test::WindowManager> wm;
    KTprogram *program = nullptr;
    Display *obs = nullptr;
    std::vector<std::unique_ptr<Xwindows>> windows;
    kt_test::TempHome home;
};

}  // namespace

TEST_P(XwindowsUnderWM, TheFrameLandsAtTheUserPositionAndHoldsTheWindowBelowItsTitle)
{
    Xwindows &w = make("framed");
    w.Geometry("200x100+50+60");
    ASSERT_EQ(w.Create(0, 0, 10, 10), 1);
    w.Title("Framed");
    w.OpenU();
    ASSERT_TRUE(kt_test::waitUntil([&] { return managed(w) && wmState(w) == NormalState; }));

    Window top = kt_test::topLevel(obs, w.window());
    XWindowAttributes frame;
    ASSERT_TRUE(XGetWindowAttributes(obs, top, &frame));
    int fx, fy, cx, cy;
    w.WMPosition(fx, fy);
    w.Position(cx, cy);
    // The frame's outer corner is where the user asked for the window.
    EXPECT_EQ(fx - frame.border_width, 50);
    EXPECT_EQ(fy - frame.border_width, 60);
    EXPECT_EQ(fx, frame.x + frame.border_width);
    // The window itself sits inside the frame, below the title bar.
    EXPECT_GE(cx, fx);
    EXPECT_GT(cy, fy);
    int ww, wh;
    w.Size(ww, wh);
    EXPECT_EQ(ww, 200);
    EXPECT_EQ(wh, 100);
    EXPECT_EQ(w.IsIconified(), 0);
}

TEST_P(XwindowsUnderWM, AWindowStartedAsIconIsIconic)
{
    Xwindows &w = make("iconic");
    int argc = 2;
    char arg0[] = "demo", arg1[] = "-iconify";
    char *argv[] = {arg0, arg1, nullptr};
    w.Geometry(argc, argv);
    ASSERT_EQ(w.Create(20, 20, 120, 80), 1);
    w.OpenU();
    ASSERT_TRUE(kt_test::waitUntil([&] { return wmState(w) == IconicState; }));
    EXPECT_EQ(w.IsIconified(), 1);

    Xwindows &plain = make("plain");
    ASSERT_EQ(plain.Create(20, 20, 120, 80), 1);
    plain.OpenU();
    ASSERT_TRUE(kt_test::waitUntil([&] { return wmState(plain) == NormalState; }));
    EXPECT_EQ(plain.IsIconified(), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, XwindowsUnderWM,
                         ::testing::Values(kt_test::Manager::twm, kt_test::Manager::clickToFocus),
                         kt_test::managerName);
