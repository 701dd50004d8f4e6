/* dlist: the intrusive doubly linked list under the object registry, the
 * window and key-table lists, menu items, list rows and most other lists of
 * the library.  Two real sentinel nodes bound every walk. */
#include "dlist.h"

#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <vector>

int (*sortfunc)(node *, node *) = nullptr;

dlist::dlist()
    : head(headsentinel.next), tailpred(tailsentinel.prev)
{
    headsentinel.next = &tailsentinel;
    tailsentinel.prev = &headsentinel;
    cursor = &tailsentinel;
}

void dlist::Insert(node *n, node *before)
{
    n->next = before;
    n->prev = before->prev;
    before->prev->next = n;
    before->prev = n;
    flags &= ~1;
}

void dlist::AddHead(node *n) { Insert(n, head); }

// Appending moves no other node, so a counted list stays counted: filling a
// list whose positions are in use costs no renumbering.
void dlist::AddTail(node *n)
{
    const bool counted = flags & 1;
    Insert(n, &tailsentinel);
    if (!counted)
        return;
    n->nr = ++count;
    flags |= 1;
    if (count == 1) {
        cursor = n;
        cursorpos = 1;
    }
}

void dlist::AddAlpha(node *n)
{
    for (node *at = head; at->next && at->name; at = at->next) {
        if (strcasecmp(n->name, at->name) < 0) {
            Insert(n, at);
            return;
        }
    }
    AddTail(n);
}

void dlist::Remove(node *n)
{
    n->prev->next = n->next;
    n->next->prev = n->prev;
    flags &= ~1;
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

int dlist::Count()
{
    if (flags & 1)
        return count;
    int nr = 0;
    for (node *n = head; n->next; n = n->next)
        n->nr = ++nr;
    count = nr;
    cursor = head;
    cursorpos = nr ? 1 : 0;
    flags |= 1;
    return count;
}

int dlist::Find(node *n)
{
    if (!n)
        return 0;
    Count();
    return n->nr;
}

node *dlist::Find(int pos)
{
    if (Count() == 0)
        return nullptr;
    node *found = nullptr;
    if (pos > cursorpos) {
        for (node *n = cursor; n->next; n = n->next)
            if (n->nr == pos) { found = n; break; }
    } else if (pos < cursorpos) {
        for (node *n = cursor; n->prev; n = n->prev)
            if (n->nr == pos) { found = n; break; }
    } else {
        found = cursor;
    }
    if (found) {
        cursor = found;
        cursorpos = pos;
    }
    return found;
}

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
node *dlist::FindTextNC(const char *name) { return findName(head, name, strcasecmp); }
node *dlist::FindTextNC(const char *name, node *from) { return findName(from, name, strcasecmp); }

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
    nodes.reserve(Count());
    while (node *n = RemHead())
        nodes.push_back(n);
    sortfunc = f;
    if (!nodes.empty())
        qsort(nodes.data(), nodes.size(), sizeof(node *), compareThroughSortfunc);
    for (node *n : nodes)
        AddTail(n);
    flags &= ~1;
}
