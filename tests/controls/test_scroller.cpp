/* The scroll bar: knob geometry from the model (also for huge and degenerate
 * models), the knob read back from the server, paging with auto-repeat
 * driven tick by tick, dragging, the middle button, keys, the styles'
 * limits and placement, and the mode "hilight" chooses. */
#include "../gadget/gadget_fixture.h"

#include "controls/scroller_p.h"
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>
#include <ketrel/scroller.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>
#include <memory>

using kt_internal::scrollerKnob;
using kt_internal::scrollerPositionAt;

namespace {

using kt_test::drain;
using kt_test::pixel;
using kt_test::tick;

// The fixture saves the global defaults and restores them in TearDown, because tests here change
// the scroller style fields, and later tests would otherwise inherit those changes.
class ScrollerTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        saved = defaults;
        // Room for a 200-pixel track: pixels are read only where they show.
        XResizeWindow(d, window->window(), 400, 400);
        XSync(d, False);
    }
    void TearDown() override
    {
        defaults = saved;
        GadgetTest::TearDown();
    }

    // A vertical scroll bar whose track is exactly `track` pixels long.
    scroller *make(int items, int visible, int track = 200, int width = 20)
    {
        // The bar is placed 100 high at first. Once it exists, RealSize gives the frame thickness
        // r, and resizing to track + 2r leaves a track of exactly `track` pixels; with r = 3 and
        // the default track, the height becomes 206.
        scroller *s = new scroller;
        s->Name("bar");
        s->Items(items);
        s->Visible(visible);
        s->ID(7);
        s->GSetLimits();
        place(s, 10, 10, width, 100);
        r = s->RealSize();
        s->Resize(width, track + 2 * r);
        // Serves the pending events, so the resized bar has been drawn before any test reads its
        // pixels.
        kt_test::drain();
        return s;
    }
    void pointAt(gadget *g, int x, int y)
    {
        kt_test::pointAt(g, x, y);
        drain();
    }
    // Selects key presses on the window and gives it the X input focus. ActivateKey then makes
    // this bar the gadget that takes the keys.
    void giveKeys(scroller *s)
    {
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        drain();
        s->ActivateKey();
    }

    defaultstruct saved;
    // Frame thickness of the bar last made by make. Track pixel p is read at r + p from the bar's
    // edge.
    int r = 0;
};

}  // namespace

// Length is track * visible / items, at least 5 and at most the track. Offset is (track - length)
// * position / (items - visible), and is 0 when nothing can scroll. For example, 200 * 1 / 10000
// rounds to 0 and becomes 5, and 195 * 9999 / 9999 gives 195.
TEST(ScrollerKnob, GeometryFollowsTheModel)
{
    struct Case {
        int track, items, visible, position, length, offset;
    } cases[] = {
        {200, 100, 10, 0, 20, 0},
        {200, 100, 10, 45, 20, 90},                    // 180 * 45 / 90
        {200, 100, 10, 90, 20, 180},                   // the end of the track
        {200, 10000, 1, 0, 5, 0},                      // never shorter than 5
        {200, 10000, 1, 9999, 5, 195},
        {200, 10, 10, 0, 200, 0},                      // all visible fills the track
        {200, 5, 10, 0, 200, 0},
        {200, 0, 1, 0, 200, 0},
        {1000, 10000000, 1000000, 4500000, 100, 450},  // products beyond 32 bits
        {3, 100, 10, 45, 5, 0},                        // laid out too small
        {-4, 100, 10, 45, 5, 0},
    };
    for (const Case &c : cases) {
        kt_internal::ScrollKnob k = scrollerKnob(c.track, c.items, c.visible, c.position);
        EXPECT_EQ(k.length, c.length) << c.track << " " << c.items << " " << c.visible << " " << c.position;
        EXPECT_EQ(k.offset, c.offset) << c.track << " " << c.items << " " << c.visible << " " << c.position;
    }
}

// Maps a pointer offset back to a position, as offset * (items - visible) / (track - length): 90 *
// 90 / 180 gives 45. It returns 0 when items do not exceed visible, or when the knob fills the
// track.
TEST(ScrollerKnob, PointerPositionNeverDividesByZero)
{
    EXPECT_EQ(scrollerPositionAt(90, 200, 20, 100, 10), 45);
    EXPECT_EQ(scrollerPositionAt(900, 1000, 100, 10000000, 1000000), 9000000);
    EXPECT_EQ(scrollerPositionAt(90, 200, 200, 10, 10), 0) << "nothing to scroll";
    EXPECT_EQ(scrollerPositionAt(90, 200, 200, 5, 10), 0);
    EXPECT_EQ(scrollerPositionAt(90, 5, 5, 100, 10), 0) << "no room to move the knob";
}

// Position is kept within 0..items - visible. Visible(0) acts as 1 and Items(-1) as 0. The empty
// drain after each step shows that setters never report the bar's ID.
TEST_F(ScrollerTest, SettersClampThePositionAndNeverReport)
{
    std::unique_ptr<scroller> s(make(100, 10));
    struct Step {
        void (*apply)(scroller *);
        int position;
    } steps[] = {
        {[](scroller *b) { b->Position(-3); }, 0},
        {[](scroller *b) { b->Position(500); }, 90},
        {[](scroller *b) { b->Visible(0); }, 90},      // visible becomes 1: 99 is allowed, 90 stays
        {[](scroller *b) { b->Position(500); }, 99},
        {[](scroller *b) { b->Items(50); }, 49},
        {[](scroller *b) { b->Items(-1); }, 0},
    };
    for (const Step &step : steps) {
        step.apply(s.get());
        EXPECT_EQ(s->Position(), step.position);
        EXPECT_EQ(drain(), std::vector<int>{});
    }
}

TEST_F(ScrollerTest, TheKnobIsDrawnWhereTheModelPutsIt)
{
    std::unique_ptr<scroller> s(make(100, 10));
    s->Position(45);
    unsigned long knob = s->col_selected(), track = s->col_darkbackground();
    // Five pixels inside the frame, the column lies within the track and clear of the knob's side
    // bevel.
    int x = r + 5;
    // The knob covers track pixels 90..109; its bevel takes two at each end.
    EXPECT_EQ(pixel(s.get(), x, r + 89), track);
    EXPECT_EQ(pixel(s.get(), x, r + 93), knob);
    EXPECT_EQ(pixel(s.get(), x, r + 106), knob);
    EXPECT_EQ(pixel(s.get(), x, r + 110), track);
    EXPECT_EQ(pixel(s.get(), x, r + 20), track) << "the old knob place was cleared";

    // With fewer items than visible, the knob is redrawn at once across the whole 200-pixel track.
    s->Items(5);
    EXPECT_EQ(pixel(s.get(), x, r + 20), knob) << "all visible: the knob fills the track";
    EXPECT_EQ(pixel(s.get(), x, r + 180), knob);
}

TEST_F(ScrollerTest, HoldingBesideTheKnobPagesWithAutoRepeatToTheEnd)
{
    std::unique_ptr<scroller> s(make(100, 10));
    // The knob sits at track pixels 0..19, so a press at 150 lies after it and pages forward by
    // visible, which is 10.
    pointAt(s.get(), 10, r + 150);
    kt_test::pressButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{});
    EXPECT_EQ(s->Position(), 10) << "a page at the press";
    EXPECT_EQ(keyactive, s.get()) << "a press takes the keyboard focus";

    // tick() serves one timer tick and returns the ID reported during it. The press is reported
    // here, not at the press itself.
    EXPECT_EQ(tick(), 7) << "the press is reported at the first tick";
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(s->Position(), 10) << "no repeat before the fourth tick";
    std::vector<int> seen;
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(tick(), 7);
        seen.push_back(s->Position());
    }
    // From the fourth tick on, every tick pages by 10 and reports, even once the position has
    // stuck at 90.
    EXPECT_EQ(seen, (std::vector<int>{20, 30, 40, 50, 60, 70, 80, 90, 90})) << "stops at the end";

    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(tick(), 0) << "the release ends the repeat";
    EXPECT_EQ(s->Position(), 90);

    // At position 90 the knob covers track pixels 180..199, so a press at 10 lies before it.
    pointAt(s.get(), 10, r + 10);
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(s->Position(), 80) << "a press before the knob pages back";
}

TEST_F(ScrollerTest, DraggingTheKnobReportsEveryMotion)
{
    std::unique_ptr<scroller> s(make(100, 10));
    pointAt(s.get(), 10, r + 5);
    kt_test::pressButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{});
    // Moving 90 pixels from the grab point gives 90 * 90 / 180 = 45 through the same mapping as
    // scrollerPositionAt.
    pointAt(s.get(), 10, r + 5 + 90);
    EXPECT_EQ(s->Position(), 45);
    kt_test::movePointer(d, 0, 1000);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(s->Position(), 90) << "dragged past the end: clamped";
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{7});

    // The middle button centres the knob on the pointer and drags from there.
    pointAt(s.get(), 10, 110);
    kt_test::pressButton(d, 2);
    drain();
    // Expected positions follow (y - 10) * (items - visible) / free track: 100 * 90 / 180 = 50,
    // then 40 * 90 / 180 = 20.
    EXPECT_EQ(s->Position(), (110 - 10) * 90 / 180);
    pointAt(s.get(), 10, 50);
    EXPECT_EQ(s->Position(), (50 - 10) * 90 / 180);
    kt_test::releaseButton(d, 2);
    drain();
}

TEST_F(ScrollerTest, ShrinkingTheModelWhileDraggingIsSafe)
{
    std::unique_ptr<scroller> s(make(100, 10));
    pointAt(s.get(), 10, r + 5);
    kt_test::pressButton(d, 1);
    drain();
    // With 5 items under 10 visible, no room is left to scroll during the drag. The next motion
    // still reports, and the position stays 0.
    s->Items(5);
    kt_test::movePointer(d, 0, 500);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(s->Position(), 0);
    kt_test::releaseButton(d, 1);
    drain();
}

// With items equal to visible, a press is not taken: it brings no report, no tick report and no
// release report. A key is still taken and reported, and it leaves the position at 0.
TEST_F(ScrollerTest, NothingToScrollIgnoresPressesAndTicksButNotKeys)
{
    std::unique_ptr<scroller> s(make(10, 10));
    pointAt(s.get(), 10, 100);
    kt_test::pressButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{});
    EXPECT_EQ(tick(), 0);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{}) << "a press not taken is not released";

    giveKeys(s.get());
    kt_test::pressKey(d, XK_Down);
    kt_test::releaseKey(d, XK_Down);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(s->Position(), 0);
}

TEST_F(ScrollerTest, KeysMoveByTheArrowStepAndJumpToTheEnds)
{
    std::unique_ptr<scroller> s(make(100, 10));
    s->ArrowStep(3);
    s->Position(50);
    giveKeys(s.get());
    struct Case {
        unsigned long key;
        int position;
    } cases[] = {
        {XK_Down, 53}, {XK_Right, 56}, {XK_Up, 53}, {XK_Left, 50},
        {XK_End, 90},  {XK_Down, 90},  {XK_Home, 0}, {XK_Up, 0},
    };
    for (const Case &c : cases) {
        kt_test::pressKey(d, c.key);
        kt_test::releaseKey(d, c.key);
        EXPECT_EQ(drain(), std::vector<int>{7}) << XKeysymToString(c.key);
        EXPECT_EQ(s->Position(), c.position) << XKeysymToString(c.key);
    }
    kt_test::pressKey(d, XK_a);
    kt_test::releaseKey(d, XK_a);
    EXPECT_EQ(drain(), std::vector<int>{}) << "other keys are not taken";
}

// RealSize is the style's border plus 1. The minimum length is 25 (55 with arrows) plus 2 * real,
// plus a further 2 * real except in style 2. For example, style 0 without arrows gives 25 + 6 + 6
// = 37, and style 2 with arrows gives 55 + 8 = 63.
TEST_F(ScrollerTest, LimitsFollowTheStyleAndTheArrows)
{
    struct Case {
        int emboss;
        bool arrows;
        int border;
    } cases[] = {{0, false, 2}, {1, false, 1}, {2, false, 3}, {0, true, 2}, {2, true, 3}};
    for (const Case &c : cases) {
        defaults.scroller_emboss = c.emboss;
        scroller s;
        s.Horiz();
        if (c.arrows)
            s.Arrows();
        place(&s, 10, 10, 100, 20);
        s.GSetLimits();
        int real = s.RealSize();
        EXPECT_EQ(real, c.border + 1) << "border and focus frame, style " << c.emboss;
        int along = (c.arrows ? 55 : 25) + 2 * real + (c.emboss == 2 ? 0 : 2 * real);
        EXPECT_EQ(s.gg_minwidth(), along) << c.emboss << " " << c.arrows;
        EXPECT_EQ(s.gg_minheight(), 12);
        EXPECT_EQ(s.gg_maxwidth(), 0xffffff);
        EXPECT_EQ(s.limits_valid, 1);
    }
}

TEST_F(ScrollerTest, ApartArrowsInTheEmbossedStyleStartTheKnobAfterTheFirstButton)
{
    // With the buttons apart, the up button takes the first 15 pixels at the start, so in style 2
    // the knob at position 0 comes after it.
    defaults.scroller_emboss = 2;
    defaults.scroller_buttonstogether = 0;
    scroller s;
    s.Arrows();
    s.Items(100);
    s.Visible(10);
    place(&s, 10, 10, 20, 180);
    kt_test::drain();
    int real = s.RealSize();
    EXPECT_EQ(pixel(&s, real + 5, 15 + real + 1), s.col_shine2()) << "the knob's bevel begins 15 + r in";
    EXPECT_EQ(pixel(&s, real + 5, 15 + real + 2), s.col_selected());
}

TEST_F(ScrollerTest, HilightChoosesTheModeAndLightsTheKnob)
{
    // The resource names only "lit", and its mixed case is still read as true. So only that bar
    // gains the hover modes, while "plain" keeps the base mode.
    setResource("demo.main.lit.hilight", "tRuE");
    std::unique_ptr<scroller> plain(new scroller);
    plain->Name("plain");
    place(plain.get(), 10, 10, 20, 100);
    std::unique_ptr<scroller> lit(new scroller);
    lit->Name("lit");
    // Half the items are visible, so at position 0 the knob covers the first half of the track,
    // including the pixel that is read.
    lit->Items(100);
    lit->Visible(50);
    place(lit.get(), 50, 10, 20, 100);
    const unsigned plainMode =
        GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_LASTMOTION | GM_FOCUS | GM_MOTION | GM_BUTTON2 | GM_BUTTON1;
    EXPECT_EQ(plain->gg_mode(), plainMode);
    EXPECT_EQ(lit->gg_mode(), plainMode | GM_LOCKENDSHOVER | GM_HOVER);
    kt_test::drain();
    int real = lit->RealSize();
    EXPECT_EQ(pixel(lit.get(), real + 5, real + 5), lit->col_selected());
    pointAt(lit.get(), 10, 50);
    EXPECT_EQ(pixel(lit.get(), real + 5, real + 5), lit->col_shinebackground());
    // x 200 is outside the 20-wide bar, so the pointer has left it.
    pointAt(lit.get(), 200, 50);
    EXPECT_EQ(pixel(lit.get(), real + 5, real + 5), lit->col_selected()) << "leaving restores it";
}

namespace {

// The arrow buttons are the scroll bar's children named "up" and "down".
gadget *arrowButton(scroller *s, const char *name)
{
    // Walks the X children of the bar's window and looks up the gadget of each through FindGG. The
    // last child with the given name is returned, or null when none has it; the child list is
    // freed either way.
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    gadget *found = nullptr;
    XQueryTree(s->display(), s->gg_win(), &root, &parent, &children, &n);
    for (unsigned i = 0; i < n; i++)
        if (ggs *r = FindGG(children[i], 0); r && strcmp(r->gg->Name(), name) == 0)
            found = r->gg;
    if (children)
        XFree(children);
    return found;
}

}  // namespace

TEST_F(ScrollerTest, ArrowButtonsSitAtTheirEnds)
{
    struct Case {
        bool horizontal, together;
        int emboss;
    } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 1}, {true, true, 2}, {false, false, 2}};
    const int W = 20, H = 150;
    for (const Case &c : cases) {
        defaults.scroller_emboss = c.emboss;
        defaults.scroller_buttonstogether = c.together;
        scroller s;
        s.Arrows();
        int w = c.horizontal ? H : W, h = c.horizontal ? W : H;
        if (c.horizontal)
            s.Horiz();
        place(&s, 10, 10, w, h);
        gadget *up = arrowButton(&s, "up"), *down = arrowButton(&s, "down");
        ASSERT_TRUE(up && down);
        // Inset of the buttons from the bar's edge: 0 in style 2, the frame thickness otherwise.
        int i = c.emboss == 2 ? 0 : s.RealSize();
        // Each button is 15 pixels along the bar. When together, up sits just before down, at
        // length - 30 - i; when apart, it starts at the inset i. Down always ends i from the far
        // end.
        int upAt = c.together ? (c.horizontal ? w : h) - 30 - i : i;
        int downAt = (c.horizontal ? w : h) - 15 - i;
        std::vector<int> upWanted = c.horizontal ? std::vector<int>{upAt, i, 15, h - 2 * i}
                                                 : std::vector<int>{i, upAt, w - 2 * i, 15};
        std::vector<int> downWanted = c.horizontal ? std::vector<int>{downAt, i, 15, h - 2 * i}
                                                   : std::vector<int>{i, downAt, w - 2 * i, 15};
        EXPECT_EQ((std::vector<int>{up->x, up->y, up->gg_width(), up->gg_height()}), upWanted)
            << c.horizontal << c.together << c.emboss;
        EXPECT_EQ((std::vector<int>{down->x, down->y, down->gg_width(), down->gg_height()}), downWanted)
            << c.horizontal << c.together << c.emboss;
    }

    defaults.scroller_emboss = 0;
    defaults.scroller_buttonstogether = 0;
    scroller s;
    s.Arrows();
    place(&s, 10, 10, 20, 150);
    // Resizing from 150 to 180 moves the down button to 180 - 15 - r, which shows that layout runs
    // again on resize.
    s.Resize(20, 180);
    gadget *down = arrowButton(&s, "down");
    EXPECT_EQ(down->y, 180 - 15 - s.RealSize()) << "a resize moves the buttons along";
    s.Lock();
    EXPECT_TRUE(down->gg_locked()) << "the buttons lock with the bar";
    s.Unlock();
    EXPECT_FALSE(down->gg_locked());
}

TEST_F(ScrollerTest, ArrowsStepOnClickAndRepeatWhileHeld)
{
    defaults.scroller_buttonstogether = 0;
    scroller *bar = new scroller;
    bar->Arrows();
    std::unique_ptr<scroller> s(bar);
    s->Items(100);
    s->Visible(10);
    s->ArrowStep(2);
    s->ID(7);
    place(s.get(), 10, 10, 20, 200);
    kt_test::drain();
    gadget *up = arrowButton(s.get(), "up"), *down = arrowButton(s.get(), "down");
    ASSERT_TRUE(up && down);

    // A click on the down button steps by ArrowStep (2) and reports the bar's ID 7, not an ID of
    // the button.
    pointAt(down, 5, 5);
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(s->Position(), 2) << "a click steps forward";

    kt_test::pressButton(d, 1);
    drain();
    std::vector<int> reports, positions;
    for (int i = 0; i < 6; i++) {
        reports.push_back(tick());
        positions.push_back(s->Position());
    }
    // The held press steps to 4 at once and is reported at the first tick. Ticks 2 to 4 do
    // nothing, and from the fifth tick on each tick steps 2 and reports.
    EXPECT_EQ(reports, (std::vector<int>{7, 0, 0, 0, 7, 7}));
    EXPECT_EQ(positions, (std::vector<int>{4, 4, 4, 4, 6, 8})) << "a step at once, then repeating";
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(s->Position(), 8) << "a held button does not step again at the release";

    pointAt(up, 5, 5);
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(s->Position(), 6) << "the up button steps back";

    for (unsigned long key : {XK_End, XK_Up}) {
        kt_test::pressKey(d, key);
        kt_test::releaseKey(d, key);
        EXPECT_EQ(drain(), std::vector<int>{7});
    }
    // End goes to 90 and Up steps back by 2 to 88.
    EXPECT_EQ(s->Position(), 88) << "keys reach the bar while an arrow button has the focus, once each";
}
