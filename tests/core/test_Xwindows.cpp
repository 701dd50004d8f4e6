/* Top-level windows without a window manager: the properties they send,
 * placement from arguments, resources and the command line, keeping on the
 * screen, the window list, the shared icon, protocol messages, and sizes of
 * 0 that must never reach the server.  Properties are read back through a
 * second connection, as a window manager would read them. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/Xwindows.h>
#include "core/Xwindows_internal.h"
#include "core/bounds_internal.h"
#include "core/xerrors_internal.h"
#include <ketrel/dlist.h>
#include "kt_test.h"
#include <ketrel/resource.h>
#include <ketrel/win_list.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/utsname.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// For the connection's identifier allocator; last, as it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {


// Exercises the Xwindows class against a live X server, with no window manager running. Each test
// gets a fresh KTprogram named "demo" on G_display and a second connection, obs, that reads back
// what the library sent. Windows come from make(), which owns them in a vector so that TearDown
// destroys them while G_display, obs and the program still exist. A test sets any "demo.<name>.*"
// resources, makes and creates the window, and may call Open, Move or MakeFit. It then checks
// geometry and properties through helpers that first flush G_display and then read through obs.
// Rect, with its equality and printing operators, lets EXPECT_EQ compare a whole geometry at once
// and print it as WxH+X+Y when a check fails.
struct Rect {
    int x, y, w, h;
};

// Compares all four fields, so one EXPECT_EQ covers position and size together.
bool operator==(const Rect &a, const Rect &b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Prints in the order of an X geometry string, for example 300x200+10+20, so a failure reads like
// a -geometry argument.
std::ostream &operator<<(std::ostream &o, const Rect &r)
{
    return o << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

// Each test starts with a new program and observer connection. Anything a test leaves in the
// resource database is not undone here, which is why tests pick distinct window names.
class XwindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kt_test::displayName();
        // "demo" is the program name every resource key in these tests starts with, as in
        // demo.<window>.geometry.
        program = new KTprogram("demo", 0);
        // Init must report 1. The ASSERT stops the test here if G_display could not be opened.
        ASSERT_EQ(program->Init(kt_test::displayName()), 1);
        // obs is a separate connection, so it sees only requests that G_display has already
        // flushed. This is why every reading helper calls sync first.
        obs = kt_test::openDisplay();
        ASSERT_NE(obs, nullptr);
        // Tests use the screen size to turn edge-relative expectations, such as a window placed
        // near the right edge, into absolute positions.
        DisplaySize(G_display, screenw, screenh);
    }
    void TearDown() override
    {
        // The windows go first, while G_display and the program are still alive to destroy them.
        // Only then are obs and the program released.
        windows.clear();
        if (obs)
            XCloseDisplay(obs);
        delete program;
    }

    // A window named `name`, so that its resources are demo.<name>.*.
    Xwindows &make(const char *name)
    {
        // The vector holds unique_ptrs, so growing it moves only the pointers. References returned
        // earlier stay valid while a test makes more windows.
        windows.push_back(std::make_unique<Xwindows>());
        windows.back()->Name(name);
        return *windows.back();
    }

    // Everything the library sent has reached the server.
    void sync() { XSync(G_display, False); }

    // The x and y that XGetWindowAttributes returns are relative to the parent, which is the root
    // here. Width and height exclude the border.
    Rect frame(Xwindows &w)
    {
        sync();
        XWindowAttributes a{};
        XGetWindowAttributes(obs, w.window(), &a);
        return {a.x, a.y, a.width, a.height};
    }

    XSizeHints normalHints(Xwindows &w)
    {
        sync();
        XSizeHints h{};
        long supplied = 0;
        // XGetWMNormalHints fails when the property was never set. EXPECT lets the helper still
        // return the zeroed hints, and the mask of supplied fields is ignored.
        EXPECT_TRUE(XGetWMNormalHints(obs, w.window(), &h, &supplied));
        return h;
    }

    // The WM_HINTS property, or null when it was never set.
    std::unique_ptr<XWMHints, int (*)(void *)> wmHints(Xwindows &w)
    {
        sync();
        // XFree is the deleter. XGetWMHints returns null when the window has no WM_HINTS, so a
        // test can check the smart pointer directly.
        return {XGetWMHints(obs, w.window()), XFree};
    }

    std::string textProperty(Xwindows &w, const char *atom)
    {
        sync();
        XTextProperty tp{};
        std::string text;
        // The string is copied only when the property exists and has data. Otherwise the result is
        // the empty string, and a test cannot tell a missing property from an empty one.
        if (XGetTextProperty(obs, w.window(), &tp, XInternAtom(obs, atom, False)) && tp.value) {
            text = reinterpret_cast<char *>(tp.value);
            XFree(tp.value);
        }
        return text;
    }

    std::vector<std::string> command(Xwindows &w)
    {
        sync();
        char **argv = nullptr;
        int argc = 0;
        std::vector<std::string> words;
        // Reads WM_COMMAND as a list of words. When the property is absent the vector stays empty,
        // which the session test relies on after deleting the property.
        if (XGetCommand(obs, w.window(), &argv, &argc)) {
            words.assign(argv, argv + argc);
            XFreeStringList(argv);
        }
        return words;
    }

    // Whether a window or pixmap still exists on the server.
    bool exists(Drawable drawable)
    {
        // Scoped guard on G_display. An X error raised inside this scope is held back, and
        // failed() reports whether one arrived, so a freed drawable answers false here instead of
        // printing an error.
        kt_internal::QuietXErrors quiet(G_display);
        Window root;
        int x, y;
        unsigned w, h, bw, depth;
        XGetGeometry(G_display, drawable, &root, &x, &y, &w, &h, &bw, &depth);
        return !quiet.failed();
    }

    void movePointer(int x, int y)
    {
        // Screen -1 asks XTest to use the screen the pointer is already on. The coordinates are
        // absolute on that screen.
        XTestFakeMotionEvent(obs, -1, x, y, CurrentTime);
        // Waits until the motion is processed, so the library's own pointer query already sees the
        // new position.
        XSync(obs, False);
    }

    KTprogram *program = nullptr;
    Display *obs = nullptr;
    int screenw = 0, screenh = 0;
    std::vector<std::unique_ptr<Xwindows>> windows;
    kt_test::TempHome home;
};

}  // namespace

TEST_F(XwindowsTest, OpenSendsEveryPropertyTheWindowManagerReads)
{
    // The leader is created first, so it already has a window id when w names it as its group.
    Xwindows &leader = make("leader");
    ASSERT_EQ(leader.Create(0, 0, 50, 50), 1);
    Xwindows &w = make("main");
    // The program path and a file name sit on both sides of -geometry and its value, to show which
    // words Geometry takes out.
    kt_test::CommandLine line({"/usr/bin/demo", "-geometry", "300x200+10+20", "notes.txt"});
    w.Geometry(line.argc, line.argv.data());
    w.Title("Notes");
    w.IconTitle("Notes icon");
    w.Class("notes", "Notes");
    w.MinSize(100, 80);
    w.MaxSize(900, 700);
    w.ResizeInc(4, 6);
    w.Aspect(1, 2, 3, 1);
    w.BaseSize(20, 10);
    w.Group(leader);
    // The Create arguments of 10x10 at 0,0 lose to the command-line geometry, so the hints below
    // hold 300x200+10+20.
    ASSERT_EQ(w.Create(0, 0, 10, 10), 1);
    w.Open();

    XSizeHints h = normalHints(w);
    // The command line counts as a user choice, so the flags are USPosition and USSize with no
    // PPosition or PSize, plus one flag for each limit set above.
    EXPECT_EQ(h.flags, USPosition | USSize | PMinSize | PMaxSize | PResizeInc | PAspect | PBaseSize);
    EXPECT_EQ((Rect{h.x, h.y, h.width, h.height}), (Rect{10, 20, 300, 200}));
    EXPECT_EQ((Rect{h.min_width, h.min_height, h.max_width, h.max_height}), (Rect{100, 80, 900, 700}));
    EXPECT_EQ(h.width_inc, 4);
    EXPECT_EQ(h.height_inc, 6);
    EXPECT_EQ((Rect{h.min_aspect.x, h.min_aspect.y, h.max_aspect.x, h.max_aspect.y}), (Rect{1, 2, 3, 1}));
    EXPECT_EQ(h.base_width, 20);
    EXPECT_EQ(h.base_height, 10);

    auto hints = wmHints(w);
    ASSERT_TRUE(hints);
    // Exactly these three flags: no StateHint, because nothing asked for the window to start as an
    // icon.
    EXPECT_EQ(hints->flags, IconPixmapHint | IconMaskHint | WindowGroupHint);
    EXPECT_EQ(hints->window_group, leader.window());
    Window root;
    int x, y;
    unsigned iw, ih, border, depth;
    ASSERT_TRUE(XGetGeometry(obs, hints->icon_pixmap, &root, &x, &y, &iw, &ih, &border, &depth));
    // The default icon pixmap is 48 by 47 pixels.
    EXPECT_EQ(iw, 48u);
    EXPECT_EQ(ih, 47u);
    ASSERT_TRUE(XGetGeometry(obs, hints->icon_mask, &root, &x, &y, &iw, &ih, &border, &depth));
    // The mask is a one-bit-deep bitmap, as WM_HINTS expects of an icon mask.
    EXPECT_EQ(depth, 1u);

    XClassHint cls{};
    ASSERT_TRUE(XGetClassHint(obs, w.window(), &cls));
    EXPECT_STREQ(cls.res_name, "notes");
    EXPECT_STREQ(cls.res_class, "Notes");
    XFree(cls.res_name);
    XFree(cls.res_class);

    EXPECT_EQ(textProperty(w, "WM_NAME"), "Notes");
    EXPECT_EQ(textProperty(w, "WM_ICON_NAME"), "Notes icon");
    struct utsname host;
    ASSERT_EQ(uname(&host), 0);
    EXPECT_EQ(textProperty(w, "WM_CLIENT_MACHINE"), host.nodename);
    // WM_COMMAND keeps the words Geometry left in the arguments: -geometry and its value are gone.
    EXPECT_EQ(command(w), (std::vector<std::string>{"/usr/bin/demo", "notes.txt"}));

    Atom *protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(obs, w.window(), &protocols, &count));
    std::vector<Atom> got(protocols, protocols + count);
    XFree(protocols);
    // The order matters to this check: WM_DELETE_WINDOW comes before WM_SAVE_YOURSELF.
    EXPECT_EQ(got, (std::vector<Atom>{XInternAtom(obs, "WM_DELETE_WINDOW", False),
                                      XInternAtom(obs, "WM_SAVE_YOURSELF", False)}));

    // Titles changed later reach the open window at once.
    w.Title("Notes - 2");
    // Nothing calls Open again: changes made after the map are sent to the server straight away.
    w.IconTitle("2");
    EXPECT_EQ(textProperty(w, "WM_NAME"), "Notes - 2");
    EXPECT_EQ(textProperty(w, "WM_ICON_NAME"), "2");
}

TEST_F(XwindowsTest, CreateArgumentsPlaceTheWindowAndNegativeOffsetsGiveNoProgramPosition)
{
    // In each case, "placed" is what the server shows after Open. "programPosition" says whether
    // PPosition appears in the hints.
    struct Case {
        Rect given;
        Rect placed;
        bool programPosition;
    } cases[] = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}, true},
        {{-10, 20, 300, 200}, {10, 20, 300, 200}, false},
        {{10, -20, 300, 200}, {10, 20, 300, 200}, false},
        {{5, 6, 0, 0}, {5, 6, 1, 1}, true},     // sizes of 0 are protocol errors
        {{5, 6, -3, 7}, {5, 6, 1, 7}, true},
    };
    // Captures stderr across all cases, so a size of 0 or a negative size reaching the server as a
    // protocol error would show up in the check at the end.
    kt_test::StderrCapture errors;
    for (const Case &c : cases) {
        Xwindows &w = make("placed");
        // A negative x or y is placed at its absolute value but loses PPosition. For example,
        // -10,20 gives 10,20 with no program position, while a width of 0 or -3 becomes 1.
        ASSERT_EQ(w.Create(c.given.x, c.given.y, c.given.w, c.given.h), 1) << c.given;
        w.Open();
        EXPECT_EQ(frame(w), c.placed) << c.given;
        XSizeHints h = normalHints(w);
        EXPECT_EQ((h.flags & PPosition) != 0, c.programPosition) << c.given;
        // Create arguments never count as user choices, so neither US flag may appear, and PSize
        // is expected in every case.
        EXPECT_EQ(h.flags & (USPosition | USSize), 0) << c.given;
        EXPECT_TRUE(h.flags & PSize) << c.given;
    }
    EXPECT_EQ(errors.text(), "");
}

TEST_F(XwindowsTest, CreateWithoutArgumentsMakesASmallWindowWithAThickBorder)
{
    Xwindows &w = make("small");
    // With no arguments, Create gives a 10x10 window at 0,0 with a border of 3.
    ASSERT_EQ(w.Create(), 1);
    sync();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(obs, w.window(), &a));
    EXPECT_EQ((Rect{a.x, a.y, a.width, a.height}), (Rect{0, 0, 10, 10}));
    EXPECT_EQ(a.border_width, 3);
}

TEST_F(XwindowsTest, PlacementResourcesOverrideTheCreateArguments)
{
    struct Case {
        const char *name;
        std::vector<std::pair<const char *, const char *>> resources;
        Rect placed;
        // Only the four position and size flags are compared. A resource marks its part as the
        // user's (US*); the part left to the Create arguments stays P*.
        long flags;     // of the position and size flags
    } cases[] = {
        {"geo", {{"geometry", "200x100+5+5"}}, {5, 5, 200, 100}, USPosition | USSize},
        {"xy", {{"x", "-30"}, {"y", "40"}}, {30, 40, 300, 200}, USPosition | PSize},
        {"wh", {{"width", "250"}, {"height", "120"}}, {50, 60, 250, 120}, PPosition | USSize},
        {"nonnumeric", {{"width", "wide"}, {"height", "0"}}, {50, 60, 1, 1}, PPosition | USSize},
        {"zerogeo", {{"geometry", "0x0+7+8"}}, {7, 8, 1, 1}, USPosition | USSize},
        {"rightedge", {{"geometry", "100x50-0+0"}}, {-1, 0, 100, 50}, USPosition | USSize},
    };
    kt_test::StderrCapture errors;
    for (const Case &c : cases) {
        for (auto &r : c.resources)
            setResource((std::string("demo.") + c.name + "." + r.first).c_str(), r.second);
        Xwindows &w = make(c.name);
        ASSERT_EQ(w.Create(50, 60, 300, 200), 1) << c.name;
        Rect expected = c.placed;
        // -1 stands for "at the right edge". For 100x50-0+0 the expected x is screenw minus the
        // width minus both borders of 5, that is screenw - 110.
        if (expected.x < 0)     // a right offset counts from the screen edge, border 5
            expected.x = screenw - expected.w - 10;
        // Placement is already in effect before Open, while the window is still unmapped.
        EXPECT_EQ(frame(w), expected) << c.name;
        // The normal hints are read only after Open, which is when they are sent.
        w.Open();
        XSizeHints h = normalHints(w);
        // Two cases show how bad values are handled. A non-numeric width and a height of 0 still
        // mark the size as the user's, but the window is made 1x1 rather than 0x0.
        EXPECT_EQ(h.flags & (USPosition | USSize | PPosition | PSize), c.flags) << c.name;
    }
    EXPECT_EQ(errors.text(), "");
}

TEST_F(XwindowsTest, NumbersBeyondTheBoundsPlaceAWindowAsTheBoundsDo)
{
    // Each outsized window must get the hints of its twin, whose numbers
    // are the bounds themselves; nothing on the way may overflow.
    const std::string bound = std::to_string(kt_internal::kExternalIntLimit);
    using Resources = std::vector<std::pair<const char *, std::string>>;
    // Each case makes two windows. The twin, named <name>_twin, gets numbers that are exactly the
    // bound, so each pair of windows reads separate resources.
    struct Case {
        const char *name;
        Resources outsized, bounded;
    } cases[] = {
        {"bigx", {{"x", "-2147483648"}}, {{"x", "-" + bound}}},
        {"bigy", {{"y", "99999999999"}}, {{"y", bound}}},
        {"bigsize", {{"width", "4294967296"}, {"height", "2147483648"}},
         {{"width", bound}, {"height", bound}}},
        {"biggeo", {{"geometry", "99999999999x4294967297-2147483648+-2147483648"}},
         {{"geometry", bound + "x" + bound + "-" + bound + "+-" + bound}}},
        {"biggeoright", {{"geometry", "100x50+2147483648-99999999999"}},
         {{"geometry", "100x50+" + bound + "-" + bound}}},
    };
    kt_test::StderrCapture errors;
    for (const Case &c : cases) {
        XSizeHints hints[2];
        // Index 0 is the outsized set and index 1 is the bounded set. The name suffix below
        // follows the same index.
        const Resources *sets[2] = {&c.outsized, &c.bounded};
        for (int i = 0; i < 2; i++) {
            std::string name = std::string(c.name) + (i ? "_twin" : "");
            for (auto &r : *sets[i])
                setResource(("demo." + name + "." + r.first).c_str(), r.second.c_str());
            Xwindows &w = make(name.c_str());
            ASSERT_EQ(w.Create(50, 60, 300, 200), 1) << name;
            w.Open();
            hints[i] = normalHints(w);
        }
        // Only position and size are compared. Both windows must come out the same, which also
        // shows that no value wrapped around on the way.
        EXPECT_EQ((Rect{hints[0].x, hints[0].y, hints[0].width, hints[0].height}),
                  (Rect{hints[1].x, hints[1].y, hints[1].width, hints[1].height}))
            << c.name;
    }
    EXPECT_EQ(errors.text(), "");
}

TEST_F(XwindowsTest, AWindowAskedLargerThanTheProtocolCarriesGetsTheLargestItCan)
{
    // A size or place cut to its low 16 bits would make a small window, or
    // one somewhere else; the window and what Size answers must agree.
    struct Case {
        const char *name;
        std::function<void(Xwindows &)> change;
        // The expected server geometry: positions clamp into -32768..32767 and sizes clamp to
        // 32767. Low-16-bit truncation would give different numbers; for example, 65636 would
        // become 100, and 65546 would become 10.
        Rect server;
    } cases[] = {
        {"created", [](Xwindows &) {}, {10, 20, 32767, 40}},
        {"resized", [](Xwindows &w) { w.Resize(70000, 65636); }, {10, 20, 32767, 32767}},
        {"moved and resized", [](Xwindows &w) { w.Move(-70000, 40000, 65636, 50); }, {-32768, 32767, 32767, 50}},
        {"moved", [](Xwindows &w) { w.Move(65546, -65546); }, {32767, -32768, 32767, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Xwindows &w = make("huge");
        // A width of 100000 is clamped at creation to 32767, which is the "created" case.
        ASSERT_EQ(w.Create(10, 20, 100000, 40), 1);
        c.change(w);
        int width = 0, height = 0;
        // Size must report the clamped numbers the server holds, not the ones requested.
        w.Size(width, height);
        EXPECT_EQ(frame(w), c.server);
        EXPECT_EQ(width, c.server.w);
        EXPECT_EQ(height, c.server.h);
    }
}

TEST_F(XwindowsTest, AGeometryGivenBeforeCreateWinsOverResourcesAndSizeLimitsClampTheRest)
{
    // Both resources would normally place the window. The geometry string passed before Create
    // must override them both.
    setResource("demo.early.x", "500");
    setResource("demo.early.geometry", "10x10+0+0");
    Xwindows &early = make("early");
    // The string form of Geometry, given before Create, takes priority over the resources and over
    // the Create arguments.
    early.Geometry("120x80+7+9");
    ASSERT_EQ(early.Create(50, 60, 300, 200), 1);
    EXPECT_EQ(frame(early), (Rect{7, 9, 120, 80}));

    Xwindows &limited = make("limited");
    limited.MinSize(60, 60);
    limited.MaxSize(100, 100);
    // Width 300 exceeds the maximum and height 50 is under the minimum, so the window starts as
    // 100x60.
    ASSERT_EQ(limited.Create(0, 0, 300, 50), 1);
    EXPECT_EQ(frame(limited), (Rect{0, 0, 100, 60}));
    // A Resize is clamped too: 10 rises to the minimum of 60 and 1000 falls to the maximum of 100.
    limited.Resize(10, 1000);
    EXPECT_EQ(frame(limited), (Rect{0, 0, 60, 100}));
    // Move does not clamp to the limits. The sizes of 0 are still raised to 1, so the server never
    // sees a width or height of 0.
    limited.Move(3, 4, 0, 0);   // no clamping to the limits, but never 0
    EXPECT_EQ(frame(limited), (Rect{3, 4, 1, 1}));
    int w, h;
    limited.Size(w, h);
    // Size agrees with the server's 1x1 and not with the minimum limits.
    EXPECT_EQ((Rect{0, 0, w, h}), (Rect{0, 0, 1, 1}));
}

TEST_F(XwindowsTest, CommandLineGeometryAndIconifyAreTakenOutOfTheArguments)
{
    struct Case {
        // In each case, "line" is the command line before Geometry and "left" is what Geometry
        // must leave in the arguments and in WM_COMMAND.
        std::vector<std::string> line;
        const char *programGeometry;   // the program resource, or null
        std::vector<std::string> left;
        Rect placed;
        bool iconic;
    } cases[] = {
        {{"demo", "-geometry", "100x100+1+1", "-x", "-GEOMETRY", "300x200+0+0"},
         nullptr, {"demo", "-x"}, {0, 0, 300, 200}, false},
        {{"demo", "a", "-Iconify", "b"}, nullptr, {"demo", "a", "b"}, {40, 50, 60, 70}, true},
        {{"demo", "-iconify", "-iconify", "-geometry", "90x80+3+4"}, nullptr, {"demo"}, {3, 4, 90, 80}, true},
        {{"demo", "-geometry"}, nullptr, {"demo"}, {40, 50, 60, 70}, false},
        {{"demo"}, "150x90+3+4", {"demo"}, {3, 4, 150, 90}, false},
        {{"demo", "-geometry", "20x30+1+2"}, "150x90+3+4", {"demo"}, {1, 2, 20, 30}, false},
    };
    // Resources cannot be taken back: the cases with one come last.
    for (const Case &c : cases) {
        // Cases 4 and 5 set the program-wide demo.geometry. In case 5, a -geometry on the command
        // line still wins over it.
        if (c.programGeometry)
            setResource("demo.geometry", c.programGeometry);
        kt_test::CommandLine line(c.line);
        // The case number comes from its position in the array, found by pointer subtraction.
        std::string label = "case " + std::to_string(&c - cases);
        Xwindows &w = make("cmdline");
        // The rules shown by the cases: -geometry and -iconify are matched in any letter case, and
        // each match is removed. The last geometry wins, and a trailing -geometry with no value is
        // dropped without placing anything.
        w.Geometry(line.argc, line.argv.data());
        EXPECT_EQ(line.args(), c.left) << label;
        ASSERT_EQ(w.Create(40, 50, 60, 70), 1) << label;
        w.Open();
        EXPECT_EQ(frame(w), c.placed) << label;
        auto hints = wmHints(w);
        ASSERT_TRUE(hints) << label;
        // A window counts as iconic only when StateHint is set and the initial state is
        // IconicState.
        bool iconic = (hints->flags & StateHint) && hints->initial_state == IconicState;
        EXPECT_EQ(iconic, c.iconic) << label;
        // WM_COMMAND carries the trimmed arguments, the same list Geometry left behind.
        EXPECT_EQ(command(w), c.left) << label;
    }
}

TEST_F(XwindowsTest, TheProgramResourceIconifyIsTrueInAnyCaseOnly)
{
    // Only "true", in any letter case, makes the window start iconic. Values such as "yes" or "1"
    // do not.
    struct Case {
        const char *value;
        bool iconic;
    } cases[] = {
        {"TRUE", true}, {"true", true}, {"True", true}, {"False", false}, {"yes", false}, {"1", false},
    };
    for (const Case &c : cases) {
        setResource("demo.iconify", c.value);
        kt_test::CommandLine line({"demo"});
        Xwindows &w = make("iconic");
        // demo.iconify is a program resource, so a plain command line with only the program name
        // is enough to apply it.
        w.Geometry(line.argc, line.argv.data());
        ASSERT_EQ(w.Create(0, 0, 50, 50), 1);
        w.Open();
        auto hints = wmHints(w);
        ASSERT_TRUE(hints) << c.value;
        EXPECT_EQ((hints->flags & StateHint) && hints->initial_state == IconicState, c.iconic) << c.value;
    }
    // Leaves demo.iconify false, so no window made later starts iconic through this resource.
    setResource("demo.iconify", "False");
}

TEST_F(XwindowsTest, TheIconStateWaitsForTheOpeningThenIsSentAloneOnceTheWindowExists)
{
    using Request = void (Xwindows::*)();
    struct Case {
        std::vector<Request> requests;
        int state;
    } cases[] = {
        {{&Xwindows::Iconify}, IconicState},
        {{&Xwindows::Iconify, &Xwindows::UnIconify}, NormalState},
        {{&Xwindows::OpenAsIcon}, IconicState},
        {{&Xwindows::OpenAsIcon, &Xwindows::OpenAsWindow}, NormalState},
    };
    for (const Case &c : cases) {
        std::string label = "case " + std::to_string(&c - cases);
        Xwindows &early = make("early");
        // These calls come before Create, so the state is only kept. Open later sends it together
        // with the icon and the other kept hints, and the last call decides the state.
        for (Request r : c.requests)
            (early.*r)();
        ASSERT_EQ(early.Create(0, 0, 50, 50), 1) << label;
        early.Open();
        auto hints = wmHints(early);
        ASSERT_TRUE(hints) << label;
        EXPECT_TRUE(hints->flags & IconPixmapHint) << label << ": the opening sends the kept hints, icon and all";
        EXPECT_TRUE(hints->flags & StateHint) << label;
        EXPECT_EQ(hints->initial_state, c.state) << label;
    }
    // Once the window exists, Iconify and UnIconify replace its hints with
    // the state alone; the kept ones are not sent again.
    for (int i = 0; i < 2; i++) {
        std::string label = "case " + std::to_string(i);
        Xwindows &late = make("late");
        ASSERT_EQ(late.Create(0, 0, 50, 50), 1);
        late.Open();
        for (Request r : cases[i].requests)
            (late.*r)();
        auto hints = wmHints(late);
        ASSERT_TRUE(hints) << label;
        // Exactly StateHint: a change of state on an existing window replaces WM_HINTS, so
        // IconPixmapHint is gone.
        EXPECT_EQ(hints->flags, StateHint) << label;
        EXPECT_EQ(hints->initial_state, cases[i].state) << label;
    }
}

TEST_F(XwindowsTest, PlacedUnderThePointerTheWindowStaysTenPixelsInsideTheEdges)
{
    struct Case {
        const char *name;
        int px, py;
        bool byResource;
        // A negative number is measured back from the right or bottom edge, after allowing for the
        // window's size.
        int x, y;   // negative: that far from the right / bottom edge, window size included
    } cases[] = {
        {"ptr_middle", 400, 300, false, 300, 250},
        {"ptr_topleft", 20, 10, false, 0, 0},
        {"ptr_rightedge", -20, 10, false, -10, 0},
        {"ptr_bottomright", -1, -1, true, -10, -10},
    };
    const int width = 200, height = 100;
    for (const Case &c : cases) {
        // A negative pointer coordinate counts back from the right or bottom edge of the screen.
        movePointer(c.px < 0 ? screenw + c.px : c.px, c.py < 0 ? screenh + c.py : c.py);
        // This case places the window through the atpointer resource, with the value "tRUE" in
        // mixed case, instead of calling PlaceUnderPointer.
        if (c.byResource)
            setResource((std::string("demo.") + c.name + ".atpointer").c_str(), "tRUE");
        Xwindows &w = make(c.name);
        if (!c.byResource)
            w.PlaceUnderPointer();
        ASSERT_EQ(w.Create(0, 0, width, height), 1);
        w.Open();
        // The window is centred on the pointer. At 400,300 a 200x100 window goes to 300,250. Near
        // the top and left it stops at 0, and near the right and bottom it stays 10 pixels inside
        // the edge.
        int x = c.x < 0 ? screenw - width + c.x : c.x;
        int y = c.y < 0 ? screenh - height + c.y : c.y;
        EXPECT_EQ(frame(w), (Rect{x, y, width, height})) << c.name;
        XSizeHints h = normalHints(w);
        // Pointer placement is marked as the user's position, and PPosition is not set.
        EXPECT_EQ(h.flags & (USPosition | PPosition), USPosition) << c.name;
    }
}

TEST_F(XwindowsTest, MakeFitBringsTheWindowBackOntoTheScreen)
{
    const int sw = screenw, sh = screenh;
    struct Case {
        const char *name;
        // A null geometry means the window has no user position of its own.
        const char *geometry;   // a user position stays where it is
        Rect before, after;
        int maxw, maxh;         // 0: no maximum size
    } cases[] = {
        // wider than the screen, as 1200 pixels on a 1024-pixel screen
        {"fit_wide", nullptr, {0, 0, sw + 176, 100}, {2, 0, sw, 100}, 0, 0},
        {"fit_tall", nullptr, {30, 0, 100, sh + 50}, {30, 2, 100, sh}, 0, 0},
        {"fit_pastright", nullptr, {sw - 100, 30, 300, 100}, {sw - 300, 30, 300, 100}, 0, 0},
        {"fit_inside", nullptr, {40, 30, 300, 100}, {40, 30, 300, 100}, 0, 0},
        {"fit_user", "300x100+0+0", {sw - 100, 30, 300, 100}, {sw - 100, 30, 300, 100}, 0, 0},
        {"fit_limited", nullptr, {0, 0, 500, 500}, {0, 0, 400, 300}, 400, 300},
    };
    for (const Case &c : cases) {
        Xwindows &w = make(c.name);
        if (c.maxw)
            w.MaxSize(c.maxw, c.maxh);
        if (c.geometry)
            w.Geometry(c.geometry);
        // The Create size is replaced by the Move below.
        ASSERT_EQ(w.Create(0, 0, 10, 10), 1);
        // Without a border the root position and the window's own agree.
        w.BorderWidth(0);
        // The geometry is set before Open, so the map happens with the window off the screen as
        // given.
        w.Move(c.before.x, c.before.y, c.before.w, c.before.h);
        w.Open();
        // Confirms the window really starts off the screen or too large, so that what MakeFit
        // changes can be seen.
        ASSERT_EQ(frame(w), c.before) << c.name;
        // The cases show the results. A window hanging past the right edge moves left so it fits,
        // while one given a user position stays where it is. A window wider or taller than the
        // screen shrinks to the screen, and a window larger than its maximum size shrinks to that
        // maximum.
        w.MakeFit();
        EXPECT_EQ(frame(w), c.after) << c.name;
    }
}

// MakeFit after the map needs no reply while nothing the library read can
// tell of a change since: nothing was read since the map, or the window
// hears of its structure changes and heard of none.  A change another
// client made (as a window manager does) must still be seen, however its
// news reached the library, or when it never could.  Either way the window
// ends where MakeFit puts it after asking the server.
TEST_F(XwindowsTest, MakeFitAfterTheMapAsksOnlyWhenItMayHaveMissedAChange)
{
    const int sw = screenw, sh = screenh;
    enum class Way {
        AtOnce,                 // nothing read since the map
        ReadButHeardNothing,    // hears its structure events, a reply read since
        OtherClientUnheard,     // another client's move; hears nothing
        OtherClientQueued,      // its ConfigureNotify read into the queue
        OtherClientTaken,       // and taken from the queue by someone
    };
    const struct {
        Way way;
        const char *name;
        bool asksNothing;
    } ways[] = {
        {Way::AtOnce, "at once", true},
        {Way::ReadButHeardNothing, "read, heard nothing", true},
        {Way::OtherClientUnheard, "another client's, unheard", false},
        {Way::OtherClientQueued, "another client's, queued", false},
        {Way::OtherClientTaken, "another client's, taken", false},
    };
    struct Case {
        const char *name;
        // A border of -1 keeps the border Create gives, which earlier tests show is 3 when Create
        // has no arguments.
        int border;     // -1: the border Create gives
        Rect placed;
    } cases[] = {
        {"pastright", 0, {sw - 100, 30, 300, 100}},
        {"pastright_bordered", -1, {sw - 100, 30, 300, 100}},
        {"wide_bordered", -1, {0, 10, sw + 176, 100}},
        {"pastbottom", 2, {30, sh - 20, 100, 200}},
        {"inside", -1, {40, 30, 300, 100}},
    };
    // Makes a window at the given geometry with the given event mask, and returns it unmapped.
    auto build = [&](const Case &c, const Rect &at, long mask) -> Xwindows & {
        Xwindows &w = make(c.name);
        EXPECT_EQ(w.Create(0, 0, 10, 10), 1);
        if (c.border >= 0)
            w.BorderWidth(c.border);
        w.Move(at.x, at.y, at.w, at.h);
        w.Event(mask);
        return w;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // What MakeFit does when it asks the server.
        Xwindows &asked = build(c, c.placed, 0);
        // This window is a reference: its MakeFit has every reason to ask the server, and its
        // result is the target for every way below.
        asked.Open();
        sync();
        asked.MakeFit();
        const Rect fitted = frame(asked);
        asked.Destroy();
        for (const auto &way : ways) {
            SCOPED_TRACE(way.name);
            const bool other = !way.asksNothing;
            // Only the ways that must hear structure changes select StructureNotifyMask. The rest
            // select nothing, so they get no ConfigureNotify at all.
            const long mask = way.way == Way::AtOnce || way.way == Way::OtherClientUnheard ? 0 : StructureNotifyMask;
            // Another client's change starts elsewhere: a move to where
            // the window is already is no change, and tells nothing.
            Xwindows &w = build(c, other ? Rect{7, 7, 77, 77} : c.placed, mask);
            // Every way except AtOnce then reads a reply, so something has been read from the
            // server since the map.
            w.Open();
            if (way.way != Way::AtOnce)
                sync();
            if (other) {
                // obs plays the window manager and moves the window to the case's geometry behind
                // the library's back.
                XMoveResizeWindow(obs, w.window(), c.placed.x, c.placed.y, c.placed.w, c.placed.h);
                XSync(obs, False);
                // The reply comes after the event on the same connection.
                sync();
                XEvent ev;
                if (way.way == Way::OtherClientTaken) {
                    // Removing the ConfigureNotify means the library cannot find the change in its
                    // queue either.
                    EXPECT_TRUE(XCheckTypedWindowEvent(G_display, w.window(), ConfigureNotify, &ev));
                }
            }
            // This counter only grows when Xlib reads something from the server. If it is the same
            // after MakeFit, no reply was waited for.
            const unsigned long read = LastKnownRequestProcessed(G_display);
            w.MakeFit();
            if (way.asksNothing) {
                EXPECT_EQ(LastKnownRequestProcessed(G_display), read) << "MakeFit waited for a reply";
            }
            // However the change was or was not heard, the window must end where the reference
            // MakeFit put it.
            EXPECT_EQ(frame(w), fitted);
            w.Destroy();
        }
    }
}

TEST_F(XwindowsTest, TransientWindowsWithoutProgramPositionMoveOntoTheirOwner)
{
    Xwindows &owner = make("owner");
    ASSERT_EQ(owner.Create(100, 150, 300, 200), 1);
    Xwindows &dialog = make("dialog");
    // Negative Create coordinates give no program position, so TransientFor is free to move the
    // dialog.
    ASSERT_EQ(dialog.Create(-1, -1, 80, 40), 1);
    Xwindows &placed = make("placed");
    ASSERT_EQ(placed.Create(5, 5, 80, 40), 1);

    // TransientFor accepts a window by reference or by pointer.
    dialog.TransientFor(owner);
    placed.TransientFor(&owner);
    int x, y;
    owner.Position(x, y);
    // The dialog moves to 2,2 inside the owner's position. "placed" keeps 5,5 because its position
    // came from the program.
    EXPECT_EQ(frame(dialog), (Rect{x + 2, y + 2, 80, 40}));
    EXPECT_EQ(frame(placed), (Rect{5, 5, 80, 40}));
    Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(obs, dialog.window(), &transientFor));
    EXPECT_EQ(transientFor, owner.window());
}

// What the server had sent for a window when it was destroyed, read by
// Xlib already or still on its way, is gone for every reader of the queue,
// except a client message, which no event mask selects.
TEST_F(XwindowsTest, DestroyDropsTheWindowsSelectedEventsAndKeepsItsClientMessages)
{
    // Runs twice. Either Xlib has read the events into its queue before Destroy, or they are still
    // unread on the connection.
    for (bool read : {true, false}) {
        SCOPED_TRACE(read ? "read by Xlib when destroyed" : "on their way when destroyed");
        Xwindows &w = make("gone");
        ASSERT_EQ(w.Create(10, 10, 100, 100), 1);
        w.Event(ExposureMask | StructureNotifyMask);
        w.Open();
        sync();
        const Window first = w.window();
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = first;
        message.xclient.message_type = XInternAtom(obs, "KT_TEST_MESSAGE", False);
        message.xclient.format = 32;
        // With an empty event mask, XSendEvent delivers the message to the client that created the
        // window, which is G_display's client.
        XSendEvent(obs, first, False, NoEventMask, &message);
        // The last argument, True, makes the server send an Expose for the cleared area, which is
        // an event the window's mask selects.
        XClearArea(obs, first, 0, 0, 0, 0, True);
        XSync(obs, False);
        // When "read" is true, this sync pulls the pending events into Xlib's queue before Destroy
        // runs.
        if (read)
            sync();

        w.Destroy();
        sync();
        std::vector<int> left;
        XEvent ev;
        Window gone = first;
        // Matches any event for the destroyed window id. The id is passed through the XPointer
        // argument, because a captureless lambda can be converted to the function pointer Xlib
        // needs.
        auto ofGone = [](Display *, XEvent *e, XPointer w) {
            return Bool(e->xany.window == *reinterpret_cast<Window *>(w));
        };
        while (XCheckIfEvent(G_display, &ev, ofGone, reinterpret_cast<XPointer>(&gone)))
            left.push_back(ev.type);
        // Of the events for the destroyed window, only the ClientMessage may be left, whether or
        // not it had been read in time.
        EXPECT_EQ(left, std::vector<int>{ClientMessage});
    }
}

TEST_F(XwindowsTest, DestroyThenCreateAndOpenSendsThePropertiesAgain)
{
    Xwindows &w = make("again");
    ASSERT_EQ(w.Create(10, 10, 100, 100), 1);
    w.Open();
    // A window given no title gets "class Xwindows window" as its WM_NAME.
    EXPECT_EQ(textProperty(w, "WM_NAME"), "class Xwindows window");
    Window first = w.window();

    w.Destroy();
    // After Destroy, window() is 0 and the window leaves the list of all windows.
    EXPECT_EQ(w.window(), 0u);
    EXPECT_TRUE(allXwins().IsEmpty());
    EXPECT_FALSE(exists(first));
    w.Destroy();    // a second Destroy finds nothing to do

    // The same object can be created again. Open then sends the names and hints again for the new
    // id.
    ASSERT_EQ(w.Create(10, 10, 100, 100), 1);
    w.Open();
    EXPECT_NE(w.window(), first);
    EXPECT_EQ(textProperty(w, "WM_NAME"), "class Xwindows window");
    EXPECT_EQ(textProperty(w, "WM_ICON_NAME"), "class Xwindows icon");
    EXPECT_TRUE(wmHints(w));
    // The list node's name field holds the Xwindows pointer itself.
    EXPECT_EQ(allXwins().head->name, reinterpret_cast<char *>(&w));
}

TEST_F(XwindowsTest, TheWindowListHoldsExactlyTheWindowsThatExist)
{
    auto members = [] {
        std::vector<Xwindows *> v;
        for (node *n = allXwins().head; n->next; n = n->next)
            v.push_back(reinterpret_cast<Xwindows *>(n->name));
        return v;
    };
    {
        // An object that is built and destroyed without Create must leave the list as it was.
        Xwindows never;     // destroyed without ever having a window
    }
    auto a = std::make_unique<Xwindows>();
    auto b = std::make_unique<Xwindows>();
    auto c = std::make_unique<Xwindows>();
    // Building an object does not add it to the list; only Create does.
    EXPECT_EQ(members(), std::vector<Xwindows *>{});
    ASSERT_EQ(a->Create(), 1);
    ASSERT_EQ(b->Create(0, 0, 20, 20), 1);
    ASSERT_EQ(c->Create(), 1);
    // The list keeps windows in the order they were created.
    EXPECT_EQ(members(), (std::vector<Xwindows *>{a.get(), b.get(), c.get()}));

    b->Destroy();
    EXPECT_EQ(members(), (std::vector<Xwindows *>{a.get(), c.get()}));
    b.reset();      // Destroy, then the destructor: unlinked once only
    a.reset();
    EXPECT_EQ(members(), std::vector<Xwindows *>{c.get()});
    Window old = c->window();
    // A second Create on an object that already has a window destroys the old window. The object
    // stays in the list once.
    ASSERT_EQ(c->Create(0, 0, 30, 30), 1);     // a new window replaces the old one
    EXPECT_EQ(members(), std::vector<Xwindows *>{c.get()});
    EXPECT_FALSE(exists(old));
    c.reset();
    EXPECT_TRUE(allXwins().IsEmpty());
}

TEST_F(XwindowsTest, TheDefaultIconIsSharedAndFreedByItsLastUser)
{
    kt_test::StderrCapture errors;
    auto a = std::make_unique<Xwindows>();
    auto b = std::make_unique<Xwindows>();
    ASSERT_EQ(a->Create(), 1);
    ASSERT_EQ(b->Create(), 1);
    a->Open();
    b->Open();
    auto hintsA = wmHints(*a), hintsB = wmHints(*b);
    ASSERT_TRUE(hintsA && hintsB);
    Pixmap icon = hintsA->icon_pixmap;
    // Both windows show the same pixmap id: the default icon is made once and shared.
    EXPECT_EQ(hintsB->icon_pixmap, icon);

    a.reset();
    // The icon outlives a user being deleted while another user remains.
    EXPECT_TRUE(exists(icon));
    b->Destroy();
    // Destroying the last window that uses the icon frees its pixmap.
    EXPECT_FALSE(exists(icon));

    // A new user makes it again; SetIcon and ResetIcon switch pictures.
    ASSERT_EQ(b->Create(), 1);
    b->Open();
    // The test's own pixmap, made on b's screen at the default depth.
    Pixmap own = XCreatePixmap(G_display, b->rootwindow(), 16, 16, DefaultDepth(G_display, b->screen()));
    // A mask of 0 means the hints carry no IconMaskHint.
    b->SetIcon(own, 0);
    auto hints = wmHints(*b);
    EXPECT_EQ(hints->icon_pixmap, own);
    EXPECT_FALSE(hints->flags & IconMaskHint);
    // ResetIcon goes back to the default picture, with both the pixmap and mask flags.
    b->ResetIcon();
    hints = wmHints(*b);
    EXPECT_TRUE(exists(hints->icon_pixmap));
    EXPECT_EQ(hints->flags & (IconPixmapHint | IconMaskHint), IconPixmapHint | IconMaskHint);
    b.reset();
    XFreePixmap(G_display, own);
    // Deleting b drops the last user of the default icon, which frees its pixmap and colours.
    EXPECT_EQ(errors.text(), "");   // freeing the icon's colours raised no X error
}

TEST_F(XwindowsTest, OnlyWindowManagerProtocolMessagesAreCloseOrSaveRequests)
{
    Xwindows &w = make("protocols");
    ASSERT_EQ(w.Create(0, 0, 50, 50), 1);
    Atom wmProtocols = XInternAtom(G_display, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(G_display, "WM_DELETE_WINDOW", False);
    Atom saveYourself = XInternAtom(G_display, "WM_SAVE_YOURSELF", False);

    // The real path: a window manager's message through the server.
    XEvent sent{};
    sent.xclient.type = ClientMessage;
    sent.xclient.window = w.window();
    sent.xclient.message_type = XInternAtom(obs, "WM_PROTOCOLS", False);
    sent.xclient.format = 32;
    sent.xclient.data.l[0] = static_cast<long>(XInternAtom(obs, "WM_DELETE_WINDOW", False));
    // A mask of 0 sends the message to the window's creator, so it arrives in G_display's queue
    // the way a window manager's message would.
    XSendEvent(obs, w.window(), False, 0, &sent);
    XSync(obs, False);
    XEvent got;
    // Polls until the message has arrived on the other connection.
    ASSERT_TRUE(kt_test::waitUntil(
        [&] { return XCheckTypedWindowEvent(G_display, w.window(), ClientMessage, &got); }));
    EXPECT_EQ(w.IsCloseEvent(&got), 1);
    // IsDestroyEvent recognises WM_SAVE_YOURSELF, not WM_DELETE_WINDOW, so it answers 0 for a
    // delete request.
    EXPECT_EQ(w.IsDestroyEvent(&got), 0);

    struct Case {
        const char *label;
        int type;
        Atom messageType;
        int format;
        Atom protocol;
        int close, save;
    } cases[] = {
        {"delete", ClientMessage, wmProtocols, 32, deleteWindow, 1, 0},
        {"save", ClientMessage, wmProtocols, 32, saveYourself, 0, 1},
        {"other type", ClientMessage, XA_STRING, 32, deleteWindow, 0, 0},
        {"8-bit format", ClientMessage, wmProtocols, 8, deleteWindow, 0, 0},
        {"not a message", KeyPress, wmProtocols, 32, deleteWindow, 0, 0},
        {"no protocol", ClientMessage, wmProtocols, 32, 0, 0, 0},
    };
    for (const Case &c : cases) {
        XEvent e{};
        e.type = c.type;
        // A non-ClientMessage event keeps zeroed fields. Only its type keeps it from being read as
        // a protocol message.
        if (c.type == ClientMessage) {
            e.xclient.message_type = c.messageType;
            e.xclient.format = c.format;
            e.xclient.data.l[0] = static_cast<long>(c.protocol);
        }
        // Both checks need all three to match: a WM_PROTOCOLS message type, format 32, and the
        // protocol atom in the first data word. A zero atom matches neither.
        EXPECT_EQ(w.IsCloseEvent(&e), c.close) << c.label;
        EXPECT_EQ(w.IsDestroyEvent(&e), c.save) << c.label;
    }
}

TEST_F(XwindowsTest, DestroyContinueAnswersSaveYourselfWithTheKeptCommandLine)
{
    Xwindows &w = make("session");
    kt_test::CommandLine line({"demo", "-iconify", "letter.txt"});
    // Geometry removes -iconify, so the command line kept for the session is "demo letter.txt".
    w.Geometry(line.argc, line.argv.data());
    ASSERT_EQ(w.Create(0, 0, 50, 50), 1);
    w.Open();
    sync();
    // Deleting WM_COMMAND from outside shows that DestroyContinue writes it again rather than
    // relying on what is already there.
    XDeleteProperty(obs, w.window(), XA_WM_COMMAND);
    XSync(obs, False);
    EXPECT_EQ(command(w), std::vector<std::string>{});
    // The argument does not reach WM_COMMAND; the kept command line does.
    w.DestroyContinue("ignored");
    EXPECT_EQ(command(w), (std::vector<std::string>{"demo", "letter.txt"}));
}

TEST_F(XwindowsTest, CloseUnmapsAndDropsTheWindowsPendingEvents)
{
    Xwindows &w = make("closing");
    ASSERT_EQ(w.Create(0, 0, 50, 50), 1);
    w.Event(ExposureMask);   // unmapping exposes nothing of the window itself
    // Maps the window. The Expose it gets is taken out and put back, so an event for it is pending
    // when CloseU runs.
    w.OpenU();
    XEvent e;
    ASSERT_TRUE(kt_test::waitUntil(
        [&] { return XCheckWindowEvent(G_display, w.window(), ExposureMask, &e); }));
    XPutBackEvent(G_display, &e);
    // A mapped, viewable window is not iconified.
    EXPECT_EQ(w.IsIconified(), 0);
    w.CloseU();
    // CloseU must have removed the pending Expose along with unmapping the window.
    EXPECT_FALSE(XCheckWindowEvent(G_display, w.window(), ExposureMask, &e));
    EXPECT_EQ(w.IsIconified(), 1);  // existing and not viewable
    Xwindows &never = make("never");
    // Close on an object that has no window must not fail. IsIconified then reports 0, since
    // nothing exists.
    never.Close();
    EXPECT_EQ(never.IsIconified(), 0);
}

TEST_F(XwindowsTest, OverrideRedirectWindowsSendNoWindowManagerHints)
{
    Xwindows &w = make("popup");
    ASSERT_EQ(w.Create(0, 0, 50, 50), 1);
    w.OverrideRedirect();
    w.Open();
    // An override-redirect window gets no WM_HINTS, but it still gets its default WM_NAME.
    EXPECT_FALSE(wmHints(w));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(obs, w.window(), &a));
    EXPECT_TRUE(a.override_redirect);
    EXPECT_EQ(textProperty(w, "WM_NAME"), "class Xwindows window");
}

TEST_F(XwindowsTest, CreateReportsAFailedWindowAndLeavesNothingBehind)
{
    // The server refuses a window whose identifier the connection already
    // uses: the one new identifier Create takes is made that of a window
    // the test holds.
    static Window inUse;
    // A real window whose id the connection is already using. It is static so the captureless
    // lambda below can return it.
    inUse = XCreateSimpleWindow(G_display, DefaultRootWindow(G_display), 0, 0, 1, 1, 0, 0, 0);
    XID (*const allocate)(Display *) = G_display->resource_alloc;
    // Every id Xlib allocates is now the one already in use, so the server rejects the window that
    // Create asks for.
    G_display->resource_alloc = [](Display *) -> XID { return inUse; };
    kt_test::StderrCapture errors;
    Xwindows &w = make("refused");
    const int created = w.Create(0, 0, 100, 10);
    // The normal allocator is put back before any check, so a failing ASSERT cannot leave it
    // replaced.
    G_display->resource_alloc = allocate;
    EXPECT_EQ(created, 0);
    EXPECT_EQ(w.window(), 0u);
    // After a failed Create, window() is 0 and the window list is empty.
    EXPECT_TRUE(allXwins().IsEmpty());
    EXPECT_NE(errors.text(), "");  // the library's error handler reported it
    // The test's own window, destroyed once the allocator is back to normal.
    XDestroyWindow(G_display, inUse);
}

namespace {

// Records what the alert hook received. It is a file-scope variable because the hook is a lambda
// without captures.
struct AlertSeen {
    Xwindows *over = nullptr;
    std::string message, buttons;
};
AlertSeen alertSeen;

}  // namespace

TEST_F(XwindowsTest, AlertHandsTheFormattedTextCutToItsLimitToTheMessageBox)
{
    Xwindows &w = make("alerting");
    kt_internal::AlertHooks seen;
    seen.alert = [](Xwindows *over, const char *message, const char *buttons) {
        alertSeen = {over, message, buttons};
        // The hook's return value, 2, must come back unchanged from Alert.
        return 2;
    };
    kt_internal::AlertHooks previous = kt_internal::setAlertHooks(seen);
    // Alert formats its text like printf from the format and the arguments after the button list.
    EXPECT_EQ(w.Alert("%s has %d lines", "OK|Cancel", "letter.txt", 12), 2);
    EXPECT_EQ(alertSeen.over, &w);
    EXPECT_EQ(alertSeen.message, "letter.txt has 12 lines");
    EXPECT_EQ(alertSeen.buttons, "OK|Cancel");

    std::string longText(20000, 'a');
    EXPECT_EQ(w.Alert("%s", "OK", longText.c_str()), 2);
    // 20000 characters are cut to 9999 before they reach the message box.
    EXPECT_EQ(alertSeen.message, std::string(9999, 'a'));

    // Without a message box the text goes to the error report.
    kt_internal::setAlertHooks({});
    {
        kt_test::StderrCapture errors;
        // With no message box hook, Alert returns -1 and writes the formatted text to stderr.
        EXPECT_EQ(w.Alert("%s has %d lines", "OK|Cancel", "letter.txt", 12), -1);
        EXPECT_NE(errors.text().find("letter.txt has 12 lines"), std::string::npos);
    }
    kt_test::StderrCapture errors;
    EXPECT_EQ(w.Alert("%s", "OK", longText.c_str()), -1);
    std::string text = errors.text();
    EXPECT_NE(text.find(std::string(9999, 'a')), std::string::npos);
    // The same limit applies to stderr: a run of 10000 characters never appears.
    EXPECT_EQ(text.find(std::string(10000, 'a')), std::string::npos);
    kt_internal::setAlertHooks(previous);
}

TEST_F(XwindowsTest, KeyactiveRemembersTheLastGadgetUntilItIsForgotten)
{
    Xwindows &w = make("focus");
    ASSERT_EQ(w.Create(), 1);
    gadget *g1 = reinterpret_cast<gadget *>(&w);
    gadget *g2 = reinterpret_cast<gadget *>(&g1);
    // A null argument only asks for the current gadget. A non-null one makes that gadget current
    // and returns it.
    EXPECT_EQ(w.Keyactive(nullptr), nullptr);
    EXPECT_EQ(w.Keyactive(g1), g1);
    EXPECT_EQ(w.Keyactive(nullptr), g1);
    w.Keyactive(g2);
    // Forgetting g1 while g2 is current changes nothing. Forgetting g2 clears the current gadget.
    kt_internal::forgetKeyactive(g1);
    EXPECT_EQ(w.Keyactive(nullptr), g2);
    kt_internal::forgetKeyactive(g2);
    EXPECT_EQ(w.Keyactive(nullptr), nullptr);
}

TEST_F(XwindowsTest, BeepRestoresTheDefaultBellDuration)
{
    Xwindows &w = make("bell");
    XKeyboardState before, after;
    XGetKeyboardControl(G_display, &before);
    // The beep lasts 300 ms longer than the current setting, so any failure to restore the
    // duration shows up below.
    w.Beep(50, before.bell_duration + 300);
    XGetKeyboardControl(G_display, &after);
    EXPECT_EQ(after.bell_duration, before.bell_duration);
}

// Size and MakeFit answer from what the window's own requests set while
// nothing else can have changed it; whatever another client (a window
// manager) changes must still be seen, however its news reached the
// library, or never reached it.
TEST_F(XwindowsTest, SizeFollowsEveryChangeOfTheWindowWhoeverMadeIt)
{
    enum class News { Nothing, Queued, TakenFromTheQueue };
    struct Case {
        const char *name;
        // 0 selects no events, so the library gets no structure news for this window.
        long mask;          // what the window selects
        bool overrideRedirect;
        bool open;
        News news;          // how the library hears of another client's resize
    };
    const Case cases[] = {
        {"unmapped, own requests only", 0, false, false, News::Nothing},
        {"mapped, hears nothing", 0, false, true, News::Nothing},
        {"mapped, the news queued", StructureNotifyMask, false, true, News::Queued},
        {"mapped, the news taken from the queue", StructureNotifyMask, false, true, News::TakenFromTheQueue},
        {"override-redirect, mapped, news queued", StructureNotifyMask, true, true, News::Queued},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Xwindows &w = make("sized");
        ASSERT_EQ(w.Create(20, 30, 200, 100), 1);
        if (c.overrideRedirect)
            w.OverrideRedirect();
        w.Event(c.mask);
        // Both requests happen before Open. Size must follow them, even though no event ever
        // reports them.
        w.Resize(150, 90);
        w.Move(40, 50, 160, 80);
        int width = 0, height = 0;
        w.Size(width, height);
        EXPECT_EQ(frame(w), (Rect{40, 50, 160, 80})) << "the requests reached the server";
        EXPECT_EQ(width, 160);
        EXPECT_EQ(height, 80);
        // The unmapped case ends after checking the window's own requests.
        if (!c.open)
            continue;
        w.Open();
        sync();
        // obs plays a window manager and resizes the window to 210x120.
        XResizeWindow(obs, w.window(), 210, 120);
        XSync(obs, False);
        if (c.news == News::Queued) {
            // Waits until the event is queued, leaving it there.
            ASSERT_TRUE(kt_test::waitUntil([&] {
                // The predicate returns False every time, so XCheckIfEvent removes nothing. The
                // lambda only notes whether this window's ConfigureNotify is queued.
                XEvent ev;
                Window target = w.window();
                bool seen = false;
                std::pair<Window, bool *> look{target, &seen};
                XCheckIfEvent(
                    G_display, &ev,
                    [](Display *, XEvent *e, XPointer arg) {
                        auto *l = reinterpret_cast<std::pair<Window, bool *> *>(arg);
                        if (e->type == ConfigureNotify && e->xconfigure.window == l->first)
                            *l->second = true;
                        return False;
                    },
                    reinterpret_cast<XPointer>(&look));
                return seen;
            }));
        } else if (c.news == News::TakenFromTheQueue) {
            XEvent ev;
            ASSERT_TRUE(kt_test::waitUntil([&] {
                // Takes the ConfigureNotify out of the queue, so the library cannot learn of the
                // resize by looking there.
                return XCheckTypedWindowEvent(G_display, w.window(), ConfigureNotify, &ev) == True;
            }));
        }
        // In every open case, Size must report the other client's 210x120, however the news of the
        // change reached the library.
        w.Size(width, height);
        EXPECT_EQ(width, 210);
        EXPECT_EQ(height, 120);
        w.Destroy();
    }
}
