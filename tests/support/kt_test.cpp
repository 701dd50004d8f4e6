/* Test support: private Xvfb, temporary HOME, stderr capture, input,
 * serving the library's events, and reading back from the server. */
#include "kt_test.h"

#include "core/resource_internal.h"
#include "core/xerrors_internal.h"
#include "gadget/gadget_p.h"

#include <ketrel/Xdisplay.h>
#include <ketrel/gadget.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/win_list.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

// For the display's lock functions; last, because it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace kt_test {

std::string bitmapFontPath()
{
    std::string fontpath;
    for (const char *dir : {"/usr/share/fonts/X11/misc", "/usr/share/fonts/X11/75dpi", "/usr/share/fonts/X11/100dpi"}) {
        struct stat st;
        if (stat(dir, &st) == 0) {
            if (!fontpath.empty())
                fontpath += ",";
            fontpath += dir;
        }
    }
    return fontpath;
}

XServer::XServer(const std::string &screen, const std::vector<std::string> &extra, const std::string &fontpath)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                     "-noreset", "-screen", "0", screen,
                                     "-fp", fontpath.empty() ? bitmapFontPath() : fontpath};
    args.insert(args.end(), extra.begin(), extra.end());
    owner = getpid();
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    struct pollfd pfd = {fds[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&pfd, 1, 100) <= 0)
            continue;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty())
        display = ":" + number;
}

XServer::~XServer()
{
    // A forked child that ends through exit() (a death test, say) runs the
    // destructors of its copy too: only the process that started the
    // server stops it, or the tests after the child would find none.
    if (pid > 0 && getpid() == owner) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

namespace {

// The private server of this process once it runs, and the root window's
// properties it started with.
const XServer *privateServer = nullptr;
std::vector<Atom> freshRootProperties;

std::vector<Atom> rootProperties(Display *d)
{
    int n = 0;
    Atom *list = XListProperties(d, DefaultRootWindow(d), &n);
    std::vector<Atom> atoms(list, list + n);
    if (list)
        XFree(list);
    return atoms;
}

}  // namespace

const char *displayName()
{
    static XServer server;
    if (server.name().empty())
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    setenv("DISPLAY", server.name().c_str(), 1);
    if (!privateServer) {
        privateServer = &server;
        if (Display *d = XOpenDisplay(server.name().c_str())) {
            freshRootProperties = rootProperties(d);
            XCloseDisplay(d);
        }
    }
    return server.name().c_str();
}

Display *openDisplay() { return XOpenDisplay(displayName()); }

namespace {

// The server as it started, for what one case may leave there: keys and
// buttons a failed case never released, the focus on a window that is
// gone, the pointer where the case left it, and root properties such as
// the resources a case loaded with xrdb.
void restoreServer(Display *d)
{
    char keys[32];
    XQueryKeymap(d, keys);
    for (int code = 0; code < 256; code++)
        if (keys[code / 8] & (1 << (code % 8)))
            XTestFakeKeyEvent(d, static_cast<unsigned>(code), False, CurrentTime);
    Window root = DefaultRootWindow(d), child;
    int rx, ry, x, y;
    unsigned state = 0;
    XQueryPointer(d, root, &root, &child, &rx, &ry, &x, &y, &state);
    const unsigned buttonMasks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
    for (unsigned b = 1; b <= 5; b++)
        if (state & buttonMasks[b - 1])
            XTestFakeButtonEvent(d, b, False, CurrentTime);
    XTestFakeMotionEvent(d, DefaultScreen(d), DisplayWidth(d, DefaultScreen(d)) / 2,
                         DisplayHeight(d, DefaultScreen(d)) / 2, CurrentTime);
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    for (Atom a : rootProperties(d))
        if (std::find(freshRootProperties.begin(), freshRootProperties.end(), a) == freshRootProperties.end())
            XDeleteProperty(d, root, a);
    XSync(d, False);
}

}  // namespace

namespace {

// The configuration record as the program starts, before any case edits it.
const defaultstruct freshDefaults = defaults;

}  // namespace

void startAfresh()
{
    defaults = freshDefaults;
    kt_internal::forgetLastPressForTests();
    kt_internal::resetObsoleteWarningsForTests();
    // The library keeps its connection open while objects of its own that
    // are never destroyed hold it, and a connection that stays open shares
    // the resource database: it is handed back while the databases are
    // emptied and shared again, empty, as a new connection would find it.
    // Nor does such a connection carry an earlier case's X errors over: the
    // errors of every request sent so far arrive, and are forgotten as a
    // new connection forgets them.
    if (Display *d = G_display) {
        kt_internal::unshareResourceDatabase(d);
        kt_internal::resetResourcesForTests();
        kt_internal::shareResourceDatabase(d);
        XSync(d, False);
        kt_internal::installXErrorHandler();
    } else {
        kt_internal::resetResourcesForTests();
    }
    if (!privateServer)
        return;
    if (Display *d = XOpenDisplay(privateServer->name().c_str())) {
        restoreServer(d);
        XCloseDisplay(d);
    }
}

TempHome::TempHome()
{
    char tmpl[] = "/tmp/kt_home.XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
    const char *home = getenv("HOME");
    hadHome = home != nullptr;
    if (home)
        oldHome = home;
    setenv("HOME", dir.c_str(), 1);
}

namespace {

void removeDirectory(const std::string &dir)
{
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", dir.c_str());
}

}  // namespace

TempHome::~TempHome()
{
    removeDirectory(dir);
    if (hadHome)
        setenv("HOME", oldHome.c_str(), 1);
    else
        unsetenv("HOME");
}

namespace {

// The program `name` as the PATH finds it; empty when it is not there.
std::string findProgram(const char *name)
{
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

// The manager running on the private server.
Manager runningManager = Manager::none;

const std::string kTwmrc = "RandomPlacement\nNoGrabServer\n";

// IceWM as a user meets it, less what takes the screen, the keyboard or
// time of its own: no task bar, one workspace, no menus or programs to
// read or watch.  The keyboard follows clicks and new windows, dialogs
// included.
const std::string kIcewmPreferences =
    "ClickToFocus=1\n"
    "FocusOnMap=1\n"
    "FocusOnMapTransient=1\n"
    "ShowTaskBar=0\n"
    "WorkspaceNames=\" 1 \"\n"
    "AutoReloadMenus=0\n"
    "FocusRequestFlashTime=0\n";

}  // namespace

WindowManager::WindowManager(Manager kind, const std::string &config) : which(kind)
{
    if (kind == Manager::twm)
        startTwm(config);
    else if (kind == Manager::clickToFocus)
        startIcewm(config);
}

void WindowManager::startTwm(const std::string &config)
{
    std::string twm = findProgram("twm");
    if (twm.empty() || !writeConfig("twmrc", kTwmrc + config))
        return;
    start({twm, "-display", displayName(), "-f", configDir + "/twmrc"}, {});
}

void WindowManager::startIcewm(const std::string &config)
{
    std::string icewm = findProgram("icewm");
    if (icewm.empty())
        return;
    // Every file it looks for is found in its private directory first, so
    // none of the user's or the system's is read.
    for (const char *name : {"prefoverride", "keys", "menu", "programs", "toolbar", "winoptions"})
        if (!writeConfig(name, ""))
            return;
    if (!writeConfig("theme", "Theme=\"default/default.theme\"\n") ||
        !writeConfig("preferences", kIcewmPreferences + config))
        return;
    start({icewm, "--display=" + std::string(displayName()), "--config=" + configDir + "/preferences"},
          {"ICEWM_PRIVCFG=" + configDir});
}

bool WindowManager::writeConfig(const std::string &name, const std::string &text)
{
    if (configDir.empty()) {
        char tmpl[] = "/tmp/kt_wm.XXXXXX";
        if (!mkdtemp(tmpl))
            return false;
        configDir = tmpl;
    }
    std::ofstream file(configDir + "/" + name);
    file << text;
    return static_cast<bool>(file.flush());
}

void WindowManager::start(const std::vector<std::string> &argv, const std::vector<std::string> &environment)
{
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment;
    fflush(nullptr);
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        for (auto &e : env)
            putenv(&e[0]);
        std::vector<char *> list;
        for (auto &a : args)
            list.push_back(&a[0]);
        list.push_back(nullptr);
        execv(list[0], list.data());
        _exit(127);
    }
    if (pid < 0)
        return;
    // Windows mapped before the manager runs would be adopted later in its
    // own way: it is ready once it redirects the root's children and, when
    // it says so, has finished starting.
    Display *d = openDisplay();
    if (!d)
        return;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const bool announces = which == Manager::clickToFocus;
    bool ended = false;
    ready = waitUntil([&] {
        XWindowAttributes root;
        XGetWindowAttributes(d, DefaultRootWindow(d), &root);
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (ended || !(root.all_event_masks & SubstructureRedirectMask))
            return ended;
        if (!announces)
            return true;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left,
                           &data);
        if (data)
            XFree(data);
        return count == 1;
    }) && !ended;
    if (ended)
        pid = -1;
    else if (ready)
        runningManager = which;
    XCloseDisplay(d);
}

WindowManager::~WindowManager()
{
    if (running())
        runningManager = Manager::none;
    if (pid > 0) {
        kill(pid, SIGTERM);
        if (!waitUntil([&] { return waitpid(pid, nullptr, WNOHANG) != 0; }, 3000)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    if (!configDir.empty())
        removeDirectory(configDir);
}

void ManagerTest::SetUp()
{
    Display *d = openDisplay();
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XCloseDisplay(d);
    if (GetParam() != Manager::none) {
        wm.reset(new WindowManager(GetParam()));
        if (!wm->running())
            GTEST_SKIP() << nameOf(GetParam()) << " is not installed";
    }
}

bool ManagerTest::shown(Display *d, Window w) const { return mapped(d, w) && (!wm || topLevel(d, w) != w); }

bool ManagerTest::giveKeys(Display *d, Window top, const std::function<void()> &serve)
{
    auto focused = [&] {
        Window focus;
        int revert;
        XGetInputFocus(d, &focus, &revert);
        return focus == top;
    };
    if (GetParam() != Manager::clickToFocus || focused())
        return true;
    // Raised first, as the user brings a covered window to the front.
    XRaiseWindow(d, top);
    if (!waitUntil([&] {
            serve();
            return clickTitleBar(d, top);
        }))
        return false;
    return waitUntil([&] {
        serve();
        return focused();
    });
}

std::string nameOf(Manager kind)
{
    switch (kind) {
    case Manager::twm: return "twm";
    case Manager::clickToFocus: return "icewm";
    default: return "none";
    }
}

std::string managerName(const ::testing::TestParamInfo<Manager> &run) { return nameOf(run.param); }

void PrintTo(Manager kind, std::ostream *out) { *out << nameOf(kind); }

StderrCapture::StderrCapture()
{
    char tmpl[] = "/tmp/kt_stderr.XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    file = tmpl;
    fflush(stderr);
    savedFd = dup(2);
    dup2(fd, 2);
    close(fd);
}

StderrCapture::~StderrCapture() { restore(); }

void StderrCapture::restore()
{
    if (savedFd < 0)
        return;
    fflush(stderr);
    dup2(savedFd, 2);
    close(savedFd);
    savedFd = -1;
    captured = readFile(file);
    unlink(file.c_str());
}

std::string StderrCapture::text()
{
    restore();
    return captured;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

/* ---- input ---- */

void movePointer(Display *d, int x, int y)
{
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
}

void pressButton(Display *d, unsigned button)
{
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XSync(d, False);
}

void releaseButton(Display *d, unsigned button)
{
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XSync(d, False);
}

namespace {

// The client window that holds w below a window manager's frame (the
// window with WM_STATE on the way up from w), or 0.
Window managedClientOf(Display *d, Window w)
{
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    const Window root = DefaultRootWindow(d);
    while (w && w != root) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(d, w, wmState, 0, 1, False, wmState, &type, &format, &count, &left, &data);
        if (data)
            XFree(data);
        if (type == wmState)
            return w;
        Window r, parent, *kids = nullptr;
        unsigned n;
        if (!XQueryTree(d, w, &r, &parent, &kids, &n))
            return 0;
        if (kids)
            XFree(kids);
        w = parent;
    }
    return 0;
}

bool keyboardWithin(Display *d, Window w)
{
    Window focus;
    int revert;
    XGetInputFocus(d, &focus, &revert);
    return focus == w || (focus != None && focus != PointerRoot && IsParentWindow(d, focus, w));
}

}  // namespace

void click(Display *d, unsigned button)
{
    const Window client =
        runningManager == Manager::clickToFocus ? managedClientOf(d, windowUnderPointer(d)) : 0;
    pressButton(d, button);
    // A click-to-focus manager takes a press in a window that lacks the
    // keyboard, gives it the keyboard and only then hands the press on to
    // it: a release before that would be the manager's, as no hand is that
    // fast.
    if (client)
        waitUntil([&] { return keyboardWithin(d, client); });
    releaseButton(d, button);
}

void doubleClick(Display *d, unsigned button)
{
    for (int i = 0; i < 2; i++) {
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
    }
    XSync(d, False);
}

namespace {

// A client message of 32-bit words about window w.
XEvent clientMessage(Display *d, Window w, const char *type)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, type, False);
    ev.xclient.format = 32;
    return ev;
}

}  // namespace

void sendDeleteWindow(Display *d, Window w)
{
    XEvent ev = clientMessage(d, w, "WM_PROTOCOLS");
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, w, False, 0, &ev);
    XSync(d, False);
}

void activateWindow(Display *d, Window w)
{
    XEvent ev = clientMessage(d, w, "_NET_ACTIVE_WINDOW");
    const long fromPager = 2;       // the source of a user's request
    ev.xclient.data.l[0] = fromPager;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(d, False);
}

void pressKey(Display *d, unsigned long keysym)
{
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), True, CurrentTime);
    XSync(d, False);
}

void releaseKey(Display *d, unsigned long keysym)
{
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), False, CurrentTime);
    XSync(d, False);
}

void type(Display *d, unsigned long keysym, const std::vector<unsigned long> &modifiers)
{
    for (unsigned long m : modifiers)
        pressKey(d, m);
    pressKey(d, keysym);
    releaseKey(d, keysym);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        releaseKey(d, *m);
}

bool typeText(Display *d, const std::string &text)
{
    for (char c : text) {
        // Printable Latin-1 characters are their own key symbols.
        const KeySym sym = static_cast<unsigned char>(c);
        const KeyCode code = XKeysymToKeycode(d, sym);
        if (code == 0)
            return false;
        if (XkbKeycodeToKeysym(d, code, 0, 0) == sym)
            type(d, sym);
        else
            type(d, sym, {XK_Shift_L});
    }
    return true;
}

void pointAt(gadget *g, int x, int y)
{
    Display *d = g->display();
    int rx, ry;
    Window child;
    XTranslateCoordinates(d, g->gg_win(), DefaultRootWindow(d), x, y, &rx, &ry, &child);
    movePointer(d, rx, ry);
}

void pointAtMiddle(gadget *g, int dx) { pointAt(g, g->gg_width() / 2 + dx, g->gg_height() / 2); }

bool restPointerOn(Window top, gadget *g, const std::function<void()> &serve)
{
    Display *d = g->display();
    pointAtMiddle(g);
    // Raised only when covered: a window manager answers the request with
    // news of its own, which would reach the program at any time later.
    if (!IsParentWindow(d, windowUnderPointer(d), g->gg_win()))
        XRaiseWindow(d, top);
    return waitUntil([&] {
        serve();
        return IsParentWindow(d, windowUnderPointer(d), g->gg_win()) != 0;
    });
}

BellCounter::BellCounter() : listener(openDisplay())
{
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    EXPECT_TRUE(XkbQueryExtension(listener, &opcode, &xkbEvent, &error, &major, &minor));
    XkbSelectEvents(listener, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(listener, False);
}

BellCounter::~BellCounter() { XCloseDisplay(listener); }

int BellCounter::rung(Display *ringer)
{
    XSync(ringer, False);
    XSync(listener, False);
    while (XPending(listener)) {
        XEvent ev;
        XNextEvent(listener, &ev);
        if (ev.type == xkbEvent && reinterpret_cast<XkbEvent *>(&ev)->any.xkb_type == XkbBellNotify)
            bells++;
    }
    return bells;
}

std::vector<unsigned long> pointerImage(Display *d)
{
    std::vector<unsigned long> image;
    XFixesCursorImage *cursor = XFixesGetCursorImage(d);
    if (!cursor)
        return image;
    image = {cursor->width, cursor->height, cursor->xhot, cursor->yhot};
    image.insert(image.end(), cursor->pixels, cursor->pixels + size_t(cursor->width) * cursor->height);
    XFree(cursor);
    return image;
}

/* ---- serving ---- */

namespace {

// Rounds of "sync, then handle what is queued" until a sync brings nothing.
// `handleQueued` stops early once `tooLate` says the deadline passed: a
// fault that keeps events coming fails the test instead of hanging it.
std::vector<int> settle(const char *what,
                        const std::function<void(std::vector<int> &, const std::function<bool()> &)> &handleQueued)
{
    std::vector<int> ids;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    bool late = false;
    auto tooLate = [&] { return late = late || std::chrono::steady_clock::now() >= deadline; };
    while (Display *d = G_display) {
        XSync(d, False);
        if (!XEventsQueued(d, QueuedAlready))
            break;
        handleQueued(ids, tooLate);
        if (late) {
            ADD_FAILURE() << what << ": the events never stopped coming";
            break;
        }
    }
    return ids;
}

}  // namespace

std::vector<int> drain()
{
    return settle("drain", [](std::vector<int> &ids, const std::function<bool()> &tooLate) {
        // Handlers take events out of the queue too (compression): what is
        // left is counted again before each one.
        while (G_display && XEventsQueued(G_display, QueuedAlready) && !tooLate()) {
            XEvent ev;
            XNextEvent(G_display, &ev);
            if (int id = gadget::HandleEvent(&ev); id > 0)
                ids.push_back(id);
        }
    });
}

std::vector<int> serve()
{
    return settle("serve", [](std::vector<int> &ids, const std::function<bool()> &tooLate) {
        if (int id = gadget::UpdateEvent(nullptr); id > 0)
            ids.push_back(id);
        tooLate();
    });
}

void serveWith(const std::function<void()> &pass)
{
    settle("serve", [&](std::vector<int> &, const std::function<bool()> &tooLate) {
        pass();
        tooLate();
    });
}

int tick() { return gadget::HandleEvent(nullptr); }

std::vector<int> ticks(int n)
{
    std::vector<int> results;
    for (int i = 0; i < n; i++)
        results.push_back(tick());
    return results;
}

int ticksUntil(const std::function<bool()> &condition, int limit)
{
    for (int n = 0; n <= limit; n++) {
        if (condition())
            return n;
        if (n < limit) {
            tick();
            drain();
        }
    }
    return -1;
}

Served serveUntil(const std::function<bool()> &condition, int timeoutMs)
{
    Served served;
    served.done = waitUntil(
        [&] {
            if (condition())
                return true;
            if (int id = gadget::TickEvent(nullptr); id > 0)
                served.ids.push_back(id);
            return condition();
        },
        timeoutMs);
    return served;
}

/* ---- reading back ---- */

std::vector<unsigned long> pixels(Display *d, Window w, int x, int y, int width, int height)
{
    XSync(d, False);
    std::vector<unsigned long> out;
    XImage *image = XGetImage(d, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                              ZPixmap);
    if (!image) {
        ADD_FAILURE() << "no image of window " << w;
        return std::vector<unsigned long>(static_cast<size_t>(width * height), ~0UL);
    }
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++)
            out.push_back(XGetPixel(image, i, j));
    XDestroyImage(image);
    return out;
}

unsigned long pixel(Display *d, Window w, int x, int y) { return pixels(d, w, x, y, 1, 1)[0]; }

unsigned long pixel(gadget *g, int x, int y) { return pixel(g->display(), g->gg_win(), x, y); }

std::vector<Window> children(Display *d, Window w)
{
    Window root, parent, *list = nullptr;
    unsigned n = 0;
    std::vector<Window> out;
    if (XQueryTree(d, w, &root, &parent, &list, &n)) {
        out.assign(list, list + n);
        if (list)
            XFree(list);
    }
    return out;
}

std::vector<Window> windowsBelow(Display *d, Window w)
{
    std::vector<Window> all;
    for (Window child : children(d, w)) {
        all.push_back(child);
        for (Window below : windowsBelow(d, child))
            all.push_back(below);
    }
    return all;
}

Box rootBox(Display *d, Window w)
{
    Box b;
    Window root, child;
    unsigned width, height, border, depth;
    int x, y;
    if (!w || !XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth))
        return b;
    XTranslateCoordinates(d, w, root, 0, 0, &b.x, &b.y, &child);
    b.w = static_cast<int>(width);
    b.h = static_cast<int>(height);
    return b;
}

Window topLevel(Display *d, Window w)
{
    Window root = DefaultRootWindow(d);
    while (w) {
        Window r, parent, *kids = nullptr;
        unsigned n;
        if (!XQueryTree(d, w, &r, &parent, &kids, &n))
            return 0;
        if (kids)
            XFree(kids);
        if (parent == root)
            return w;
        w = parent;
    }
    return 0;
}

bool mapped(Display *d, Window w)
{
    XWindowAttributes a;
    return w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

namespace {

// The innermost window shown at the root position (x, y).
Window windowAt(Display *d, int x, int y)
{
    const Window root = DefaultRootWindow(d);
    Window at = root, child = None;
    int cx, cy;
    while (XTranslateCoordinates(d, root, at, x, y, &cx, &cy, &child) && child != None)
        at = child;
    return at;
}

}  // namespace

bool clickTitleBar(Display *d, Window w)
{
    const Window frame = topLevel(d, w);
    const Box outer = rootBox(d, frame), inner = rootBox(d, w);
    if (!frame || frame == w || inner.y <= outer.y)
        return false;
    // Across the frame's top, the title bar is the widest window of the
    // frame; its buttons lie on it, narrower.  The click goes to the
    // longest stretch of the title bar that no button covers.
    const int y = (outer.y + inner.y) / 2;
    std::vector<Window> across;
    std::map<Window, int> widths;
    Window title = 0;
    for (int x = outer.x; x < outer.x + outer.w; x++) {
        const Window at = windowAt(d, x, y);
        across.push_back(at);
        if (at == frame || widths.count(at) || !IsParentWindow(d, at, frame))
            continue;
        widths[at] = rootBox(d, at).w;
        if (!title || widths[at] > widths[title])
            title = at;
    }
    int bestStart = 0, bestLength = 0;
    for (size_t i = 0; i < across.size();) {
        size_t end = i;
        while (end < across.size() && across[end] == across[i])
            end++;
        if (title && across[i] == title && static_cast<int>(end - i) > bestLength) {
            bestStart = outer.x + static_cast<int>(i);
            bestLength = static_cast<int>(end - i);
        }
        i = end;
    }
    if (!bestLength)
        return false;
    // One quarter in from either end in turn: two clicks in a row on one
    // title bar are then apart, never a double click (which would maximise
    // the window).
    static bool leftQuarter = false;
    leftQuarter = !leftQuarter;
    movePointer(d, bestStart + (leftQuarter ? bestLength / 4 : bestLength * 3 / 4), y);
    click(d, Button1);
    return true;
}

Window windowUnderPointer(Display *d)
{
    Window root, child, at = DefaultRootWindow(d);
    int rx, ry, x, y;
    unsigned buttons;
    while (XQueryPointer(d, at, &root, &child, &rx, &ry, &x, &y, &buttons) && child != None)
        at = child;
    return at;
}

CommandLine::CommandLine(std::vector<std::string> words) : storage(std::move(words))
{
    for (std::string &w : storage)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    argc = static_cast<int>(storage.size());
}

std::vector<std::string> CommandLine::args() const { return {argv.begin(), argv.begin() + argc}; }

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

namespace {

// The exit code of `pid`, or -1 when it ends by a signal or has to be
// killed at the deadline.
int waitForChild(pid_t pid, int timeoutMs)
{
    int status = 0;
    bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int runInChild(const std::function<int()> &body, int timeoutMs)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
        _exit(body());
    return waitForChild(pid, timeoutMs);
}

int runInChild(const std::function<int()> &body, std::string &errors, int timeoutMs)
{
    char tmpl[] = "/tmp/kt_errors.XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0)
        return -1;
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 2);
        _exit(body());
    }
    close(fd);
    int result = pid < 0 ? -1 : waitForChild(pid, timeoutMs);
    errors = readFile(tmpl);
    unlink(tmpl);
    return result;
}

namespace {

int failedParts()
{
    const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); i++)
        failed += result->GetTestPartResult(i).failed();
    return failed;
}

}  // namespace

void testInChild(const std::function<void()> &body, int timeoutMs)
{
    std::string errors;
    const int code = runInChild(
        [&] {
            const int before = failedParts();
            body();
            fflush(stdout);     // the child ends without flushing
            return failedParts() == before ? 0 : 1;
        },
        errors, timeoutMs);
    EXPECT_EQ(code, 0) << errors;
}

/* ---- another thread using Xlib beside the library ---- */

namespace {

// The test's thread while it counts its locks (atNthLock).
thread_local bool countingLocks = false;
int locksLeft = 0;
const std::function<void()> *lockedOut = nullptr;
void (*xlibLock)(Display *) = nullptr;

void interleavingLock(Display *d)
{
    if (countingLocks && --locksLeft == 0)
        std::thread(*lockedOut).join();
    xlibLock(d);
}

// The waiting thread (XlibWaiter), and whether it has let go of the lock.
thread_local bool waiterThread = false;
std::atomic<bool> waiterReleased{false};
std::atomic<bool> waiterReturned{false};
void (*xlibUnlock)(Display *) = nullptr;

void watchedUnlock(Display *d)
{
    xlibUnlock(d);
    if (waiterThread)
        waiterReleased = true;
}

}  // namespace

bool atNthLock(Display *d, int nth, const std::function<void()> &call, const std::function<void()> &meanwhile)
{
    if (!d->lock_fns || nth < 1)
        return false;
    xlibLock = d->lock_fns->lock_display;
    d->lock_fns->lock_display = interleavingLock;
    locksLeft = nth;
    lockedOut = &meanwhile;
    countingLocks = true;
    call();
    countingLocks = false;
    d->lock_fns->lock_display = xlibLock;
    return locksLeft <= 0;
}

XlibWaiter::XlibWaiter(Display *d, std::function<void()> wait) : display(d), unlock(nullptr)
{
    waiterReleased = false;
    waiterReturned = false;
    if (!d->lock_fns)
        return;
    unlock = xlibUnlock = d->lock_fns->unlock_display;
    d->lock_fns->unlock_display = watchedUnlock;
    thread = std::thread([wait] {
        waiterThread = true;
        wait();
        waiterThread = false;
        waiterReturned = true;
    });
}

XlibWaiter::~XlibWaiter()
{
    if (!thread.joinable())
        return;
    // A thread still waiting is left to the end of the process.
    if (!waiterReturned) {
        thread.detach();
        return;
    }
    thread.join();
    display->lock_fns->unlock_display = unlock;
}

bool XlibWaiter::waiting()
{
    return thread.joinable() && waitUntil([] { return waiterReleased.load(); });
}

bool XlibWaiter::returned()
{
    return thread.joinable() && waitUntil([] { return waiterReturned.load(); });
}

int spareQueueNodes(Display *d)
{
    int spare = 0;
    for (const _XQEvent *q = d->qfree; q; q = q->next)
        spare++;
    return spare;
}

int runProgram(const std::vector<std::string> &argv, std::string &output, int timeoutMs)
{
    char tmpl[] = "/tmp/kt_output.XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0 || argv.empty())
        return -1;
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 1);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fd);
    int result = pid < 0 ? -1 : waitForChild(pid, timeoutMs);
    output = readFile(tmpl);
    unlink(tmpl);
    return result;
}

}  // namespace kt_test
