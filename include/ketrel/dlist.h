/* The library's one doubly linked list.  Nodes are embedded in the records
 * that use them, so the list itself never allocates.  The count is kept by
 * every change, and a cursor remembers the position last found, so that a
 * lookup by position walks only from the nearest known node.  Every change
 * clears the counted flag; Count() and both Find()s set it again and make
 * every node's nr its position, which costs a walk only after a change
 * other than an append or a removal of the last node. */
#ifndef KETREL_DLIST_H
#define KETREL_DLIST_H

#include "kt_export.h"

struct KT_API node {
    node *next = nullptr;   // following node; null for the tail sentinel
    node *prev = nullptr;   // preceding node; null for the head sentinel
    int nr = 0;             // 1-based position, valid while the list is counted
    char *name = nullptr;   // sort and search key, or a user's data pointer
};

class KT_API dlist {
public:
    dlist();
    ~dlist() = default;     // the nodes belong to their records: untouched
    dlist(const dlist &) = delete;
    dlist &operator=(const dlist &) = delete;

    void Insert(node *n, node *before);
    void AddHead(node *n);
    void AddTail(node *n);
    // Before the first node whose name sorts after n's, compared without
    // regard to the case of letters (Latin-1 letters too): equal names keep
    // the order they came in.  A node without a name ends the walk, and n
    // then goes to the end.
    void AddAlpha(node *n);
    node *RemHead();
    node *RemTail();
    void Remove(node *n);

    int Find(node *n);
    node *Find(int pos);
    node *FindText(const char *name);
    node *FindText(const char *name, node *from);
    // FindText without regard to case, as AddAlpha compares.
    node *FindTextNC(const char *name);
    node *FindTextNC(const char *name, node *from);

    int Count();
    int IsMember(node *n);
    int IsEmpty();
    void Sort(int (*f)(node *, node *));

    int flags = 0;          // bit 0 (counted): every node's nr is its position
    node *cursor;           // a node whose position is known (the tail sentinel when empty)
    int cursorpos = 0;      // position of cursor (0 when empty)
    int count = 0;          // number of nodes

private:
    node headsentinel;      // next = first node, prev = null; nr = 1 while
                            // every node's nr is its position
    node tailsentinel;      // next = null, prev = last node

public:
    // Walks run forward from head while a node has a next, or backward from
    // tailpred while it has a prev; the sentinels end both walks.
    node *&head;            // first node, or the tail sentinel when empty
    node *const tail = nullptr;
    node *&tailpred;        // last node, or the head sentinel when empty
};

// The comparison of the sort in progress (the sort is not re-entrant).
extern KT_API int (*sortfunc)(node *, node *);

#endif
