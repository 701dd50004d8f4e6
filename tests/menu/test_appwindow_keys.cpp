/* Keys typed in one of two application windows act in that window: on its
 * shortcuts and on the gadget that has the keys there, never on the other
 * window's, whichever window had the keys before; a modal restriction and an
 * open menu keep the keys typed beside them, as a grab would, and so does a
 * modal window the windows it blocks, while a window blocked for itself
 * takes no keys and hands them to no other; the keys come back to the
 * gadget that had them however the focus leaves and returns; a key that the
 * focused gadget takes without a selection still reaches the window level,
 * and one it refuses does not.  Every case runs with twm on the test's
 * server, which leaves the keyboard with the pointer, and with no window
 * manager at all: in neither does a FocusIn tell the program which window
 * the keys go to; and with a manager that gives the keyboard to the window
 * clicked, where the user clicks a window's title bar before typing in it. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/group.h>
#include <ketrel/input.h>
#include <ketrel/key.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/popup.h>
#include "kt_test.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

enum { ALPHA = 1, QUIT, BETA, CLOSE, MENU = 40 };

using Ids = std::vector<int>;

class TwoWindows : public kt_test::ManagerTest {
protected:
    void SetUp() override
    {
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        for (char *font : defaults.font)
            strcpy(font, "fixed");
        program = new KTprogram("demo", 0);

        first = new appwindow("first");
        ASSERT_EQ(first->Init(line.argc, line.argv.data()), 1);
        d = first->display();
        alpha.Text("_Alpha");
        alpha.ID(ALPHA);
        quit.Text("_Quit");
        quit.ID(QUIT);
        firstRow.Horiz();
        firstRow.Add(alpha);
        firstRow.Add(quit);
        first->SetGroup(firstRow);
        ASSERT_EQ(first->Create(), 1);

        second = new appwindow("second");
        second->InitSize(600, 100, 0);
        ASSERT_EQ(second->Init(), 1);
        beta.Text("_Beta");
        beta.ID(BETA);
        close.Text("_Close");
        close.ID(CLOSE);
        field.MaxChars(20);
        secondRow.Horiz();
        secondRow.Add(beta);
        secondRow.Add(close);
        secondRow.Add(field);
        second->SetGroup(secondRow);
        ASSERT_EQ(second->Create(), 1);
        ASSERT_TRUE(kt_test::waitUntil([&] {
            served();
            return shown(d, first->window()) && shown(d, second->window());
        }));
        // The keyboard settled in the window mapped last, where a manager
        // that gives it to new windows puts it.
        ASSERT_TRUE(giveKeys(d, second->window(), [] { served(); }));
    }
    void TearDown() override
    {
        for (appwindow *w : {first, second})
            if (w) {
                w->Close();
                delete w;
            }
        delete program;
    }

    // Everything queued reaches the application windows' loop; the
    // identifiers it reported.
    static Ids served()
    {
        Ids ids;
        kt_test::serveWith([&] {
            if (appwindow::UpdateEvent() == AW_SELECTED)
                ids.push_back(appwindow::ID());
        });
        return ids;
    }

    // The key typed with the pointer resting on `over`, in its window: no
    // click on a gadget, but on the title bar under a manager that gives
    // the keyboard to the window clicked.
    Ids typeOver(appwindow *w, gadget *over, KeySym key, const std::vector<unsigned long> &modifiers)
    {
        EXPECT_TRUE(giveKeys(d, w->window(), [] { served(); })) << "the window never got the keyboard";
        EXPECT_TRUE(kt_test::restPointerOn(w->window(), over, [] { served(); }))
            << "the pointer never rested on the gadget";
        kt_test::type(d, key, modifiers);
        return served();
    }

    // Whether the input or the inner field that holds them for it has the
    // keys.
    bool inputHasKeys() { return keyactive && (keyactive == &field || keyactive->parentwin == field.gg_win()); }

    std::string fieldText()
    {
        char text[21] = "";
        field.Input(text, sizeof text);
        return text;
    }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo", "-geometry", "+40+100"}};
    KTprogram *program = nullptr;
    appwindow *first = nullptr, *second = nullptr;
    Display *d = nullptr;
    // The groups go before the gadgets they hold.
    button alpha, quit, beta, close;
    input field;
    group firstRow, secondRow;
};

}  // namespace

TEST_P(TwoWindows, KeysActInTheWindowTheyAreTypedIn)
{
    const unsigned long alt = XK_Alt_L;
    struct Step {
        const char *what;
        appwindow *window;
        gadget *over;
        KeySym key;
        std::vector<unsigned long> modifiers;
        Ids reported;
        const char *text;       // in the second window's input afterwards
    } steps[] = {
        {"Tab in the first window", first, &alpha, XK_Tab, {}, {}, ""},
        {"Return on the button it focused", first, &alpha, XK_Return, {}, {ALPHA}, ""},
        {"q in the first window", first, &alpha, XK_q, {}, {QUIT}, ""},
        {"q in the second, which binds no q", second, &beta, XK_q, {}, {}, ""},
        {"c in the second", second, &beta, XK_c, {}, {CLOSE}, ""},
        {"Return in the second, whose Close has the keys", second, &beta, XK_Return, {}, {CLOSE}, ""},
        {"Return in the first, whose Quit kept them", first, &alpha, XK_Return, {}, {QUIT}, ""},
        {"b in the first, which binds no b", first, &alpha, XK_b, {}, {}, ""},
        {"x with the pointer on the second's input", second, &field, XK_x, {}, {}, "x"},
        {"a in the first, the input having the second's keys", first, &alpha, XK_a, {}, {ALPHA}, "x"},
        {"y in the second, back to its input", second, &beta, XK_y, {}, {}, "xy"},
        {"Alt+c from the input to the second's Close", second, &beta, XK_c, {alt}, {CLOSE}, "xy"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(typeOver(s.window, s.over, s.key, s.modifiers), s.reported);
        EXPECT_EQ(fieldText(), s.text);
    }
    EXPECT_EQ(first->CloseMe(), 0);
    EXPECT_EQ(second->CloseMe(), 0);
}

TEST_P(TwoWindows, AModalRestrictionKeepsTheKeysTypedInOtherWindows)
{
    static int hooked;
    hooked = 0;
    first->Keyclass()->SendHookTo(XK_h, 0, [](XEvent *, unsigned long, char *, intptr_t) { hooked++; }, 0);
    EXPECT_EQ(typeOver(second, &beta, XK_c, {}), Ids{CLOSE});
    beta.IgnoreExcept(second->window());
    EXPECT_EQ(typeOver(first, &alpha, XK_h, {}), Ids{});
    EXPECT_EQ(hooked, 0) << "a binding of the window outside the restriction acted";
    EXPECT_EQ(typeOver(first, &alpha, XK_Return, {}), Ids{CLOSE}) << "the restricted window's gadget has the keys";
    gadget::IgnoreNothing();
    EXPECT_EQ(typeOver(first, &alpha, XK_h, {}), Ids{});
    EXPECT_EQ(hooked, 1);
}

TEST_P(TwoWindows, AnOpenMenuTakesTheKeysTypedInAWindowBesideIt)
{
    // A menu of no window: no window records it as the gadget with its keys.
    popup menu;
    menu.ID(MENU);
    menu.Add("One", nullptr, 1);
    menu.Add("Two", nullptr, 2);
    ASSERT_EQ(menu.Create(), 1);
    menu.Open(900, 600, 0);
    ASSERT_EQ(menu.PopupOpen(), -1);
    // The menu holds the pointer: no click gives a window the keyboard.
    EXPECT_TRUE(kt_test::restPointerOn(first->window(), &alpha, [] { served(); }));
    Ids reported;
    for (KeySym key : {XK_Down, XK_Down, XK_Return}) {
        kt_test::type(d, key);
        Ids ids = served();
        reported.insert(reported.end(), ids.begin(), ids.end());
    }
    EXPECT_EQ(reported, Ids{MENU});
    EXPECT_EQ(menu.PID(), 2);
    EXPECT_EQ(menu.PopupOpen(), 0);
}

TEST_P(TwoWindows, AKeyTheFocusedGadgetTakesWithoutASelectionReachesTheWindows)
{
    // The answers of the application's loop to the key's press, held down
    // while they are collected; AW_IDLE ends every pass and is left out.
    auto answersTo = [&](KeySym key) {
        // The keyboard settled first: its news reaches the window level too.
        EXPECT_TRUE(giveKeys(d, second->window(), [] { served(); }));
        EXPECT_TRUE(kt_test::restPointerOn(second->window(), &field, [] { served(); }))
            << "the pointer never rested on the input";
        kt_test::pressKey(d, key);
        std::vector<int> answers;
        kt_test::serveWith([&] {
            int answer = appwindow::UpdateEvent();
            if (answer != AW_IDLE)
                answers.push_back(answer);
        });
        kt_test::releaseKey(d, key);
        served();
        return answers;
    };
    const struct {
        const char *what;
        KeySym key;
        std::vector<int> answers;
    } cases[] = {
        {"a letter the input takes: the window level sees it", XK_x, {AW_NOTHING}},
        {"Tab the input refuses, moving the focus on: used up", XK_Tab, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(answersTo(c.key), c.answers);
    }
    EXPECT_EQ(fieldText(), "x");
}

TEST_P(TwoWindows, ABlockedWindowTakesNoKeysItsBindingsIncluded)
{
    static int hooked, selectHooked;
    hooked = selectHooked = 0;
    keyclass *keys = second->Keyclass();
    keys->SendHookTo(XK_h, 0, [](XEvent *, unsigned long, char *, intptr_t) { hooked++; }, 0);
    keys->SendHookSelectTo(XK_s, 0, &beta, [](XEvent *, unsigned long, char *, intptr_t) { return ++selectHooked; }, 0);
    // Each binding acts while the window is not blocked.
    const struct {
        const char *what;
        KeySym key;
        Ids reported;
        int hooks, selectHooks;
    } keysOfTheWindow[] = {
        {"a hook", XK_h, {}, 1, 0},
        {"a hook that selects", XK_s, {BETA}, 0, 1},
        {"a button's shortcut", XK_c, {CLOSE}, 0, 0},
        {"Tab", XK_Tab, {}, 0, 0},
        {"Return", XK_Return, {}, 0, 0},
    };
    auto typeAll = [&](bool blocked) {
        for (const auto &k : keysOfTheWindow) {
            SCOPED_TRACE(k.what);
            hooked = selectHooked = 0;
            if (keyactive)
                keyactive->DeactivateKey();
            Ids reported = typeOver(second, &beta, k.key, {});
            EXPECT_EQ(reported, blocked ? Ids{} : k.reported);
            EXPECT_EQ(hooked, blocked ? 0 : k.hooks);
            EXPECT_EQ(selectHooked, blocked ? 0 : k.selectHooks);
            if (blocked) {
                EXPECT_EQ(keyactive, nullptr) << "a gadget took the keys";
            }
        }
    };
    {
        SCOPED_TRACE("blocked");
        // The keys are the second window's when it is blocked.
        EXPECT_EQ(typeOver(second, &beta, XK_z, {}), Ids{});
        second->Block(0);
        typeAll(true);
        // Nor do its bindings act when a program hands them a key itself.
        XEvent ev = {};
        ev.xkey.type = KeyPress;
        ev.xkey.display = d;
        ev.xkey.window = second->window();
        char text[] = "h";
        EXPECT_EQ(KeyHandler(second, &ev, XK_h, text), 0);
        EXPECT_EQ(hooked, 0);
    }
    {
        SCOPED_TRACE("unblocked");
        second->Unblock(0);
        typeAll(false);
    }
}

TEST_P(TwoWindows, ABlockTakesTheKeysFromAHoveredInputAtOnceAndGivesThemBack)
{
    const struct {
        const char *what;
        std::function<void()> block, unblock;
    } ways[] = {
        {"its window blocked", [&] { second->Block(0); }, [&] { second->Unblock(0); }},
        {"the input blocked", [&] { field.Block(0); }, [&] { field.Unblock(0); }},
    };
    std::string text;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        EXPECT_EQ(typeOver(second, &field, XK_x, {}), Ids{});
        text += "x";
        ASSERT_EQ(fieldText(), text) << "the pointer resting on the input gives it the keys";
        way.block();
        EXPECT_FALSE(inputHasKeys()) << "the blocked input kept the keys";
        for (KeySym key : {XK_z, XK_k})
            kt_test::type(d, key);
        EXPECT_EQ(served(), Ids{});
        EXPECT_EQ(fieldText(), text) << "the blocked input took keys";
        way.unblock();
        for (KeySym key : {XK_y, XK_c})
            kt_test::type(d, key);
        EXPECT_EQ(served(), Ids{}) << "the keys went to the window's shortcuts";
        text += "yc";
        EXPECT_EQ(fieldText(), text) << "the input did not get its keys back";
        // The pointer leaves the input, to rest on it anew in the next way.
        EXPECT_TRUE(kt_test::restPointerOn(second->window(), &beta, [] { served(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, TwoWindows, kt_test::everyManager(), kt_test::managerName);

TEST_P(TwoWindows, AKeyTypedOverABlockedWindowReachesOnlyTheModalWindowBlockingIt)
{
    const struct {
        const char *what;
        std::function<void()> block, unblock;
        const char *reached;    // what "y" typed over the first window adds to the second's input
    } ways[] = {
        {"the first blocked for itself", [&] { first->Block(0); }, [&] { first->Unblock(0); }, ""},
        {"the second modal, blocking the first", [&] { second->BlockExcept(0); }, [&] { second->UnblockExcept(0); },
         "y"},
    };
    std::string text;
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        EXPECT_EQ(typeOver(second, &field, XK_x, {}), Ids{});
        text += "x";
        way.block();
        EXPECT_EQ(typeOver(first, &quit, XK_y, {}), Ids{});
        text += way.reached;
        EXPECT_EQ(fieldText(), text);
        EXPECT_EQ(typeOver(second, &beta, XK_z, {}), Ids{});
        text += "z";
        EXPECT_EQ(fieldText(), text) << "the input kept the keys";
        way.unblock();
    }
}

TEST_P(TwoWindows, KeysComeBackToTheInputThatHadThemHoweverTheFocusLeavesAndReturns)
{
    using kt_test::Manager;
    Display *other = kt_test::openDisplay();
    ASSERT_NE(other, nullptr);
    const Window elsewhere = XCreateSimpleWindow(other, DefaultRootWindow(other), 700, 500, 200, 100, 0, 0, 0);
    XMapWindow(other, elsewhere);
    XSync(other, False);
    ASSERT_TRUE(kt_test::waitUntil([&] {
        served();
        return shown(d, elsewhere);
    }));
    auto hasFocus = [&](Window w) {
        Window focus;
        int revert;
        XGetInputFocus(d, &focus, &revert);
        return focus == w;
    };
    // Another client moves the focus, as a pager or a command line tool
    // does, and as a window manager does for the user.
    auto focusBy = [&](Window w) {
        XSetInputFocus(other, w, RevertToParent, CurrentTime);
        XSync(other, False);
    };
    // The pointer leaves the program's windows for the other client's.
    auto pointerAway = [&] {
        const kt_test::Box box = kt_test::rootBox(d, elsewhere);
        kt_test::movePointer(d, box.x + box.w / 2, box.y + box.h / 2);
        served();
    };
    auto focusedBy = [&](const std::function<void()> &give, Window w) {
        give();
        EXPECT_TRUE(kt_test::waitUntil([&] {
            served();
            return hasFocus(w);
        })) << "the focus never got there";
    };
    const Manager none = Manager::none, twm = Manager::twm, clicks = Manager::clickToFocus;
    const struct {
        const char *away;
        std::vector<Manager> under;
        std::function<void()> leave, back;
    } ways[] = {
        {"to another client's window and back", {none, twm, clicks},
         [&] { focusedBy([&] { focusBy(elsewhere); }, elsewhere); },
         [&] { focusedBy([&] { focusBy(second->window()); }, second->window()); }},
        {"to another client's window, then to the root, the pointer coming in", {none},
         [&] {
             focusedBy([&] { focusBy(elsewhere); }, elsewhere);
             pointerAway();
         },
         [&] { focusedBy([&] { focusBy(DefaultRootWindow(d)); }, DefaultRootWindow(d)); }},
        {"to another client's window, then to the manager's frame, the pointer coming in", {twm, clicks},
         [&] {
             focusedBy([&] { focusBy(elsewhere); }, elsewhere);
             pointerAway();
         },
         [&] {
             const Window frame = kt_test::topLevel(d, second->window());
             focusedBy([&] { focusBy(frame); }, frame);
         }},
        {"by title bars, to another client's window and back", {clicks},
         [&] { focusedBy([&] { EXPECT_TRUE(kt_test::clickTitleBar(d, elsewhere)); }, elsewhere); },
         [&] { focusedBy([&] { EXPECT_TRUE(kt_test::clickTitleBar(d, second->window())); }, second->window()); }},
        {"by the manager's activation, to another client's window and back", {clicks},
         [&] { focusedBy([&] { kt_test::activateWindow(d, elsewhere); }, elsewhere); },
         [&] { focusedBy([&] { kt_test::activateWindow(d, second->window()); }, second->window()); }},
        {"to the other window of the program and back by title bars", {clicks},
         [&] { focusedBy([&] { EXPECT_TRUE(kt_test::clickTitleBar(d, first->window())); }, first->window()); },
         [&] { focusedBy([&] { EXPECT_TRUE(kt_test::clickTitleBar(d, second->window())); }, second->window()); }},
        {"to a keyboard grab of another client and back", {none, twm, clicks},
         [&] {
             EXPECT_EQ(XGrabKeyboard(other, elsewhere, False, GrabModeAsync, GrabModeAsync, CurrentTime),
                       GrabSuccess);
             XSync(other, False);
             served();
         },
         [&] {
             XUngrabKeyboard(other, CurrentTime);
             XSync(other, False);
             served();
         }},
    };
    for (const auto &way : ways) {
        if (std::find(way.under.begin(), way.under.end(), GetParam()) == way.under.end())
            continue;
        SCOPED_TRACE(way.away);
        field.Default("");
        EXPECT_TRUE(giveKeys(d, second->window(), [] { served(); }));
        EXPECT_TRUE(kt_test::restPointerOn(second->window(), &field, [] { served(); }));
        kt_test::click(d, Button1);
        ASSERT_TRUE(kt_test::typeText(d, "ab"));
        EXPECT_EQ(served(), Ids{});
        ASSERT_EQ(fieldText(), "ab");
        way.leave();
        way.back();
        // Over the Close button, whose shortcut is "c", not over the input.
        EXPECT_TRUE(kt_test::restPointerOn(second->window(), &beta, [] { served(); }));
        ASSERT_TRUE(kt_test::typeText(d, "cd"));
        EXPECT_EQ(served(), Ids{}) << "a key pressed a button";
        EXPECT_EQ(fieldText(), "abcd");
    }
    XDestroyWindow(other, elsewhere);
    XCloseDisplay(other);
}
