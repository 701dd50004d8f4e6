/* Test support: a private Xvfb per test program, a temporary HOME, stderr
 * capture and waiting on a condition with a deadline. */
#ifndef KT_TEST_H
#define KT_TEST_H

#include <functional>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status) clash with GoogleTest's names, so this
// header only declares the display type; tests include gtest before Xlib.
typedef struct _XDisplay Display;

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

// Real input through the XTest extension on connection `d`, synced so the
// server has produced the events when these return.
void movePointer(Display *d, int x, int y);
void pressButton(Display *d, unsigned button);
void releaseButton(Display *d, unsigned button);
void click(Display *d, unsigned button);
void pressKey(Display *d, unsigned long keysym);
void releaseKey(Display *d, unsigned long keysym);

// A command line that the library may shorten; args() shows what is left.
struct CommandLine {
    explicit CommandLine(std::vector<std::string> words);
    std::vector<std::string> args() const;

    std::vector<std::string> storage;
    std::vector<char *> argv;
    int argc;
};

// Runs the library's loop (one tick at most per pass) for `ms`
// milliseconds and returns the identifiers it reported.
std::vector<int> pump(int ms = 300);

// Polls `condition` until it holds or `timeoutMs` milliseconds passed.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

std::string readFile(const std::string &path);

}  // namespace kt_test

#endif
