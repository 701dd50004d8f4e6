/* The message box: its buttons from the label string, the answers of
 * clicks, keys and close requests, the fonts and the logo, where it is
 * shown, window alerts, and the blocking of the other application windows
 * with every way out, nested boxes and a parent that goes away included. */
#include <gtest/gtest.h>

#include "dialogs/easy_dialog_p.h"

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/easy_dialog.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/group.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/win_list.h>
#include "kt_test.h"
#include "gadget/labels_internal.h"
#include "gadget/limits_internal.h"
#include "message_shown.h"
#include "menu/appwindow_internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Step = std::function<void(easy_dialog *)>;

constexpr int kMainButton = 50;

// Fixture with a program and one main window, each window holding a single button. Each box a test
// shows is handed to the next scripted step, inside Start, so the steps act on the box while it
// waits for its answer.
class MessageBoxTest : public ::testing::Test {
protected:
    // The program comes before any window, and every font slot is set to "fixed" so that the
    // layout does not depend on the fonts a server happens to have. The observer captures this
    // fixture; it is installed last, after the main window exists.
    void SetUp() override
    {
        kt_test::displayName();
        program = new KTprogram("demo", 0);
        for (char *font : defaults.font)
            strcpy(font, "fixed");
        main = openWindow("main");
        mainButton = windowButtons[0].get();
        d = main->display();
        kt_internal::setMessageBoxObserver([this](easy_dialog *box) {
            // Inside the lambda the assertion only returns from the observer. The test fails, but
            // the box gets no action and next is not advanced.
            ASSERT_LT(next, steps.size()) << "a message box nobody expected";
            steps[next++](box);
        });
    }
    // The observer is removed before the windows are closed. Windows are closed and deleted before
    // the program they were made under; the buttons and groups in the vectors are destroyed
    // afterwards, with the fixture's members.
    void TearDown() override
    {
        kt_internal::setMessageBoxObserver(nullptr);
        for (appwindow *w : windows) {
            w->Close();
            delete w;
        }
        delete program;
    }

    // A window with one button, identifier kMainButton.  `type` names it
    // again, after the application window's own type name.
    appwindow *openWindow(const char *name, const char *type = nullptr)
    {
        // The window only refers to the button and group made below. The vectors own them, so they
        // outlive the window until the fixture is destroyed.
        appwindow *w = new appwindow(name);
        if (type) {
            w->Name(type);
            w->Name(name);
        }
        windows.push_back(w);
        // Init and Create are both expected to return 1; a window that fails either still stays in
        // windows, so TearDown closes and deletes it.
        EXPECT_EQ(w->Init(line.argc, line.argv.data()), 1);
        windowButtons.emplace_back(new button);
        button *b = windowButtons.back().get();
        b->Text("Main");
        b->ID(kMainButton);
        windowGroups.emplace_back(new group);
        group *content = windowGroups.back().get();
        content->Add(b);
        w->SetGroup(content);
        EXPECT_EQ(w->Create(), 1);
        // The sync puts the new window on the server before a test points at it or reads its
        // place.
        XSync(w->display(), False);
        return w;
    }

    // Runs the steps, one for each box shown, in the order the boxes come.
    void script(std::vector<Step> s)
    {
        // The steps are replaced and the counter reset, so each Start needs its own script call
        // first. Afterwards next tells how many boxes were seen.
        steps = std::move(s);
        next = 0;
    }

    static peasy_dialog *privateOf(easy_dialog *box) { return peasy_dialog::of(box); }
    // Gives 0 once the box is no longer shown, as the first box test checks after each Start.
    static Window boxWindow(easy_dialog *box) { return privateOf(box)->window.window(); }

    // n counts from 1, so n = 2 clicks buttons[1]; at() throws on a number past the last button.
    // The sync makes the pointer move only after the box's windows exist on the server.
    void clickButton(easy_dialog *box, int n)
    {
        XSync(d, False);
        kt_test::pointAtMiddle(privateOf(box)->buttons.at(n - 1).get());
        kt_test::click(d, Button1);
    }
    // The key with the box holding the keyboard focus, as a window manager
    // gives it to a new window.
    void key(easy_dialog *box, KeySym k)
    {
        // With RevertToPointerRoot, the focus falls back to the pointer's window once the box's
        // window is destroyed, instead of being left on no window.
        XSetInputFocus(d, boxWindow(box), RevertToPointerRoot, CurrentTime);
        kt_test::type(d, k);
    }
    // The close request of a window manager, from another client.
    void closeRequest(easy_dialog *box)
    {
        // A second connection makes the message come from another client, as a manager's would. A
        // window sent an event with NoEventMask delivers it to the client that made the window.
        // The sync gets the event to the server before the connection closes.
        Display *wm = kt_test::openDisplay();
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = boxWindow(box);
        ev.xclient.message_type = XInternAtom(wm, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(wm, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(wm, boxWindow(box), False, NoEventMask, &ev);
        XSync(wm, False);
        XCloseDisplay(wm);
    }
    bool blocked(appwindow *w) { return kt_internal::isBlocked(w); }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo"}};
    KTprogram *program = nullptr;
    appwindow *main = nullptr;
    Display *d = nullptr;
    std::vector<appwindow *> windows;
    // Groups go before the gadgets they hold.
    std::vector<std::unique_ptr<button>> windowButtons;
    std::vector<std::unique_ptr<group>> windowGroups;
    button *mainButton = nullptr;
    std::vector<Step> steps;
    // Index of the next step to run, which is also the count of boxes shown since the last script
    // call.
    size_t next = 0;
};

}  // namespace

// Each '|' ends a label, and the text after the last '|' adds one more only when it is not empty.
// For example, "A|B|" gives A and B, while "A||B" gives A, an empty label and B. An empty or null
// string still gives one empty button.
TEST(MessageBoxLabels, EveryBarEndsALabelAndANonEmptyTailMakesTheLast)
{
    struct Case {
        const char *labels;
        std::vector<std::string> buttons;
    } cases[] = {
        {"OK", {"OK"}},
        {"Yes|No", {"Yes", "No"}},
        {"A|B|", {"A", "B"}},
        {"A||B", {"A", "", "B"}},
        {"|", {""}},
        {"||", {"", ""}},
        {"", {""}},
        {nullptr, {""}},
        {"_Save over|Select _other|Leave", {"_Save over", "Select _other", "Leave"}},
    };
    // The labels string, or "(null)", is printed with a failure to show which case broke.
    for (const Case &c : cases)
        EXPECT_EQ(kt_internal::splitLabels(c.labels), c.buttons) << (c.labels ? c.labels : "(null)");
}

// Per the table, a click answers the clicked button's number from 1. With "Yes|No", Escape, Return
// and a close request all answer 2, the last button.
TEST_F(MessageBoxTest, ClicksKeysAndCloseRequestsAnswerTheButtonsNumber)
{
    struct Case {
        const char *options;    // null: as before; "(null)": a null string
        const char *action;
        int buttons;
        int answer;
    } cases[] = {
        {nullptr, "click 1", 1, 1},
        {nullptr, "Return", 1, 1},
        {"Yes|No|Maybe", "click 2", 3, 2},
        {"Yes|No|Maybe", "click 3", 3, 3},
        {"Yes|No", "Escape", 2, 2},
        {"Yes|No", "Return", 2, 2},
        {"Yes|No", "close", 2, 2},
        {"A|B|", "click 1", 2, 1},
        {"A||B", "click 2", 3, 2},
        {"", "click 1", 1, 1},          // one button without text
        {"(null)", "Return", 1, 1},     // back to the default
    };
    // One box for all: it can be started again and again.
    easy_dialog box;
    box.Text("Really?");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.options ? c.options : "(default)") + " " + c.action);
        // A case with null options keeps those of the case before, so the first two rows use the
        // box's default of one button. "(null)" passes a real null string, which has to give the
        // one button back.
        if (c.options)
            box.Options(strcmp(c.options, "(null)") == 0 ? nullptr : c.options);
        std::vector<std::string> labels;
        script({[&](easy_dialog *b) {
            EXPECT_EQ(b, &box);
            for (auto &shown : privateOf(b)->buttons)
                labels.push_back(shown->gg_win() ? "shown" : "not shown");
            std::string action = c.action;
            // rfind at position 0 tests for the prefix only. substr(6) skips "click ", so "click
            // 3" clicks button 3.
            if (action.rfind("click ", 0) == 0)
                clickButton(b, std::stoi(action.substr(6)));
            else if (action == "Escape")
                key(b, XK_Escape);
            else if (action == "Return")
                key(b, XK_Return);
            else
                closeRequest(b);
        }});
        EXPECT_EQ(box.Start(main), c.answer);
        // Exactly one step ran, so Start showed exactly one box.
        EXPECT_EQ(next, 1u);
        EXPECT_EQ(labels, std::vector<std::string>(c.buttons, "shown"));
        EXPECT_TRUE(privateOf(&box)->buttons.empty()) << "the buttons live only while the box is shown";
        EXPECT_EQ(boxWindow(&box), 0u) << "the window lives only while the box is shown";
    }
}

TEST_F(MessageBoxTest, TheBoxIsTransientForItsParentAndCentredOnIt)
{
    // Each start centres the box again: the place the last one was left
    // at does not count.
    const kt_test::Box places[] = {{100, 80, 600, 400}, {400, 300, 500, 300}};
    // The same box is started at both parent places to show that each Start centres it anew.
    easy_dialog box;
    box.Text("Centred");
    for (const kt_test::Box &place : places) {
        // The sync puts the parent's new geometry on the server before the box reads it for
        // centring.
        main->Move(place.x, place.y, place.w, place.h);
        XSync(d, False);
        Window transientFor = 0;
        kt_test::Box parentBox, shown;
        script({[&](easy_dialog *b) {
            // Read while the box is shown, because its window is gone once Start returns.
            XGetTransientForHint(d, boxWindow(b), &transientFor);
            parentBox = kt_test::rootBox(d, main->window());
            shown = kt_test::rootBox(d, boxWindow(b));
            key(b, XK_Escape);
        }});
        // The box has its default single button, so Escape answers 1.
        EXPECT_EQ(box.Start(main), 1);
        // For the first place the parent's centre is near (100 + 600/2, 80 + 400/2) = (400, 280);
        // for the second, near (650, 450).
        EXPECT_EQ(transientFor, main->window());
        // Within the two windows' one-pixel borders.
        EXPECT_NEAR(shown.x + shown.w / 2, parentBox.x + parentBox.w / 2, 2) << place.x;
        EXPECT_NEAR(shown.y + shown.h / 2, parentBox.y + parentBox.h / 2, 2) << place.y;
    }
}

TEST_F(MessageBoxTest, ShortMessagesUseTheBigFontLongerOnesTheGadgetFont)
{
    // Font slot 5 is the one for short messages, and slot 1 the one for longer messages and the
    // buttons in that case. The table puts the switch between 100 and 101 bytes: up to 100 the
    // characters measure 9 pixels, from 101 on they measure 6.
    strcpy(defaults.font[5], "9x15");
    strcpy(defaults.font[1], "6x13");
    struct Case {
        size_t length;
        int charWidth;
    } cases[] = {{1, 9}, {100, 9}, {101, 6}, {400, 6}};
    for (const Case &c : cases) {
        easy_dialog box;
        box.Options("Yes|No");
        box.Text(std::string(c.length, 'm').c_str());
        int messageWidth = 0, buttonWidth = 0;
        script({[&](easy_dialog *b) {
            messageWidth = privateOf(b)->message.gg_font()->max_bounds.width;
            buttonWidth = privateOf(b)->buttons[0]->gg_font()->max_bounds.width;
            key(b, XK_Escape);
        }});
        EXPECT_EQ(box.Start(main), 2);
        EXPECT_EQ(messageWidth, c.charWidth) << c.length << " bytes";
        EXPECT_EQ(buttonWidth, c.charWidth) << c.length << " bytes";
    }
}

// A message and a button label longer than the server takes in one request:
// the box shows the message's start and answers.
TEST_F(MessageBoxTest, AMessageLongerThanOneRequestShowsItsStart)
{
    // 300000 letters cycling from a to z. The labels make the first button that same text, so both
    // a long message and a long label have to be laid out.
    std::string message;
    for (int i = 0; i < 300000; i++)
        message += static_cast<char>('a' + i % 26);
    const std::string labels = message + "|No";
    easy_dialog box;
    box.Options(labels.c_str());
    box.Text(message.c_str());
    bool shown = false;
    script({[&](easy_dialog *b) {
        text &m = privateOf(b)->message;
        // Polls, draining events each time, until some pixel in a strip 12 pixels wide at the
        // message's left edge has the text colour, which shows the start of the message was drawn.
        shown = kt_test::waitUntil([&] {
            kt_test::drain();
            for (unsigned long p : kt_test::pixels(d, m.gg_win(), 0, 0, 12, m.gg_height()))
                if (p == m.col_text())
                    return true;
            return false;
        });
        key(b, XK_Escape);
    }});
    EXPECT_EQ(box.Start(main), 2);
    EXPECT_TRUE(shown);
}

TEST_F(MessageBoxTest, TheLogoStandsLeftOfTheMessage)
{
    // A built-in picture, expected to be shown as the still image.
    gfx_arrow arrow;
    struct Case {
        gfx_object *logo;
        const char *shown;      // "anim", "image" or "none"
    } cases[] = {
        {nullptr, "none"},
        {reinterpret_cast<gfx_object *>(1), "anim"},
        {&arrow, "image"},
    };
    easy_dialog box;
    box.Text("With a logo");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        // The box is reused, so each case's Logo replaces the last one; a null logo is expected to
        // show none.
        box.Logo(c.logo);
        std::string shown = "none";
        int logoRight = 0, messageLeft = 0;
        script({[&](easy_dialog *b) {
            peasy_dialog *p = privateOf(b);
            gadget *logo = nullptr;
            // The animated logo lives behind a pointer that may be empty, so it is checked before
            // the still image gadget.
            if (p->animlogo && p->animlogo->gg_win()) {
                shown = "anim";
                logo = p->animlogo.get();
            } else if (p->logoimage.gg_win()) {
                shown = "image";
                logo = &p->logoimage;
            }
            if (logo) {
                logoRight = kt_test::rootBox(d, logo->gg_win()).x + logo->gg_width();
                messageLeft = kt_test::rootBox(d, p->message.gg_win()).x;
            }
            key(b, XK_Escape);
        }});
        EXPECT_EQ(box.Start(main), 1);
        EXPECT_EQ(shown, c.shown);
        // With no logo both values stay 0, so this check holds trivially in that case.
        EXPECT_LE(logoRight, messageLeft);
        EXPECT_FALSE(privateOf(&box)->animlogo) << "the animated logo is made for one start";
    }
}

// The message reads label markup but for the underscore; a backslash
// before any character shows that character as it is.
TEST_F(MessageBoxTest, TheMessageReadsLabelMarkupAndABackslashShowsAnyCharacterAsItIs)
{
    // Per the table, "{...}" tags vanish and an underscore stays as written. A backslash shows the
    // next character literally and a trailing lone backslash is dropped; a bare newline starts a
    // new line, while a backslash before it keeps the newline inside one line. An unclosed '{'
    // hides the rest, and literalLabel turns any text into one that is shown exactly as written.
    struct Case {
        std::string written;
        std::vector<std::string> shown;
    } cases[] = {
        {"back\\slash a_b{FONT_BIG}big{/FONT} x{b}y", {"backslash a_bbig xy"}},
        {"back\\\\slash a\\_b\\{FONT_BIG\\}big\\{/FONT\\} x\\{b\\}y",
         {"back\\slash a_b{FONT_BIG}big{/FONT} x{b}y"}},
        {"a_\\{b\\}\\\\c", {"a_{b}\\c"}},
        {"two\nlines", {"two", "lines"}},
        {"one\\\nline", {"one\nline"}},
        {"unclosed {tag hides", {"unclosed "}},
        {"end\\", {"end"}},
        {kt_internal::literalLabel("a_{b}\\c\\_}{\n"), {"a_{b}\\c\\_}{\n"}},
    };
    easy_dialog box;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        box.Text(c.written.c_str());
        bool shows = false;
        script({[&](easy_dialog *b) {
            shows = dialogtest::messageShows(b, c.shown);
            key(b, XK_Escape);
        }});
        EXPECT_EQ(box.Start(main), 1);
        EXPECT_TRUE(shows);
    }
}

TEST_F(MessageBoxTest, WindowAlertsShowTheirTextAsWrittenAndAnswerTheChosenButton)
{
    std::string message;
    script({[&](easy_dialog *b) {
        message = privateOf(b)->messagetext;
        clickButton(b, 2);
    }});
    // The format comes first and the button labels second. "copy %s %n" is only a %s argument, so
    // its percent signs appear as text, while the format's "%%" becomes one '%'. The click picks
    // button 2, "Stop".
    EXPECT_EQ(main->Alert("%s: %d%% done", "Go on|Stop|Wait", "copy %s %n", 50), 2);
    EXPECT_EQ(message, "copy %s %n: 50% done");
}

// Three windows are open: main and second are free before the box, and third is already blocked by
// the application itself.
TEST_F(MessageBoxTest, OtherWindowsAreBlockedWhileTheBoxIsShownAndGivenBackAfter)
{
    appwindow *second = openWindow("second");
    appwindow *third = openWindow("third");
    third->Block(0);        // the application's own blocking stays
    bool mainBlocked = false, secondBlocked = false;
    // The -1 makes the empty-vector check fail should the step never run.
    std::vector<int> reportedMeanwhile{-1};
    script({[&](easy_dialog *b) {
        mainBlocked = blocked(main);
        secondBlocked = blocked(second);
        // A click on a blocked window's button reports nothing.
        XSync(d, False);
        kt_test::pointAtMiddle(mainButton);
        kt_test::click(d, Button1);
        reportedMeanwhile = kt_test::drain();
        key(b, XK_Escape);
    }});
    easy_dialog box;
    box.Options("Yes|No");
    // Two buttons, so Escape answers 2.
    EXPECT_EQ(box.Start(main), 2);
    EXPECT_TRUE(mainBlocked);
    EXPECT_TRUE(secondBlocked);
    EXPECT_EQ(reportedMeanwhile, std::vector<int>{});
    EXPECT_FALSE(blocked(main));
    EXPECT_FALSE(blocked(second));
    EXPECT_TRUE(blocked(third)) << "the box gives back only what it blocked";
    third->Unblock(0);
    // The main window takes input again.
    XSync(d, False);
    kt_test::pointAtMiddle(mainButton);
    kt_test::click(d, Button1);
    int result = 0;
    // TickEvent is polled until it reports a gadget, which has to be the main window's button,
    // proving the click now reaches it.
    EXPECT_TRUE(kt_test::waitUntil([&] { return (result = appwindow::TickEvent()) == 1; }));
    EXPECT_EQ(appwindow::ID(), kMainButton);
}

namespace {

// Runs when the usable window's button is chosen while the box waits.
std::function<void()> paletteChosen;

}  // namespace

TEST_F(MessageBoxTest, AWindowThatStaysUsableReportsNoAnswerToTheBox)
{
    // Named with the type "menubarwindow", this window is expected to stay usable while the box is
    // shown.
    appwindow *palette = openWindow("palette", "menubarwindow");
    button *paletteButton = windowButtons.back().get();
    palette->Move(900, 700);          // clear of the box over the main window
    bool paletteBlocked = true;
    Window shown = 0;
    easy_dialog box;
    // Its button reports to the box's loop, which goes on waiting: only then
    // does the box's own button get its click.
    paletteChosen = [&] { clickButton(&box, 1); };
    paletteButton->Callback([](gadget *, int) { paletteChosen(); });
    // The step only clicks the palette; the box's own button is clicked later, from the palette's
    // callback, which has to run while Start is still waiting.
    script({[&](easy_dialog *b) {
        paletteBlocked = blocked(palette);
        shown = boxWindow(b);
        XSync(d, False);
        kt_test::pointAtMiddle(paletteButton);
        kt_test::click(d, Button1);
    }});
    // Should the click never reach the palette, the box is closed instead
    // of waiting for ever.
    std::atomic<bool> answered{false};
    // The thread waits for the answer or a timeout. On timeout, if the box's window was recorded,
    // a delete message from another client ends the wait.
    std::thread watchdog([&] {
        if (!kt_test::waitUntil([&] { return answered.load(); }) && shown) {
            Display *wm = kt_test::openDisplay();
            XEvent ev;
            memset(&ev, 0, sizeof ev);
            ev.xclient.type = ClientMessage;
            ev.xclient.window = shown;
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = static_cast<long>(XInternAtom(wm, "WM_DELETE_WINDOW", False));
            XSendEvent(wm, shown, False, NoEventMask, &ev);
            XCloseDisplay(wm);
        }
    });
    box.Options("Yes|No");
    const int answer = box.Start(main);
    // Set before joining, so that a watchdog still waiting returns without sending anything.
    answered = true;
    watchdog.join();
    // The global otherwise keeps a lambda that refers to this test's box, which is about to be
    // destroyed.
    paletteChosen = nullptr;
    EXPECT_EQ(answer, 1) << "the palette's button is no button of the box";
    EXPECT_FALSE(paletteBlocked);
}

// The first step runs for the outer box and starts the inner box from the outer box's own window;
// the second step runs for the inner box while the first step is still inside inner.Start.
TEST_F(MessageBoxTest, ABoxOpenedFromABoxGivesBackOnlyWhatItBlocked)
{
    easy_dialog outer, inner;
    outer.Options("Outer 1|Outer 2");
    inner.Options("Inner 1|Inner 2|Inner 3");
    bool outerBlockedByInner = false, outerFreeAfterInner = false, mainBlockedAfterInner = false;
    int innerAnswer = 0;
    script({
        [&](easy_dialog *b) {
            appwindow *outerWindow = &privateOf(b)->window;
            // The inner box answers 3 through the second step before this call returns; only then
            // does the outer box get its click.
            innerAnswer = inner.Start(outerWindow);
            outerFreeAfterInner = !blocked(outerWindow);
            mainBlockedAfterInner = blocked(main);
            clickButton(b, 1);
        },
        [&](easy_dialog *b) {
            outerBlockedByInner = blocked(&privateOf(&outer)->window);
            clickButton(b, 3);
        },
    });
    EXPECT_EQ(outer.Start(main), 1);
    EXPECT_EQ(innerAnswer, 3);
    EXPECT_TRUE(outerBlockedByInner);
    EXPECT_TRUE(outerFreeAfterInner);
    EXPECT_TRUE(mainBlockedAfterInner) << "the outer box still holds the main window";
    EXPECT_FALSE(blocked(main));
}

TEST_F(MessageBoxTest, AParentThatGoesAwayWhileTheBoxIsShownEndsUnblocked)
{
    // Opened once, outside the loop, and checked after each case to show that the box gave it back
    // whatever happened to the parent.
    appwindow *second = openWindow("second");
    struct Case {
        const char *how;
    } cases[] = {{"closed by the application"}, {"deleted by the application"}, {"destroyed by another client"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        appwindow *parent = openWindow("parent");
        kt_test::StderrCapture errors;      // a destroyed window's pointer cannot be reset
        script({[&](easy_dialog *b) {
            if (strcmp(c.how, "closed by the application") == 0) {
                parent->Close();
            } else if (strcmp(c.how, "deleted by the application") == 0) {
                // Removed from the list so that TearDown does not close and delete it a second
                // time. The pointer is nulled so the check after Start skips the deleted window.
                windows.erase(std::find(windows.begin(), windows.end(), parent));
                delete parent;
                parent = nullptr;
            } else {
                Display *other = kt_test::openDisplay();
                // The parent's window goes away on the server while the application's object for
                // it still exists.
                XDestroyWindow(other, parent->window());
                XSync(other, False);
                XCloseDisplay(other);
            }
            key(b, XK_Escape);
        }});
        easy_dialog box;
        box.Options("Yes|No");
        // Escape still answers 2, the last of two buttons, whichever way the parent went.
        EXPECT_EQ(box.Start(parent), 2);
        errors.text();
        if (parent) {
            EXPECT_FALSE(blocked(parent));
        }
        EXPECT_FALSE(blocked(second));
        EXPECT_FALSE(blocked(main));
    }
}

// Another client destroys the box's own window: nothing can answer any
// more, so the box ends as a close request would, and gives back what it
// blocked.
TEST_F(MessageBoxTest, ABoxWhoseWindowAnotherClientDestroysEndsUnblocked)
{
    appwindow *second = openWindow("second");
    script({[&](easy_dialog *b) {
        Display *other = kt_test::openDisplay();
        XDestroyWindow(other, boxWindow(b));
        XSync(other, False);
        XCloseDisplay(other);
    }});
    kt_test::StderrCapture errors;
    easy_dialog box;
    box.Options("Yes|No");
    // With its window gone the box answers 2, the number a close request gives with two buttons.
    EXPECT_EQ(box.Start(main), 2);
    errors.text();
    EXPECT_FALSE(blocked(second));
    EXPECT_FALSE(blocked(main));
}

namespace {

// A message box over a window in the screen's lower right corner, with or
// without a window manager.
class MessageBoxOnScreen : public kt_test::ManagerTest {
protected:
    // The base setup may skip the test, when its window manager is missing, and then nothing is
    // opened.
    void SetUp() override
    {
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        program = std::make_unique<KTprogram>("demo", 0);
        for (char *font : defaults.font)
            strcpy(font, "fixed");
        main = std::make_unique<appwindow>("main");
        ASSERT_EQ(main->Init(line.argc, line.argv.data()), 1);
        mainButton.Text("Main");
        content.Add(mainButton);
        main->SetGroup(content);
        ASSERT_EQ(main->Create(), 1);
        d = main->display();
        // screenw and screenh, filled here, bound the checks made by onScreen.
        DisplaySize(d, screenw, screenh);
        // With the window near the lower right corner, a box centred on it would reach past the
        // right and bottom edges, unless it is moved back onto the screen. On a 1920 by 1080
        // screen the window goes to (1760, 960).
        main->Move(screenw - 160, screenh - 120);
    }
    // The main window is destroyed before the program, the reverse of their creation. The button
    // and group, as members, go after both.
    void TearDown() override
    {
        kt_internal::setMessageBoxObserver(nullptr);
        main.reset();
        program.reset();
    }
    // Whether the window lies on the screen whole.
    bool onScreen(Window w)
    {
        // On a 1920-pixel-wide screen, a box at x 1800 and 200 wide ends at 2000 and does not
        // count as on the screen.
        const kt_test::Box b = kt_test::rootBox(d, w);
        return b.x >= 0 && b.y >= 0 && b.x + b.w <= screenw && b.y + b.h <= screenh;
    }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo"}};
    std::unique_ptr<KTprogram> program;
    button mainButton;
    group content;
    std::unique_ptr<appwindow> main;
    Display *d = nullptr;
    int screenw = 0, screenh = 0;
};

// Appends whole pieces until the length is reached, then cuts the string to it.
// repeated("file_name.", 255) takes 26 pieces, 260 characters, and keeps 255; a length of 0 gives
// an empty string.
std::string repeated(const std::string &piece, size_t length)
{
    std::string out;
    while (out.size() < length)
        out += piece;
    out.resize(length);
    return out;
}

}  // namespace

// A message too wide or too tall for the screen is broken and cut so that
// the box, all its buttons and the message's lines are on the screen.
TEST_P(MessageBoxOnScreen, TheBoxAndItsButtonsStayOnTheScreenWhateverTheMessage)
{
    // How many letters W, or lines of one, in `font` measure a screen past
    // the largest width or height a layout limit holds.
    auto pastTheLimits = [&](const char *font, int letter) {
        // A nonzero letter measures the width of one W; zero measures one line's height, ascent
        // plus descent. The division rounds down and the added one puts the count's total measure
        // just past the limit plus a screen.
        XFontStruct *f = XLoadQueryFont(d, font);
        const int w = letter ? XTextWidth(f, "W", 1) : f->ascent + f->descent;
        XFreeFont(d, f);
        return size_t((kt_internal::kUnlimited + (letter ? screenw : screenh)) / w + 1);
    };
    // Each "W\n" pair holds two characters, so twice the count of lines as a length gives exactly
    // that many lines.
    struct Case {
        const char *what;
        std::string message;
        const char *font;
    } cases[] = {
        {"a file name of 255 characters", "Really delete file\n\n'" + repeated("file_name.", 255) + "' ?", "fixed"},
        {"a long sentence", repeated("a quick brown fox jumps over the lazy dog ", 2000), "fixed"},
        {"300000 characters without a space", repeated("abcdefghijklmnopqrstuvwxyz", 300000), "fixed"},
        {"many short lines", repeated("line\n", 2000), "fixed"},
        {"2000000 wide letters", std::string(2000000, 'W'), "10x20"},
        {"a line just wider than the layout holds", std::string(pastTheLimits("fixed", 1), 'W'), "fixed"},
        {"more lines than the layout holds", repeated("W\n", 2 * pastTheLimits("fixed", 0)), "fixed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every font slot gets the case's font before the box is built, so the box's message and
        // buttons are both measured in it.
        for (char *font : defaults.font)
            strcpy(font, c.font);
        easy_dialog box;
        box.Options("Delete|Keep|Cancel");
        box.Text(c.message.c_str());
        bool shown = false, boxOnScreen = false, messageDrawn = false;
        std::vector<bool> buttonsOnScreen;
        // A fresh observer for each case, capturing this case's result variables.
        kt_internal::setMessageBoxObserver([&](easy_dialog *b) {
            peasy_dialog *p = peasy_dialog::of(b);
            // A manager may frame and place the box after it is mapped, so both conditions are
            // polled with events drained.
            shown = kt_test::waitUntil([&] {
                kt_test::drain();
                return this->shown(d, p->window.window());
            });
            boxOnScreen = kt_test::waitUntil([&] {
                kt_test::drain();
                return onScreen(p->window.window());
            });
            for (const std::unique_ptr<button> &k : p->buttons)
                buttonsOnScreen.push_back(onScreen(k->gg_win()));
            // Lines wider than the message are never drawn at all.
            text &m = p->message;
            messageDrawn = kt_test::waitUntil([&] {
                kt_test::drain();
                for (unsigned long px : kt_test::pixels(d, m.gg_win(), 0, 0, m.gg_width(), m.gg_height()))
                    if (px == m.col_text())
                        return true;
                return false;
            });
            // The close request answers 3, the last of the three buttons.
            kt_internal::sendCloseRequest(&p->window);
        });
        EXPECT_EQ(box.Start(main.get()), 3);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(boxOnScreen);
        EXPECT_EQ(buttonsOnScreen, std::vector<bool>(3, true));
        EXPECT_TRUE(messageDrawn);
    }
}

// One instance of the suite for each manager that kt_test::everyManager lists, named by
// kt_test::managerName.
INSTANTIATE_TEST_SUITE_P(WindowManager, MessageBoxOnScreen, kt_test::everyManager(), kt_test::managerName);
