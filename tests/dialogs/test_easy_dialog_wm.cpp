/* The message box under real window managers (twm, which leaves the
 * keyboard with the pointer, and a manager that gives it to the window
 * clicked or opened): whichever way it was opened, its keys work at once,
 * also when it answers the manager's own close key, whose keyboard grab is
 * still held while the box opens.  Skipped under a manager that is not
 * installed. */
#include <gtest/gtest.h>

#include "dialogs/easy_dialog_p.h"

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/easy_dialog.h>
#include <ketrel/group.h>
#include <ketrel/ketrel_config.h>
#include "kt_test.h"
#include "menu/appwindow_internal.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int kMainButton = 50;
constexpr KeySym kCloseKey = XK_F9;

// The manager closes the window that has the keyboard with F9, as a
// user's configuration binds a key to it.
std::string closeKeyConfig(kt_test::Manager kind)
{
    return kind == kt_test::Manager::twm ? "\"F9\" = : window : f.delete\n" : "KeyWinClose=\"F9\"\n";
}

// Closes the box if it is still open at the deadline, so that a box that
// ignores its keys fails the test instead of hanging it.
class Watchdog {
public:
    explicit Watchdog(Window box) : thread([this, box] { run(box); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_one();
        thread.join();
    }
    bool fired() const { return barked; }

private:
    void run(Window box)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, std::chrono::milliseconds(kt_test::kWaitMs), [this] { return done; }))
            return;
        barked = true;
        Display *d = kt_test::openDisplay();
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = box;
        ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        XSendEvent(d, box, False, NoEventMask, &ev);
        XCloseDisplay(d);
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    bool barked = false;
    std::thread thread;
};

class MessageBoxUnderWM : public ::testing::TestWithParam<kt_test::Manager> {
protected:
    void SetUp() override
    {
        wm.reset(new kt_test::WindowManager(GetParam(), closeKeyConfig(GetParam())));
        if (!wm->running())
            GTEST_SKIP() << kt_test::nameOf(GetParam()) << " is not installed";
        program = new KTprogram("demo", 0);
        for (char *font : defaults.font)
            strcpy(font, "fixed");
        main = new appwindow("main");
        ASSERT_EQ(main->Init(line.argc, line.argv.data()), 1);
        mainButton.Text("Main");
        mainButton.ID(kMainButton);
        content.Add(mainButton);
        main->SetGroup(content);
        ASSERT_EQ(main->Create(), 1);
        obs = kt_test::openDisplay();
        ASSERT_NE(obs, nullptr);
        current = this;
        main->Callback(+[](appwindow *) { current->ask(); });
        kt_internal::setMessageBoxObserver([this](easy_dialog *box) { answerBox(box); });
        // Managed, shown, and the keyboard's: the pointer rests in a corner of
        // the window that the box, centred on it, leaves free.
        ASSERT_TRUE(kt_test::waitUntil([&] {
            drain();
            return kt_test::topLevel(obs, main->window()) != main->window() && kt_test::mapped(obs, main->window());
        }));
        kt_test::Box shown = kt_test::rootBox(obs, main->window());
        kt_test::movePointer(obs, shown.x + 5, shown.y + 5);
        ASSERT_TRUE(kt_test::waitUntil([&] {
            drain();
            return keysReachMain();
        }));
    }
    void TearDown() override
    {
        kt_internal::setMessageBoxObserver(nullptr);
        if (main) {
            main->Close();
            delete main;
        }
        if (obs)
            XCloseDisplay(obs);
        delete program;
        wm.reset();
    }

    // The keyboard goes to the main window: the manager gave it the focus,
    // or it leaves the focus with the pointer, which rests in the window.
    bool keysReachMain()
    {
        Window focus, root, child;
        int revert, rx, ry, x, y;
        unsigned buttons;
        XGetInputFocus(obs, &focus, &revert);
        if (focus == main->window())
            return true;
        kt_test::Box shown = kt_test::rootBox(obs, main->window());
        return focus == PointerRoot && XQueryPointer(obs, main->window(), &root, &child, &rx, &ry, &x, &y, &buttons) &&
               x >= 0 && y >= 0 && x < shown.w && y < shown.h;
    }
    void drain()
    {
        while (appwindow::UpdateEvent() != 3)
            ;
    }

    // The message box a careful application shows before it closes.
    void ask()
    {
        easy_dialog box;
        box.Text("Save the changes?");
        box.Options("_Save|_Discard|Cancel");
        answer = box.Start(main);
    }
    // The user lets go of the manager's key and answers with the key under
    // test as soon as the box shows: the manager frames and maps it on its
    // own, and only a shown box has keys.
    void answerBox(easy_dialog *box)
    {
        Window shown = peasy_dialog::of(box)->window.window();
        watchdog.reset(new Watchdog(shown));
        if (holdingCloseKey) {
            kt_test::releaseKey(obs, kCloseKey);
            holdingCloseKey = false;
        }
        ASSERT_TRUE(kt_test::waitUntil([&] { return kt_test::mapped(obs, shown); }));
        kt_test::type(obs, pressed);
    }

    // Serves the application's loop until the box has answered.
    bool serveUntilAnswered()
    {
        return kt_test::waitUntil([&] {
            int result = appwindow::UpdateEvent();
            if (result == 1 && appwindow::ID() == kMainButton)
                ask();
            return answer != 0;
        });
    }

    static MessageBoxUnderWM *current;
    std::unique_ptr<kt_test::WindowManager> wm;
    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo", "-geometry", "400x300+100+100"}};
    KTprogram *program = nullptr;
    appwindow *main = nullptr;
    // The group goes before the button it holds.
    button mainButton;
    group content;
    Display *obs = nullptr;
    KeySym pressed = 0;
    bool holdingCloseKey = false;
    int answer = 0;
    std::unique_ptr<Watchdog> watchdog;
};

MessageBoxUnderWM *MessageBoxUnderWM::current = nullptr;

}  // namespace

TEST_P(MessageBoxUnderWM, TakesItsKeysAtOnceHoweverItWasOpened)
{
    struct Case {
        const char *opened;     // "manager's key", "button" or "close request"
        KeySym key;
        int answer;
    } cases[] = {
        {"manager's key", XK_s, 1},
        {"manager's key", XK_d, 2},
        {"manager's key", XK_Escape, 3},
        {"button", XK_d, 2},
        {"button", XK_Escape, 3},
        {"close request", XK_s, 1},
        {"close request", XK_Escape, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.opened) + ", key " + XKeysymToString(c.key));
        pressed = c.key;
        answer = 0;
        const std::string opened = c.opened;
        if (opened == "manager's key") {
            // Held down: the manager's grab lasts until the user lets go,
            // which is after the box opened.
            holdingCloseKey = true;
            kt_test::pressKey(obs, kCloseKey);
        } else if (opened == "button") {
            kt_test::Box b = kt_test::rootBox(obs, mainButton.gg_win());
            kt_test::movePointer(obs, b.x + b.w / 2, b.y + b.h / 2);
            // The last box's frame, centred over the button, goes when the
            // manager gets round to it: a click before that is the frame's.
            ASSERT_TRUE(kt_test::waitUntil([&] {
                drain();
                return kt_test::windowUnderPointer(obs) == mainButton.gg_win();
            }));
            kt_test::click(obs, Button1);
        } else {
            kt_internal::sendCloseRequest(main);
        }
        ASSERT_TRUE(serveUntilAnswered());
        ASSERT_TRUE(watchdog);
        EXPECT_FALSE(watchdog->fired()) << "the box did not take the key";
        EXPECT_EQ(answer, c.answer);
        watchdog.reset();
        EXPECT_FALSE(holdingCloseKey);
        // Back where the next case starts: the pointer in the window's
        // corner, the keyboard's input going to the window.
        kt_test::Box shown = kt_test::rootBox(obs, main->window());
        kt_test::movePointer(obs, shown.x + 5, shown.y + 5);
        ASSERT_TRUE(kt_test::waitUntil([&] {
            drain();
            return keysReachMain();
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, MessageBoxUnderWM,
                         ::testing::Values(kt_test::Manager::twm, kt_test::Manager::clickToFocus),
                         kt_test::managerName);
