/* The tree view: tv_tree nodes, the invisible root inside the view that
 * turns every change of the tree into a pass over the rows of the part that
 * changed (rowSync of the multi-column list), the draw hook of the list's
 * one column that draws the lines, boxes and icons, and opening and closing
 * by click and key.  Selection, scrolling and the rest of the input are the
 * list's (multilistview_input.cpp). */
#include <ketrel/treeview.h>

#include <ketrel/gfx_builtin.h>
#include <ketrel/gfx_object.h>
#include "multilistview_p.h"

#include "core/dlist_internal.h"
#include <ketrel/eprintf.h>

#include <X11/keysym.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Pixels of indentation per level.
constexpr int kIndent = 10;

bool hasNextSibling(node *n) { return n->next && n->next->next; }

tv_tree *firstChild(dlist &children) { return children.head->next ? static_cast<tv_tree *>(children.head) : nullptr; }

tv_tree *nextSibling(tv_tree *n) { return hasNextSibling(n) ? static_cast<tv_tree *>(n->next) : nullptr; }

tv_tree *previousSibling(tv_tree *n) { return n->prev && n->prev->prev ? static_cast<tv_tree *>(n->prev) : nullptr; }

tv_tree *lastChild(dlist &children) { return children.tailpred->prev ? static_cast<tv_tree *>(children.tailpred) : nullptr; }

/* Pointers to nodes that a running operation must not use once a callback
 * it calls (an Open or Close override, a rebuild) has deleted the node: the
 * node's destructor clears every watch on it.  Watches nest with the
 * operations that hold them, so there are only ever a few. */
class nodeWatch {
public:
    explicit nodeWatch(tv_tree *n) : node(n), below(top) { top = this; }
    ~nodeWatch() { top = below; }
    nodeWatch(const nodeWatch &) = delete;
    nodeWatch &operator=(const nodeWatch &) = delete;

    static void forget(tv_tree *n)
    {
        for (nodeWatch *w = top; w; w = w->below)
            if (w->node == n)
                w->node = nullptr;
    }

    tv_tree *node;

private:
    nodeWatch *below;
    static nodeWatch *top;
};

nodeWatch *nodeWatch::top = nullptr;

/* What the structural change in progress did, for the view its Update
 * reaches: the node whose children changed, and the child linked below it
 * or removed from it (with the sibling it stood before).  A view that gets
 * an Update without it brings the rows of the node's whole subtree in line. */
struct changeNote {
    tv_tree *parent = nullptr;
    tv_tree *child = nullptr;
    tv_tree *before = nullptr;  // a removed child's next sibling, null when it was last
    bool linked = false;
};

changeNote note;

// Sets the note for the Update that a change sends, and takes it back
// afterwards (changes made by callbacks nest).
class noting {
public:
    explicit noting(const changeNote &n) : saved(note) { note = n; }
    ~noting() { note = saved; }
    noting(const noting &) = delete;
    noting &operator=(const noting &) = delete;

private:
    changeNote saved;
};

// The node whose Open just made its subtree known to the views: a child
// whose parent's Open did so needs to send no Update of its own.
tv_tree *openedThrough = nullptr;

/* Open and Update go up the chain of parents, each through the parent's
 * virtual function, so that an override anywhere on the way is called.
 * Made as nested calls, a tree deep enough would use up the stack; so past
 * this many nested calls the frame that reached that depth makes the rest
 * of the calls one after another in a loop (an upWalk): the base function
 * of the node the loop called leaves its call up to the loop, and an Open
 * leaves its last step (the Update) too, to be taken once the nodes above
 * are open, in the order the returning calls would take them.  What
 * changes is only that code an override runs after its base call runs
 * before the nodes above it are done, and only that deep in a tree. */
constexpr int kNestedCalls = 256;

struct upWalk {
    tv_tree *calling = nullptr;     // the node whose function the loop calls
    tv_tree *next = nullptr;        // whose function to call next; null: the walk ends
    tv_tree *changed = nullptr;     // Update: the argument for the next one
    // Open: the nodes whose last step waits, with whether each was open.
    std::vector<std::pair<tv_tree *, bool>> opened;
};

upWalk *openWalk = nullptr;
upWalk *updateWalk = nullptr;
int openCalls = 0;
int updateCalls = 0;

}  // namespace

/* ---- the root inside the view ---- */

class ptv_tree final : public tv_tree {
public:
    explicit ptv_tree(ptreeview *v) : view(v) {}
    // The application's top node is let go without a rebuild: the view is
    // going away.
    ~ptv_tree() override;
    void Update(tv_tree *changed) override;

    // The calls up the chain from n made by a loop (see upWalk).
    static void openFrom(tv_tree *n);
    static void updateFrom(tv_tree *n, tv_tree *changed);
    // The last step of n's Open, once the nodes above it are open.
    static void endOpen(tv_tree *n, bool wasOpen);

    ptreeview *view;
};

class ptreeview final : public callable {
public:
    explicit ptreeview(treeview *o);
    ~ptreeview();
    ptreeview(const ptreeview &) = delete;
    ptreeview &operator=(const ptreeview &) = delete;

    // Every view, so that a renamed or deleted node can tell the views
    // that show it.
    static std::vector<ptreeview *> &views();

    treeview *owner;
    ptv_tree root;
    unsigned long linecolour = 0;
    gfx_checkbox box;
    // The row of every node that has one, while the list's rows are the
    // ones this view made (its generation is `seen`).
    std::unordered_map<tv_tree *, lvnode *> shown;
    unsigned seen = 0;
    // Shown nodes renamed since the last change that reached the view.
    std::unordered_set<tv_tree *> renamed;

    pmultilistview *list() { return pmultilistview::of(owner); }
    tv_tree *top() { return firstChild(root.children); }
    tv_tree *nextVisible(tv_tree *n);
    tv_tree *after(tv_tree *n);
    lvnode *shownRow(tv_tree *n);
    lvnode *rowWhileCurrent(tv_tree *n);
    void forget(tv_tree *n);
    void update(tv_tree *changed);
    bool updatePart(tv_tree *changed, lvnode *row);
    void rebuild();
    void resync(lvnode *first, lvnode *end, tv_tree *from, tv_tree *stop);
    void putVisible(rowSync &rows, tv_tree *from, tv_tree *stop);
    void showRenamed();
    int visibleNumber(lvnode *r);
    void redrawAround(tv_tree *changed, bool box, tv_tree *sibling);
    bool shownPlace(tv_tree *n);
    int rowOf(tv_tree *n);
    void selectNode(tv_tree *n);
    tv_tree *selectedNode();
    void toggle(tv_tree *n);
    int drawRow(hook_data *h);
    void vline(hook_data *h, int x, int y1, int y2);
    void hline(hook_data *h, int y, int x1, int x2);
};

ptv_tree::~ptv_tree()
{
    view = nullptr;
    while (node *n = children.RemTail())
        static_cast<tv_tree *>(n)->parent = nullptr;
    flags &= static_cast<unsigned char>(~SUB);
}

void ptv_tree::Update(tv_tree *changed)
{
    if (view)
        view->update(changed);
}

namespace {

// Calls call(n) for n and then for each node that the base function of
// the one called last hands on, with `walk` as the running one of `kind`.
template <typename Call>
void walkUp(upWalk *&kind, upWalk &walk, tv_tree *n, Call call)
{
    upWalk *outer = kind;
    kind = &walk;
    while (n) {
        walk.calling = n;
        walk.next = nullptr;
        call(n);
        n = walk.next;
    }
    kind = outer;
}

}  // namespace

void ptv_tree::openFrom(tv_tree *n)
{
    upWalk walk;
    walkUp(openWalk, walk, n, [](tv_tree *at) {
        openedThrough = nullptr;
        at->Open();
    });
    // The node nearest the top first, as the nested calls would return.
    for (auto at = walk.opened.rbegin(); at != walk.opened.rend(); ++at)
        endOpen(at->first, at->second);
}

void ptv_tree::updateFrom(tv_tree *n, tv_tree *changed)
{
    upWalk walk;
    walk.changed = changed;
    walkUp(updateWalk, walk, n, [&walk](tv_tree *at) { at->Update(walk.changed); });
}

void ptv_tree::endOpen(tv_tree *n, bool wasOpen)
{
    const bool shownAbove = n->parent && openedThrough == n->parent;
    if (!wasOpen && !shownAbove) {
        noting whole({});
        n->Update(n);
    }
    openedThrough = !wasOpen || shownAbove ? n : nullptr;
}

/* ---- tv_tree ---- */

tv_tree::tv_tree() = default;

tv_tree::tv_tree(const char *t) { Text(t); }

tv_tree::~tv_tree()
{
    nodeWatch::forget(this);
    // Left in its parent's child list, the node would be reached there
    // after it is gone.
    if (parent)
        parent->Remove(this);
    RemoveAll(0);
    free(text);
    // Children deleted by their parent's RemoveAll keep their rows until
    // its Update: no view may read them meanwhile.
    for (ptreeview *v : ptreeview::views())
        v->forget(this);
}

void tv_tree::Text(const char *t)
{
    char *copy = t ? strdup(t) : nullptr;
    if (t && !copy)
        return;
    free(text);
    text = copy;
    flags |= TEXTCHANGED;
    for (ptreeview *v : ptreeview::views())
        if (v->rowWhileCurrent(this))
            v->renamed.insert(this);
}

void tv_tree::Icon(gfx_object *i) { icon = i; }

bool tv_tree::isAncestorOf(tv_tree *n)
{
    for (; n; n = n->parent)
        if (n == this)
            return true;
    return false;
}

// before: a child of this node, or null to append.
void tv_tree::link(tv_tree *child, node *before)
{
    // Linked below itself the tree would become a loop that no walk leaves.
    if (!child || child->isAncestorOf(this))
        return;
    // Before itself means where it already is.
    if (before == child)
        before = nextSibling(child);
    if (child->parent)
        child->parent->Remove(child);
    const bool hadChildren = flags & SUB;
    if (before)
        children.Insert(child, before);
    else
        children.AddTail(child);
    child->parent = this;
    flags |= SUB;
    if ((flags & OPEN) || !hadChildren) {
        noting linked({this, child, nullptr, true});
        Update(this);
    }
}

void tv_tree::AddHead(tv_tree *child) { link(child, firstChild(children)); }

void tv_tree::AddTail(tv_tree *child) { link(child, nullptr); }

void tv_tree::Insert(tv_tree *child, tv_tree *before)
{
    link(child, before && before->parent == this ? before : nullptr);
}

void tv_tree::Remove(tv_tree *child)
{
    if (!child || child->parent != this)
        return;
    tv_tree *before = nextSibling(child);
    children.Remove(child);
    child->parent = nullptr;
    if (children.IsEmpty())
        flags &= static_cast<unsigned char>(~SUB);
    if (!(flags & SUB) || (flags & OPEN)) {
        noting removed({this, child, before, false});
        Update(this);
    }
}

void tv_tree::Remove()
{
    if (parent)
        parent->Remove(this);
}

void tv_tree::RemoveAll(unsigned int how)
{
    const bool hadChildren = flags & SUB;
    while (node *n = children.RemTail()) {
        tv_tree *child = static_cast<tv_tree *>(n);
        child->parent = nullptr;
        if (how & 1)
            delete child;
    }
    flags &= static_cast<unsigned char>(~SUB);
    if ((flags & OPEN) || hadChildren) {
        noting whole({});
        Update(this);
    }
}

// Opening a node below closed ancestors opens them all; the first of them
// (from the top) that announces its opening shows this node's subtree too,
// so the nodes below it send no Update of their own: a chain opened at its
// bottom costs one pass, not one per level.
void tv_tree::Open()
{
    if (children.IsEmpty())
        return;
    const bool wasOpen = flags & OPEN;
    flags |= OPEN;
    if (openWalk && openWalk->calling == this) {
        openWalk->opened.emplace_back(this, wasOpen);
        openWalk->next = parent;
        return;
    }
    openedThrough = nullptr;
    if (parent && openCalls < kNestedCalls) {
        ++openCalls;
        parent->Open();
        --openCalls;
    } else if (parent) {
        ptv_tree::openFrom(parent);
    }
    ptv_tree::endOpen(this, wasOpen);
}

void tv_tree::Close()
{
    if (children.IsEmpty() || !(flags & OPEN))
        return;
    flags &= static_cast<unsigned char>(~OPEN);
    noting whole({});
    Update(this);
}

void tv_tree::Update(tv_tree *changed)
{
    if (updateWalk && updateWalk->calling == this) {
        updateWalk->next = parent;
        updateWalk->changed = changed;
    } else if (parent && updateCalls < kNestedCalls) {
        ++updateCalls;
        parent->Update(changed);
        --updateCalls;
    } else if (parent) {
        ptv_tree::updateFrom(parent, changed);
    }
}

// Walks up once to the nearest known level and caches the levels on the
// way down, without recursion, so that deep trees cost no stack.
int tv_tree::Level()
{
    if (level > 0)
        return level;
    int steps = 0;
    tv_tree *known = this;
    while (known->level <= 0 && known->parent) {
        known = known->parent;
        ++steps;
    }
    if (steps == 0)
        return 0;
    int l = known->level > 0 ? known->level + steps : steps;
    for (tv_tree *n = this; n != known; n = n->parent)
        n->level = l--;
    return level;
}

int tv_tree::IsOpen() { return flags & OPEN; }

int tv_tree::HasSub() { return (flags & SUB) ? 1 : 0; }

void tv_tree::SetHasSub() { flags |= SUB; }

void tv_tree::SetHasNoSub() { flags &= static_cast<unsigned char>(~SUB); }

/* ---- the view's private part ---- */

ptreeview::ptreeview(treeview *o) : owner(o), root(this) { views().push_back(this); }

ptreeview::~ptreeview()
{
    std::vector<ptreeview *> &all = views();
    all.erase(std::find(all.begin(), all.end(), this));
}

std::vector<ptreeview *> &ptreeview::views()
{
    static std::vector<ptreeview *> all;
    return all;
}

// Display order: a node, then its children when it is open, then its next
// sibling, else the next sibling of the nearest ancestor that has one.
tv_tree *ptreeview::nextVisible(tv_tree *n)
{
    ++kt_internal::walkSteps;
    if ((n->flags & tv_tree::OPEN))
        if (tv_tree *c = firstChild(n->children))
            return c;
    return after(n);
}

// The node shown after n's subtree: its next sibling, else the next sibling
// of the nearest ancestor that has one.
tv_tree *ptreeview::after(tv_tree *n)
{
    for (; n && n != &root; n = n->parent, ++kt_internal::walkSteps)
        if (tv_tree *s = nextSibling(n))
            return s;
    return nullptr;
}

// While the view is bringing its rows in line, and only then, the map is
// known to hold no row that is gone.
lvnode *ptreeview::shownRow(tv_tree *n)
{
    auto it = shown.find(n);
    return it != shown.end() && it->second->data == n ? it->second : nullptr;
}

// n's row, as long as nobody but the view changed the rows.
lvnode *ptreeview::rowWhileCurrent(tv_tree *n) { return list()->generation == seen ? shownRow(n) : nullptr; }

void ptreeview::forget(tv_tree *n)
{
    shown.erase(n);
    renamed.erase(n);
}

// A change below `changed` reached the root.  Only the rows of the part
// that changed are brought in line: the subtree of a child that was linked
// or removed (the change note says which), else the rows below `changed`.
// Rows changed by someone else, or a tree that no longer matches them,
// make the view pass over all its rows as a whole.
void ptreeview::update(tv_tree *changed)
{
    const bool current = list()->generation == seen && changed != &root;
    if (!current || !updatePart(changed, shownRow(changed))) {
        rebuild();
        return;
    }
    showRenamed();
    seen = list()->generation;
}

// False when the rows do not match the tree around the change.
bool ptreeview::updatePart(tv_tree *changed, lvnode *row)
{
    if (!row)
        return !shownPlace(changed);    // hidden below a closed node: no row changes
    const changeNote n = note;
    lvnode *end = nullptr;
    if (n.parent == changed && n.child && n.linked) {
        const bool first = !previousSibling(n.child) && !nextSibling(n.child);
        if (!(changed->flags & tv_tree::OPEN)) {
            redrawAround(changed, first, nullptr);
            return true;
        }
        tv_tree *next = after(n.child);
        end = next ? shownRow(next) : nullptr;
        if (next && !end)
            return false;
        resync(end, end, n.child, next);
        redrawAround(changed, first, nextSibling(n.child) ? nullptr : previousSibling(n.child));
        return true;
    }
    if (n.parent == changed && n.child) {
        lvnode *first = shownRow(n.child);
        if (first) {
            tv_tree *next = n.before ? n.before : after(changed);
            end = next ? shownRow(next) : nullptr;
            if (next && !end)
                return false;
            resync(first, end, nullptr, nullptr);
        }
        redrawAround(changed, changed->children.IsEmpty(), n.before ? nullptr : lastChild(changed->children));
        return true;
    }
    tv_tree *next = after(changed);
    end = next ? shownRow(next) : nullptr;
    if (next && !end)
        return false;
    lvnode *first = row->next && row->next->next ? static_cast<lvnode *>(row->next) : nullptr;
    tv_tree *from = (changed->flags & tv_tree::OPEN) ? firstChild(changed->children) : nullptr;
    resync(first ? first : end, end, from, next);
    redrawAround(changed, true, nullptr);
    return true;
}

// One pass over all visible nodes, comparing each with the row at its
// place: only rows that changed are rebuilt and drawn.
void ptreeview::rebuild()
{
    shown.clear();
    renamed.clear();
    {
        rowSync rows(owner);
        putVisible(rows, top(), nullptr);
    }
    seen = list()->generation;
}

// The rows from `first` up to `end` become the visible nodes from `from`
// up to `stop` (display order).
void ptreeview::resync(lvnode *first, lvnode *end, tv_tree *from, tv_tree *stop)
{
    for (lvnode *r = first; r && r != end; r = r->next && r->next->next ? static_cast<lvnode *>(r->next) : nullptr) {
        auto it = shown.find(static_cast<tv_tree *>(r->data));
        if (it != shown.end() && it->second == r)
            shown.erase(it);
    }
    rowSync rows(owner, first, end);
    putVisible(rows, from, stop);
}

void ptreeview::putVisible(rowSync &rows, tv_tree *from, tv_tree *stop)
{
    for (tv_tree *n = from; n && n != stop; n = nextVisible(n)) {
        const char *texts[] = {n->text};
        if (lvnode *r = rows.put(texts, n, n->flags & tv_tree::TEXTCHANGED))
            shown[n] = r;
        n->flags &= static_cast<unsigned char>(~tv_tree::TEXTCHANGED);
    }
}

// Renamed nodes show their new texts with the next change that reaches
// the view, wherever they are.
void ptreeview::showRenamed()
{
    pmultilistview *p = list();
    for (tv_tree *n : renamed) {
        lvnode *old = shownRow(n);
        if (!old || !(n->flags & tv_tree::TEXTCHANGED))
            continue;
        const char *texts[] = {n->text};
        lvnode *fresh = p->buildRow(texts, p->columncount, p->namecolumn, n);
        if (!fresh)
            continue;
        p->takePlace(old, fresh);
        ++p->generation;
        shown[n] = fresh;
        n->flags &= static_cast<unsigned char>(~tv_tree::TEXTCHANGED);
        if (int nr = visibleNumber(fresh))
            p->drawRow(nr);
    }
    renamed.clear();
}

// The number of row r when it is in view, else 0.
int ptreeview::visibleNumber(lvnode *r)
{
    pmultilistview *p = list();
    if (!p->windows())
        return 0;
    node *at = p->topnode;
    for (int i = 0; at && at->next && i < p->visible; ++i, at = at->next, ++kt_internal::walkSteps)
        if (at == r)
            return p->top + i;
    return 0;
}

// Rows whose look depends on a change but that the change did not rebuild:
// the changed node's own when its box may have changed, and, when
// `sibling` lost or gained a sibling below it, the rows of its subtree
// (their lines).
void ptreeview::redrawAround(tv_tree *changed, bool box, tv_tree *sibling)
{
    pmultilistview *p = list();
    if (!p->windows() || !p->topnode)
        return;
    int from = INT_MAX;
    if (sibling) {
        tv_tree *topNode = static_cast<tv_tree *>(p->topnode->data);
        if (int nr = visibleNumber(shownRow(sibling)))
            from = nr;
        else if (sibling->isAncestorOf(topNode))
            from = p->top;
    }
    if (from != INT_MAX)
        p->drawRowsFrom(from);
    if (box)
        if (int nr = visibleNumber(shownRow(changed)); nr && nr < from)
            p->drawRow(nr);
}

// Whether n's place is in view: every node above it up to the root is open.
bool ptreeview::shownPlace(tv_tree *n)
{
    tv_tree *a = n->parent;
    for (; a && a != &root; a = a->parent, ++kt_internal::walkSteps)
        if (!(a->flags & tv_tree::OPEN))
            return false;
    return a == &root;
}

// The row that shows n, 0 when it is not visible.
int ptreeview::rowOf(tv_tree *n)
{
    if (!n)
        return 0;
    if (list()->generation == seen) {
        lvnode *r = shownRow(n);
        return r ? list()->numberOf(r) : 0;
    }
    int row = 1;
    for (tv_tree *v = top(); v; v = nextVisible(v), ++row)
        if (v == n)
            return row;
    return 0;
}

void ptreeview::selectNode(tv_tree *n) { owner->multilistview::Selected(rowOf(n)); }

tv_tree *ptreeview::selectedNode()
{
    const int row = owner->multilistview::Selected();
    return row > 0 ? static_cast<tv_tree *>(owner->GetData(row)) : nullptr;
}

// The in-progress flags keep an Open or Close override that comes back to
// the view from toggling the same node again.  The override may delete the
// node: the watch tells.
void ptreeview::toggle(tv_tree *n)
{
    nodeWatch w(n);
    if (!(n->flags & tv_tree::OPEN)) {
        if (n->flags & tv_tree::OPENING)
            return;
        n->flags |= tv_tree::OPENING;
        n->Open();
        if (w.node)
            w.node->flags &= static_cast<unsigned char>(~tv_tree::OPENING);
    } else {
        if (n->flags & tv_tree::CLOSING)
            return;
        n->flags |= tv_tree::CLOSING;
        n->Close();
        if (w.node)
            w.node->flags &= static_cast<unsigned char>(~tv_tree::CLOSING);
    }
}

// Lines are two pixels wide: drawn at x and x + 1 (y and y + 1).
void ptreeview::vline(hook_data *h, int x, int y1, int y2)
{
    Display *d = owner->display();
    gadget *f = h->field;
    XDrawLine(d, f->gg_win(), f->gg_gc(), x, y1, x, y2);
    XDrawLine(d, f->gg_win(), f->gg_gc(), x + 1, y1, x + 1, y2);
}

void ptreeview::hline(hook_data *h, int y, int x1, int x2)
{
    Display *d = owner->display();
    gadget *f = h->field;
    XDrawLine(d, f->gg_win(), f->gg_gc(), x1, y, x2, y);
    XDrawLine(d, f->gg_win(), f->gg_gc(), x1, y + 1, x2, y + 1);
}

// The draw hook of the list's column: the lines that connect the node with
// its ancestors' siblings, its parent and its children, its box and icon.
// Answers where the text starts, negative because the line colour replaced
// the text colour.
int ptreeview::drawRow(hook_data *h)
{
    tv_tree *n = static_cast<tv_tree *>(h->rowdata);
    if (!n)
        return 0;
    gadget *f = h->field;
    const int x0 = h->x, y0 = h->y, H = h->height;
    const int L = n->Level();
    const int half = (H - 2) / 2;
    const int c = x0 + kIndent * (L - 1) + half;
    const int childColumn = x0 + kIndent * L + half;
    const bool open = n->flags & tv_tree::OPEN;

    n->boxend = x0 + kIndent * (L - 1) + H - 2;
    XSetForeground(owner->display(), f->gg_gc(), linecolour);

    // Ancestors with a sibling below them continue their line through this
    // row.  The chain is followed by parent links, so a node whose cached
    // level is deeper than its place stops at the root.
    int m = L - 1;
    for (tv_tree *a = n->parent; a && a != &root && m >= 1; a = a->parent, --m)
        if (hasNextSibling(a))
            vline(h, x0 + kIndent * (m - 1) + half, y0, y0 + H - 1);

    vline(h, c, y0, y0 + H / 2);
    hline(h, y0 + H / 2, c, childColumn);
    if (open)
        vline(h, childColumn, y0 + H / 2, y0 + H);
    if (hasNextSibling(n))
        vline(h, c, y0 + H / 2, y0 + H);

    const int boxX = x0 + kIndent * (L - 1), boxSize = H - 2;
    if (n->flags & tv_tree::SUB) {
        if (open)
            box.draw_selected(f, boxX, y0 + 1, boxSize, boxSize);
        else
            box.draw_normal(f, boxX, y0 + 1, boxSize, boxSize);
    }
    if (n->icon) {
        if (open)
            n->icon->draw_selected(f, childColumn + 1, y0, boxSize, boxSize);
        else
            n->icon->draw_normal(f, childColumn + 1, y0, boxSize, boxSize);
    }
    int t = x0 + kIndent * L + H - 2;
    if (n->icon)
        t += H - 1;
    return -t;
}

/* ---- treeview ---- */

treeview::treeview() : treeview_private(new (std::nothrow) ptreeview(this))
{
    ptreeview *p = treeview_private;
    if (!p)
        outOfMemory("treeview");
    Name("treeview");
    SetHook(p, static_cast<lv_hookmember>(&ptreeview::drawRow), nullptr);
    ShowSelected();
    p->box.Name("subbox");
    p->box.ParentClass(this);
}

treeview::~treeview()
{
    // No row is drawn once the hook's object is gone.
    if (gg_win())
        Free();
    delete treeview_private;
}

int treeview::Create()
{
    if (win)
        return 1;
    if (!listview::Create())
        return 0;
    treeview_private->linecolour = col_black();
    return 1;
}

void treeview::SetRoot(tv_tree *top)
{
    ptreeview *p = treeview_private;
    if (tv_tree *old = p->top())
        p->root.Remove(old);
    RemoveAll();
    if (top)
        p->root.AddTail(top);
}

void treeview::Selected(tv_tree *n)
{
    ptreeview *p = treeview_private;
    if (!n)
        return;
    nodeWatch w(n);
    n->Open();
    if (int row = p->rowOf(w.node))
        multilistview::Selected(row);
}

tv_tree *treeview::Selected() { return treeview_private->selectedNode(); }

int treeview::GActivate(XEvent *ev, int type)
{
    ptreeview *p = treeview_private;
    if (!ev)
        return listview::GActivate(ev, type);

    if (type == GT_MOUSE && ev->type == ButtonPress && ev->xbutton.button == Button1) {
        nodeWatch before(p->selectedNode());
        const bool hadSelection = before.node != nullptr;
        const int top = Top();
        gadget *through = pathchild;
        const int result = listview::GActivate(ev, type);
        tv_tree *hit = p->selectedNode();
        const char *name = through ? through->Name() : nullptr;
        if (!hit || !name || strncmp(name, "listfield_", 10) != 0 || ev->xbutton.x >= hit->boxend)
            return result;
        p->toggle(hit);
        p->selectNode(before.node);
        Top(top);
        // A selected node that an Open or Close override deleted counts as
        // changed, too.
        const bool same = p->selectedNode() == before.node && hadSelection == (before.node != nullptr);
        return same ? GR_NOTIFY : GR_SELECTED | GR_NOTIFY;
    }

    if (type == GT_KEY && ev->type == KeyPress) {
        const KeySym key = LookupKeysym(ev);
        const int row = multilistview::Selected();
        if ((key == XK_space || key == XK_Select) && row > 0) {
            // Selected again by node, not by row: an Open or Close override
            // may add or remove rows above it, or delete it.
            if (tv_tree *n = p->selectedNode()) {
                nodeWatch toggled(n);
                p->toggle(n);
                p->selectNode(toggled.node);
            }
            return GR_NOTIFY;
        }
    }
    return listview::GActivate(ev, type);
}
