/* Tabbed cards on the private server: limits from the pages and the tab
 * labels, tabs laid out from their labels with the selected one joined to
 * the frame, clicks and keys choosing pages (only the shown page mapped),
 * the "selected" resource, locking and blocking, and rebuilding after Free. */
#include "gadget_fixture.h"

#include <ketrel/button.h>
#include <ketrel/card.h>
#include "gadget/gadget_p.h"
#include "gadget/group_p.h"
#include <ketrel/group.h>
#include <ketrel/resource.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A page: a group holding one gadget of a fixed minimum size.
struct Page {
    // The content's minimum size is set before it joins the group, so the group's limits (read by
    // the card's GSetLimits) are taken from it; the defaults give each page 40x30.
    explicit Page(int minw = 40, int minh = 30)
    {
        content.minwidth = minw;
        content.minheight = minh;
        page.Add(&content);
    }
    // Free empties a group, so a page is filled again before reuse.
    void refill() { page.Add(&content); }
    group page;
    Probe content;
};

// Each test starts with three default pages; make() builds the card over them and create()
// computes limits, gives the card its window and maps the selected page.
class CardTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        pages.clear();
        // Three pages, one for each label that make() adds.
        for (int i = 0; i < 3; i++)
            pages.emplace_back(new Page);
    }
    void TearDown() override
    {
        // The card's windows go before its pages, the window and the display.
        tabs.reset();
        pages.clear();
        ok.reset();
        GadgetTest::TearDown();
    }

    // Three pages with 30-pixel labels (five characters of "6x13").
    card &make(const char *name = "tabs")
    {
        // Resetting destroys any earlier card before the new one takes the pages, so make() can be
        // called again for a fresh card.
        tabs.reset(new card);
        tabs->Name(name);
        tabs->ParentClass(window);
        // The tests rely on 6x13 making every five-letter label 30 pixels wide, as several of them
        // assert.
        tabs->Font("6x13");
        const char *labels[] = {"Alpha", "Bravo", "Delta"};
        for (size_t i = 0; i < pages.size(); i++)
            tabs->Add(labels[i], pages[i]->page);
        return *tabs;
    }
    int create(int w = 260, int h = 160)
    {
        // Limits must be valid before the card is sized and created; they are computed from the
        // pages added so far.
        tabs->GSetLimits();
        tabs->Dimensions(window->window(), 10, 10, w, h);
        int ok = tabs->Create();
        // XSync makes the server state (map states, drawn pixels) current, and drain() handles the
        // events this causes, so later server queries see the finished card.
        XSync(d, False);
        kt_test::drain();
        return ok;
    }

    // RealSize enters every geometry formula below; with 6x13 it is asserted to be 2 where exact
    // pixels matter.
    int R() { return tabs->RealSize(); }
    int labelHeight()
    {
        XFontStruct *f = tabs->gg_font();
        return f->ascent + f->descent;
    }
    // Height of the tab row: label height plus 10 plus R; pages start 4 pixels below it, at T()+4.
    int T() { return labelHeight() + 10 + R(); }

    // Gives -1 when the group has no window or its attributes cannot be read; otherwise
    // IsUnmapped, IsUnviewable or IsViewable.
    int mapState(group &g)
    {
        XWindowAttributes a;
        if (!g.gg_win() || !XGetWindowAttributes(d, g.gg_win(), &a))
            return -1;
        return a.map_state;
    }
    // The page shown, judged by the server: exactly one page is viewable.
    int shownPage()
    {
        int shown = -1;
        for (size_t i = 0; i < pages.size(); i++) {
            int state = mapState(pages[i]->page);
            if (state == IsViewable) {
                if (shown != -1)
                    return -2;
                shown = static_cast<int>(i);
            } else if (state != IsUnmapped) {
                return -3;
            }
        }
        return shown;
    }

    // Coordinates are in the card's own window, not the fixture window.
    unsigned long pixel(int x, int y) { return kt_test::pixel(d, tabs->gg_win(), x, y); }

    void pointAt(gadget *g, int x, int y)
    {
        kt_test::pointAt(g, x, y);
        kt_test::drain();
    }
    std::vector<int> clickAt(int x, int y)
    {
        // The pointer is moved first and its events drained, so the press lands on the gadget
        // under it.
        pointAt(tabs.get(), x, y);
        kt_test::click(d, 1);
        // The IDs reported during the drain; a click that selects a tab reports the card's ID
        // once.
        return kt_test::drain();
    }
    void focusKeys()
    {
        // Keys go to the focus window, or to the gadget under the pointer in it.
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        kt_test::drain();
        tabs->ActivateKey();
        ASSERT_EQ(keyactive, tabs.get());
    }
    std::vector<int> key(unsigned long keysym)
    {
        kt_test::type(d, keysym);
        return kt_test::drain();
    }

    // The pages outlive the card only until TearDown, which destroys the card first.
    std::vector<std::unique_ptr<Page>> pages;
    std::unique_ptr<card> tabs;
    std::unique_ptr<button> ok;     // a control on a page
};

}  // namespace

// Worked case with R 2: margin is 8 and the tab row is 3 × (30 + 10 + 2) = 126 wide, so a 20-wide
// first page gives a minimum width of 126 + 16 = 142.
TEST_F(CardTest, LimitsComeFromTheFirstPageAndTheTabLabels)
{
    struct Case {
        // 0xffffff stands for no upper limit in these gadgets' limits.
        int pagew, pageh, pagemaxh;     // 0xffffff: unlimited
        bool tabsWider;
    } cases[] = {
        {300, 50, 0xffffff, false},
        {20, 30, 0xffffff, true},
        {20, 30, 90, true},
    };
    for (const Case &c : cases) {
        // The card is destroyed before its pages, as in TearDown.
        tabs.reset();
        pages.clear();
        for (int i = 0; i < 3; i++)
            pages.emplace_back(new Page(i == 0 ? c.pagew : 10, i == 0 ? c.pageh : 10));
        // Every page gets the same maximum, so the card's maximum height follows whichever page it
        // takes its limits from.
        for (auto &p : pages)
            p->content.maxheight = c.pagemaxh;     // the ring shares its pages' maxima
        card &k = make();
        k.GSetLimits();
        group &first = pages[0]->page;
        // margin is the frame's width on each side; vertically it is added once, below the page.
        const int r = R(), margin = 2 * r + 4;
        const int tabsw = 3 * (XTextWidth(k.gg_font(), "Alpha", 5) + 10 + r);
        ASSERT_EQ(tabsw > first.minwidth, c.tabsWider);
        EXPECT_EQ(k.gg_minwidth(), std::max(first.minwidth, tabsw) + 2 * margin) << c.pagew;
        EXPECT_EQ(k.gg_minheight(), first.minheight + 4 + margin + T()) << c.pagew;
        EXPECT_EQ(k.gg_maxwidth(), 0xffffff);
        if (c.pagemaxh == 0xffffff) {
            EXPECT_EQ(k.gg_maxheight(), 0xffffff);
        } else {
            // Confirms the group took the content's maximum height before the card's maximum is
            // checked against it.
            ASSERT_LT(first.maxheight, 0xffffff);
            EXPECT_EQ(k.gg_maxheight(), first.maxheight + 4 + margin + T());
        }
        EXPECT_EQ(k.limits_valid, 1);
    }

    card empty;
    empty.Font("6x13");
    empty.GSetLimits();
    // Without pages the expected height holds no label height: 4, one margin, and R + 10 for the
    // tab row.
    EXPECT_EQ(empty.gg_minheight(), 4 + (2 * empty.RealSize() + 4) + empty.RealSize() + 10);
    EXPECT_EQ(empty.gg_maxwidth(), empty.gg_minwidth()) << "without pages the maxima are the minima";
    EXPECT_EQ(empty.gg_maxheight(), empty.gg_minheight());
}

TEST_F(CardTest, ThePagesFillTheFrameAndFollowResizes)
{
    make();
    ASSERT_EQ(create(260, 160), 1);
    // The card asks for compressed exposes, focus and button 1 presses.
    EXPECT_EQ(tabs->gg_mode(), GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    const int margin = 2 * R() + 4;
    for (auto &p : pages) {
        EXPECT_EQ(p->page.x, margin);
        EXPECT_EQ(p->page.y, T() + 4);
        // With R 2 the margin is 8, so a 260-wide card gives pages 244 pixels wide.
        EXPECT_EQ(p->page.gg_width(), 260 - 2 * margin);
        EXPECT_EQ(p->page.gg_height(), 160 - T() - margin - 4);
        // Each page's window is a child of the card's window, and the card is set as the page's
        // parent gadget.
        EXPECT_EQ(GetParentWindow(d, p->page.gg_win()), tabs->gg_win());
        EXPECT_EQ(p->page.ParentClass(), tabs.get());
    }
    EXPECT_EQ(shownPage(), 0);

    // The server is queried after the XSync, so the check shows that Resize really reached the
    // page windows.
    tabs->Resize(300, 200);
    XSync(d, False);
    for (auto &p : pages) {
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(d, p->page.gg_win(), &a));
        EXPECT_EQ(a.width, 300 - 2 * margin);
        EXPECT_EQ(a.height, 200 - T() - margin - 4);
    }
}

TEST_F(CardTest, TheSelectedTabStandsHigherAndJoinsThePage)
{
    make();
    tabs->Selected(1);
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(R(), 2);
    ASSERT_EQ(XTextWidth(tabs->gg_font(), "Bravo", 5), 30);
    const unsigned long bg = tabs->col_background();
    // The frame's top band is R rows thick, ending where the tab row ends.
    const int frameTop = T() - R();

    // The selected tab 1 spans x 40 to 80 and starts at row 0; unselected tabs start R rows lower.
    EXPECT_EQ(pixel(20, 0), bg) << "an unselected tab starts 2 pixels down";
    EXPECT_NE(pixel(20, 2), bg) << "its top edge";
    EXPECT_NE(pixel(60, 0), bg) << "the selected tab's top edge";
    EXPECT_NE(pixel(40, 10), bg) << "the selected tab's left edge at x 40";
    EXPECT_NE(pixel(80, 10), bg) << "the selected tab's right edge at x 80";
    for (int y = frameTop; y < T(); y++) {
        EXPECT_NE(pixel(41, y), bg) << y;
        // Under the selected tab the frame line is open from x 42 to 78, between the tab's edges
        // at 41 and 79, so the tab joins the page.
        EXPECT_EQ(pixel(42, y), bg) << "the frame opens from x 42, row " << y;
        EXPECT_EQ(pixel(78, y), bg) << "for 37 pixels, row " << y;
        EXPECT_NE(pixel(79, y), bg) << y;
        EXPECT_NE(pixel(20, y), bg) << "closed under an unselected tab, row " << y;
    }
}

TEST_F(CardTest, ClickingATabShowsItsPage)
{
    make();
    tabs->ID(7);
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(XTextWidth(tabs->gg_font(), "Alpha", 5), 30);
    struct Case {
        int x, y, page;     // page -1: the click selects nothing
    } cases[] = {
        {60, 10, 1}, {100, 10, 2}, {20, 10, 0}, {40, 10, 0},   // a shared edge belongs to the left tab
        {120, 10, 2}, {121, 10, -1}, {200, 10, -1}, {50, 80, -1},
    };
    // A click that misses leaves the last selection, so expected only changes on hits; clicking
    // the selected tab again still reports the ID.
    int expected = 0;
    for (const Case &c : cases) {
        std::vector<int> ids = clickAt(c.x, c.y);
        if (c.page >= 0) {
            expected = c.page;
            EXPECT_EQ(ids, std::vector<int>{7}) << c.x;
        } else {
            EXPECT_EQ(ids, std::vector<int>{}) << c.x;
        }
        EXPECT_EQ(tabs->Selected(), expected) << c.x;
        EXPECT_EQ(shownPage(), expected) << c.x;
    }
    EXPECT_EQ(keyactive, tabs.get()) << "a click gives the card the focus";
}

TEST_F(CardTest, PressingOnOneTabAndReleasingOnAnotherSelectsNothing)
{
    make();
    tabs->ID(7);
    tabs->Selected(2);
    ASSERT_EQ(create(), 1);
    // Press on tab 0 at x 20, release on tab 1 at x 60: no ID is reported and page 2 stays shown.
    pointAt(tabs.get(), 20, 10);
    kt_test::pressButton(d, 1);
    kt_test::drain();
    pointAt(tabs.get(), 60, 10);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(kt_test::drain(), std::vector<int>{});
    EXPECT_EQ(tabs->Selected(), 2);
    EXPECT_EQ(shownPage(), 2);

    // The cursor stayed on the pressed tab: the key selection takes it.
    focusKeys();
    EXPECT_EQ(key(XK_Return), std::vector<int>{7});
    EXPECT_EQ(tabs->Selected(), 0);
    EXPECT_EQ(shownPage(), 0);
}

TEST_F(CardTest, LeftAndRightMoveTheFocusMarkAndReturnSelects)
{
    make();
    tabs->ID(7);
    ASSERT_EQ(create(), 1);
    focusKeys();
    // The mark is drawn R + 1 pixels inside a tab's top-left corner, its top being 2 pixels down.
    const int inset = R() + 1;
    const unsigned long black = tabs->col_black();
    // The mark's corner on tab i (tabs are 40 pixels apart, 2 pixels down).
    auto marked = [&](int i) { return pixel(40 * i + inset, 2 + inset) == black; };
    // The key cursor starts on the selected tab, 0 by default.
    EXPECT_TRUE(marked(0));

    struct Step {
        unsigned long keysym;
        int cursor;
        int selected;       // -1: nothing reported
    } steps[] = {
        {XK_Left, 0, -1},   // not before the first tab
        {XK_Right, 1, -1}, {XK_Right, 2, -1},
        {XK_Right, 2, -1},  // not beyond the last
        {XK_Return, 2, 2}, {XK_Left, 1, -1}, {XK_Return, 1, 1},
        {XK_a, 1, -1},      // other keys are ignored
    };
    // Only Return changes the selection; Left and Right move the cursor without reporting.
    int selected = 0;
    for (const Step &s : steps) {
        std::vector<int> ids = key(s.keysym);
        if (s.selected >= 0)
            selected = s.selected;
        EXPECT_EQ(ids, s.selected >= 0 ? std::vector<int>{7} : std::vector<int>{}) << XKeysymToString(s.keysym);
        EXPECT_EQ(tabs->Selected(), selected) << XKeysymToString(s.keysym);
        EXPECT_EQ(shownPage(), selected) << XKeysymToString(s.keysym);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(marked(i), i == s.cursor) << XKeysymToString(s.keysym) << " tab " << i;
    }

    // After DeactivateKey the mark is erased from the tab that had the cursor.
    tabs->DeactivateKey();
    EXPECT_FALSE(marked(1)) << "losing the focus removes the mark";
}

TEST_F(CardTest, TheStartingPageComesFromTheResourceOrAnEarlierChoice)
{
    struct Case {
        const char *resource;   // null: none
        int before;             // Selected(n) before creation; -9: not called
        int selected;
    } cases[] = {
        {"5", -9, 2}, {"-1", -9, 0}, {"99999999999", -9, 2}, {"1", -9, 1},
        {"abc", 2, 0}, {nullptr, 2, 2}, {nullptr, 7, 2}, {nullptr, -9, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A fresh name per case keeps resources set for earlier cases from matching this card.
        std::string name = "tabs" + std::to_string(n++);
        if (c.resource)
            setResource(("demo.main." + name + ".selected").c_str(), c.resource);
        tabs.reset();
        pages.clear();
        for (int i = 0; i < 3; i++)
            pages.emplace_back(new Page);
        make(name.c_str());
        if (c.before != -9)
            tabs->Selected(c.before);
        ASSERT_EQ(create(), 1);
        EXPECT_EQ(tabs->Selected(), c.selected) << (c.resource ? c.resource : "none") << " " << c.before;
        EXPECT_EQ(shownPage(), c.selected) << (c.resource ? c.resource : "none") << " " << c.before;
    }
}

TEST_F(CardTest, APageDestroyedBeforeTheCardLeavesIt)
{
    make();
    tabs->Selected(2);
    ASSERT_EQ(create(), 1);
    // Destroying the shown page moves the selection to the page before it; destroying page 0 then
    // shifts the remaining index down to 0.
    pages.erase(pages.begin() + 2);     // the page shown
    EXPECT_EQ(tabs->Selected(), 1);
    pages.erase(pages.begin());         // the page whose limits the card takes
    EXPECT_EQ(tabs->Selected(), 0);
    // Limits are recomputed from the one page left before the card is resized and shows it.
    tabs->GSetLimits();
    tabs->Resize(220, 150);
    tabs->Selected(0);
    EXPECT_EQ(mapState(pages[0]->page), IsViewable);
    tabs.reset();                       // frees the one page left
}

TEST_F(CardTest, TheEleventhPageKeepsTheEarlierTabs)
{
    pages.clear();
    tabs.reset(new card);
    tabs->ParentClass(window);
    tabs->Font("6x13");
    std::vector<std::string> labels;
    for (int i = 0; i < 11; i++) {
        pages.emplace_back(new Page);
        labels.push_back("P" + std::to_string(i));
        tabs->Add(labels.back().c_str(), pages.back()->page);
    }
    // Freeing the label strings after Add checks that the card holds its own copies.
    labels.clear();     // the card copied them
    tabs->GSetLimits();
    int sum = 0;
    // Each tab is its label width plus 10 plus R wide, and the sum of all eleven sets the minimum
    // width.
    for (int i = 0; i < 11; i++) {
        std::string l = "P" + std::to_string(i);
        sum += XTextWidth(tabs->gg_font(), l.c_str(), static_cast<int>(l.size())) + 10 + R();
    }
    EXPECT_EQ(tabs->gg_minwidth(), sum + 2 * (2 * R() + 4));
    tabs->Selected(10);
    ASSERT_EQ(create(sum + 40, 120), 1);
    // A selection made before Create is kept for the eleventh index as well.
    EXPECT_EQ(tabs->Selected(), 10);
    EXPECT_EQ(mapState(pages[10]->page), IsViewable);
    EXPECT_EQ(mapState(pages[0]->page), IsUnmapped);
}

TEST_F(CardTest, ALockedCardLeavesItsPagesUsable)
{
    pages.clear();
    for (int i = 0; i < 3; i++)
        pages.emplace_back(new Page);
    ok.reset(new button);
    ok->Text("OK");
    ok->ID(11);
    // The button sits in page 0, which is shown, so it can be clicked while the card is locked.
    pages[0]->page.Add(ok.get());
    make();
    tabs->ID(7);
    ASSERT_EQ(create(), 1);
    const unsigned long bg = tabs->col_background();
    auto stippled = [&]() {
        int other = 0;
        // Rows of plain fill between the tab's top edge and its label.
        for (int x = 4; x < 36; x++)
            for (int y = 4; y < 7; y++)
                other += pixel(x, y) != bg ? 1 : 0;
        return other;
    };
    ASSERT_EQ(stippled(), 0);
    tabs->Lock();
    kt_test::drain();
    EXPECT_GT(stippled(), 0) << "the tab shows the locked overlay";
    // Locked, a click on tab 1 reports nothing and page 0 stays selected.
    EXPECT_EQ(clickAt(60, 10), std::vector<int>{}) << "the tabs take no clicks";
    EXPECT_EQ(tabs->Selected(), 0);

    EXPECT_FALSE(ok->gg_locked());
    pointAt(ok.get(), ok->gg_width() / 2, ok->gg_height() / 2);
    kt_test::click(d, 1);
    EXPECT_EQ(kt_test::drain(), std::vector<int>{11});

    tabs->Unlock();
    EXPECT_EQ(clickAt(60, 10), std::vector<int>{7});
}

TEST_F(CardTest, BlockingReachesEveryPage)
{
    make();
    ASSERT_EQ(create(), 1);
    tabs->Block(1);
    // Block(1) reaches the card and the content of every page, shown or not; Unblock(1) clears
    // them all.
    EXPECT_TRUE(pgadget::of(tabs.get())->busy());
    for (auto &p : pages)
        EXPECT_TRUE(pgadget::of(&p->content)->busy());
    tabs->Unblock(1);
    EXPECT_FALSE(pgadget::of(tabs.get())->busy());
    for (auto &p : pages)
        EXPECT_FALSE(pgadget::of(&p->content)->busy());
}

TEST_F(CardTest, AFreedCardIsBuiltAgainFromTheSamePages)
{
    make();
    tabs->Selected(1);
    ASSERT_EQ(create(), 1);
    tabs->Free();
    // Free drops the card's window and those of all its pages, and empties each page group.
    EXPECT_EQ(tabs->gg_win(), 0u);
    for (auto &p : pages)
        EXPECT_EQ(p->page.gg_win(), 0u);

    const char *labels[] = {"Alpha", "Bravo", "Delta"};
    for (size_t i = 0; i < pages.size(); i++) {
        // The pages are refilled and added again in the original order.
        pages[i]->refill();
        tabs->Add(labels[i], pages[i]->page);
    }
    // A walk around the ring must come back to the first page after
    // exactly three steps; a stale link would make it run for ever.
    group *first = &pages[0]->page;
    group *at = first;
    int steps = 0;
    do {
        // The pages are linked in a ring through their next pointers; the cap of 10 steps keeps a
        // broken ring from looping for ever.
        at = pgroup::of(at)->next;
        steps++;
    } while (at != first && steps < 10);
    ASSERT_EQ(steps, 3);

    tabs->Selected(5);
    // Selecting past the end clamps to the last index, here 2, which shows that three pages are
    // linked again.
    EXPECT_EQ(tabs->Selected(), 2) << "three pages again, not six";
    ASSERT_EQ(create(), 1);
    EXPECT_EQ(shownPage(), 2);
}
