/* Group layout without a display: limits from members, label columns,
 * aspects, dialog mode and use-smallest; sharing space by weight within
 * limits; positions, alignment and spreading; shadow rings; weights from
 * the tree; what Free keeps and deletes.  Members are small test gadgets
 * whose limits are set per row, laid out through Dimensions (no X call). */
#include <gtest/gtest.h>

#include "gadget/group_p.h"
#include <ketrel/group.h>
#include "kt_test.h"
#include <ketrel/spacegroup.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands for an unlimited maximum: every Limits maximum defaults to it, and the tests expect a
// group with an unlimited member to report exactly this value rather than a sum or overflow.
constexpr int U = 0xffffff;

// One member's limits as a Box hands them to the group; an aggregate built positionally in the
// order minw, minh, maxw, maxh, before, ax, ay, bx, by, weight, so {40, 20} sets only the minimum
// size.
struct Limits {
    int minw = 1, minh = 1, maxw = U, maxh = U;
    int before = 0;                     // label column the member reports
    int ax = 0, ay = 0, bx = 0, by = 0; // minimum and maximum aspect
    int weight = 10;                    // as stored
};

// Reports its limits afresh on every call, as controls do.
class Box : public gadget {
public:
    // Copies the weight into the gadget at construction, so weight cases and AutoWeight see it
    // before any limits pass.
    explicit Box(const Limits &l) : lim(l)
    {
        Name("box");
        weight = l.weight;
    }
    // Rewrites every limit from lim on each call and then lets the base class finish, so a group
    // that narrowed or widened these fields in an earlier pass gets the original values back when
    // it asks again.
    void GSetLimits() override
    {
        minwidth = lim.minw;
        minheight = lim.minh;
        maxwidth = lim.maxw;
        maxheight = lim.maxh;
        before_x = lim.before;
        minxaspect = lim.ax;
        minyaspect = lim.ay;
        maxxaspect = lim.bx;
        maxyaspect = lim.by;
        // Counts the passes; the tests read it to tell whether the group asked its members again
        // or kept limits from before.
        calls++;
        gadget::GSetLimits();
    }
    Limits lim;
    int calls = 0;
};

// A group with owned Box members; members are destroyed in reverse order of declaration, so the
// boxes go before g.
struct Layout {
    group g;
    std::vector<std::unique_ptr<Box>> boxes;

    // Returns the new box so a test can read the limits the group wrote back into it.
    Box *add(const Limits &l)
    {
        boxes.push_back(std::make_unique<Box>(l));
        g.Add(boxes.back().get());
        return boxes.back().get();
    }
    Box &operator[](int i) { return *boxes[i]; }
};

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Lets gtest print a Rect when an EXPECT_EQ on rectangles fails.
std::ostream &operator<<(std::ostream &os, const Rect &r)
{
    return os << "{" << r.x << "," << r.y << " " << r.w << "x" << r.h << "}";
}

// Position is relative to the parent group, as the nested-layout test shows by expecting a row's
// members to start at 0.
Rect rectOf(gadget &g) { return {g.x, g.y, g.width, g.height}; }

// Counts the pages of a shadow ring by following next pointers back to the start; the cap of 100
// ends the loop when a ring does not lead back, so the count comes out as 100 instead of the test
// hanging.
int ringLength(group *g)
{
    int n = 0;
    group *page = g;
    do {
        n++;
        page = pgroup::of(page)->next;
    } while (page != g && n < 100);
    return n;
}

}  // namespace

/* ---- limits ---- */

TEST(GroupLimits, MembersGapsAndModesGiveTheGroupsLimits)
{
    // Worked numbers: a vertical column with widths 30 and 50 takes the widest, 50, for its
    // minimum width and adds the YDistance of 4 to the heights, 20 + 4 + 20 = 44; a horizontal row
    // of three 10-wide members needs 30; with bounded maxima 20 and 30 and a gap of 5 the row
    // spans 25 to 55.
    struct Case {
        const char *what;
        bool horiz;
        int xd, yd;
        bool dialog, smallest;
        std::vector<Limits> members;
        int minw, maxw, minh, maxh;
    } cases[] = {
        {"empty group", false, 0, 0, false, false, {}, 5, U, 5, U},
        {"vertical, widths 30 and 50 with XDistance 10", false, 10, 4, false, false,
         {{30, 20}, {50, 20}}, 50, U, 44, U},
        {"horizontal, cross maxima 30, 40, unlimited", true, 0, 0, false, false,
         {{10, 20, U, 30}, {10, 20, U, 40}, {10, 20, U, U}}, 30, U, 20, U},
        {"the same with use-smallest", true, 0, 0, false, true,
         {{10, 20, U, 30}, {10, 20, U, 40}, {10, 20, U, U}}, 30, U, 20, 30},
        {"use-smallest with every cross maximum unlimited", true, 0, 0, false, true,
         {{10, 20}, {10, 20}, {10, 20}}, 30, U, 20, U},
        {"dialog row", true, 0, 0, true, false, {{40, 20}, {60, 25}}, 116, U, 25, 31},
        {"dialog column", false, 0, 0, true, false, {{40, 20}, {60, 25}}, 68, 68, 45, U},
        {"bounded maxima add up with their gaps", true, 5, 0, false, false,
         {{10, 10, 20, 10}, {10, 10, 30, 10}}, 25, 55, 10, 10},
        {"an unlimited maximum stays unlimited with a gap", true, 10, 10, false, false,
         {{10, 10, U, U}, {10, 10, 30, 30}}, 30, U, 20, U},
        {"a maximum below the minimum is raised", false, 0, 0, false, false,
         {{30, 10, 20, 10}}, 30, 30, 10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        if (c.horiz)
            l.g.Horiz();
        l.g.XDistance(c.xd);
        l.g.YDistance(c.yd);
        if (c.dialog)
            l.g.DialogMode();
        if (c.smallest)
            l.g.UseSmallest();
        for (const Limits &m : c.members)
            l.add(m);
        // Limits are computed without Dimensions here, so each case checks the measuring pass on
        // its own.
        l.g.GSetLimits();
        EXPECT_EQ(l.g.minWidth(), c.minw);
        EXPECT_EQ(l.g.maxWidth(), c.maxw);
        EXPECT_EQ(l.g.minHeight(), c.minh);
        EXPECT_EQ(l.g.maxHeight(), c.maxh);
        EXPECT_EQ(l.g.gg_width(), c.minw) << "the group starts at its minimum size";
        EXPECT_EQ(l.g.gg_height(), c.minh);
    }

    group top;      // as Create(window) marks it: borders of 2 give 4 by 4
    // Sets the top-group flag directly in the private data, standing for what creating the group
    // on a window does.
    pgroup::of(&top)->mode |= pgroup::TOPGROUP;
    top.GSetLimits();
    EXPECT_EQ(top.border_top, 2);
    EXPECT_EQ(top.minWidth(), 5);
    EXPECT_EQ(top.minHeight(), 5);
    EXPECT_EQ(top.maxWidth(), U);
}

// Dialog mode widens each member's minimum by 8 (40 to 48, 60 to 68) but never past its own
// maximum, and caps every maximum at the widest minimum, 68, unless the member's own maximum is
// already lower.
TEST(GroupLimits, DialogModeWidensMembersOnceAndCapsThemAtTheWidest)
{
    Layout l;
    l.g.Horiz();
    l.g.DialogMode();
    Box *a = l.add({40, 20});
    Box *b = l.add({60, 20});
    Box *tight = l.add({30, 20, 34, U});
    l.g.GSetLimits();
    EXPECT_EQ(a->minwidth, 48);
    EXPECT_EQ(b->minwidth, 68);
    EXPECT_EQ(tight->minwidth, 34) << "not widened beyond its maximum";
    EXPECT_EQ(a->maxwidth, 68);
    EXPECT_EQ(b->maxwidth, 68);
    EXPECT_EQ(tight->maxwidth, 34) << "a maximum below the widest stays";

    // A second pass must not ask the members again: a's minimum would otherwise be widened a
    // second time to 56, and calls would read 2.
    l.g.GSetLimits();
    EXPECT_EQ(a->minwidth, 48) << "limits are computed once until Free";
    EXPECT_EQ(a->calls, 1);

    l.g.Free();
    EXPECT_EQ(pgroup::of(&l.g)->count(), 0) << "Free empties the group by default";
}

TEST(GroupLimits, LabelColumnsLineUpAcrossMembers)
{
    // Labels of 30 and 50 plus 4 give columns 34 and 54; the group takes the larger, 54, and each
    // labelled member whose column is smaller grows by the difference, 100 to 120, while the
    // member already at 54 stays at 100.
    struct Case {
        const char *what;
        bool horiz;
        std::vector<Limits> members;
        int column;                     // the group's label column
        std::vector<int> minwidths;     // members' after the pass
    } cases[] = {
        {"two labels 30 and 50 (+4)", false, {{100, 20, U, U, 34}, {100, 20, U, U, 54}}, 54, {120, 100}},
        {"one labelled member is enough", false, {{100, 20, U, U, 34}, {80, 20}}, 34, {100, 80}},
        {"bounded maxima grow too", false, {{100, 20, 150, U, 34}, {100, 20, U, U, 54}}, 54, {120, 100}},
        {"in a horizontal group as well", true, {{100, 20, U, U, 34}, {100, 20, U, U, 54}}, 54, {120, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        if (c.horiz)
            l.g.Horiz();
        for (const Limits &m : c.members)
            l.add(m);
        l.g.GSetLimits();
        EXPECT_EQ(l.g.gg_before_x(), c.column);
        for (size_t i = 0; i < c.minwidths.size(); i++) {
            EXPECT_EQ(l[i].minwidth, c.minwidths[i]) << "member " << i;
            // Only members that reported a column have it set to the group's; unlabelled members
            // are checked by width alone.
            if (l[i].lim.before) {
                EXPECT_EQ(l[i].before_x, c.column);
            }
        }
    }
    // A bounded maximum grows by the same 20 as the minimum, 150 to 170, while an unlimited one
    // stays U.
    Layout bounded;
    bounded.add({100, 20, 150, U, 34});
    bounded.add({100, 20, U, U, 54});
    bounded.g.GSetLimits();
    EXPECT_EQ(bounded[0].maxwidth, 170);
    EXPECT_EQ(bounded[1].maxwidth, U);
}

TEST(GroupLimits, SubgroupColumnsCountInVerticalGroupsOnlyWhenTwoAgree)
{
    // Each subgroup holds one labelled member, so each has a column.
    auto build = [](group &outer, std::vector<std::unique_ptr<Box>> &keep, int subgroups) {
        for (int i = 0; i < subgroups; i++) {
            group *sub = outer.Add();
            keep.push_back(std::make_unique<Box>(Limits{100, 20, U, U, 30 + 10 * i}));
            sub->Add(keep.back().get());
        }
        outer.GSetLimits();
    };
    std::vector<std::unique_ptr<Box>> keep;
    group one, two, across;
    build(one, keep, 1);
    EXPECT_EQ(one.gg_before_x(), 0) << "one subgroup with a column scores too little";
    build(two, keep, 2);
    EXPECT_EQ(two.gg_before_x(), 40);
    across.Horiz();
    build(across, keep, 2);
    EXPECT_EQ(across.gg_before_x(), 0) << "subgroups side by side do not share a column";
}

// Where a member has an aspect, the minimum box shrinks to the aspect: 40 by 20 at 1:1 becomes 20
// by 20, and a 100 by 100 maximum at 2:1 becomes 100 by 50. An aspect of 0:0 or with a zero y
// value leaves the limits as given.
TEST(GroupLimits, AspectMembersShrinkToTheirAspectWithoutDividingByZero)
{
    struct Case {
        const char *what;
        Limits in;
        int minw, minh, maxw, maxh;
    } cases[] = {
        {"1:1 with minimum 40 by 20", {40, 20, U, U, 0, 1, 1}, 20, 20, U, U},
        {"1:1 with minimum 20 by 40", {20, 40, U, U, 0, 1, 1}, 20, 20, U, U},
        {"2:1 maximum box 100 by 100", {10, 10, 100, 100, 0, 1, 1, 2, 1}, 10, 10, 100, 50},
        {"1:2 maximum box 100 by 100", {10, 10, 100, 100, 0, 1, 1, 1, 2}, 10, 10, 50, 100},
        {"no maximum aspect (4,3,0,0), bounded maxima", {40, 30, 200, 100, 0, 4, 3, 0, 0}, 40, 30, 200, 100},
        {"zero y values", {40, 30, 200, 100, 0, 4, 0, 5, 0}, 40, 30, 200, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        Box *b = l.add(c.in);
        l.g.GSetLimits();
        EXPECT_EQ(b->minwidth, c.minw);
        EXPECT_EQ(b->minheight, c.minh);
        EXPECT_EQ(b->maxwidth, c.maxw);
        EXPECT_EQ(b->maxheight, c.maxh);
        // The results are not checked here; the call only has to finish without a division by zero
        // on the zero aspect values.
        l.g.Dimensions(0, 0, 0, 300, 300);     // and the distribution survives it too
    }
}

TEST(GroupLimits, NestedGroupsPassTheirLimitsUpAndCountAsSubgroups)
{
    group outer;
    group row;
    spacegroup margin;
    // b's maximum height of 15 and c's fixed 50 by 15 give the outer group bounded members, yet
    // the row's unlimited width keeps outer's maximum width at U.
    Box a({30, 20}), b({40, 10, 60, 15}), c({50, 15, 50, 15}), d({10, 10, 10, 10});
    row.Horiz();
    row.XDistance(4);
    row.Add(&a)->Add(&b);
    margin.Border(3);
    margin.Add(&d);
    outer.Add(&row)->Add(&c)->Add(&margin);
    outer.GSetLimits();

    // The row adds its members along and the gap once: 30 + 4 + 40 = 74, and its height is the
    // tallest minimum, 20.
    EXPECT_EQ(row.minWidth(), 74);
    EXPECT_EQ(row.minHeight(), 20);
    EXPECT_EQ(row.maxWidth(), U);
    // A border of 3 on each side of the fixed 10-wide member gives 10 + 2 * 3 = 16 as both minimum
    // and maximum.
    EXPECT_EQ(margin.minWidth(), 16);
    EXPECT_EQ(margin.maxWidth(), 16);
    EXPECT_EQ(outer.minWidth(), 74);
    EXPECT_EQ(outer.minHeight(), 20 + 15 + 16);
    EXPECT_EQ(outer.maxWidth(), U);
    EXPECT_EQ(outer.maxHeight(), U);
    // A spacegroup reports the class name group, and the outer group marks it as a subgroup at
    // index 2, while the plain Box at index 1 is not.
    EXPECT_STREQ(margin.Class(), "group");
    EXPECT_TRUE(pgroup::of(&outer)->members[2].subgroup);
    EXPECT_FALSE(pgroup::of(&outer)->members[1].subgroup);
}

TEST(GroupLimits, TheDirectionResourceMustReadExactlyHorizOrVert)
{
    // Resource lookups read files under a home directory, so each case runs against a temporary
    // one.
    kt_test::TempHome home;
    struct Case {
        const char *value;
        int direction;
    } cases[] = {{"Horiz", 1}, {"horiz", 0}, {"Horizontal", 0}, {"HORIZ", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        group g;
        g.Name("dirtest");
        g.SetResource("direction", c.value);
        Box a({10, 10}), b({10, 10});
        g.Add(&a)->Add(&b);
        g.GSetLimits();
        EXPECT_EQ(g.Direction(), c.direction);
        EXPECT_EQ(g.minWidth(), c.direction ? 20 : 10);
    }
    group h;
    h.Name("vertical_by_resource");
    h.Horiz();
    // The resource wins over the earlier Horiz() call and turns the group back to vertical.
    h.SetResource("direction", "Vert");
    h.GSetLimits();
    EXPECT_EQ(h.Direction(), 0);
}

/* ---- sharing space ---- */

namespace {

// One sharing case: the members' limits, the size given to the group, each member's expected
// rectangle inside the group, and the group's own rectangle afterwards.
struct ShareCase {
    const char *what;
    bool horiz;
    int xd, yd;
    std::vector<Limits> members;
    int w, h;
    std::vector<Rect> expect;
    Rect group;
};

void runShare(const ShareCase &c)
{
    SCOPED_TRACE(c.what);
    Layout l;
    if (c.horiz)
        l.g.Horiz();
    l.g.XDistance(c.xd);
    l.g.YDistance(c.yd);
    for (const Limits &m : c.members)
        l.add(m);
    // The group is placed at 7, 9, which shows up only in its own rectangle; members are expected
    // at positions relative to the group.
    l.g.Dimensions(0, 7, 9, c.w, c.h);
    for (size_t i = 0; i < c.expect.size(); i++)
        EXPECT_EQ(rectOf(l[i]), c.expect[i]) << "member " << i;
    EXPECT_EQ(rectOf(l.g), c.group);
}

}  // namespace

TEST(GroupShare, SpaceIsSharedByWeightWithinLimits)
{
    // Equal shares of 100 among three are 33 with the remainder going to the first member, 34. A
    // member capped at 20 passes the other 30 of its half to its neighbour, giving 20 and 80, and
    // a minimum of 70 leaves 15 to each of the other two.
    const ShareCase cases[] = {
        {"three equal members in 100: 34, 33, 33", false, 0, 0, {{}, {}, {}}, 50, 100,
         {{0, 0, 50, 34}, {0, 34, 50, 33}, {0, 67, 50, 33}}, {7, 9, 50, 100}},
        {"weights 10 and 30 in 101: 31 and 70", true, 0, 0, {{1, 1, U, U, 0, 0, 0, 0, 0, 10}, {1, 1, U, U, 0, 0, 0, 0, 0, 30}},
         101, 20, {{0, 0, 31, 20}, {31, 0, 70, 20}}, {7, 9, 101, 20}},
        {"a maximum of 20 hands 30 to the other: 20 and 80", false, 0, 0, {{1, 1, U, 20}, {}}, 40, 100,
         {{0, 0, 40, 20}, {0, 20, 40, 80}}, {7, 9, 40, 100}},
        {"a minimum takes from the others", true, 0, 0, {{70, 1}, {}, {}}, 100, 10,
         {{0, 0, 70, 10}, {70, 0, 15, 10}, {85, 0, 15, 10}}, {7, 9, 100, 10}},
        {"gaps along and across", false, 6, 4, {{}, {}}, 50, 104,
         {{0, 0, 44, 48}, {0, 52, 50, 52}}, {7, 9, 50, 104}},
        {"all members at their maxima: the group shrinks", true, 0, 0, {{1, 1, 20, 10}, {1, 1, 30, 12}}, 200, 50,
         {{0, 0, 20, 10}, {20, 0, 30, 12}}, {7, 9, 50, 12}},
        {"given less than the minimum", false, 0, 0, {{10, 30}, {10, 30}}, 5, 5,
         {{0, 0, 10, 30}, {0, 30, 10, 30}}, {7, 9, 10, 60}},
        // A member that only rests at a limit, not clamped to it in the
        // pass before, has no room for a share: handed one, it would give
        // it back and the pixels would stay over, or missing.
        {"members resting at their minima take no share of a shortage", false, 0, 0,
         {{1, 22, U, 22}, {1, 22}, {1, 86}}, 50, 130,
         {{0, 0, 50, 22}, {0, 22, 50, 22}, {0, 44, 50, 86}}, {7, 9, 50, 130}},
        {"members resting at their maxima take no share of a surplus", false, 0, 0,
         {{1, 1, U, 10}, {1, 1, U, 10}, {1, 1, U, 20}}, 50, 31,
         {{0, 0, 50, 10}, {0, 10, 50, 10}, {0, 20, 50, 11}}, {7, 9, 50, 31}},
        {"a member weight of 0 does not stop the others", false, 0, 0,
         {{1, 1, U, U, 0, 0, 0, 0, 0, 0}, {1, 1, U, U, 0, 0, 0, 0, 0, 10}}, 10, 100,
         {{0, 0, 10, 1}, {0, 1, 10, 99}}, {7, 9, 10, 100}},
        {"all weights 0: equal shares", false, 0, 0,
         {{1, 1, U, U, 0, 0, 0, 0, 0, 0}, {1, 1, U, U, 0, 0, 0, 0, 0, 0}}, 10, 100,
         {{0, 0, 10, 50}, {0, 50, 10, 50}}, {7, 9, 10, 100}},
    };
    for (const ShareCase &c : cases)
        runShare(c);
}

// Groups of plain members and subgroups, with gaps, alignment and
// use-smallest, given every size from their minimum up: the members share
// exactly the size given, each within its limits and inside its group.
TEST(GroupShare, EverySizeWithinTheLimitsIsSharedExactly)
{
    // A linear congruential generator seeded with 1, so every run builds the same 2000 layouts and
    // a failure can be reproduced from the traced description.
    unsigned seed = 1;
    auto random = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    // ASSERT stops the whole test at the first failure, so one broken layout does not flood the
    // output with thousands of messages.
    for (int layout = 0; layout < 2000; layout++) {
        std::vector<std::unique_ptr<Box>> boxes;
        std::vector<std::unique_ptr<group>> subs;   // after the boxes: destroyed first
        group top;
        const bool horiz = random(2);
        if (horiz)
            top.Horiz();
        switch (random(4)) {
        case 1: top.XDistance(random(6)); top.YDistance(random(6)); break;
        case 2: top.UseSmallest(); break;
        case 3: top.Center(); break;
        default: break;
        }
        std::string what = horiz ? "horizontal:" : "vertical:";
        auto addBox = [&](group *to, bool alongWidth) {
            Limits l;
            const int least = 5 + random(90);
            const int kind = random(4);
            // A quarter of the members are fixed along the main axis, a quarter have a bounded
            // range above the minimum, and the rest are unlimited.
            const int most = kind == 0 ? least : kind == 1 ? least + random(40) : U;
            const int across = 5 + random(30);
            const int acrossMost = random(3) == 0 ? across + random(20) : U;
            if (alongWidth)
                l = {least, across, most, acrossMost};
            else
                l = {across, least, acrossMost, most};
            l.weight = 1 + random(30);
            boxes.push_back(std::make_unique<Box>(l));
            to->Add(boxes.back().get());
            what += " " + std::to_string(l.minw) + "-" + std::to_string(l.maxw) + "x" + std::to_string(l.minh) +
                    "-" + std::to_string(l.maxh) + "/" + std::to_string(l.weight);
        };
        const int count = 1 + random(5);
        for (int i = 0; i < count; i++) {
            if (random(4) != 0) {
                addBox(&top, horiz);
                continue;
            }
            subs.push_back(std::make_unique<group>());
            group *sub = subs.back().get();
            const bool subHoriz = random(2);
            if (subHoriz)
                sub->Horiz();
            top.Add(sub);
            what += subHoriz ? " [" : " {";
            for (int k = 1 + random(3); k > 0; k--)
                addBox(sub, subHoriz);
            what += subHoriz ? " ]" : " }";
        }
        top.GSetLimits();
        const int least = horiz ? top.minWidth() : top.minHeight();
        const int most = horiz ? top.maxWidth() : top.maxHeight();
        for (int extra : {0, 1, 2, 5, 13, 50}) {
            // Sizes run from the minimum up to 50 more but never past the maximum, so every size
            // tried lies within the group's limits.
            const int size = std::min(least + extra, most);
            SCOPED_TRACE(what + " given " + std::to_string(size));
            if (horiz)
                top.Dimensions(0, 0, 0, size, top.minHeight());
            else
                top.Dimensions(0, 0, 0, top.minWidth(), size);
            // The group must end at exactly the size given along its axis, and across it no larger
            // than its minimum, since it is given only that.
            ASSERT_EQ(horiz ? top.gg_width() : top.gg_height(), size);
            ASSERT_LE(horiz ? top.gg_height() : top.gg_width(), horiz ? top.minHeight() : top.minWidth());
            for (const auto &b : boxes) {
                ASSERT_GE(b->width, b->minwidth);
                ASSERT_LE(b->width, b->maxwidth);
                ASSERT_GE(b->height, b->minheight);
                ASSERT_LE(b->height, b->maxheight);
            }
            std::vector<group *> groups{&top};
            for (const auto &sub : subs)
                groups.push_back(sub.get());
            // Each member of the top group and of every subgroup must lie within its own group's
            // rectangle, measured relative to that group.
            for (group *g : groups)
                for (const groupmember &m : pgroup::of(g)->members) {
                    ASSERT_GE(m.gg->x, 0);
                    ASSERT_GE(m.gg->y, 0);
                    ASSERT_LE(m.gg->x + m.gg->width, g->width);
                    ASSERT_LE(m.gg->y + m.gg->height, g->height);
                }
        }
    }
}

TEST(GroupShare, AspectMembersKeepTheirAspectAndTheRestGetsTheSpace)
{
    // A 1:1 member given a row 50 high becomes 50 by 50 and the group shrinks to 50 wide; in a
    // column 80 wide a 2:1 member becomes 80 by 40, and the open member takes the rest less the
    // pixel the existing note describes.
    const ShareCase cases[] = {
        {"1:1 member in a wide row", true, 0, 0, {{10, 10, U, U, 0, 1, 1, 1, 1}}, 100, 50,
         {{0, 0, 50, 50}}, {7, 9, 50, 50}},
        // The aspect member is never flagged at its maximum, so it keeps
        // taking a share of the excess and giving it back; the last pixel
        // stays with it and the group ends one short.
        {"1:1 member beside an open one", true, 0, 0, {{10, 10, U, U, 0, 1, 1, 1, 1}, {}}, 200, 50,
         {{0, 0, 50, 50}, {50, 0, 149, 50}}, {7, 9, 199, 50}},
        {"2:1 member in a column", false, 0, 0, {{10, 10, U, U, 0, 2, 1, 2, 1}, {}}, 80, 200,
         {{0, 0, 80, 40}, {0, 40, 80, 159}}, {7, 9, 80, 199}},
    };
    for (const ShareCase &c : cases)
        runShare(c);
}

TEST(GroupShare, UseSmallestKeepsTheGroupToItsNarrowestMember)
{
    // The first member's cross maximum of 30 caps the whole row's height, so both members end 30
    // high while sharing the width 50 and 50.
    Layout l;
    l.g.Horiz();
    l.g.UseSmallest();
    l.add({10, 10, U, 30});
    l.add({10, 10});
    l.g.Dimensions(0, 0, 0, 100, 100);
    EXPECT_EQ(rectOf(l[0]), (Rect{0, 0, 50, 30}));
    EXPECT_EQ(rectOf(l[1]), (Rect{50, 0, 50, 30}));
    EXPECT_EQ(l.g.gg_height(), 30);
}

TEST(GroupShare, NestedGroupsAreLaidOutInsideTheirOwnWindows)
{
    group outer;
    group row;
    // Row and c share the outer height equally, 40 each; in the row b is fixed at 20, so a takes
    // the other 100 of the width.
    Box a({}), b({20, 1, 20, U}), c({});
    row.Horiz();
    row.Center();
    row.Add(&a)->Add(&b);
    outer.Add(&row)->Add(&c);
    outer.Dimensions(0, 0, 0, 120, 80);
    EXPECT_EQ(rectOf(row), (Rect{0, 0, 120, 40}));
    EXPECT_EQ(rectOf(a), (Rect{0, 0, 100, 40})) << "relative to the row";
    EXPECT_EQ(rectOf(b), (Rect{100, 0, 20, 40}));
    EXPECT_EQ(rectOf(c), (Rect{0, 40, 120, 40}));

    // The row's maximum reaches the outer group through the passes.
    Box tall({1, 1, U, 10});
    // Both groups are emptied before being refilled, since Free clears the members by default, as
    // tested above.
    row.Free();
    outer.Free();
    row.Horiz();
    row.Add(&tall);
    outer.Add(&row)->Add(&c);
    outer.Dimensions(0, 0, 0, 120, 80);
    // The row's maximum height of 10, coming from tall, holds the row at 10 and leaves c the
    // remaining 70 of the 80.
    EXPECT_EQ(rectOf(row), (Rect{0, 0, 120, 10}));
    EXPECT_EQ(rectOf(c), (Rect{0, 10, 120, 70}));
}

TEST(GroupShare, SameSizeCopiesThePartnersSizesWhenTheyFit)
{
    Layout partner, copy;
    partner.add({});
    partner.add({1, 1, U, U, 0, 0, 0, 0, 0, 30});
    copy.add({});
    copy.add({});
    // The partner must be laid out first so that its member sizes are there to copy.
    copy.g.SameSize(&partner.g);
    partner.g.Dimensions(0, 0, 0, 40, 100);
    // Given 200, the copy still takes the partner's 30 and 70 and the group ends at their sum,
    // 100.
    copy.g.Dimensions(0, 0, 0, 40, 200);
    EXPECT_EQ(partner[0].height, 30) << "unit 2, rest 20 shared as 10 each";
    EXPECT_EQ(copy[0].height, 30);
    EXPECT_EQ(copy[1].height, 70);
    EXPECT_EQ(copy.g.gg_height(), 100);

    copy.g.Dimensions(0, 0, 0, 40, 60);
    EXPECT_EQ(copy[0].height, 30) << "30 + 70 does not fit into 60: shared by weight";
    EXPECT_EQ(copy[1].height, 30);

    Layout other;
    other.add({});
    // other has one member against the partner's two; adding a second member after the first
    // layout does not bring the partner back.
    other.g.SameSize(partner.g);
    other.g.Dimensions(0, 0, 0, 40, 100);
    other.add({});
    other.g.Resize(40, 110);
    EXPECT_EQ(pgroup::of(&other.g)->partner, &other.g) << "a partner that did not match is dropped for good";
}

TEST(GroupShare, MembersAddedAfterTheLimitsShareTheSpaceToo)
{
    Layout l;
    l.add({});
    l.add({});
    l.g.Dimensions(0, 0, 0, 30, 90);
    // Adding a member after a layout leads to fresh limits on the next Resize, so 99 is shared by
    // three: 33 each.
    l.add({});
    l.g.Resize(30, 99);
    EXPECT_EQ(l[0].height, 33);
    EXPECT_EQ(l[1].height, 33);
    EXPECT_EQ(l[2].height, 33);
}

/* ---- positions ---- */

TEST(GroupPlace, CrossAlignmentCentresOrPushesRight)
{
    // The member's maximum 40 by 20 leaves room across: centred in 101 gives (101 - 40) / 2 = 30
    // rounded down, right gives 101 - 40 = 61; in a row 51 high, centred gives 15 and bottom gives
    // 31.
    struct Case {
        const char *what;
        bool horiz, center;
        int w, h;
        Rect expect;
    } cases[] = {
        {"centred in a column of 101", false, true, 101, 40, {30, 0, 40, 20}},
        {"right in a column of 101", false, false, 101, 40, {61, 0, 40, 20}},
        {"centred in a row of height 51", true, true, 40, 51, {0, 15, 20, 20}},
        {"bottom in a row of height 51", true, false, 40, 51, {0, 31, 20, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        if (c.horiz)
            l.g.Horiz();
        if (c.center)
            l.g.Center();
        else
            l.g.Right();
        l.add({1, 1, 40, 20});
        l.add({});      // sets the group's cross size
        l.g.Dimensions(0, 0, 0, c.w, c.h);
        EXPECT_EQ(rectOf(l[0]), c.expect);
    }
}

TEST(GroupPlace, DialogRowsSpreadOverEqualSlots)
{
    // Minima of 52 are widened by 8 to 60, which is also their maximum. In 300 the ends sit at 0
    // and 300 - 60 = 240, and a middle member or a single member is centred at (300 - 60) / 2 =
    // 120.
    struct Case {
        const char *what;
        std::vector<Limits> members;
        int w;
        std::vector<int> xs;
    } cases[] = {
        {"three buttons of 60 in 300: left, centred, right", {{52, 20, 60}, {52, 20, 60}, {52, 20, 60}}, 300,
         {0, 120, 240}},
        {"one button is centred", {{52, 20, 60}}, 300, {120}},
        {"two buttons: the ends", {{52, 20, 60}, {52, 20, 60}}, 300, {0, 240}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Layout l;
        l.g.Horiz();
        l.g.DialogMode();
        for (const Limits &m : c.members)
            l.add(m);
        l.g.Dimensions(0, 0, 0, c.w, 40);
        EXPECT_EQ(l.g.gg_width(), c.w) << "a spread row keeps the width it is given";
        for (size_t i = 0; i < c.xs.size(); i++) {
            EXPECT_EQ(l[i].x, c.xs[i]) << "member " << i;
            EXPECT_EQ(l[i].width, 60);
        }
    }
}

TEST(GroupPlace, ADialogRowThatDoesNotFitIsPulledBackWithoutOverlaps)
{
    Layout l;
    l.g.Horiz();
    l.g.DialogMode();
    // Three members of minimum 100, widened further in dialog mode, cannot fit into 200; the test
    // only asks that they end at the far edge and keep their order without overlapping.
    for (int i = 0; i < 3; i++)
        l.add({100, 20});
    l.g.Dimensions(0, 0, 0, 200, 40);
    EXPECT_EQ(l[2].x + l[2].width, 200) << "the last button ends at the far edge";
    for (int i = 0; i < 2; i++)
        EXPECT_LE(l[i].x + l[i].width, l[i + 1].x) << "member " << i << " overlaps the next";
}

TEST(GroupPlace, AnEmptySpreadGroupOnlyTakesItsPlace)
{
    group g;
    g.Horiz();
    g.DialogMode();
    g.Dimensions(0, 3, 4, 100, 30);
    EXPECT_EQ(g.x, 3);
    EXPECT_EQ(g.y, 4);
    // The empty dialog row takes the position it is given but keeps the minimum width of 5 seen
    // for an empty group, not the 100 offered.
    EXPECT_EQ(g.gg_width(), 5) << "an empty group keeps its size";
}

/* ---- weights from the tree ---- */

TEST(GroupWeights, AutoWeightGivesEachMemberItsShareOfTheTree)
{
    group top;
    Box a({}), b({}), c({}), d({});
    // Add() with no argument creates a subgroup and returns it, so c and d are added to sub, not
    // to top.
    group *sub = top.Add(&a)->Add(&b)->Add();
    sub->Add(&c)->Add(&d);
    // The return value counts the plain members in the whole tree, four here, and the weights
    // expected follow: 20 each for a and b, 50 for sub and c.
    EXPECT_EQ(top.AutoWeight(), 4);
    EXPECT_EQ(a.gg_weight(), 20);
    EXPECT_EQ(b.gg_weight(), 20);
    EXPECT_EQ(sub->gg_weight(), 50);
    EXPECT_EQ(c.gg_weight(), 50);

    group empties;
    empties.Add();
    empties.Add();
    // Two empty subgroups give nothing to count: the call returns 0 and the weight read beforehand
    // must be unchanged.
    int before = pgroup::of(&empties)->members[0].gg->weight;
    EXPECT_EQ(empties.AutoWeight(), 0) << "nothing to share, and no division by zero";
    EXPECT_EQ(pgroup::of(&empties)->members[0].gg->weight, before);
    EXPECT_EQ(group().AutoWeight(), 0);
}

/* ---- shadow rings ---- */

TEST(GroupRing, PagesShareOnePlaceAndSmallerPagesAreCentred)
{
    group parent, first, second;
    Box big({100, 50}), small({40, 20, 40, 20});
    first.Add(&big);
    second.Add(&small);
    // AddShadow returns the page it joined, so calls can be chained.
    EXPECT_EQ(first.AddShadow(&second), &second);
    parent.Add(&first);
    // Only first is added to parent; second is laid out through the ring, and gets the same place
    // and size.
    parent.Dimensions(0, 0, 0, 200, 100);

    EXPECT_EQ(second.minWidth(), 100) << "common limits";
    EXPECT_EQ(rectOf(first), (Rect{0, 0, 200, 100}));
    EXPECT_EQ(rectOf(second), (Rect{0, 0, 200, 100})) << "every page at the ring's place and size";
    EXPECT_EQ(rectOf(big), (Rect{0, 0, 200, 100}));
    // The 40 by 20 member is centred in the 200 by 100 page: (200 - 40) / 2 = 80 and (100 - 20) /
    // 2 = 40.
    EXPECT_EQ(rectOf(small), (Rect{80, 40, 40, 20})) << "centred by its natural size";
}

TEST(GroupRing, JoiningAgainNeverBuildsARingThatCannotBeLeft)
{
    group p0, p1, p2;
    p0.AddShadow(&p1);
    p0.AddShadow(&p2);
    // Every page reaches the same ring, so the count from p0 or p1 must be the same, 3.
    EXPECT_EQ(ringLength(&p0), 3);
    // A card freed and filled again adds its pages once more.
    p0.AddShadow(&p1);
    p0.AddShadow(&p2);
    EXPECT_EQ(ringLength(&p0), 3);
    EXPECT_EQ(ringLength(&p1), 3);
    // Both the pointer and the reference form of AddShadow are tried on the page itself; the
    // pointer form returns nullptr, and the reference form returns the page.
    EXPECT_EQ(p0.AddShadow(&p0), nullptr) << "a page is not its own shadow";
    EXPECT_EQ(p0.AddShadow(p0), &p0);
    EXPECT_EQ(p0.AddShadow(nullptr), nullptr);

    // Moving a page to another ring takes it out of the first one.
    group q0;
    // p2 joins q0's ring, so both p0's and q0's rings must now count 2 pages.
    q0.AddShadow(&p2);
    EXPECT_EQ(ringLength(&p0), 2);
    EXPECT_EQ(ringLength(&q0), 2);

    {
        group gone;
        p0.AddShadow(&gone);
        EXPECT_EQ(ringLength(&p0), 3);
    }
    EXPECT_EQ(ringLength(&p0), 2) << "a deleted page leaves its ring";
    // Freeing a locked group and then freeing groups after a page in their ring has been destroyed
    // must leave q0's ring with its 2 pages, without following a pointer to the destroyed page.
    p0.Lock();
    p0.Free();
    {
        group last;
        q0.AddShadow(&last);
    }
    q0.Free();
    p2.Free();
    EXPECT_EQ(ringLength(&q0), 2);
}

/* ---- members and Free ---- */

TEST(GroupMembers, FreeDeletesOnlyWhatTheGroupMade)
{
    group g;
    std::vector<std::unique_ptr<Box>> boxes;
    // Twenty-five members plus a made subgroup push the member table past its earlier size; the
    // check on member 24 shows that earlier entries survive the growth.
    for (int i = 0; i < 25; i++) {
        boxes.push_back(std::make_unique<Box>(Limits{10, 10}));
        g.Add(boxes.back().get());
    }
    Box inMade({10, 10});
    group *made = g.Add();
    made->Add(&inMade);
    EXPECT_EQ(pgroup::of(&g)->count(), 26);
    EXPECT_EQ(pgroup::of(&g)->members[24].gg, boxes[24].get()) << "earlier members kept as the table grows";
    // Adding a null gadget returns the group, as chaining expects, and leaves the count at 26.
    EXPECT_EQ(g.Add(static_cast<gadget *>(nullptr)), &g);
    EXPECT_EQ(pgroup::of(&g)->count(), 26) << "a null gadget is not added";

    g.Free();    // deletes `made` (ASan would see a leak or a double free)
    EXPECT_EQ(pgroup::of(&g)->count(), 0);
    EXPECT_STREQ(boxes[3]->Name(), "box") << "the application's gadgets survive";
    EXPECT_STREQ(inMade.Name(), "box");

    // A global switch: at 0 Free keeps the members and only drops what was measured, so the next
    // Dimensions asks x for its limits again. It is set back to 1 because later tests rely on the
    // default.
    group_free_clear = 0;
    group keep;
    Box x({10, 10}), y({20, 20});
    keep.Add(&x)->Add(&y);
    keep.Dimensions(0, 0, 0, 50, 50);
    keep.Free();
    EXPECT_EQ(pgroup::of(&keep)->count(), 2);
    keep.Dimensions(0, 0, 0, 50, 50);
    EXPECT_EQ(x.calls, 2) << "measured afresh after Free";
    group_free_clear = 1;
}

TEST(GroupMembers, AGroupCannotHoldItselfOrItsAncestors)
{
    // Refused additions write a message to the error stream; capturing it keeps the test output
    // quiet, and text() reads what was written.
    kt_test::StderrCapture quiet;
    group outer;
    group *inner = outer.Add();
    outer.Add(&outer);
    inner->Add(&outer);
    // Only the made inner group remains in outer, and inner stays empty, so neither the group
    // itself nor its ancestor could be added.
    EXPECT_EQ(pgroup::of(&outer)->count(), 1);
    EXPECT_EQ(pgroup::of(inner)->count(), 0);
    quiet.text();
}

/* ---- fatal sizes ---- */

TEST(GroupFatal, AGroupOfZeroWidthEndsTheProgram)
{
    // The border of -5 around the fixed 10-wide member gives 10 + 2 * -5 = 0, the same arithmetic
    // that gave 16 with a border of 3. EXPECT_EXIT runs the block in a child process and expects
    // exit code 10 with this message on the error stream.
    EXPECT_EXIT(
        {
            spacegroup g;
            Box b({10, 10, 10, 10});
            g.Border(-5);
            g.Add(&b);
            g.Dimensions(0, 0, 0, 50, 50);
            g.Create();
        },
        testing::ExitedWithCode(10), "Internal error, group width was calculated to zero!!\nTerminating");
}
