/* A window that another client destroys, under the window managers of the
 * tests and with none: it is closed as a close request closes it, whatever the controls
 * inside it, a message box asked in its close callback, or a message box
 * or file dialog open over it; nothing more is sent about the windows the
 * server no longer has, and the window opens again. */
#include <gtest/gtest.h>

#include "dialogs/easy_dialog_p.h"
#include "dialogs/file_dialog_p.h"

#include <ketrel/KTprogram.h>
#include <ketrel/anim.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/easy_dialog.h>
#include <ketrel/file_dialog.h>
#include <ketrel/group.h>
#include <ketrel/input.h>
#include "kt_test.h"
#include "window_tests.h"
#include "menu/appwindow_internal.h"
#include <ketrel/menu.h>
#include <ketrel/output.h>
#include <ketrel/xclock.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using dialogtest::EveryCompoundControl;
using dialogtest::destroyFromAnotherClient;

namespace {

enum { OK = 7 };

// Closes the window it is the close callback of, as examples/help_window.cpp
// does, and counts its calls.
class Closer : public callable {
public:
    void closing(callable *, appwindow *window)
    {
        calls++;
        window->Close();
    }
    int calls = 0;
};

// A main window and a second one that another client destroys, under the
// window managers of the tests and with none.
class DestroyedWindow : public dialogtest::TwoWindows {
protected:
    void SetUp() override
    {
        TwoWindows::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        second->InitSize(600, 100, 0);
        ok.Text("_Ok");
        ok.ID(OK);
        more.Text("_More");
    }
    void TearDown() override
    {
        kt_internal::setMessageBoxObserver(nullptr);
        kt_internal::setFileDialogObserver(nullptr);
        TwoWindows::TearDown();
    }

    using TwoWindows::openSecond;
    // The second window opened, as help_window's Help opens it: the groups
    // filled and handed over anew each time; its extra group shown.
    bool openSecond()
    {
        secondRow.Add(ok);
        extraRow.Add(more);
        return openSecond(secondRow, nullptr, &extraRow) && kt_test::waitUntil([&] {
                   appwindow::UpdateEvent();
                   return kt_test::mapped(d, more.gg_win());
               });
    }

    // The second window's close callback: `closer`'s, or none.
    void closeWith(Closer *closer)
    {
        if (closer)
            second->Callback(closer, &Closer::closing);
        else
            second->Callback(static_cast<void (*)(appwindow *)>(nullptr));
    }

    // What the application's loop answers until `done` holds.
    static std::vector<int> answersUntil(const std::function<bool(int)> &done)
    {
        std::vector<int> answers;
        kt_test::waitUntil([&] {
            int answer = appwindow::TickEvent();
            answers.push_back(answer);
            return done(answer);
        });
        return answers;
    }

    // The groups go before the gadgets they hold.
    button ok, more;
    group secondRow, extraRow;
};

// Counts the X errors reported in `text`.
long xErrors(const std::string &text)
{
    long count = 0;
    for (size_t at = text.find("X protocol error"); at != std::string::npos;
         at = text.find("X protocol error", at + 1))
        count++;
    return count;
}

}  // namespace

// However deep the windows inside the destroyed one lie (members of
// members, pages not shown), the program sends nothing about them once the
// news has arrived, not even when it closes the window; what it sent before
// fails unreported, as nothing could know better.  It goes on, and the
// window opens again, with each control, and closes cleanly.
TEST_P(DestroyedWindow, NoRequestNamesAWindowInsideItWhateverTheControls)
{
    // The first case of the program: its first opening is also the first
    // window the process loses, before it destroyed any of its own.
    EveryCompoundControl controls;
    for (int round = 0; round < 3; round++) {
        const bool destroyed = round < 2;
        SCOPED_TRACE(destroyed ? (round == 0 ? "destroyed" : "opened again and destroyed") : "closed as usual");
        controls.fill(home.path());
        ASSERT_TRUE(openSecond(controls.content, &controls.menubar));
        settle();
        ASSERT_GT(kt_test::windowsBelow(d, second->window()).size(), 100u);

        kt_test::StderrCapture errors;
        if (destroyed) {
            destroyFromAnotherClient(second->window());
            controls.status.Output("Before the news");
            XSync(d, False);
            answersUntil([](int answer) { return answer == AW_CLOSEREQUEST; });
            EXPECT_EQ(second->CloseMe(), -1);
            // The program goes on, and its loop ticks, while the window is
            // gone.
            controls.status.Output("Still running");
            controls.entry.Default("still typed");
            answersUntil([](int answer) { return answer == AW_IDLE; });
        }
        second->Close();
        settle();
        const std::string text = errors.text();
        EXPECT_EQ(xErrors(text), 0) << text;
        EXPECT_EQ(second->window(), 0u);
    }
}

// A window of thousands of windows, more than the program keeps the news
// of one by one: the members of controls among them go with it all the
// same, whichever the server names first.
TEST_P(DestroyedWindow, NoRequestNamesAWindowInsideItHoweverManyItHolds)
{
    // In rows, as a program lays many out: a few hundred windows side by
    // side cost the server a long time to map one by one.
    constexpr int kRows = 70, kPerRow = 60;
    std::vector<button> buttons(kRows * kPerRow);
    std::vector<group> rows(kRows);
    input first, last;
    group content;
    content.Add(first);
    for (int r = 0; r < kRows; r++) {
        rows[r].Horiz();
        for (int i = 0; i < kPerRow; i++)
            rows[r].Add(buttons[r * kPerRow + i]);
        content.Add(rows[r]);
    }
    content.Add(last);
    ASSERT_TRUE(openSecond(content, nullptr));
    settle();

    kt_test::StderrCapture errors;
    destroyFromAnotherClient(second->window());
    answersUntil([](int answer) { return answer == AW_CLOSEREQUEST; });
    second->Close();
    settle();
    const std::string text = errors.text();
    EXPECT_EQ(xErrors(text), 0) << text;
}

namespace {

// A modal dialog shown over a window.
struct Dialog {
    const char *name;
    // Runs the dialog over `parent` until it is answered; whether it was
    // cancelled.
    std::function<bool(appwindow *parent, const std::string &dir)> run;
};

// The pointer on `g` once the dialog's window is on the screen (a window
// manager may place it first).
void pointInDialog(Window dialog, gadget *g)
{
    ASSERT_TRUE(kt_test::waitUntil([&] {
        kt_test::drain();
        return kt_test::mapped(g->display(), dialog);
    }));
    ASSERT_TRUE(kt_test::restPointerOn(dialog, g, [] { kt_test::drain(); }));
}

// Once the dialog waits, with the pointer on it, another client destroys
// the window under it; the user then cancels with Escape, which reaches the
// dialog after the news.
void cancelAfterItsParentIsDestroyed(Window dialog, gadget *under, Window parent)
{
    pointInDialog(dialog, under);
    destroyFromAnotherClient(parent);
    kt_test::type(under->display(), XK_Escape);
}

const Dialog kDialogs[] = {
    {"message box",
     [](appwindow *parent, const std::string &) {
         kt_internal::setMessageBoxObserver([parent](easy_dialog *box) {
             peasy_dialog *p = peasy_dialog::of(box);
             cancelAfterItsParentIsDestroyed(p->window.window(), p->buttons.at(1).get(), parent->window());
         });
         const bool cancelled = parent->Alert("%s", "_Ok|_Cancel", "Go on?") == 2;
         kt_internal::setMessageBoxObserver(nullptr);
         return cancelled;
     }},
    {"file dialog",
     [](appwindow *parent, const std::string &dir) {
         bool first = true;
         kt_internal::setFileDialogObserver([parent, &first](file_dialog *dialog) {
             pfile_dialog *p = pfile_dialog::of(dialog);
             if (first)
                 cancelAfterItsParentIsDestroyed(p->window.window(), &p->cancelbutton, parent->window());
             first = false;
         });
         file_dialog files;
         files.SetDir(dir.c_str());
         const bool cancelled = !files.Start(parent);
         kt_internal::setFileDialogObserver(nullptr);
         return cancelled;
     }},
    // The file dialog asks whether to replace a file; the user leaves.
    {"message box asked by a file dialog",
     [](appwindow *parent, const std::string &dir) {
         if (FILE *f = fopen((dir + "/exists").c_str(), "w"))
             fclose(f);
         bool first = true;
         kt_internal::setFileDialogObserver([parent, &first](file_dialog *dialog) {
             pfile_dialog *p = pfile_dialog::of(dialog);
             if (first) {
                 pointInDialog(p->window.window(), &p->okbutton);
                 kt_test::click(parent->display(), Button1);
             }
             first = false;
         });
         kt_internal::setMessageBoxObserver([parent](easy_dialog *box) {
             peasy_dialog *p = peasy_dialog::of(box);
             cancelAfterItsParentIsDestroyed(p->window.window(), p->buttons.at(1).get(), parent->window());
         });
         file_dialog files;
         files.SaveMode();
         files.SetDir(dir.c_str());
         files.SetFile("exists");
         const bool cancelled = !files.Start(parent);
         kt_internal::setFileDialogObserver(nullptr);
         kt_internal::setMessageBoxObserver(nullptr);
         return cancelled;
     }},
};

}  // namespace

// Another client destroys a window while a message box or a file dialog
// waits over it, or a message box that a file dialog asked.  The dialog's
// loop hears the window's close request, which is not the dialog's: once
// the user has answered the dialog, the application's loop reports it (or
// the window's close callback has run, once), and nothing more is sent
// about the window.
TEST_P(DestroyedWindow, ACloseRequestMetUnderADialogReachesTheApplicationOnceItReturns)
{
    for (const Dialog &dialog : kDialogs) {
        for (bool withCallback : {false, true}) {
            SCOPED_TRACE(std::string(dialog.name) + (withCallback ? ", with a close callback" : ""));
            Closer closer;
            closeWith(withCallback ? &closer : nullptr);
            ASSERT_TRUE(openSecond());
            settle();

            kt_test::StderrCapture errors;
            EXPECT_TRUE(dialog.run(second.get(), home.path())) << "cancelled";
            const std::vector<int> answers = answersUntil([](int answer) { return answer == AW_IDLE; });
            EXPECT_EQ(std::count(answers.begin(), answers.end(), AW_CLOSEREQUEST), withCallback ? 0 : 1);
            EXPECT_EQ(closer.calls, withCallback ? 1 : 0);
            EXPECT_EQ(second->CloseMe(), -1);
            second->Close();
            settle();
            const std::string text = errors.text();
            EXPECT_EQ(xErrors(text), 0) << text;
        }
    }
}

// A destroyed window is closed as a close request closes it: by its close
// callback, which runs once, or by the application after the loop answered
// AW_CLOSEREQUEST.  Closing what the server no longer has makes no X error,
// and the window opens again and takes input.
TEST_P(DestroyedWindow, IsClosedLikeACloseRequestWithoutXErrorsAndOpensAgain)
{
    for (bool withCallback : {true, false}) {
        SCOPED_TRACE(withCallback ? "with a close callback" : "without a close callback");
        Closer closer;
        closeWith(withCallback ? &closer : nullptr);
        ASSERT_TRUE(openSecond());
        settle();

        kt_test::StderrCapture errors;
        destroyFromAnotherClient(second->window());
        std::vector<int> answers;
        if (withCallback) {
            answers = answersUntil([&](int) { return closer.calls > 0; });
        } else {
            answers = answersUntil([](int answer) { return answer == AW_CLOSEREQUEST; });
            EXPECT_EQ(second->CloseMe(), -1);
            EXPECT_EQ(first->CloseMe(), 0);
            second->Close();
        }
        settle();
        answers.push_back(appwindow::UpdateEvent());
        const std::string text = errors.text();
        EXPECT_EQ(text.find("X protocol error"), std::string::npos) << text;
        EXPECT_EQ(std::count(answers.begin(), answers.end(), AW_CLOSEREQUEST), withCallback ? 0 : 1);
        EXPECT_EQ(closer.calls, withCallback ? 1 : 0);
        EXPECT_EQ(second->window(), 0u);

        ASSERT_TRUE(openSecond()) << "the window opens again";
        ASSERT_TRUE(kt_test::restPointerOn(second->window(), &ok, [] { appwindow::UpdateEvent(); }));
        kt_test::click(d, 1);
        EXPECT_EQ(answersUntil([](int answer) { return answer == AW_SELECTED; }).back(), AW_SELECTED);
        EXPECT_EQ(appwindow::ID(), OK);
        second->Close();
        settle();
    }
}

namespace {

// Asks before the program ends, as examples/menu_window.cpp does, in the
// close callback of the window it asks over.
class Asker : public callable {
public:
    void asking(callable *, appwindow *window)
    {
        calls++;
        answer = window->Alert("%s", "_Quit|_Cancel", "Really quit?");
    }
    int calls = 0, answer = 0;
};

}  // namespace

// A window with a ticking clock and logo, destroyed by another client,
// asks "Quit?" in its close callback; the user cancels and the program goes
// on.  Neither the message box's blocking nor the clock's seconds nor the
// logo's frames nor a new text for an output field send anything about the
// windows the server no longer has:
// every such request would come back as an X error.  Closed and created
// again, the window shows its logo and clock again.
TEST_P(DestroyedWindow, NothingOfItsTreeIsSentAboutItsWindowsWhileTheProgramGoesOn)
{
    xclock clock;
    clock.Seconds();
    ketrelanim logo;
    output status;
    Asker asker;
    second->Callback(&asker, &Asker::asking);
    // The user clicks Cancel once the box is there (a window manager may
    // place it first).
    kt_internal::setMessageBoxObserver([&](easy_dialog *box) {
        peasy_dialog *p = peasy_dialog::of(box);
        pointInDialog(p->window.window(), p->buttons.at(1).get());
        kt_test::click(d, Button1);
    });
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "first opening" : "opened again");
        secondRow.Add(clock);
        secondRow.Add(logo);
        secondRow.Add(status);
        ASSERT_TRUE(openSecond());
        settle();
        ASSERT_NE(clock.gg_win(), 0u);
        ASSERT_NE(logo.gg_win(), 0u);

        // Until the news arrives, what the ticks draw meets a window that
        // is gone: the news is handled before any tick.
        kt_test::StderrCapture errors;
        const Window destroyed = second->window();
        destroyFromAnotherClient(destroyed);
        XEvent news;
        ASSERT_TRUE(kt_test::waitUntil([&] { return XCheckTypedWindowEvent(d, destroyed, DestroyNotify, &news); }));
        EXPECT_EQ(first->HandleEvent(&news), AWH_NOTHING);
        EXPECT_EQ(asker.calls, round + 1);
        EXPECT_EQ(asker.answer, 2) << "cancelled";
        // The program goes on, telling its state as it did, while the
        // clock sees two new seconds, the logo many ticks.
        status.Output("Still running");
        const std::time_t from = std::time(nullptr);
        answersUntil([&](int) { return std::time(nullptr) >= from + 2; });
        settle();
        const std::string text = errors.text();
        EXPECT_EQ(text.find("X protocol error"), std::string::npos) << text;
        EXPECT_EQ(logo.gg_win(), 0u) << "the logo's window went with the window";
        EXPECT_FALSE(kt_internal::isBlocked(first.get())) << "the message box gave the first window back";
        second->Close();
        settle();
    }
    kt_internal::setMessageBoxObserver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, DestroyedWindow, kt_test::everyManager(), kt_test::managerName);
