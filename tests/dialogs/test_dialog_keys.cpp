/* The standard dialogs take their keys as they open, without a click: the
 * message box wherever the pointer rests (it blocks the program's other
 * windows), the about box and the settings dialog with the pointer in them,
 * though the keys were the main window's until then, and again after the
 * main window took them back.  Every case runs with twm on the test's
 * server, which leaves the keyboard with the pointer, with a manager that
 * gives it to the window clicked (on whose title bar the user clicks to
 * type in a window) and with no window manager at all. */
#include <gtest/gtest.h>

#include "dialogs/about_dialog_p.h"
#include "dialogs/deferred_delete_p.h"
#include "dialogs/easy_dialog_p.h"
#include "dialogs/setup_dialog_p.h"

#include <ketrel/KTprogram.h>
#include <ketrel/about_dialog.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/easy_dialog.h>
#include <ketrel/group.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/menu.h>
#include "kt_test.h"
#include "menu/appwindow_internal.h"

#include <X11/keysym.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

enum { ABOUT = 1 };

using Ids = std::vector<int>;

const unsigned long kAlt = XK_Alt_L;

class Filler : public gadget {
public:
    void GSetLimits() override
    {
        minwidth = 400;
        minheight = 240;
        gadget::GSetLimits();
    }
};

// The program's window has a menu bar (whose help menu opens the settings
// dialog with F12) and a button that opens the about box.
class DialogKeys : public kt_test::ManagerTest {
protected:
    void SetUp() override
    {
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        for (char *font : defaults.font)
            strcpy(font, "fixed");
        program = new KTprogram("demo", 0);
        main = new appwindow("main");
        ASSERT_EQ(main->Init(line.argc, line.argv.data()), 1);
        d = main->display();
        about.Text("_About");
        about.ID(ABOUT);
        content.Vert();
        content.Add(about);
        content.Add(filler);
        bar.AddMenu("File");
        bar.Add("Quit", "q", 99);
        main->SetMenu(bar);
        main->SetGroup(content);
        ASSERT_EQ(main->Create(), 1);
        ASSERT_TRUE(serveUntil([&] { return shown(d, main->window()); }));
    }
    void TearDown() override
    {
        kt_internal::setMessageBoxObserver(nullptr);
        if (about_dialog *open = kt_internal::openAboutDialog())
            delete open;
        delete FindObject(".setup_dialog");
        kt_internal::deletePendingNow();
        if (main) {
            main->Close();
            delete main;
        }
        delete program;
    }

    // One pass of the program's loop; an identifier it reports goes to
    // `reported`.
    void serveOnce()
    {
        if (appwindow::TickEvent() == AW_SELECTED)
            reported.push_back(appwindow::ID());
    }
    // The program's loop until `done` holds.
    bool serveUntil(const std::function<bool()> &done)
    {
        return kt_test::waitUntil([&] {
            serveOnce();
            return done();
        });
    }

    // The pointer rests on `over`, in `window`; no click.
    void rest(Xwindows *window, gadget *over)
    {
        EXPECT_TRUE(kt_test::restPointerOn(window->window(), over, [this] { serveOnce(); }))
            << "the pointer never rested on the gadget";
    }

    // The keyboard to `window` as the user gives it (see the top), and the
    // pointer on `over` there.
    void restWithKeys(Xwindows *window, gadget *over)
    {
        EXPECT_TRUE(giveKeys(d, window->window(), [this] { serveOnce(); })) << "the window never got the keyboard";
        rest(window, over);
    }

    // The key typed with the pointer on the main window's About button.
    void typeInMain(KeySym key)
    {
        restWithKeys(main, &about);
        kt_test::type(d, key);
    }

    // A click on the main window's About button, which takes the keys
    // there; the loop reports the button.
    void clickInMain()
    {
        rest(main, &about);
        // The loop takes a queued EnterNotify and then a queued press before
        // older events: a LeaveNotify of the button still queued from when
        // the dialog opened over it would be served after the press, and the
        // release would then end outside.  Every crossing is served first.
        kt_test::serveWith([this] { serveOnce(); });
        kt_test::click(d, Button1);
        EXPECT_TRUE(serveUntil([&] { return !reported.empty(); }));
        EXPECT_EQ(reported, Ids{ABOUT});
        reported.clear();
    }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo", "-geometry", "+40+60"}};
    KTprogram *program = nullptr;
    appwindow *main = nullptr;
    Display *d = nullptr;
    // The group goes before what it holds.
    button about;
    Filler filler;
    group content;
    menu bar;
    Ids reported;
};

}  // namespace

TEST_P(DialogKeys, TheMessageBoxTakesItsKeysWhereverThePointerRests)
{
    struct Case {
        bool pointerInBox;      // else on the main window, which the box blocks
        KeySym key;
        int answer;
    } cases[] = {
        {false, XK_Return, 3}, {false, XK_Escape, 3}, {false, XK_s, 1},
        {true, XK_d, 2},       {true, XK_Return, 3},  {true, XK_Escape, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pointerInBox ? "in the box, " : "in the main window, ") + XKeysymToString(c.key));
        easy_dialog box;
        box.Text("Save the changes?");
        box.Options("_Save|_Discard|Cancel");
        kt_internal::setMessageBoxObserver([&](easy_dialog *shownBox) {
            peasy_dialog *p = peasy_dialog::of(shownBox);
            ASSERT_TRUE(kt_test::waitUntil([&] { return shown(d, p->window.window()); }));
            rest(c.pointerInBox ? static_cast<Xwindows *>(&p->window) : main,
                 c.pointerInBox ? static_cast<gadget *>(&p->message) : &about);
            kt_test::type(d, c.key);
            // Queued behind the key: a box that ignores the key still ends,
            // as if closed.
            kt_internal::sendCloseRequest(&p->window);
        });
        int answer = box.Start(main);
        EXPECT_EQ(peasy_dialog::of(&box)->window.CloseMe(), 0) << "the key did not answer";
        EXPECT_EQ(answer, c.answer);
        kt_internal::setMessageBoxObserver(nullptr);
    }
    EXPECT_EQ(reported, Ids{});
}

TEST_P(DialogKeys, TheAboutBoxTakesItsKeys)
{
    struct Case {
        KeySym key;
        bool mainFirst;         // the main window took the keys after the box opened
    } cases[] = {{XK_Return, false}, {XK_Escape, false}, {XK_o, false}, {XK_o, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(XKeysymToString(c.key)) + (c.mainFirst ? " after a click in the main window" : ""));
        // Opened by its button's shortcut, which leaves the main window's
        // keys with the button.
        typeInMain(XK_a);
        ASSERT_TRUE(serveUntil([&] { return !reported.empty(); }));
        EXPECT_EQ(reported, Ids{ABOUT});
        reported.clear();
        about_dialog *dialog = new about_dialog(0);
        ASSERT_EQ(dialog->Start(main), 1);
        pabout_dialog *p = pabout_dialog::of(dialog);
        ASSERT_TRUE(serveUntil([&] { return shown(d, p->window->window()); }));
        if (c.mainFirst)
            clickInMain();
        restWithKeys(p->window, p->allcard);
        kt_test::type(d, c.key);
        ASSERT_TRUE(serveUntil([] { return kt_internal::openAboutDialog() == nullptr; })) << "the box stays open";
        EXPECT_EQ(reported, Ids{});
        EXPECT_EQ(main->CloseMe(), 0);
    }
}

TEST_P(DialogKeys, TheSettingsDialogTakesItsKeys)
{
    std::ofstream(home.path() + "/.Ketrel") << "doubleclickdelay=222\n";
    struct Case {
        KeySym key;
        std::vector<unsigned long> modifiers;
        bool mainFirst;         // the main window took the keys after the dialog opened
        const char *status;     // shown afterwards; null: the dialog closed
    } cases[] = {
        {XK_Escape, {}, false, nullptr},
        {XK_c, {}, false, nullptr},
        {XK_Return, {}, false, nullptr},
        {XK_s, {}, false, "Saved Ketrel_demo"},
        {XK_4, {kAlt}, false, "Loaded Ketrel"},        // a shortcut of its menu
        {XK_c, {}, true, nullptr},
        {XK_4, {kAlt}, true, "Loaded Ketrel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(XKeysymToString(c.key)) + (c.mainFirst ? " after a click in the main window" : ""));
        // The help menu's shortcut, typed in the main window.
        typeInMain(XK_F12);
        setup_dialog *dialog = nullptr;
        ASSERT_TRUE(serveUntil([&] {
            dialog = dynamic_cast<setup_dialog *>(FindObject(".setup_dialog"));
            return dialog && psetup_dialog::of(dialog)->window && shown(d, psetup_dialog::of(dialog)->window->window());
        }));
        psetup_dialog *p = psetup_dialog::of(dialog);
        if (c.mainFirst)
            clickInMain();
        restWithKeys(p->window, &p->w->but_status);
        kt_test::type(d, c.key, c.modifiers);
        if (c.status) {
            EXPECT_TRUE(serveUntil([&] { return p->status == c.status; })) << p->status;
            kt_test::type(d, XK_Escape);
        }
        ASSERT_TRUE(serveUntil([] { return FindObject(".setup_dialog") == nullptr; })) << "the dialog stays open";
        EXPECT_EQ(reported, Ids{});
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, DialogKeys, kt_test::everyManager(), kt_test::managerName);
