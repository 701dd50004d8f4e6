/* The tree view: the rows following every change of the tree (only the
 * rows that changed are rebuilt), levels, opening and selecting nodes, and
 * nodes removed or deleted while open, selected or from their own
 * callbacks; then on the private server, through real pointer and key
 * input, opening and closing by the box and by space, the selection kept
 * across toggles, and the connecting lines read back from the server. */
#include "../gadget/gadget_fixture.h"

#include "core/dlist_internal.h"
#include "lists/multilistview_p.h"
#include <ketrel/treeview.h>

#include <X11/keysym.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using kt_test::drain;

namespace {

constexpr int kId = 12;

// A node that knows its name: the view keeps only copies of the texts.
struct Node : tv_tree {
    explicit Node(const char *n) : tv_tree(n), name(n) {}
    std::string name;
};

// The rows by the names of the nodes they show.
std::string rows(treeview &tv)
{
    std::string s;
    for (int r = 1; r <= tv.Count(); ++r) {
        if (!s.empty())
            s += ' ';
        auto *n = static_cast<Node *>(static_cast<tv_tree *>(tv.GetData(r)));
        s += n ? n->name : "?";
    }
    return s;
}

lvnode *record(treeview &tv, int row) { return pmultilistview::of(&tv)->row(row); }

// Runs f on a thread of its own whose stack is 2 MiB, less than a walk
// needs that takes a few dozen bytes of it for each of 100,000 levels,
// whatever the build makes of a frame.
void onSmallStack(const std::function<void()> &f)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 2u << 20);
    pthread_t thread;
    auto run = [](void *arg) -> void * {
        (*static_cast<const std::function<void()> *>(arg))();
        return nullptr;
    };
    const int made = pthread_create(&thread, &attr, run, const_cast<std::function<void()> *>(&f));
    pthread_attr_destroy(&attr);
    ASSERT_EQ(made, 0);
    pthread_join(thread, nullptr);
}

std::string rowText(treeview &tv, int row)
{
    lvnode *n = record(tv, row);
    return n ? n->texts[0] : "(none)";
}

std::string selectedName(treeview &tv)
{
    auto *n = static_cast<Node *>(tv.Selected());
    return n ? n->name : "none";
}

// The names of the rows that are marked, or locked, in row order.
std::string markedRows(treeview &tv)
{
    std::string s;
    for (int r = tv.FindNextMarked(0); r; r = tv.FindNextMarked(r))
        s += (s.empty() ? "" : " ") + static_cast<Node *>(static_cast<tv_tree *>(tv.GetData(r)))->name;
    return s;
}

std::string lockedRows(treeview &tv)
{
    std::string s;
    for (int r = 1; r <= tv.Count(); ++r)
        if (record(tv, r)->locked)
            s += (s.empty() ? "" : " ") + static_cast<Node *>(static_cast<tv_tree *>(tv.GetData(r)))->name;
    return s;
}

// The row that shows n, 0 when none does.
int rowShowing(treeview &tv, tv_tree *n)
{
    for (int r = 1; r <= tv.Count(); ++r)
        if (tv.GetData(r) == n)
            return r;
    return 0;
}

// Fills its children when it is first opened.
struct LazyNode : Node {
    explicit LazyNode(const char *n) : Node(n) { SetHasSub(); }
    void Open() override
    {
        if (filled.empty()) {
            for (const char *c : {"x", "y"}) {
                filled.push_back(std::make_unique<Node>(c));
                AddTail(filled.back().get());
            }
        }
        opens++;
        tv_tree::Open();
    }
    std::vector<std::unique_ptr<Node>> filled;
    int opens = 0;
};

/*     top
 *     +- a
 *     |  +- a1
 *     |  +- a2
 *     +- b
 *     +- c      */
struct Tree {
    Tree()
    {
        a.AddTail(&a1);
        a.AddTail(&a2);
        top.AddTail(&a);
        top.AddTail(&b);
        top.AddTail(&c);
    }
    Node top{"top"}, a{"a"}, a1{"a1"}, a2{"a2"}, b{"b"}, c{"c"};
};

}  // namespace

/* ---- the tree and its rows, without windows ---- */

class TreeModel : public ::testing::Test {
protected:
    Tree t;
    treeview tv;
};

TEST_F(TreeModel, TheRowsFollowEveryChangeOfTheTree)
{
    Node a3("a3"), d("d"), e("e"), other("other");
    struct Step {
        const char *what;
        std::function<void()> change;
        const char *rows;
    } steps[] = {
        {"a closed top shows alone", [&] { tv.SetRoot(&t.top); }, "top"},
        {"opening the top", [&] { t.top.Open(); }, "top a b c"},
        {"opening a child", [&] { t.a.Open(); }, "top a a1 a2 b c"},
        {"closing it", [&] { t.a.Close(); }, "top a b c"},
        {"adding below a closed node", [&] { t.a.AddTail(&a3); }, "top a b c"},
        {"opening it again", [&] { t.a.Open(); }, "top a a1 a2 a3 b c"},
        {"inserting before a sibling", [&] { t.top.Insert(&d, &t.b); }, "top a a1 a2 a3 d b c"},
        {"adding at the head", [&] { t.top.AddHead(&e); }, "top e a a1 a2 a3 d b c"},
        {"the head again", [&] { t.top.AddHead(&e); }, "top e a a1 a2 a3 d b c"},
        {"before itself", [&] { t.top.Insert(&d, &d); }, "top e a a1 a2 a3 d b c"},
        {"inserting before a stranger appends", [&] { t.a.Insert(&e, &t.c); }, "top a a1 a2 a3 e d b c"},
        {"removing a child", [&] { t.a.Remove(&t.a2); }, "top a a1 a3 e d b c"},
        {"a node removing itself", [&] { d.Remove(); }, "top a a1 a3 e b c"},
        {"removing a stranger changes nothing", [&] { t.a.Remove(&t.b); }, "top a a1 a3 e b c"},
        {"removing all children", [&] { t.a.RemoveAll(0); }, "top a b c"},
        {"another top node", [&] { tv.SetRoot(&other); }, "other"},
        {"the old top node is let go", [&] { t.top.Close(); t.top.Open(); }, "other"},
        {"no top node", [&] { tv.SetRoot(nullptr); }, ""},
        {"the first top node again", [&] { tv.SetRoot(&t.top); }, "top a b c"},
    };
    for (const Step &s : steps) {
        s.change();
        EXPECT_EQ(rows(tv), s.rows) << s.what;
    }
    EXPECT_EQ(t.a.HasSub(), 0) << "no child left";
    EXPECT_EQ(t.a1.HasSub(), 0);
    EXPECT_EQ(t.top.HasSub(), 1);
}

TEST_F(TreeModel, OpeningNeedsChildrenAndALazyNodeMakesThem)
{
    tv.SetRoot(&t.top);
    t.top.Open();
    t.b.SetHasSub();
    EXPECT_EQ(t.b.HasSub(), 1) << "a box before any child exists";
    t.b.Open();
    EXPECT_EQ(t.b.IsOpen(), 0) << "the base Open needs a child";
    EXPECT_EQ(rows(tv), "top a b c");
    t.b.SetHasNoSub();
    EXPECT_EQ(t.b.HasSub(), 0);

    LazyNode lazy("lazy");
    t.top.AddTail(&lazy);
    EXPECT_EQ(rows(tv), "top a b c lazy");
    lazy.Open();
    EXPECT_EQ(rows(tv), "top a b c lazy x y");
    lazy.Close();
    lazy.Open();
    EXPECT_EQ(lazy.filled.size(), 2u) << "filled once";
    EXPECT_EQ(rows(tv), "top a b c lazy x y");
    lazy.Remove();
}

TEST_F(TreeModel, LevelsCountFromTheTopAndStayOnceKnown)
{
    tv.SetRoot(&t.top);
    EXPECT_EQ(t.top.Level(), 1);
    EXPECT_EQ(t.a1.Level(), 3) << "found from a node whose level is not known yet";
    EXPECT_EQ(t.a.Level(), 2);
    Node loose("loose"), below("below");
    loose.AddTail(&below);
    EXPECT_EQ(loose.Level(), 0) << "no parent";
    EXPECT_EQ(below.Level(), 1);
    t.b.AddTail(&loose);
    EXPECT_EQ(loose.Level(), 3);
    EXPECT_EQ(below.Level(), 1) << "a node moved to another depth keeps its level";
    t.b.RemoveAll(0);
}

TEST_F(TreeModel, SelectingANodeOpensItsAncestors)
{
    Node deep("deep"), leaf("leaf");
    t.a1.AddTail(&deep);
    deep.AddTail(&leaf);
    tv.SetRoot(&t.top);
    struct Case {
        tv_tree *node;
        const char *selected;
        const char *rows;
    } cases[] = {
        {&leaf, "none", "top"},                             // a leaf in a closed branch
        {&deep, "deep", "top a a1 deep leaf a2 b c"},       // deep in a closed branch
        {&t.b, "b", "top a a1 deep leaf a2 b c"},
        {&leaf, "leaf", "top a a1 deep leaf a2 b c"},       // now visible
    };
    for (const Case &c : cases) {
        tv.Selected(c.node);
        EXPECT_EQ(selectedName(tv), c.selected) << static_cast<Node *>(c.node)->name;
        EXPECT_EQ(rows(tv), c.rows) << static_cast<Node *>(c.node)->name;
    }
    tv.Selected(static_cast<tv_tree *>(nullptr));
    EXPECT_EQ(selectedName(tv), "leaf");
    tv.Selected(0);
    EXPECT_EQ(tv.Selected(), nullptr) << "the list's row forms stay";
    t.a1.RemoveAll(0);
}

TEST_F(TreeModel, ANewTextShowsAtTheNextChangeThatReachesTheView)
{
    tv.SetRoot(&t.top);
    t.top.Open();
    t.b.Text("bee");
    EXPECT_EQ(rowText(tv, 3), "b");
    t.a.Open();
    EXPECT_EQ(rowText(tv, 5), "bee");
    t.c.Text(nullptr);
    t.a.Close();
    EXPECT_EQ(rowText(tv, 4), "") << "a null text shows as an empty row";
}

TEST_F(TreeModel, OnlyTheRowsThatChangedAreRebuilt)
{
    tv.SetRoot(&t.top);
    t.top.Open();
    std::vector<lvnode *> before;
    for (int r = 1; r <= 4; ++r)
        before.push_back(record(tv, r));
    t.a.Open();
    ASSERT_EQ(rows(tv), "top a a1 a2 b c");
    EXPECT_EQ(record(tv, 1), before[0]);
    EXPECT_EQ(record(tv, 2), before[1]) << "the rows above the change keep their records";

    Node d("d");
    before.clear();
    for (int r = 1; r <= 6; ++r)
        before.push_back(record(tv, r));
    t.top.AddTail(&d);
    ASSERT_EQ(rows(tv), "top a a1 a2 b c d");
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(record(tv, r), before[static_cast<size_t>(r - 1)]) << "appending keeps row " << r;

    t.b.Text("bee");
    t.c.Text("sea");
    d.Remove();
    EXPECT_EQ(record(tv, 4), before[3]);
    EXPECT_NE(record(tv, 5), before[4]) << "a renamed node's row is rebuilt";
    EXPECT_EQ(rowText(tv, 6), "sea");
}

TEST_F(TreeModel, TheTreeNeverLoopsAndANodeHasOneParent)
{
    tv.SetRoot(&t.top);
    t.top.Open();
    t.a.Open();
    t.a1.AddTail(&t.top);
    t.a.AddTail(&t.a);
    EXPECT_EQ(rows(tv), "top a a1 a2 b c") << "a node is never linked below itself";
    t.b.AddTail(&t.a1);
    t.b.Open();
    EXPECT_EQ(rows(tv), "top a a2 b a1 c") << "a node added elsewhere leaves its old parent";
    t.b.Insert(&t.a2, &t.a2);
    EXPECT_EQ(rows(tv), "top a b a1 a2 c");
}

TEST_F(TreeModel, DeletedNodesLeaveTheTreeAndTheRows)
{
    tv.SetRoot(&t.top);
    t.top.Open();
    t.a.Open();
    int gone = 0;
    struct Counted : Node {
        Counted(const char *n, int &g) : Node(n), gone(g) {}
        ~Counted() override { gone++; }
        int &gone;
    };
    auto *x = new Counted("x", gone);
    auto *y = new Counted("y", gone);
    t.a1.AddTail(x);
    x->AddTail(y);
    t.a1.Open();
    x->Open();
    ASSERT_EQ(rows(tv), "top a a1 x y a2 b c");
    tv.Selected(y);
    delete x;       // still linked, open, and holding the selected row
    EXPECT_EQ(rows(tv), "top a a1 a2 b c");
    t.a1.AddTail(y);
    EXPECT_EQ(rows(tv), "top a a1 y a2 b c") << "its child was detached, not deleted";

    t.a1.RemoveAll(1);
    EXPECT_EQ(gone, 2) << "RemoveAll with bit 0 deletes the children";
    EXPECT_EQ(rows(tv), "top a a1 a2 b c");
    EXPECT_EQ(t.a1.HasSub(), 0);
}

// A change of the tree costs what it touches: children added one by one to
// an open node, or removed, pass the same rows however many siblings they
// have, and the rows stay those of the tree.
TEST_F(TreeModel, ChildrenAddedOrRemovedOneByOnePassNoMoreRowsWhenThereAreMore)
{
    tv.SetRoot(&t.top);
    t.top.Open();
    t.a.Open();
    unsigned long steps[2];
    int n = 0;
    for (int many : {100, 1000}) {
        std::vector<std::unique_ptr<Node>> children;
        for (int i = 0; i < many + 20; ++i)
            children.push_back(std::make_unique<Node>("k"));
        for (int i = 0; i < many; ++i)
            t.b.AddTail(children[static_cast<size_t>(i)].get());
        t.b.Open();
        kt_internal::walkSteps = 0;
        for (int i = many; i < many + 10; ++i)
            t.b.AddTail(children[static_cast<size_t>(i)].get());
        for (int i = many; i < many + 10; ++i)
            t.b.Insert(children[static_cast<size_t>(i + 10)].get(), children[static_cast<size_t>(i)].get());
        for (int i = many; i < many + 20; ++i)
            children[static_cast<size_t>(i)]->Remove();
        steps[n++] = kt_internal::walkSteps;
        EXPECT_EQ(tv.Count(), 6 + many) << many;
        EXPECT_EQ(rowText(tv, 5 + many), "k");
        EXPECT_EQ(rowText(tv, 6 + many), "c");
        t.b.RemoveAll(0);
        EXPECT_EQ(rows(tv), "top a a1 a2 b c");
    }
    EXPECT_LE(steps[1], steps[0] + 20) << steps[0] << " for 100 children, " << steps[1] << " for 1000";
}

// Opening the bottom of a chain of closed nodes opens every node above it
// and shows the chain in one pass: the change reaches the top once, not
// once for every level.
TEST_F(TreeModel, AChainOpenedAtItsBottomShowsInOnePass)
{
    struct Counting : Node {
        Counting() : Node("top") {}
        void Update(tv_tree *changed) override
        {
            ++updates;
            tv_tree::Update(changed);
        }
        int updates = 0;
    };
    for (int depth : {50, 500}) {
        Counting top;
        std::vector<std::unique_ptr<Node>> chain;
        tv_tree *at = &top;
        for (int i = 0; i < depth; ++i) {
            chain.push_back(std::make_unique<Node>("level"));
            at->AddTail(chain.back().get());
            at = chain.back().get();
        }
        tv.SetRoot(&top);
        top.updates = 0;
        kt_internal::walkSteps = 0;
        static_cast<tv_tree *>(chain[static_cast<size_t>(depth - 2)].get())->Open();
        EXPECT_LE(top.updates, 1) << depth << ": changes that passed the top node";
        EXPECT_LE(kt_internal::walkSteps, 10ul * static_cast<unsigned long>(depth)) << depth;
        EXPECT_EQ(tv.Count(), depth + 1) << depth;
        EXPECT_EQ(top.IsOpen(), 1);
        EXPECT_EQ(chain[static_cast<size_t>(depth - 2)]->IsOpen(), 1);
        tv.SetRoot(nullptr);
        for (auto &c : chain)
            c->Remove();
    }
}

// A chain a hundred thousand levels deep, every other node with Open and
// Update of its own that call the base ones, opened at its bottom, changed
// there and closed: the calls up the chain take no stack per level, and
// reach the view and every override as in a shallow tree.
TEST_F(TreeModel, AHundredThousandLevelsOpenChangeAndCloseAtTheirBottom)
{
    struct Relay : Node {
        Relay() : Node("relay") {}
        void Open() override
        {
            ++opens;
            tv_tree::Open();
        }
        void Update(tv_tree *changed) override
        {
            ++updates;
            tv_tree::Update(changed);
        }
        int opens = 0, updates = 0;
    };
    constexpr int kDepth = 100000;
    std::vector<std::unique_ptr<Node>> chain;
    chain.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i)
        chain.push_back(i % 2 ? std::make_unique<Node>("level") : std::unique_ptr<Node>(new Relay));
    // Linked from the bottom up: a node linked below one without a parent
    // has no ancestors to be checked against.
    for (int i = kDepth - 1; i > 0; --i)
        chain[static_cast<size_t>(i - 1)]->AddTail(chain[static_cast<size_t>(i)].get());
    auto &top = static_cast<Relay &>(*chain.front());
    auto &relay = static_cast<Relay &>(*chain[kDepth - 2]);
    Node &bottom = *chain.back();
    onSmallStack([&] {
        tv.SetRoot(&top);
        EXPECT_EQ(tv.Count(), 1);

        relay.Open();
        EXPECT_EQ(top.IsOpen(), 1);
        EXPECT_EQ(top.opens, 1) << "every override on the way up is called";
        EXPECT_EQ(relay.opens, 1);
        EXPECT_EQ(tv.Count(), kDepth) << "every level shows";
        EXPECT_EQ(static_cast<tv_tree &>(bottom).Level(), kDepth);

        Node leaf("leaf");
        top.updates = 0;
        bottom.AddTail(&leaf);
        EXPECT_EQ(top.updates, 1) << "the change passed every level up to the top";
        tv.Selected(&bottom);
        EXPECT_EQ(tv.Count(), kDepth + 1);
        EXPECT_EQ(selectedName(tv), "level");
        EXPECT_EQ(rowText(tv, kDepth + 1), "leaf");

        relay.Close();
        EXPECT_EQ(tv.Count(), kDepth - 1);
        EXPECT_EQ(selectedName(tv), "none") << "the selected row went with its branch";
        leaf.Remove();
        top.Close();
        EXPECT_EQ(tv.Count(), 1);
        tv.Selected(&bottom);
        EXPECT_EQ(tv.Count(), 1) << "a leaf's Selected opens nothing";
        EXPECT_EQ(selectedName(tv), "none");
        static_cast<tv_tree &>(relay).Open();
        EXPECT_EQ(tv.Count(), kDepth);
        EXPECT_EQ(top.opens, 3) << "once for each Open below it";

        tv.SetRoot(nullptr);
        EXPECT_EQ(tv.Count(), 0);
        // Deleted from the top: each node leaves its parent and lets its
        // children go, none of which runs down the chain.
        for (auto &n : chain)
            n.reset();
    });
}

// Code an Open or Update override runs after the base call finds the
// change done: the ancestors open and the view's rows in line.
TEST_F(TreeModel, AnOverrideFindsItsBaseCallsWorkDoneWhenItReturns)
{
    struct After : Node {
        explicit After(treeview &v) : Node("after"), view(v) {}
        void Open() override
        {
            tv_tree::Open();
            rowsAfterOpen = rows(view);
        }
        void Update(tv_tree *changed) override
        {
            tv_tree::Update(changed);
            rowsAfterUpdate = rows(view);
        }
        treeview &view;
        std::string rowsAfterOpen, rowsAfterUpdate;
    };
    After after(tv);
    Node child("child");
    after.AddTail(&child);
    t.a1.AddTail(&after);
    tv.SetRoot(&t.top);
    after.Open();
    EXPECT_EQ(after.rowsAfterOpen, "top a a1 after child a2 b c");
    Node more("more");
    child.AddTail(&more);
    child.Open();
    EXPECT_EQ(after.rowsAfterUpdate, "top a a1 after child more a2 b c");
    t.a1.RemoveAll(0);
}

// The selected node keeps the selection, and marked and locked nodes their
// marks and locks, whatever the program changes above or below them: in a
// view handed a tree already open, whose first opening passes over all the
// rows, and in a view that opened the tree itself, which passes over the
// rows of the part that changed.  Only leaving the view, hidden or out of
// the tree, takes the selection, a mark or a lock away.
TEST(TreeSelection, TheSelectionMarksAndLocksStayWithTheirNodesWhateverChangesTheRows)
{
    struct Scene {
        Tree t;
        Node added{"added"};
        LazyNode lazy{"lazy"};
        std::unique_ptr<Node> doomed = std::make_unique<Node>("doomed");
        treeview tv;
    };
    // b is selected; a, a2 and b are marked, a1 and c locked, those of
    // them that are shown before the change.
    struct Case {
        const char *what;
        std::function<void(Scene &)> before, change;
        const char *rows;
        const char *selected;
        const char *marked;
        const char *locked;
    } cases[] = {
        {"opening a node above", [](Scene &) {}, [](Scene &s) { s.t.a.Open(); }, "top a a1 a2 b c", "b", "a b",
         "c"},
        {"closing a node above", [](Scene &s) { s.t.a.Open(); }, [](Scene &s) { s.t.a.Close(); }, "top a b c", "b",
         "a b", "c"},
        {"opening a chain above at its bottom", [](Scene &s) { s.t.a1.AddTail(&s.added); },
         [](Scene &s) { s.t.a1.Open(); }, "top a a1 added a2 b c", "b", "a b", "c"},
        {"a node above filling itself as it opens", [](Scene &s) { s.t.top.Insert(&s.lazy, &s.t.b); },
         [](Scene &s) { s.lazy.Open(); }, "top a lazy x y b c", "b", "a b", "c"},
        {"opening a node below", [](Scene &s) { s.t.c.AddTail(&s.added); }, [](Scene &s) { s.t.c.Open(); },
         "top a b c added", "b", "a b", "c"},
        {"adding a node at the head", [](Scene &) {}, [](Scene &s) { s.t.top.AddHead(&s.added); },
         "top added a b c", "b", "a b", "c"},
        {"inserting one before it", [](Scene &) {}, [](Scene &s) { s.t.top.Insert(&s.added, &s.t.b); },
         "top a added b c", "b", "a b", "c"},
        {"adding below an open node above", [](Scene &s) { s.t.a.Open(); },
         [](Scene &s) { s.t.a.AddTail(&s.added); }, "top a a1 a2 added b c", "b", "a a2 b", "a1 c"},
        {"removing a subtree above", [](Scene &s) { s.t.a.Open(); }, [](Scene &s) { s.t.a.Remove(); },
         "top b c", "b", "b", "c"},
        {"removing the children of an open node above", [](Scene &s) { s.t.a.Open(); },
         [](Scene &s) { s.t.a.RemoveAll(0); }, "top a b c", "b", "a b", "c"},
        {"deleting a node above", [](Scene &s) { s.t.top.AddHead(s.doomed.get()); },
         [](Scene &s) { s.doomed.reset(); }, "top a b c", "b", "a b", "c"},
        {"moving a node from below to above, leaving its place first", [](Scene &) {},
         [](Scene &s) { s.t.top.AddHead(&s.t.c); }, "top c a b", "b", "a b", ""},
        {"the program moving a row, then opening a node above", [](Scene &) {},
         [](Scene &s) {
             s.tv.MoveLine(rowShowing(s.tv, &s.t.c), 2);
             s.t.a.Open();
         },
         "top a a1 a2 b c", "b", "a b", "c"},
        {"the program changing a row, then closing a node above", [](Scene &s) { s.t.a.Open(); },
         [](Scene &s) {
             s.tv.Replace(1, 0, "TOP");
             s.t.a.Close();
         },
         "top a b c", "b", "a b", "c"},
        {"hidden by closing a node above it", [](Scene &) {}, [](Scene &s) { s.t.top.Close(); }, "top", "none", "",
         ""},
        {"not back when shown again", [](Scene &) {},
         [](Scene &s) {
             s.t.top.Close();
             s.t.top.Open();
         },
         "top a b c", "none", "", ""},
        {"removed", [](Scene &) {}, [](Scene &s) { s.t.b.Remove(); }, "top a c", "none", "a", "c"},
        {"moved below another node, leaving its place first", [](Scene &s) { s.t.a.Open(); },
         [](Scene &s) { s.t.a.AddTail(&s.t.b); }, "top a a1 a2 b c", "none", "a a2", "a1 c"},
    };
    for (bool handedOpen : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (handedOpen ? ", tree handed over open" : ", opened in the view"));
            Scene s;
            s.tv.MultiSelect();
            if (handedOpen) {
                c.before(s);
                s.t.top.Open();
                s.tv.SetRoot(&s.t.top);
            } else {
                s.tv.SetRoot(&s.t.top);
                s.t.top.Open();
                c.before(s);
            }
            s.tv.Selected(&s.t.b);
            for (tv_tree *n : {&s.t.a, &s.t.a2, &s.t.b})
                if (int r = rowShowing(s.tv, n))
                    s.tv.MarkItem(r);
            for (tv_tree *n : {&s.t.a1, &s.t.c})
                if (int r = rowShowing(s.tv, n))
                    s.tv.LockItem(r);
            ASSERT_EQ(selectedName(s.tv), "b");
            c.change(s);
            EXPECT_EQ(rows(s.tv), c.rows);
            EXPECT_EQ(selectedName(s.tv), c.selected);
            EXPECT_EQ(markedRows(s.tv), c.marked);
            EXPECT_EQ(lockedRows(s.tv), c.locked);
        }
    }
}

TEST(TreeLifetime, ViewAndNodesMayGoInEitherOrder)
{
    {
        auto tv = std::make_unique<treeview>();
        Tree t;
        tv->SetRoot(&t.top);
        t.top.Open();
        // The tree goes first, nodes before their parents.
    }
    {
        Tree t;
        auto tv = std::make_unique<treeview>();
        tv->SetRoot(&t.top);
        t.top.Open();
        tv.reset();
        t.a.Open();
        EXPECT_EQ(t.top.Level(), 0) << "let go: no parent any more";
        EXPECT_EQ(t.a.IsOpen(), 1) << "the tree works on without the view";
    }
    {
        Tree t;
        treeview one, two;
        one.SetRoot(&t.top);
        t.top.Open();
        two.SetRoot(&t.top);
        EXPECT_EQ(one.Count(), 0) << "a top node shown by another view leaves the first";
        EXPECT_EQ(two.Count(), 4);
    }
}

/* ---- on the server, through real input ---- */

namespace {

// Removes itself from the tree and deletes itself when it is opened.
struct SelfDeleting : Node {
    explicit SelfDeleting(const char *n) : Node(n) { SetHasSub(); }
    void Open() override
    {
        Remove();
        delete this;
    }
};

treeview *callbackView = nullptr;
int callbacks = 0;

// The view's callback deletes the node the user chose.
void deleteChosen(gadget *, int)
{
    callbacks++;
    if (tv_tree *n = callbackView->Selected()) {
        n->Remove();
        delete n;
    }
}

}  // namespace

namespace {

// A tree view shown on the server, and a user's clicks and keys on it.
struct ShownTree {
    // Remembers the view, once it is created.
    void use(treeview *v)
    {
        view = v;
        XFontStruct *f = v->gg_font();
        H = f->ascent + f->descent;
    }
    gadget *field() { return &pmultilistview::of(view)->columns[0]->field; }
    int rowY(int row) { return (row - view->Top()) * H; }
    // On the node's box, or on its text.
    std::vector<int> clickBox(int row, int level)
    {
        return clickAt(10 * (level - 1) + (H - 2) / 2, row);
    }
    std::vector<int> clickText(int row, int level, unsigned button = 1)
    {
        return clickAt(10 * level + H + 4, row, button);
    }
    std::vector<int> clickAt(int x, int row, unsigned button = 1)
    {
        kt_test::pointAt(field(), x, rowY(row) + H / 2);
        kt_test::click(view->display(), button);
        return drain();
    }
    std::vector<int> key(unsigned long sym)
    {
        kt_test::type(view->display(), sym);
        return drain();
    }
    unsigned long pixel(int x, int y) { return kt_test::pixel(field(), x, y); }
    // The rows drawn on a background, read back from the server at their
    // right edge, which no text reaches: the selected row's, or a marked
    // row's.
    std::vector<int> drawnOn(unsigned long background)
    {
        const int x = field()->gg_width() - 2;
        std::vector<int> found;
        for (int row = view->Top(); row <= view->Count(); ++row)
            if (pixel(x, rowY(row) + H / 2) == background)
                found.push_back(row);
        return found;
    }
    std::vector<int> highlighted() { return drawnOn(field()->col_selected()); }
    std::vector<int> markedOnScreen() { return drawnOn(field()->col_markbackground()); }
    // The rows whose text is greyed, as a locked row's is; the box left of
    // the text has that grey, too.
    std::vector<int> greyed()
    {
        const unsigned long grey = field()->col_shadow2();
        std::vector<int> found;
        for (int row = view->Top(); row <= view->Count(); ++row) {
            const int textX = 10 * static_cast<tv_tree *>(view->GetData(row))->Level() + H - 2;
            const std::vector<unsigned long> band = kt_test::pixels(view->display(), field()->gg_win(), textX,
                                                                    rowY(row), field()->gg_width() - textX, H);
            if (std::find(band.begin(), band.end(), grey) != band.end())
                found.push_back(row);
        }
        return found;
    }

    treeview *view = nullptr;
    int H = 1;      // the row height
};

}  // namespace

class TreeTest : public GadgetTest, protected ShownTree {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        XResizeWindow(d, window->window(), 400, 400);
        XSync(d, False);
    }
    void TearDown() override
    {
        tv.reset();
        GadgetTest::TearDown();
    }
    void show(tv_tree *top, int h = 250)
    {
        tv = std::make_unique<treeview>();
        tv->ID(kId);
        tv->SetRoot(top);
        tv->GSetLimits();
        place(tv.get(), 10, 10, 250, h);
        drain();
        use(tv.get());
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        drain();
        tv->ActivateKey();
        drain();
    }

    std::unique_ptr<treeview> tv;
};

TEST_F(TreeTest, TheBoxTogglesAndTheTextSelects)
{
    Tree t;
    show(&t.top);
    const std::vector<int> none, reported{kId};
    struct Step {
        const char *what;
        bool box;
        int row, level;
        std::vector<int> ids;
        const char *rows;
        const char *selected;
    } steps[] = {
        {"the text selects", false, 1, 1, reported, "top", "top"},
        {"the box opens", true, 1, 1, none, "top a b c", "top"},
        {"another text", false, 3, 2, reported, "top a b c", "b"},
        {"opening above the selection keeps it", true, 2, 2, none, "top a a1 a2 b c", "b"},
        {"closing above it", true, 2, 2, none, "top a b c", "b"},
        {"a leaf's box end is left of its text", false, 4, 2, reported, "top a b c", "c"},
        {"into the branch", true, 2, 2, none, "top a a1 a2 b c", "c"},
        {"selecting inside it", false, 4, 3, reported, "top a a1 a2 b c", "a2"},
        {"closing the branch that holds the selection", true, 2, 2, reported, "top a b c", "none"},
    };
    for (const Step &s : steps) {
        std::vector<int> ids = s.box ? clickBox(s.row, s.level) : clickText(s.row, s.level);
        EXPECT_EQ(ids, s.ids) << s.what;
        EXPECT_EQ(rows(*tv), s.rows) << s.what;
        EXPECT_EQ(selectedName(*tv), s.selected) << s.what;
    }
}

TEST_F(TreeTest, AToggleKeepsTheViewWhereItWas)
{
    Node top("top");
    std::vector<std::unique_ptr<Node>> children;
    for (int i = 0; i < 40; ++i) {
        children.push_back(std::make_unique<Node>(("n" + std::to_string(i)).c_str()));
        children.back()->SetHasSub();
        top.AddTail(children.back().get());
    }
    top.Open();
    show(&top, 150);
    ASSERT_EQ(tv->Count(), 41);
    tv->Selected(children[0].get());
    tv->Top(10);
    ASSERT_EQ(tv->Top(), 10);
    EXPECT_EQ(clickBox(12, 2), std::vector<int>{});
    EXPECT_EQ(selectedName(*tv), "n0") << "the selection is searched again, out of sight";
    EXPECT_EQ(tv->Top(), 10) << "and the view stays";
}

TEST_F(TreeTest, SpaceAndSelectToggleTheSelectedNode)
{
    Tree t;
    t.top.Open();
    show(&t.top);
    clickText(2, 2);
    ASSERT_EQ(selectedName(*tv), "a");
    std::vector<unsigned long> keys{XK_space};
    if (XKeysymToKeycode(d, XK_Select))
        keys.push_back(XK_Select);
    for (unsigned long k : keys) {
        EXPECT_EQ(key(k), std::vector<int>{}) << XKeysymToString(k);
        EXPECT_EQ(rows(*tv), "top a a1 a2 b c") << XKeysymToString(k);
        EXPECT_EQ(key(k), std::vector<int>{}) << XKeysymToString(k);
        EXPECT_EQ(rows(*tv), "top a b c") << XKeysymToString(k);
        EXPECT_EQ(tv->multilistview::Selected(), 2) << "the same row stays selected";
    }
    EXPECT_EQ(key(XK_Down), std::vector<int>{kId}) << "the list's keys still work";
    EXPECT_EQ(selectedName(*tv), "b");
    EXPECT_EQ(key(XK_space), std::vector<int>{}) << "a leaf: nothing to toggle";
    EXPECT_EQ(rows(*tv), "top a b c");
}

TEST_F(TreeTest, ALazyNodeFillsItselfWhenItsBoxIsClicked)
{
    Node top("top");
    LazyNode lazy("lazy");
    top.AddTail(&lazy);
    top.Open();
    show(&top);
    EXPECT_EQ(clickBox(2, 2), std::vector<int>{});
    EXPECT_EQ(rows(*tv), "top lazy x y");
    EXPECT_EQ(lazy.opens, 1);
    clickBox(2, 2);
    EXPECT_EQ(rows(*tv), "top lazy");
    lazy.Remove();
}

TEST_F(TreeTest, LinesJoinAParentWithItsThreeChildren)
{
    Node top("top"), k1("k1"), k2("k2"), k3("k3");
    for (Node *k : {&k1, &k2, &k3})
        top.AddTail(k);
    top.Open();
    show(&top);
    const unsigned long black = 0x000000, background = pixel(field()->gg_width() - 2, 5 * H + 2);
    ASSERT_NE(background, black);
    const int half = (H - 2) / 2;
    const int c = 10 + half;        // the column of the level-2 nodes' lines
    for (int row = 2; row <= 4; ++row) {
        const int y0 = rowY(row);
        for (int x : {c, c + 1}) {
            EXPECT_EQ(pixel(x, y0), black) << "row " << row << " x " << x;
            EXPECT_EQ(pixel(x, y0 + H / 2), black) << "row " << row << " x " << x;
        }
        EXPECT_EQ(pixel(c + 5, y0 + H / 2), black) << "the line towards the text, row " << row;
        EXPECT_EQ(pixel(c + 5, y0 + H / 2 + 1), black) << "two pixels high, row " << row;
        const unsigned long bottom = row < 4 ? black : background;
        EXPECT_EQ(pixel(c, y0 + H - 1), bottom) << "row " << row << (row < 4 ? " goes on down" : " stops");
        EXPECT_EQ(pixel(c + 1, y0 + H - 1), bottom) << "row " << row;
    }
    // The open top node leads down to its children from its child column.
    EXPECT_EQ(pixel(c, rowY(1) + H - 1), black);
    EXPECT_EQ(pixel(half, rowY(1) + H - 1), background) << "the top node has no sibling below";
}

TEST_F(TreeTest, NodesDeletedFromCallbacksOrWhileSelectedLeaveNothingBehind)
{
    Node top("top");
    auto *branch = new Node("branch");
    auto *inner = new Node("inner");
    auto *chosen = new Node("chosen");
    auto *vanishing = new SelfDeleting("vanishing");
    top.AddTail(branch);
    branch->AddTail(inner);
    top.AddTail(chosen);
    top.AddTail(vanishing);
    top.Open();
    branch->Open();
    show(&top);
    ASSERT_EQ(rows(*tv), "top branch inner chosen vanishing");

    EXPECT_EQ(clickBox(5, 2), std::vector<int>{}) << "an Open override that deletes its node";
    EXPECT_EQ(rows(*tv), "top branch inner chosen");

    callbackView = tv.get();
    callbacks = 0;
    tv->Callback(deleteChosen);
    EXPECT_EQ(clickText(4, 2), std::vector<int>{kId});
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(rows(*tv), "top branch inner") << "the view's callback deleted the chosen node";
    tv->Callback([](gadget *, int) {});

    clickText(3, 3);
    ASSERT_EQ(selectedName(*tv), "inner");
    delete branch;      // open, holding the selected row, still linked
    EXPECT_EQ(rows(*tv), "top");
    EXPECT_EQ(tv->Selected(), nullptr) << "its row is gone";
    tv->GExpose(nullptr);
    drain();
    EXPECT_EQ(clickBox(1, 1), std::vector<int>{}) << "the top node has no children left to open";
    delete inner;
}

namespace {

// Makes its child when it opens and deletes it when it closes.
struct PruningNode : Node {
    explicit PruningNode(const char *n) : Node(n) { SetHasSub(); }
    ~PruningNode() override { RemoveAll(1); }
    void Open() override
    {
        if (!filled)
            AddTail(new Node("twig"));
        filled = true;
        tv_tree::Open();
    }
    void Close() override
    {
        tv_tree::Close();
        RemoveAll(1);
        filled = false;
        SetHasSub();
    }
    bool filled = false;
};

}  // namespace

TEST_F(TreeTest, AClosingNodeThatDeletesTheSelectedChildClearsTheSelection)
{
    Node top("top");
    PruningNode pruning("pruning");
    top.AddTail(&pruning);
    top.Open();
    show(&top);
    EXPECT_EQ(clickBox(2, 2), std::vector<int>{});
    ASSERT_EQ(rows(*tv), "top pruning twig");
    EXPECT_EQ(clickText(3, 3), std::vector<int>{kId});
    ASSERT_EQ(selectedName(*tv), "twig");
    EXPECT_EQ(clickBox(2, 2), std::vector<int>{kId}) << "the selected node went: reported as a change";
    EXPECT_EQ(rows(*tv), "top pruning");
    EXPECT_EQ(tv->Selected(), nullptr);
    EXPECT_EQ(clickBox(2, 2), std::vector<int>{});
    EXPECT_EQ(rows(*tv), "top pruning twig") << "a new child, made on opening again";
}

/* ---- the selection on the screen, with a window manager and without ---- */

namespace {

// Shows a note above itself while it is open: its Open adds the note at the
// head of its parent's children, its Close takes it away.
struct Announcing : Node {
    Announcing(const char *n, tv_tree &parent, tv_tree &note) : Node(n), above(parent), note(note) {}
    void Open() override
    {
        above.AddHead(&note);
        tv_tree::Open();
    }
    void Close() override
    {
        tv_tree::Close();
        note.Remove();
    }
    tv_tree &above, &note;
};

}  // namespace

class TreeOnScreen : public kt_test::ManagerTest, protected ShownTree {
protected:
    void SetUp() override
    {
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        program = new KTprogram("demo", 0);
        ASSERT_EQ(program->Init(kt_test::displayName()), 1);
        d = program->display();
        window = new Xwindows;
        window->Name("main");
        ASSERT_EQ(window->Create(40, 100, 300, 300), 1);
        window->Event(KeyPressMask | FocusChangeMask);
        window->Open();
        ASSERT_TRUE(kt_test::waitUntil([&] {
            drain();
            return shown(d, window->window());
        }));
    }
    void TearDown() override
    {
        tv.reset();
        delete window;
        delete program;
    }
    void show(tv_tree *top)
    {
        tv = std::make_unique<treeview>();
        tv->ID(kId);
        tv->SetRoot(top);
        tv->ParentClass(window);
        tv->GSetLimits();
        tv->Dimensions(window->window(), 10, 10, 250, 250);
        ASSERT_EQ(tv->Create(), 1);
        drain();
        use(tv.get());
        ASSERT_TRUE(kt_test::restPointerOn(window->window(), tv.get(), [] { drain(); }));
    }

    kt_test::TempHome home;
    KTprogram *program = nullptr;
    Xwindows *window = nullptr;
    Display *d = nullptr;
    std::unique_ptr<treeview> tv;
};

// The highlight stays on the selected node's row wherever the row moves,
// and so do the marked and the locked node's looks, whether the program
// opens a node above them or the user does, with the box or with space on
// a node whose Open and Close add and remove a node above.  Hidden, they
// go, and stay gone when their nodes show again.
TEST_P(TreeOnScreen, TheHighlightMarksAndLocksStayOnTheirNodesWhereverTheirRowsMove)
{
    Node top("top"), a("a"), a1("a1"), a2("a2"), page("page"), recent("recent"), faq("faq"), old("old");
    Announcing docs("docs", top, recent);
    a.AddTail(&a1);
    a.AddTail(&a2);
    docs.AddTail(&page);
    for (Node *n : {static_cast<Node *>(&a), static_cast<Node *>(&docs), &faq, &old})
        top.AddTail(n);
    top.Open();
    show(&top);
    const unsigned long text = field()->col_text(), grey = field()->col_shadow2();
    ASSERT_NE(field()->col_selected(), field()->col_markbackground());
    ASSERT_NE(grey, text);
    ASSERT_NE(grey, 0x000000ul) << "the colour of the tree's lines";

    tv->MultiSelect();
    clickText(4, 2, 2);
    ASSERT_EQ(tv->IsMarked(4), -1) << "button 2 marks faq";
    tv->LockItem(5);
    drain();
    const std::vector<int> none, reported{kId};
    struct Step {
        const char *what;
        std::function<std::vector<int>()> act;
        std::vector<int> ids;
        const char *rows;
        const char *selected;
        std::vector<int> highlighted, marked, locked;
    } steps[] = {
        {"the text selects", [&] { return clickText(3, 2); }, reported, "top a docs faq old", "docs", {3}, {4}, {5}},
        {"the program opens a node above",
         [&] {
             a.Open();
             return drain();
         },
         none, "top a a1 a2 docs faq old", "docs", {5}, {6}, {7}},
        {"the box closes it", [&] { return clickBox(2, 2); }, none, "top a docs faq old", "docs", {3}, {4}, {5}},
        {"space opens the node, which adds one above it", [&] { return key(XK_space); }, none,
         "top recent a docs page faq old", "docs", {4}, {6}, {7}},
        {"space closes it, which takes that one away", [&] { return key(XK_space); }, none, "top a docs faq old",
         "docs", {3}, {4}, {5}},
        {"the program closes the top, hiding them",
         [&] {
             top.Close();
             return drain();
         },
         none, "top", "none", {}, {}, {}},
        {"shown again, they stay gone",
         [&] {
             top.Open();
             return drain();
         },
         none, "top a docs faq old", "none", {}, {}, {}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.act(), s.ids);
        EXPECT_EQ(rows(*tv), s.rows);
        EXPECT_EQ(selectedName(*tv), s.selected);
        EXPECT_EQ(highlighted(), s.highlighted);
        EXPECT_EQ(markedOnScreen(), s.marked);
        EXPECT_EQ(greyed(), s.locked);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, TreeOnScreen, kt_test::everyManager(), kt_test::managerName);
