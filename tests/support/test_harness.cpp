/* The harness itself: the private server is reachable and serves the fixed
 * bitmap fonts that text and layout tests measure with, and serving the
 * library hands over exactly what the input caused, ticks only when asked. */
#include <gtest/gtest.h>

#include "kt_test.h"

#include <ketrel/KTprogram.h>
#include <ketrel/Xwindows.h>
#include <ketrel/gadget.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

TEST(Harness, PrivateServerHasA24BitScreenAndTheBitmapFonts)
{
    Display *dpy = kt_test::openDisplay();
    ASSERT_NE(dpy, nullptr);
    EXPECT_STREQ(getenv("DISPLAY"), kt_test::displayName());
    EXPECT_EQ(DefaultDepth(dpy, DefaultScreen(dpy)), 24);

    XFontStruct *fixed = XLoadQueryFont(dpy, "6x13");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(XTextWidth(fixed, "abc", 3), 18);
    XFreeFont(dpy, fixed);
    XCloseDisplay(dpy);
}

TEST(Harness, TempHomeAndStderrCaptureRestoreWhatTheyChanged)
{
    std::string before = getenv("HOME") ? getenv("HOME") : "";
    std::string dir;
    {
        kt_test::TempHome home;
        dir = home.path();
        EXPECT_EQ(getenv("HOME"), dir);
        EXPECT_EQ(access(dir.c_str(), W_OK), 0);

        kt_test::StderrCapture capture;
        fprintf(stderr, "to the file %d\n", 7);
        EXPECT_EQ(capture.text(), "to the file 7\n");
    }
    EXPECT_NE(access(dir.c_str(), F_OK), 0);
    EXPECT_EQ(getenv("HOME") ? getenv("HOME") : "", before);
}

TEST(Harness, WaitUntilGivesUpAtTheDeadline)
{
    int polls = 0;
    EXPECT_TRUE(kt_test::waitUntil([&] { return ++polls == 3; }));
    EXPECT_FALSE(kt_test::waitUntil([] { return false; }, 50));
}

namespace {

// Takes button 1, counts the ticks it gets and the double clicks it reports.
class Counter : public gadget {
public:
    Counter()
    {
        Name("counter");
        Mode(GM_TICKALWAYS | GM_BUTTON1);
        ID(5);
        Callback(+[](gadget *, int) { doubles += gadget::DoubleClick(); });
    }
    int GActivate(XEvent *ev, int type) override
    {
        ticks += type == GT_TICK;
        return gadget::GActivate(ev, type);
    }
    int ticks = 0;
    static int doubles;
};

int Counter::doubles = 0;

}  // namespace

TEST(Harness, DrainHandsOverTheInputWithoutTicksAndADoubleClickStaysOne)
{
    kt_test::TempHome home;
    KTprogram program("demo", 0);
    ASSERT_EQ(program.Init(kt_test::displayName()), 1);
    Display *d = program.display();
    Xwindows window;
    window.Name("main");
    ASSERT_EQ(window.Create(0, 0, 300, 200), 1);
    window.Open();
    std::unique_ptr<Counter> g(new Counter);
    g->ParentClass(&window);
    g->Dimensions(window.window(), 10, 20, 60, 30);
    ASSERT_EQ(g->Create(), 1);
    kt_test::pointAtMiddle(g.get());
    EXPECT_EQ(kt_test::drain(), std::vector<int>{});

    kt_test::doubleClick(d, 1);
    EXPECT_EQ(kt_test::drain(), (std::vector<int>{5, 5}));
    EXPECT_EQ(Counter::doubles, 1);
    EXPECT_EQ(g->ticks, 0) << "drain() runs no tick";
    EXPECT_EQ(kt_test::ticks(3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(g->ticks, 3);
    EXPECT_EQ(kt_test::ticksUntil([&] { return g->ticks == 5; }, 10), 2);
    EXPECT_EQ(kt_test::ticksUntil([] { return false; }, 4), -1);
    EXPECT_EQ(g->ticks, 9);
    g.reset();
}
