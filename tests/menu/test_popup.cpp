/* The pop-up menu on the screen: where it opens and how it keeps on the
 * screen, the context menu that button 3 opens, choosing with the mouse
 * and the keys, sub-menus, and the pointer grab and input restriction it
 * holds only while open.  Input is real, through XTest. */
#include "menu_fixture.h"

#include "menu/popup_p.h"
#include <ketrel/popup.h>
#include <ketrel/win_list.h>

#include <X11/keysym.h>

#include <memory>

using namespace menutest;

TEST(PopupPlacement, AListEndingBelowTheScreenIsCutOffOrMovedUp)
{
    struct Case {
        int top, height, oneline;
        bool clipped;
        int newtop, visible;
    } cases[] = {
        {100, 99, 23, false, 100, 99},
        {1024 - 50, 99, 23, true, 1024 - 50, 40},        // 5 lines of 19 cut to 40
        {1024 - 5, 99, 23, false, 1024 - 10 - 99, 99},   // under one line left: moves up
        {1024 - 20, 99, 23, false, 1024 - 10 - 99, 99},
        {1024 - 5, 2000, 23, true, 0, 1024 - 10},        // taller than the screen
        {100, 2000, 23, true, 100, 1024 - 110},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.top);
        int top = c.top, visible = 0;
        EXPECT_EQ(kt_internal::fitVertically(1024, top, c.height, c.oneline, visible), c.clipped);
        EXPECT_EQ(top, c.newtop);
        EXPECT_EQ(visible, c.visible);
    }
}

namespace {

// A gadget that takes button 1 only, so that button 3 opens its context
// menu.
class Host : public gadget {
public:
    Host()
    {
        Name("host");
        Mode(GM_BUTTON1);
    }
};

class PopupTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        menu.reset(new popup);
        menu->ID(40);
    }
    void TearDown() override
    {
        host.reset();
        menu.reset();
        defaults.nopopupmove = 0;
        WindowTest::TearDown();
    }

    // The menu as the context menu of a gadget in the window.
    void asContextMenu()
    {
        host.reset(new Host);
        host->ContextPopup(menu.get());
        host->ParentClass(window);
        host->Dimensions(window->window(), 10, 20, 120, 80);
        ASSERT_EQ(host->Create(), 1);
        XSync(d, False);
    }

    // Opens the context menu with button 3 at (x, y) of the host, lets the
    // button go there, and returns the menu's root box.
    Box openContext(int x = 20, int y = 20)
    {
        int hx, hy;
        GetPositionOnRoot(d, host->gg_win(), hx, hy);
        kt_test::movePointer(d, hx + x, hy + y);
        kt_test::pressButton(d, 3);
        until([this] { return menu->PopupOpen() != 0; });
        kt_test::releaseButton(d, 3);
        drain();
        return rootBox(d, ppopup::of(menu.get())->mainwindow.window());
    }

    // The root position of the middle of line n (from 0) of a menu at box.
    static void line(const Box &box, int n, int &x, int &y)
    {
        x = box.x + 30;
        y = box.y + kTop + n * kLine + kLine / 2;
    }

    void clickLine(const Box &box, int n)
    {
        int x, y;
        line(box, n, x, y);
        kt_test::movePointer(d, x, y);
        drain();
        kt_test::click(d, 1);
    }

    Window subwindow() { return ppopup::of(menu.get())->subwindow.window(); }

    std::unique_ptr<popup> menu;
    std::unique_ptr<Host> host;
};

}  // namespace

TEST_F(PopupTest, Button3OpensTheContextMenuAndAClickChooses)
{
    menu->Add("One", nullptr, 1);
    menu->Add("Two", nullptr, 2);
    asContextMenu();

    Box box = openContext();
    EXPECT_EQ(menu->PopupOpen(), -1) << "the release where it opened does not choose";
    int hx, hy;
    GetPositionOnRoot(d, host->gg_win(), hx, hy);
    EXPECT_EQ(box.x, hx + 20);
    EXPECT_EQ(box.y, hy + 20);
    EXPECT_EQ(box.h, kTop + 2 * kLine + 2);

    clickLine(box, 1);
    EXPECT_EQ(until([this] { return menu->PopupOpen() == 0; }), Ids{40});
    EXPECT_EQ(menu->PID(), 2);
    EXPECT_FALSE(mapped(d, ppopup::of(menu.get())->mainwindow.window()));
}

TEST_F(PopupTest, AReleaseOutsideEveryItemClosesWithoutAChoice)
{
    menu->Add("One", nullptr, 1);
    asContextMenu();
    Box box = openContext();
    kt_test::movePointer(d, box.x + box.w + 40, box.y + 5);
    drain();
    kt_test::click(d, 1);
    EXPECT_EQ(until([this] { return menu->PopupOpen() == 0; }), Ids{});
    EXPECT_EQ(menu->PopupOpen(), 0);
    EXPECT_EQ(menu->PID(), 0);
}

TEST_F(PopupTest, KeysMoveTheHighlightAndChoose)
{
    menu->AddHeadline("Edit");
    menu->Add("Cut", nullptr, 1);
    menu->Add("Copy", nullptr, 2);
    menu->AddRuler();
    menu->Add("Paste", nullptr, 3);
    asContextMenu();

    struct Case {
        std::vector<unsigned long> keys;
        Ids reported;
        int pid;
    } cases[] = {
        {{XK_Down, XK_Return}, {40}, 1},                        // over the headline
        {{XK_Down, XK_Up, XK_Return}, {40}, 1},                 // Up stops at the first that can be chosen
        {{XK_Down, XK_Down, XK_Down, XK_Return}, {40}, 3},      // over the ruler
        {{XK_Down, XK_Down, XK_Down, XK_Down, XK_KP_Enter}, {40}, 3},
        {{XK_Return, XK_Escape}, {}, 0},                        // Return with nothing highlighted
        {{XK_Down, XK_Escape}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.size());
        openContext();
        ASSERT_EQ(menu->PopupOpen(), -1);
        Ids reported;
        for (unsigned long key : c.keys) {
            type(d, key);
            Ids ids = drain();
            reported.insert(reported.end(), ids.begin(), ids.end());
        }
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(menu->PopupOpen(), 0);
        EXPECT_EQ(menu->PID(), c.pid);
    }
}

TEST_F(PopupTest, SubMenusOpenBesideTheirHeadAndEscapeLeavesThemFirst)
{
    menu->Add("Top", nullptr, 1);
    menu->AddSub("More");
    menu->Add("Inner", nullptr, 2);
    menu->AddSel("Flag", nullptr, 3);
    menu->EndSub();
    asContextMenu();

    // Keys: into the sub-menu and out again.
    openContext();
    type(d, XK_Down);
    type(d, XK_Down);
    drain();
    EXPECT_TRUE(mapped(d, subwindow())) << "highlighting the head opens its sub-menu";
    type(d, XK_Right);
    type(d, XK_Escape);
    drain();
    EXPECT_EQ(menu->PopupOpen(), -1) << "the first Escape leaves the sub-menu only";
    type(d, XK_Escape);
    EXPECT_EQ(drain(), Ids{});
    EXPECT_EQ(menu->PopupOpen(), 0);
    EXPECT_EQ(menu->PID(), 0);

    // The mouse: over the head, into the sub-menu, a click on a toggle.
    Box box = openContext();
    int x, y;
    line(box, 1, x, y);
    kt_test::movePointer(d, x, y);
    until([this] { return mapped(d, subwindow()); });
    Box sub = rootBox(d, subwindow());
    EXPECT_EQ(sub.y, box.y + kTop + kLine) << "level with its head";
    EXPECT_GT(sub.x, box.x);
    kt_test::movePointer(d, sub.x + 20, sub.y + kTop + kLine + kLine / 2);
    drain();
    kt_test::click(d, 1);
    EXPECT_EQ(until([this] { return menu->PopupOpen() == 0; }), Ids{40});
    EXPECT_EQ(menu->PID(), 3);
    EXPECT_EQ(menu->State(3), 1);
}

TEST_F(PopupTest, MenusKeepToTheScreen)
{
    for (int i = 1; i <= 5; i++)
        menu->Add(("Item " + std::to_string(i)).c_str(), nullptr, i);
    menu->AddSub("More");
    menu->Add("Inner item", nullptr, 9);
    menu->EndSub();
    menu->ParentClass(window);
    ASSERT_EQ(menu->Create(), 1);
    int dw, dh;
    DisplaySize(d, dw, dh);
    kt_test::movePointer(d, 0, 0);
    Window main = ppopup::of(menu.get())->mainwindow.window();
    const int full = kTop + 6 * kLine + 2;

    // Cut off 10 pixels above the bottom, scrolled as the pointer goes below.
    menu->Open(100, dh - 50, 0);
    Box box = rootBox(d, main);
    EXPECT_EQ(box.y, dh - 50);
    EXPECT_EQ(box.h, 40);
    kt_test::movePointer(d, box.x + 20, dh - 3);
    drain();
    int scrolled = box.y - rootBox(d, menu->gg_win()).y;
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(scrolled % kLine, 0) << "a line at a time";
    until([&] { return rootBox(d, menu->gg_win()).y == box.y - (full - 40); });
    EXPECT_EQ(rootBox(d, menu->gg_win()).y, box.y - (full - 40)) << "ticks scroll on to the end";
    menu->Close();

    // Less than a line would show: the menu moves up whole.
    menu->Open(100, dh - 5, 0);
    box = rootBox(d, main);
    EXPECT_EQ(box.h, full);
    EXPECT_EQ(box.y, dh - 10 - full);
    menu->Close();

    // Past the right edge: moved left to end at the edge, and the
    // sub-menu opens to the left of its head.
    menu->Open(dw - 20, 100, 0);
    box = rootBox(d, main);
    EXPECT_EQ(box.x + box.w, dw);
    int x, y;
    line(box, 5, x, y);
    kt_test::movePointer(d, x, y);
    until([this] { return mapped(d, subwindow()); });
    Box sub = rootBox(d, subwindow());
    EXPECT_LT(sub.x, box.x + box.w - sub.w);
    EXPECT_GE(sub.x, 0);
    menu->Close();

    // Item 2 placed at y: the menu starts two lines higher.
    menu->OpenAt(100, 500, 2, 150);
    box = rootBox(d, main);
    EXPECT_EQ(box.y, 500 - 2 * kLine);
    EXPECT_EQ(box.w, 150) << "the minimum width";
    menu->Close();
}

TEST_F(PopupTest, MotionWithoutAButtonMovesTheHighlightUnlessSwitchedOff)
{
    menu->Add("One", nullptr, 1);
    menu->Add("Two", nullptr, 2);
    menu->ParentClass(window);
    ASSERT_EQ(menu->Create(), 1);
    for (int off = 0; off <= 1; off++) {
        SCOPED_TRACE(off);
        defaults.nopopupmove = off;
        kt_test::movePointer(d, 400, 300);
        menu->Open(400, 300, 0);
        Box box = rootBox(d, ppopup::of(menu.get())->mainwindow.window());
        int x, y;
        line(box, 1, x, y);
        kt_test::movePointer(d, x, y);
        drain();
        EXPECT_EQ(menu->PID(), off ? 0 : 2);
        menu->Close();
    }
}

TEST_F(PopupTest, TheGrabAndTheRestrictionLastOnlyWhileOpen)
{
    menu->Add("One", nullptr, 1);
    menu->ParentClass(window);
    ASSERT_EQ(menu->Create(), 1);
    Display *other = kt_test::openDisplay();
    auto otherGrab = [&] {
        XSync(d, False);        // the menu's requests first
        int status = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                                  GrabModeAsync, None, None, CurrentTime);
        if (status == GrabSuccess)
            XUngrabPointer(other, CurrentTime);
        XSync(other, False);
        return status;
    };

    menu->IgnoreExcept(window->window());           // a modal window around the menu
    EXPECT_EQ(menu->Open(400, 300, 0), GrabSuccess);
    EXPECT_EQ(onlywindow, 0u) << "the grab confines the pointer instead";
    EXPECT_EQ(otherGrab(), AlreadyGrabbed);
    menu->Close();
    menu->Close();                                  // closed: ends nobody's grab
    EXPECT_EQ(onlywindow, window->window());
    EXPECT_EQ(otherGrab(), GrabSuccess);

    menu->Open(400, 300, 0);
    menu->Free();                                   // frees an open menu
    EXPECT_EQ(onlywindow, window->window());
    EXPECT_EQ(otherGrab(), GrabSuccess);
    gadget::IgnoreNothing();
    EXPECT_EQ(onlywindow, 0u);
    XCloseDisplay(other);
}
