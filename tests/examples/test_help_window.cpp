/* The help_window example as a user meets it: the shipped program runs as a
 * process of its own on the test's server, and the test clicks its buttons
 * and sends the window manager's close message, reading the windows and
 * their pixels back from the server.  Help must open the help window with
 * its text however the window was closed before, and the text must get the
 * window's height, not its Close button. */
#include "kt_test.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

// The windows of the program change under the test's walks; a window that
// went meanwhile is an error the walk is ready for.
int ignoreErrors(Display *, XErrorEvent *) { return 0; }

// The class part of a window's class hint: "Ketrel" for the program's
// top-level windows, the dotted full name for its gadgets' windows.
std::string classOf(Display *d, Window w)
{
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint))
        return "";
    std::string cls = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return cls;
}

std::string titleOf(Display *d, Window w)
{
    char *name = nullptr;
    if (!XFetchName(d, w, &name) || !name)
        return "";
    std::string title = name;
    XFree(name);
    return title;
}

bool endsWith(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The program's shown top-level window that is the help window (or, with
// `help` false, the other one), below a window manager's frame or not; 0
// while there is none.
Window programWindow(Display *d, bool help)
{
    for (Window w : kt_test::windowsBelow(d, DefaultRootWindow(d)))
        if (classOf(d, w) == "Ketrel" && (titleOf(d, w) == "Help") == help && kt_test::mapped(d, w))
            return w;
    return 0;
}

// The leftmost window below `top` whose gadget's full name ends in `tail`;
// 0 when there is none.
Window gadgetWindow(Display *d, Window top, const std::string &tail)
{
    Window found = 0;
    int foundX = 0;
    for (Window w : kt_test::windowsBelow(d, top)) {
        if (!endsWith(classOf(d, w), tail))
            continue;
        const int x = kt_test::rootBox(d, w).x;
        if (!found || x < foundX) {
            found = w;
            foundX = x;
        }
    }
    return found;
}

void clickOn(Display *d, Window w)
{
    const kt_test::Box b = kt_test::rootBox(d, w);
    kt_test::movePointer(d, b.x + b.w / 2, b.y + b.h / 2);
    kt_test::click(d, Button1);
}

// The ink of the HTML document: how many of its pixels that the view's
// window shows differ from the most frequent one, its background.
size_t inkOf(Display *d, Window view, Window document)
{
    const kt_test::Box v = kt_test::rootBox(d, view), doc = kt_test::rootBox(d, document);
    const int left = std::max(v.x, doc.x), top = std::max(v.y, doc.y);
    const int width = std::min(v.x + v.w, doc.x + doc.w) - left;
    const int height = std::min(v.y + v.h, doc.y + doc.h) - top;
    if (width <= 0 || height <= 0)
        return 0;
    std::map<unsigned long, size_t> counts;
    for (unsigned long p : kt_test::pixels(d, view, left - v.x, top - v.y, width, height))
        counts[p]++;
    size_t background = 0;
    for (const auto &c : counts)
        background = std::max(background, c.second);
    return static_cast<size_t>(width) * static_cast<size_t>(height) - background;
}

// A heading and a few lines of text leave far more than this; an empty
// view leaves nothing.
constexpr size_t kTextInk = 200;

// The Close button keeps the height of one line of its label; the view
// takes the rest of the window, many lines.  A button that grew with the
// window would be about as tall as the view.
constexpr int kViewOverButton = 3;

// The help window's Close button, of whichever button class.
Window closeButton(Display *d, Window helpWindow) { return gadgetWindow(d, helpWindow, "button"); }

// Clicks Help and waits until the help window is shown with text in its
// HTML view.  What went wrong, or "" when it opened as it should.
std::string openHelp(Display *d, Window helpButton, Window &helpWindow)
{
    clickOn(d, helpButton);
    if (!kt_test::waitUntil([&] { return (helpWindow = programWindow(d, true)) != 0; }))
        return "Help opened no help window";
    Window view = 0, document = 0;
    if (!kt_test::waitUntil([&] {
            view = gadgetWindow(d, helpWindow, ".html_gadget.html");
            document = gadgetWindow(d, helpWindow, ".html_gadget.html.html");
            return view && document;
        }))
        return "the help window has no HTML view";
    size_t ink = 0;
    if (!kt_test::waitUntil([&] { return (ink = inkOf(d, view, document)) >= kTextInk; }))
        return "the HTML view shows no text (" + std::to_string(ink) + " pixels of ink)";
    const Window whole = gadgetWindow(d, helpWindow, ".html_gadget"), close = closeButton(d, helpWindow);
    if (!whole || !close)
        return "the help window lacks its HTML view or its Close button";
    const int viewHeight = kt_test::rootBox(d, whole).h, closeHeight = kt_test::rootBox(d, close).h;
    if (viewHeight < kViewOverButton * closeHeight)
        return "the HTML view is " + std::to_string(viewHeight) + " pixels high beside a Close button of " +
               std::to_string(closeHeight) + ": the button took the window's height";
    return "";
}

// Opens the help window, closes it with its Close button, opens it again,
// closes it with the window manager's close message and opens it once
// more; then closes the main window, which ends the program.  The steps
// that went wrong, one a line.
std::string drive(Display *d)
{
    Window mainWindow = 0;
    if (!kt_test::waitUntil([&] { return (mainWindow = programWindow(d, false)) != 0; }))
        return "the main window never showed\n";
    const Window helpButton = gadgetWindow(d, mainWindow, ".button");    // Help is left of Quit
    if (!helpButton)
        return "the main window has no buttons\n";

    const struct {
        const char *name;
        std::function<void(Window)> close;
    } closings[] = {
        {"its Close button", [&](Window w) { clickOn(d, closeButton(d, w)); }},
        {"the window manager's close message", [&](Window w) { kt_test::sendDeleteWindow(d, w); }},
    };
    std::string failures;
    Window help = 0;
    std::string first = openHelp(d, helpButton, help);
    if (!first.empty())
        failures += "first opening: " + first + "\n";
    for (const auto &closing : closings) {
        if (!help)
            break;
        closing.close(help);
        if (!kt_test::waitUntil([&] { return programWindow(d, true) == 0; })) {
            failures += std::string(closing.name) + " left the help window open\n";
            break;
        }
        help = 0;
        std::string again = openHelp(d, helpButton, help);
        if (!again.empty())
            failures += std::string("after closing with ") + closing.name + ": " + again + "\n";
    }
    kt_test::sendDeleteWindow(d, mainWindow);
    return failures;
}

void runTheExample()
{
    kt_test::TempHome home;
    Display *d = kt_test::openDisplay();    // DISPLAY for the program, too
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(ignoreErrors);
    std::string failures;
    std::thread user([&] { failures = drive(d); });
    std::string output;
    const int ended = kt_test::runProgram({HELP_WINDOW_PROGRAM}, output, 100000);
    user.join();
    XCloseDisplay(d);
    EXPECT_EQ(failures, "");
    EXPECT_EQ(ended, 0) << "the main window's close ends the program cleanly";
}

}  // namespace

// With no window manager, and in the frames of one that leaves the keyboard
// with the pointer and of one that gives it to the window clicked or opened.
class HelpWindowExample : public kt_test::ManagerTest {};

TEST_P(HelpWindowExample, OpensWithItsTextAgainAfterEitherWayOfClosing)
{
    runTheExample();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, HelpWindowExample, kt_test::everyManager(), kt_test::managerName);
