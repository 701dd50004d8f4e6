/* The multi-column list: the column widths as a table, the row model and
 * the functions on marked rows without a display; then on the private
 * server, through real pointer and key input: rows, titles and colours read
 * back from the server, scrolling by keys, scroll bar and copying, the
 * selection modes, marking, type-ahead, column dragging with its stored
 * width, draw hooks, and rows changed while shown, marked or dragged. */
#include "../gadget/gadget_fixture.h"

#include "callable.h"
#include "ketrel_config.h"
#include "lists/multilistview_p.h"
#include "multilistview.h"
#include "resource.h"

#include <X11/keysym.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using kt_internal::ColumnShape;
using kt_internal::columnSize;
using kt_internal::ListGeometry;
using kt_test::drain;
using kt_test::tick;

namespace {

// Rows whose data is their own static name, so that order is easy to read.
const char *const kNames[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};

void fill(multilistview &list, int n)
{
    for (int i = 0; i < n; ++i) {
        const char *row[] = {kNames[i % 10], kNames[(i + 1) % 10], kNames[(i + 2) % 10]};
        list.AddAtEnd(row, const_cast<char *>(kNames[i % 10]));
    }
}

// The rows in list order by their data.
std::string order(multilistview &list)
{
    std::string s;
    for (int r = 1; r <= list.Count(); ++r)
        s += list.GetData(r) ? static_cast<const char *>(list.GetData(r)) : "-";
    return s;
}

std::string marks(multilistview &list)
{
    std::string s;
    for (int r = 1; r <= list.Count(); ++r)
        s += list.IsMarked(r) ? 'x' : '.';
    return s;
}

}  // namespace

/* ---- the column widths ---- */

TEST(ColumnSize, FollowsTheRulesOfEachKindOfColumn)
{
    // W = 400, b = 3, S = 20, p = 13: A = 400 - 20 - 6 - 4 = 370.
    const ListGeometry g{400, 3, 20, 13};
    auto shape = [](int flags, int weight = 0, int width = 0, int user = -1, int content = 0) {
        ColumnShape s;
        s.flags = flags;
        s.weight = weight;
        s.width = width;
        s.userwidth = user;
        s.contentwidth = content;
        return s;
    };
    struct Case {
        const char *what;
        std::vector<ColumnShape> columns;
        int column;
        int size;
    } cases[] = {
        {"three plain columns share A by thirds", {shape(0), shape(0), shape(0)}, 1, 370 * 33 / 100},
        {"a weight shares what a fixed column leaves",
         {shape(LV_WEIGHT, 30), shape(LV_WEIGHT, 70), shape(LV_WIDTH, 0, 100)}, 0, (400 - 130 - 20 - 6 - 4) * 30 / 100},
        {"the other weight", {shape(LV_WEIGHT, 30), shape(LV_WEIGHT, 70), shape(LV_WIDTH, 0, 100)}, 1,
         (400 - 130 - 20 - 6 - 4) * 70 / 100},
        {"a fixed width in tenths of the pitch", {shape(LV_WIDTH, 0, 25), shape(0)}, 0, 13 * 25 / 10},
        {"a resizable column gives 6 to its scale button", {shape(LV_WIDTH | LV_RESIZABLE, 0, 100), shape(0)}, 0,
         130 - 6},
        {"a user width wins", {shape(LV_WEIGHT, 50, 0, 77), shape(0)}, 0, 77},
        {"a user width of 0 gives 2b + 4", {shape(LV_WEIGHT, 50, 0, 0), shape(0)}, 0, 10},
        {"content bounded by the weight", {shape(LV_CONTENTWIDTH | LV_WEIGHT, 10, 0, -1, 300), shape(0)}, 0, 37},
        {"content below the bound", {shape(LV_CONTENTWIDTH | LV_WEIGHT, 50, 0, -1, 40), shape(0)}, 0, 40},
        {"content bounded by the fixed width", {shape(LV_CONTENTWIDTH | LV_WIDTH, 0, 20, -1, 300), shape(0)}, 0, 26},
        {"content bounded by the list", {shape(LV_CONTENTWIDTH, 0, 0, -1, 5000), shape(0)}, 0, 400 - 20 - 6 - 6},
        {"an empty content column is at least 1", {shape(LV_CONTENTWIDTH, 0, 0, -1, 0), shape(0)}, 0, 1},
        {"a weight with nothing left gives 2b + 4", {shape(LV_WEIGHT, 50), shape(LV_WIDTH, 0, 1000)}, 0, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(columnSize(c.columns, c.column, g), c.size) << c.what;

    // The right edge: a column starting near it is cut to what is left.
    std::vector<ColumnShape> edge{shape(LV_WIDTH, 0, 100), shape(0)};
    edge[0].x = 300;
    EXPECT_EQ(columnSize(edge, 0, g), 400 - 20 - 3 - 4 - 300);
    EXPECT_EQ(columnSize(edge, 0, g, true), 130) << "the edge clamp can be left out";
    edge[0].x = 399;
    EXPECT_EQ(columnSize(edge, 0, g), 1);
}

/* ---- the row model without a display ---- */

class ListModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        column_spec specs[3];
        for (column_spec &s : specs)
            s.flags = LV_SELECTABLE;
        list.Columns(3, specs);
        list.ShowSelected();
    }
    multilistview list;
};

TEST_F(ListModel, AddsRowsWhereAskedAndAppendsForMissingRows)
{
    fill(list, 3);
    const char *x[] = {"x", "", ""};
    struct Case {
        int before;
        const char *result;
    } cases[] = {{1, "xabc"}, {3, "abxc"}, {0, "abcx"}, {4, "abcx"}, {99, "abcx"}, {-5, "abcx"}};
    for (const Case &c : cases) {
        list.RemoveAll();
        fill(list, 3);
        list.AddBefore(c.before, x, const_cast<char *>("x"));
        EXPECT_EQ(order(list), c.result) << "before " << c.before;
    }
    list.AddAtBegin(x, const_cast<char *>("y"));
    EXPECT_EQ(order(list), "yabcx");
    list.AddAtEnd(x);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.GetData(6), nullptr) << "the forms without data pass null";
}

TEST_F(ListModel, ReplaceKeepsFlagsDataAndSelection)
{
    fill(list, 3);
    list.MarkItem(2);
    list.Selected(2);
    list.Replace(2, 0, "z");
    EXPECT_EQ(list.IsMarked(2), -1);
    EXPECT_STREQ(static_cast<const char *>(list.GetData(2)), "b");
    EXPECT_EQ(list.Selected(), 2) << "the selection moved to the new record";
    list.Replace(2, 3, "out of range");
    list.Replace(2, -1, "out of range");
    list.Replace(9, 0, "missing row");
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(ListModel, MarksAndMissingRows)
{
    fill(list, 5);
    EXPECT_EQ(list.FindNextMarked(0), 0);
    list.MarkItem(2);
    list.MarkItem(4);
    EXPECT_EQ(list.IsMarked(2), -1);
    EXPECT_EQ(list.IsMarked(3), 0);
    EXPECT_EQ(list.FindNextMarked(0), 2);
    EXPECT_EQ(list.FindNextMarked(2), 4);
    EXPECT_EQ(list.FindNextMarked(4), 0);
    EXPECT_EQ(list.FindNextMarked(9), 0) << "a missing start row";
    list.UnmarkItem(2);
    EXPECT_EQ(marks(list), "...x.");
    EXPECT_EQ(list.IsMarked(0), 0);
    EXPECT_EQ(list.IsMarked(6), 0);
    EXPECT_EQ(list.GetData(0), nullptr);
    EXPECT_EQ(list.GetData(6), nullptr);
    list.ChangeData(6, const_cast<char *>("z"));
    list.ChangeData(1, const_cast<char *>("z"));
    EXPECT_EQ(order(list), "zbcde");
}

TEST_F(ListModel, MoveLineTakesTheRowWithItsFlagsAndData)
{
    struct Case {
        int from, to;
        const char *result;
    } cases[] = {{3, 1, "cabde"}, {1, 3, "bcade"}, {2, 2, "abcde"}, {5, 99, "abcde"}, {1, 99, "bcdea"}, {9, 1, "abcde"}};
    for (const Case &c : cases) {
        list.RemoveAll();
        fill(list, 5);
        list.MarkItem(c.from);
        list.MoveLine(c.from, c.to);
        EXPECT_EQ(order(list), c.result) << c.from << " to " << c.to;
        if (c.from <= 5) {
            EXPECT_EQ(list.IsMarked(list.FindNextMarked(0)), -1);
        }
    }
}

TEST_F(ListModel, RemovesRangesAndStopsAtTheEnd)
{
    fill(list, 6);
    list.Remove(2, 3);
    EXPECT_EQ(order(list), "adef");
    list.Remove(3, 100);
    EXPECT_EQ(order(list), "ad");
    list.Remove(7);
    list.Remove(0);
    EXPECT_EQ(order(list), "ad");
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Selected(), 0);
}

TEST_F(ListModel, LockedRowsAreSkippedBySelectionAndLockingDropsIt)
{
    struct Case {
        int from, ask;
        std::vector<int> locked;
        int result;
    } cases[] = {
        {2, 5, {5}, 6},         // moving down: towards higher rows
        {7, 5, {5}, 4},         // moving up: towards lower rows
        {2, 5, {5, 6, 7, 8}, 2},  // runs off the end: stays
        {2, 99, {}, 8},         // clamped to the count
        {2, -3, {}, 0},
    };
    for (const Case &c : cases) {
        list.RemoveAll();
        fill(list, 8);
        list.Selected(c.from);
        for (int r : c.locked)
            list.LockItem(r);
        list.Selected(c.ask);
        EXPECT_EQ(list.Selected(), c.result) << c.from << " -> " << c.ask;
    }
    list.RemoveAll();
    fill(list, 4);
    list.Selected(3);
    list.LockItem(3);
    EXPECT_EQ(list.Selected(), 0) << "locking the selected row drops the selection";
}

TEST_F(ListModel, TheReportedRowFollowsItsRow)
{
    multilistview normal;
    fill(normal, 5);
    normal.Selected(3);
    normal.Selected(0);
    EXPECT_EQ(normal.Selected(), 3) << "normal mode reports the last selected row";
    normal.MoveLine(1, 99);
    EXPECT_EQ(normal.Selected(), 2) << "a row moved from above: the same row, renumbered";
    lv_moveUp(&normal);
    lv_moveUp(&normal);
    EXPECT_EQ(order(normal), "cbdea") << "moving up twice moves the same row twice";
    normal.Remove(1);
    EXPECT_EQ(normal.Selected(), 0) << "its row removed: nothing is reported";
}

TEST_F(ListModel, MoveFunctionsMoveMarkedBlocksOrTheSelection)
{
    struct Case {
        std::vector<int> marked;
        int selected;
        bool up;
        const char *result;
    } cases[] = {
        {{2, 3}, 0, true, "bcade"},
        {{1, 3}, 0, true, "abcde"},     // the first row marked: nothing moves
        {{}, 3, true, "acbde"},
        {{}, 1, true, "abcde"},
        {{3, 4}, 0, false, "abecd"},
        {{2, 5}, 0, false, "abcde"},    // the last row marked: nothing moves
        {{}, 4, false, "abced"},
        {{}, 5, false, "abcde"},
        {{}, 0, false, "abcde"},
    };
    for (const Case &c : cases) {
        list.RemoveAll();
        fill(list, 5);
        for (int r : c.marked)
            list.MarkItem(r);
        list.Selected(c.selected);
        if (c.up)
            lv_moveUp(&list);
        else
            lv_moveDown(&list);
        EXPECT_EQ(order(list), c.result) << (c.up ? "up" : "down");
    }
}

namespace {

std::vector<std::string> called;

void record(void *data) { called.push_back(data ? static_cast<const char *>(data) : "null"); }

struct Recorder : callable {
    std::vector<std::string> seen;
    void take(void *data, void *second)
    {
        seen.push_back(std::string(data ? static_cast<const char *>(data) : "null") + (second ? "!" : ""));
    }
};

}  // namespace

TEST_F(ListModel, RemoveAndForMarkedHandEachRowsData)
{
    fill(list, 5);
    list.MarkItem(2);
    list.MarkItem(4);
    called.clear();
    lv_forMarked(&list, nullptr, record);
    EXPECT_EQ(called, (std::vector<std::string>{"b", "d"}));
    called.clear();
    lv_remove(&list, nullptr, record);
    EXPECT_EQ(called, (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(order(list), "ace");

    called.clear();
    lv_remove(&list, nullptr, record);
    EXPECT_EQ(called, std::vector<std::string>{"null"}) << "nothing marked or selected: once with null";
    lv_remove(&list, nullptr, static_cast<void (*)(void *)>(nullptr));

    Recorder r;
    list.Selected(2);
    lv_forMarked(&list, &r, static_cast<void (callable::*)(void *, void *)>(&Recorder::take));
    lv_remove(&list, &r, static_cast<void (callable::*)(void *, void *)>(&Recorder::take));
    EXPECT_EQ(r.seen, (std::vector<std::string>{"c", "c"}));
    EXPECT_EQ(order(list), "ae");
    lv_remove(&list, &r, nullptr);
}

TEST_F(ListModel, ColumnConfigureIgnoresColumnsOutsideTheList)
{
    column_spec spec;
    spec.flags = LV_WIDTH | LV_NAME;
    spec.width = 10;
    list.ColumnConfigure(0, &spec);
    list.ColumnConfigure(4, &spec);
    list.ColumnConfigure(1, nullptr);
    fill(list, 2);
    EXPECT_EQ(list.Count(), 2);
}
