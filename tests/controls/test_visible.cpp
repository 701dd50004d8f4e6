/* The scrolled view on the private server: the zoom text, limits, which
 * scroll bars a content needs, the content's window moved by the bars
 * (clicks, drags and auto-repeat) and by the keys, read back from the
 * server, zooming with the keys and the slider, replacing or removing the
 * content while scrolled, degenerate contents, resizing and locking. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/scroller.h>
#include <ketrel/slider.h>
#include <ketrel/visible.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A content of fixed size, or of any size between the bounds given.
class Sheet : public gadget {
public:
    // A fixed-size sheet is the ranged sheet with equal bounds.
    Sheet(int w, int h) : Sheet(w, h, w, h) {}
    Sheet(int minw, int minh, int maxw, int maxh)
    {
        Name("sheet");
        // The limits are written straight into the gadget's size fields, since a sheet has no font
        // or text to measure.
        minwidth = minw;
        minheight = minh;
        maxwidth = maxw;
        maxheight = maxh;
    }
};

// The ID the view reports its key scrolls with.
constexpr int kViewId = 9;
// The maximum size the tests treat as no limit.
constexpr int kUnlimited = 0xffffff;
// The view is 200 x 150 with a border of 1 and a focus frame of 1 (RS 2):
// 193 x 143 inside, 18 less in each direction that has a bar.
constexpr int W = 200, H = 150, RS = 2;

// Stays all zero and unmapped when asked about window 0 or when the server query fails, so a
// missing bar reads as not mapped.
struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool mapped = false;
};

class VisibleTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        // The top-level window grows so that the 200 x 150 view at (10, 10) fits, and so do
        // resized views up to 260 x 180.
        XResizeWindow(d, window->window(), 400, 400);
        XSync(d, False);
    }
    void TearDown() override
    {
        // The view is destroyed explicitly before the sheets it shows. Members are destroyed in
        // reverse order of declaration, which would free the sheets first.
        view.reset();
        sheets.clear();
        GadgetTest::TearDown();
    }

    Sheet *sheet(int w, int h)
    {
        // Sheets belong to the fixture, not to the view, and live until TearDown.
        sheets.emplace_back(new Sheet(w, h));
        return sheets.back().get();
    }
    visible &make(gadget *content, int zoom = 0)
    {
        // Each call first destroys the previous view. The zoom and the content are set before
        // GSetLimits; a zoom set after Create has no effect, as ZoomAfterCreationIsIgnored checks.
        // The view is then created at (10, 10), W x H, in the top-level window.
        view.reset(new visible);
        view->Name("view");
        view->ID(kViewId);
        view->ParentClass(window);
        if (zoom)
            view->Zoom(zoom);
        if (content)
            view->Apply(content);
        view->GSetLimits();
        view->Dimensions(window->window(), 10, 10, W, H);
        EXPECT_EQ(view->Create(), 1);
        drain();
        return *view;
    }
    std::vector<int> drain()
    {
        // This drain calls gadget::HandleEvent directly. It handles every pending event after
        // XSync and collects, in order, the IDs above 0 that the handlers return.
        XSync(d, False);
        std::vector<int> ids;
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (int id = gadget::HandleEvent(&ev); id > 0)
                ids.push_back(id);
        }
        return ids;
    }
    Geometry geometry(Window w)
    {
        Geometry g;
        Window root;
        unsigned width, height, border, depth;
        XSync(d, False);
        // x and y come back relative to the parent window, which lets them be compared against the
        // area. An unviewable window still counts as mapped; only IsUnmapped counts as hidden.
        if (!w || !XGetGeometry(d, w, &root, &g.x, &g.y, &width, &height, &border, &depth))
            return g;
        g.w = static_cast<int>(width);
        g.h = static_cast<int>(height);
        XWindowAttributes a;
        g.mapped = XGetWindowAttributes(d, w, &a) && a.map_state != IsUnmapped;
        return g;
    }
    Geometry geometry(gadget *g) { return geometry(g ? g->gg_win() : 0); }

    // The view's children as the server lists them.
    template <class G>
    std::vector<G *> children()
    {
        std::vector<G *> out;
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        // The server's child windows are mapped back to gadgets through FindGG. The dynamic_cast
        // filters by type, so children<gadget> returns every gadget child. The list from
        // XQueryTree is freed afterwards.
        XQueryTree(d, view->gg_win(), &root, &parent, &kids, &n);
        for (unsigned i = 0; i < n; i++)
            if (ggs *r = FindGG(kids[i], 0))
                if (G *g = dynamic_cast<G *>(r->gg))
                    out.push_back(g);
        if (kids)
            XFree(kids);
        return out;
    }
    scroller *bar(bool horizontal)
    {
        // The bars are told apart by shape: the horizontal one is wider than it is high. The
        // result is null when no scroller of that direction exists.
        for (scroller *s : children<scroller>())
            if ((s->gg_width() > s->gg_height()) == horizontal)
                return s;
        return nullptr;
    }
    slider *zoomSlider()
    {
        std::vector<slider *> s = children<slider>();
        return s.empty() ? nullptr : s[0];
    }
    // The view area: the plain gadget among the children.
    gadget *area()
    {
        // Since children<gadget> returns every child, the plain area is picked out by its default
        // name "gadget".
        for (gadget *g : children<gadget>())
            if (strcmp(g->Name(), "gadget") == 0)
                return g;
        return nullptr;
    }
    void pointAt(gadget *g, int x, int y)
    {
        int rx, ry;
        // Window coordinates are turned into root coordinates, because the pointer is moved on the
        // root window.
        GetPositionOnRoot(d, g->gg_win(), rx, ry);
        kt_test::movePointer(d, rx + x, ry + y);
        drain();
    }
    void clickAt(gadget *g, int x, int y)
    {
        pointAt(g, x, y);
        kt_test::click(d, 1);
    }
    // The keys reach the view while its top-level window has the X focus.
    void giveKeys()
    {
        // The top-level window must select key presses and hold the X focus before the view's
        // ActivateKey makes it the key gadget.
        window->Event(KeyPressMask);
        kt_test::movePointer(d, 1200, 1000);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        drain();
        view->ActivateKey();
        drain();
    }
    std::vector<int> type(unsigned long key, bool shift = false)
    {
        // Shift is held around the key for characters typed with it.
        if (shift)
            kt_test::pressKey(d, XK_Shift_L);
        kt_test::pressKey(d, key);
        kt_test::releaseKey(d, key);
        if (shift)
            kt_test::releaseKey(d, XK_Shift_L);
        return drain();
    }
    // "+" as a user types it.
    std::vector<int> typePlus() { return type(XK_plus, true); }
    unsigned long pixel(int x, int y)
    {
        // Syncing first makes the pixel read reflect all drawing sent so far.
        XSync(d, False);
        XImage *image = XGetImage(d, view->gg_win(), x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return p;
    }

    std::unique_ptr<visible> view;
    std::vector<std::unique_ptr<Sheet>> sheets;
};

}  // namespace

TEST(ScaleText, ShowsTheZoomFactorWithinTheBuffer)
{
    // scale_txt writes the factor 1 + value / 25 with two decimals, so 10 gives 1.40, 100 gives
    // 5.00 and -25 gives 0.00.
    struct Case {
        int value, size;
        const char *text;
    } cases[] = {
        {0, 40, "1.00"}, {10, 40, "1.40"}, {25, 40, "2.00"}, {100, 40, "5.00"}, {-25, 40, "0.00"},
        {25, 3, "2."},  // cut to the buffer, terminated
    };
    for (const Case &c : cases) {
        char text[40];
        // Filling the buffer with 'x' makes STREQ fail unless scale_txt writes its own terminator.
        // With size 3, only "2." and the terminator fit.
        memset(text, 'x', sizeof text);
        scale_txt(c.value, text, c.size);
        EXPECT_STREQ(text, c.text) << c.value;
    }
    char untouched[4] = "abc";
    // With size 0 the buffer is left untouched.
    scale_txt(25, untouched, 0);
    EXPECT_STREQ(untouched, "abc") << "no room, nothing written";
}

TEST_F(VisibleTest, LimitsLeaveRoomForTheFrameAndTheZoomSlider)
{
    visible plain;
    plain.ParentClass(window);
    plain.GSetLimits();
    // Without zoom, the minimum is the frame on both sides plus 42, which is 2 x 2 + 42 = 46 each
    // way.
    EXPECT_EQ(plain.minwidth, 2 * RS + 42);
    EXPECT_EQ(plain.minheight, 2 * RS + 42);
    EXPECT_EQ(plain.maxwidth, kUnlimited);

    visible zoomed;
    zoomed.ParentClass(window);
    zoomed.Zoom(10);
    zoomed.GSetLimits();
    // A slider in the same font measures the zoom slider. Its minimum width, less RS, plus 2, is
    // added to the view's minimum width only.
    slider measure;
    measure.CopyFont(&zoomed);
    measure.GSetLimits();
    EXPECT_EQ(zoomed.minwidth, 2 * RS + (measure.minwidth - RS + 2) + 42);
    EXPECT_EQ(zoomed.minheight, 2 * RS + 42);
}

TEST_F(VisibleTest, ScrollBarsAppearOnlyWhereTheContentDoesNotFit)
{
    struct Case {
        int w, h;
        bool hbar, vbar;
        int areaw, areah;
    } cases[] = {
        {100, 100, false, false, 193, 143},
        {193, 143, false, false, 193, 143},     // exactly the room
        {100, 150, false, true, 175, 143},
        {180, 150, true, true, 175, 125},       // the vertical bar makes it too wide
        {250, 100, true, false, 193, 125},
        {250, 130, true, true, 175, 125},       // the horizontal bar makes it too tall
        {194, 143, true, true, 175, 125},
    };
    // The inside is 193 x 143, and a bar takes 18 pixels. At 100 x 150 the sheet is too tall, so a
    // vertical bar narrows the area to 175. At 180 x 150 the sheet then no longer fits that width
    // either, and the area becomes 175 x 125. At 194 x 143 one pixel too wide brings the
    // horizontal bar, whose 125 pixels of height bring the vertical one.
    for (const Case &c : cases) {
        make(sheet(c.w, c.h));
        std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(geometry(bar(true)).mapped, c.hbar) << what;
        EXPECT_EQ(geometry(bar(false)).mapped, c.vbar) << what;
        Geometry a = geometry(area());
        // The area sits just inside the frame at (3, 3) whatever bars are shown, and the content
        // starts at the area's origin.
        EXPECT_EQ(a.x, RS + 1);
        EXPECT_EQ(a.y, RS + 1);
        EXPECT_EQ(a.w, c.areaw) << what;
        EXPECT_EQ(a.h, c.areah) << what;
        Geometry content = geometry(sheets.back().get());
        EXPECT_EQ(content.x, 0);
        EXPECT_EQ(content.y, 0);
        EXPECT_EQ(content.w, c.w);
        bool scrolls = c.hbar || c.vbar;
        // The view takes the focus only while it can scroll, and only then does the frame pixel at
        // (1, 1) differ from the background.
        EXPECT_EQ(view->gg_mode(), scrolls ? GM_COMPRESSEXPOSE | GM_FOCUS : GM_COMPRESSEXPOSE) << what;
        EXPECT_EQ(pixel(RS - 1, RS - 1) != view->col_background(), scrolls) << what << ": the frame inside the focus mark";
        view.reset();
    }
}

TEST_F(VisibleTest, TheScrollBarsMoveTheContent)
{
    make(sheet(600, 500));
    scroller *v = bar(false), *h = bar(true);
    ASSERT_TRUE(v && h);
    Sheet *content = sheets[0].get();

    // A click near the bottom of the vertical bar moves one page, the area's height of 125. It
    // reports nothing and hands the key focus to the view. A click at the right end of the
    // horizontal bar moves 175, the area's width.
    clickAt(v, 8, geometry(v).h - 10);
    EXPECT_EQ(drain(), std::vector<int>{}) << "scrolling reports nothing";
    EXPECT_EQ(geometry(content).y, -125) << "one page down";
    EXPECT_EQ(keyactive, view.get()) << "a bar hands the focus to the view";
    clickAt(h, geometry(h).w - 10, 8);
    drain();
    EXPECT_EQ(geometry(content).x, -175) << "one page right";

    // Dragging the knob moves the content while the button is down.
    h->Position(0);
    drain();
    pointAt(h, 8, 8);
    kt_test::pressButton(d, 1);
    drain();
    pointAt(h, 48, 8);
    Geometry during = geometry(content);
    EXPECT_LT(during.x, 0);
    EXPECT_EQ(during.x, -h->Position());
    kt_test::releaseButton(d, 1);
    drain();
    EXPECT_EQ(geometry(content).x, -h->Position());
}

TEST_F(VisibleTest, HoldingABarRepeatsAndTheContentFollowsEveryStep)
{
    make(sheet(600, 500));
    scroller *v = bar(false);
    pointAt(v, 8, geometry(v).h - 10);
    kt_test::pressButton(d, 1);
    drain();
    std::vector<int> seen;
    // Each HandleEvent(nullptr) call is one repeat tick. The press paged once to 125, and two
    // ticks wait. After that, each tick moves one page until 375, which is 500 - 125, the farthest
    // the content can go.
    for (int i = 0; i < 6; i++) {
        gadget::HandleEvent(nullptr);
        XSync(d, False);
        EXPECT_EQ(geometry(sheets[0].get()).y, -v->Position()) << "tick " << i;
        seen.push_back(v->Position());
    }
    EXPECT_EQ(seen, (std::vector<int>{125, 125, 125, 250, 375, 375})) << "stops at the end";
    kt_test::releaseButton(d, 1);
    drain();
    EXPECT_EQ(geometry(sheets[0].get()).y, -375);
}

TEST_F(VisibleTest, KeysScrollByOneAndToTheEdges)
{
    make(sheet(600, 500));
    giveKeys();
    ASSERT_EQ(keyactive, view.get());
    struct Step {
        unsigned long key;
        int x, y;
        bool reported;
        bool shift = false;
    } steps[] = {
        {XK_Down, 0, -1, true},
        {XK_Right, -1, -1, true},
        {XK_End, -425, -375, true},         // 600 - 175, 500 - 125
        {XK_Up, -425, -374, true},
        {XK_Left, -424, -374, true},
        {XK_Next, -424, -374, false},       // the page keys do nothing
        {XK_Prior, -424, -374, false},
        {XK_plus, -424, -374, false, true},     // "+" without a zoom slider
        {XK_Home, 0, 0, true},
    };
    for (const Step &s : steps) {
        std::vector<int> ids = type(s.key, s.shift);
        Geometry g = geometry(sheets[0].get());
        EXPECT_EQ(g.x, s.x) << XKeysymToString(s.key);
        EXPECT_EQ(g.y, s.y) << XKeysymToString(s.key);
        EXPECT_EQ(ids, s.reported ? std::vector<int>{kViewId} : std::vector<int>{}) << XKeysymToString(s.key);
    }
}

TEST_F(VisibleTest, AContentBeyondTheProtocolsWindowSizeStaysInPlaceAtTheFarEdges)
{
    // Window sizes and positions are 16-bit: the content gets the largest
    // window there is, and End puts its far edges at the area's.  (Narrow
    // the other way: the server may keep a copy of the whole window.)
    struct Case {
        int w, h;                       // the content's size
        int windoww, windowh;           // its window's
    } cases[] = {
        {300, 60000, 300, 32767},
        {60000, 300, 32767, 300},
    };
    // The content's window is cut to 32767 on its long side. End still puts the window's far edges
    // on the area's far edges, and Home brings it back to the origin.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        make(sheet(c.w, c.h));
        giveKeys();
        type(XK_End);
        const Geometry a = geometry(area()), g = geometry(sheets.back().get());
        EXPECT_EQ(g.w, c.windoww);
        EXPECT_EQ(g.h, c.windowh);
        EXPECT_EQ(g.x + g.w, a.w);
        EXPECT_EQ(g.y + g.h, a.h);
        type(XK_Home);
        EXPECT_EQ(geometry(sheets.back().get()).x, 0);
        EXPECT_EQ(geometry(sheets.back().get()).y, 0);
    }
}

TEST_F(VisibleTest, TheZoomSliderScalesTheContentRelativeToTheView)
{
    // The sheet can take any size from 10 up, so the view can scale it freely.
    sheets.emplace_back(new Sheet(10, 10, kUnlimited, kUnlimited));
    Sheet *content = sheets[0].get();
    make(content, 10);
    slider *s = zoomSlider();
    ASSERT_NE(s, nullptr);
    // At slider value 0 the factor is 1, and the content is exactly the area's size.
    EXPECT_FALSE(geometry(bar(true)).mapped) << "at factor 1 the content fills the view";
    EXPECT_FALSE(geometry(bar(false)).mapped);
    EXPECT_EQ(view->gg_mode(), GM_COMPRESSEXPOSE | GM_FOCUS) << "the slider's keys need the focus";
    Geometry a = geometry(area());

    // A click below the knob steps the slider by one.
    clickAt(s, s->gg_width() / 2, s->gg_height() - 4);
    drain();
    ASSERT_EQ(s->Value(), 1);
    a = geometry(area());
    EXPECT_EQ(geometry(content).w, static_cast<int>(a.w * 1.04)) << "factor 1.04";
    EXPECT_TRUE(geometry(bar(true)).mapped);

    giveKeys();
    // Typed "+" keys reach the zoom slider through the view's focus and are not reported.
    for (int i = 1; i < 25; i++)
        EXPECT_EQ(typePlus(), std::vector<int>{});
    EXPECT_EQ(s->Value(), 25);
    a = geometry(area());
    EXPECT_EQ(geometry(content).w, 2 * a.w) << "factor 2.00";
    EXPECT_EQ(geometry(content).h, 2 * a.h);
    // "-" steps back to 24, which gives the factor 1.96, or a.w + a.w * 24 / 25.
    EXPECT_EQ(type(XK_minus), std::vector<int>{});
    EXPECT_EQ(geometry(content).w, static_cast<int>(a.w + a.w * 24 / 25.0));

    // The slider's range here ends at 100, ten times the zoom of 10 given to make.
    s->Value(1000);
    EXPECT_EQ(s->Value(), 100) << "the slider runs to ten times the range";
}

TEST_F(VisibleTest, ZoomAfterCreationIsIgnored)
{
    make(sheet(100, 100));
    // A zoom set after Create is ignored, even after Free, GSetLimits and Create again. No slider
    // appears and the minimum width stays the same.
    int before = view->minwidth;
    view->Zoom(10);
    EXPECT_EQ(zoomSlider(), nullptr);
    view->Free();
    view->GSetLimits();
    ASSERT_EQ(view->Create(), 1);
    EXPECT_EQ(zoomSlider(), nullptr);
    EXPECT_EQ(view->minwidth, before);
}

TEST_F(VisibleTest, AnotherContentReplacesTheOneShownWhileScrolled)
{
    make(sheet(600, 500));
    giveKeys();
    // The view is first scrolled to the far corner, (-425, -375).
    type(XK_End);
    Sheet *first = sheets[0].get();

    Sheet *second = sheet(300, 200);
    // The old content is unmapped but keeps its window. The position is clamped into the new
    // content's range: -(300 - 175) = -125 and -(200 - 125) = -75.
    view->Apply(second);
    drain();
    EXPECT_FALSE(geometry(first).mapped) << "the old content is hidden";
    EXPECT_NE(first->gg_win(), 0u) << "but keeps its window";
    Geometry g = geometry(second);
    EXPECT_EQ(g.x, -(300 - 175)) << "the position is kept within the new content";
    EXPECT_EQ(g.y, -(200 - 125));

    Sheet *small = sheet(50, 40);
    // A content that fits unmaps both bars and sits at the origin.
    view->Apply(small);
    drain();
    EXPECT_FALSE(geometry(bar(true)).mapped);
    EXPECT_FALSE(geometry(bar(false)).mapped);
    EXPECT_EQ(geometry(small).x, 0);
    EXPECT_EQ(geometry(small).y, 0);

    // A content shown before is mapped again at its full 600 width and at x 0, the position left
    // by the small content.
    view->Apply(first);
    drain();
    EXPECT_TRUE(geometry(first).mapped) << "a content shown before comes back";
    EXPECT_EQ(geometry(first).x, 0);
    EXPECT_EQ(geometry(first).w, 600);

    // Applying null hides the content and both bars and drops GM_FOCUS from the mode.
    view->Apply(nullptr);
    drain();
    EXPECT_FALSE(geometry(first).mapped);
    EXPECT_FALSE(geometry(bar(true)).mapped);
    EXPECT_EQ(view->gg_mode(), GM_COMPRESSEXPOSE);
}

TEST_F(VisibleTest, DegenerateContentsLeaveTheViewUsable)
{
    // A view without content shows no bars and can still be resized.
    make(nullptr);
    EXPECT_FALSE(geometry(bar(true)).mapped) << "nothing to show";
    EXPECT_FALSE(geometry(bar(false)).mapped);
    view->Resize(220, 160);
    view.reset();

    kt_test::StderrCapture err;
    // A 0 x 0 sheet cannot be created. The view writes this error to stderr under its class path
    // and carries on, with an unmapped horizontal bar at position 0 that also survives a resize.
    make(sheet(0, 0));
    EXPECT_NE(err.text().find("Error in class demo.main.view:\nCan't create applyed object!\n\n"), std::string::npos);
    EXPECT_FALSE(geometry(bar(true)).mapped);
    EXPECT_EQ(bar(true)->Position(), 0);
    view->Resize(220, 160);
    drain();
}

TEST_F(VisibleTest, ResizingMovesTheBarsAndTheRoom)
{
    make(sheet(600, 500));
    struct Case {
        int w, h;
    } cases[] = {{260, 180}, {120, 90}, {W, H}};
    // For a 260 x 180 view, the horizontal bar is at (1, 162) and 240 x 17, the vertical bar is at
    // (242, 1) and 17 x 160, and the area is 235 x 155. The 600 x 500 sheet keeps both bars at
    // every size tried.
    for (const Case &c : cases) {
        view->Resize(c.w, c.h);
        drain();
        Geometry h = geometry(bar(true)), v = geometry(bar(false)), a = geometry(area());
        EXPECT_EQ(h.x, RS - 1);
        EXPECT_EQ(h.y, c.h - 18);
        EXPECT_EQ(h.w, c.w - RS - 18);
        EXPECT_EQ(h.h, 19 - RS);
        EXPECT_EQ(v.x, c.w - 18);
        EXPECT_EQ(v.y, RS - 1);
        EXPECT_EQ(v.w, 19 - RS);
        EXPECT_EQ(v.h, c.h - RS - 18);
        EXPECT_EQ(a.w, c.w - 2 * RS - 3 - 18) << c.w;
        EXPECT_EQ(a.h, c.h - 2 * RS - 3 - 18) << c.h;
    }
}

TEST_F(VisibleTest, ALockedViewDoesNotScroll)
{
    make(sheet(600, 500));
    scroller *v = bar(false);
    // A locked view ignores bar clicks and locks its content too. After Unlock the same click
    // pages down to -125.
    view->Lock();
    clickAt(v, 8, geometry(v).h - 10);
    drain();
    EXPECT_EQ(geometry(sheets[0].get()).y, 0);
    EXPECT_TRUE(sheets[0]->gg_locked()) << "the content is locked with the view";
    view->Unlock();
    clickAt(v, 8, geometry(v).h - 10);
    drain();
    EXPECT_EQ(geometry(sheets[0].get()).y, -125);
}
