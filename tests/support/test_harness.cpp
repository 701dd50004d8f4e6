/* The harness itself: the private server is reachable and serves the fixed
 * bitmap fonts that text and layout tests measure with, and serving the
 * library hands over exactly what the input caused, ticks only when asked. */
#include <gtest/gtest.h>

#include "kt_test.h"

#include "core/xerrors_internal.h"

#include <ketrel/KTprogram.h>
#include <ketrel/Xwindows.h>
#include <ketrel/gadget.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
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

TEST(Harness, BellCounterCountsTheBellsRungSinceItWasMade)
{
    Display *ringer = kt_test::openDisplay();
    XBell(ringer, 0);
    XSync(ringer, False);
    kt_test::BellCounter bells;
    EXPECT_EQ(bells.rung(ringer), 0) << "a bell rung before it was made";
    XBell(ringer, 0);
    XBell(ringer, -75);
    EXPECT_EQ(bells.rung(ringer), 2);
    EXPECT_EQ(bells.rung(ringer), 2) << "a count, not a difference";
    XCloseDisplay(ringer);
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

// A program with one window and a counter in it, the pointer on the counter.
struct CounterWindow {
    void open()
    {
        ASSERT_EQ(program.Init(kt_test::displayName()), 1);
        d = program.display();
        window.Name("main");
        ASSERT_EQ(window.Create(0, 0, 300, 200), 1);
        window.Open();
        g.reset(new Counter);
        g->ParentClass(&window);
        g->Dimensions(window.window(), 10, 20, 60, 30);
        ASSERT_EQ(g->Create(), 1);
        kt_test::pointAtMiddle(g.get());
    }

    kt_test::TempHome home;
    KTprogram program{"demo", 0};
    Display *d = nullptr;
    Xwindows window;
    // Goes before the window.
    std::unique_ptr<Counter> g;
};

}  // namespace

TEST(Harness, DrainHandsOverTheInputWithoutTicksAndADoubleClickStaysOne)
{
    CounterWindow scene;
    ASSERT_NO_FATAL_FAILURE(scene.open());
    Display *d = scene.d;
    std::unique_ptr<Counter> &g = scene.g;
    EXPECT_EQ(kt_test::drain(), std::vector<int>{});

    Counter::doubles = 0;
    kt_test::doubleClick(d, 1);
    EXPECT_EQ(kt_test::drain(), (std::vector<int>{5, 5}));
    EXPECT_EQ(Counter::doubles, 1);
    EXPECT_EQ(g->ticks, 0) << "drain() runs no tick";
    EXPECT_EQ(kt_test::ticks(3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(g->ticks, 3);
    EXPECT_EQ(kt_test::ticksUntil([&] { return g->ticks == 5; }, 10), 2);
    EXPECT_EQ(kt_test::ticksUntil([] { return false; }, 4), -1);
    EXPECT_EQ(g->ticks, 9);
}

// What one case leaves, the next does not find: the harness's main starts
// every case this way, and a case may call it again.
TEST(Harness, StartAfreshPutsBackWhatACaseLeft)
{
    CounterWindow scene;
    ASSERT_NO_FATAL_FAILURE(scene.open());
    Display *d = scene.d;
    Xwindows &window = scene.window;
    std::unique_ptr<Counter> &g = scene.g;
    Window root = DefaultRootWindow(d);
    kt_test::click(d, 1);
    kt_test::drain();

    setResource("demo.main.left", "behind");
    defaults.doubleclickdelay = 1;
    Atom left = XInternAtom(d, "KT_LEFT_BEHIND", False);
    XChangeProperty(d, root, left, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char *>("x"), 1);
    XSetInputFocus(d, window.window(), RevertToNone, CurrentTime);
    kt_test::pressKey(d, XK_Shift_L);
    kt_test::pressButton(d, 2);
    kt_test::drain();
    {
        // An error the case never asked about, on the connection that
        // stays open.
        kt_test::StderrCapture report;
        Window gone = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow(d, gone);
        XMapWindow(d, gone);
        XSync(d, False);
    }

    kt_test::startAfresh();
    {
        kt_internal::XErrorTrap trap(d);
        XNoOp(d);
        EXPECT_FALSE(trap.failed()) << "the earlier case's error passes for a failure of this one";
    }
    EXPECT_EQ(getResource("demo.main.left", "Demo.Main.Left"), nullptr);
    EXPECT_EQ(defaults.doubleclickdelay, 700);
    int n = 0;
    Atom *properties = XListProperties(d, root, &n);
    EXPECT_EQ(std::count(properties, properties + n, left), 0);
    if (properties)
        XFree(properties);
    Window focus;
    int revert;
    XGetInputFocus(d, &focus, &revert);
    EXPECT_EQ(focus, static_cast<Window>(PointerRoot));
    char keys[32];
    XQueryKeymap(d, keys);
    EXPECT_EQ(std::count(keys, keys + 32, 0), 32) << "no key held";
    Window r, child;
    int rx, ry, x, y;
    unsigned state;
    XQueryPointer(d, root, &r, &child, &rx, &ry, &x, &y, &state);
    EXPECT_EQ(state & (Button1Mask | Button2Mask | ShiftMask), 0u);
    EXPECT_EQ(rx, DisplayWidth(d, DefaultScreen(d)) / 2);
    EXPECT_EQ(ry, DisplayHeight(d, DefaultScreen(d)) / 2);

    // The connection still open shares the emptied database: an entry
    // stored now reaches what is made now.
    setResource("demo.main.counter.locked", "true");
    std::unique_ptr<Counter> held(new Counter);
    held->ParentClass(&window);
    held->Dimensions(window.window(), 100, 20, 60, 30);
    ASSERT_EQ(held->Create(), 1);
    EXPECT_EQ(held->gg_locked(), 1);

    // The click before is forgotten: one at the same place now is a single
    // click, however soon it comes.
    kt_test::drain();
    const int doubles = Counter::doubles;
    kt_test::pointAtMiddle(g.get());
    kt_test::click(d, 1);
    kt_test::drain();
    EXPECT_EQ(Counter::doubles, doubles);
}
