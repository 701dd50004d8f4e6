/* dlist: the intrusive doubly linked list under the object registry, the
 * window and key-table lists, menu items, list rows and most other lists of
 * the library.  Two real sentinel nodes bound every walk. */
#include <ketrel/dlist.h>

#include "core/dlist_internal.h"
#include "core/latin1_internal.h"

#include <cstdlib>
#include <cstring>
#include <vector>

int (*sortfunc)(node *, node *) = nullptr;

dlist::dlist()
    : head(headsentinel.next), tailpred(tailsentinel.prev)
{
    headsentinel.next = &tailsentinel;
    tailsentinel.prev = &headsentinel;
    headsentinel.nr = 1;            // an empty list is numbered
    cursor = &tailsentinel;
}

// Whether every node's nr is its position is kept apart from the counted
// flag, in the head sentinel's nr, which no walk reads: every change clears
// the flag, but appending or cutting the last node leaves the others'
// numbers true, so counting such a list needs no walk.  The head sentinel
// is reached as the first node's prev (the tail sentinel's, when empty).
static int &numberedMark(const dlist &l) { return l.head->prev->nr; }

// The cursor is kept on a node whose position is known, so that every
// lookup can start near where the last one ended; a change that may have
// moved it in a way the list cannot see puts it back on the first node.
void dlist::Insert(node *n, node *before)
{
    const bool empty = IsEmpty();
    n->next = before;
    n->prev = before->prev;
    before->prev->next = n;
    before->prev = n;
    ++count;
    flags &= ~1;
    // Appending moves no other node, so a list filled from empty never
    // needs renumbering.
    if (headsentinel.nr && before == &tailsentinel)
        n->nr = count;
    else
        headsentinel.nr = 0;
    if (empty || cursorpos < 1) {
        cursor = head;
        cursorpos = 1;
    } else if (before == cursor || n->prev == &headsentinel) {
        ++cursorpos;                // in front of the cursor
    } else if (before != &tailsentinel && n->prev != cursor) {
        cursor = head;              // somewhere the list cannot place
        cursorpos = 1;
    }
}

void dlist::AddHead(node *n) { Insert(n, head); }

void dlist::AddTail(node *n) { Insert(n, &tailsentinel); }

void dlist::AddAlpha(node *n)
{
    for (node *at = head; at->next && at->name; at = at->next) {
        if (kt_internal::compareFolded(n->name, at->name) < 0) {
            Insert(n, at);
            return;
        }
    }
    AddTail(n);
}

void dlist::Remove(node *n)
{
    const bool last = n->next == &tailsentinel;
    if (n == cursor) {
        // The next node takes the cursor's position.
        cursor = last ? n->prev : n->next;
        if (last)
            --cursorpos;
    } else if (n->next == cursor || n->prev == &headsentinel) {
        --cursorpos;                // in front of the cursor
    } else if (!last && n->prev != cursor) {
        cursor = head;
        cursorpos = 1;
    }
    n->prev->next = n->next;
    n->next->prev = n->prev;
    --count;
    flags &= ~1;
    // Only the last node leaves the others' positions as they were.
    if (!last)
        headsentinel.nr = 0;
    if (count == 0) {
        cursor = &tailsentinel;
        cursorpos = 0;
        headsentinel.nr = 1;
    }
}

node *dlist::RemHead()
{
    if (IsEmpty())
        return nullptr;
    node *n = head;
    Remove(n);
    return n;
}

node *dlist::RemTail()
{
    if (IsEmpty())
        return nullptr;
    node *n = tailpred;
    Remove(n);
    return n;
}

// The count is kept by every insertion and removal; what counting adds is
// the numbers in the nodes, which a program reads once the list says it is
// counted.  They are written only when a change other than an append or a
// cut at the end has made them wrong.
int dlist::Count()
{
    if (flags & 1)
        return count;
    if (!headsentinel.nr) {
        int nr = 0;
        for (node *n = head; n->next; n = n->next, ++kt_internal::walkSteps)
            n->nr = ++nr;
        headsentinel.nr = 1;
    }
    cursor = head;
    cursorpos = 1;
    flags |= 1;
    return count;
}

int dlist::Find(node *n)
{
    Count();
    return n ? n->nr : 0;
}

node *dlist::Find(int pos)
{
    Count();
    if (pos < 1 || pos > count)
        return nullptr;
    node *found = kt_internal::nodeAt(*this, pos, {});
    cursor = found;
    cursorpos = pos;
    return found;
}

namespace kt_internal {

unsigned long walkSteps = 0;

int nodeCount(const dlist &l) { return l.count; }

bool numbered(const dlist &l) { return numberedMark(l) != 0; }

namespace {

// The known positions worth starting from: the list's cursor and the
// caller's, each on a node of the list.
template <typename F>
void eachKnown(dlist &l, std::initializer_list<KnownPosition> known, F f)
{
    if (l.cursorpos >= 1)
        f(KnownPosition{l.cursor, l.cursorpos});
    for (const KnownPosition &k : known)
        if (k.at && k.pos >= 1)
            f(k);
}

}  // namespace

node *nodeAt(dlist &l, int pos, std::initializer_list<KnownPosition> known)
{
    if (pos < 1 || pos > l.count)
        return nullptr;
    KnownPosition from{l.head, 1};
    int distance = pos - 1;
    if (l.count - pos < distance) {
        from = {l.tailpred, l.count};
        distance = l.count - pos;
    }
    eachKnown(l, known, [&](const KnownPosition &k) {
        if (std::abs(pos - k.pos) < distance) {
            from = k;
            distance = std::abs(pos - k.pos);
        }
    });
    node *n = from.at;
    walkSteps += distance;
    for (int at = from.pos; at < pos; ++at)
        n = n->next;
    for (int at = from.pos; at > pos; --at)
        n = n->prev;
    return n;
}

// Walks from n both ways at once, so that the walk ends at the known
// position or end of the list that is nearest to n.
int positionOf(dlist &l, node *n, std::initializer_list<KnownPosition> known)
{
    if (numberedMark(l))
        return n->nr;
    node *ahead = n, *behind = n;
    for (int steps = 0;; ++steps, ++walkSteps) {
        int found = 0;
        eachKnown(l, known, [&](const KnownPosition &k) {
            if (!found && k.at == ahead)
                found = k.pos - steps;
            else if (!found && k.at == behind)
                found = k.pos + steps;
        });
        if (found)
            return found;
        if (!ahead->next)
            return l.count + 1 - steps;     // ahead is the tail sentinel
        if (!behind->prev)
            return steps;                   // behind is the head sentinel
        ahead = ahead->next;
        behind = behind->prev;
    }
}

}  // namespace kt_internal

namespace {

node *findName(node *from, const char *name, int (*cmp)(const char *, const char *))
{
    if (!name)
        return nullptr;
    for (node *n = from; n && n->next; n = n->next)
        if (n->name && cmp(n->name, name) == 0)
            return n;
    return nullptr;
}

}  // namespace

node *dlist::FindText(const char *name) { return findName(head, name, strcmp); }
node *dlist::FindText(const char *name, node *from) { return findName(from, name, strcmp); }
node *dlist::FindTextNC(const char *name) { return findName(head, name, kt_internal::compareFolded); }
node *dlist::FindTextNC(const char *name, node *from) { return findName(from, name, kt_internal::compareFolded); }

int dlist::IsMember(node *n)
{
    for (node *at = head; at->next; at = at->next)
        if (at == n)
            return 1;
    return 0;
}

int dlist::IsEmpty() { return head->next == nullptr; }

static int compareThroughSortfunc(const void *a, const void *b)
{
    return sortfunc(*static_cast<node *const *>(a), *static_cast<node *const *>(b));
}

void dlist::Sort(int (*f)(node *, node *))
{
    std::vector<node *> nodes;
    nodes.reserve(count);
    while (node *n = RemHead())
        nodes.push_back(n);
    sortfunc = f;
    if (!nodes.empty())
        qsort(nodes.data(), nodes.size(), sizeof(node *), compareThroughSortfunc);
    for (node *n : nodes)
        AddTail(n);
    flags &= ~1;
}
