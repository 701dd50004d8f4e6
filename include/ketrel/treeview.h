/* treeview: a tree of tv_tree nodes shown as the rows of a one-column list.
 * Every visible node is one row, indented by its depth, with connecting
 * lines, an open/close box for nodes that have (or announce) children, an
 * optional icon and its text.  The application builds the tree, may derive
 * from tv_tree to fill children lazily in its own Open, and hands the top
 * node to the view; every change of the tree travels up to the view, which
 * brings its rows in line.
 * The view is a list in show-selected mode and reports as one: a click on
 * a node's text, and every key that moves the selection (Up, Down, Home,
 * End, Prior, Next, a letter that selects the next node starting with
 * it), even one that leaves it where it was (Down on the last row), and
 * Return (as a double click).  A program that acts on the chosen node,
 * such as showing its page, is called on each of those keys.  Space and
 * Select open or close the selected node, and a click on a box the node
 * it shows, without a report, unless the click took the selection away. */
#ifndef KETREL_TREEVIEW_H
#define KETREL_TREEVIEW_H

#include "kt_export.h"

#include "dlist.h"
#include "listview.h"

class gfx_object;
class ptreeview;

// One node of a tree.  The application owns its nodes; a view never deletes
// them.  A node deleted while it hangs in a tree leaves its parent first.
class KT_API tv_tree : public node {
public:
    tv_tree();
    explicit tv_tree(const char *text);
    // Frees the text and detaches the children without deleting them.
    virtual ~tv_tree();
    tv_tree(const tv_tree &) = delete;
    tv_tree &operator=(const tv_tree &) = delete;

    // Opens the node and every ancestor, so that it becomes visible; a node
    // without children stays as it is.  An override that fills children
    // lazily adds them first and then calls this.
    virtual void Open();
    virtual void Close();
    // Something below changed: passed up to the view, which rebuilds.
    virtual void Update(tv_tree *changed);

    // The text is copied; the view shows it at its next rebuild.
    void Text(const char *text);
    // Drawn before the text, selected look while open; not owned.
    void Icon(gfx_object *icon);

    // A child already in a tree leaves it first; a node is never linked
    // below itself.
    void AddHead(tv_tree *child);
    void AddTail(tv_tree *child);
    // Before a child of this node; any other `before` appends.
    void Insert(tv_tree *child, tv_tree *before);
    void Remove(tv_tree *child);
    void Remove();                      // from its parent
    // Detaches every child, last first; bit 0 of flags deletes them too.
    void RemoveAll(unsigned int flags);

    // The depth: the top node 1, its children 2 ...; 0 without a parent.
    // Cached once known, so a node moved to another depth keeps it.
    int Level();
    int IsOpen();
    int HasSub();
    // Shows or hides the box without touching the children.
    void SetHasSub();
    void SetHasNoSub();

private:
    friend class ptreeview;
    friend class ptv_tree;
    friend class treeview;

    enum : unsigned char {
        OPEN = 0x01,
        SUB = 0x02,
        TEXTCHANGED = 0x04,
        OPENING = 0x08,     // an open through the view is in progress
        CLOSING = 0x10,     // a close through the view is in progress
    };
    unsigned char flags = 0;
    int level = 0;          // 0: not known yet
    char *text = nullptr;
    int boxend = 0;         // right edge of the box, written when the row is drawn
    gfx_object *icon = nullptr;
    tv_tree *parent = nullptr;
    dlist children;

    void link(tv_tree *child, node *before);
    bool isAncestorOf(tv_tree *n);
};

class KT_API treeview : public listview {
public:
    treeview();
    ~treeview() override;

    int GActivate(XEvent *ev, int type) override;
    int Create() override;

    // Shows the tree below top (null: nothing); the previous top node is
    // detached from the view.
    void SetRoot(tv_tree *top);
    // Opens the node, which opens its ancestors too, and selects its row.
    // Open does nothing to a node without children, so a leaf below a
    // closed node stays hidden and is not selected, and the selection stays
    // where it was: open the leaf's parent first.
    using listview::Selected;
    void Selected(tv_tree *node);
    // The selected node, or null.  The selection belongs to the node, not
    // to its row: whatever opens, closes, adds or removes nodes, the
    // program's calls or the user's clicks and keys, it stays on the node
    // while the node is shown, and its row moves with it.  A change that
    // hides the node (a node above it closed) or takes it out of the tree
    // (removed or deleted; a node added elsewhere leaves its place first)
    // clears the selection, and it does not come back when the node shows
    // again.  A change the program makes reports nothing.
    // Marks and locks (MarkItem and LockItem with the node's row, or the
    // user's marking in a view set to MultiSelect) belong to the node by
    // the same rule: they move with its row, and a change that hides the
    // node or takes it out of the tree takes them away, as removing a row
    // of the list does; they do not come back when the node shows again.
    tv_tree *Selected();

private:
    friend class ptreeview;
    ptreeview *treeview_private;
};

#endif
