/* The built-in graphics, drawn on the test server and read back: the bevel
 * colours of knob and check box per look and new3D, the check mark, the
 * arrow in each direction and look, the locked stipple and its lifetime,
 * the file-list icons, and boxes too small to draw in. */
#include "gfx_fixture.h"

#include "core/Xcolors_p.h"
#include "gadget/gfx_builtin_p.h"
#include <ketrel/gfx_builtin.h>
#include <ketrel/ketrel_config.h>

#include <functional>
#include <string>

namespace {

using P = palette_record;
using Draw = void (gfx_object::*)(gadget *, int, int, int, int);

struct lookcase {
    const char *name;
    Draw draw;
};

// Walked with range loops: indexing this table inside a counted loop that
// calls through the member pointers miscompiles with GCC 12 under
// -fsanitize=undefined.
const lookcase kLooks[] = {
    {"normal", &gfx_object::draw_normal},
    {"selected", &gfx_object::draw_selected},
    {"locked", &gfx_object::draw_locked},
    {"selected and locked", &gfx_object::draw_selectedlocked},
};

// Looks up the pixel value an object currently uses for a palette slot by calling the matching
// Xcolors getter through a member pointer, so per-object colour resources are honoured;
// getters.at() throws for any slot not in the map, which fails the test instead of comparing
// against a wrong pen.
unsigned long pen(gfx_object &o, P::slot s)
{
    using Getter = unsigned long (Xcolors::*)();
    // Built once on first use and holds only the six slots that kBevels names; any other slot
    // reaches at() and throws.
    static const std::map<P::slot, Getter> getters = {
        {P::background, &Xcolors::col_background}, {P::selected, &Xcolors::col_selected},
        {P::shine, &Xcolors::col_shine},           {P::shine2, &Xcolors::col_shine2},
        {P::shadow, &Xcolors::col_shadow},         {P::shadow2, &Xcolors::col_shadow2},
    };
    // The getter is applied to the gfx_object itself, so the object must be usable as an Xcolors
    // here.
    return (o.*getters.at(s))();
}

// The pens of a bevelled shape: fill, outer and inner upper-left, outer and
// inner lower-right.
struct bevelcase {
    // 0 normal, 1 selected, 2 locked, 3 selected and locked, in the order of kLooks.
    int look;       // index into kLooks
    // Copied into defaults.new3D before each draw; the fixture restores the saved value
    // afterwards.
    bool new3D;
    P::slot fill, outerUL, innerUL, outerLR, innerLR;
};

// Only the selected look changes with new3D: new3D puts shadow2 outside and shadow inside on the
// upper left, old 3D the reverse. Normal and both locked looks expect the same pens either way.
const bevelcase kBevels[] = {
    {0, true, P::background, P::shine, P::shine2, P::shadow, P::shadow2},
    {0, false, P::background, P::shine, P::shine2, P::shadow, P::shadow2},
    {1, true, P::selected, P::shadow2, P::shadow, P::shine2, P::shine},
    {1, false, P::selected, P::shadow, P::shadow2, P::shine, P::shine2},
    {2, true, P::background, P::shine, P::shadow2, P::shadow, P::shine2},
    {2, false, P::background, P::shine, P::shadow2, P::shadow, P::shine2},
    {3, true, P::selected, P::shadow, P::shine2, P::shine, P::shadow2},
    {3, false, P::selected, P::shadow, P::shine2, P::shine, P::shadow2},
};

}  // namespace

// The tests write the global defaults.new3D, so SetUp saves it and TearDown puts it back, keeping
// later tests on the original setting.
class GfxBuiltinTest : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        saved3D = defaults.new3D;
    }
    void TearDown() override
    {
        defaults.new3D = saved3D;
        GfxTest::TearDown();
    }
    // Only a starting value; SetUp overwrites it before any test body runs.
    int saved3D = 1;
};

/* ---- bevelled shapes ---- */

TEST_F(GfxBuiltinTest, KnobIsADiamondOfRadiusNineInATwentyBoxWithTheBevelOfItsLook)
{
    gfx_knob knob;
    // Offsets the box from the window corner, so a shape drawn at the wrong origin shows up at a
    // checked point.
    const int bx = 30, by = 20;
    for (const bevelcase &c : kBevels) {
        SCOPED_TRACE(std::string(kLooks[c.look].name) + (c.new3D ? ", new3D" : ", old 3D"));
        defaults.new3D = c.new3D;
        clear();
        (knob.*kLooks[c.look].draw)(canvas.get(), bx, by, 20, 20);
        Pixels p = grab();
        // Reads pixels relative to the box origin, matching the offsets in the comments.
        auto at = [&](int x, int y) { return p.at(bx + x, by + y); };
        // Corners: r = 9, centre (10, 10); the lower-right edges are drawn
        // last and own the left and right corners.
        EXPECT_EQ(at(10, 1), pen(knob, c.outerUL));
        EXPECT_EQ(at(1, 10), pen(knob, c.outerLR));
        EXPECT_EQ(at(19, 10), pen(knob, c.outerLR));
        EXPECT_EQ(at(10, 19), pen(knob, c.outerLR));
        // One pixel past each tip stays background: radius 9 about (10, 10) reaches 1 and 19 and
        // stops there.
        EXPECT_EQ(at(10, 0), kBack);
        EXPECT_EQ(at(0, 10), kBack);
        EXPECT_EQ(at(20, 10), kBack);
        EXPECT_EQ(at(10, 20), kBack);
        // Edges and fill.
        EXPECT_EQ(at(6, 5), pen(knob, c.outerUL));
        EXPECT_EQ(at(14, 5), pen(knob, c.outerUL));
        EXPECT_EQ(at(6, 6), pen(knob, c.innerUL));
        EXPECT_EQ(at(14, 6), pen(knob, c.innerUL));
        EXPECT_EQ(at(6, 15), pen(knob, c.outerLR));
        EXPECT_EQ(at(14, 15), pen(knob, c.outerLR));
        EXPECT_EQ(at(6, 14), pen(knob, c.innerLR));
        EXPECT_EQ(at(14, 14), pen(knob, c.innerLR));
        EXPECT_EQ(at(10, 10), pen(knob, c.fill));
        // (10, 4) is 6 from the centre, inside both rings, so it takes the fill pen.
        EXPECT_EQ(at(10, 4), pen(knob, c.fill));
        // Nothing outside the diamond.
        EXPECT_EQ(at(3, 3), kBack);
        EXPECT_EQ(at(17, 17), kBack);
    }
}

TEST_F(GfxBuiltinTest, CheckBoxIsASquareOfTheSmallerSideLessFourWithTheBevelOfItsLook)
{
    gfx_checkbox box;
    const int bx = 30, by = 20;
    for (const bevelcase &c : kBevels) {
        SCOPED_TRACE(std::string(kLooks[c.look].name) + (c.new3D ? ", new3D" : ", old 3D"));
        defaults.new3D = c.new3D;
        clear();
        // 30 by 21: a square of 17 from (2, 2) to (19, 19), whatever the width.
        (box.*kLooks[c.look].draw)(canvas.get(), bx, by, 30, 21);
        Pixels p = grab();
        auto at = [&](int x, int y) { return p.at(bx + x, by + y); };
        // The outer ring sits on rows and columns 2 and 19 and the inner ring on 3 and 18. The
        // side is min(30, 21) - 4 = 17, starting at 2.
        EXPECT_EQ(at(2, 2), pen(box, c.outerUL));
        EXPECT_EQ(at(10, 2), pen(box, c.outerUL));
        EXPECT_EQ(at(2, 10), pen(box, c.outerUL));
        EXPECT_EQ(at(10, 3), pen(box, c.innerUL));
        EXPECT_EQ(at(3, 10), pen(box, c.innerUL));
        EXPECT_EQ(at(19, 19), pen(box, c.outerLR));
        EXPECT_EQ(at(10, 19), pen(box, c.outerLR));
        EXPECT_EQ(at(19, 10), pen(box, c.outerLR));
        EXPECT_EQ(at(10, 18), pen(box, c.innerLR));
        EXPECT_EQ(at(18, 10), pen(box, c.innerLR));
        EXPECT_EQ(at(10, 10), pen(box, c.fill));
        // Points just outside the square are background. (28, 10) lies inside the 30-wide box, so
        // it shows that the extra width is left undrawn.
        EXPECT_EQ(at(1, 10), kBack);
        EXPECT_EQ(at(10, 1), kBack);
        EXPECT_EQ(at(20, 10), kBack);
        EXPECT_EQ(at(10, 20), kBack);
        EXPECT_EQ(at(28, 10), kBack);
    }
}

TEST_F(GfxBuiltinTest, TheCheckResourceDrawsTheMarkOnABackgroundFillInTheSelectedLookOnly)
{
    const int bx = 30, by = 20;
    struct {
        // The cases show that any capitalisation of "True" sets the mark, "yes" does not, and only
        // look 1 draws it; the selected and locked look does not.
        const char *value;      // the "check" resource; null: not set
        int look;
        bool mark;
    } cases[] = {
        {nullptr, 1, false}, {"True", 1, true},  {"true", 1, true},   {"TRUE", 1, true},
        {"yes", 1, false},   {"True", 0, false}, {"True", 2, false},  {"True", 3, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "(unset)") + ", " + kLooks[c.look].name);
        gfx_checkbox box;
        // Each case has its own name, so the resource set in one case is kept under a different
        // name from the others.
        box.Name(("box" + std::to_string(n++)).c_str());
        if (c.value)
            box.SetResource("check", c.value);
        clear();
        (box.*kLooks[c.look].draw)(canvas.get(), bx, by, 30, 21);
        Pixels p = grab();
        auto at = [&](int x, int y) { return p.at(bx + x, by + y); };
        // Looks 1 and 3 fill with the selected pen and the others with the background. A drawn
        // mark overrides the fill only at the points on its strokes.
        bool selectedFill = c.look == 1 || c.look == 3;
        // (12, 12) lies on the long stroke of the mark, (6, 8) beside it.
        EXPECT_EQ(at(12, 12), c.mark ? box.col_text() : selectedFill ? box.col_selected() : box.col_background());
        // With the mark drawn, the point beside it is background even in the selected look, so the
        // marked box is filled with the background.
        EXPECT_EQ(at(6, 8), selectedFill && !c.mark ? box.col_selected() : box.col_background());
        // (5, 14) is on the short stroke when marked; otherwise it must match whatever fill (6, 8)
        // showed.
        EXPECT_EQ(at(5, 14), c.mark ? box.col_text() : at(6, 8));
    }
}

/* ---- the arrow ---- */

namespace {

struct arrowcase {
    const char *name;
    int direction;
    int w, h;
    // ink points must be in the text pen and clear points the window background.
    std::vector<std::pair<int, int>> ink, clear;    // relative to the box
};

// Up in 11 by 9 spans (0, 8), (5, 0), (10, 8) with the notch at (5, 4);
// left and right are up and down transposed in a 9 by 11 box.  The points
// lie well inside or outside the shape (X samples pixels at their integer
// coordinates), away from edges where the fill rule decides.
const arrowcase kArrows[] = {
    {"up", 0, 11, 9, {{5, 2}, {2, 5}, {7, 5}}, {{5, 6}, {0, 0}, {10, 0}}},
    {"down", 1, 11, 9, {{5, 6}, {3, 3}, {7, 3}}, {{5, 1}, {0, 8}, {10, 8}}},
    {"left", 2, 9, 11, {{2, 5}, {5, 2}, {5, 7}}, {{6, 5}, {0, 0}, {0, 10}}},
    {"right", 3, 9, 11, {{6, 5}, {3, 3}, {3, 7}}, {{1, 5}, {8, 0}, {8, 10}}},
};

}  // namespace

TEST_F(GfxBuiltinTest, ArrowPointsItsWayWithANotchAndStaysInItsBox)
{
    gfx_arrow arrow;
    const int bx = 40, by = 30;
    for (const arrowcase &c : kArrows) {
        SCOPED_TRACE(c.name);
        // One arrow object is reused, so each case first sets its direction.
        arrow.Direction(c.direction);
        clear();
        arrow.draw_normal(canvas.get(), bx, by, c.w, c.h);
        Pixels p = grab();
        for (auto [x, y] : c.ink)
            EXPECT_EQ(p.at(bx + x, by + y), arrow.col_text()) << x << "," << y;
        for (auto [x, y] : c.clear)
            EXPECT_EQ(p.at(bx + x, by + y), kBack) << x << "," << y;
        // Every inked pixel must fall in [bx, bx + w) by [by, by + h). This catches strokes that
        // spill one pixel past the box.
        for (auto [x, y] : p.ink()) {
            EXPECT_GE(x, bx);
            EXPECT_LT(x, bx + c.w);
            EXPECT_GE(y, by);
            EXPECT_LT(y, by + c.h);
        }
    }
    // An arrow reports -1, meaning it has no preferred width.
    EXPECT_EQ(gfx_arrow(3).width(canvas.get()), -1);
}

TEST_F(GfxBuiltinTest, ArrowLooksShiftAndChangePens)
{
    gfx_arrow arrow(0);
    arrow.Name("pens");
    // Distinct pens make each copy in the locked look identifiable by exact pixel value.
    arrow.SetResource("col_text", "#ff0000");
    arrow.SetResource("col_selectedtext", "#00ff00");
    arrow.SetResource("col_shine2", "#0000ff");
    arrow.SetResource("col_shadow2", "#ffff00");
    const int bx = 40, by = 30;
    // Indexed like kLooks: 0 normal, 1 selected, 2 locked, 3 selected and locked.
    Pixels look[4];
    int i = 0;
    for (const lookcase &l : kLooks) {
        clear();
        (arrow.*l.draw)(canvas.get(), bx, by, 11, 9);
        look[i++] = grab();
    }
    // Normal in the text pen; selected the same shape one pixel down and
    // right in the selected-text pen.
    for (auto [x, y] : look[0].ink()) {
        EXPECT_EQ(look[0].at(x, y), 0xff0000u);
        // Each normal pixel reappears at (+1, +1) in the selected pen.
        EXPECT_EQ(look[1].at(x + 1, y + 1), 0x00ff00u);
    }
    // Equal counts rule out extra pixels in the selected look that the shifted comparison would
    // not see.
    EXPECT_EQ(look[0].ink().size(), look[1].ink().size());
    // Locked: the dark copy in place over a light copy shifted down-right.
    for (auto [x, y] : look[0].ink())
        EXPECT_EQ(look[2].at(x, y), 0xffff00u);
    std::map<unsigned long, int> colours = look[2].histogram();
    // The three colours are the background, the light shine2 copy and the dark shadow2 copy.
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_GT(colours[0x0000ff], 0);
    // Selected and locked draws exactly the same pixels as locked.
    EXPECT_TRUE(look[3] == look[2]);
}

/* ---- the locked stipple ---- */

TEST_F(GfxBuiltinTest, LockedLooksDarkenOnePixelInEightAnchoredAtTheWindow)
{
    gfx_locked lock;
    for (Draw draw : {&gfx_object::draw_normal, &gfx_object::draw_selected}) {
        (lock.*draw)(canvas.get(), 0, 0, kW, kH);
        // The normal and selected looks of the overlay leave the window untouched.
        EXPECT_TRUE(grab().ink().empty());
    }
    struct {
        int x, y, w, h;
    } boxes[] = {{0, 0, 8, 8}, {5, 7, 13, 9}};
    for (Draw draw : {&gfx_object::draw_locked, &gfx_object::draw_selectedlocked}) {
        for (const auto &b : boxes) {
            clear();
            (lock.*draw)(canvas.get(), b.x, b.y, b.w, b.h);
            Pixels p = grab();
            int dark = 0;
            // The 24 by 24 scan covers both boxes; the second reaches x 18 and y 16. In the 8 by 8
            // box, rows 0 and 4 darken x 3 and 7 and rows 2 and 6 darken x 1 and 5: 8 of 64
            // pixels.
            for (int y = 0; y < 24; y++)
                for (int x = 0; x < 24; x++) {
                    bool inBox = x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
                    // Rows 0x88, 0, 0x22, 0 repeated, least significant bit leftmost.
                    bool set = (y % 4 == 0 && x % 4 == 3) || (y % 4 == 2 && x % 4 == 1);
                    unsigned long want = inBox && set ? lock.col_black() : kBack;
                    EXPECT_EQ(p.at(x, y), want) << x << "," << y;
                    dark += want != kBack;
                }
            // Comparing with every inked pixel in the window proves nothing was drawn outside the
            // scanned square.
            EXPECT_EQ(p.ink().size(), static_cast<size_t>(dark));
        }
    }
    // The GC is left filling solid.
    XGCValues v;
    // The overlay must restore solid fill after stippling, or later drawing through the shared GC
    // would come out stippled.
    ASSERT_TRUE(XGetGCValues(d, canvas->gg_gc(), GCFillStyle, &v));
    EXPECT_EQ(v.fill_style, FillSolid);
}

TEST_F(GfxBuiltinTest, TheStippleLivesWhileAnyLockedOverlayDoes)
{
    // Counts overlays alive before this test, so the expectations are relative to that count.
    int others = kt_internal::lockedObjectCount();
    auto first = std::make_unique<gfx_locked>();
    auto second = std::make_unique<gfx_locked>();
    EXPECT_EQ(kt_internal::lockedObjectCount(), others + 2);
    first->draw_locked(canvas.get(), 0, 0, 8, 8);
    XGCValues v;
    ASSERT_TRUE(XGetGCValues(d, canvas->gg_gc(), GCStipple, &v));
    // The stipple pixmap id is read back from the GC after the first draw.
    Pixmap stipple = v.stipple;
    second->draw_locked(canvas.get(), 0, 0, 8, 8);
    ASSERT_TRUE(XGetGCValues(d, canvas->gg_gc(), GCStipple, &v));
    EXPECT_EQ(v.stipple, stipple) << "one stipple for all";

    EXPECT_TRUE(pixmapExists(stipple));
    first.reset();
    // The stipple survives while the second overlay still exists.
    EXPECT_TRUE(pixmapExists(stipple));
    second.reset();
    // The freeing check only holds when this test owned the last overlays.
    if (others)
        GTEST_SKIP() << "another locked overlay keeps the stipple";
    EXPECT_FALSE(pixmapExists(stipple));

    gfx_locked third;
    clear();
    third.draw_locked(canvas.get(), 0, 0, 8, 8);
    // (3, 0) is a set bit of the pattern, so a dark pixel there shows a new stipple was made.
    EXPECT_EQ(grab().at(3, 0), third.col_black()) << "made again";
}

/* ---- file-list icons ---- */

namespace {

struct iconcase {
    const char *name;
    // Returns a new object that the test wraps in a unique_ptr.
    std::function<gfx_object *()> make;
    // Points of the normal look in a 16 by 16 box: relative position and
    // what is there (0 outline pen, 1 white, 2 the folder's pale yellow,
    // 3 nothing).
    std::vector<std::tuple<int, int, int>> points;
    // Counts distinct colours, background included: folder 4 (outline, white, pale yellow,
    // background), file and command 3.
    size_t colours;     // distinct colours of the normal look, background included
};

const unsigned long kPaleYellow = 0xddddbb;

const std::vector<iconcase> kIcons = {
    {"folder", [] { return new gfx_dir; },
     {{4, 2, 1}, {3, 1, 0}, {8, 10, 2}, {8, 4, 2}, {8, 3, 0}, {1, 15, 0}, {15, 15, 0}, {0, 0, 3}, {15, 2, 3}},
     4},
    {"file", [] { return new gfx_file; },
     {{1, 1, 0}, {1, 15, 0}, {15, 15, 0}, {10, 6, 0}, {4, 10, 1}, {13, 3, 3}, {0, 0, 3}},
     3},
    {"command", [] { return new gfx_command; },
     {{1, 15, 0}, {14, 15, 0}, {11, 0, 0}, {5, 10, 1}, {1, 1, 3}, {15, 15, 3}},
     3},
};

}  // namespace

TEST_F(GfxBuiltinTest, IconsDrawTheirShapeAndTheSelectedLooksShiftInTheSelectedPen)
{
    int n = 0;
    for (const iconcase &c : kIcons) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<gfx_object> icon(c.make());
        // Distinct names keep each icon's colour resources apart.
        icon->Name(("icon" + std::to_string(n++)).c_str());
        icon->SetResource("col_text", "#ff0000");
        icon->SetResource("col_selectedtext", "#00ff00");
        const int bx = 20, by = 20;

        Pixels look[4];
        int i = 0;
        for (const lookcase &l : kLooks) {
            clear();
            (icon.get()->*l.draw)(canvas.get(), bx, by, 16, 16);
            look[i++] = grab();
        }
        // Indexed by the kind in each point: outline pen, white, pale yellow, background.
        const unsigned long what[] = {0xff0000, icon->col_white(), kPaleYellow, kBack};
        for (auto [x, y, kind] : c.points)
            EXPECT_EQ(look[0].at(bx + x, by + y), what[kind]) << x << "," << y;
        EXPECT_EQ(look[0].histogram().size(), c.colours);

        EXPECT_TRUE(look[2] == look[0]) << "locked looks like normal";
        EXPECT_TRUE(look[3] == look[1]) << "selected and locked looks like selected";
        // Selected: the normal drawing one pixel down and right, its
        // outline in the selected-text pen.
        clear();
        // Drawing the normal look at (+1, +1) and turning red into green must reproduce the
        // selected look. Only the outline pen changes; white and yellow stay.
        icon->draw_normal(canvas.get(), bx + 1, by + 1, 16, 16);
        Pixels shifted = grab();
        for (unsigned long &px : shifted.px)
            if (px == 0xff0000)
                px = 0x00ff00;
        EXPECT_TRUE(look[1] == shifted);
    }
}

TEST_F(GfxBuiltinTest, TheFoldersColourIsAllocatedOnceAndFreedWithIt)
{
    // References held elsewhere are counted first, so the checks are relative.
    int before = kt_internal::colourReferences(kPaleYellow);
    auto a = std::make_unique<gfx_dir>();
    // Constructing a folder allocates no colour; the first draw does.
    EXPECT_EQ(kt_internal::colourReferences(kPaleYellow), before);
    for (int i = 0; i < 5; i++)
        a->draw_normal(canvas.get(), 0, 0, 16, 16);
    a->draw_selected(canvas.get(), 0, 0, 16, 16);
    // Five normal draws and a selected draw add only one reference for this object.
    EXPECT_EQ(kt_internal::colourReferences(kPaleYellow), before + 1);
    {
        gfx_dir b;
        b.draw_locked(canvas.get(), 20, 0, 16, 16);
        // A second folder holds its own reference.
        EXPECT_EQ(kt_internal::colourReferences(kPaleYellow), before + 2);
    }
    // Destroying the second folder releases its reference.
    EXPECT_EQ(kt_internal::colourReferences(kPaleYellow), before + 1);
    a.reset();
    EXPECT_EQ(kt_internal::colourReferences(kPaleYellow), before);
}

/* ---- boxes too small ---- */

TEST_F(GfxBuiltinTest, BoxesWithoutRoomDrawNothing)
{
    struct {
        const char *what;
        std::function<gfx_object *()> make;
        Draw draw;
        int w, h;
    } cases[] = {
        {"check box 4 by 4", [] { return new gfx_checkbox; }, &gfx_object::draw_normal, 4, 4},
        {"check box 4 wide", [] { return new gfx_checkbox; }, &gfx_object::draw_selected, 4, 40},
        {"check box of negative height", [] { return new gfx_checkbox; }, &gfx_object::draw_locked, 40, -6},
        {"knob of negative width", [] { return new gfx_knob; }, &gfx_object::draw_normal, -20, 20},
        {"knob 3 by 3", [] { return new gfx_knob; }, &gfx_object::draw_selected, 3, 3},
        {"stipple of width 0", [] { return new gfx_locked; }, &gfx_object::draw_locked, 0, 30},
        {"stipple of negative height", [] { return new gfx_locked; }, &gfx_object::draw_locked, 30, -1},
        {"arrow 1 by 1", [] { return new gfx_arrow; }, &gfx_object::draw_normal, 1, 1},
        {"arrow of negative size", [] { return new gfx_arrow(3); }, &gfx_object::draw_locked, -8, -8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<gfx_object> o(c.make());
        clear();
        (o.get()->*c.draw)(canvas.get(), 50, 50, c.w, c.h);
        EXPECT_TRUE(grab().ink().empty());
    }
}

TEST_F(GfxBuiltinTest, NamesAndNoPreferredSize)
{
    std::vector<std::pair<std::unique_ptr<gfx_object>, const char *>> all;
    all.emplace_back(new gfx_locked, "gfx_locked");
    all.emplace_back(new gfx_knob, "gfx_knob");
    all.emplace_back(new gfx_arrow, "gfx_arrow");
    all.emplace_back(new gfx_checkbox, "gfx_checkbox");
    all.emplace_back(new gfx_dir, "gfx_dir");
    all.emplace_back(new gfx_file, "gfx_file");
    all.emplace_back(new gfx_command, "gfx_command");
    for (auto &[o, name] : all) {
        SCOPED_TRACE(name);
        EXPECT_STREQ(o->Name(), name);
        EXPECT_TRUE(o->IsClassType("gfx_object"));
        // Each of the seven built-in graphics reports -1 for both width and height.
        EXPECT_EQ(o->width(canvas.get()), -1);
        EXPECT_EQ(o->height(canvas.get()), -1);
    }
}
