/* The tree view: tv_tree nodes, the invisible root inside the view that
 * turns every change of the tree into one pass over the visible nodes
 * (rowSync of the multi-column list), the draw hook of the list's one
 * column that draws the lines, boxes and icons, and opening and closing by
 * click and key.  Selection, scrolling and the rest of the input are the
 * list's (multilistview_input.cpp). */
#include "treeview.h"

#include "gfx_builtin.h"
#include "gfx_object.h"
#include "multilistview_p.h"

#include "eprintf.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Pixels of indentation per level.
constexpr int kIndent = 10;

bool hasNextSibling(node *n) { return n->next && n->next->next; }

tv_tree *firstChild(dlist &children) { return children.head->next ? static_cast<tv_tree *>(children.head) : nullptr; }

tv_tree *nextSibling(tv_tree *n) { return hasNextSibling(n) ? static_cast<tv_tree *>(n->next) : nullptr; }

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

}  // namespace

/* ---- the root inside the view ---- */

class ptv_tree final : public tv_tree {
public:
    explicit ptv_tree(ptreeview *v) : view(v) {}
    // The application's top node is let go without a rebuild: the view is
    // going away.
    ~ptv_tree() override;
    void Update(tv_tree *changed) override;

    ptreeview *view;
};

class ptreeview final : public callable {
public:
    explicit ptreeview(treeview *o);
    ~ptreeview() = default;
    ptreeview(const ptreeview &) = delete;
    ptreeview &operator=(const ptreeview &) = delete;

    treeview *owner;
    ptv_tree root;
    unsigned long linecolour = 0;
    gfx_checkbox box;

    tv_tree *top() { return firstChild(root.children); }
    tv_tree *nextVisible(tv_tree *n);
    void rebuild();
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

void ptv_tree::Update(tv_tree *)
{
    if (view)
        view->rebuild();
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
}

void tv_tree::Text(const char *t)
{
    char *copy = t ? strdup(t) : nullptr;
    if (t && !copy)
        return;
    free(text);
    text = copy;
    flags |= TEXTCHANGED;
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
    if ((flags & OPEN) || !hadChildren)
        Update(this);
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
    children.Remove(child);
    child->parent = nullptr;
    if (children.IsEmpty())
        flags &= static_cast<unsigned char>(~SUB);
    if (!(flags & SUB) || (flags & OPEN))
        Update(this);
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
    if ((flags & OPEN) || hadChildren)
        Update(this);
}

void tv_tree::Open()
{
    if (children.IsEmpty())
        return;
    const bool wasOpen = flags & OPEN;
    flags |= OPEN;
    if (parent)
        parent->Open();
    if (!wasOpen)
        Update(this);
}

void tv_tree::Close()
{
    if (children.IsEmpty() || !(flags & OPEN))
        return;
    flags &= static_cast<unsigned char>(~OPEN);
    Update(this);
}

void tv_tree::Update(tv_tree *changed)
{
    if (parent)
        parent->Update(changed);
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

ptreeview::ptreeview(treeview *o) : owner(o), root(this) {}

// Display order: a node, then its children when it is open, then its next
// sibling, else the next sibling of the nearest ancestor that has one.
tv_tree *ptreeview::nextVisible(tv_tree *n)
{
    if ((n->flags & tv_tree::OPEN))
        if (tv_tree *c = firstChild(n->children))
            return c;
    for (; n && n != &root; n = n->parent)
        if (tv_tree *s = nextSibling(n))
            return s;
    return nullptr;
}

// One pass over the visible nodes, comparing each with the row at its
// place: linear in the visible nodes, and only rows that changed are
// rebuilt and drawn.
void ptreeview::rebuild()
{
    rowSync rows(owner);
    for (tv_tree *n = top(); n; n = nextVisible(n)) {
        const char *texts[] = {n->text};
        rows.put(texts, n, n->flags & tv_tree::TEXTCHANGED);
        n->flags &= static_cast<unsigned char>(~tv_tree::TEXTCHANGED);
    }
    rows.finish();
}

// The row that shows n, 0 when it is not visible.
int ptreeview::rowOf(tv_tree *n)
{
    if (!n)
        return 0;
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
            if (tv_tree *n = p->selectedNode())
                p->toggle(n);
            multilistview::Selected(row);
            return GR_NOTIFY;
        }
    }
    return listview::GActivate(ev, type);
}
