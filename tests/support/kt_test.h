/* Test support: a private Xvfb per test program, a temporary HOME, stderr
 * capture, real input through XTest, pixels and windows read back from the
 * server, and serving the library's events without depending on how fast
 * the machine is: every wait is for a condition, with a deadline. */
#ifndef KT_TEST_H
#define KT_TEST_H

// GoogleTest first: Xlib's macros (None, Bool, Status) clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class gadget;

namespace kt_test {

// A private Xvfb of its own for the object's lifetime: no TCP, no reset,
// found through -displayfd.  `screen` is Xvfb's WxHxD, `extra` further
// arguments (for example {"-cc", "2"} for a StaticColor default visual),
// `fontpath` the font directories (default: the bitmap directories).
class XServer {
public:
    explicit XServer(const std::string &screen = "1280x1024x24", const std::vector<std::string> &extra = {},
                     const std::string &fontpath = "");
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    const std::string &name() const { return display; }   // empty when it did not start

private:
    std::string display;
    int pid = -1;
    int owner = -1;     // the process that started the server
};

// The bitmap font directories that exist here, comma-separated.
std::string bitmapFontPath();

// The private X server of this test program, started on first use with
// -displayfd, no TCP, a 24-bit screen and the bitmap font directories only,
// so that font metrics are the same on every machine.  It ends with the
// test program.  DISPLAY is set to it.
const char *displayName();

// A new connection to the private server (close it with XCloseDisplay).
Display *openDisplay();

// The cases of a test program run one after another in one process, on one
// private server.  Before each, the program's main puts back what a process
// of its own would find: the configuration record as compiled, empty
// resource databases (no geometry or value an earlier case stored), no
// last press (that a press could make a double click with), no obsolete
// call warned about yet and, on a library connection that stays open, no X
// error of an earlier request; and on the server, if it runs, no key or button
// held down, the pointer in the middle of the screen, the input focus
// following it, and the root window's properties as the server started.
// A case that needs a process of its own runs its body in runInChild or as
// a death test.
void startAfresh();

// Points HOME at a fresh temporary directory for the object's lifetime.
class TempHome {
public:
    TempHome();
    ~TempHome();
    const std::string &path() const { return dir; }

private:
    std::string dir;
    std::string oldHome;
    bool hadHome;
};

// The window managers the tests run under: none; twm, which leaves the
// keyboard with the pointer; and IceWM, which gives it to the window the
// user clicks (on its frame or inside it) or the manager activates, a new
// window among them, and keeps it there, moving it with XSetInputFocus as
// the managers of common desktops do.
enum class Manager { none, twm, clickToFocus };

// A window manager on the private server for the object's lifetime,
// configured by files of its own alone (no user or system file takes
// part).  The constructor returns once the manager redirects the root's
// children; running() is false when it is not installed or did not take
// the screen.
class WindowManager {
public:
    // The manager as the suite runs it, its configuration followed by the
    // lines of `config` (in the manager's own syntax): twm placing windows
    // at random; IceWM without a task bar or anything else of its own on
    // the screen, on one workspace.  Manager::none starts nothing and never
    // runs.
    explicit WindowManager(Manager kind, const std::string &config = "");
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    bool running() const { return pid > 0 && ready; }
    Manager kind() const { return which; }

private:
    void startTwm(const std::string &config);
    void startIcewm(const std::string &config);
    void start(const std::vector<std::string> &argv, const std::vector<std::string> &environment);
    bool writeConfig(const std::string &name, const std::string &text);

    Manager which;
    int pid = -1;
    bool ready = false;
    std::string configDir;
};

// A test that runs under each manager of Manager (instantiate it with
// everyManager() and name the runs with managerName); a run under a manager
// that is not installed is skipped.  The keyboard starts with the pointer,
// as the server has it by default; the click-to-focus manager then gives it
// to the windows it maps.
class ManagerTest : public ::testing::TestWithParam<Manager> {
protected:
    void SetUp() override;
    // Mapped, and framed when a window manager runs.
    bool shown(Display *d, Window w) const;
    // Gives the keyboard to the top-level window `top` as this run's user
    // does: under the click-to-focus manager a click on the title bar of
    // its frame (raised first), unless it has the keyboard already, and
    // then `serve` until the server has the focus there; under the others
    // nothing, as the keyboard follows the pointer into the window.  False
    // when the focus never got there.
    bool giveKeys(Display *d, Window top, const std::function<void()> &serve);

    std::unique_ptr<WindowManager> wm;
};
inline auto everyManager() { return ::testing::Values(Manager::none, Manager::twm, Manager::clickToFocus); }
std::string managerName(const ::testing::TestParamInfo<Manager> &run);
std::string nameOf(Manager kind);
// How GoogleTest shows a run's manager.
void PrintTo(Manager kind, std::ostream *out);

// Rests the pointer on the middle of g, raising the top-level window `top`
// first when another window covers g there (the windows of a test may
// overlap), and calls `serve` until the server has it there; no click.
// False when it never gets there.
bool restPointerOn(Window top, gadget *g, const std::function<void()> &serve);

// Redirects standard error into a file until text() is called.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    std::string text();     // stops capturing, returns what was written

private:
    void restore();
    int savedFd;
    std::string file;
    std::string captured;
};

// How long a wait for something the test caused may take before it counts
// as never: far beyond any machine's slowness, so only a fault reaches it.
constexpr int kWaitMs = 20000;

// The same for work that moves megabytes through the server (long
// selection answers): seconds on an idle machine, minutes on a loaded one.
// A wait returns as soon as its condition holds, so this costs nothing
// while all is well.  Test programs that use it get a longer CTest timeout
// (tests/CMakeLists.txt).
constexpr int kLongWaitMs = 300000;

// Polls `condition` until it holds or `timeoutMs` milliseconds passed.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kWaitMs);

/* ---- real input through the XTest extension ----
 * On connection `d`, synced: when these return, the server has produced
 * every event the input causes, so a drain() on the same connection finds
 * them all. */
void movePointer(Display *d, int x, int y);
void pressButton(Display *d, unsigned button);
void releaseButton(Display *d, unsigned button);
// Under the click-to-focus manager, a click in a window without the
// keyboard is let go only once the manager has given it the keyboard, as
// a hand is slower than that.
void click(Display *d, unsigned button);
// Two clicks in one batch: the server stamps them milliseconds apart,
// however loaded the machine is.
void doubleClick(Display *d, unsigned button);
// The window manager's delete message (WM_PROTOCOLS, WM_DELETE_WINDOW) to
// the top-level window w, as its close button sends it; synced.
void sendDeleteWindow(Display *d, Window w);
// The window manager's activation of the top-level window w, as a pager or
// a task bar asks for it (_NET_ACTIVE_WINDOW); synced.
void activateWindow(Display *d, Window w);
// A click on the title bar of the window manager's frame around the
// top-level window w, beside the frame's buttons; synced.  False, and no
// click, when w has no frame with a title bar or no part of it shows.
bool clickTitleBar(Display *d, Window w);
void pressKey(Display *d, unsigned long keysym);
void releaseKey(Display *d, unsigned long keysym);
// One key pressed and released with its modifier keys held around it.
void type(Display *d, unsigned long keysym, const std::vector<unsigned long> &modifiers = {});
// Printable Latin-1 text, key by key, with Shift held for a character
// that the server's keyboard gives only with it; false, and nothing more
// typed, at a character that no key gives.
bool typeText(Display *d, const std::string &text);
// The pointer to (x, y) inside the gadget's window.
void pointAt(gadget *g, int x, int y);
// The pointer to the middle of the gadget's window, `dx` pixels right of it.
void pointAtMiddle(gadget *g, int dx = 0);

/* ---- serving the library ----
 * The loop ticks by the clock, so a test that counts on a number of ticks
 * calls ticks(); the others hand over the events their input caused with
 * drain() or serve(), or wait for what they check with serveUntil(). */

// Hands every event the server has produced for the requests made so far to
// the dispatcher (gadget::HandleEvent), and what the handling makes the
// server produce in turn, until a round trip brings nothing new.  No tick
// runs.  The identifiers reported, in order.  Proves that input had no
// effect, too: the server has processed it when drain() returns.
std::vector<int> drain();

// The same through the library's loop (gadget::UpdateEvent), which also
// runs a tick when one is due: for tests of the loop and of what it adds.
std::vector<int> serve();

// serve() through another entry of the loop, such as the application
// window's: `pass` serves what is queued once, without waiting.
void serveWith(const std::function<void()> &pass);

// One tick, as the loop gives it (gadget::HandleEvent without an event);
// what it returned.  ticks(n): n of them, what each returned.
int tick();
std::vector<int> ticks(int n);

// Ticks, each followed by a drain(), until `condition` holds: how many it
// took, or -1 when it still does not hold after `limit` ticks.
int ticksUntil(const std::function<bool()> &condition, int limit);

// Runs the library's loop (gadget::TickEvent, with its ticks) until
// `condition` holds or `timeoutMs` milliseconds passed: for what takes
// ticks or another client's answer.  Converts to whether it held.
struct Served {
    bool done = false;
    std::vector<int> ids;   // the identifiers the loop reported meanwhile
    explicit operator bool() const { return done; }
};
Served serveUntil(const std::function<bool()> &condition, int timeoutMs = kWaitMs);

/* ---- the server's view ---- */

// One pixel of a window (24-bit TrueColor: 0xRRGGBB), after a sync.
unsigned long pixel(Display *d, Window w, int x, int y);
unsigned long pixel(gadget *g, int x, int y);
// A rectangle of pixels, row by row.
std::vector<unsigned long> pixels(Display *d, Window w, int x, int y, int width, int height);

// The direct children of a window, bottom first.
std::vector<Window> children(Display *d, Window w);

// Every window below w on the server, depth first.
std::vector<Window> windowsBelow(Display *d, Window w);

// Root geometry of a window; all zero for none.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};
Box rootBox(Display *d, Window w);

// The child of the root that holds `w`: a window manager's frame, or `w`
// itself while it is not managed; 0 when the walk fails.
Window topLevel(Display *d, Window w);

// Whether the window is viewable.
bool mapped(Display *d, Window w);

// The innermost window the pointer is in.
Window windowUnderPointer(Display *d);

// The pointer as the screen shows it now (XFixes): width, height, hot spot
// and the pixels, to compare with another reading; empty when the server
// cannot tell.
std::vector<unsigned long> pointerImage(Display *d);

// The bells the server rings, heard on a connection of its own from the
// object's construction on.
class BellCounter {
public:
    BellCounter();
    ~BellCounter();
    BellCounter(const BellCounter &) = delete;
    BellCounter &operator=(const BellCounter &) = delete;
    // The bells rung so far by what `ringer` asked for: once the server
    // has taken its requests, a round trip of the listener brings the
    // notifications they caused.
    int rung(Display *ringer);

private:
    Display *listener;
    int xkbEvent = 0;
    int bells = 0;
};

// A command line that the library may shorten; args() shows what is left.
struct CommandLine {
    explicit CommandLine(std::vector<std::string> words);
    std::vector<std::string> args() const;

    std::vector<std::string> storage;
    std::vector<char *> argv;
    int argc;
};

std::string readFile(const std::string &path);

// Runs `body` in a forked child and returns its exit code.  A child that
// has not ended after `timeoutMs` milliseconds is killed: a hang becomes
// the result -1, as does an end by a signal.
int runInChild(const std::function<int()> &body, int timeoutMs = 30000);
// The same, with what the child writes to standard error put into `errors`.
int runInChild(const std::function<int()> &body, std::string &errors, int timeoutMs = 30000);

/* ---- another thread using Xlib beside the library ----
 * For a program whose threads Xlib locks for (XInitThreads, or an Xlib that
 * initialises them itself), run in a process of its own (testInChild): the
 * library keeps Xlib's spare queue nodes while another thread runs, and
 * the kernel may count a thread that has ended a moment longer, which
 * tests of the nodes given back after would see. */

// Runs `call` on this thread; when it is about to take d's lock for the
// `nth` time (LockDisplay, before it holds the lock), `meanwhile` first runs
// on another thread to its end.  Whether the call reached that lock.
bool atNthLock(Display *d, int nth, const std::function<void()> &call, const std::function<void()> &meanwhile);

// Another thread in `wait`, an Xlib call on d that waits for an event that
// nothing queued matches.  One at a time.
class XlibWaiter {
public:
    XlibWaiter(Display *d, std::function<void()> wait);
    ~XlibWaiter();
    XlibWaiter(const XlibWaiter &) = delete;
    XlibWaiter &operator=(const XlibWaiter &) = delete;
    // Whether the call has let go of d's lock to wait for the server; waits
    // for that with a deadline.
    bool waiting();
    // Whether the call has returned; waits for that with a deadline.
    bool returned();

private:
    Display *display;
    void (*unlock)(Display *);
    std::thread thread;
};

// How many nodes Xlib keeps on d's list of spare queue nodes.
int spareQueueNodes(Display *d);

// Runs a part of the current test in a forked child: a failure there, a
// crash, or a child not ended after `timeoutMs` milliseconds fails the test,
// with what the child wrote to standard error.
void testInChild(const std::function<void()> &body, int timeoutMs = 30000);

// Runs the program argv[0] with the arguments `argv` (environment
// inherited) and returns its exit code as runInChild does; what it writes
// to standard output is put into `output`.
int runProgram(const std::vector<std::string> &argv, std::string &output, int timeoutMs = 60000);

}  // namespace kt_test

#endif
