/* What the library asks of a list beyond its public class: positions found
 * from the nearest known node, and the count and numbering kept by every
 * change. */
#ifndef KETREL_CORE_DLIST_INTERNAL_H
#define KETREL_CORE_DLIST_INTERNAL_H

#include <initializer_list>

class dlist;
struct node;

namespace kt_internal {

// A node of a list whose position is known, to start a walk from.
struct KnownPosition {
    node *at;               // null: none
    int pos;
};

// The node at position pos of l (null outside 1 .. count), walked to from
// the nearest of the list's ends, its cursor and `known`.
node *nodeAt(dlist &l, int pos, std::initializer_list<KnownPosition> known);

// The position of n, a node of l: its nr while the list is numbered,
// otherwise found by walking from n to the nearest of the list's ends, its
// cursor and `known`.
int positionOf(dlist &l, node *n, std::initializer_list<KnownPosition> known);

// The number of nodes of l, kept by every change.  The library asks this
// rather than Count(), which also sets the counted flag and, after an
// insert before the end, renumbers every node.
int nodeCount(const dlist &l);

// Whether every node's nr is its position.  Unlike the counted flag, which
// every change clears, this survives appends and removals of the last node.
bool numbered(const dlist &l);

// Nodes passed by the walks that find positions and rows, so that tests
// can tell what a change of a list costs without timing it.
extern unsigned long walkSteps;

}  // namespace kt_internal

#endif
