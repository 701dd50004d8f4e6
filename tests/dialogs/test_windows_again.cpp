/* Windows made again, under the window managers and with none: every gadget
 * of a window holding each control of the library created a second time
 * keeps the windows it has; and a window closed (or destroyed by another
 * client) while one of its pop-up menus is open, and opened again, leaves
 * no menu on the screen and no more windows of the program on the server
 * than one opening left, none once its objects are deleted. */
#include <gtest/gtest.h>

#include <ketrel/appwindow.h>
#include "core/object_internal.h"
#include <ketrel/gadget.h>
#include "kt_test.h"
#include <ketrel/win_list.h>
#include "window_tests.h"

#include <X11/Xlib.h>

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
using dialogtest::destroyFromAnotherClient;

namespace {

// The second window holds every control.
class WindowsAgain : public dialogtest::TwoWindows {
protected:
    // The second window opened with every control, handed over anew.
    bool openSecond()
    {
        controls->fill(home.path());
        return TwoWindows::openSecond(controls->content, &controls->menubar);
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

    std::unique_ptr<EveryCompoundControl> controls = std::make_unique<EveryCompoundControl>();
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

}  // namespace

// Create called again on every gadget of the program (each control, the
// members of compound controls, groups, pages not shown, menus) keeps the
// windows each has: the server holds the same windows, the window table the
// same records, each naming the gadget whose window it is.  Closed and
// deleted, the controls leave nothing in the table, and the loop's ticks
// after them read nothing of theirs.
TEST_P(WindowsAgain, EveryGadgetCreatedAgainKeepsTheWindowsItHas)
{
    // Ticked always, so that each tick walks the window table.
    gadget ticked;
    ticked.Mode(GM_TICKALWAYS);
    ticked.Dimensions(first->window(), 0, 0, 5, 5);
    ASSERT_EQ(ticked.Create(), 1);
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

// Closing a window, or another client destroying it, while one of its
// pop-up menus or windows is open closes that too: nothing of the program
// is left on the screen, and nothing holds the pointer.  The menus kept
// for the next opening (the choosers') are the same windows each time: the
// program's windows on the server are those of the first closing, after
// every menu was opened once, and none once the controls are deleted.
TEST_P(WindowsAgain, MenusOpenWhenTheirWindowGoesCloseAndDoNotPileUp)
{
    // Each pop-up and where it is opened: on a gadget of the window, with
    // a mouse button, at a point of the gadget (its middle when negative).
    struct Opening {
        const char *name;
        std::function<gadget *()> on;
        unsigned button;
        std::function<std::pair<int, int>()> at;
    };
    EveryCompoundControl *c = controls.get();
    auto middle = [] { return std::pair<int, int>{-1, -1}; };
    const Opening openings[] = {
        {"chooser", [c] { return &c->colour; }, Button1, middle},
        {"text box's edit menu", [c] { return &c->box; }, Button3, middle},
        {"wrapping text box's edit menu", [c] { return &c->wrapping; }, Button3, middle},
        // The gap below the first member, beside the knob.
        {"splitter's menu", [c] { return &c->splitter; }, Button3,
         [c] { return std::pair<int, int>{c->splitter.gg_width() / 2, c->left.gg_height() + 7}; }},
        {"context menu", [c] { return &c->withMenu; }, Button3, middle},
        {"menu bar's menu", [c] { return &c->menubar; }, Button1,
         [c] { return std::pair<int, int>{10, c->menubar.gg_height() / 2}; }},
        {"pop-up button's window", [c] { return &c->opener; }, Button1, middle},
    };
    const std::set<Window> before = ownWindows();
    std::set<Window> afterFirst;
    int round = 0;
    for (const Opening &opening : openings) {
        for (bool destroyed : {false, true}) {
            SCOPED_TRACE(std::string(opening.name) + (destroyed ? ", window destroyed" : ", window closed"));
            ASSERT_TRUE(openSecond());
            settle();
            // The keys are with a gadget that the window frees after the
            // menu's owner; a menu gives them back when it closes.
            controls->labelled.ActivateKey();
            gadget *g = opening.on();
            ASSERT_TRUE(kt_test::restPointerOn(second->window(), g, [] { appwindow::UpdateEvent(); }));
            const auto [x, y] = opening.at();
            if (x >= 0)
                kt_test::pointAt(g, x, y);
            kt_test::click(d, opening.button);
            ASSERT_TRUE(kt_test::waitUntil([&] {
                settle();
                return !shownBeside().empty();
            })) << "it opened";

            kt_test::StderrCapture errors;
            if (destroyed) {
                destroyFromAnotherClient(second->window());
                ASSERT_TRUE(kt_test::waitUntil([] { return appwindow::TickEvent() == AW_CLOSEREQUEST; }));
            }
            second->Close();
            settle();
            const std::string text = errors.text();
            EXPECT_EQ(text.find("X protocol error"), std::string::npos) << text;
            EXPECT_EQ(shownBeside(), std::vector<Window>{});
            EXPECT_TRUE(pointerFree());
            if (round++ == 0)
                afterFirst = ownWindows();
            else
                EXPECT_EQ(ownWindows().size(), afterFirst.size());
        }
    }
    EXPECT_GT(afterFirst.size(), before.size()) << "the choosers keep their menus";
    controls.reset();
    settle();
    EXPECT_EQ(ownWindows(), before);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, WindowsAgain, kt_test::everyManager(), kt_test::managerName);
