/* The pop-up window: its limits around the content and title bar, the size
 * and place it opens at, the modal restriction it holds while open (and
 * gives up in unblocking mode), closing through the close button, Escape
 * and the close gadget, dragging the title bar with the server grabbed,
 * the zoom outlines, and the drop shadow around it.  Input is real,
 * through XTest on the library's own connection (the drag grabs the
 * server, which would freeze any other). */
#include "menu_fixture.h"

#include <ketrel/button.h>
#include <ketrel/gpopup.h>
#include "menu/gpopup_internal.h"
#include <ketrel/popup.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace menutest;

namespace {

// Content with fixed limits.
class Block : public gadget {
public:
    Block(int w, int h, int maxw = 0xffffff, int maxh = 0xffffff) : minw(w), minh(h), maxw(maxw), maxh(maxh)
    {
        Name("block");
    }
    void GSetLimits() override
    {
        minwidth = minw;
        minheight = minh;
        maxwidth = maxw;
        maxheight = maxh;
        gadget::GSetLimits();
    }
    int minw, minh, maxw, maxh;
};

// Content whose window never grows past its maximum size, drawn in the
// palette's background.
class StopsAtItsMaximum : public Block {
public:
    StopsAtItsMaximum(int w, int h) : Block(w, h, w, h) {}
    void Resize(int w, int h) override { gadget::Resize(std::min(w, maxw), std::min(h, maxh)); }
    int Create() override
    {
        Background(col_background());
        return gadget::Create();
    }
};

struct Outline {
    int x, y, w, h;
    bool operator==(const Outline &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::vector<Outline> outlines;

// Whether a second client gets through to the server: it does not while the
// server is grabbed, and a loaded machine may take its time otherwise.
bool serverAnswersOthers()
{
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> done = answered->get_future();
    std::thread([answered] {
        Display *other = kt_test::openDisplay();
        XSync(other, False);
        XCloseDisplay(other);
        answered->set_value();
    }).detach();
    return done.wait_for(std::chrono::milliseconds(kt_test::kWaitMs)) == std::future_status::ready;
}

class GpopupTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        outlines.clear();
        kt_internal::setZoomObserver([](int x, int y, int w, int h) { outlines.push_back({x, y, w, h}); });
        pop = std::make_unique<gpopup>();
        pop->ParentClass(window);
        content = std::make_unique<Block>(120, 60);
        pop->Apply(content.get());
        pop->Title("Colours");
    }
    void TearDown() override
    {
        kt_internal::setZoomObserver(nullptr);
        pop.reset();
        content.reset();
        WindowTest::TearDown();
    }
    // The pop-up's top-level window: the parent of its gadget window.
    Window topWindow() { return GetParentWindow(d, pop->gg_win()); }
    // A root position on the title bar right of the close button.
    void titleBarPoint(int &x, int &y)
    {
        Box b = rootBox(d, pop->gg_win());
        int th = pop->textheight(pop.get(), "Colours", pop->gg_font());
        x = b.x + th + 20;
        y = b.y + th / 2;
    }
    int th() { return pop->textheight(pop.get(), "Colours", pop->gg_font()); }
    unsigned long rootPixel(int x, int y)
    {
        XImage *image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
        if (image)
            XDestroyImage(image);
        return pixel & 0xffffffUL;
    }

    std::unique_ptr<gpopup> pop;
    std::unique_ptr<Block> content;
};

}  // namespace

TEST_F(GpopupTest, LimitsAddTheBorderAndTitleBarToTheContentsAndLimitTheMaximumOnlyWhereTheContentDoes)
{
    int r = pop->RealSize();
    struct Case {
        const char *title;              // null: the height of "Close"
        int maxw, maxh;
        int wantmaxw, wantmaxh;         // 0: unlimited
    } cases[] = {
        {"Colours", 0xffffff, 0xffffff, 0, 0},
        {nullptr, 300, 0xffffff, 300, 0},
        {"Wide title", 0xffffff, 90, 0, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title ? c.title : "(no title)");
        Block inner(120, 60, c.maxw, c.maxh);
        gpopup p;
        p.Apply(inner);
        p.Title(c.title);
        p.GSetLimits();
        int titleh = p.textheight(&p, c.title ? c.title : "Close", p.gg_font());
        EXPECT_EQ(p.minwidth, 120 + 2 * r);
        EXPECT_EQ(p.minheight, 60 + 2 * r + titleh);
        EXPECT_EQ(p.maxwidth, c.wantmaxw ? c.wantmaxw + 2 * r : 0xffffff);
        EXPECT_EQ(p.maxheight, c.wantmaxh ? c.wantmaxh + 2 * r + titleh : 0xffffff);
        EXPECT_EQ(p.limits_valid, 1);
    }
}

TEST_F(GpopupTest, CreateNeedsContentAndBuildsAnOverrideRedirectWindowWithTheContentBelowTheTitleBar)
{
    gpopup empty;
    EXPECT_EQ(empty.Create(), 0);
    EXPECT_EQ(empty.gg_win(), 0u);

    ASSERT_EQ(pop->Create(), 1);
    EXPECT_EQ(pop->Create(), 1);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, topWindow(), &a));
    EXPECT_TRUE(a.override_redirect);
    EXPECT_EQ(a.border_width, 1);
    EXPECT_EQ(a.your_event_mask, KeyPressMask | FocusChangeMask);
    EXPECT_EQ(a.map_state, IsUnmapped);
    int r = pop->RealSize();
    EXPECT_EQ(content->x, r);
    EXPECT_EQ(content->y, th() + r);
    EXPECT_EQ(GetParentWindow(d, content->gg_win()), pop->gg_win());
    EXPECT_EQ(pop->GPopupOpen(), 0);
}

TEST_F(GpopupTest, OpenGrowsTheMinimumSizeByThePercentage)
{
    int r = pop->RealSize();
    content->minw = 200 - 2 * r;
    content->minh = 100 - 2 * r - th();
    struct Case {
        int percent, w, h;
    } cases[] = {{50, 300, 150}, {0, 200, 100}, {33, 266, 133}, {-50, 200, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percent);
        pop->Open(10, 10, c.percent);
        XSync(d, False);
        Box b = rootBox(d, topWindow());
        EXPECT_EQ(b.w, c.w);
        EXPECT_EQ(b.h, c.h);
        EXPECT_EQ(content->gg_width(), c.w - 2 * r);
        EXPECT_EQ(content->gg_height(), c.h - 2 * r - th());
        pop->Close();
    }
}

TEST_F(GpopupTest, AWindowReachingPastTheScreenEdgeIsMovedBackToEndAtIt)
{
    for (bool shadowed : {false, true}) {
        SCOPED_TRACE(shadowed ? "with shadow" : "without shadow");
        Block inner(100, 50);           // outlives the pop-up that shows it
        gpopup p;
        p.Apply(inner);
        if (shadowed)
            p.SetResource("gpopupshadow.shadow", "true");
        p.Open(1250, 1000, 0);
        XSync(d, False);
        Window top = GetParentWindow(d, p.gg_win());
        Box b = rootBox(d, top);
        int band = shadowed ? 8 : 0;
        // The inside plus the 1-pixel border on both sides, plus the band.
        EXPECT_EQ(b.x - 1 + b.w + 2 + band, 1280);
        EXPECT_EQ(b.y - 1 + b.h + 2 + band, 1024);
        p.Close();
    }
}

TEST_F(GpopupTest, WhileOpenOnlyThePopupGetsInputAndClosingGivesTheRestrictionBack)
{
    button outside;
    outside.Text("Outside");
    outside.ID(7);
    place(&outside, 10, 150, 80, 30);
    button insider;
    insider.Text("In");
    insider.ID(8);
    pop->Apply(insider);
    drain();

    Box ob = rootBox(d, outside.gg_win());
    auto clickOutside = [&] {
        kt_test::movePointer(d, ob.x + 5, ob.y + 5);
        kt_test::click(d, 1);
        return drain();
    };
    ASSERT_EQ(clickOutside(), Ids{7});

    // A restriction of an enclosing modal level comes back after closing.
    window->Keyclass();
    outside.IgnoreExcept(window->window());
    pop->Open(400, 300, 0);
    drain();
    EXPECT_EQ(pop->GPopupOpen(), -1);
    EXPECT_EQ(onlywindow, topWindow());
    pop->Open(0);                       // already open: only raised
    EXPECT_EQ(clickOutside(), Ids{});

    Box ib = rootBox(d, insider.gg_win());
    kt_test::movePointer(d, ib.x + 3, ib.y + 3);
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), Ids{8});

    pop->Close();
    pop->Close();                       // closed: changes nothing
    EXPECT_EQ(onlywindow, window->window());
    gadget::IgnoreNothing();
    EXPECT_EQ(onlywindow, 0u);
    EXPECT_EQ(clickOutside(), Ids{7});
    pop->Free();
}

TEST_F(GpopupTest, TheCloseButtonAndEscapeCloseTheWindow)
{
    enum How { CloseButton, EscapeKey };
    for (How how : {CloseButton, EscapeKey}) {
        SCOPED_TRACE(how == CloseButton ? "close button" : "Escape");
        pop->Open(300, 200, 0);
        drain();
        ASSERT_EQ(pop->GPopupOpen(), -1);
        if (how == CloseButton) {
            Box b = rootBox(d, pop->gg_win());
            kt_test::movePointer(d, b.x + th() / 2, b.y + th() / 2);
            kt_test::click(d, 1);
        } else {
            kt_test::movePointer(d, 1200, 1000);
            type(d, XK_Escape);
        }
        Ids ids = until([&] { return pop->GPopupOpen() == 0; });
        EXPECT_EQ(pop->GPopupOpen(), 0);
        EXPECT_EQ(ids, Ids{});          // the pop-up itself is never reported
        EXPECT_FALSE(mapped(d, topWindow()));
        EXPECT_EQ(onlywindow, 0u);
    }
}

// The close button is part of the pop-up window the way a member object is:
// a deletion by name detaches it and never deletes it, and the window goes
// on closing through it.
TEST_F(GpopupTest, DeletingTheCloseButtonByNameOnlyDetachesIt)
{
    Ketrel *close = FindObject(pop->FullName(), "gpopupclosebutton");
    ASSERT_NE(close, nullptr);
    std::string name = close->FullName();
    DeleteObjectTree(name.c_str(), 0);
    resetObjectCheck();
    EXPECT_TRUE(objectExists(close));
    EXPECT_EQ(close->ParentClass(), nullptr);

    pop->Open(300, 200, 0);
    drain();
    ASSERT_EQ(pop->GPopupOpen(), -1);
    Box b = rootBox(d, pop->gg_win());
    kt_test::movePointer(d, b.x + th() / 2, b.y + th() / 2);
    kt_test::click(d, 1);
    until([&] { return pop->GPopupOpen() == 0; });
    EXPECT_EQ(pop->GPopupOpen(), 0);
}

TEST_F(GpopupTest, TheCloseGadgetHasTheFocusAndClosesAndRunsThePopupsCallback)
{
    button ok;
    ok.Text("OK");
    ok.ID(3);
    pop->Apply(ok);
    pop->CloseGadget(ok);
    static int calls = 0;
    calls = 0;
    pop->Callback(+[](gadget *, int) { calls++; });
    pop->Open(300, 200, 0);
    drain();
    EXPECT_EQ(keyactive, &ok);
    type(d, XK_Return);
    Ids ids = until([&] { return pop->GPopupOpen() == 0; });
    EXPECT_EQ(pop->GPopupOpen(), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ids, Ids{3});
    EXPECT_EQ(onlywindow, 0u);
    pop.reset();                        // before its content goes
}

// The close gadget is the application's: one destroyed before the window
// opens is forgotten, and one that outlives the window (replaced, or the
// window destroyed first) no longer calls it.
TEST_F(GpopupTest, ACloseGadgetThatGoesFirstIsForgottenAndOneThatStaysLetsGo)
{
    {
        button gone;
        pop->CloseGadget(gone);
    }
    pop->Open(300, 200, 0);
    drain();
    EXPECT_EQ(pop->GPopupOpen(), -1);
    pop->Close();

    button replaced, last;
    pop->CloseGadget(replaced);
    pop->CloseGadget(last);
    pop.reset();
    replaced.CallCallback();
    last.CallCallback();
}

TEST_F(GpopupTest, DraggingTheTitleBarMovesTheWindowAfterTheRelease)
{
    struct Case {
        bool shadowed;
        int dx, dy;
    } cases[] = {{false, 50, 20}, {true, 50, 20}, {false, 300, 150}};    // the last ends far outside
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.shadowed ? "with shadow " : "without shadow ") + std::to_string(c.dx));
        Block inner(100, 50);           // outlives the pop-up that shows it
        gpopup p;
        p.Apply(inner);
        p.Title("Colours");
        if (c.shadowed)
            p.SetResource("gpopupshadow.shadow", "true");
        p.Open(300, 200, 0);
        drain();
        Window top = GetParentWindow(d, p.gg_win());
        Box before = rootBox(d, top);
        Box g = rootBox(d, p.gg_win());
        int px = g.x + th() + 20, py = g.y + 3;
        // The middle of the outline's bottom edge at its final place, below
        // the window (the corners are drawn twice, by the diagonals too).
        int cx = before.x - 1 + c.dx + before.w / 2, cy = before.y - 1 + c.dy + before.h;
        unsigned long under = rootPixel(cx, cy);
        kt_test::movePointer(d, px, py);
        kt_test::pressButton(d, 1);
        drain();
        for (int step = 1; step <= 5; step++) {
            kt_test::movePointer(d, px + c.dx * step / 5, py + c.dy * step / 5);
            drain();
        }
        // Read on our own connection: the server is grabbed.
        until([&] { return rootPixel(cx, cy) == (under ^ 0xffffffUL); });
        EXPECT_EQ(rootPixel(cx, cy), under ^ 0xffffffUL);
        EXPECT_EQ(rootBox(d, top).x, before.x);     // nothing moves before the release
        kt_test::releaseButton(d, 1);
        until([&] { return rootBox(d, top).x != before.x; });
        Box after = rootBox(d, top);
        EXPECT_EQ(after.x, before.x + c.dx);
        EXPECT_EQ(after.y, before.y + c.dy);
        EXPECT_TRUE(serverAnswersOthers());
        p.Close();
    }
}

TEST_F(GpopupTest, EscapeDuringADragClosesAndReleasesTheServer)
{
    pop->Open(300, 200, 0);
    drain();
    int x, y;
    titleBarPoint(x, y);
    kt_test::movePointer(d, x, y);
    kt_test::pressButton(d, 1);
    drain();
    kt_test::movePointer(d, x + 30, y + 5);
    drain();
    type(d, XK_Escape);
    until([&] { return pop->GPopupOpen() == 0; });
    EXPECT_EQ(pop->GPopupOpen(), 0);
    EXPECT_TRUE(serverAnswersOthers());
    kt_test::releaseButton(d, 1);
    drain();
}

TEST_F(GpopupTest, UnblockingModeFromTheTitleBarMenuLetsOtherWindowsHaveInput)
{
    button outside;
    outside.Text("Outside");
    outside.ID(7);
    place(&outside, 10, 150, 80, 30);
    pop->Open(400, 300, 0);
    drain();
    ASSERT_EQ(onlywindow, topWindow());

    std::string base = pop->FullName();
    popup *menu = dynamic_cast<popup *>(FindObject(base.c_str(), "gpopup_popup"));
    ASSERT_NE(menu, nullptr);
    int x, y;
    titleBarPoint(x, y);
    kt_test::movePointer(d, x, y);
    kt_test::click(d, 3);
    until([&] { return menu->PopupOpen() != 0; });
    ASSERT_EQ(menu->PopupOpen(), -1);
    EXPECT_EQ(onlywindow, 0u);          // the menu's grab confines the pointer meanwhile
    // The headline is the first line, the toggle the second.
    kt_test::movePointer(d, x + 10, y + kTop + kLine + kLine / 2);
    kt_test::click(d, 1);
    until([&] { return menu->PopupOpen() == 0; });
    EXPECT_EQ(menu->State(1), 1);
    EXPECT_EQ(pop->GPopupOpen(), -1);
    EXPECT_EQ(onlywindow, 0u);

    Box ob = rootBox(d, outside.gg_win());
    kt_test::movePointer(d, ob.x + 5, ob.y + 5);
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), Ids{7});

    pop->Close();
    EXPECT_EQ(onlywindow, 0u);
    pop->Open(0);
    EXPECT_EQ(onlywindow, 0u);          // the next opening is not modal either
    menu->State(1, 0);
    pop->Close();
    pop->Open(0);
    EXPECT_EQ(onlywindow, topWindow());
    pop->Close();
    EXPECT_EQ(onlywindow, 0u);
}

TEST_F(GpopupTest, AZoomRectangleGivesTenGrowingOutlinesAtOpeningAndTenShrinkingAtClosing)
{
    pop->Open(300, 200, 0);
    pop->Close();
    EXPECT_TRUE(outlines.empty());      // no zoom rectangle, no animation

    pop->Open(300, 200, 0, 10, 10, 20, 20);
    Box b = rootBox(d, topWindow());
    Outline window{b.x - 1, b.y - 1, b.w, b.h};
    Outline zoom{10, 10, 20, 20};
    auto between = [](Outline a, Outline z, int k) {
        return Outline{a.x + (z.x - a.x) * k / 10, a.y + (z.y - a.y) * k / 10, a.w + (z.w - a.w) * k / 10,
                       a.h + (z.h - a.h) * k / 10};
    };
    ASSERT_EQ(outlines.size(), 20u);
    for (int k = 0; k < 10; k++) {
        EXPECT_EQ(outlines[k], between(zoom, window, k)) << k;
        EXPECT_EQ(outlines[10 + k], outlines[k]) << k;   // drawn again: erased
    }
    outlines.clear();
    pop->Close();
    ASSERT_EQ(outlines.size(), 20u);
    for (int k = 0; k < 10; k++)
        EXPECT_EQ(outlines[k], between(window, zoom, k)) << k;
}

TEST_F(GpopupTest, TheShadowedWindowOpensAndClosesWithItsShadow)
{
    pop->SetResource("gpopupshadow.shadow", "True");
    pop->Open(100, 100, 0);
    drain();
    Window top = topWindow();
    Window shadow = GetParentWindow(d, top);
    ASSERT_NE(shadow, DefaultRootWindow(d));
    EXPECT_TRUE(mapped(d, shadow));
    EXPECT_TRUE(mapped(d, top));
    EXPECT_EQ(rootBox(d, shadow).w, rootBox(d, top).w + 8);
    pop->Close();
    XSync(d, False);
    EXPECT_FALSE(mapped(d, shadow));
    pop->Free();
    XSync(d, False);
    EXPECT_EQ(pop->gg_win(), 0u);
}

TEST_F(GpopupTest, LockAndBusyStatesReachTheContentToo)
{
    ASSERT_EQ(pop->Create(), 1);
    pop->Lock();
    EXPECT_EQ(pop->gg_locked(), 1);
    EXPECT_EQ(content->gg_locked(), 1);
    pop->Unlock();
    EXPECT_EQ(pop->gg_locked(), 0);
    EXPECT_EQ(content->gg_locked(), 0);
}

namespace {

// A pop-up window on a server with or without a window manager.
class PopupBody : public kt_test::ManagerTest {
protected:
    void SetUp() override
    {
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        program = std::make_unique<KTprogram>("demo", 0);
        ASSERT_EQ(program->Init(kt_test::displayName()), 1);
        d = program->display();
        fixedFonts();
    }

    kt_test::TempHome home;
    std::unique_ptr<KTprogram> program;
    Display *d = nullptr;
};

}  // namespace

// Where the body is larger than its content grows, what the content leaves
// shows the palette's background inside the raised border.
TEST_P(PopupBody, WhatTheContentLeavesShowsTheBackground)
{
    const int percents[] = {50, 100, 300};
    for (int percent : percents) {
        SCOPED_TRACE(std::to_string(percent) + "%");
        StopsAtItsMaximum content(40, 20);
        gpopup pop;
        pop.Apply(content);
        pop.Title("Body");
        pop.Open(30, 40, percent);
        ASSERT_TRUE(kt_test::waitUntil([&] {
            drain();
            return pop.gg_win() && mapped(d, pop.gg_win());
        }));
        XSync(d, False);
        const Box body = rootBox(d, pop.gg_win());
        const Box inner = rootBox(d, content.gg_win());
        ASSERT_LT(inner.w * inner.h, body.w * body.h / 2) << "the content fills the body";
        const int r = pop.RealSize();
        const int top = inner.y - body.y, w = body.w - 2 * r, h = body.h - top - r;
        const std::vector<unsigned long> shown = kt_test::pixels(d, pop.gg_win(), r, top, w, h);
        const unsigned long background = pop.col_background() & 0xffffffUL;
        int wrong = 0;
        unsigned long seen = background;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const int rx = body.x + r + x, ry = body.y + top + y;
                if (rx >= inner.x && rx < inner.x + inner.w && ry >= inner.y && ry < inner.y + inner.h)
                    continue;
                const unsigned long p = shown[static_cast<size_t>(y * w + x)] & 0xffffffUL;
                if (p != background) {
                    wrong++;
                    seen = p;
                }
            }
        EXPECT_EQ(wrong, 0) << std::hex << "pixels of #" << seen << " where the background #" << background
                            << " belongs";
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, PopupBody, kt_test::everyManager(), kt_test::managerName);
