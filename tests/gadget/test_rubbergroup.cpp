/* The splitter on the private server, driven through real pointer input:
 * the clamping arithmetic, limits, the layout read back from the server in
 * both directions, knob drags within and beyond their range with the XOR
 * line drawn and erased, sizing after a drag, the settings menu on button
 * 3, locking and blocking, members added late and re-creation. */
#include "../menu/menu_fixture.h"

#include "gadget/rubbergroup_p.h"
#include <ketrel/popup.h>
#include <ketrel/rubbergroup.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

using kt_internal::SplitSpan;
using menutest::Box;
using menutest::Ids;
using menutest::rootBox;

namespace {

// A member of fixed minimum size that reports a click with button 1.
class Member : public gadget {
public:
    // The minimum size is set straight into the limit fields, which the splitter then reads
    // through GSetLimits.
    Member(int minw, int minh)
    {
        Name("member");
        minwidth = minw;
        minheight = minh;
    }
    int Create() override
    {
        int ok = gadget::Create();
        // Button 1 mode is set once the window exists; Create's result is returned either way.
        Mode(GM_BUTTON1);
        return ok;
    }
    int GActivate(XEvent *, int type) override { return type == GT_MOUSE ? GR_ACCEPTED : 0; }
    // Reports selection only for a mouse release inside the member, so a click yields the member's
    // ID, as in Ids{101}.
    int GSelected(XEvent *, int type, int inside) override { return type == GT_MOUSE && inside ? GR_SELECTED : 0; }
};

constexpr int kSplitterId = 5;
constexpr int kMin = 10;
// The members' background reads as kWhite on this server, which is why the XOR line shows as
// kBlack over them.
constexpr unsigned long kWhite = 0xffffff, kBlack = 0;

class SplitterTest : public menutest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The window is enlarged so that every splitter made at (10, 10) fits inside it.
        XResizeWindow(d, window->window(), 400, 300);
        XSync(d, False);
    }
    void TearDown() override
    {
        // The splitter goes before the members it was given.
        split.reset();
        members.clear();
        WindowTest::TearDown();
    }

    // n members of minimum kMin x kMin in a splitter of L x T at (10, 10).
    rubbergroup &make(bool horiz, int n, int L, int T)
    {
        split.reset(new rubbergroup);
        split->Name("split");
        split->ID(kSplitterId);
        split->ParentClass(window);
        if (horiz)
            split->Horiz();
        for (int i = 0; i < n; i++) {
            members.emplace_back(new Member(kMin, kMin));
            members.back()->ID(100 + i);
            split->Add(members.back().get());
        }
        split->GSetLimits();
        split->Dimensions(window->window(), 10, 10, horiz ? L : T, horiz ? T : L);
        EXPECT_EQ(split->Create(), 1);
        // Clears the exposures that creation queued.
        drain();
        return *split;
    }
    // Hands the queued events to the dispatcher; the identifiers reported.
    Ids drain()
    {
        XSync(d, False);
        Ids ids;
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (int id = gadget::HandleEvent(&ev); id > 0)
                ids.push_back(id);
        }
        return ids;
    }
    Box box(gadget *g)
    {
        Window root;
        int x, y;
        unsigned w, h, border, depth;
        // A gadget without a window, or a failed query, gives an empty Box. Positions are relative
        // to the parent window.
        if (!g->gg_win() || !XGetGeometry(d, g->gg_win(), &root, &x, &y, &w, &h, &border, &depth))
            return {};
        return {x, y, static_cast<int>(w), static_cast<int>(h)};
    }
    // Main-axis sizes of the members as the server has them.
    std::vector<int> sizes(bool horiz)
    {
        std::vector<int> out;
        for (auto &m : members)
            out.push_back(horiz ? box(m.get()).w : box(m.get()).h);
        return out;
    }
    // The knob gadgets, in the order of the gaps.
    std::vector<gadget *> knobs()
    {
        std::vector<gadget *> out;
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        // The knobs are children of the splitter's window named "moveknob". Sorting by userdata,
        // which numbers the gaps from 1, puts them in gap order.
        XQueryTree(d, split->gg_win(), &root, &parent, &children, &n);
        for (unsigned i = 0; i < n; i++)
            if (ggs *r = FindGG(children[i], 0); r && strcmp(r->gg->Name(), "moveknob") == 0)
                out.push_back(r->gg);
        if (children)
            XFree(children);
        std::sort(out.begin(), out.end(), [](gadget *a, gadget *b) { return a->userdata < b->userdata; });
        return out;
    }
    unsigned long pixel(Window w, int x, int y)
    {
        // Syncs first so that the pixel read reflects all drawing sent so far.
        XSync(d, False);
        XImage *image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return p;
    }
    // The pointer to (x, y) of gadget g's window.
    void pointAt(gadget *g, int x, int y)
    {
        int rx, ry;
        // Motion is given in root coordinates, so the gadget's window is placed on the root first.
        GetPositionOnRoot(d, g->gg_win(), rx, ry);
        kt_test::movePointer(d, rx + x, ry + y);
    }
    // Presses button 1 on the middle of knob k (from 1), moves it by
    // `delta` along the main axis and releases it; the identifiers reported.
    Ids drag(bool horiz, int k, int delta)
    {
        gadget *knob = knobs().at(static_cast<size_t>(k - 1));
        // (3, 3) is the middle of the 6 x 6 knob. Draining after each step lets the dispatcher
        // handle the press, the motion and the release in turn.
        pointAt(knob, 3, 3);
        drain();
        kt_test::pressButton(d, 1);
        drain();
        pointAt(knob, 3 + (horiz ? delta : 0), 3 + (horiz ? 0 : delta));
        drain();
        kt_test::releaseButton(d, 1);
        return drain();
    }
    // The menu is looked up by its full name under the splitter.
    popup *menu() { return dynamic_cast<popup *>(FindObject("demo.main.split.popup")); }
    // Whether the server lets another client grab the pointer now.
    bool pointerFree()
    {
        // A second connection tries to grab the pointer. The attempt succeeds only if no grab is
        // held, and the pointer is ungrabbed right away.
        Display *other = kt_test::openDisplay();
        int status = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                                  GrabModeAsync, None, None, CurrentTime);
        XUngrabPointer(other, CurrentTime);
        XCloseDisplay(other);
        return status == GrabSuccess;
    }

    std::unique_ptr<rubbergroup> split;
    std::vector<std::unique_ptr<Member>> members;
};

}  // namespace

TEST(SplitterClamp, SizesComeWithinTheLimitsWithoutDividingByZero)
{
    constexpr int kBig = 0xffffff;
    struct Case {
        const char *what;
        std::vector<SplitSpan> spans;       // size, minimum, maximum
        std::vector<int> sizes;
        int passes;
    } cases[] = {
        {"within limits", {{46, 1, kBig, 0}, {46, 1, kBig, 0}}, {46, 46}, 1},
        {"a deficit taken from the other", {{46, 50, kBig, 0}, {46, 1, kBig, 0}}, {50, 42}, 2},
        {"an excess given to the others", {{46, 1, 20, 0}, {46, 1, kBig, 0}, {46, 1, kBig, 0}}, {20, 59, 59}, 2},
        {"every member at its maximum", {{46, 1, 20, 0}, {46, 1, 20, 0}}, {20, 20}, 1},
        {"every member at its minimum", {{5, 10, kBig, 0}, {5, 10, kBig, 0}}, {10, 10}, 1},
        {"a deficit too small to share", {{28, 29, kBig, 0}, {28, 1, kBig, 0}, {28, 1, kBig, 0}}, {29, 28, 28}, 2},
        {"less room than the minima need", {{20, 5, kBig, 0}, {20, 40, kBig, 0}}, {5, 40}, 100},
    };
    // splitterClampPasses changes the sizes in place and returns how many passes it made. A
    // deficit of 4 is taken from the other member (46 to 42). An excess of 26 is split as 13 each
    // (59, 59). The single missing pixel, shared between two members, rounds to nothing, so they
    // keep 28. When the minima cannot fit, the passes stop at 100 with the sizes at the minima.
    for (Case &c : cases) {
        EXPECT_EQ(kt_internal::splitterClampPasses(c.spans), c.passes) << c.what;
        std::vector<int> got;
        for (const SplitSpan &s : c.spans)
            got.push_back(s.size);
        EXPECT_EQ(got, c.sizes) << c.what;
    }
}

TEST_F(SplitterTest, LimitsAddTheMembersMinimaAlongAndTakeTheLargestAcross)
{
    struct Case {
        bool horiz;
        int count;
        int minwidth, minheight;
    } cases[] = {
        {true, 2, 9 * 2 + 10 + 20, 15},
        {false, 2, 20, 9 * 2 + 5 + 15},
        {true, 0, 0, 0},
    };
    // Along the axis the minima add up, 10 + 20, plus 9 for each of the two members. Across, the
    // larger minimum is taken. An empty splitter measures zero, and before_x is always 0.
    for (const Case &c : cases) {
        rubbergroup s;
        Member a(10, 5), b(20, 15);
        if (c.horiz)
            s.Horiz();
        if (c.count) {
            s.Add(a);
            s.Add(b);
        }
        s.GSetLimits();
        EXPECT_EQ(s.minwidth, c.minwidth) << c.horiz << c.count;
        EXPECT_EQ(s.minheight, c.minheight) << c.horiz << c.count;
        EXPECT_EQ(s.maxwidth, 0xffffff);
        EXPECT_EQ(s.maxheight, 0xffffff);
        EXPECT_EQ(s.before_x, 0);
    }
}

TEST_F(SplitterTest, TwoMembersShareTheSpaceAroundOneKnobAndSeparator)
{
    for (bool horiz : {true, false}) {
        members.clear();
        make(horiz, 2, 100, 30);
        auto at = [horiz](int along, int across) { return horiz ? Box{along, across, 0, 0} : Box{across, along, 0, 0}; };
        for (int i = 0; i < 2; i++) {
            // 100 pixels split as 46, an 8-pixel gap, then 46, so the second member starts at 54.
            Box b = box(members[i].get()), want = at(i * 54, 0);
            EXPECT_EQ(b.x, want.x) << horiz << " member " << i;
            EXPECT_EQ(b.y, want.y) << horiz << " member " << i;
            EXPECT_EQ(horiz ? b.w : b.h, 46) << horiz;
            EXPECT_EQ(horiz ? b.h : b.w, 30) << horiz;
        }
        std::vector<gadget *> k = knobs();
        ASSERT_EQ(k.size(), 1u);
        // The 6 x 6 knob starts where the first member ends and sits 4 pixels in across the axis.
        Box kb = box(k[0]), want = at(46, 4);
        EXPECT_EQ(kb.x, want.x) << horiz;
        EXPECT_EQ(kb.y, want.y) << horiz;
        EXPECT_EQ(kb.w, 6);
        EXPECT_EQ(kb.h, 6);
        EXPECT_EQ(k[0]->userdata, 1);

        Window w = split->gg_win();
        // The separator's shadow line is 3 pixels into the gap, at 49, with its shine line at 50.
        Box shadow = at(49, 20), shine = at(50, 20);
        EXPECT_EQ(pixel(w, shadow.x, shadow.y), split->col_shadow2()) << horiz;
        EXPECT_EQ(pixel(w, shine.x, shine.y), split->col_shine2()) << horiz;
        // Resetting here lets the next direction start from a new splitter; members.clear at the
        // top of the loop then deletes the old members.
        split.reset();
    }
}

TEST_F(SplitterTest, ASingleMemberTakesEverythingWithoutKnobOrSeparator)
{
    make(true, 1, 100, 30);
    Box b = box(members[0].get());
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.w, 100);
    EXPECT_TRUE(knobs().empty());
    // A lone member covers the place where a separator would be.
    EXPECT_EQ(pixel(split->gg_win(), 49, 20), kWhite) << "the member, no separator";
}

TEST_F(SplitterTest, AMemberLowerThanTheSplitterKeepsItsMaximumAtTheTop)
{
    split.reset(new rubbergroup);
    split->Horiz();
    split->ParentClass(window);
    Member a(kMin, kMin), b(kMin, kMin);
    // b's maximum height is set before GSetLimits so the splitter reads it.
    b.maxheight = 12;
    split->Add(a);
    split->Add(b);
    split->GSetLimits();
    split->Dimensions(window->window(), 10, 10, 100, 30);
    ASSERT_EQ(split->Create(), 1);
    EXPECT_EQ(box(&a).h, 30);
    EXPECT_EQ(box(&b).y, 0);
    // b keeps its 12-pixel maximum at the top, while a fills the 30-pixel height.
    EXPECT_EQ(box(&b).h, 12);
    split.reset();
}

TEST_F(SplitterTest, SizingThatDoesNotSettleEndsWithAWarning)
{
    split.reset(new rubbergroup);
    split->Name("split");
    split->Horiz();
    split->ParentClass(window);
    Member a(5, kMin), b(40, kMin);
    split->Add(a);
    split->Add(b);
    split->GSetLimits();
    // Room of 48 less the 8-pixel gap leaves 40, but the minima need 45, so the sizing never
    // settles.
    split->Dimensions(window->window(), 10, 10, 48, 30);
    kt_test::StderrCapture err;
    ASSERT_EQ(split->Create(), 1);
    // The warning names the splitter by its full name. The members are left at their minima of 5
    // and 40.
    EXPECT_EQ(err.text(), "Warning in class demo.main.split:\nCalculation looping, breaking\n\n");
    EXPECT_EQ(box(&a).w, 5);
    EXPECT_EQ(box(&b).w, 40);
    split.reset();
}

TEST_F(SplitterTest, ADragMovesOneBoundaryWithinTheKnobsRange)
{
    // Three members of 48 at 0, 56 and 112; each at least 10.
    struct Case {
        int knob, delta;
        std::vector<int> sizes;
    } cases[] = {
        {1, 20, {68, 28, 48}},
        {1, -20, {28, 68, 48}},
        {1, 100, {86, 10, 48}},     // stops where the member after the knob is at its minimum
        {1, -100, {10, 86, 48}},    // and where the one before it is
        {2, 20, {48, 68, 28}},
        {2, 0, {48, 48, 48}},
    };
    for (bool horiz : {true, false}) {
        for (const Case &c : cases) {
            members.clear();
            make(horiz, 3, 160, 30);
            // Only the release reports anything, and it reports the splitter's ID.
            EXPECT_EQ(drag(horiz, c.knob, c.delta), Ids{kSplitterId}) << "the release reports the splitter";
            EXPECT_EQ(sizes(horiz), c.sizes) << horiz << " knob " << c.knob << " by " << c.delta;
            Box last = box(members[2].get());
            // The third member follows the first two and two 8-pixel gaps. For example 68 + 28 +
            // 16 = 112.
            EXPECT_EQ(horiz ? last.x : last.y, c.sizes[0] + c.sizes[1] + 16);
            Box knob = box(knobs()[0]);
            // The first knob starts where the first member ends.
            EXPECT_EQ(horiz ? knob.x : knob.y, c.sizes[0]) << "the knob moves with the boundary";
            EXPECT_TRUE(pointerFree()) << "no grab is left behind";
            split.reset();
        }
    }
}

TEST_F(SplitterTest, TheDragLineFollowsThePointerAndLeavesNothingBehind)
{
    make(true, 2, 100, 30);
    Window w = split->gg_win();
    gadget *knob = knobs()[0];
    pointAt(knob, 3, 3);
    kt_test::pressButton(d, 1);
    drain();
    // The line starts on the separator; the members show white.
    pointAt(knob, 3 - 20, 3);
    drain();
    // Moved by -20, the line covers 29 and 30, the separator at 49 and 50 moved by -20.
    EXPECT_EQ(pixel(w, 29, 20), kBlack) << "XOR over a member window";
    EXPECT_EQ(pixel(w, 30, 20), kBlack);
    pointAt(knob, 3 - 30, 3);
    drain();
    // The next motion erases the old line before drawing the new one at 19 and 20.
    EXPECT_EQ(pixel(w, 29, 20), kWhite) << "the old place is restored";
    EXPECT_EQ(pixel(w, 19, 20), kBlack);

    split->Lock();
    EXPECT_EQ(pixel(w, 19, 20), kWhite) << "locking mid-drag erases the line";
    EXPECT_EQ(pixel(w, 20, 20), kWhite);
    kt_test::releaseButton(d, 1);
    // The release after locking reports nothing, and the members keep 46 each.
    EXPECT_EQ(drain(), Ids{}) << "and the drag has no effect";
    EXPECT_EQ(sizes(true), (std::vector<int>{46, 46}));
    EXPECT_TRUE(pointerFree());
}

TEST_F(SplitterTest, FreeingMidDragLeavesNoGrabAndTheSplitterIsBuiltAgain)
{
    make(true, 2, 100, 30);
    pointAt(knobs()[0], 3, 3);
    kt_test::pressButton(d, 1);
    drain();
    // Free in the middle of a drag releases the grab, so the later release reaches no drag.
    split->Free();
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), Ids{});
    EXPECT_TRUE(pointerFree());

    // The splitter can be created again; it makes new knobs, and a drag of 10 gives 56 and 36.
    ASSERT_EQ(split->Create(), 1);
    drain();
    ASSERT_EQ(knobs().size(), 1u) << "new knobs";
    EXPECT_EQ(drag(true, 1, 10), Ids{kSplitterId});
    EXPECT_EQ(sizes(true), (std::vector<int>{56, 36}));
}

namespace {

// A black strip that draws itself on exposure.
class Strip : public gadget {
public:
    void GExpose(XEvent *) override
    {
        // Fills the whole window black on each exposure using the gadget's own GC.
        XSetForeground(display(), gc, col_black());
        XFillRectangle(display(), win, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    }
};

// A member that keeps a strip at its right edge, the way a scrolled view
// keeps its scroll bar there.
class Framed : public Member {
public:
    // The strip is a child of this member, so it is created inside the member's window.
    Framed() : Member(kMin, kMin) { strip.ParentClass(this); }
    int Create() override
    {
        if (!Member::Create())
            return 0;
        // A strip 10 wide at the right edge, full height.
        strip.Dimensions(win, width - 10, 0, 10, height);
        return strip.Create();
    }
    void Resize(int w, int h) override
    {
        gadget::Resize(w, h);
        // The strip follows the right edge on every resize.
        strip.Move(w - 10, 0);
        strip.Resize(10, h);
    }
    void Free() override
    {
        // The strip's window is freed before the member's own window.
        strip.Free();
        Member::Free();
    }
    Strip strip;
};

}  // namespace

TEST_F(SplitterTest, WindowsInsideTheMembersShowRightAfterDrags)
{
    split.reset(new rubbergroup);
    split->Name("split");
    split->Horiz();
    split->ParentClass(window);
    Framed left;
    Member right(kMin, kMin);
    split->Add(left);
    split->Add(right);
    split->GSetLimits();
    split->Dimensions(window->window(), 0, 0, 300, 40);
    ASSERT_EQ(split->Create(), 1);
    drain();
    // Over the right member and back, and further: the strip moves where
    // the drag line crossed the other member.
    for (int delta : {-100, 200, -50, 80}) {
        drag(true, 1, delta);
        // The point is 5 pixels inside the left member's right edge, where the strip should be.
        // The splitter sits at (0, 0), so the point also works in top-level coordinates.
        const int x = box(&left).w - 5;
        // Polls while draining, because the strip's exposure can arrive after the drag has
        // finished.
        EXPECT_TRUE(kt_test::waitUntil([&] { return drain(), pixel(window->window(), x, 20) == kBlack; }))
            << "after a drag by " << delta;
    }
    split.reset();
}

TEST_F(SplitterTest, AfterADragTheLastMemberTakesEveryChangeOfSize)
{
    make(true, 2, 100, 30);
    split->Resize(160, 30);
    // Before any drag, (160 - 8) / 2 = 76 each.
    EXPECT_EQ(sizes(true), (std::vector<int>{76, 76})) << "equal shares before any drag";
    split->Resize(100, 30);

    drag(true, 1, 20);
    // The drag of 20 takes 46 and 46 to 66 and 26.
    ASSERT_EQ(sizes(true), (std::vector<int>{66, 26}));
    split->Resize(160, 30);
    drain();
    // After a drag the first member keeps 66 and the last takes the change: 66 + 8 + 83 = 157 of
    // 160.
    EXPECT_EQ(sizes(true), (std::vector<int>{66, 83})) << "the row ends 3 pixels short";
    split->Resize(120, 30);
    // At 120 the last member gets 43: 66 + 8 + 43 = 117.
    EXPECT_EQ(sizes(true), (std::vector<int>{66, 43}));
}

TEST_F(SplitterTest, Button3OpensTheSettingsMenuOnAKnobOrTheSplitter)
{
    for (bool onKnob : {true, false}) {
        members.clear();
        make(true, 2, 100, 30);
        drag(true, 1, 20);
        ASSERT_NE(menu(), nullptr);
        // The splitter's own window shows in the gap below the knob.
        gadget *target = onKnob ? knobs()[0] : split.get();
        // After the drag the gap spans 66 to 74 and the knob covers rows 4 to 9, so (69, 20) lies
        // on the splitter itself.
        pointAt(target, onKnob ? 3 : 69, onKnob ? 3 : 20);
        drain();
        kt_test::pressButton(d, 3);
        drain();
        ASSERT_TRUE(menu()->PopupOpen()) << onKnob;
        // 69 is the separator's shadow line (66 + 3), still undisturbed because button 3 draws no
        // drag line.
        EXPECT_EQ(pixel(split->gg_win(), 69, 20), split->col_shadow2()) << "no drag line";
        kt_test::releaseButton(d, 3);
        EXPECT_EQ(drain(), Ids{}) << "button 3 starts no drag";
        EXPECT_EQ(sizes(true), (std::vector<int>{66, 26}));
        ASSERT_TRUE(menu()->PopupOpen()) << "the release of the opening press leaves it open";

        // "set startup widths" is the line under the headline.
        Box list = rootBox(d, menu()->gg_win());
        // Aims at the middle of the second line of the menu, under the headline.
        kt_test::movePointer(d, list.x + 20, list.y + menutest::kTop + menutest::kLine + menutest::kLine / 2);
        drain();
        kt_test::click(d, 1);
        EXPECT_EQ(drain(), Ids{}) << "the menu's choice is not reported";
        EXPECT_FALSE(menu()->PopupOpen());
        // Choosing "set startup widths" restores the equal 46 and 46 without reporting any ID.
        EXPECT_EQ(sizes(true), (std::vector<int>{46, 46})) << onKnob;
        EXPECT_TRUE(pointerFree());

        split->Resize(160, 30);
        // 46 + 8 + 103 = 157 of 160: the last member still takes the change.
        EXPECT_EQ(sizes(true), (std::vector<int>{46, 103})) << "later sizes still go to the last member";
        split.reset();
    }
}

TEST_F(SplitterTest, ALockedSplitterCannotBeDraggedButItsMembersWork)
{
    make(true, 2, 100, 30);
    split->Lock();
    // A locked splitter ignores the drag but leaves its members clickable.
    EXPECT_EQ(drag(true, 1, 20), Ids{});
    EXPECT_EQ(sizes(true), (std::vector<int>{46, 46}));
    pointAt(members[1].get(), 10, 10);
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), Ids{101});

    split->Unlock();
    EXPECT_EQ(drag(true, 1, 20), Ids{kSplitterId});

    // Blocking stops both member clicks and knob drags until Unblock.
    split->Block(1);
    pointAt(members[1].get(), 5, 5);
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), Ids{}) << "blocking blocks the members";
    EXPECT_EQ(drag(true, 1, -10), Ids{});
    split->Unblock(1);
    pointAt(members[1].get(), 5, 5);
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), Ids{101});
}

TEST_F(SplitterTest, AMemberAddedAfterCreateWaitsForTheNextCreation)
{
    make(true, 2, 160, 30);
    members.emplace_back(new Member(kMin, kMin));
    split->Add(members.back().get());
    split->Resize(200, 30);
    drag(true, 1, 10);
    // The late member gets no window and no knob of its own until the splitter is created again.
    EXPECT_EQ(members[2]->gg_win(), 0u);
    EXPECT_EQ(knobs().size(), 1u);

    split->Free();
    // GSetLimits runs again so the next creation measures three members.
    split->GSetLimits();
    ASSERT_EQ(split->Create(), 1);
    drain();
    EXPECT_NE(members[2]->gg_win(), 0u);
    EXPECT_EQ(knobs().size(), 2u);
    // The width is 200 now: (200 - 16) / 3 leaves 61 each, and the earlier drag is forgotten.
    EXPECT_EQ(sizes(true), (std::vector<int>{61, 61, 61})) << "a new creation shares equally";
}

// A program that fills its window anew for each opening adds the members
// again, although the splitter keeps them: each member keeps one window,
// the one its record in the window table names, and the splitter and its
// members deleted leave no record behind for the ticks to read.
TEST_F(SplitterTest, MembersAddedAgainForEachCreationLeaveNoRecordOnceDeleted)
{
    // Ticked always, so that each tick walks the window table.
    gadget ticked;
    // This gadget's record is in the table before the splitter exists, so the before set is not
    // empty.
    ticked.Mode(GM_TICKALWAYS);
    ticked.Dimensions(window->window(), 0, 0, 5, 5);
    ASSERT_EQ(ticked.Create(), 1);
    std::set<ggs *> before;
    for (ggs *r = NextGG(nullptr, 0); r; r = NextGG(r, 0))
        before.insert(r);

    make(true, 2, 160, 30);
    // Each round repeats the program's cycle: Free, the same members added again, GSetLimits,
    // Create.
    for (int round = 0; round < 2; round++) {
        split->Free();
        for (auto &m : members)
            split->Add(m.get());
        split->GSetLimits();
        ASSERT_EQ(split->Create(), 1);
        drain();
    }
    for (auto &m : members) {
        int records = 0;
        for (ggs *r = NextGG(nullptr, 0); r; r = NextGG(r, 0))
            if (r->gg == m.get()) {
                records++;
                // The single record must name the member's current window.
                EXPECT_EQ(r->win, m->gg_win());
            }
        EXPECT_EQ(records, 1);
    }

    split.reset();
    members.clear();
    std::set<ggs *> after;
    for (ggs *r = NextGG(nullptr, 0); r; r = NextGG(r, 0))
        after.insert(r);
    // Deleting the splitter and its members leaves exactly the records that were there before it.
    EXPECT_EQ(after, before);
    // Two ticks walk the table, which now holds only those earlier records.
    kt_test::ticks(2);
}
