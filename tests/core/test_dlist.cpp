/* dlist: cursor walks by position, alphabetic insert, sort, removal. */
#include <gtest/gtest.h>

#include "core/dlist_internal.h"
#include <ketrel/dlist.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stores the caller's pointer without copying the text, so every string handed in must outlive the
// item and any list it is linked into.
struct Item : node {
    explicit Item(const char *n) { name = const_cast<char *>(n); }
};

// Stops at the node whose next is null; that node ends every forward walk without being an item,
// and on an empty list head is that node, so the result is empty. Unnamed nodes print as "(null)".
std::string names(dlist &l)
{
    std::string out;
    for (node *n = l.head; n->next; n = n->next)
        out += std::string(out.empty() ? "" : " ") + (n->name ? n->name : "(null)");
    return out;
}

// Walks the same list through prev links from tailpred, so comparing it with names() checks that
// both link directions agree after a change.
std::string namesBackward(dlist &l)
{
    std::string out;
    for (node *n = l.tailpred; n->prev; n = n->prev)
        out += std::string(out.empty() ? "" : " ") + (n->name ? n->name : "(null)");
    return out;
}

}  // namespace

TEST(Dlist, EmptyListHasNoNodesAndFindsNothing)
{
    dlist l;
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.head->next, nullptr);     // the walk ends at once
    EXPECT_EQ(l.tailpred->prev, nullptr);
    EXPECT_EQ(l.tail, nullptr);
    EXPECT_EQ(l.Find(1), nullptr);
    EXPECT_EQ(l.Find(0), nullptr);
    EXPECT_EQ(l.RemHead(), nullptr);
    EXPECT_EQ(l.RemTail(), nullptr);
    // Find with a node returns its position, and 0 when the node is not in the list.
    EXPECT_EQ(l.Find(static_cast<node *>(nullptr)), 0);
    EXPECT_EQ(l.FindText("a"), nullptr);
}

TEST(Dlist, InsertionsKeepBothWalkDirectionsConsistent)
{
    dlist l;
    Item a("a"), b("b"), c("c"), d("d");
    l.AddTail(&b);
    l.AddHead(&a);
    l.AddTail(&d);
    // Insert links the first node in front of the second, which puts c between b and d.
    l.Insert(&c, &d);
    EXPECT_EQ(names(l), "a b c d");
    EXPECT_EQ(namesBackward(l), "d c b a");
    EXPECT_EQ(l.Count(), 4);
    // Positions count from 1, so c, the third node, is 3.
    EXPECT_EQ(l.Find(&c), 3);

    l.Remove(&b);
    EXPECT_EQ(names(l), "a c d");
    EXPECT_EQ(l.Find(&c), 2);     // renumbered after the removal
    EXPECT_EQ(l.RemHead(), &a);
    EXPECT_EQ(l.RemTail(), &d);
    EXPECT_EQ(names(l), "c");
    EXPECT_EQ(namesBackward(l), "c");
    EXPECT_TRUE(l.IsMember(&c));
    EXPECT_FALSE(l.IsMember(&a));
}

TEST(Dlist, FindByPositionMovesTheCursorAndLeavesItOnMisses)
{
    dlist l;
    std::vector<Item> items;
    const char *n[] = {"1", "2", "3", "4", "5", "6"};
    // The list holds the elements' addresses, so the vector must never reallocate once nodes are
    // linked; reserving room for all six first keeps those addresses fixed.
    items.reserve(6);
    for (const char *s : n)
        items.emplace_back(s);
    for (Item &i : items)
        l.AddTail(&i);

    EXPECT_EQ(l.Find(5), &items[4]);
    EXPECT_EQ(l.cursor, &items[4]);
    EXPECT_EQ(l.cursorpos, 5);
    EXPECT_EQ(l.Find(3), &items[2]);      // backward from the cursor
    EXPECT_EQ(l.cursorpos, 3);
    EXPECT_EQ(l.Find(3), &items[2]);      // same position: the cursor itself
    EXPECT_EQ(l.Find(6), &items[5]);
    EXPECT_EQ(l.Find(1), &items[0]);

    // Parks the cursor at 4, so each miss can be checked to leave it there: 0 and -1 lie below the
    // first position, while 7 and 100 lie past the six items.
    l.Find(4);
    for (int miss : {0, -1, 7, 100}) {
        EXPECT_EQ(l.Find(miss), nullptr) << miss;
        EXPECT_EQ(l.cursor, &items[3]) << miss;
        EXPECT_EQ(l.cursorpos, 4) << miss;
    }
}

TEST(Dlist, AlphabeticInsertIsCaseInsensitiveAndKeepsEqualNamesInOrder)
{
    struct Case {
        std::vector<const char *> before;
        const char *added;
        const char *expected;
    } cases[] = {
        {{"alpha", "Beta", "gamma"}, "beta", "alpha Beta beta gamma"},
        {{"alpha", "Beta", "gamma"}, "Aardvark", "Aardvark alpha Beta gamma"},
        {{"alpha", "Beta", "gamma"}, "zulu", "alpha Beta gamma zulu"},
        {{}, "only", "only"},
        // the walk stops at a node without a name and appends
        {{"alpha", nullptr, "beta"}, "b", "alpha (null) beta b"},
        {{"m", nullptr}, "a", "a m (null)"},
        // Latin-1 letters too: \xc9 is the capital of \xe9.
        {{"\xc9p\xe9\x65"}, "\xe9\x63ho", "\xe9\x63ho \xc9p\xe9\x65"},
        {{"\xe9\x63ho", "\xe9t\xe9"}, "\xc9T\xc9", "\xe9\x63ho \xe9t\xe9 \xc9T\xc9"},
    };
    // Each case builds a fresh list by appending, then adds one name with AddAlpha. The first case
    // shows that a name equal to an existing one, ignoring case, goes after it: "beta" lands
    // behind "Beta".
    for (const Case &c : cases) {
        dlist l;
        std::vector<Item> items;
        items.reserve(c.before.size() + 1);
        for (const char *s : c.before) {
            items.emplace_back(s);
            l.AddTail(&items.back());
        }
        items.emplace_back(c.added);
        l.AddAlpha(&items.back());
        EXPECT_EQ(names(l), c.expected) << c.added;
        // Equal lengths mean the backward walk reaches every node, so the prev links survived the
        // insert.
        EXPECT_EQ(namesBackward(l).size(), names(l).size());
    }
}

TEST(Dlist, FindTextSearchesFromAGivenNodeInclusive)
{
    dlist l;
    Item a("x"), b("Y"), c("x"), d(nullptr);
    l.AddTail(&a);
    l.AddTail(&d);
    l.AddTail(&b);
    l.AddTail(&c);
    EXPECT_EQ(l.FindText("x"), &a);
    // The search starts at d itself, whose name is null, passes over it and over "Y", and finds
    // the second "x".
    EXPECT_EQ(l.FindText("x", &d), &c);
    EXPECT_EQ(l.FindText("x", &c), &c);
    // FindText compares case by case, so "y" misses "Y" while FindTextNC below finds it.
    EXPECT_EQ(l.FindText("y"), nullptr);
    EXPECT_EQ(l.FindTextNC("y"), &b);
    EXPECT_EQ(l.FindTextNC("X", &b), &c);
    EXPECT_EQ(l.FindText(nullptr), nullptr);
}

TEST(Dlist, FindTextNCFoldsLatin1LettersOnly)
{
    struct Case {
        const char *listed, *wanted;
        bool found;
    } cases[] = {
        {"\xc9\x43HO", "\xe9\x63ho", true},    // E acute
        {"\xd8re", "\xf8RE", true},               // O stroke
        {"\xc0", "\xe0", true},                   // the first capital
        {"\xde", "\xfe", true},                   // the last capital, thorn
        {"\xd7", "\xf7", false},                  // multiplication and division signs
        {"\xdf", "\xff", false},                  // sharp s and y diaeresis: no capitals
        {"@[", "`{", false},                        // beside the ASCII letters
    };
    for (const Case &c : cases) {
        dlist l;
        Item listed(c.listed);
        l.AddTail(&listed);
        EXPECT_EQ(l.FindTextNC(c.wanted) != nullptr, c.found) << c.listed;
        // Whatever the folding rules, a name always finds its own node.
        EXPECT_EQ(l.FindTextNC(c.listed), &listed);
    }
}

TEST(Dlist, SortOrdersByTheComparisonAndRenumbers)
{
    dlist l;
    std::vector<Item> items;
    const char *n[] = {"delta", "alpha", "echo", "charlie", "bravo"};
    items.reserve(5);
    for (const char *s : n) {
        items.emplace_back(s);
        l.AddTail(&items.back());
    }
    // Counts before sorting, so the checks below show that Sort leaves numbers that match the new
    // order.
    l.Count();
    l.Sort([](node *a, node *b) { return strcmp(a->name, b->name); });
    EXPECT_EQ(names(l), "alpha bravo charlie delta echo");
    EXPECT_EQ(namesBackward(l), "echo delta charlie bravo alpha");
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(l.Find(2)->name, std::string("bravo"));
    // items[0] is "delta", which sorts fourth.
    EXPECT_EQ(l.Find(&items[0]), 4);

    dlist empty;
    // With no nodes the comparison is never needed, and the list must stay empty.
    empty.Sort([](node *, node *) { return 0; });
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Dlist, AppendingToACountedListKeepsPositionsAndTheCursor)
{
    dlist l;
    std::vector<Item> items;
    items.reserve(6);
    const char *n[] = {"a", "b", "c", "d", "e", "f"};
    items.emplace_back(n[0]);
    // Counting the empty list first means the next AddTail appends to a list that is already
    // counted.
    EXPECT_EQ(l.Count(), 0);
    l.AddTail(&items[0]);
    EXPECT_EQ(l.Find(1), &items[0]) << "appended to an empty counted list";
    for (int i = 1; i < 4; ++i) {
        items.emplace_back(n[i]);
        l.AddTail(&items.back());
    }
    EXPECT_EQ(l.Find(3), &items[2]);
    items.emplace_back(n[4]);
    l.AddTail(&items.back());
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(l.Find(&items[4]), 5);
    EXPECT_EQ(l.Find(5), &items[4]);
    EXPECT_EQ(l.Find(1), &items[0]);
    items.emplace_back(n[5]);
    l.AddHead(&items.back());
    // Adding at the head moves every other node down one place, so items[4] goes from position 5
    // to 6.
    EXPECT_EQ(l.Find(1), &items[5]) << "an insert elsewhere renumbers";
    EXPECT_EQ(l.Find(&items[4]), 6);
}

// Counting needs no walk while every node's number is still its position
// (a list only appended to), and the library's own lookups, which leave the
// counted flag alone, walk only from the nearest known node whatever changed.
TEST(Dlist, AListFilledFromEmptyIsCountedWithoutAWalkAndLookupsWalkOnlyFromTheNearestKnownNode)
{
    // Unnamed items are enough here, since only positions and step counts are checked.
    std::vector<Item> items(1000, Item(nullptr));
    // Adds one node to a counted empty list at the tail and then at the head; either way the flag
    // clears, but the single node's number is still its position.
    for (bool atHead : {false, true}) {
        dlist l;
        l.Count();
        if (atHead)
            l.AddHead(&items[0]);
        else
            l.AddTail(&items[0]);
        EXPECT_FALSE(l.flags & 1) << "every change clears the flag: atHead " << atHead;
        EXPECT_TRUE(kt_internal::numbered(l)) << "one node added to an empty list: atHead " << atHead;
    }
    dlist l;
    for (Item &i : items)
        l.AddTail(&i);
    EXPECT_TRUE(kt_internal::numbered(l)) << "appended from empty";
    // walkSteps is cleared before each measured stretch, so it counts only the nodes visited by
    // the calls that follow.
    kt_internal::walkSteps = 0;
    EXPECT_EQ(l.Count(), 1000);
    EXPECT_EQ(l.Find(&items[999]), 1000);
    EXPECT_EQ(kt_internal::walkSteps, 0u) << "counting a list filled from empty walks nothing";

    Item first(nullptr), middle(nullptr);
    l.AddHead(&first);
    EXPECT_FALSE(kt_internal::numbered(l));
    kt_internal::walkSteps = 0;
    // These internal lookups do not set the counted flag. Position 2 is one step from the head,
    // and items[998] sits at 1000 of 1001, one step from the tail.
    EXPECT_EQ(kt_internal::nodeCount(l), 1001);
    EXPECT_EQ(kt_internal::nodeAt(l, 2, {}), &items[0]);
    EXPECT_EQ(kt_internal::positionOf(l, &items[998], {}), 1000);
    EXPECT_LE(kt_internal::walkSteps, 4u) << "near the ends";
    // A caller that keeps its place in the cursor, as the list views do.
    auto rowAt = [&l](int pos) {
        node *n = kt_internal::nodeAt(l, pos, {});
        l.cursor = n;
        l.cursorpos = pos;
        return n;
    };
    // The extra node at the head shifts every item by one, so position 500 holds items[498].
    EXPECT_EQ(rowAt(500), &items[498]);
    kt_internal::walkSteps = 0;
    // Position 501 holds items[499]; middle goes in front of it and takes 501.
    l.Insert(&middle, rowAt(501));
    EXPECT_EQ(kt_internal::positionOf(l, &middle, {}), 501);
    EXPECT_EQ(rowAt(502), &items[499]);
    // Position 503 holds items[500]; once it is removed, items[501] moves up to 503.
    l.Remove(rowAt(503));
    EXPECT_EQ(rowAt(503), &items[501]);
    EXPECT_LE(kt_internal::walkSteps, 8u) << "near the cursor";
    EXPECT_FALSE(l.flags & 1) << "the library's lookups leave the flag as it was";

    kt_internal::walkSteps = 0;
    EXPECT_EQ(l.Count(), 1001);
    // Counting after the changes walks all 1001 nodes exactly once to renumber them.
    EXPECT_EQ(kt_internal::walkSteps, 1001u) << "renumbered once";
    EXPECT_TRUE(kt_internal::numbered(l));
    EXPECT_EQ(l.Count(), 1001);
    EXPECT_EQ(l.Find(1001), &items[999]);
    // The counter stays at 1001, so neither the second Count nor Find(1001) walked again.
    EXPECT_EQ(kt_internal::walkSteps, 1001u) << "and not again while nothing changes";
}

// A program reads nr once the list is counted: after any change, Count(),
// Find(pos) and Find(node) each count the list again, so that every node's
// nr is its position, and every change clears the flag first.
TEST(Dlist, EveryChangeClearsTheCountedFlagAndCountingRenumbersEveryNode)
{
    enum Op { Tail, Head, InsertBefore, Remove, RemHead, RemTail, Alpha, Sort };
    enum Counter { ByCount, ByFindPos, ByFindNode };
    struct Step {
        Op op;
        char item;
        char before;            // InsertBefore: the node in front of which
        const char *order;      // the list afterwards
        Counter counter;        // what counts it again
    } steps[] = {
        {Tail, 'a', 0, "a", ByCount},
        {Tail, 'b', 0, "ab", ByCount},
        {Tail, 'c', 0, "abc", ByFindPos},
        {Head, 'z', 0, "zabc", ByCount},
        {InsertBefore, 'y', 'b', "zaybc", ByCount},
        {Remove, 'a', 0, "zybc", ByFindNode},
        {Tail, 'd', 0, "zybcd", ByFindPos},
        {RemTail, 0, 0, "zybc", ByCount},
        {RemHead, 0, 0, "ybc", ByFindNode},
        {Alpha, 'a', 0, "aybc", ByCount},
        {Sort, 0, 0, "abcy", ByFindPos},
        {Remove, 'b', 0, "acy", ByFindPos},
        {InsertBefore, 'z', 'a', "zacy", ByFindNode},
        {Remove, 'y', 0, "zac", ByCount},
        {Remove, 'z', 0, "ac", ByCount},
        {RemHead, 0, 0, "c", ByCount},
        {RemTail, 0, 0, "", ByCount},
        {Head, 'b', 0, "b", ByFindPos},
    };
    // The strings are sized once and never resized, so the c_str pointers the items keep stay
    // valid.
    std::vector<std::string> text(26);
    std::vector<Item> items;
    items.reserve(26);
    for (int i = 0; i < 26; ++i) {
        text[i] = std::string(1, static_cast<char>('a' + i));
        items.emplace_back(text[i].c_str());
    }
    // Maps a letter to its item, for example 'c' to items[2].
    auto item = [&](char c) { return &items[c - 'a']; };
    auto order = [](dlist &l) {
        std::string out;
        for (node *n = l.head; n->next; n = n->next)
            out += n->name;
        return out;
    };

    dlist l;
    int at = 0;
    for (const Step &s : steps) {
        ++at;
        switch (s.op) {
        case Tail: l.AddTail(item(s.item)); break;
        case Head: l.AddHead(item(s.item)); break;
        case InsertBefore: l.Insert(item(s.item), item(s.before)); break;
        case Remove: l.Remove(item(s.item)); break;
        case RemHead: l.RemHead(); break;
        case RemTail: l.RemTail(); break;
        case Alpha: l.AddAlpha(item(s.item)); break;
        case Sort: l.Sort([](node *a, node *b) { return strcmp(a->name, b->name); }); break;
        }
        ASSERT_EQ(order(l), s.order) << "step " << at;
        // Each operation, including removing the last node, must leave the counted flag clear.
        EXPECT_FALSE(l.flags & 1) << "step " << at;
        const int size = static_cast<int>(strlen(s.order));
        switch (s.counter) {
        case ByCount: EXPECT_EQ(l.Count(), size) << "step " << at; break;
        // A position past the end misses, yet it still counts the list, just as Count does.
        case ByFindPos: EXPECT_EQ(l.Find(size + 1), nullptr) << "step " << at; break;
        // Only used on steps whose list is not empty, since tailpred then is the last real node.
        case ByFindNode: EXPECT_EQ(l.Find(l.tailpred), size) << "step " << at; break;
        }
        EXPECT_TRUE(l.flags & 1) << "step " << at;
        EXPECT_EQ(l.count, size) << "step " << at;
        int pos = 0;
        for (node *n = l.head; n->next; n = n->next)
            EXPECT_EQ(n->nr, ++pos) << "step " << at << " node " << n->name;
        // Every Find by position must land the cursor on that node and record the same position.
        for (pos = 1; pos <= size; ++pos) {
            node *n = item(s.order[pos - 1]);
            EXPECT_EQ(l.Find(pos), n) << "step " << at << " position " << pos;
            EXPECT_EQ(l.Find(n), pos) << "step " << at << " node " << n->name;
            EXPECT_EQ(l.cursor, n) << "step " << at;
            EXPECT_EQ(l.cursorpos, pos) << "step " << at;
        }
        EXPECT_EQ(l.Count(), size) << "step " << at;
    }
}

// Every kind of change keeps the count and the cursor true: checked
// against a vector after each step of a fixed mixed sequence.
TEST(Dlist, CountAndPositionsStayTrueThroughMixedChanges)
{
    // model mirrors the list in a vector, and spare holds the items currently unlinked.
    std::vector<Item> items(300, Item(nullptr));
    std::vector<node *> spare, model;
    for (Item &i : items)
        spare.push_back(&i);
    dlist l;
    // A fixed seed makes the 3000 steps the same on every run, so a failing step number can be
    // reproduced.
    unsigned seed = 12345;
    auto next = [&seed](size_t n) {
        seed = seed * 1103515245u + 12345u;
        // Drops the low 8 bits, which cycle quickly in a power-of-two linear congruential
        // generator, before reducing modulo n.
        return static_cast<int>((seed >> 8) % n);
    };
    for (int step = 0; step < 3000; ++step) {
        // Values 0 to 3 insert: 0 at the tail, 1 at the head, and 2 or 3 at a random position.
        // Values 4, 5 and 6 remove the head, the tail or a random node.
        const int what = next(7);
        const int count = static_cast<int>(model.size());
        // With no spare left, an insert choice falls through to removing a random node, which is
        // why the Remove below also fires for what < 4.
        if (what < 4 && !spare.empty()) {
            node *n = spare.back();
            spare.pop_back();
            // Take count 5 and what 2: at is 1 + next(5), from 1 to 5, and the node goes in front
            // of whatever is at that position. An empty list always appends.
            const int at = what == 0 || count == 0 ? count + 1 : what == 1 ? 1 : 1 + next(count);
            if (at == count + 1)
                l.AddTail(n);
            else if (at == 1 && what == 1)
                l.AddHead(n);
            else
                l.Insert(n, l.Find(at));
            model.insert(model.begin() + (at - 1), n);
        } else if (count > 0) {
            const int at = what == 4 ? 1 : what == 5 ? count : 1 + next(count);
            // RemHead and RemTail unlink the node themselves; any other choice reads the node from
            // the model and removes it below.
            node *n = what == 4 ? l.RemHead() : what == 5 ? l.RemTail() : model[at - 1];
            if (what >= 6 || what < 4)
                l.Remove(n);
            ASSERT_EQ(n, model[at - 1]) << "step " << step;
            model.erase(model.begin() + (at - 1));
            spare.push_back(n);
        }
        ASSERT_EQ(l.Count(), static_cast<int>(model.size())) << "step " << step;
        if (model.empty())
            continue;
        const int probe = 1 + next(model.size());
        ASSERT_EQ(l.Find(probe), model[probe - 1]) << "step " << step;
        // Probes the middle node by pointer, so both kinds of Find are checked after every step.
        ASSERT_EQ(l.Find(model[model.size() / 2]), static_cast<int>(model.size() / 2) + 1) << "step " << step;
    }
}
