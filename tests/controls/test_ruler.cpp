/* The ruler: its orientation decided from the holding group at every
 * limits computation unless fixed, its limits from offset and space, and
 * the two lines of the groove read back as pixels. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/group.h>
#include <ketrel/ruler.h>

#include <X11/Xutil.h>

#include <memory>

namespace {

// The largest limit the ruler reports along its length, which is where the test expects its
// maximum to stand when nothing bounds it.
constexpr int kUnlimited = 0xffffff;

// Which group, if any, holds the ruler in a case; for NONE a group is still built, but the ruler
// is never added to it.
enum Holder { NONE, HORIZONTAL_GROUP, VERTICAL_GROUP };

class RulerTest : public GadgetTest {};

using kt_test::pixel;

}  // namespace

// The ruler lies across its holder: a horizontal group gives a vertical ruler, and a vertical
// group gives a horizontal one. Horiz() or Vert() overrides that, and with no holder the ruler
// stays horizontal unless Vert() was called.
TEST_F(RulerTest, OrientationGoesAcrossTheHoldingGroupUnlessFixed)
{
    // Vertical at the default space 4: 10 wide, at least 2 high; horizontal
    // the other way round.
    const struct {
        const char *name;
        Holder holder;
        int fixed;          // 0 none, 1 Horiz, 2 Vert
        bool vertical;
    } cases[] = {
        {"outside any group", NONE, 0, false},
        {"outside any group after Vert", NONE, 2, true},
        {"in a horizontal group", HORIZONTAL_GROUP, 0, true},
        {"in a vertical group", VERTICAL_GROUP, 0, false},
        {"Horiz sticks in a horizontal group", HORIZONTAL_GROUP, 1, false},
        {"Vert sticks in a vertical group", VERTICAL_GROUP, 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        group g;
        if (c.holder == HORIZONTAL_GROUP)
            g.Horiz();
        else
            g.Vert();
        ruler r;
        if (c.holder != NONE)
            g.Add(r);
        if (c.fixed == 1)
            r.Horiz();
        else if (c.fixed == 2)
            r.Vert();
        // Limits are computed directly, without creating a window, so limits_valid shows that this
        // call alone set them.
        r.GSetLimits();
        EXPECT_EQ(r.limits_valid, 1);
        // Thickness is 2 * space + 2 and the minimum length is 2 * offset + 2: at the default
        // space 4 and offset 0 that gives 10 across and 2 along.
        if (c.vertical) {
            EXPECT_EQ(r.gg_minwidth(), 10);
            EXPECT_EQ(r.gg_maxwidth(), 10);
            EXPECT_EQ(r.gg_minheight(), 2);
            EXPECT_EQ(r.gg_maxheight(), kUnlimited);
        } else {
            EXPECT_EQ(r.gg_minwidth(), 2);
            EXPECT_EQ(r.gg_maxwidth(), kUnlimited);
            EXPECT_EQ(r.gg_minheight(), 10);
            EXPECT_EQ(r.gg_maxheight(), 10);
        }
    }
}

TEST_F(RulerTest, OrientationIsDecidedAgainAtEachLimitsComputation)
{
    group g;
    g.Horiz();
    ruler r;
    g.Add(r);
    r.GSetLimits();
    EXPECT_EQ(r.gg_maxwidth(), 10);
    // Turning the holder vertical makes the next limits computation flip the ruler to horizontal,
    // so the fixed 10 moves from the width to the height.
    g.Vert();
    r.GSetLimits();
    EXPECT_EQ(r.gg_maxheight(), 10);
}

// Traced through the same formulas: offset 3 and space 2 give length 2*3+2 = 8 and thickness 2*2+2
// = 6; offset 5 and space 1 give thickness 4 and length 12.
TEST_F(RulerTest, OffsetAndSpaceSetTheLimits)
{
    ruler h;
    h.Offset(3);
    h.Space(2);
    h.GSetLimits();
    EXPECT_EQ(h.gg_minwidth(), 8);
    EXPECT_EQ(h.gg_minheight(), 6);
    EXPECT_EQ(h.gg_maxheight(), 6);

    ruler v;
    v.Vert();
    v.Offset(5);
    v.Space(1);
    v.GSetLimits();
    EXPECT_EQ(v.gg_minwidth(), 4);
    EXPECT_EQ(v.gg_maxwidth(), 4);
    EXPECT_EQ(v.gg_minheight(), 12);
}

TEST_F(RulerTest, DrawsAnEngravedGroove)
{
    // Shadow line above (left of) the shine line, stopping `offset` short
    // of each end; everything else stays the background.
    const struct {
        const char *name;
        bool vertical;
        int offset, space, w, h;
    } cases[] = {
        {"horizontal at the defaults", false, 0, 4, 40, 10},
        {"horizontal, offset and wider window", false, 3, 4, 40, 16},
        {"vertical at the defaults", true, 0, 4, 10, 40},
        {"vertical with offset and space", true, 5, 2, 9, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ruler r;
        r.Name("rule");
        if (c.vertical)
            r.Vert();
        r.Offset(c.offset);
        r.Space(c.space);
        place(&r, 10, 20, c.w, c.h);
        // GExpose is called directly instead of waiting for an Expose event. XSync makes sure the
        // drawing has reached the server before any pixels are read.
        r.GExpose(nullptr);
        XSync(d, False);
        const unsigned long back = r.col_background(), shadow = r.col_shadow2(), shine = r.col_shine2();
        ASSERT_NE(shadow, back);
        ASSERT_NE(shine, back);
        int wrong = 0;
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                const int along = c.vertical ? y : x, across = c.vertical ? x : y;
                const int length = c.vertical ? c.h : c.w, thickness = c.vertical ? c.w : c.h;
                // The groove runs from offset to length - offset - 1. For example, offset 3 across
                // 40 pixels covers x 3..36, with the shadow at row space and the shine at row
                // thickness - space - 1 (rows 4 and 11 for a 16-high window).
                const bool onLine = along >= c.offset && along <= length - c.offset - 1;
                unsigned long want = back;
                if (onLine && across == c.space)
                    want = shadow;
                else if (onLine && across == thickness - c.space - 1)
                    want = shine;
                // Every wrong pixel is counted, but only the first five are reported, so a bad
                // drawing does not flood the output.
                if (pixel(&r, x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(RulerTest, TakesNoInput)
{
    ruler r;
    place(&r, 10, 20, 40, 10);
    // After place, the ruler has the compress-expose mode and refuses a mouse activation; when no
    // name is given it is named "ruler".
    EXPECT_EQ(r.gg_mode(), GM_COMPRESSEXPOSE);
    EXPECT_EQ(r.GActivate(nullptr, GT_MOUSE), 0);
    EXPECT_STREQ(r.Name(), "ruler");
    EXPECT_EQ(r.gg_minheight(), 10) << "limits computed at creation";
}
