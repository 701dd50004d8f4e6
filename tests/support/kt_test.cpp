/* Test support: private Xvfb, temporary HOME, stderr capture, waiting. */
#include "kt_test.h"

#include "gadget.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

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
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

const char *displayName()
{
    static XServer server;
    if (server.name().empty())
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    setenv("DISPLAY", server.name().c_str(), 1);
    return server.name().c_str();
}

Display *openDisplay() { return XOpenDisplay(displayName()); }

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

TempHome::~TempHome()
{
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", dir.c_str());
    if (hadHome)
        setenv("HOME", oldHome.c_str(), 1);
    else
        unsetenv("HOME");
}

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

void click(Display *d, unsigned button)
{
    pressButton(d, button);
    releaseButton(d, button);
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

CommandLine::CommandLine(std::vector<std::string> words) : storage(std::move(words))
{
    for (std::string &w : storage)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    argc = static_cast<int>(storage.size());
}

std::vector<std::string> CommandLine::args() const { return {argv.begin(), argv.begin() + argc}; }

std::vector<int> pump(int ms)
{
    std::vector<int> ids;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline)
        if (int id = gadget::TickEvent(nullptr); id > 0)
            ids.push_back(id);
    // Then everything the server has produced for the requests made so far:
    // a sync brings every such event into the queue, whatever the load.
    for (int pass = 0; pass < 100 && G_display; pass++) {
        XSync(G_display, False);
        if (!XPending(G_display))
            break;
        if (int id = gadget::UpdateEvent(nullptr); id > 0)
            ids.push_back(id);
    }
    return ids;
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

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace kt_test
