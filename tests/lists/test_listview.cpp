/* The one-column list: its column selects and names rows from the start,
 * the single-text operations, and both forms of its draw hook, through real
 * input on the private server. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/callable.h>
#include <ketrel/listview.h>

#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

using kt_test::drain;

namespace {

constexpr int kId = 9;

std::vector<hook_data> hooked;

int recordHook(hook_data *h)
{
    hooked.push_back(*h);
    return 0;
}

struct Painter : callable {
    std::vector<int> rows;
    int paint(hook_data *h)
    {
        rows.push_back(h->row);
        return 0;
    }
    int paintPair(callable *, hook_data *h) { return paint(h); }
};

class ListviewTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        XResizeWindow(d, window->window(), 400, 300);
        XSync(d, False);
    }
    void show()
    {
        list.ID(kId);
        list.ShowSelected();
        list.GSetLimits();
        place(&list, 10, 10, 200, 150);
        drain();
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        drain();
        list.ActivateKey();
        drain();
    }
    int pitch() { return list.gg_font()->ascent + list.gg_font()->descent; }
    void clickRow(int i)
    {
        kt_test::pointAt(&list, list.RealSize() + 10, list.RealSize() + 1 + i * pitch() + pitch() / 2);
        kt_test::click(d, 1);
    }
    std::vector<int> key(unsigned long sym)
    {
        kt_test::type(d, sym);
        return drain();
    }

    listview list;
};

}  // namespace

TEST_F(ListviewTest, ItsColumnSelectsAndNamesTheRows)
{
    list.AddAtEnd("cherry");
    list.AddAtBegin("apple", const_cast<char *>("first"));
    list.AddBefore(2, "banana");
    list.AddBefore(0, "date", const_cast<char *>("last"));
    list.AddAtEnd("fig");
    list.AddAtBegin("zero");
    list.Replace(1, "elder");
    show();
    EXPECT_EQ(list.Count(), 6);
    EXPECT_STREQ(static_cast<const char *>(list.GetData(2)), "first");
    EXPECT_STREQ(static_cast<const char *>(list.GetData(5)), "last");
    EXPECT_EQ(list.GetData(3), nullptr);

    clickRow(2);
    EXPECT_EQ(drain(), std::vector<int>{kId}) << "the column is selectable from the start";
    EXPECT_EQ(list.Selected(), 3);

    std::vector<int> seen;
    for (unsigned long sym : {XK_d, XK_e, XK_a, XK_b, XK_c})
        if (key(sym) == std::vector<int>{kId})
            seen.push_back(list.Selected());
    EXPECT_EQ(seen, (std::vector<int>{5, 1, 2, 3, 4})) << "names for type-ahead, the replaced one included";
}

TEST_F(ListviewTest, BothFormsOfTheDrawHook)
{
    int data = 0;
    hooked.clear();
    list.SetHook(recordHook, &data);
    list.AddAtEnd("one");
    list.AddAtEnd("two");
    show();
    ASSERT_GE(hooked.size(), 2u);
    EXPECT_EQ(hooked.back().column, 1);
    EXPECT_EQ(hooked.back().hookdata, &data);
    EXPECT_EQ(hooked.back().list, &list);

    // A hook set on a shown list draws every row shown at once.
    Painter painter;
    list.SetHook(&painter, static_cast<lv_hookmember>(&Painter::paint), nullptr);
    drain();
    EXPECT_EQ(painter.rows, (std::vector<int>{1, 2}));
    list.Replace(2, "deux");
    drain();
    EXPECT_EQ(painter.rows, (std::vector<int>{1, 2, 2})) << "then the row replaced";
    Painter pair;
    list.SetHook(&pair, static_cast<lv_hookpairmember>(&Painter::paintPair), nullptr);
    drain();
    EXPECT_EQ(pair.rows, (std::vector<int>{1, 2})) << "the form that takes a callable first";
    EXPECT_EQ(painter.rows.size(), 3u);
}
