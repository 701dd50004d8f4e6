/* Pages chosen from a list, on the private server: limits from the first
 * page, the list and the titles; exactly one page mapped at a time, chosen
 * by clicks and keys on the titles (the listgroup reporting) or by
 * Selected; the "selected" resource; eleven pages; locking and blocking;
 * and building again after Free, which forgets the pages. */
#include "../gadget/gadget_fixture.h"

#include "gadget/gadget_p.h"
#include "gadget/group_p.h"
#include <ketrel/group.h>
#include <ketrel/listgroup.h>
#include <ketrel/listview.h>
#include <ketrel/resource.h>
#include <ketrel/win_list.h>

#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

using kt_test::drain;

namespace {

// The ID given to the listgroup; drain returns the IDs reported while it ran, so a title click
// that reports the listgroup yields exactly {21}.
constexpr int kId = 21;

// A page: a group holding one gadget of a fixed minimum size.
struct Page {
    // The default minimum of 60 by 40 is the same for every page, so any one page's limits can
    // stand for the ring's in the limit tests.
    explicit Page(int minw = 60, int minh = 40)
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

// There are eleven titles, so make() takes at most eleven pages. The limit tests take the title
// width from "Charlie" for three pages and from "Foxtrot" for eleven.
const char *const kTitles[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot",
                               "Golf",  "Hotel", "India",   "Juliett", "Kilo"};

}  // namespace

class ListgroupTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        // The top window is enlarged to 500 by 400 so that a listgroup placed at 10,10 and resized
        // to 420 by 260 still fits. XSync makes the resize reach the server before any gadget is
        // created.
        XResizeWindow(d, window->window(), 500, 400);
        XSync(d, False);
    }
    void TearDown() override
    {
        // The listgroup's windows go before its pages, the window and the display.
        lg.reset();
        pages.clear();
        GadgetTest::TearDown();
    }

    listgroup &make(int n = 3, const char *name = "pages")
    {
        // Assigning here destroys any earlier listgroup before pages.clear() drops its pages,
        // which is the same order TearDown keeps.
        lg = std::make_unique<listgroup>();
        // The name is used twice: it keys the "selected" resource, and through FullName it locates
        // the inner list.
        lg->Name(name);
        lg->ParentClass(window);
        lg->ID(kId);
        pages.clear();
        for (int i = 0; i < n; i++) {
            pages.emplace_back(new Page);
            lg->Add(kTitles[i], pages.back()->page);
        }
        return *lg;
    }
    int create(int w = 360, int h = 220)
    {
        // Limits come first, as a parent group would ask for them. Create then returns 1 on
        // success. XSync and drain let the server's maps and exposes settle before map states are
        // read.
        lg->GSetLimits();
        lg->Dimensions(window->window(), 10, 10, w, h);
        int ok = lg->Create();
        XSync(d, False);
        drain();
        return ok;
    }
    // The page shown, judged by the server: exactly one page is viewable.
    int shownPage()
    {
        // Returns -1 when no page is viewable, -2 as soon as a second viewable page is found, and
        // -3 when a page has no window or its attributes cannot be read. For example, pages 0 and
        // 2 both viewable gives -2.
        int shown = -1;
        for (size_t i = 0; i < pages.size(); i++) {
            XWindowAttributes a;
            if (!pages[i]->page.gg_win() || !XGetWindowAttributes(d, pages[i]->page.gg_win(), &a))
                return -3;
            if (a.map_state == IsViewable) {
                if (shown != -1)
                    return -2;
                shown = static_cast<int>(i);
            }
        }
        return shown;
    }

    std::unique_ptr<listgroup> lg;
    std::vector<std::unique_ptr<Page>> pages;
};

namespace {

listview *listOf(listgroup &lg)
{
    // The inner list is found by the name FullName plus ".groupslist". dynamic_cast gives null if
    // that object is not a listview, and the tests assert on that.
    std::string name = std::string(lg.FullName()) + ".groupslist";
    return dynamic_cast<listview *>(FindObject(name.c_str()));
}

// One row of the list is as tall as its font's ascent plus descent.
int rowPitch(listview &l) { return l.gg_font()->ascent + l.gg_font()->descent; }

// The row's place inside the list, right of any title text.
int rowX(listview &l) { return l.gg_width() - 20 - l.RealSize() - 6; }
// Rows are counted from 1 and the result is the middle of the row. With RealSize 2 and a pitch of
// 13, row 3 lies at 2 + 1 + 26 + 6 = 35.
int rowY(listview &l, int row) { return l.RealSize() + 1 + (row - 1) * rowPitch(l) + rowPitch(l) / 2; }

// The pages of a ring, walked from `first` until it comes back (at most 30 steps).
int ringLength(group *first)
{
    // A page that is not in a ring points to itself and counts 1. The cap of 30 ends the walk if
    // the links never lead back to first.
    int steps = 0;
    group *at = first;
    do {
        at = pgroup::of(at)->next;
        steps++;
    } while (at != first && steps < 30);
    return steps;
}

}  // namespace

TEST_F(ListgroupTest, LimitsComeFromTheFirstPageTheListAndTheTitles)
{
    make();
    pages[0]->content.minwidth = 150;
    pages[1]->content.minheight = 90;     // the ring's pages share their limits
    lg->GSetLimits();
    listview *l = listOf(*lg);
    ASSERT_NE(l, nullptr);
    group &first = pages[0]->page;
    const int titles = XTextWidth(l->gg_font(), "Charlie", 7);
    // The expected width is the first page, plus the list, plus the widest of the three titles.
    EXPECT_EQ(lg->gg_minwidth(), first.gg_minwidth() + l->gg_minwidth() + titles);
    EXPECT_EQ(lg->gg_minheight(), std::max(first.gg_minheight(), l->gg_minheight()));
    EXPECT_GE(first.gg_minheight(), 90);
    EXPECT_EQ(lg->gg_maxwidth(), first.gg_maxwidth());
    EXPECT_EQ(lg->limits_valid, 1);

    // A listgroup with no pages takes its limits from its list alone.
    listgroup empty;
    empty.GSetLimits();
    listview *el = listOf(empty);
    ASSERT_NE(el, nullptr);
    EXPECT_EQ(empty.gg_minwidth(), el->gg_minwidth());
    EXPECT_EQ(empty.gg_minheight(), el->gg_minheight());
}

TEST_F(ListgroupTest, ClicksAndKeysOnTheTitlesShowOnePageAtATime)
{
    make();
    ASSERT_EQ(create(), 1);
    listview *l = listOf(*lg);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(shownPage(), 0);
    // The list counts rows from 1, while the listgroup counts pages from 0, so page 0 is row 1.
    EXPECT_EQ(l->Selected(), 1);
    const int listWidth = l->gg_width();
    for (auto &p : pages) {
        EXPECT_EQ(p->page.x, listWidth) << "the pages lie right of the list";
        EXPECT_EQ(GetParentWindow(d, p->page.gg_win()), lg->gg_win());
    }

    // A click on the third row picks page index 2.
    kt_test::pointAt(l, rowX(*l), rowY(*l, 3));
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{kId}) << "a click on a title reports the listgroup";
    EXPECT_EQ(lg->Selected(), 2);
    EXPECT_EQ(shownPage(), 2);
    EXPECT_EQ(kt_test::pixel(l, rowX(*l), rowY(*l, 3)), l->col_selected()) << "the title stays highlighted";
    EXPECT_EQ(keyactive, l);

    struct Step {
        unsigned long keysym;
        int page;
    } steps[] = {{XK_Up, 1}, {XK_Up, 0}, {XK_Up, 0}, {XK_End, 2}, {XK_Home, 0}, {XK_Down, 1}};
    for (const Step &s : steps) {
        kt_test::type(d, s.keysym);
        EXPECT_EQ(drain(), std::vector<int>{kId}) << XKeysymToString(s.keysym);
        EXPECT_EQ(lg->Selected(), s.page) << XKeysymToString(s.keysym);
        EXPECT_EQ(shownPage(), s.page) << XKeysymToString(s.keysym);
        EXPECT_EQ(l->Selected(), s.page + 1) << XKeysymToString(s.keysym);
    }

    lg->Resize(420, 260);
    drain();
    for (auto &p : pages) {
        EXPECT_EQ(p->page.x, listWidth);
        // After a resize the pages keep their x and take the width left beside the list, while the
        // list takes the full height.
        EXPECT_EQ(p->page.gg_width(), 420 - listWidth);
    }
    EXPECT_EQ(l->gg_height(), 260);
}

TEST_F(ListgroupTest, SelectedClampsAndTheResourceChoosesTheStartingPage)
{
    struct Case {
        const char *resource;   // null: none
        int before;             // Selected(n) before creation; -9: not called
        int selected;
    } cases[] = {
        {"1", -9, 1}, {"5", -9, 2}, {"-1", -9, 0}, {"99999999999", 0, 2},
        {nullptr, 7, 2}, {nullptr, -4, 0}, {nullptr, -9, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case uses its own name, because a resource set for an earlier case stays set and
        // would otherwise apply again.
        std::string name = "pages" + std::to_string(n++);
        if (c.resource)
            setResource(("demo.main." + name + ".selected").c_str(), c.resource);
        lg.reset();
        make(3, name.c_str());
        if (c.before != -9)
            lg->Selected(c.before);
        ASSERT_EQ(create(), 1);
        const std::string what = std::string(c.resource ? c.resource : "none") + " " + std::to_string(c.before);
        EXPECT_EQ(lg->Selected(), c.selected) << what;
        EXPECT_EQ(shownPage(), c.selected) << what;
        EXPECT_EQ(listOf(*lg)->Selected(), c.selected + 1) << what;
    }
    // After creation an out-of-range value clamps to the last page, maps it and moves the list to
    // row 3.
    lg->Selected(7);
    EXPECT_EQ(shownPage(), 2);
    EXPECT_EQ(listOf(*lg)->Selected(), 3);
}

TEST_F(ListgroupTest, ElevenPagesAreAllKept)
{
    make(11);
    listview *l = listOf(*lg);
    EXPECT_EQ(l->Count(), 11);
    // A page chosen before creation is kept, and Create shows it.
    lg->Selected(10);
    EXPECT_EQ(lg->Selected(), 10);
    ASSERT_EQ(create(360, 240), 1);
    EXPECT_EQ(ringLength(&pages[0]->page), 11);
    EXPECT_EQ(shownPage(), 10);
    lg->Selected(0);
    EXPECT_EQ(shownPage(), 0);
    lg->GSetLimits();
    EXPECT_EQ(lg->gg_minwidth(),
              pages[0]->page.gg_minwidth() + l->gg_minwidth() + XTextWidth(l->gg_font(), "Foxtrot", 7));
}

TEST_F(ListgroupTest, FreeForgetsThePagesWhichCanBeAddedAgain)
{
    make();
    lg->Selected(1);
    ASSERT_EQ(create(), 1);
    // Free removes the windows and the titles, and takes each page out of the ring.
    lg->Free();
    listview *l = listOf(*lg);
    EXPECT_EQ(lg->gg_win(), 0u);
    EXPECT_EQ(l->gg_win(), 0u);
    EXPECT_EQ(l->Count(), 0) << "the titles are gone with the pages";
    for (auto &p : pages) {
        EXPECT_EQ(p->page.gg_win(), 0u);
        EXPECT_EQ(ringLength(&p->page), 1) << "each page out of the ring";
    }
    // With no pages, Selected leaves the earlier value of 1 unchanged.
    lg->Selected(2);
    EXPECT_EQ(lg->Selected(), 1) << "no pages: nothing to select";

    // The same pages again, in another order: one ring of three.
    for (int i : {2, 0, 1}) {
        // Free emptied each group, so the content must be added back before the page is reused.
        pages[static_cast<size_t>(i)]->refill();
        lg->Add(kTitles[i], pages[static_cast<size_t>(i)]->page);
    }
    // The ring is walked from pages[2] because it was the first page added this time.
    EXPECT_EQ(ringLength(&pages[2]->page), 3);
    lg->Selected(5);
    // Only the three pages added since Free count, so 5 clamps to 2.
    EXPECT_EQ(lg->Selected(), 2) << "three pages again, not six";
    ASSERT_EQ(create(), 1);
    EXPECT_EQ(shownPage(), 1) << "the third page added is pages[1]";
    EXPECT_EQ(l->Count(), 3);

    // Two of them only: the one left out is not created with the ring.
    lg->Free();
    for (int i : {0, 1}) {
        pages[static_cast<size_t>(i)]->refill();
        lg->Add(kTitles[i], pages[static_cast<size_t>(i)]->page);
    }
    ASSERT_EQ(create(), 1);
    // Leaving pages[2] out means it gets no window when the ring is created.
    EXPECT_EQ(pages[2]->page.gg_win(), 0u);
    EXPECT_EQ(ringLength(&pages[0]->page), 2);
    kt_test::pointAt(l, rowX(*l), rowY(*l, 1));
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{kId});
    EXPECT_EQ(lg->Selected(), 0);
    EXPECT_EQ(kt_test::mapped(d, pages[0]->page.gg_win()), true);
    EXPECT_EQ(kt_test::mapped(d, pages[1]->page.gg_win()), false);
}

TEST_F(ListgroupTest, WithoutPagesItStillCreatesItsList)
{
    make(0);
    // With no pages, any selection clamps to 0.
    lg->Selected(3);
    EXPECT_EQ(lg->Selected(), 0);
    ASSERT_EQ(create(200, 120), 1);
    listview *l = listOf(*lg);
    EXPECT_NE(l->gg_win(), 0u);
    kt_test::pointAt(l, rowX(*l), rowY(*l, 1));
    kt_test::click(d, 1);
    // A click where a title would be reports nothing when there are no titles.
    EXPECT_EQ(drain(), std::vector<int>{});
    lg->Resize(220, 140);
    drain();
}

TEST_F(ListgroupTest, LockingReachesTheListAndBlockingThePagesToo)
{
    make();
    ASSERT_EQ(create(), 1);
    listview *l = listOf(*lg);
    // Locking passes to the inner list but leaves the page content unlocked.
    lg->Lock();
    EXPECT_TRUE(lg->gg_locked());
    EXPECT_TRUE(l->gg_locked());
    EXPECT_FALSE(pages[0]->content.gg_locked()) << "the pages stay usable";
    kt_test::pointAt(l, rowX(*l), rowY(*l, 2));
    kt_test::click(d, 1);
    // The locked list ignores the click: nothing is reported and the first page stays shown.
    EXPECT_EQ(drain(), std::vector<int>{});
    EXPECT_EQ(shownPage(), 0);
    lg->Unlock();
    EXPECT_FALSE(l->gg_locked());

    // Blocking reaches further than locking: the list and every page's content are marked busy as
    // well.
    lg->Block(1);
    EXPECT_TRUE(pgadget::of(lg.get())->busy());
    EXPECT_TRUE(pgadget::of(l)->busy());
    for (auto &p : pages)
        EXPECT_TRUE(pgadget::of(&p->content)->busy());
    lg->Unblock(1);
    EXPECT_FALSE(pgadget::of(lg.get())->busy());
    EXPECT_FALSE(pgadget::of(l)->busy());
    for (auto &p : pages)
        EXPECT_FALSE(pgadget::of(&p->content)->busy());
}

TEST_F(ListgroupTest, APageDestroyedBeforeTheListgroupLeavesIt)
{
    make();
    lg->Selected(2);
    ASSERT_EQ(create(), 1);
    // Destroying the shown page's group takes it out of the listgroup. The selection drops to the
    // new last page and the list keeps two rows.
    pages.erase(pages.begin() + 2);     // the page shown
    EXPECT_EQ(lg->Selected(), 1);
    EXPECT_EQ(listOf(*lg)->Count(), 2);
    lg->Selected(1);
    EXPECT_EQ(shownPage(), 1);
    lg.reset();
}
