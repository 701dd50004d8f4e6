/* Start-up on a remote display costs a round trip per reply the library
 * waits for: the replies of a new window must not grow with its gadgets.
 * Every reply Xlib waits for passes through its _XReply, which this
 * program interposes to count.  Cursors are counted too, by shape, through
 * XCreateFontCursor: a themed cursor costs queries and, animated, many
 * images, so none is made before a window shows it. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/group.h>
#include "kt_test.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <X11/cursorfont.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

unsigned long replies = 0;

// The connection's own set-up, the default icon's colours, the cursor
// theme's and the font queries and the window-manager atoms: nothing per
// button, no round trip to check a request that a later reply answers
// anyway, and no query of a geometry the window's own requests set, not
// even right after the map, where a query would make Xlib read every
// button's map and exposure into its queue before the first is served.
constexpr long kStartupReplies = 12;
unsigned long cursorsMade[XC_num_glyphs] = {};

// Closing a window finds its top-level ancestor (the frame, or the window
// itself) and asks for that one's geometry, which gives the place to store
// and, with no frame, the size too; its gadgets' windows and its own go
// without waiting for anything.
constexpr long kClosingReplies = 2;

}  // namespace

extern "C" int _XReply(Display *d, void *reply, int extra, int discard)
{
    using Real = int (*)(Display *, void *, int, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_XReply"));
    replies++;
    return real(d, reply, extra, discard);
}

extern "C" Cursor XCreateFontCursor(Display *d, unsigned shape)
{
    using Real = Cursor (*)(Display *, unsigned);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XCreateFontCursor"));
    if (shape < XC_num_glyphs)
        cursorsMade[shape]++;
    return real(d, shape);
}

namespace {

// The measured window: rows of ten buttons labelled "Button" in a column.
template <class Button>
struct ButtonRows {
    explicit ButtonRows(int buttons)
    {
        column.Vert();
        for (int i = 0; i < buttons; i++) {
            if (i % 10 == 0) {
                rows.emplace_back(new group);
                column.Add(rows.back().get());
            }
            members.emplace_back(new Button);
            members.back()->Text("Button");
            rows.back()->Add(members.back().get());
        }
    }
    group column;
    std::vector<std::unique_ptr<group>> rows;
    std::vector<std::unique_ptr<Button>> members;
};

// Runs `body` in a process of its own, handing it the pipe end to write
// its figures to, and reads them back; `failed` when the child fails or
// writes nothing.
template <class T, class Body>
T readFromChild(Body body, T failed)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return failed;
    T result = failed;
    const int status = kt_test::runInChild([&] { return body(pipeEnds[1]); });
    if (status != 0 || read(pipeEnds[0], &result, sizeof result) != sizeof result)
        result = failed;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return result;
}

// The replies waited for from the window's Init to the end of its Create,
// in a process of its own so that no cache of an earlier window (fonts,
// atoms, extensions) helps; -1 on failure.
long startupReplies(int buttons)
{
    return readFromChild([&](int pipeEnd) {
        KTprogram program("replies", 0);
        kt_test::CommandLine line({"replies"});
        const unsigned long before = replies;
        appwindow window;
        if (!window.Init(line.argc, line.argv.data()))
            return 1;
        ButtonRows<button> grid(buttons);
        window.SetGroup(&grid.column);
        if (!window.Create())
            return 1;
        long n = static_cast<long>(replies - before);
        return write(pipeEnd, &n, sizeof n) == sizeof n ? 0 : 1;
    }, -1L);
}

// What a whole start-up costs: from the program's first request until its
// window's last button is drawn, as a user sees the window complete.
struct Startup {
    long replies = -1;          // waited for, the connection's set-up included
    long arrows = -1, watches = -1;     // cursors made of either shape
};

class drawnbutton : public button {
public:
    static int drawn, total;
    static int pipeEnd;
    void GExpose(XEvent *ev) override
    {
        button::GExpose(ev);
        if (seen)
            return;
        seen = true;
        if (++drawn < total)
            return;
        // The last one: the figures go to the parent, and the child ends
        // here, as the window is complete.
        Startup s;
        s.replies = static_cast<long>(replies);
        s.arrows = static_cast<long>(cursorsMade[XC_top_left_arrow]);
        s.watches = static_cast<long>(cursorsMade[XC_watch]);
        _exit(write(pipeEnd, &s, sizeof s) == sizeof s ? 0 : 1);
    }
    bool seen = false;
};

int drawnbutton::drawn = 0, drawnbutton::total = 0, drawnbutton::pipeEnd = -1;

Startup wholeStartup(int buttons)
{
    return readFromChild([&](int pipeEnd) {
        replies = 0;
        std::fill(std::begin(cursorsMade), std::end(cursorsMade), 0);
        drawnbutton::total = buttons;
        drawnbutton::pipeEnd = pipeEnd;
        KTprogram program("replies", 0);
        kt_test::CommandLine line({"replies"});
        appwindow window;
        if (!window.Init(line.argc, line.argv.data()))
            return 1;
        ButtonRows<drawnbutton> grid(buttons);
        window.SetGroup(&grid.column);
        if (!window.Create())
            return 1;
        // Until the last button is drawn; the child's deadline ends a wait
        // for a drawing that never comes.
        for (;;)
            appwindow::NextEvent();
    }, Startup{});
}

// The replies waited for while a created window of buttons goes, in a
// process of its own: its group freed alone, or the whole window closed
// (which frees the group too); -1 on failure.
enum class Teardown { freeGroup, closeWindow };

long teardownReplies(int buttons, Teardown how)
{
    return readFromChild([&](int pipeEnd) {
        KTprogram program("replies", 0);
        kt_test::CommandLine line({"replies"});
        appwindow window;
        if (!window.Init(line.argc, line.argv.data()))
            return 1;
        ButtonRows<button> grid(buttons);
        window.SetGroup(&grid.column);
        if (!window.Create())
            return 1;
        const unsigned long before = replies;
        if (how == Teardown::freeGroup)
            grid.column.Free();
        else
            window.Close();
        long n = static_cast<long>(replies - before);
        return write(pipeEnd, &n, sizeof n) == sizeof n ? 0 : 1;
    }, -1L);
}

}  // namespace

TEST(StartupReplies, AreCountedAsXlibWaitsForThem)
{
    kt_test::displayName();
    Display *d = XOpenDisplay(kt_test::displayName());
    ASSERT_NE(d, nullptr);
    const unsigned long before = replies;
    XSync(d, False);
    EXPECT_EQ(replies - before, 1u);
    XCloseDisplay(d);
}

TEST(StartupReplies, StayFewAndTheSameAtAnyNumberOfButtons)
{
    kt_test::TempHome home;
    kt_test::displayName();
    const long few = startupReplies(10), many = startupReplies(200);
    ASSERT_GT(few, 0);
    EXPECT_EQ(many, few);
    EXPECT_LE(few, kStartupReplies);
}

TEST(StartupReplies, AWholeStartUpWaitsForAFixedFewAndMakesOnlyTheShownPointer)
{
    kt_test::TempHome home;
    kt_test::displayName();
    for (int buttons : {10, 200}) {
        SCOPED_TRACE(buttons);
        const Startup s = wholeStartup(buttons);
        ASSERT_GE(s.replies, 0) << "the start-up did not complete";
        EXPECT_EQ(s.replies, kStartupReplies);
        EXPECT_EQ(s.arrows, 1) << "the window's pointer, made once";
        EXPECT_EQ(s.watches, 0) << "nothing showed the watch of a window not mapped yet";
    }
}

TEST(TeardownReplies, FreeingButtonsWaitsForNoneAndClosingTheirWindowForTheSameFewAtAnyNumber)
{
    kt_test::TempHome home;
    kt_test::displayName();
    EXPECT_EQ(teardownReplies(10, Teardown::freeGroup), 0);
    EXPECT_EQ(teardownReplies(200, Teardown::freeGroup), 0);
    const long few = teardownReplies(10, Teardown::closeWindow);
    ASSERT_GE(few, 0) << "the window was not made";
    EXPECT_EQ(teardownReplies(200, Teardown::closeWindow), few);
    EXPECT_LE(few, kClosingReplies);
}

