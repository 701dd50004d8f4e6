/* The multi-column list: the column widths as a table, the row model and
 * the functions on marked rows without a display; then on the private
 * server, through real pointer and key input: rows, titles and colours read
 * back from the server, scrolling by keys, scroll bar and copying, the
 * selection modes, marking, type-ahead, column dragging with its stored
 * width, draw hooks, and rows changed while shown, marked or dragged. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/callable.h>
#include "core/dlist_internal.h"
#include <ketrel/ketrel_config.h>
#include "lists/multilistview_p.h"
#include <ketrel/multilistview.h>
#include <ketrel/resource.h>

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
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

// Appends n rows of three texts, each the letter of its index and the next two, with the first
// letter as data: row 1 reads "a", "b", "c" with data "a", and row 11 wraps back to "a". The data
// points at static literals, so order() can read it at any time.
void fill(multilistview &list, int n)
{
    // The index runs from 0, so with n = 3 the rows get data "a", "b" and "c", in that order,
    // after any rows already there.
    for (int i = 0; i < n; ++i) {
        const char *row[] = {kNames[i % 10], kNames[(i + 1) % 10], kNames[(i + 2) % 10]};
        list.AddAtEnd(row, const_cast<char *>(kNames[i % 10]));
    }
}

// The rows in list order by their data.
std::string order(multilistview &list)
{
    // One character per row, from row 1 to Count(), so "abc" means rows 1 to 3 hold the data "a",
    // "b" and "c"; a row without data shows as "-".
    std::string s;
    for (int r = 1; r <= list.Count(); ++r)
        s += list.GetData(r) ? static_cast<const char *>(list.GetData(r)) : "-";
    return s;
}

// One character per row: 'x' where IsMarked() is nonzero, '.' elsewhere, so "...x." means only row
// 4 of five is marked.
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
    // Builds a column shape. userwidth -1 stands for no width set by the user, since a user width
    // of 0 is a case of its own below; weight, width and content default to 0.
    auto shape = [](int flags, int weight = 0, int width = 0, int user = -1, int content = 0) {
        ColumnShape s;
        s.flags = flags;
        s.weight = weight;
        s.width = width;
        s.userwidth = user;
        s.contentwidth = content;
        return s;
    };
    // Each case names the columns, the index of the one asked for (from 0) and the width expected
    // under the geometry g.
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
        {"huge weights and widths do not overflow",
         {shape(LV_WEIGHT, 2000000000), shape(LV_WIDTH, 0, 2000000000), shape(LV_WIDTH, 0, 2000000000)}, 0, 10},
    };
    // Worked numbers for the cases: one plain column of three gets 370 * 33 / 100 = 122. A fixed
    // width of 100 tenths is 13 * 100 / 10 = 130, leaving 400 - 130 - 30 = 240 for the weights, so
    // 72 and 168. A resizable fixed column loses 6 for its scale button: 124. Content of 300 under
    // weight 10 is cut to 370 * 10 / 100 = 37. A weight that finds nothing left, or sums that
    // would overflow, falls back to 2b + 4 = 10.
    for (const Case &c : cases)
        EXPECT_EQ(columnSize(c.columns, c.column, g), c.size) << c.what;

    // The right edge: a column starting near it is cut to what is left.
    std::vector<ColumnShape> edge{shape(LV_WIDTH, 0, 100), shape(0)};
    // A column of 130 starting at x 300 has only 400 - 20 - 3 - 4 - 300 = 73 pixels before the
    // right edge.
    edge[0].x = 300;
    EXPECT_EQ(columnSize(edge, 0, g), 400 - 20 - 3 - 4 - 300);
    // The fourth argument, true, skips the edge clamp and gives the plain width of 130.
    EXPECT_EQ(columnSize(edge, 0, g, true), 130) << "the edge clamp can be left out";
    // At x 399 the room left is negative, yet the width never goes below 1.
    edge[0].x = 399;
    EXPECT_EQ(columnSize(edge, 0, g), 1);
}

/* ---- the row model without a display ---- */

class ListModel : public ::testing::Test {
protected:
    // A list with no display: three selectable columns in show-selected mode, where Selected(0)
    // clears the selection, as the -3 case below relies on.
    void SetUp() override
    {
        column_spec specs[3];
        for (column_spec &s : specs)
            s.flags = LV_SELECTABLE;
        // The columns go in before any row, so every row of these tests is built with three texts.
        list.Columns(3, specs);
        list.ShowSelected();
    }
    // Never created, so every test on this fixture runs without windows.
    multilistview list;
};

// AddBefore puts the row before an existing row; a row number of 0, Count() + 1 or anything
// outside the list appends instead.
TEST_F(ListModel, AddsRowsWhereAskedAndAppendsForMissingRows)
{
    // Filled once so the AddAtBegin after the loop finds the rows of the last case.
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
    // AddAtBegin with data goes before row 1, so "y" leads the five rows.
    list.AddAtBegin(x, const_cast<char *>("y"));
    EXPECT_EQ(order(list), "yabcx");
    list.AddAtEnd(x);
    EXPECT_EQ(list.Count(), 6);
    // The sixth row came from AddAtEnd without data, so its data is null.
    EXPECT_EQ(list.GetData(6), nullptr) << "the forms without data pass null";
}

// The row's name is the text of the first column configured as the name
// column, whichever way the columns were configured, and follows a new set
// of columns; a replaced row takes its name from the new texts.
TEST(ListNames, TheFirstNameColumnNamesEveryRowBuiltAfterIt)
{
    // Reads the row's name from the private part of the list; "(none)" stands for a missing row as
    // well as a row whose name is null.
    auto nameOf = [](multilistview &l, int row) {
        const lvnode *n = static_cast<const lvnode *>(pmultilistview::of(&l)->row(row));
        return n && n->name ? std::string(n->name) : std::string("(none)");
    };
    const char *t[] = {"zero", "one", "two"};
    multilistview l;
    column_spec specs[3];
    // Default column specs configure no name column, so row 1 is built without a name.
    l.Columns(3, specs);
    l.AddAtEnd(t);
    EXPECT_EQ(nameOf(l, 1), "(none)");
    column_spec name;
    name.flags = LV_NAME;
    // ColumnConfigure numbers its columns from 1: column 3 holds the text "two".
    l.ColumnConfigure(3, &name);
    l.AddAtEnd(t);
    // Row 2 was built after column 3 became a name column.
    EXPECT_EQ(nameOf(l, 2), "two");
    // Now columns 2 and 3 are both name columns; the lower one, holding "one", names the rows
    // built from here on.
    l.ColumnConfigure(2, &name);
    l.ColumnConfigure(3, &name);
    // Inserted as row 1, so the row built first is now row 2 and the row named "two" row 3.
    l.AddBefore(1, t);
    EXPECT_EQ(nameOf(l, 1), "one") << "the first of two name columns";
    const char *r[] = {"ZERO", "ONE", "TWO"};
    // Replacing every text renames the row from the new texts: "ONE" is in column 2.
    l.Replace(1, r);
    EXPECT_EQ(nameOf(l, 1), "ONE");
    // Replace(row, column, text) numbers its column from 0, so 1 is the second column, the name
    // column; the name follows the single new text.
    l.Replace(1, 1, "Won");
    EXPECT_EQ(nameOf(l, 1), "Won");
    // Row 2 is the first row added, built before any name column was configured.
    EXPECT_EQ(nameOf(l, 2), "(none)") << "rows built before keep their name";
    column_spec fresh[2];
    fresh[0].flags = LV_NAME;
    // A new set of columns drops the name columns of the old set; here column 1 of two names the
    // rows.
    l.Columns(2, fresh);
    l.AddAtEnd(t);
    EXPECT_EQ(nameOf(l, 4), "zero") << "a new set of columns names the rows anew";
    // specs still holds three default entries, of which two are used; none of them is a name
    // column.
    l.Columns(2, specs);
    l.AddAtEnd(t);
    EXPECT_EQ(nameOf(l, 5), "(none)");
    // Column 9 lies outside a list of two columns, so it is ignored and the next row gets no name.
    l.ColumnConfigure(9, &name);
    l.AddAtEnd(t);
    EXPECT_EQ(nameOf(l, 6), "(none)") << "a column outside the list names nothing";
}

// A row is one piece of the store: its record, then its text pointers,
// then its texts, each piece cut right after the one before; appending,
// however asked for, looks for no row.
TEST_F(ListModel, AppendedRowsAreOnePieceEachAndWalkNoRows)
{
    // Texts of 5, 3 and 5 bytes with their terminators; the piece size below adds these to the
    // record and three text pointers.
    const char *t[] = {"name", "12", "kind"};
    // Each piece is preceded by the 8 bytes of its slot's record and takes
    // a whole number of 8-byte steps.
    const size_t piece = (8 + sizeof(lvnode) + 3 * sizeof(char *) + 5 + 3 + 5 + 7) / 8 * 8;
    // Snapshot of the global walk counter: appending in any of the three forms below must leave it
    // unchanged.
    const unsigned long walked = kt_internal::walkSteps;
    // Each form of appending runs 100 times, taking turns.
    constexpr int kRows = 300;
    for (int i = 0; i < kRows; ++i) {
        // AddAtEnd, AddBefore(Count() + 1) and AddBefore(0) all append; data i + 1 makes the rows
        // read 1 to 300 in list order.
        if (i % 3 == 0)
            list.AddAtEnd(t, reinterpret_cast<void *>(static_cast<intptr_t>(i + 1)));
        else if (i % 3 == 1)
            list.AddBefore(list.Count() + 1, t, reinterpret_cast<void *>(static_cast<intptr_t>(i + 1)));
        else
            list.AddBefore(0, t, reinterpret_cast<void *>(static_cast<intptr_t>(i + 1)));
    }
    // No row was walked to find the end of the list.
    EXPECT_EQ(kt_internal::walkSteps, walked);
    ASSERT_EQ(list.Count(), kRows);
    int adjacent = 0, nr = 0;
    const lvnode *before = nullptr;
    // Walks the rows from the head until the node whose next pointer is null, which is not a row.
    for (node *n = pmultilistview::of(&list)->rows.head; n->next; n = n->next) {
        const lvnode *r = static_cast<const lvnode *>(n);
        ++nr;
        // The rows stand in the order of their data, so every appending form put its row last.
        EXPECT_EQ(r->data, reinterpret_cast<void *>(static_cast<intptr_t>(nr)));
        // A new row is neither marked nor locked.
        EXPECT_EQ(r->marked, 0);
        EXPECT_EQ(r->locked, 0u);
        ASSERT_EQ(r->ntexts, 3);
        const char *base = reinterpret_cast<const char *>(r);
        // The text pointer array starts right after the row's record.
        EXPECT_EQ(reinterpret_cast<const char *>(r->texts), base + sizeof(lvnode));
        // The texts start right after the three pointers and follow each other, each after the
        // previous one's terminating nul.
        const char *at = reinterpret_cast<const char *>(r->texts + 3);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(r->texts[c], at);
            EXPECT_STREQ(r->texts[c], t[c]);
            at += strlen(t[c]) + 1;
        }
        // Counts rows whose record starts exactly one piece after the previous row's record.
        if (before && reinterpret_cast<const char *>(before) + piece == base)
            ++adjacent;
        before = r;
    }
    // A few pieces start a new block; every other follows the one before.
    EXPECT_GE(adjacent, kRows - 8);
}

// Replacing a single text keeps the row's mark, data and selection.
TEST_F(ListModel, ReplaceKeepsFlagsDataAndSelection)
{
    fill(list, 3);
    // IsMarked() reports -1 for a marked row, as the checks below read it.
    list.MarkItem(2);
    list.Selected(2);
    // Column index 0 is the first text.
    list.Replace(2, 0, "z");
    EXPECT_EQ(list.IsMarked(2), -1);
    EXPECT_STREQ(static_cast<const char *>(list.GetData(2)), "b");
    // The selection stays on row 2 after its text was replaced.
    EXPECT_EQ(list.Selected(), 2) << "the selection moved to the new record";
    // Column 3 and column -1 fall outside the three columns (0 to 2), and row 9 is missing: none
    // of these changes anything.
    list.Replace(2, 3, "out of range");
    list.Replace(2, -1, "out of range");
    list.Replace(9, 0, "missing row");
    EXPECT_EQ(list.Count(), 3);
}

// FindNextMarked(r) looks for the first marked row after r and returns 0 when there is none.
TEST_F(ListModel, MarksAndMissingRows)
{
    fill(list, 5);
    // Start 0 looks from before row 1; nothing is marked yet.
    EXPECT_EQ(list.FindNextMarked(0), 0);
    list.MarkItem(2);
    list.MarkItem(4);
    EXPECT_EQ(list.IsMarked(2), -1);
    EXPECT_EQ(list.IsMarked(3), 0);
    EXPECT_EQ(list.FindNextMarked(0), 2);
    EXPECT_EQ(list.FindNextMarked(2), 4);
    // Nothing is marked after row 4: the answer is 0.
    EXPECT_EQ(list.FindNextMarked(4), 0);
    EXPECT_EQ(list.FindNextMarked(9), 0) << "a missing start row";
    list.UnmarkItem(2);
    EXPECT_EQ(marks(list), "...x.");
    // Row numbers 0 and 6 lie outside five rows: not marked and no data.
    EXPECT_EQ(list.IsMarked(0), 0);
    EXPECT_EQ(list.IsMarked(6), 0);
    EXPECT_EQ(list.GetData(0), nullptr);
    EXPECT_EQ(list.GetData(6), nullptr);
    // ChangeData on row 6 of five changes nothing; row 1's data becomes "z".
    list.ChangeData(6, const_cast<char *>("z"));
    list.ChangeData(1, const_cast<char *>("z"));
    EXPECT_EQ(order(list), "zbcde");
}

// MoveLine(from, to) takes the row out and puts it at position to; a to past the end puts it last,
// and a missing from row moves nothing.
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
        // The row marked before the move is still marked after it: the first marked row reads -1.
        if (c.from <= 5) {
            EXPECT_EQ(list.IsMarked(list.FindNextMarked(0)), -1);
        }
    }
}

// Remove(from, to) removes rows from to to, both included; a to past the end stops at the last
// row.
TEST_F(ListModel, RemovesRangesAndStopsAtTheEnd)
{
    fill(list, 6);
    // Rows 2 and 3, "b" and "c", go.
    list.Remove(2, 3);
    EXPECT_EQ(order(list), "adef");
    list.Remove(3, 100);
    EXPECT_EQ(order(list), "ad");
    // Row 7 of two rows and row 0 are both missing, so nothing goes.
    list.Remove(7);
    list.Remove(0);
    EXPECT_EQ(order(list), "ad");
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
    // Removing all rows also drops the selection.
    EXPECT_EQ(list.Selected(), 0);
}

// Selecting a locked row moves on in the direction of travel from the row selected before, to the
// next row that is not locked.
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
    // Each case starts from eight fresh, unlocked rows.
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
    // LockItem on the selected row sets the selection to 0.
    EXPECT_EQ(list.Selected(), 0) << "locking the selected row drops the selection";
}

TEST_F(ListModel, TheReportedRowFollowsItsRow)
{
    // A list in normal mode, unlike the fixture's show-selected list.
    multilistview normal;
    fill(normal, 5);
    normal.Selected(3);
    // In normal mode Selected(0) does not clear: the last selected row stays reported.
    normal.Selected(0);
    EXPECT_EQ(normal.Selected(), 3) << "normal mode reports the last selected row";
    // Row 1 goes to the end, so "c" is now row 2 and is reported as 2.
    normal.MoveLine(1, 99);
    EXPECT_EQ(normal.Selected(), 2) << "a row moved from above: the same row, renumbered";
    // The list reads "bcdea" with "c" selected: the first move takes it to the top, the second
    // finds it at row 1, where it stays.
    lv_moveUp(&normal);
    lv_moveUp(&normal);
    EXPECT_EQ(order(normal), "cbdea") << "moving up twice moves the same row twice";
    normal.Remove(1);
    // The removed row 1 was the selected "c".
    EXPECT_EQ(normal.Selected(), 0) << "its row removed: nothing is reported";
}

// lv_moveUp and lv_moveDown move every marked row by one; with nothing marked they move the
// selected row; nothing moves when a marked block already touches the end it would move towards.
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

// Data strings handed to record(), in the order of the calls.
std::vector<std::string> called;

// A null data pointer is recorded as "null".
void record(void *data) { called.push_back(data ? static_cast<const char *>(data) : "null"); }

// The member-function form of the callbacks; "!" is appended when the second argument is not null,
// and every expectation here has it null.
struct Recorder : callable {
    std::vector<std::string> seen;
    void take(void *data, void *second)
    {
        seen.push_back(std::string(data ? static_cast<const char *>(data) : "null") + (second ? "!" : ""));
    }
};

}  // namespace

// lv_forMarked hands on the data of each marked row and keeps the rows; lv_remove hands on and
// removes them.
TEST_F(ListModel, RemoveAndForMarkedHandEachRowsData)
{
    fill(list, 5);
    list.MarkItem(2);
    list.MarkItem(4);
    called.clear();
    // A null object with a plain function pointer selects the function form.
    lv_forMarked(&list, nullptr, record);
    EXPECT_EQ(called, (std::vector<std::string>{"b", "d"}));
    called.clear();
    lv_remove(&list, nullptr, record);
    EXPECT_EQ(called, (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(order(list), "ace");

    called.clear();
    lv_remove(&list, nullptr, record);
    // With nothing marked and nothing selected, lv_remove calls the callback once, with null.
    EXPECT_EQ(called, std::vector<std::string>{"null"}) << "nothing marked or selected: once with null";
    // A null function pointer is accepted and removes nothing here.
    lv_remove(&list, nullptr, static_cast<void (*)(void *)>(nullptr));

    Recorder r;
    // The list now reads "ace": row 2 is "c", which both functions use as nothing is marked.
    list.Selected(2);
    lv_forMarked(&list, &r, static_cast<void (callable::*)(void *, void *)>(&Recorder::take));
    lv_remove(&list, &r, static_cast<void (callable::*)(void *, void *)>(&Recorder::take));
    // Each call handed "c" once: lv_forMarked kept it, and lv_remove then took it.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"c", "c"}));
    EXPECT_EQ(order(list), "ae");
    // A null member pointer with an object is accepted as well.
    lv_remove(&list, &r, nullptr);
}

namespace {

// A callback of lv_remove or lv_forMarked that records the data it is handed
// and then may change the list it is called for.
using Change = std::function<void(multilistview &)>;
// The list recordAndChange changes; set before each run.
multilistview *calledFor;
// Compared with the letter just recorded; an empty string matches no data.
std::string changeOn;       // the data at which it changes the list
Change change;

// Records the data, then runs the change when that data is the one named by changeOn.
void recordAndChange(void *data)
{
    record(data);
    if (change && called.back() == changeOn)
        change(*calledFor);
}

// Splits "bdf" into {"b", "d", "f"} for comparison with called.
std::vector<std::string> letters(const std::string &s)
{
    std::vector<std::string> out;
    for (char c : s)
        out.push_back(std::string(1, c));
    return out;
}

}  // namespace

// The rows lv_remove and lv_forMarked hand on, in their order, and the rows
// left, also when the callback changes the list: lv_remove takes the first
// marked row again after every call, lv_forMarked the next one after the
// row it called for.
TEST_F(ListModel, RemoveAndForMarkedTakeTheMarkedRowsInTurnWhateverTheCallbackDoes)
{
    // Cases, traced: with 2, 4 and 6 marked and row 1 marked when "d" is handed, lv_remove hands
    // b, d, then a, then f, as it looks for the first marked row again after each call. When "b"
    // is handed and row 3 unmarked, "d" stays: "b" is already gone at that point, so row 3 is "d".
    // For lv_forMarked, a row marked before the current one is passed over and one marked after it
    // is taken.
    calledFor = &list;
    // Marks row 1 of the list the callback is called for.
    const Change markFirst = [](multilistview &l) { l.MarkItem(1); };
    struct Case {
        const char *what;
        bool remove;            // lv_remove, else lv_forMarked
        std::vector<int> marked;
        int selected;
        const char *on;         // the callback changes the list when handed this
        Change change;
        const char *handed;     // the data handed on, in order
        const char *left;       // the rows left
    } cases[] = {
        {"every second row", true, {2, 4, 6, 8, 10}, 0, "", nullptr, "bdfhj", "acegi"},
        {"a block and the last row", true, {1, 2, 3, 10}, 5, "", nullptr, "abcj", "defghi"},
        {"no marks: the selected row", true, {}, 3, "", nullptr, "c", "abdefghij"},
        {"a row marked before the next", true, {2, 4, 6}, 0, "d", markFirst, "bdaf", "ceghij"},
        {"the row before removed", true, {2, 3, 5}, 0, "b", [](multilistview &l) { l.Remove(1); }, "bce", "dfghij"},
        {"a later row unmarked", true, {2, 4, 6}, 0, "b", [](multilistview &l) { l.UnmarkItem(3); }, "bf",
         "acdeghij"},
        {"a marked row added first", true, {5}, 0, "e",
         [](multilistview &l) {
             // Gives the new row data "z", which is recorded when lv_remove hands it on.
             const char *texts[] = {"z", "", ""};
             l.AddAtBegin(texts, const_cast<char *>("z"));
             l.MarkItem(1);
         },
         "ez", "abcdfghij"},
        {"no marks: a row marked after the selected one goes", true, {}, 3, "c", markFirst, "ca", "bdefghij"},
        {"every second row", false, {2, 4, 6, 8, 10}, 0, "", nullptr, "bdfhj", "abcdefghij"},
        {"no marks: the selected row", false, {}, 3, "", nullptr, "c", "abcdefghij"},
        {"a row marked before is passed", false, {2, 4}, 0, "b", markFirst, "bd", "abcdefghij"},
        {"a row marked after is taken", false, {2}, 0, "b", [](multilistview &l) { l.MarkItem(5); }, "be",
         "abcdefghij"},
    };
    // Each case starts from ten fresh rows with its own marks and selection.
    for (const Case &c : cases) {
        list.RemoveAll();
        fill(list, 10);
        for (int r : c.marked)
            list.MarkItem(r);
        list.Selected(c.selected);
        called.clear();
        // Global state read by recordAndChange during the run.
        changeOn = c.on;
        change = c.change;
        if (c.remove)
            lv_remove(&list, nullptr, recordAndChange);
        else
            lv_forMarked(&list, nullptr, recordAndChange);
        EXPECT_EQ(called, letters(c.handed)) << c.what;
        EXPECT_EQ(order(list), c.left) << c.what;
        if (c.remove) {
            // lv_remove takes every marked row, including rows marked by the callback.
            EXPECT_EQ(list.FindNextMarked(0), 0) << c.what << ": no row stays marked";
        }
    }
    // Cleared so no later call of recordAndChange runs this test's changes.
    change = nullptr;
}

// The functions on the marked rows walk the list about once, however many
// rows are marked: with every second row marked, the rows walked per row of
// the list are the same for 1,000 rows and for 10,000.
TEST(MarkedRows, EachFunctionWalksTheRowsAboutOnce)
{
    // Each run has rows 2, 4, ... marked, about half the list; steps for 10,000 rows may be ten
    // times those for 1,000 plus 100, a bound that a walk from the start for every marked row
    // would exceed.
    struct Case {
        const char *what;
        std::function<void(multilistview *)> run;
    } cases[] = {
        {"lv_remove", [](multilistview *l) { lv_remove(l, nullptr, static_cast<void (*)(void *)>(nullptr)); }},
        {"lv_forMarked", [](multilistview *l) { lv_forMarked(l, nullptr, static_cast<void (*)(void *)>(nullptr)); }},
        {"lv_moveUp", [](multilistview *l) { lv_moveUp(l); }},
        {"lv_moveDown", [](multilistview *l) { lv_moveDown(l); }},
    };
    // Every function runs on a fresh list of 1,000 rows and then of 10,000.
    for (const Case &c : cases) {
        unsigned long steps[2];
        int n = 0;
        for (int rows : {1000, 10000}) {
            multilistview list;
            // Default column specs: these lists are never drawn.
            column_spec specs[3];
            list.Columns(3, specs);
            fill(list, rows);
            for (int r = 2; r < rows; r += 2)
                list.MarkItem(r);
            // Reset just before the run, so filling and marking are not counted.
            kt_internal::walkSteps = 0;
            c.run(&list);
            steps[n++] = kt_internal::walkSteps;
        }
        EXPECT_LE(steps[1], steps[0] * 10 + 100)
            << c.what << ": " << steps[0] << " rows walked for 1,000, " << steps[1] << " for 10,000";
    }
}

// ColumnConfigure numbers columns from 1: 0 and 4 lie outside three columns, and a null spec is
// ignored.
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

/* ---- where the rows live ---- */

namespace {

// A list beside the rows it should hold: every change goes to both, and
// same() compares every text and data pointer, so that a row whose space
// was handed out twice, or went with a block still in use, shows.
struct MirroredList {
    // The list under test; texts and data mirror each of its rows in order.
    multilistview list;
    std::vector<std::array<std::string, 3>> texts;
    std::vector<void *> data;
    // Counts rows ever made, giving each a distinct data value and name.
    long made = 0;

    // Three columns with default specs.
    MirroredList()
    {
        column_spec specs[3];
        list.Columns(3, specs);
    }
    // The list's private row store, whose held blocks and bytes the cases read.
    const kt_internal::RowStore &store() { return pmultilistview::of(&list)->store; }
    // The number of rows the list should hold.
    int count() const { return static_cast<int>(texts.size()); }

    // A row before row `at` (none: at the end) whose texts take `length`
    // bytes and more; rows of one length take the same space.
    void add(int at, size_t length)
    {
        ++made;
        char name[32], third[16];
        // Always "row " and eight digits, so the first text has the same length in every row.
        snprintf(name, sizeof name, "row %08ld", made);
        // Always three digits, 0 to 999, so the row's size depends on length alone.
        snprintf(third, sizeof third, "%03ld", made * 7919 % 1000);
        // The second text is length copies of a letter that changes with the row, so rows of one
        // length differ in content.
        const std::array<std::string, 3> row{name, std::string(length, static_cast<char>('a' + made % 26)), third};
        const char *t[] = {row[0].c_str(), row[1].c_str(), row[2].c_str()};
        // Data is the row's serial number, never 0, so no row's data is null.
        void *d = reinterpret_cast<void *>(made);
        list.AddBefore(at, t, d);
        // Mirrors AddBefore: a row number from 1 to count() inserts before that row, anything else
        // appends.
        const size_t i = at >= 1 && at <= count() ? static_cast<size_t>(at - 1) : texts.size();
        texts.insert(texts.begin() + static_cast<long>(i), row);
        data.insert(data.begin() + static_cast<long>(i), d);
    }
    void addMany(int n, size_t length)
    {
        for (int i = 0; i < n; ++i)
            add(0, length);
    }
    // Removes from the list, then mirrors the same range with to cut at the end; a from outside
    // the rows mirrors nothing.
    void remove(int from, int to)
    {
        list.Remove(from, to);
        to = std::min(to, count());
        if (from >= 1 && from <= to) {
            texts.erase(texts.begin() + (from - 1), texts.begin() + to);
            data.erase(data.begin() + (from - 1), data.begin() + to);
        }
    }
    // Column numbered from 0, as in Replace(row, column, text); the new text is length copies of a
    // capital letter.
    void replace(int row, int column, size_t length)
    {
        const std::string text(length, static_cast<char>('A' + row % 26));
        list.Replace(row, column, text.c_str());
        texts[static_cast<size_t>(row - 1)][static_cast<size_t>(column)] = text;
    }
    void removeAll()
    {
        list.RemoveAll();
        texts.clear();
        data.clear();
    }
    // Compares the count, then walks every row comparing its data and all three texts with the
    // mirror.
    bool same()
    {
        if (list.Count() != count())
            return false;
        size_t i = 0;
        for (node *n = pmultilistview::of(&list)->rows.head; n->next; n = n->next, ++i) {
            const lvnode *r = static_cast<const lvnode *>(n);
            if (r->data != data[i] || r->ntexts != 3)
                return false;
            for (size_t c = 0; c < 3; ++c)
                if (texts[i][c] != r->texts[c])
                    return false;
        }
        // Also false if the walk met fewer rows than the mirror holds.
        return i == texts.size();
    }
};

}  // namespace

TEST(RowStore, RowsKeepTheirTextsAndDataWhileTheirSpaceIsReusedAndBlocksGoBack)
{
    // Slack in the bound of the case that gives blocks back: two times 64 KiB.
    constexpr size_t kLargest = 64 * 1024;
    struct Case {
        const char *what;
        std::function<void(MirroredList &)> steps;
    } cases[] = {
        {"a list cleared holds nothing, and fills again",
         [](MirroredList &m) {
             // 3,000 rows with a second text of 10 letters.
             m.addMany(3000, 10);
             m.removeAll();
             // Clearing the list gives back every block.
             EXPECT_EQ(m.store().blocksHeld(), 0);
             EXPECT_EQ(m.store().bytesHeld(), 0u);
             m.addMany(3000, 30);
         }},
        {"rows taken from the middle leave space that as many rows of their size take",
         [](MirroredList &m) {
             // The rows removed from the middle left space; 1,000 rows of the same size added
             // there must fit in it.
             m.addMany(3000, 10);
             const size_t held = m.store().bytesHeld();
             m.remove(1001, 2000);
             for (int i = 0; i < 1000; ++i)
                 m.add(1500, 10);
             // No bytes were added to the store.
             EXPECT_EQ(m.store().bytesHeld(), held);
         }},
        {"every other row removed, then rows of other sizes added among the rest",
         [](MirroredList &m) {
             m.addMany(3000, 10);
             // As count() shrinks by one each time, the loop removes the rows that were 1, 3, 5,
             // ..., leaving 1,500.
             for (int r = 1; r <= m.count(); ++r)
                 m.remove(r, r);
             // New rows go in between the remaining ones; every third has a 50-letter text instead
             // of 10.
             for (int i = 0; i < 1500; ++i)
                 m.add(1 + 2 * i, i % 3 ? 10 : 50);
         }},
        {"blocks whose rows are all gone go back; the rest and their holes serve new rows",
         [kLargest](MirroredList &m) {
             // 6,000 rows, then 5,000 removed from the front.
             m.addMany(6000, 10);
             const size_t held = m.store().bytesHeld();
             m.remove(1, 5000);
             // At most a sixth of the bytes, plus slack, stays held once the blocks whose rows are
             // gone were given back.
             EXPECT_LE(m.store().bytesHeld(), held / 6 + 2 * kLargest);
             m.addMany(4000, 10);
             for (int r = 1; r <= m.count(); r += 3)
                 m.remove(r, r);
             m.addMany(2000, 10);
         }},
        {"rows removed one at a time from the front until none is left",
         [](MirroredList &m) {
             // Rows are removed from the front one by one.
             m.addMany(2000, 10);
             while (m.count())
                 m.remove(1, 1);
             // With no row left, no block is held.
             EXPECT_EQ(m.store().blocksHeld(), 0);
             m.addMany(500, 10);
         }},
        {"a row larger than any slot among small ones has a block of its own",
         [](MirroredList &m) {
             m.addMany(100, 10);
             const int blocks = m.store().blocksHeld();
             // A second text of 5,000 letters is too large for any slot and takes one block more.
             m.add(50, 5000);
             EXPECT_EQ(m.store().blocksHeld(), blocks + 1);
             // Replacing its second text with 9,000 letters still holds one extra block.
             m.replace(50, 1, 9000);
             EXPECT_EQ(m.store().blocksHeld(), blocks + 1);
             // Removing the large row gives its block back.
             m.remove(50, 50);
             EXPECT_EQ(m.store().blocksHeld(), blocks);
         }},
        {"rows replaced over and over reuse the space of the rows they replace",
         [](MirroredList &m) {
             // Ten rows whose third texts are replaced 30,000 times with texts of 1 to 3 letters.
             m.addMany(10, 10);
             for (int i = 0; i < 30000; ++i)
                 m.replace(1 + i % 10, 2, 1 + i % 3);
             // The bytes held stay within 8 KiB, so replaced rows' space is reused.
             EXPECT_LE(m.store().bytesHeld(), 8u * 1024);
         }},
    };
    // Every case gets a fresh list and ends with a full comparison against its mirror.
    for (const Case &c : cases) {
        MirroredList m;
        c.steps(m);
        EXPECT_TRUE(m.same()) << c.what;
        m.removeAll();
    }
}

#ifdef __SANITIZE_ADDRESS__
// Rows share blocks, yet a read past a row's last text, or of a row that
// was removed, is reported as it would be for a heap block of its own.
TEST(RowStoreDeathTest, ReadsPastARowOrOfARemovedRowAreReported)
{
    // Adds three rows with a single text "abc" each and returns the first row's record.
    auto firstRow = [](multilistview &list) {
        const char *t[] = {"abc"};
        for (int i = 0; i < 3; ++i)
            list.AddAtEnd(t);
        return static_cast<lvnode *>(pmultilistview::of(&list)->rows.head);
    };
    // EXPECT_DEATH runs the block in a child process and expects its report to contain the text
    // given.
    EXPECT_DEATH(
        {
            multilistview list;
            lvnode *r = firstRow(list);
            volatile char past = r->texts[0][4];
            (void)past;
        },
        "use-after-poison");
    // The first row is removed, then its text is read through the pointer kept from before.
    EXPECT_DEATH(
        {
            multilistview list;
            lvnode *r = firstRow(list);
            list.Remove(1);
            volatile char removed = r->texts[0][0];
            (void)removed;
        },
        "use-after-poison");
}
#endif

/* ---- on the server ---- */

namespace {

// The ID the list reports through drain() when it calls back.
constexpr int kListId = 42;

// Lists on the server, in a window of 600 by 500.
class ListTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        // Saved so TearDown can put back the defaults that a test changes.
        saved = defaults;
        XResizeWindow(d, window->window(), 600, 500);
        XSync(d, False);
    }
    void TearDown() override
    {
        // The list goes first, then the defaults are put back, then the fixture's own teardown
        // runs.
        list.reset();
        defaults = saved;
        GadgetTest::TearDown();
    }

    // A list of `rows` rows (data "a".."j" repeating) in the columns given
    // (default: three plain selectable columns), placed and drawn.
    multilistview *make(int rows, std::vector<column_spec> specs = {}, void (*setup)(multilistview &) = nullptr,
                        int w = 300, int h = 200)
    {
        // Any list of an earlier make() is destroyed and replaced.
        list = std::make_unique<multilistview>();
        // The name "list" places the list's resources under "demo.main.list", which the backing
        // store resources and stored column widths use.
        list->Name("list");
        // With no specs given, three plain selectable columns.
        if (specs.empty()) {
            specs.resize(3);
            for (column_spec &s : specs)
                s.flags = LV_SELECTABLE;
        }
        list->Columns(static_cast<int>(specs.size()), specs.data());
        // Mode changes such as ShowSelected() or MultiSelect() run before the rows are added.
        if (setup)
            setup(*list);
        fill(*list, rows);
        list->ID(kListId);
        list->GSetLimits();
        place(list.get(), 10, 10, w, h);
        drain();
        // p is the row pitch, ascent plus descent; b the list's border, read once drawn.
        XFontStruct *f = list->gg_font();
        p = f->ascent + f->descent;
        b = list->RealSize();
        return list.get();
    }

    // Window geometry of the list's children: fields, scale buttons and
    // titles in column order, the scroll bar last.
    std::vector<kt_test::Box> childBoxes()
    {
        // One box per child window, relative to the list window, in the order kt_test::children()
        // gives them.
        std::vector<kt_test::Box> out;
        for (Window w : kt_test::children(d, list->gg_win())) {
            Window root;
            int x, y;
            unsigned width, height, border, depth;
            XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth);
            out.push_back({x, y, static_cast<int>(width), static_cast<int>(height)});
        }
        return out;
    }

    // The top of window row i in the list window.
    int rowY(int i, int titles = 0) { return titles + 1 + b + i * p; }

    // A pixel near the right end of column 1's field in window row i, where
    // the short texts leave the background showing.
    unsigned long background(int i, int titles = 0)
    {
        // Reads a pixel 3 pixels left of field 1's right end, in the middle of window row i.
        kt_test::Box field = childBoxes()[0];
        return kt_test::pixel(d, list->gg_win(), field.x + field.w - 3, rowY(i, titles) + p / 2);
    }

    std::vector<unsigned long> band(int i, int titles = 0)
    {
        // All pixels of window row i in field 1, row by row: field.w times p values.
        kt_test::Box field = childBoxes()[0];
        return kt_test::pixels(d, list->gg_win(), field.x, rowY(i, titles), field.w, p);
    }

    std::vector<unsigned long> fields()
    {
        // The view across all fields: from b + 2, as wide as the list less the scroll bar of 20,
        // twice the border and 4, and as high as the whole rows visible.
        return kt_test::pixels(d, list->gg_win(), b + 2, rowY(0), list->gg_width() - 20 - 2 * b - 4,
                               p * visibleRows());
    }

    // Whole rows only: a field of 8 pixels and a pitch above 8 gives 0.
    int visibleRows() { return childBoxes()[0].h / p; }

    void clickRow(int i, unsigned button = 1, std::vector<unsigned long> modifiers = {})
    {
        // Points 10 pixels into column 1 at the middle of window row i, then holds the modifiers
        // around the click.
        kt_test::pointAt(list.get(), b + 10, rowY(i) + p / 2);
        for (unsigned long m : modifiers)
            kt_test::pressKey(d, m);
        kt_test::click(d, button);
        for (unsigned long m : modifiers)
            kt_test::releaseKey(d, m);
    }

    // Asks for key presses on the window, gives it the focus and lets the list take keys.
    void giveKeys()
    {
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        drain();
        list->ActivateKey();
        drain();
    }

    // Types the key and returns the IDs reported while draining.
    std::vector<int> key(unsigned long sym, std::vector<unsigned long> modifiers = {})
    {
        kt_test::type(d, sym, modifiers);
        return drain();
    }

    std::unique_ptr<multilistview> list;
    defaultstruct saved;
    int p = 1, b = 0;
};

// One report from the list.
const std::vector<int> kReported{kListId};
// What gadget::DoubleClick() said in each callback of the list.
std::vector<int> doubles;
// No report at all.
const std::vector<int> kNothing{};

}  // namespace

TEST_F(ListTest, RowsShowInTheirFieldsAndAShortListStaysAtTheTop)
{
    // Five rows fit in 200 pixels with room to spare.
    make(5);
    // The field is the list height less twice the border and 2, in whole rows.
    EXPECT_EQ(visibleRows(), (200 - 2 * b - 2) / p);
    ASSERT_GT(visibleRows(), 5);
    std::vector<kt_test::Box> boxes = childBoxes();
    ASSERT_EQ(boxes.size(), 4u) << "three fields and the scroll bar";
    EXPECT_EQ(boxes[0].x, b + 2);
    EXPECT_EQ(boxes[0].y, 1 + b);
    EXPECT_EQ(boxes[1].x, boxes[0].x + boxes[0].w) << "columns follow each other";
    // The third column ends at the border left of the scroll bar, which starts 20 from the right.
    EXPECT_EQ(boxes[2].x + boxes[2].w, 300 - 20 - b) << "the last column reaches the scroll bar";
    EXPECT_EQ(boxes[3].x, 300 - 20);

    // The plain background of an unselected, unmarked row.
    const unsigned long plain = list->col_shinebackground();
    EXPECT_EQ(background(0), plain);
    std::vector<unsigned long> row = band(0);
    EXPECT_NE(std::count(row.begin(), row.end(), list->col_text()), 0) << "the text of row 1 is drawn";
    // Window row 6 holds no row, so it shows the plain background throughout.
    std::vector<unsigned long> empty = band(6);
    EXPECT_EQ(std::count(empty.begin(), empty.end(), plain), static_cast<long>(empty.size()));

    // All five rows fit, so the top row cannot move from 1.
    list->Top(100);
    EXPECT_EQ(list->Top(), 1);
    // Row 2 is window row 1.
    list->Selected(2);
    EXPECT_EQ(background(1), list->col_selected());
    list->MarkItem(3);
    EXPECT_EQ(background(2), list->col_markbackground());
    // A locked row is drawn with col_shadow2 pixels.
    list->LockItem(4);
    std::vector<unsigned long> locked = band(3);
    EXPECT_NE(std::count(locked.begin(), locked.end(), list->col_shadow2()), 0) << "a locked row is greyed";
}

TEST_F(ListTest, TextsAreCopiedAndMissingColumnsDrawEmpty)
{
    // An empty list, so the two rows added next are rows 1 and 2.
    make(0);
    char buffer[8];
    strcpy(buffer, "one");
    // A null text draws as an empty one, so both rows must look the same.
    const char *copied[] = {buffer, nullptr, "x"};
    const char *literal[] = {"one", "", "x"};
    list->AddAtEnd(copied);
    // The first row keeps "one": its texts were copied when it was added.
    strcpy(buffer, "XXX");
    list->AddAtEnd(literal);
    drain();
    EXPECT_EQ(band(0), band(1));

    // Columns added after rows were made: the rows keep their texts and the
    // new columns show nothing.
    std::vector<column_spec> more(4);
    // Freeing the windows lets the columns grow to four; Create() builds them again.
    list->Free();
    list->Columns(4, more.data());
    ASSERT_EQ(list->Create(), 1);
    drain();
    // Column index 3, numbered from 0, is the new fourth column, which rows 1 and 2 had no text
    // for.
    list->Replace(1, 3, "new");
    drain();
    EXPECT_EQ(list->Count(), 2);
}

// A text far wider than its field: only what the field shows is sent, as
// no more than a few requests and without waiting for the server's answers,
// and it shows as its start alone does.
TEST_F(ListTest, AVeryLongTextSendsOnlyWhatItsFieldShows)
{
    // An empty list; the two rows added are rows 1 and 2.
    make(0);
    std::string text;
    // 300,000 letters, far wider than the field.
    for (int i = 0; i < 300000; ++i)
        text += static_cast<char>('a' + i % 26);
    const std::string start = text.substr(0, 100);
    const char *longRow[] = {text.c_str(), "", ""};
    const char *startRow[] = {start.c_str(), "", ""};
    // Syncs first, so the count of requests starts after everything earlier was sent.
    XSync(d, False);
    const unsigned long before = NextRequest(d);
    list->AddAtEnd(longRow);
    list->AddAtEnd(startRow);
    drain();
    // Both rows cost fewer than 200 requests in all.
    EXPECT_LT(NextRequest(d) - before, 200u);
    // The long text and its first 100 letters draw the same pixels.
    EXPECT_EQ(band(0), band(1));
}

TEST_F(ListTest, TitlesSitAboveTheirColumnsAndShowUnderscores)
{
    // "A_b" and "Ab" differ only in the underscore, which the measures below compare.
    static const char *const kTitles[] = {"A_b", "Ab", "C"};
    std::vector<column_spec> specs(3);
    for (int i = 0; i < 3; ++i) {
        specs[i].flags = LV_SELECTABLE | LV_TITLE;
        specs[i].title = kTitles[i];
    }
    make(3, specs);
    std::vector<kt_test::Box> boxes = childBoxes();
    // Each column has a field and a title; the scroll bar is last.
    ASSERT_EQ(boxes.size(), 7u) << "field and title per column, the scroll bar";
    const kt_test::Box field = boxes[0], title = boxes[1];
    EXPECT_EQ(title.x, field.x);
    EXPECT_EQ(title.y, b);
    // The fields start one pixel below the titles.
    EXPECT_EQ(field.y, b + title.h + 1) << "the fields start below the titles";
    EXPECT_EQ(boxes[3].x, boxes[2].x) << "the second title above the second field";

    // Title gadgets measured on their own.
    mlvtext underscored, plain;
    underscored.Text("A_b");
    plain.Text("Ab");
    underscored.GSetLimits();
    plain.GSetLimits();
    EXPECT_GT(underscored.minwidth, plain.minwidth) << "the underscore is a character, not a shortcut mark";
    // GActivate with GT_MOUSE on a title returns 0.
    EXPECT_EQ(underscored.GActivate(nullptr, GT_MOUSE), 0);
}

namespace {

// Column sets a shown list changes to: more columns than the three it
// starts with (a name, a resizable column following its content, a fixed
// right-aligned one), or fewer with titles.
std::vector<column_spec> moreColumns()
{
    // Four columns where the list starts with three: a name column, a resizable content column
    // with weight 40, a fixed column of 40 tenths with alignment 2, and one with weight 30.
    std::vector<column_spec> specs(4);
    specs[0].flags = LV_SELECTABLE | LV_NAME;
    specs[1].flags = LV_SELECTABLE | LV_WEIGHT | LV_CONTENTWIDTH | LV_RESIZABLE;
    specs[1].weight = 40;
    specs[2].flags = LV_WIDTH | LV_ALIGNMENT;
    specs[2].width = 40;
    specs[2].alignment = 2;
    specs[3].flags = LV_SELECTABLE | LV_WEIGHT;
    specs[3].weight = 30;
    return specs;
}

std::vector<column_spec> fewerTitledColumns()
{
    // Two titled columns, the first resizable with weight 30, so the list gets fewer columns than
    // its three.
    std::vector<column_spec> specs(2);
    specs[0].flags = LV_SELECTABLE | LV_TITLE | LV_RESIZABLE | LV_WEIGHT;
    specs[0].weight = 30;
    specs[0].title = "First";
    specs[1].flags = LV_SELECTABLE | LV_TITLE;
    specs[1].title = "Second";
    return specs;
}

// One change of a list: C its columns become `set`, T column 2 gets a
// title wider than its texts and follows its content, A a row is added in
// as many columns as the list has then, R the last text of row 1 is
// replaced.
void changeColumnsOrRows(multilistview &l, char step, std::vector<column_spec> set)
{
    // Four texts, so a row added fits any of the column sets used here.
    static const char *const added[] = {"added", "wider text", "x", "y"};
    switch (step) {
    case 'C':
        l.Columns(static_cast<int>(set.size()), set.data());
        break;
    case 'T': {
        column_spec title;
        title.flags = LV_TITLE | LV_CONTENTWIDTH;
        title.title = "A much longer title";
        // Column 2 of whatever set is in place at the time.
        l.ColumnConfigure(2, &title);
        break;
    }
    case 'A':
        l.AddAtEnd(added);
        break;
    case 'R':
        // columncount - 1 is the last column, as Replace numbers its columns from 0.
        l.Replace(1, pmultilistview::of(&l)->columncount - 1, "replaced");
        break;
    }
}

}  // namespace

// The list tests that make and place windows, run under a window manager
// as well as without one.
class ShownListTest : public ListTest, public ::testing::WithParamInterface<kt_test::Manager> {
protected:
    // Starts the window manager of this parameter before the window is made, and skips the test
    // when it is not installed.
    void SetUp() override
    {
        if (GetParam() != kt_test::Manager::none) {
            wm = std::make_unique<kt_test::WindowManager>(GetParam());
            if (!wm->running())
                GTEST_SKIP() << kt_test::nameOf(GetParam()) << " is not installed";
        }
        ListTest::SetUp();
        // Wherever the manager put the window, all of it is on the screen.
        XMoveWindow(d, window->window(), 20, 40);
        // Waits until the window is mapped at its full width and on screen, and, under a manager,
        // until its top-level window is not the window itself.
        ASSERT_TRUE(kt_test::waitUntil([&] {
            drain();
            const kt_test::Box box = kt_test::rootBox(d, window->window());
            return kt_test::mapped(d, window->window()) && box.w == 600 && box.x + box.w <= 1280 &&
                   box.y + box.h <= 1024 && (!wm || kt_test::topLevel(d, window->window()) != window->window());
        }));
    }
    // A skipped test never ran ListTest::SetUp, so only a test that ran tears the list down; the
    // manager stops last.
    void TearDown() override
    {
        if (!IsSkipped())
            ListTest::TearDown();
        wm.reset();
    }

    std::unique_ptr<kt_test::WindowManager> wm;
};

// Columns and rows changed while the list is shown, in every order: the list
// shows what a list given the same changes before it was shown shows, with
// the same windows, and keeps its rows.
TEST_P(ShownListTest, ColumnsChangedWhileShownLookAsIfGivenBeforeCreation)
{
    // Every permutation of the four steps, for both column sets: 24 orders each.
    std::vector<column_spec> plain(3);
    for (column_spec &s : plain)
        s.flags = LV_SELECTABLE;
    // Children as offsets from the list in root coordinates, sorted so that the order windows were
    // made in does not count; every child must be mapped.
    auto boxes = [&](multilistview &l) {
        std::vector<std::array<int, 4>> out;
        for (Window w : kt_test::children(d, l.gg_win())) {
            EXPECT_TRUE(kt_test::mapped(d, w));
            kt_test::Box r = kt_test::rootBox(d, w), o = kt_test::rootBox(d, l.gg_win());
            out.push_back({r.x - o.x, r.y - o.y, r.w, r.h});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const std::vector<column_spec> &set : {moreColumns(), fewerTitledColumns()}) {
        // Sorted, so next_permutation walks all 24 orders before it returns false.
        std::string order = "ACRT";
        do {
            SCOPED_TRACE(order + " to " + std::to_string(set.size()) + " columns");
            // A shown list of four rows gets the steps one by one, drawn after each.
            make(4, plain);
            for (char step : order) {
                changeColumnsOrRows(*list, step, set);
                drain();
            }
            // The reference: the same steps on a list not yet created, then placed below the first
            // at y 250.
            multilistview before;
            before.Name("list");
            before.Columns(3, plain.data());
            fill(before, 4);
            for (char step : order)
                changeColumnsOrRows(before, step, set);
            before.GSetLimits();
            place(&before, 10, 250, 300, 200);
            drain();

            // Four rows plus the one that 'A' adds.
            EXPECT_EQ(list->Count(), 5);
            EXPECT_EQ(boxes(*list), boxes(before));
            const std::vector<unsigned long> shown = kt_test::pixels(d, list->gg_win(), 0, 0, 300, 200);
            const std::vector<unsigned long> fresh = kt_test::pixels(d, before.gg_win(), 0, 0, 300, 200);
            const auto differ = std::mismatch(shown.begin(), shown.end(), fresh.begin());
            // The first differing pixel is given as x and y in the 300-pixel-wide area.
            EXPECT_TRUE(differ.first == shown.end()) << "first difference at x " << (differ.first - shown.begin()) % 300
                                                     << ", y " << (differ.first - shown.begin()) / 300;
            EXPECT_NE(std::count(shown.begin(), shown.end(), list->col_text()), 0) << "texts are drawn";
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ShownListTest, kt_test::everyManager(), kt_test::managerName);
TEST_F(ListTest, LimitsFollowTheFontColumnsAndTitles)
{
    // An empty list with three plain columns.
    make(0);
    XFontStruct *f = list->gg_font();
    // Twice the border, the 20 of the scroll bar, and p + 1 for each of three columns.
    EXPECT_EQ(list->minwidth, 2 * b + 20 + 3 * (p + 1));
    EXPECT_GE(list->minheight, 2 * (f->ascent + f->descent + 2 + b));
    // The list's width less the scroll bar, twice the border and 4.
    EXPECT_EQ(list->visible_width(), 300 - 20 - 2 * b - 4);
    EXPECT_EQ(list->visible_height(), childBoxes()[0].h);
}

TEST_F(ListTest, ScrollingCopiesTheSameRowsAFreshDrawShows)
{
    // 100 rows, so the view can scroll.
    make(100);
    giveKeys();
    const int v = visibleRows();
    struct Step {
        unsigned long key;
        int top;
    } steps[] = {
        {XK_Next, 2},                // the view follows the selection (row v + 1)
        {XK_Next, v + 2},            // by a page (row 2v + 1)
        {XK_Down, v + 3},            // by one row
        {XK_Prior, v + 2},           // by fewer rows than are visible, upwards
        {XK_End, 100 - v + 1},       // by more rows than are visible
        {XK_Home, 1},
    };
    // The keys start from row 1.
    list->Selected(1);
    for (const Step &step : steps) {
        key(step.key);
        EXPECT_EQ(list->Top(), step.top) << step.key;
        std::vector<unsigned long> scrolled = fields();
        // After each key, the windows are made anew and drawn from scratch: what scrolling showed
        // must match.
        list->Free();
        ASSERT_EQ(list->Create(), 1);
        drain();
        EXPECT_EQ(list->Top(), step.top);
        EXPECT_EQ(fields(), scrolled) << "after key " << step.key;
        // The new window has to get the keys again.
        giveKeys();
    }
}

TEST_F(ListTest, TheScrollBarScrollsTheRows)
{
    make(100);
    const int v = visibleRows();
    // The scroll bar is the last child.
    kt_test::Box bar = childBoxes().back();
    // 40 pixels above the bottom of the bar, below the knob while the view is at the top.
    kt_test::pointAt(list.get(), bar.x + bar.w / 2, bar.h - 40);
    kt_test::click(d, 1);
    drain();
    EXPECT_EQ(list->Top(), v + 1) << "a press below the knob pages";
    // Top row 50 of 100: the view shows rows 50 to 49 + v.
    list->Top(50);
    drain();
    std::vector<unsigned long> before = fields();
    // Appends row 101, below the view.
    fill(*list, 1);
    drain();
    EXPECT_EQ(list->Top(), 50);
    EXPECT_EQ(fields(), before) << "a row added below the view leaves it as it was";
    list->RemoveAll();
    // With no rows left the top goes back to 1.
    EXPECT_EQ(list->Top(), 1);
}

// Normal mode: a click reports once on release and leaves no highlight; keys move a highlight
// without reporting until Return.
TEST_F(ListTest, NormalModeReportsOnReleaseAndKeepsNoHighlight)
{
    make(10);
    // Window row 2 is row 3, in column 1.
    clickRow(2);
    EXPECT_EQ(drain(), kReported);
    EXPECT_EQ(list->Selected(), 3);
    // The column clicked, numbered from 1.
    EXPECT_EQ(list->SelectedColumns(), 1);
    EXPECT_EQ(background(2), list->col_shinebackground()) << "no row stays highlighted";

    giveKeys();
    // Down moves the highlight to row 4 without a report.
    EXPECT_EQ(key(XK_Down), kNothing) << "navigation only notifies";
    EXPECT_EQ(background(3), list->col_selected());
    EXPECT_EQ(key(XK_Return), kReported);
    EXPECT_EQ(list->Selected(), 4);
    EXPECT_EQ(background(3), list->col_shinebackground());
}

// Show-selected mode: every move of the selection reports, and the selected row stays highlighted.
TEST_F(ListTest, ShowSelectedModeReportsEveryMoveAndReturnAsDoubleClick)
{
    make(10, {}, [](multilistview &l) { l.ShowSelected(); });
    clickRow(1);
    EXPECT_EQ(drain(), kReported);
    EXPECT_EQ(background(1), list->col_selected()) << "the selection stays";
    giveKeys();
    // From row 2, Down selects row 3 and reports.
    EXPECT_EQ(key(XK_Down), kReported);
    EXPECT_EQ(list->Selected(), 3);
    EXPECT_EQ(background(2), list->col_selected());
    EXPECT_EQ(background(1), list->col_shinebackground());
    doubles.clear();
    // The callback notes what DoubleClick() says during each report.
    list->Callback([](gadget *, int) { doubles.push_back(gadget::DoubleClick()); });
    EXPECT_EQ(key(XK_Return), kReported);
    EXPECT_EQ(doubles, std::vector<int>{1}) << "Return reads as a double click";

    doubles.clear();
    kt_test::pointAt(list.get(), b + 10, rowY(5) + p / 2);
    kt_test::doubleClick(d, 1);
    // A double click reports twice: the first with DoubleClick() 0, the second with 1.
    EXPECT_EQ(drain(), (std::vector<int>{kListId, kListId}));
    EXPECT_EQ(doubles, (std::vector<int>{0, 1}));
    // Window row 5 is row 6.
    EXPECT_EQ(list->Selected(), 6);
}

// Read-only mode: keys scroll without any report, and Selected() follows the top row.
TEST_F(ListTest, ReadOnlyModeScrollsByKeysAndReportsNothing)
{
    make(100, {}, [](multilistview &l) { l.ReadOnly(); });
    giveKeys();
    const int v = visibleRows();
    struct Step {
        unsigned long key;
        int top;
    } steps[] = {{XK_Next, v + 1}, {XK_End, 100 - v + 1}, {XK_Prior, 100 - 2 * v + 1}, {XK_Home, 1}};
    for (const Step &step : steps) {
        EXPECT_EQ(key(step.key), kNothing);
        EXPECT_EQ(list->Top(), step.top);
        EXPECT_EQ(list->Selected(), step.top);
    }
    clickRow(1);
    EXPECT_EQ(drain(), kNothing) << "the fields take no buttons";
}

TEST_F(ListTest, MarkingWithModifiersAndTheMarkButton)
{
    // Results for both modes: in show-selected mode Control-click marks from the row clicked
    // before (3) to the row clicked (7); in normal mode the marks run from row 1 to 7. In both,
    // row 9's mark is gone.
    struct Case {
        bool showSelected;
        const char *result;
    } cases[] = {{true, "..xxxxx..."}, {false, "xxxxxxx..."}};
    for (const Case &c : cases) {
        make(10, {}, c.showSelected ? [](multilistview &l) { l.MultiSelect(); l.ShowSelected(); }
                                    : [](multilistview &l) { l.MultiSelect(); });
        // Marked before the clicks.
        list->MarkItem(9);
        clickRow(2);
        drain();
        // Window row 6 is row 7.
        clickRow(6, 1, {XK_Control_L});
        EXPECT_EQ(drain(), kReported);
        EXPECT_EQ(marks(*list), c.result) << (c.showSelected ? "show-selected" : "normal");
    }
    // The rest runs on the normal-mode list of the last case: Shift-clicking row 9 toggles only
    // that row.
    clickRow(8, 1, {XK_Shift_L});
    EXPECT_EQ(drain(), kReported);
    EXPECT_EQ(marks(*list), "xxxxxxx.x.") << "Shift toggles one row";
    // A second Shift-click unmarks row 9 again.
    clickRow(8, 1, {XK_Shift_L});
    drain();
    // Button 2 on window row 0 toggles row 1 alone.
    clickRow(0, 2);
    drain();
    EXPECT_EQ(marks(*list), ".xxxxxx...") << "the middle button toggles one row";
    clickRow(1, 1);
    drain();
    EXPECT_EQ(marks(*list), ".xxxxxx...") << "a plain click leaves the marks";

    // Direct marking: a plain click now toggles too, so row 2 is unmarked.
    list->DirectMulti();
    clickRow(1, 1);
    drain();
    EXPECT_EQ(marks(*list), "..xxxxx...") << "direct marking: every click toggles";
    EXPECT_EQ(background(2), list->col_markbackground());
}

// A Shift-press marks the row under the pointer and each row the pointer is dragged over.
TEST_F(ListTest, DraggingMarksTheRowsPassedAndScrollsAtTheEdge)
{
    make(100, {}, [](multilistview &l) {
        l.MultiSelect();
        l.ShowSelected();
    });
    // The press is at window row 1, row 2.
    kt_test::pointAt(list.get(), b + 10, rowY(1) + p / 2);
    kt_test::pressKey(d, XK_Shift_L);
    kt_test::pressButton(d, 1);
    kt_test::releaseKey(d, XK_Shift_L);
    drain();
    // Dragged to window row 4, row 5: rows 2 to 5 are marked and row 5 is selected.
    kt_test::pointAt(list.get(), b + 10, rowY(4) + p / 2);
    drain();
    EXPECT_EQ(marks(*list).substr(0, 7), ".xxxx..");
    EXPECT_EQ(list->Selected(), 5);

    const int v = visibleRows();
    // 30 pixels below the list's bottom edge.
    kt_test::pointAt(list.get(), b + 10, list->gg_height() + 30);
    drain();
    // The view moves on timer ticks while the pointer stays below; at most 1,000 ticks are waited
    // for.
    ASSERT_GE(kt_test::ticksUntil([&] { return list->Top() >= 3; }, 1000), 0) << "the view scrolls on ticks";
    kt_test::releaseButton(d, 1);
    drain();
    // The last row in view after scrolling.
    const int last = list->Top() + v - 1;
    EXPECT_EQ(list->Selected(), last) << "the last visible row follows the pointer";
    // Every row from 2 to the last visible one is marked.
    EXPECT_EQ(marks(*list).substr(0, last), "." + std::string(last - 1, 'x')) << "marked on the way";
}

// A single name column; a letter typed selects the next row whose name starts with it, in either
// case, wrapping round.
TEST_F(ListTest, TypeAheadFindsNamesByTheirFirstLetterAndWraps)
{
    std::vector<column_spec> specs(1);
    specs[0].flags = LV_SELECTABLE | LV_NAME;
    make(0, specs, [](multilistview &l) { l.ShowSelected(); });
    for (const char *name : {"apple", "banana", "blueberry", "Cherry"}) {
        const char *row[] = {name};
        list->AddAtEnd(row);
    }
    giveKeys();
    std::vector<int> seen;
    for (unsigned long sym : {XK_b, XK_b, XK_b, XK_c}) {
        key(sym);
        seen.push_back(list->Selected());
    }
    // b gives 2, b again 3, b once more wraps to 2, and c finds "Cherry" at 4.
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 2, 4}));
    EXPECT_EQ(key(XK_z), kNothing) << "no match: nothing is reported";
    // The selection stays where it was.
    EXPECT_EQ(list->Selected(), 4);
}

TEST_F(ListTest, PressesThatSelectNothing)
{
    // Column 1 keeps the default flags and is not selectable; column 2 is.
    std::vector<column_spec> specs(2);
    specs[1].flags = LV_SELECTABLE;
    make(5, specs);
    // The click lands in column 1.
    clickRow(1);
    EXPECT_EQ(drain(), kNothing) << "a column that is not selectable";
    EXPECT_EQ(list->Selected(), 0);

    list->RemoveAll();
    drain();
    // The second field.
    kt_test::Box second = childBoxes()[1];
    kt_test::pointAt(list.get(), second.x + 5, rowY(0) + 2);
    kt_test::pressButton(d, 1);
    // Released three rows lower, over no row at all.
    kt_test::pointAt(list.get(), second.x + 5, rowY(3) + 2);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), kNothing) << "dragging over an empty list";
    EXPECT_EQ(list->Selected(), 0);
}

TEST_F(ListTest, RowsChangedWhilePressedMarkedOrShown)
{
    // 30 rows, multiple marking in show-selected mode.
    make(30, {}, [](multilistview &l) {
        l.MultiSelect();
        l.ShowSelected();
    });
    // Window row 2 then shows row 12.
    list->Top(10);
    kt_test::pointAt(list.get(), b + 10, rowY(2) + p / 2);
    kt_test::pressKey(d, XK_Shift_L);
    kt_test::pressButton(d, 1);
    kt_test::releaseKey(d, XK_Shift_L);
    drain();
    EXPECT_EQ(list->Selected(), 12);
    // Removed while the button is still down.
    list->Remove(12);
    EXPECT_EQ(list->Selected(), 0) << "the selected row is gone";
    // All rows go while the button is held; the pointer moves over no rows.
    list->RemoveAll();
    kt_test::pointAt(list.get(), b + 10, rowY(4) + p / 2);
    drain();
    // Three rows come back before the release at window row 1.
    fill(*list, 3);
    kt_test::pointAt(list.get(), b + 10, rowY(1) + p / 2);
    kt_test::releaseButton(d, 1);
    drain();
    EXPECT_EQ(list->Top(), 1) << "the top row stays inside the rows";
    EXPECT_LE(list->Selected(), 3);

    // Rows going from above the view keep the top row number while the
    // rows last, and never leave it past the end.
    fill(*list, 40);
    list->Top(20);
    // A row added above the view leaves the top's number at 20.
    list->AddAtBegin(nullptr);
    EXPECT_EQ(list->Top(), 20);
    // Removing rows 1 to 30 leaves 14: the top moves to the last place that still fills the view,
    // or 1.
    list->Remove(1, 30);
    EXPECT_EQ(list->Top(), std::max(list->Count() - visibleRows() + 1, 1));
    drain();
}

namespace {

// Copies of every hook_data the hooks were called with, in order.
std::vector<hook_data> hookCalls;
// Only its address is used, as the hook data of a column.
int marker;

// Sets red and green in the field's GC and returns -20; by the expectations below, no pixel of
// those colours stays and no text pixel appears in the first 20 columns.
int drawShifted(hook_data *h)
{
    hookCalls.push_back(*h);
    XSetForeground(h->field->display(), h->field->gg_gc(), 0xff0000);
    XSetBackground(h->field->display(), h->field->gg_gc(), 0x00ff00);
    return -20;
}

// Counts its calls; returning the cell's width puts the text at the cell's right end.
struct Drawer : callable {
    int calls = 0;
    int draw(hook_data *h)
    {
        ++calls;
        return h->width;    // draws the text out of sight
    }
};

// When row 2 is drawn in a list of more than three rows, removes rows 1 to 3; after that only
// three rows are left, so it removes only once.
int removeWhileDrawing(hook_data *h)
{
    hookCalls.push_back(*h);
    if (h->row == 2 && h->list->Count() > 3)
        h->list->Remove(1, 3);
    return 0;
}

// Replaces the row being drawn each time it is drawn.
int replaceWhileDrawing(hook_data *h)
{
    hookCalls.push_back(*h);
    const char *texts[] = {"again", "", ""};
    h->list->Replace(h->row, texts);
    return 0;
}

// Gives column 1 a weight of 20 or 30 in turn, so each call changes the layout.
int resizeWhileDrawing(hook_data *h)
{
    hookCalls.push_back(*h);
    column_spec spec;
    spec.flags = LV_WEIGHT;
    spec.weight = 20 + static_cast<int>(hookCalls.size() % 2) * 10;
    h->list->ColumnConfigure(1, &spec);
    return 0;
}

// On the first call only, swaps the columns for the two titled ones.
int columnsWhileDrawing(hook_data *h)
{
    hookCalls.push_back(*h);
    if (hookCalls.size() == 1) {
        std::vector<column_spec> specs = fewerTitledColumns();
        h->list->Columns(static_cast<int>(specs.size()), specs.data());
    }
    return 0;
}

}  // namespace

TEST_F(ListTest, DrawHooksGetTheCellAndMayMoveTheTextAndChangeColours)
{
    // Column 1 has the function hook with &marker as data; column 2 has no hook yet.
    std::vector<column_spec> specs(2);
    specs[0].flags = LV_SELECTABLE | LV_HOOK;
    specs[0].hookfunction = drawShifted;
    specs[0].hookdata = &marker;
    hookCalls.clear();
    // ShowSelected() keeps row 2 highlighted while its hook runs.
    make(3, specs, [](multilistview &l) { l.ShowSelected(); });
    list->Selected(2);
    list->MarkItem(2);
    drain();
    ASSERT_FALSE(hookCalls.empty());
    const hook_data &h = hookCalls.back();
    // The last call is for row 2 in window row 1: y p, the field's width, and column 1 numbered
    // from 1.
    EXPECT_EQ(h.command, 2);
    EXPECT_EQ(h.row, 2);
    EXPECT_EQ(h.column, 1);
    EXPECT_EQ(h.x, 0);
    EXPECT_EQ(h.y, p);
    EXPECT_EQ(h.height, p);
    EXPECT_EQ(h.width, childBoxes()[0].w);
    // Row 2 is both selected and marked.
    EXPECT_EQ(h.state, LV_STATE_SELECTED | LV_STATE_MARKED);
    EXPECT_EQ(h.list, list.get()) << "pointers keep their full width";
    // Row 2's data, "b".
    EXPECT_STREQ(static_cast<const char *>(h.rowdata), "b");
    EXPECT_EQ(h.hookdata, &marker);
    EXPECT_NE(h.field->gg_win(), 0u);

    std::vector<unsigned long> row = band(0);
    const int w = childBoxes()[0].w;
    long textLeft = 0, textRight = 0, red = 0;
    // Scans window row 0 of field 1, counting pixels of the hook's two colours and text pixels
    // left and right of x 20.
    for (int y = 0; y < p; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned long px = row[y * w + x];
            red += px == 0xff0000 || px == 0x00ff00;
            if (px == list->col_text())
                (x < 20 ? textLeft : textRight)++;
        }
    EXPECT_EQ(red, 0) << "a negative result restores the colours";
    EXPECT_EQ(textLeft, 0) << "the text starts at the hook's x";
    EXPECT_GT(textRight, 0);

    Drawer drawer;
    column_spec member;
    member.flags = LV_HOOK;
    member.hookobject = &drawer;
    // The member form of the hook on column 2.
    member.hookmember = static_cast<lv_hookmember>(&Drawer::draw);
    list->ColumnConfigure(2, &member);
    drain();
    // Three rows are shown, so one call for each.
    EXPECT_EQ(drawer.calls, 3) << "the member form, at once for every row shown";
    // Column index 1, numbered from 0, is column 2, which the member hook draws.
    list->Replace(1, 1, "x");
    drain();
    EXPECT_EQ(drawer.calls, 4) << "and for the row replaced";
    column_spec none;
    // LV_HOOK with no function or object: the hook is off.
    none.flags = LV_HOOK;
    list->ColumnConfigure(2, &none);
    list->Replace(1, 1, "y");
    drain();
    EXPECT_EQ(drawer.calls, 4) << "a null hook turns the hook off";
}

TEST_F(ListTest, HooksThatChangeRowsOrColumnsWhileDrawing)
{
    std::vector<column_spec> specs(2);
    specs[0].flags = LV_SELECTABLE | LV_HOOK;
    specs[0].hookfunction = removeWhileDrawing;
    hookCalls.clear();
    // Six rows; the hook removes rows 1 to 3 while row 2 is drawn.
    make(6, specs);
    drain();
    EXPECT_EQ(list->Count(), 3) << "the rows went while they were drawn";
    EXPECT_EQ(list->Top(), 1);

    specs[0].hookfunction = replaceWhileDrawing;
    hookCalls.clear();
    make(4, specs);
    // Window row 3 holds row 4.
    std::vector<unsigned long> last = band(3);
    EXPECT_NE(std::count(last.begin(), last.end(), list->col_text()), 0)
        << "a hook that replaces its row on every draw still lets every row show";

    specs[0].hookfunction = resizeWhileDrawing;
    hookCalls.clear();
    // 20 rows, each draw of column 1 changing its weight.
    make(20, specs);
    drain();
    const size_t calls = hookCalls.size();
    EXPECT_GT(calls, 0u);
    // Calls stay below 20 for each of 20 rows.
    EXPECT_LT(calls, 20u * 20u) << "a relayout from a hook does not draw from inside the draw";

    // A hook that replaces the columns: the draw stops, and the new columns
    // are made and drawn as if they had been there from the start.
    specs[0].hookfunction = columnsWhileDrawing;
    hookCalls.clear();
    make(4, specs);
    drain();
    // The reference list gets the new columns before it is created and is placed below at y 250.
    std::vector<column_spec> replaced = fewerTitledColumns();
    multilistview fresh;
    fresh.Name("list");
    fresh.Columns(static_cast<int>(replaced.size()), replaced.data());
    fill(fresh, 4);
    fresh.GSetLimits();
    place(&fresh, 10, 250, 300, 200);
    drain();
    // The hook ran once; the columns it put in have no hook.
    EXPECT_EQ(hookCalls.size(), 1u);
    EXPECT_EQ(kt_test::children(d, list->gg_win()).size(), 6u) << "fields, titles, a scale button, the scroll bar";
    EXPECT_EQ(kt_test::pixels(d, list->gg_win(), 0, 0, 300, 200), kt_test::pixels(d, fresh.gg_win(), 0, 0, 300, 200));
}

TEST_F(ListTest, AContentColumnFollowsItsWidestTextUntilRowsGoOrTheUserSetsIt)
{
    std::vector<column_spec> specs(2);
    // Column 1 follows its widest text, with a weight of 80 as the bound, and can be resized.
    specs[0].flags = LV_SELECTABLE | LV_CONTENTWIDTH | LV_RESIZABLE | LV_WEIGHT;
    specs[0].weight = 80;
    make(3, specs);
    auto width = [&] {
        drain();
        return childBoxes()[0].w;
    };
    // The three rows show "a", "b" and "c" in column 1.
    const int narrow = width();
    XFontStruct *f = list->gg_font();
    EXPECT_EQ(narrow, std::max({XTextWidth(f, "a", 1), XTextWidth(f, "b", 1), XTextWidth(f, "c", 1)}))
        << "as wide as the widest text drawn";
    const char *wide[] = {"wwwwwwwwww", ""};
    // Appended as row 4: ten letters "w".
    list->AddAtEnd(wide);
    const int widened = width();
    EXPECT_EQ(widened, XTextWidth(f, wide[0], 10));
    // Row 2 goes; the rows are "a", "c" and the wide row.
    list->Remove(2);
    EXPECT_EQ(width(), widened) << "the wide row is still shown";
    // Row 3, the wide row, goes; "a" and "c" are left.
    list->Remove(3);
    EXPECT_EQ(width(), std::max(XTextWidth(f, "a", 1), XTextWidth(f, "c", 1)))
        << "removing rows lets it shrink to what is shown";

    // The scale button, next to field 1.
    const kt_test::Box button = childBoxes()[1];
    // Pressed 3 pixels into the button and released 27 pixels further right.
    kt_test::pointAt(list.get(), button.x + 3, button.y + 20);
    kt_test::pressButton(d, 1);
    kt_test::pointAt(list.get(), button.x + 30, button.y + 20);
    kt_test::releaseButton(d, 1);
    const int dragged = width();
    EXPECT_GT(dragged, narrow);
    // The wide row added after the drag does not widen the column.
    list->AddAtEnd(wide);
    EXPECT_EQ(width(), dragged) << "a width the user set no longer follows the texts";
}

TEST_F(ListTest, DraggingAColumnBorderSetsAndStoresTheWidth)
{
    std::vector<column_spec> specs(2);
    // Weight 50 and resizable: a scale button follows the first field.
    specs[0].flags = LV_SELECTABLE | LV_RESIZABLE | LV_WEIGHT;
    specs[0].weight = 50;
    specs[1].flags = LV_SELECTABLE;
    make(3, specs);
    std::vector<kt_test::Box> boxes = childBoxes();
    ASSERT_EQ(boxes.size(), 4u) << "field, scale button, field, scroll bar";
    const kt_test::Box button = boxes[1];
    const int before = boxes[0].w;
    EXPECT_EQ(button.x, boxes[0].x + boxes[0].w) << "the scale button sits at the field's right edge";
    EXPECT_EQ(button.w, 6);

    // Presses 3 pixels into the button, moves to x to, releases, and returns the reports.
    auto drag = [&](int to) {
        kt_test::pointAt(list.get(), button.x + 3, button.y + 20);
        kt_test::pressButton(d, 1);
        drain();
        kt_test::pointAt(list.get(), to, button.y + 20);
        drain();
        kt_test::releaseButton(d, 1);
        return drain();
    };
    // The drag moves 40 pixels to the right.
    EXPECT_EQ(drag(button.x + 3 + 40), kNothing) << "a column drag reports nothing";
    const int after = childBoxes()[0].w;
    // The pointer moved 40 pixels from x 3 in the button: the new slot is
    // the old one plus the move, less the line's offset from the pointer.
    EXPECT_EQ(after, before + 43 + b - 5);
    EXPECT_EQ(childBoxes()[2].x, childBoxes()[1].x + 6) << "the next column follows";

    // Dragged to the scroll bar's left edge; the width becomes after + b - 3.
    drag(list->gg_width() - 20);
    EXPECT_EQ(childBoxes()[0].w, after + b - 3) << "onto the scroll bar: the line stays";
    const int stored = childBoxes()[0].w;
    // Dragged left of the column's start; the width becomes stored + b - 3.
    drag(boxes[0].x - 5);
    EXPECT_EQ(childBoxes()[0].w, stored + b - 3) << "left of the column: the line stays";
    const int kept = childBoxes()[0].w;

    // A new list of the same name reads the width back from the resource.
    list.reset();
    make(3, specs);
    // The width is read back from where the drag stored it.
    EXPECT_EQ(childBoxes()[0].w, kept);
}

TEST_F(ListTest, ALockedListCoversEveryRowAndEmptyArea)
{
    make(2);
    // Window row 0 holds row 1; window row 5 holds no row.
    const std::vector<unsigned long> row = band(0), empty = band(5);
    list->Lock();
    drain();
    EXPECT_NE(band(0), row) << "a row";
    EXPECT_NE(band(5), empty) << "an empty row";
    // A row drawn while the list is locked still looks locked.
    list->Replace(1, 0, "a");
    drain();
    EXPECT_NE(band(0), row) << "a row drawn again while locked";
    list->Unlock();
    drain();
    // After Unlock() both bands are as before.
    EXPECT_EQ(band(0), row);
    EXPECT_EQ(band(5), empty);
}

TEST_F(ListTest, RowsTallerThanTheViewAndColumnsWithoutWidth)
{
    std::vector<column_spec> specs(3);
    // LV_WEIGHT with a weight of 0 gives each column no share.
    for (column_spec &s : specs)
        s.flags = LV_SELECTABLE | LV_WEIGHT;    // weight 0: no share at all
    // A list only 8 pixels high.
    make(10, specs, [](multilistview &l) { l.ShowSelected(); }, 300, 8);
    EXPECT_EQ(visibleRows(), 0) << "the field is lower than one row";
    giveKeys();
    // End selects and shows row 10 and reports.
    EXPECT_EQ(key(XK_End), kReported);
    EXPECT_EQ(list->Top(), 10) << "one row at a time is still shown";
    EXPECT_EQ(key(XK_Prior), kReported);
    // Prior moves one row, to 9, since no whole row is visible.
    EXPECT_EQ(list->Selected(), 9);
    EXPECT_EQ(list->Top(), 9);
    // Every child is at least one pixel wide.
    for (const kt_test::Box &box : childBoxes())
        EXPECT_GE(box.w, 1);
}

TEST_F(ListTest, RowsTheCopyCouldNotSupplyAreDrawnFromTheExposedBand)
{
    // Without backing store the server keeps nothing of what is covered.
    for (int i = 1; i <= 3; ++i)
        setResource(("demo.main.list.listfield_" + std::to_string(i) + ".backingstore").c_str(), "false");
    make(100);
    // The first field.
    const kt_test::Box field = childBoxes()[0];
    // A window over rows 4 to 6 of every field: what the copy would take
    // from there is not on the screen.
    Window cover = XCreateSimpleWindow(d, list->gg_win(), 0, rowY(4), list->gg_width(), 3 * p, 0, 0, 0x123456);
    XMapRaised(d, cover);
    drain();
    // Scrolling by two rows copies rows 4 and 5 up, and these lie under the cover, so they must be
    // drawn instead.
    list->Top(3);
    drain();
    // The first four window rows of field 1.
    auto shown = [&] { return kt_test::pixels(d, list->gg_win(), field.x, rowY(0), field.w, 4 * p); };
    const std::vector<unsigned long> scrolled = shown();
    XDestroyWindow(d, cover);
    // Made anew without the cover: the reference drawing.
    list->Free();
    ASSERT_EQ(list->Create(), 1);
    drain();
    EXPECT_EQ(list->Top(), 3);
    EXPECT_EQ(shown(), scrolled) << "rows 2 and 3 came from under the cover";
}

// A change of a shown list costs what it touches and what is in view, not
// the number of rows: the rows walked to find positions are the same for
// 300 rows and for 3000.  The last row is selected, so that its number has
// to follow every change above it, and each first change moves the
// cursor to where the others happen.
TEST_F(ListTest, ChangesOfAShownListWalkNoMoreRowsWhenTheListIsLonger)
{
    // The texts each change adds or replaces.
    const char *texts[] = {"x", "y", "z"};
    // Only an append leaves the selected last row with its number.
    auto appends = [](const char *what) { return strstr(what, "at the end") != nullptr; };
    struct Case {
        const char *what;
        std::function<void(multilistview &)> change;
    } cases[] = {
        {"adding at the beginning", [&](multilistview &l) { l.AddAtBegin(texts); }},
        {"inserting in the middle", [&](multilistview &l) { l.AddBefore(l.Count() / 2, texts); }},
        {"adding at the end", [&](multilistview &l) { l.AddAtEnd(texts); }},
        {"removing the top row", [](multilistview &l) { l.Remove(1); }},
        {"removing the last row but one", [](multilistview &l) { l.Remove(l.Count() - 1); }},
        {"replacing rows in turn", [&](multilistview &l) { l.Replace(l.Count() / 2 + l.Count() % 7, texts); }},
        {"moving a row down", [](multilistview &l) { l.MoveLine(l.Count() / 2, l.Count() / 2 + 3); }},
    };
    for (const Case &c : cases) {
        unsigned long steps[2];
        int n = 0;
        for (int rows : {300, 3000}) {
            // Each length gets a fresh list with the last row selected and the view at the top.
            make(rows);
            list->Selected(rows);
            list->Top(1);
            drain();
            c.change(*list);
            kt_internal::walkSteps = 0;
            // 20 changes are counted.
            for (int i = 0; i < 20; ++i)
                c.change(*list);
            steps[n++] = kt_internal::walkSteps;
            // After an append the selected row keeps its number, rows; every other change leaves
            // it last, at Count().
            EXPECT_EQ(list->Selected(), c.change == nullptr ? 0 : appends(c.what) ? rows : list->Count())
                << c.what << ": the selection stays on the row that was last";
            EXPECT_EQ(list->Top(), 1) << c.what;
        }
        // 3,000 rows may cost at most 20 steps more than 300.
        EXPECT_LE(steps[1], steps[0] + 20) << c.what << ": " << steps[0] << " rows walked for 300, " << steps[1]
                                           << " for 3000";
    }
}

// Rows that leave a shown list leave window rows with nothing to show:
// they are cleared together, so the requests do not grow with the height
// of the list, and the cleared area shows the plain background.
TEST_F(ListTest, WindowRowsLeftEmptyAreClearedTogether)
{
    // Two changes that empty most of the window rows.
    struct Case {
        const char *what;
        std::function<void(multilistview &)> change;
    } cases[] = {
        {"removing all rows", [](multilistview &l) { l.RemoveAll(); }},
        {"removing all rows but the first", [](multilistview &l) { l.Remove(2, l.Count()); }},
    };
    for (const Case &c : cases) {
        unsigned long sent[2];
        int n = 0;
        for (int h : {150, 450}) {
            // 500 rows in lists of 150 and 450 pixels.
            make(500, {}, nullptr, 300, h);
            // Syncs so only the change's requests are counted.
            XSync(d, False);
            const unsigned long before = NextRequest(d);
            c.change(*list);
            sent[n++] = NextRequest(d) - before;
            drain();
            // The last window row must show the plain background.
            const std::vector<unsigned long> empty = band(visibleRows() - 1);
            EXPECT_EQ(std::count(empty.begin(), empty.end(), list->col_shinebackground()),
                      static_cast<long>(empty.size()))
                << c.what << ": the last window row is cleared";
        }
        // Tripling the height adds at most 4 requests.
        EXPECT_LE(sent[1], sent[0] + 4) << c.what << ": " << sent[0] << " requests at 150 pixels, " << sent[1]
                                        << " at 450";
    }
}

namespace {

// Draws nothing and returns 0; its only effect is that the list draws cell by cell.
int drawNothing(hook_data *) { return 0; }

}  // namespace

TEST_F(ListTest, ColumnsDrawnInBandsShowWhatCellByCellDrawingShows)
{
    // A draw hook that draws nothing makes the list draw cell by cell, as
    // it must around hooks; without hooks it draws column by column.
    struct Case {
        // Each case is drawn with and without hooks, and again from scratch.
        const char *what;
        std::function<void(multilistview &)> change;
    } cases[] = {
        {"rows scrolled to", [](multilistview &l) { l.Top(40); }},
        {"selected, marked and locked rows",
         [](multilistview &l) {
             // Row 42 selected, 42, 44 and 45 marked and 47 locked, then the view moved to 38 so
             // that all of them are in it.
             l.Top(40);
             l.Selected(42);
             l.MarkItem(42);
             l.MarkItem(44);
             l.MarkItem(45);
             l.LockItem(47);
             l.Top(38);
         }},
        {"rows that end above the last window row", [](multilistview &l) { l.Remove(6, l.Count()); }},
        {"a locked list", [](multilistview &l) { l.Lock(); }},
    };
    for (const Case &c : cases) {
        std::vector<unsigned long> changed[2], exposed[2];
        for (int hooked : {0, 1}) {
            std::vector<column_spec> specs(3);
            for (column_spec &s : specs) {
                // Alignment set, hooked or not.
                s.flags = LV_SELECTABLE | LV_ALIGNMENT | (hooked ? LV_HOOK : 0);
                s.hookfunction = hooked ? drawNothing : nullptr;
            }
            // Columns 2 and 3 get alignment 1 and 2; column 1 keeps the default.
            specs[1].alignment = 1;
            specs[2].alignment = 2;
            make(100, specs);
            c.change(*list);
            drain();
            changed[hooked] = fields();
            // Made anew to draw everything at once.
            list->Free();
            ASSERT_EQ(list->Create(), 1);
            drain();
            exposed[hooked] = fields();
        }
        EXPECT_EQ(changed[0], changed[1]) << c.what << ", drawn as they changed";
        EXPECT_EQ(exposed[0], exposed[1]) << c.what << ", drawn when exposed";
        // Drawn as changed and drawn from scratch look the same.
        EXPECT_EQ(changed[0], exposed[0]) << c.what;
    }
}

TEST_F(ListTest, EachCellOfAPlainViewTakesOneRequest)
{
    // A row inserted near the bottom of the view redraws a few window rows,
    // one near the top nearly all of them, with the same work on the
    // scroll bar: the difference is the cells' own, one request each (the
    // fill and the colours go once per band of a column).
    unsigned long sent[2];
    // Cells redrawn at each place: three columns times the window rows from the insertion to the
    // bottom of the view.
    int cells[2];
    int n = 0;
    const char *texts[] = {"new", "new", "new"};
    // First 2 rows above the bottom of the view, then near its top.
    for (int fromBottom : {2, 0}) {
        // 200 rows in a list of 300 pixels.
        make(200, {}, nullptr, 300, 300);
        list->Top(50);
        drain();
        ASSERT_EQ(list->Top(), 50);
        const int v = visibleRows();
        // With v rows shown from top 50, fromBottom 2 inserts at 48 + v: 2 window rows redrawn, 6
        // cells; 0 inserts at 52.
        const int at = fromBottom ? 50 + v - fromBottom : 52;
        const unsigned long before = NextRequest(d);
        list->AddBefore(at, texts);
        sent[n] = NextRequest(d) - before;
        cells[n++] = 3 * (50 + v - at);
        drain();
    }
    // The two cases differ by more than 30 cells.
    ASSERT_GT(cells[1], cells[0] + 30);
    // The extra requests are no more than the extra cells.
    EXPECT_LE(sent[1] - sent[0], static_cast<unsigned long>(cells[1] - cells[0]))
        << sent[0] << " requests for " << cells[0] << " cells, " << sent[1] << " for " << cells[1];
}
