/* Radio groups: selection kept to one item by the program, by clicks, by the
 * arrow keys with Return and by shortcuts, always reported as the radio
 * group; the "selected" preset; the manage-only mode; freeing and building
 * again.  The items are toggle buttons. */
#include "toggle_fixture.h"

#include <ketrel/group.h>
#include <ketrel/resource.h>
#include <ketrel/selbutton.h>

#include <memory>

namespace {

// Shared by every test: make() resets it to zero, and countCallback adds one for each callback the
// group makes, so a test can check how many selections were reported.
int callbacks = 0;
void countCallback(gadget *, int) { callbacks++; }

// The list ends with nullptr. Each underscore marks the shortcut letter that follows it, so the
// keys are o for One, t for Two and h for Three, which AnItemsShortcutSelectsIt relies on.
const char *const kLabels[] = {"_One", "_Two", "T_hree", nullptr};

class RadioTest : public ToggleTest {
protected:
    // The counter is cleared only after every setter has run, so setting up the group adds no
    // count. ID 40 is the value drain() reports for this group.
    mxbutton *make(const char *name = "choice", const char *const *labels = kLabels)
    {
        mxbutton *m = new mxbutton;
        m->Name(name);
        m->Font("6x13");
        m->Items(labels);
        m->ID(40);
        m->Callback(countCallback);
        callbacks = 0;
        return layOut(m);
    }
    // GSetLimits has to run before place, because place reads gg_minwidth and gg_minheight. The
    // drain() afterwards clears pending events, so each test starts with an empty queue.
    template <class G>
    G *layOut(G *m)
    {
        m->GSetLimits();
        place(m, 10, 10, m->gg_minwidth(), m->gg_minheight());
        drain();
        return m;
    }
    // The states of all members, as "100".
    std::string states(mxgadget *m)
    {
        std::string s;
        // members returns the items in list order, so the string reads like the list: "010" means
        // the second item is pressed. The cast assumes every member is a selgadget.
        for (gadget *g : members(m))
            s += static_cast<selgadget *>(g)->State() ? '1' : '0';
        return s;
    }
};

// Items given by the application, for the manage-only mode and direct use.
struct OwnItems {
    selbutton b[3];
    // The trailing nullptr ends the list, as Items expects.
    selgadget *list[4] = {&b[0], &b[1], &b[2], nullptr};
    std::string states()
    {
        std::string s;
        for (selbutton &x : b)
            s += x.State() ? '1' : '0';
        return s;
    }
};

}  // namespace

// The items take IDs 0 to 2 and share one x. The group is larger than its inner window by the
// frame width r on each side; with r = 1, for example, it is 2 pixels wider and 2 pixels taller,
// and the inner window starts at (1,1).
TEST_F(RadioTest, ItemsAreNumberedStackedAndOneIsPressed)
{
    std::unique_ptr<mxbutton> m(make());
    std::vector<gadget *> items = members(m.get());
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(items[static_cast<size_t>(i)]->ID(), i);
        if (i > 0) {
            EXPECT_EQ(items[static_cast<size_t>(i)]->x, items[0]->x);
            EXPECT_GT(items[static_cast<size_t>(i)]->y, items[static_cast<size_t>(i) - 1]->y);
        }
    }
    EXPECT_EQ(states(m.get()), "100");
    EXPECT_EQ(pixel(items[0], 20, 6), kSelected);
    EXPECT_EQ(pixel(items[1], 20, 6), kBackground);
    EXPECT_EQ(m->gg_mode(), GM_FOCUS);
    int r = m->RealSize();
    EXPECT_EQ(r, 1);
    std::vector<Window> inner = kt_test::children(d, m->gg_win());
    ASSERT_EQ(inner.size(), 1u);
    gadget *g = FindGG(inner[0], 0)->gg;
    EXPECT_EQ(m->gg_minwidth(), g->gg_minwidth() + 2 * r) << "room for the focus frame";
    EXPECT_EQ(m->gg_minheight(), g->gg_minheight() + 2 * r);
    EXPECT_EQ(g->x, r);
    EXPECT_EQ(g->y, r);
}

// There are three items. Asking for 99 clamps to 2, the last item, and asking for -5 clamps to 0.
// Setting the selection from code never runs the callback.
TEST_F(RadioTest, SelectedIsClampedAndNeverCallsBack)
{
    std::unique_ptr<mxbutton> m(make());
    struct Case {
        int asked, selected;
        const char *states;
    } cases[] = {{99, 2, "001"}, {-5, 0, "100"}, {1, 1, "010"}};
    for (const Case &c : cases) {
        m->Selected(c.asked);
        EXPECT_EQ(m->Selected(), c.selected) << c.asked;
        EXPECT_EQ(states(m.get()), c.states) << c.asked;
    }
    EXPECT_EQ(callbacks, 0);
}

// The resource is read when the group is placed, and it replaces the earlier Selected(1) only in
// some cases. "abc" yields 0, "7" names no item so 1 is kept, and "2" selects the third item.
TEST_F(RadioTest, TheSelectedPresetIsUsedOnlyWhenItNamesAnItem)
{
    setResource("demo.main.word.selected", "abc");
    setResource("demo.main.big.selected", "7");
    setResource("demo.main.two.selected", "2");
    struct Case {
        const char *name;
        int expected;
    } cases[] = {{"word", 0}, {"big", 1}, {"two", 2}};
    for (const Case &c : cases) {
        mxbutton m;
        m.Name(c.name);
        m.Items(kLabels);
        m.Selected(1);
        m.GSetLimits();
        place(&m, 10, 10, m.gg_minwidth(), m.gg_minheight());
        EXPECT_EQ(m.Selected(), c.expected) << c.name;
        EXPECT_EQ(states(&m)[static_cast<size_t>(c.expected)], '1') << c.name;
    }
}

// While the button is held, the item under the pointer already shows as pressed. Only the release
// reports anything, and it reports the group's ID 40 rather than the item's ID 1. The clicked item
// also gets the key focus.
TEST_F(RadioTest, ClickingAnotherItemSelectsItAndReportsTheGroup)
{
    std::unique_ptr<mxbutton> m(make());
    std::vector<gadget *> items = members(m.get());
    pointAt(items[1]);
    kt_test::pressButton(d, 1);
    drain();
    EXPECT_EQ(states(m.get()), "010") << "the held item shows as the chosen one";
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{40});
    EXPECT_EQ(m->Selected(), 1);
    EXPECT_EQ(states(m.get()), "010");
    EXPECT_EQ(keyactive, items[1]);
    EXPECT_EQ(callbacks, 1);

    // The pointer is still on item 1, which is now selected, so this click changes nothing and
    // makes no callback.
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{}) << "the selected item ignores clicks";
    EXPECT_EQ(states(m.get()), "010");
    EXPECT_EQ(callbacks, 1);
}

TEST_F(RadioTest, ReleasingOutsideRestoresTheSelection)
{
    std::unique_ptr<mxbutton> m(make());
    std::vector<gadget *> items = members(m.get());
    pointAt(items[2]);
    kt_test::pressButton(d, 1);
    drain();
    ASSERT_EQ(states(m.get()), "001");
    // The pointer leaves the held item while the button is still down. The display goes back to
    // the old selection at once, and no release is reported.
    pointAt(items[2], 300);
    EXPECT_EQ(states(m.get()), "100");
    EXPECT_EQ(pixel(items[0], 20, 6), kSelected);
    EXPECT_EQ(pixel(items[2], 20, 6), kBackground);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{});
    EXPECT_EQ(m->Selected(), 0);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(RadioTest, ArrowsMoveOnlyTheFocusAndReturnSelects)
{
    std::unique_ptr<mxbutton> m(make());
    std::vector<gadget *> items = members(m.get());
    // This samples the group's left edge halfway down, inside the focus frame of width RealSize.
    unsigned long unfocused = pixel(m.get(), 0, m->gg_height() / 2);
    m->ActivateKey();
    drain();
    EXPECT_EQ(keyactive, items[0]) << "the focus goes on to the item at the focus index";
    EXPECT_NE(pixel(m.get(), 0, m->gg_height() / 2), unfocused) << "one frame around all items";
    struct Step {
        unsigned long keysym;
        int focused;
    } steps[] = {{XK_Up, 0}, {XK_Left, 0}, {XK_Down, 1}, {XK_Right, 2}, {XK_Down, 2}, {XK_Up, 1}};
    for (const Step &s : steps) {
        key(s.keysym);
        EXPECT_EQ(drain(), std::vector<int>{});
        EXPECT_EQ(keyactive, items[static_cast<size_t>(s.focused)]) << XKeysymToString(s.keysym);
        EXPECT_EQ(m->Selected(), 0) << "no wrap, and the selection stays";
    }
    // Return selects the focused item, here item 1. Only this key makes a callback.
    key(XK_Return);
    EXPECT_EQ(drain(), std::vector<int>{40});
    EXPECT_EQ(m->Selected(), 1);
    EXPECT_EQ(states(m.get()), "010");
    EXPECT_EQ(callbacks, 1);

    items[1]->DeactivateKey();
    drain();
    EXPECT_EQ(pixel(m.get(), 0, m->gg_height() / 2), unfocused) << "the frame goes with the focus";
}

TEST_F(RadioTest, AnItemsShortcutSelectsIt)
{
    std::unique_ptr<mxbutton> m(make());
    struct Case {
        unsigned long keysym;
        const char *states;
    } cases[] = {{XK_h, "001"}, {XK_o, "100"}, {XK_t, "010"}};
    for (const Case &c : cases) {
        key(c.keysym);
        EXPECT_EQ(drain(), std::vector<int>{40}) << XKeysymToString(c.keysym);
        EXPECT_EQ(states(m.get()), c.states);
    }
}

// Items are supplied directly, as selgadget pointers, through an mxgadget.
TEST_F(RadioTest, AShorterListLeavesNoItemPressedUntilSelected)
{
    OwnItems own;
    mxgadget m;
    m.Items(own.list);
    m.Selected(2);
    selgadget *shorter[] = {&own.b[0], nullptr};
    // The group is left with one item while the selection index stays 2. No item is pressed now,
    // and Selected() keeps reporting 2 until it is set again.
    m.Items(shorter);
    EXPECT_EQ(own.b[0].State(), 0);
    EXPECT_EQ(m.Selected(), 2);
    m.Selected(2);      // the old index names no item: nothing to release
    EXPECT_EQ(m.Selected(), 0);
    EXPECT_EQ(own.b[0].State(), 1);

    selgadget *none[] = {nullptr};
    // With an empty list, any request clamps to 0.
    m.Items(none);
    m.Selected(4);
    EXPECT_EQ(m.Selected(), 0);
}

TEST_F(RadioTest, ManageOnlyLeavesPlacingAndBlockingToTheApplication)
{
    OwnItems own;
    mxgadget m;
    m.ManageOnly();
    m.Items(own.list);
    m.ID(40);
    m.GSetLimits();
    // In manage-only mode the group asks for exactly 1x1, and Resize leaves it at that size, while
    // the application places the items itself.
    EXPECT_EQ(m.gg_minwidth(), 1);
    EXPECT_EQ(m.gg_maxwidth(), 1);
    EXPECT_EQ(m.gg_minheight(), 1);
    EXPECT_EQ(m.gg_maxheight(), 1);
    place(&m, 0, 0, 1, 1);
    int x = 100;
    for (selbutton &b : own.b) {
        b.Text("Item");
        b.Font("6x13");
        place(&b, x += 50, 100, 45, 25);
    }
    m.Resize(50, 50);
    EXPECT_EQ(m.gg_width(), 1);

    pointAt(&own.b[2]);
    kt_test::click(d, 1);
    // A click on an item that the application placed still reports the group's ID 40.
    EXPECT_EQ(drain(), std::vector<int>{40});
    EXPECT_EQ(own.states(), "001");

    m.Block(0);
    pointAt(&own.b[1]);
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{40}) << "blocking the group does not block the items";
    m.Unblock(0);

    // Lock and Unlock are passed on to every item.
    m.Lock();
    EXPECT_EQ(own.b[0].gg_locked(), 1);
    EXPECT_EQ(own.b[2].gg_locked(), 1);
    m.Unlock();
    EXPECT_EQ(own.b[2].gg_locked(), 0);
}

TEST_F(RadioTest, FreeThenItemsAgainBuildsTheSameGroupWhateverGroupsKeep)
{
    // group_free_clear is a shared setting, so its old value is saved and restored at the end of
    // the test.
    int keep = group_free_clear;
    group_free_clear = 0;
    std::unique_ptr<mxbutton> m(make());
    int height = m->gg_minheight();
    m->Free();
    m->Items(kLabels);
    layOut(m.get());
    // If members from the first list had survived Free, the rebuilt group would be taller.
    EXPECT_EQ(m->gg_minheight(), height) << "no member left over from the first list";
    EXPECT_EQ(members(m.get()).size(), 3u);
    EXPECT_EQ(states(m.get()), "100");
    group_free_clear = keep;

    // Items is given to a group that is never created, and the group is then destroyed; the test
    // checks that the destructor copes with this.
    mxbutton never;
    never.Items(kLabels);       // destroyed without ever being created
}
