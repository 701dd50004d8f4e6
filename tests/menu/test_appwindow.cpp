/* The application window: start-up with the command line, the size it
 * chooses, placement, the stored geometry, and the application's event
 * entry with its result codes. */
#include <gtest/gtest.h>

#include <ketrel/appwindow.h>
#include "core/eventqueue_internal.h"
#include "core/resource_internal.h"
#include "gadget/loop_internal.h"
#include <ketrel/button.h>
#include <ketrel/win_list.h>
#include <ketrel/KTprogram.h>
#include <ketrel/group.h>
#include "kt_test.h"
#include <ketrel/resource.h>
#include <ketrel/tools.h>

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Applications pass the numbers: the names must keep them.
static_assert(AW_KEEPX == 3 && AW_KEEPY == 12, "placement bits that keep a direction");
static_assert(AWH_NOTHING == 0 && AWH_CLOSEREQUEST == 1 && AWH_WAKEUP == 2, "the window's answers to an event");
static_assert(MC_NORMAL == -1, "the normal pointer");

// For Xlib's list of spare queue nodes; last, because it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

// A member with fixed limits.
class Block : public gadget {
public:
    Block(int w, int h, bool stretch = true) : minw(w), minh(h), grows(stretch) { Name("block"); }
    void GSetLimits() override
    {
        minwidth = minw;
        minheight = minh;
        if (!grows) {
            maxwidth = minw;
            maxheight = minh;
        }
        gadget::GSetLimits();
    }
    int minw, minh;
    bool grows;
};


class AppWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sizes and stored geometries are resources: the harness empties
        // them before each test, so that none of an earlier test sizes
        // this one's windows.
        kt_test::displayName();
        program = new KTprogram("demo", 0);
    }
    void TearDown() override
    {
        for (auto *w : windows)
            delete w;
        delete content;
        delete member;
        delete program;
    }

    // A new window; each gets its own name, so that the geometry one stores
    // when it closes does not size the next.
    appwindow *open(std::vector<std::string> extra = {}, int minw = 180, int minh = 100, bool grows = true)
    {
        std::vector<std::string> words = {"demo"};
        words.insert(words.end(), extra.begin(), extra.end());
        line.reset(new kt_test::CommandLine(words));
        appwindow *w = new appwindow;
        if (!windows.empty())
            w->Name(("window" + std::to_string(windows.size())).c_str());
        windows.push_back(w);
        EXPECT_EQ(w->Init(line->argc, line->argv.data()), 1);
        if (!content) {
            content = new group;
            member = new Block(minw, minh, grows);
            content->Add(member);
        }
        return w;
    }
    // A window showing the fixture's group, created, with the busy pointer
    // asked for; null when it could not be created.
    appwindow *openWithBusyPointer()
    {
        setResource("demo.timeoutpointer", "True");
        usealarm = -1;
        appwindow *w = open();
        w->SetGroup(content);
        return w->Create() == 1 ? w : nullptr;
    }
    // Everything queued reaches the application windows' loop.
    static void drain()
    {
        kt_test::serveWith([] { appwindow::UpdateEvent(); });
    }
    // Serves the application windows' loop until it answers `wanted` (or
    // `orElse`); the last answer.
    static int serveUntilAnswer(int wanted, int orElse = -1)
    {
        int result = 0;
        kt_test::waitUntil([&] {
            result = appwindow::TickEvent();
            return result == wanted || result == orElse;
        });
        return result;
    }

    kt_test::TempHome home;
    KTprogram *program = nullptr;
    std::unique_ptr<kt_test::CommandLine> line;
    std::vector<appwindow *> windows;
    group *content = nullptr;
    Block *member = nullptr;
    // A second window's group, which outlives the windows.
    std::unique_ptr<group> second;
    std::unique_ptr<Block> secondMember;
};

}  // namespace

TEST_F(AppWindowTest, InitTakesTheEmbeddingOptionsOutOfTheCommandLine)
{
    appwindow *w = open({"-SWALLOW", "Nothing", "-x", "-swallow"});
    EXPECT_EQ(line->args(), (std::vector<std::string>{"demo", "-x"}));
    ASSERT_NE(w->window(), 0u);
    XClassHint hint;
    ASSERT_TRUE(XGetClassHint(w->display(), w->window(), &hint));
    EXPECT_STREQ(hint.res_name, "demo");
    EXPECT_STREQ(hint.res_class, "Ketrel");
    XFree(hint.res_name);
    XFree(hint.res_class);
}

TEST_F(AppWindowTest, CreateWithoutAGroupFails)
{
    appwindow *w = open();
    kt_test::StderrCapture capture;
    EXPECT_EQ(w->Create(), 0);
    EXPECT_EQ(capture.text(), "Appwindow demo.appwindow has no group - this will fail\n");
}

TEST_F(AppWindowTest, TheWindowTakesTheGroupsMinimumOrAPercentageOfIt)
{
    struct Case {
        int percent;        // -1: not given
        int width, height;
    } cases[] = {{-1, 180, 100}, {0, 200, 100}, {-5, 200, 100}, {20, 240, 120}, {450, 1000, 500}};
    // Every window stays open: a closed one stores its geometry, which
    // every later window of the class would take as the user's size.
    std::vector<std::unique_ptr<group>> groups;
    std::vector<std::unique_ptr<Block>> blocks;
    for (const Case &c : cases) {
        appwindow *w = open();
        if (c.percent != -1)
            w->InitSize(c.percent);
        groups.emplace_back(new group);
        blocks.emplace_back(new Block(180, 100));
        groups.back()->Add(blocks.back().get());
        w->SetGroup(groups.back().get());
        ASSERT_EQ(w->Create(), 1);
        XSync(w->display(), False);
        int width, height;
        w->Size(width, height);
        EXPECT_EQ(width, c.width) << c.percent;
        EXPECT_EQ(height, c.height) << c.percent;
    }
    for (appwindow *w : windows)
        w->Close();
}

TEST_F(AppWindowTest, APercentsizeResourceIsTakenAsItIs)
{
    setResource("demo.appwindow.percentsize", "150");
    appwindow *w = open();
    w->SetGroup(content);
    ASSERT_EQ(w->Create(), 1);
    int width, height;
    w->Size(width, height);
    EXPECT_EQ(width, 180 * 150 / 90);
    EXPECT_EQ(height, 150);
}

TEST_F(AppWindowTest, AnOutsizedPercentsizeFillsTheScreen)
{
    setResource("demo.appwindow.percentsize", "99999999999");
    appwindow *w = open();
    w->SetGroup(content);
    ASSERT_EQ(w->Create(), 1);
    int width, height, screenWidth, screenHeight;
    w->Size(width, height);
    DisplaySize(w->display(), screenWidth, screenHeight);
    EXPECT_EQ(width, screenWidth) << "not wrapped round to a small or negative size";
    EXPECT_EQ(height, screenHeight);
}

TEST_F(AppWindowTest, ALimitedGroupLimitsTheWindow)
{
    appwindow *w = open({}, 120, 80, false);
    w->SetGroup(content);
    ASSERT_EQ(w->Create(), 1);
    XSizeHints hints;
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(w->display(), w->window(), &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(hints.max_width, 120);
    EXPECT_EQ(hints.max_height, 80);
    EXPECT_EQ(hints.min_width, 120);
}

TEST_F(AppWindowTest, PlacementCentresOnTheReferenceButNeverOffTheScreen)
{
    appwindow *w = open();
    w->Adjust(100, 100, 400, 300, 1 | 4);
    w->SetGroup(content);
    ASSERT_EQ(w->Create(), 1);
    XSync(w->display(), False);
    int x, y;
    w->WMPosition(x, y);
    EXPECT_EQ(x, 100 + (400 - 180) / 2 + 1);
    EXPECT_EQ(y, 100 + (300 - 100) / 2 + 1);
    w->Close();

    appwindow *left = open();
    left->Adjust(-200, 0, 100, 100, 1);
    left->SetGroup(content);
    ASSERT_EQ(left->Create(), 1);
    XSync(left->display(), False);
    left->WMPosition(x, y);
    EXPECT_EQ(x, 1) << "x = 0 plus the border";
}

// A window manager takes a top-level window's moves and resizes as
// requests, also before the window is shown, and may grant them late: here
// one that grants none.  The window is centred for the size it asked for,
// not for the size the server still holds.
TEST_F(AppWindowTest, PlacementCentresForTheAskedSizeWhileAWindowManagerHoldsTheRequests)
{
    appwindow *w = open();
    w->InitSize(100, 100, 50);
    w->Adjust(100, 100, 600, 500, ALIGN_CENTRED);
    w->SetGroup(content);
    std::unique_ptr<Display, int (*)(Display *)> manager(XOpenDisplay(kt_test::displayName()), XCloseDisplay);
    ASSERT_TRUE(manager);
    XSelectInput(manager.get(), DefaultRootWindow(manager.get()), SubstructureRedirectMask);
    XSync(manager.get(), False);
    ASSERT_EQ(w->Create(), 1);
    // Every request the window sent has reached the holder once both
    // connections have made a round trip after it.
    XSync(w->display(), False);
    XSync(manager.get(), False);
    int width = -1, height = -1, x = -1, y = -1;
    while (XPending(manager.get())) {
        XEvent ev;
        XNextEvent(manager.get(), &ev);
        if (ev.type != ConfigureRequest || ev.xconfigurerequest.window != w->window())
            continue;
        const XConfigureRequestEvent &r = ev.xconfigurerequest;
        if (r.value_mask & CWWidth)
            width = r.width;
        if (r.value_mask & CWHeight)
            height = r.height;
        if (r.value_mask & CWX)
            x = r.x;
        if (r.value_mask & CWY)
            y = r.y;
    }
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    EXPECT_EQ(x, 100 + (600 - width) / 2);
    EXPECT_EQ(y, 100 + (500 - height) / 2);
}

TEST_F(AppWindowTest, CloseStoresTheGeometryForTheNextStart)
{
    appwindow *w = open();
    w->SetGroup(content);
    ASSERT_EQ(w->Create(), 1);
    w->Move(10, 20);
    w->Resize(300, 200);
    XSync(w->display(), False);
    w->Close();
    EXPECT_EQ(w->window(), 0u);
    // The window's outer corner, where the stored position puts it again.
    EXPECT_STREQ(getResource("demo.appwindow.geometry", nullptr), "300x200+10+20");

    EXPECT_EQ(w->Init(), 1);
    kt_test::StderrCapture capture;
    EXPECT_EQ(w->Create(), 0) << "Close forgot the group";
    EXPECT_NE(capture.text().find("has no group"), std::string::npos);
}

TEST_F(AppWindowTest, AWindowClosedLeftOfOrAboveTheScreenComesBackThere)
{
    struct Place {
        int x, y;
    } places[] = {{-5, 20}, {30, -12}, {-40, -40}};
    for (const Place &at : places) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        appwindow *w = open();
        w->SetGroup(content);
        ASSERT_EQ(w->Create(), 1);
        w->Move(at.x, at.y);
        XSync(w->display(), False);
        // Without a window manager the window's outer corner is where it
        // was moved, and that is the place stored.
        const int x = at.x, y = at.y;
        int width, height;
        w->Size(width, height);
        w->Close();
        char stored[64];
        snprintf(stored, sizeof stored, "%dx%d+%d+%d", width, height, x, y);
        EXPECT_STREQ(w->GetResource("geometry"), stored);

        ASSERT_EQ(w->Init(), 1);
        w->SetGroup(content);
        ASSERT_EQ(w->Create(), 1);
        Window root;
        int cx, cy;
        unsigned cw, ch, border, depth;
        ASSERT_TRUE(XGetGeometry(w->display(), w->window(), &root, &cx, &cy, &cw, &ch, &border, &depth));
        EXPECT_EQ(cx, x) << "not counted from the right edge, nor moved onto the screen";
        EXPECT_EQ(cy, y);
        EXPECT_EQ(static_cast<int>(cw), width);
        EXPECT_EQ(static_cast<int>(ch), height);
        w->Close();
    }
}

TEST_F(AppWindowTest, CloseRequestsWakeUpsAndEmptyPasses)
{
    appwindow *first = open();
    first->SetGroup(content);
    ASSERT_EQ(first->Create(), 1);
    drain();
    EXPECT_EQ(appwindow::UpdateEvent(), 3) << "nothing to report";

    appwindow::WakeUp();
    EXPECT_EQ(serveUntilAnswer(5), 5);

    appwindow::CloseAll();
    EXPECT_EQ(serveUntilAnswer(2), 2);
    EXPECT_EQ(first->CloseMe(), -1);

    first->Callback();              // a close request now closes the window
    appwindow::CloseAll();
    EXPECT_EQ(serveUntilAnswer(4), 4) << "the last window closed";
    EXPECT_EQ(first->window(), 0u);
}

TEST_F(AppWindowTest, BlockedWindowsIgnoreCloseRequestsAndCountTowardsTheEnd)
{
    appwindow *first = open();
    first->SetGroup(content);
    ASSERT_EQ(first->Create(), 1);
    group other;
    Block b(50, 50);
    other.Add(&b);
    appwindow *second = open();
    second->SetGroup(&other);
    ASSERT_EQ(second->Create(), 1);
    drain();

    second->BlockExcept(0);
    EXPECT_TRUE(member->gg_active() == 0);
    appwindow::CloseAll();
    EXPECT_EQ(serveUntilAnswer(2), 2) << "the unblocked one still hears it";
    EXPECT_EQ(first->CloseMe(), 0) << "the blocked one ignored it";
    EXPECT_EQ(second->CloseMe(), -1);

    second->Block(0);
    second->Block(0);               // counted once
    appwindow::WakeUp();            // goes to the first listed window
    EXPECT_EQ(serveUntilAnswer(5, 4), 5);
    second->UnblockExcept(0);
    second->Unblock(0);
    second->Close();        // before its group goes
}

TEST_F(AppWindowTest, AClickOnAButtonComesBackFromTheApplicationsLoop)
{
    appwindow *w = open();
    group row;
    button hello;
    hello.Text("_Hello");
    hello.ID(12);
    static int called;      // the callback cannot capture: counted from 0 at every run
    called = 0;
    hello.Callback(+[](gadget *, int) { called++; });
    row.Add(&hello);
    w->SetGroup(&row);
    ASSERT_EQ(w->Create(), 1);
    drain();
    int x, y;
    GetPositionOnRoot(w->display(), hello.gg_win(), x, y);
    kt_test::movePointer(w->display(), x + 5, y + 5);
    kt_test::click(w->display(), 1);
    EXPECT_EQ(serveUntilAnswer(1), 1);
    EXPECT_EQ(appwindow::ID(), 12);
    EXPECT_EQ(called, 1);
    w->Close();
}

// Serving a new window of N buttons takes a call per button: the map event
// of each button's window reaches the window level and ends its call.  In
// both loops an application writes, every call must cost what it serves:
// the library indexes each pending event about once, not the whole queue
// at every call.
TEST_F(AppWindowTest, ServingWhatIsPendingIndexesEachEventOnce)
{
    Display *d = nullptr;
    struct Form {
        const char *name;
        std::function<void()> serve;
    };
    const Form forms[] = {
        {"until idle", [] { while (appwindow::UpdateEvent() != AW_IDLE) {} }},
        {"while Xlib has events", [&] { while (XPending(d)) appwindow::UpdateEvent(); }},
    };
    for (const Form &form : forms) {
        for (int n : {100, 400}) {
            SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(n) + " buttons");
            appwindow *w = open();
            d = w->display();
            group column;
            column.Vert();
            std::vector<std::unique_ptr<group>> rows;
            std::vector<std::unique_ptr<button>> buttons;
            for (int i = 0; i < n; i++) {
                if (i % 10 == 0) {
                    rows.emplace_back(new group);
                    column.Add(rows.back().get());
                }
                buttons.emplace_back(new button);
                buttons.back()->Text("B");
                rows.back()->Add(buttons.back().get());
            }
            w->SetGroup(&column);
            ASSERT_EQ(w->Create(), 1);
            XSync(d, False);
            const unsigned long pending = static_cast<unsigned long>(QLength(d));
            ASSERT_GE(pending, static_cast<unsigned long>(n)) << "a map event per button";
            const unsigned long before = kt_internal::eventsIndexed();
            form.serve();
            EXPECT_EQ(QLength(d), 0) << "every event served";
            EXPECT_LE(kt_internal::eventsIndexed() - before, 2 * pending);
            w->Close();
        }
    }
}

TEST_F(AppWindowTest, GetAppwindowOfFindsTheWindowOfAnXWindowOrOfAWindowInsideIt)
{
    appwindow *first = open();
    first->SetGroup(content);
    ASSERT_EQ(first->Create(), 1);
    appwindow *other = open();
    second = std::make_unique<group>();
    secondMember = std::make_unique<Block>(60, 40);
    second->Add(secondMember.get());
    other->SetGroup(second.get());
    ASSERT_EQ(other->Create(), 1);
    Display *d = first->display();
    XSync(d, False);

    struct Case {
        const char *what;
        Window w;
        appwindow *found;
    } cases[] = {
        {"the first window", first->window(), first},
        {"a gadget inside the first", member->gg_win(), first},
        {"the second window", other->window(), other},
        {"a gadget inside the second", secondMember->gg_win(), other},
        {"the root window", DefaultRootWindow(d), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetAppwindowOf(d, c.w), c.found);
    }
}

TEST_F(AppWindowTest, AGeometryOptionGivesTheSize)
{
    appwindow *w = open({"-geometry", "400x300+7+9"});
    w->SetGroup(content);
    ASSERT_EQ(w->Create(), 1);
    XSync(w->display(), False);
    int width, height;
    w->Size(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    EXPECT_EQ(content->gg_width(), 400);
}

TEST_F(AppWindowTest, TheWindowIsMappedOnlyAfterAllItsGadgetsExist)
{
    appwindow *w = open();
    w->SetGroup(content);
    // Another client watches the window: every child is created before
    // the window itself is mapped, so no half-built frame is ever shown.
    Display *watcher = kt_test::openDisplay();
    XSelectInput(watcher, w->window(), StructureNotifyMask | SubstructureNotifyMask);
    XSync(watcher, False);
    ASSERT_EQ(w->Create(), 1);
    XSync(w->display(), False);
    std::vector<int> order;
    kt_test::waitUntil([&] {
        while (XPending(watcher)) {
            XEvent ev;
            XNextEvent(watcher, &ev);
            if (ev.type == CreateNotify)
                order.push_back(CreateNotify);
            if (ev.type == MapNotify && ev.xmap.window == w->window())
                order.push_back(MapNotify);
        }
        return !order.empty() && order.back() == MapNotify;
    });
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), MapNotify);
    EXPECT_EQ(order.front(), CreateNotify) << "the group's window (its member lies inside it)";
    XCloseDisplay(watcher);
}

TEST_F(AppWindowTest, SwallowPutsTheWindowIntoAnotherClientsWindow)
{
    Display *host = kt_test::openDisplay();
    Window frame = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 300, 200, 0, 0, 0);
    XClassHint hint = {const_cast<char *>("host"), const_cast<char *>("HostFrame")};
    XSetClassHint(host, frame, &hint);
    XMapWindow(host, frame);
    XSync(host, False);

    appwindow *w = open({"-swallow", "HostFrame"});
    XSync(w->display(), False);
    EXPECT_EQ(GetParentWindow(w->display(), w->window()), frame);
    XDestroyWindow(host, frame);
    XCloseDisplay(host);
}

namespace {

std::vector<void *> closeArgs;

class CloseReceiver : public callable {
public:
    void closing(callable *window, appwindow *second) { closeArgs = {this, window, second}; }
};

void closeRequest(appwindow *w, XEvent &ev)
{
    Display *d = w->display();
    ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = d;
    ev.xclient.window = w->window();
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
}

// The value of `key` in a program's "key=value" lines, or "(missing)".
std::string valueIn(const std::string &output, const std::string &key)
{
    size_t at = output.find(key + "=");
    if (at == std::string::npos || (at > 0 && output[at - 1] != '\n'))
        return "(missing)";
    size_t start = at + key.size() + 1;
    return output.substr(start, output.find('\n', start) - start);
}

}  // namespace

namespace {

// The top-level window whose class hint names `program`, or 0.
Window windowOfProgram(Display *d, const char *program)
{
    for (Window w : kt_test::children(d, DefaultRootWindow(d))) {
        XClassHint hint{};
        if (!XGetClassHint(d, w, &hint))
            continue;
        bool found = hint.res_name && strcmp(hint.res_name, program) == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (found)
            return w;
    }
    return 0;
}

}  // namespace

// The small program of the README, built from the README's own text: it
// says why it cannot start, and a close request from the window manager
// ends its loop.
TEST(ReadmeProgram, SaysWhyItCannotStartAndEndsAtACloseRequest)
{
    kt_test::TempHome home;
    std::string output;
    kt_test::StderrCapture errors;
    EXPECT_EQ(kt_test::runProgram({README_PROGRAM, "-display", ":4711"}, output), 1);
    EXPECT_NE(errors.text().find("readme_example: cannot open display\n"), std::string::npos);

    Display *wm = kt_test::openDisplay();   // DISPLAY for the program, too
    ASSERT_NE(wm, nullptr);
    std::thread closer([wm] {
        Window w = 0;
        if (!kt_test::waitUntil([&] { return (w = windowOfProgram(wm, "readme_example")) != 0; }))
            return;
        kt_test::sendDeleteWindow(wm, w);
    });
    EXPECT_EQ(kt_test::runProgram({README_PROGRAM}, output), 0);
    closer.join();
    XCloseDisplay(wm);
}

/* ---- the busy pointer ---- */

namespace {

// How the pointer looks over the middle of window w.
std::vector<unsigned long> lookOver(Display *d, Window w)
{
    Window root = DefaultRootWindow(d), child;
    XWindowAttributes a;
    int x = 0, y = 0;
    XGetWindowAttributes(d, w, &a);
    XTranslateCoordinates(d, w, root, a.width / 2, a.height / 2, &x, &y, &child);
    kt_test::movePointer(d, x, y);
    // The server moves the pointer when it next serves input, after the
    // request that asked for it.
    kt_test::waitUntil([&] {
        Window r, c;
        int rx = -1, ry = -1, wx, wy;
        unsigned mask;
        XQueryPointer(d, root, &r, &c, &rx, &ry, &wx, &wy, &mask);
        return rx == x && ry == y;
    });
    return kt_test::pointerImage(d);
}

}  // namespace

// The obsolete forms are called on purpose: they must keep working.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST_F(AppWindowTest, EachCloseCallbackFormIsCalledWithTheWindow)
{
    appwindow *w = open();
    w->SetGroup(content);
    ASSERT_EQ(w->Create(), 1);
    drain();
    XEvent ev;
    closeRequest(w, ev);
    kt_test::StderrCapture quiet;   // the data form warns

    w->Callback(+[](appwindow *win) { closeArgs = {win}; });
    closeArgs.clear();
    EXPECT_EQ(w->HandleEvent(&ev), AWH_NOTHING);
    EXPECT_EQ(closeArgs, (std::vector<void *>{w}));

    CloseReceiver r;
    w->Callback(&r, static_cast<void (callable::*)(callable *, appwindow *)>(&CloseReceiver::closing));
    closeArgs.clear();
    EXPECT_EQ(w->HandleEvent(&ev), AWH_NOTHING);
    EXPECT_EQ(closeArgs, (std::vector<void *>{&r, static_cast<callable *>(w), w}))
        << "the member gets the window as its window, and first, where it has been found so far";

    int data = 0;
    void (*withData)(void *, appwindow *) = [](void *d, appwindow *win) { closeArgs = {d, win}; };
    w->Callback(&data, reinterpret_cast<void (*)(appwindow *)>(reinterpret_cast<void (*)()>(withData)));
    closeArgs.clear();
    EXPECT_EQ(w->HandleEvent(&ev), AWH_NOTHING);
    EXPECT_EQ(closeArgs, (std::vector<void *>{&data, w}));

    w->Callback(static_cast<void (*)(appwindow *)>(nullptr));
    closeArgs.clear();
    EXPECT_EQ(w->HandleEvent(&ev), AWH_CLOSEREQUEST) << "without a callback the request is reported";
    EXPECT_TRUE(closeArgs.empty());
}
#pragma GCC diagnostic pop

TEST_F(AppWindowTest, AMemberCloseHandlerClosesItsWindowThroughItsArgument)
{
    // Given without a cast, and from the loop as the application sees it.
    class Closer : public callable {
    public:
        void closing(callable *, appwindow *window) { window->Close(); }
    } closer;
    appwindow *first = open();
    first->SetGroup(content);
    ASSERT_EQ(first->Create(), 1);
    first->Callback(&closer, &Closer::closing);
    appwindow::CloseAll();
    EXPECT_EQ(serveUntilAnswer(4), 4) << "the last window closed";
    EXPECT_EQ(first->window(), 0u);
}

TEST(StoredGeometry, ComesBackInTheNextRunHoweverTheProgramEnded)
{
    kt_test::displayName();     // DISPLAY for the programs
    struct Case {
        const char *ending;
        bool saving;            // writerunresource in the user's settings
    } cases[] = {
        {"last-window", true},
        {"exit", true},
        {"delete-program", true},
        {"exit", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.ending) + (c.saving ? ", saving" : ", not saving"));
        kt_test::TempHome home;
        if (c.saving) {
            FILE *f = fopen((home.path() + "/.Ketrel").c_str(), "w");
            ASSERT_NE(f, nullptr);
            fputs("writerunresource=true\n", f);
            fclose(f);
        }
        std::string first, second;
        ASSERT_EQ(kt_test::runProgram({STORED_GEOMETRY_PROGRAM, c.ending}, first), 0) << first;
        std::string stored = valueIn(first, "stored");
        ASSERT_EQ(stored.rfind("310x220+", 0), 0u) << first;

        ASSERT_EQ(kt_test::runProgram({STORED_GEOMETRY_PROGRAM, "show"}, second), 0) << second;
        EXPECT_EQ(valueIn(second, "found"), c.saving ? stored : "(none)");
        if (c.saving) {
            EXPECT_EQ(valueIn(second, "size"), "310x220");
        }
    }
}

namespace {

// Three runs, each with the arguments `argsOfRun` gives it: the outer
// corner of the window's frame (of the window itself without a window
// manager) must come out at `corner` every time, and the window itself in
// one place.
void expectThreeRunsAt(const std::function<std::vector<std::string>(int run)> &argsOfRun, const std::string &corner)
{
    std::string position;
    for (int run = 1; run <= 3; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::string output;
        ASSERT_EQ(kt_test::runProgram(argsOfRun(run), output), 0) << output;
        EXPECT_EQ(valueIn(output, "corner"), corner) << output;
        if (run == 1)
            position = valueIn(output, "position");
        EXPECT_EQ(valueIn(output, "position"), position) << output;
    }
}

// Three runs of one program with one HOME that stores its run-time
// resources: the first opens the window at `geometry`, each later one where
// the last closed it.  The user's position names the outer corner of the
// frame.
void expectThreeRunsInOnePlace(const char *geometry, const std::string &corner)
{
    SCOPED_TRACE(geometry);
    kt_test::TempHome home;
    FILE *f = fopen((home.path() + "/.Ketrel").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("writerunresource=true\n", f);
    fclose(f);
    expectThreeRunsAt(
        [&](int run) {
            std::vector<std::string> args = {STORED_GEOMETRY_PROGRAM, "place"};
            if (run == 1)
                args.insert(args.end(), {"-geometry", geometry});
            return args;
        },
        corner);
}

// Three runs of a program that keeps its window's place in a file of its
// own (the run-time resources are not saved): each hands the geometry that
// the last run's Close stored to InitSize.
void expectThreeKeptRunsInOnePlace(const char *geometry, const std::string &corner)
{
    SCOPED_TRACE(geometry);
    kt_test::TempHome home;
    const std::string file = home.path() + "/place";
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(geometry, f);
    fclose(f);
    expectThreeRunsAt([&](int) { return std::vector<std::string>{STORED_GEOMETRY_PROGRAM, "keep", file}; },
                      corner);
}

const struct {
    const char *geometry;
    const char *corner;
} kPlaces[] = {
    {"310x220+300+200", "300,200"},
    {"310x220+-20+200", "-20,200"},     // partly left of the screen
};

}  // namespace

TEST(StoredGeometry, EachRunOpensTheWindowWhereTheLastLeftIt)
{
    kt_test::displayName();     // DISPLAY for the programs
    for (const auto &place : kPlaces)
        expectThreeRunsInOnePlace(place.geometry, place.corner);
}

TEST(StoredGeometry, EachRunOpensTheWindowWhereTheLastLeftItAlsoInAWindowManagersFrame)
{
    int managed = 0;
    for (kt_test::Manager kind : {kt_test::Manager::twm, kt_test::Manager::clickToFocus}) {
        SCOPED_TRACE(kt_test::nameOf(kind));
        kt_test::WindowManager wm(kind);
        if (!wm.running())
            continue;
        managed++;
        for (const auto &place : kPlaces)
            expectThreeRunsInOnePlace(place.geometry, place.corner);
    }
    if (!managed)
        GTEST_SKIP() << "no window manager is installed";
}

TEST(StoredGeometry, AProgramThatHandsTheStoredGeometryToInitSizeOpensItsWindowInOnePlace)
{
    kt_test::displayName();     // DISPLAY for the programs
    expectThreeKeptRunsInOnePlace(kPlaces[0].geometry, kPlaces[0].corner);
}

TEST(StoredGeometry, AProgramThatHandsTheStoredGeometryToInitSizeOpensItsWindowInOnePlaceAlsoInAFrame)
{
    // A manager that puts windows where their program asks.
    kt_test::WindowManager twm(kt_test::Manager::twm, "UsePPosition \"on\"\n");
    if (!twm.running())
        GTEST_SKIP() << "twm is not installed";
    expectThreeKeptRunsInOnePlace(kPlaces[0].geometry, kPlaces[0].corner);
}

// The application stays away from the loop, as it does inside a callback:
// after two seconds its unblocked windows show the busy pointer, drawn
// without any signal handler, and the next pass of the loop takes it away.
TEST_F(AppWindowTest, TheBusyPointerShowsAfterTwoSecondsAwayFromTheLoopUntilTheNextPass)
{
    appwindow *shown = openWithBusyPointer();
    ASSERT_NE(shown, nullptr);
    appwindow *blocked = open({"-geometry", "+400+300"});
    second.reset(new group);
    secondMember.reset(new Block(100, 60));
    second->Add(secondMember.get());
    blocked->SetGroup(second.get());
    ASSERT_EQ(blocked->Create(), 1);
    blocked->Block(1);
    drain();
    EXPECT_EQ(usealarm, 2);

    Display *t = kt_test::openDisplay();
    ASSERT_NE(t, nullptr);
    Window reference = XCreateSimpleWindow(t, DefaultRootWindow(t), 600, 400, 50, 50, 0, 0, 0);
    XDefineCursor(t, reference, XCreateFontCursor(t, XC_gumby));
    XMapRaised(t, reference);
    XSync(t, False);
    std::vector<unsigned long> busy, normal, watch;
    ASSERT_TRUE(kt_test::waitUntil([&] { return !(busy = lookOver(t, reference)).empty(); }));
    normal = lookOver(t, shown->window());
    watch = lookOver(t, blocked->window());
    ASSERT_NE(normal, busy);
    ASSERT_NE(watch, busy);

    auto away = std::chrono::steady_clock::now();
    gadget::HandleEvent(nullptr);
    lookOver(t, shown->window());
    ASSERT_TRUE(kt_test::waitUntil([&] { return kt_test::pointerImage(t) == busy; }));
    EXPECT_GE(std::chrono::steady_clock::now() - away, std::chrono::seconds(2));
    EXPECT_EQ(lookOver(t, blocked->window()), watch) << "a blocked window keeps its pointer";

    lookOver(t, shown->window());
    gadget::HandleEvent(nullptr);
    EXPECT_TRUE(kt_test::waitUntil([&] { return kt_test::pointerImage(t) == normal; }));

    struct sigaction alarmAction;
    sigaction(SIGALRM, nullptr, &alarmAction);
    EXPECT_EQ(alarmAction.sa_handler, SIG_DFL) << "no signal handler takes part";
    EXPECT_EQ(alarm(0), 0u);

    // As a signal handler of the application's, aw_alarmhandler shows the
    // busy pointer at once, long before the delay (a minute; the wait ends
    // well before it).
    usealarm = 60;
    gadget::HandleEvent(nullptr);
    signal(SIGALRM, aw_alarmhandler);
    raise(SIGALRM);
    signal(SIGALRM, SIG_DFL);
    EXPECT_TRUE(kt_test::waitUntil([&] { return kt_test::pointerImage(t) == busy; }));
    gadget::HandleEvent(nullptr);
    EXPECT_TRUE(kt_test::waitUntil([&] { return kt_test::pointerImage(t) == normal; }));

    blocked->Unblock(1);
    XDestroyWindow(t, reference);
    XCloseDisplay(t);
}

namespace {

std::atomic<bool> sleepingIdle{false};

}  // namespace

// A window that waits in NextEvent with nothing to tick is not busy: the
// loop sleeps without ticks, and that sleep does not count as time away
// from it.
TEST_F(AppWindowTest, WaitingWithNothingToTickShowsNoBusyPointer)
{
    appwindow *shown = openWithBusyPointer();
    ASSERT_NE(shown, nullptr);
    drain();

    Display *t = kt_test::openDisplay();
    ASSERT_NE(t, nullptr);
    Window reference = XCreateSimpleWindow(t, DefaultRootWindow(t), 600, 400, 50, 50, 0, 0, 0);
    XDefineCursor(t, reference, XCreateFontCursor(t, XC_gumby));
    XMapRaised(t, reference);
    XSync(t, False);
    std::vector<unsigned long> busy, normal;
    ASSERT_TRUE(kt_test::waitUntil([&] { return !(busy = lookOver(t, reference)).empty(); }));
    normal = lookOver(t, shown->window());
    ASSERT_NE(normal, busy);
    drain();
    EXPECT_EQ(usealarm, 2);

    sleepingIdle = false;
    kt_internal::setWaitObserver([](const timeval *timeout) {
        if (!timeout)
            sleepingIdle = true;
    });
    bool sawBusy = false;
    std::thread watcher([&] {
        kt_test::waitUntil([] { return sleepingIdle.load(); });
        // Well past the two seconds after which an application away from
        // the loop shows the busy pointer.
        sawBusy = kt_test::waitUntil([&] { return kt_test::pointerImage(t) == busy; }, 3500);
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = shown->window();
        ev.xclient.format = 8;
        memcpy(ev.xclient.data.b, "AppWakeUp", 10);
        XSendEvent(t, shown->window(), False, 0, &ev);
        XFlush(t);
    });
    EXPECT_EQ(appwindow::NextEvent(), 5);
    watcher.join();
    kt_internal::setWaitObserver(nullptr);
    EXPECT_TRUE(sleepingIdle.load());
    EXPECT_FALSE(sawBusy);

    XDestroyWindow(t, reference);
    XCloseDisplay(t);
}

// The busy pointer's helper thread has a connection of its own and never
// searches the application's queue: beside it, the loop still gives Xlib's
// spare queue nodes back once it has served what was queued.
TEST_F(AppWindowTest, BesideTheBusyPointersHelperServedQueueNodesAreGivenBack)
{
    appwindow *w = openWithBusyPointer();
    ASSERT_NE(w, nullptr);
    drain();
    // This thread and the helper; a thread an earlier test ended may be
    // counted a moment longer.
    ASSERT_TRUE(kt_test::waitUntil([] { return kt_internal::processThreads() == 2; })) << "the helper runs";
    Display *d = w->display();
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w->window();
    ev.xclient.format = 32;
    constexpr int kQueued = 100;
    for (int i = 0; i < kQueued; i++)
        XSendEvent(d, w->window(), False, NoEventMask, &ev);
    XSync(d, False);
    ASSERT_GE(QLength(d), kQueued);
    drain();
    EXPECT_EQ(QLength(d), 0);
    EXPECT_EQ(d->qfree, nullptr);
}

// The busy pointer's helper has a connection of its own, and Xlib reads the
// user's defaults files with a plain blocking open when a connection without
// a database of its own is asked for a default, as the cursor library does
// for the busy cursor.
TEST_F(AppWindowTest, FifosAsTheUsersDefaultsFilesDoNotStopTheBusyPointersStart)
{
    for (const std::string &name : {std::string("/.Xdefaults"), std::string("/.Xdefaults-") + kt_gethostname()})
        ASSERT_EQ(mkfifo((home.path() + name).c_str(), 0600), 0) << name;
    // The start-up must open the connection.  Once an earlier test in this
    // process has drawn, the library's static objects keep its connection
    // open, and a child forked here would write into that one: the test
    // runs again in a process of its own, started afresh.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kt_test::StderrCapture warnings;
            int result = kt_test::runInChild([&] {
                unsetenv("XENVIRONMENT");
                setResource("demo.timeoutpointer", "True");
                usealarm = -1;
                appwindow *w = open();
                w->SetGroup(content);
                if (w->Create() != 1)
                    return 2;
                drain();
                return usealarm == 2 ? 0 : 3;
            });
            warnings.text();
            exit(result);
        },
        testing::ExitedWithCode(0), "")
        << "255: start-up hung on a FIFO";
    GTEST_FLAG_SET(death_test_style, style);
}
