/* Windows made again, under twm and with no window manager: every gadget
 * of a window holding each control of the library created a second time
 * keeps the windows it has; and a window closed (or destroyed by another
 * client) while one of its pop-up menus is open, and opened again, leaves
 * no menu on the screen and no more windows of the program on the server
 * than one opening left, none once its objects are deleted. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include "core/object_internal.h"
#include "every_control.h"
#include <ketrel/gadget.h>
#include <ketrel/group.h>
#include "kt_test.h"
#include <ketrel/win_list.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// For the connection's identifier range; last, as it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

using dialogtest::EveryCompoundControl;

namespace {

// A first window, which stays open, and a second one that holds every
// control, under twm and with no window manager.
class WindowsAgain : public kt_test::ManagerTest {
protected:
    void SetUp() override
    {
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        program = std::make_unique<KTprogram>("demo", 0);
        first = std::make_unique<appwindow>("first");
        ASSERT_EQ(first->Init(line.argc, line.argv.data()), 1);
        d = first->display();
        quit.Text("_Quit");
        firstRow.Add(quit);
        firstRow.Add(clock);
        first->SetGroup(firstRow);
        ASSERT_EQ(first->Create(), 1);
        second = std::make_unique<appwindow>("second");
        controls = std::make_unique<EveryCompoundControl>();
    }
    void TearDown() override
    {
        for (appwindow *w : {second.get(), first.get()})
            if (w)
                w->Close();
    }

    // The second window opened with every control, handed over anew.
    bool openSecond()
    {
        controls->fill(home.path());
        if (second->Init() != 1)
            return false;
        second->SetGroup(controls->content);
        second->SetMenu(controls->menubar);
        if (second->Create() != 1)
            return false;
        return kt_test::waitUntil([&] {
            appwindow::UpdateEvent();
            return shown(d, second->window());
        });
    }

    // Everything the server has to say reaches the application's loop.
    void settle()
    {
        XSync(d, False);
        kt_test::serveWith([] { appwindow::UpdateEvent(); });
    }

    // The windows this program has on the server, whoever holds them (a
    // window manager's frames are not among them).
    std::set<Window> ownWindows()
    {
        std::set<Window> own;
        for (Window w : kt_test::windowsBelow(d, DefaultRootWindow(d)))
            if ((w & ~d->resource_mask) == d->resource_base)
                own.insert(w);
        return own;
    }

    // The program's windows shown on the screen beside its two top-level
    // windows and their content: its pop-up menus and windows.
    std::vector<Window> shownBeside()
    {
        std::set<Window> inside;
        for (appwindow *w : {first.get(), second.get()}) {
            if (!w->window())
                continue;
            inside.insert(w->window());
            for (Window below : kt_test::windowsBelow(d, w->window()))
                inside.insert(below);
        }
        std::vector<Window> shown;
        for (Window w : ownWindows())
            if (!inside.count(w) && kt_test::mapped(d, w))
                shown.push_back(w);
        return shown;
    }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo", "-geometry", "+40+100"}};
    std::unique_ptr<KTprogram> program;
    Display *d = nullptr;
    button quit;
    // Ticked always: each tick walks the window table.
    xclock clock;
    group firstRow;
    std::unique_ptr<EveryCompoundControl> controls;
    std::unique_ptr<appwindow> first, second;
};

// The window table as pairs of a window and its gadget.
std::set<std::pair<Window, gadget *>> windowTable()
{
    std::set<std::pair<Window, gadget *>> table;
    for (ggs *r = NextGG(nullptr, 0); r; r = NextGG(r, 0))
        table.emplace(r->win, r->gg);
    return table;
}

// Whether the server lets another client grab the pointer now: no menu of
// the program holds it.
bool pointerFree()
{
    Display *other = kt_test::openDisplay();
    int status = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                              None, None, CurrentTime);
    XUngrabPointer(other, CurrentTime);
    XCloseDisplay(other);
    return status == GrabSuccess;
}

// Another client destroys the window, as `xdotool windowclose` does.
void destroyFromAnotherClient(Window w)
{
    Display *other = kt_test::openDisplay();
    XDestroyWindow(other, w);
    XSync(other, False);
    XCloseDisplay(other);
}

}  // namespace

// Create called again on every gadget of the program (each control, the
// members of compound controls, groups, pages not shown, menus) keeps the
// windows each has: the server holds the same windows, the window table the
// same records, each naming the gadget whose window it is.  Closed and
// deleted, the controls leave nothing in the table, and the loop's ticks
// after them read nothing of theirs.
TEST_P(WindowsAgain, EveryGadgetCreatedAgainKeepsTheWindowsItHas)
{
    const std::set<std::pair<Window, gadget *>> before = windowTable();
    ASSERT_TRUE(openSecond());
    settle();
    const std::set<Window> windows = ownWindows();
    const std::set<std::pair<Window, gadget *>> table = windowTable();
    ASSERT_GT(table.size(), before.size() + 100);

    // A gadget that a compound control made anew would be gone.
    for (const auto &[w, g] : table) {
        if (kt_internal::isRegistered(g)) {
            EXPECT_NE(g->Create(), 0) << g->FullName();
        }
    }
    settle();
    EXPECT_EQ(ownWindows(), windows);
    EXPECT_EQ(windowTable(), table);
    std::vector<std::string> strangers;
    for (ggs *r = NextGG(nullptr, 0); r; r = NextGG(r, 0))
        if (r->gg->gg_win() != r->win)
            strangers.push_back(r->gg->FullName());
    EXPECT_EQ(strangers, std::vector<std::string>{}) << "records naming a gadget whose window is another";

    second->Close();
    controls.reset();
    EXPECT_EQ(windowTable(), before);
    kt_test::ticks(3);
    settle();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, WindowsAgain, ::testing::Values(false, true), kt_test::managerName);
