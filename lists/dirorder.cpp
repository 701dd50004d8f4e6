/* The order of the directory view's rows: a tree whose leaves hold the
 * listed entries' keys in order and whose inner nodes hold, for each child,
 * the first key below it and how many keys are below it.  A node that is
 * full is split on the way down, so an insert never walks back up; the
 * first key of a node's leftmost child is never compared with, so it need
 * not follow inserts at the very front. */
#include "dirview_p.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kt_internal {

namespace {

constexpr int kFan = 64;            // keys of a leaf, children of an inner node
constexpr int kFill = kFan * 3 / 4; // when built at once: room for inserts
// A node below the root holds at least kFan / 2 children, so no tree of
// the keys a machine can hold is deeper.
constexpr int kDepth = 16;

}  // namespace

struct dirorder::Node {
    explicit Node(bool l) : leaf(l) {}
    bool leaf;
    int n = 0;
    dirkey *keys[kFan];     // a leaf's keys; an inner node's first key below each child
};

struct dirorder::Inner : dirorder::Node {
    Inner() : Node(false) {}
    Node *kids[kFan];
    size_t counts[kFan];
};

namespace {

using Node = dirorder::Node;
using Inner = dirorder::Inner;

void destroy(Node *n)
{
    if (!n)
        return;
    if (!n->leaf) {
        Inner *in = static_cast<Inner *>(n);
        for (int i = 0; i < in->n; ++i)
            destroy(in->kids[i]);
        delete in;
    } else {
        delete n;
    }
}

// The child of `in` whose keys `key` goes among: the last one whose first
// key is not after it (the first child when there is none).
int childFor(const Inner *in, const dirkey *key)
{
    int lo = 1, hi = in->n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (keyBefore(key, in->keys[mid]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo - 1;
}

// Where `key` goes among a leaf's keys: after every key not after it.
int placeIn(const Node *leaf, const dirkey *key)
{
    return static_cast<int>(std::upper_bound(leaf->keys, leaf->keys + leaf->n, key, keyBefore) - leaf->keys);
}

size_t sum(const size_t *counts, int n)
{
    size_t total = 0;
    for (int i = 0; i < n; ++i)
        total += counts[i];
    return total;
}

// Splits the full child i of `in` (which has room) into two halves.
bool split(Inner *in, int i)
{
    Node *left = in->kids[i];
    constexpr int half = kFan / 2;
    Node *right = left->leaf ? new (std::nothrow) Node(true) : new (std::nothrow) Inner;
    if (!right)
        return false;
    right->n = kFan - half;
    std::copy(left->keys + half, left->keys + kFan, right->keys);
    size_t moved = static_cast<size_t>(right->n);
    if (!left->leaf) {
        Inner *l = static_cast<Inner *>(left), *r = static_cast<Inner *>(right);
        std::copy(l->kids + half, l->kids + kFan, r->kids);
        std::copy(l->counts + half, l->counts + kFan, r->counts);
        moved = sum(r->counts, r->n);
    }
    left->n = half;
    const int tail = in->n - i - 1;
    memmove(in->keys + i + 2, in->keys + i + 1, sizeof(dirkey *) * static_cast<size_t>(tail));
    memmove(in->kids + i + 2, in->kids + i + 1, sizeof(Node *) * static_cast<size_t>(tail));
    memmove(in->counts + i + 2, in->counts + i + 1, sizeof(size_t) * static_cast<size_t>(tail));
    in->keys[i + 1] = right->keys[0];
    in->kids[i + 1] = right;
    in->counts[i + 1] = moved;
    in->counts[i] -= moved;
    ++in->n;
    return true;
}

}  // namespace

void dirorder::clear()
{
    destroy(root);
    root = nullptr;
    count = 0;
}

const dirkey *dirorder::insert(dirkey *key, bool &placed)
{
    placed = false;
    if (!root && !(root = new (std::nothrow) Node(true)))
        return nullptr;
    if (root->n == kFan) {
        Inner *top = new (std::nothrow) Inner;
        if (!top)
            return nullptr;
        top->n = 1;
        top->kids[0] = root;
        top->keys[0] = root->keys[0];
        top->counts[0] = count;
        root = top;
    }
    // Every node on the way has room: a full child is split before the
    // descent enters it.  The key after the new one is the first key of the
    // subtree right of the way, from the lowest node that has one.
    const dirkey *after = nullptr;
    Node *at = root;
    size_t *way[kDepth];
    int depth = 0;
    while (!at->leaf && depth < kDepth) {
        Inner *in = static_cast<Inner *>(at);
        int i = childFor(in, key);
        if (in->kids[i]->n == kFan) {
            if (!split(in, i))
                break;
            if (!keyBefore(key, in->keys[i + 1]))
                ++i;
        }
        if (i + 1 < in->n)
            after = in->keys[i + 1];
        way[depth++] = &in->counts[i];
        at = in->kids[i];
    }
    if (!at->leaf)
        return nullptr;
    const int pos = placeIn(at, key);
    if (pos < at->n)
        after = at->keys[pos];
    memmove(at->keys + pos + 1, at->keys + pos, sizeof(dirkey *) * static_cast<size_t>(at->n - pos));
    at->keys[pos] = key;
    ++at->n;
    for (int d = 0; d < depth; ++d)
        ++*way[d];
    ++count;
    placed = true;
    return after;
}

size_t dirorder::placeOf(const dirkey *key) const
{
    size_t place = 0;
    const Node *at = root;
    if (!at)
        return 0;
    while (!at->leaf) {
        const Inner *in = static_cast<const Inner *>(at);
        const int i = childFor(in, key);
        place += sum(in->counts, i);
        at = in->kids[i];
    }
    return place + static_cast<size_t>(placeIn(at, key));
}

bool dirorder::assign(const std::vector<dirkey *> &keys)
{
    clear();
    if (keys.empty())
        return true;
    // The leaves, then each level above, filled to kFill.
    std::vector<Node *> level;
    std::vector<size_t> counts;
    for (size_t at = 0; at < keys.size(); at += kFill) {
        Node *leaf = new (std::nothrow) Node(true);
        if (!leaf) {
            for (Node *n : level)
                destroy(n);
            return false;
        }
        leaf->n = static_cast<int>(std::min(keys.size() - at, static_cast<size_t>(kFill)));
        std::copy(keys.begin() + static_cast<std::ptrdiff_t>(at), keys.begin() + static_cast<std::ptrdiff_t>(at) + leaf->n,
                  leaf->keys);
        level.push_back(leaf);
        counts.push_back(static_cast<size_t>(leaf->n));
    }
    while (level.size() > 1) {
        std::vector<Node *> up;
        std::vector<size_t> upCounts;
        for (size_t at = 0; at < level.size(); at += kFill) {
            Inner *in = new (std::nothrow) Inner;
            if (!in) {
                for (Node *n : up)
                    destroy(n);
                for (size_t i = at; i < level.size(); ++i)
                    destroy(level[i]);
                return false;
            }
            in->n = static_cast<int>(std::min(level.size() - at, static_cast<size_t>(kFill)));
            for (int i = 0; i < in->n; ++i) {
                in->kids[i] = level[at + static_cast<size_t>(i)];
                in->keys[i] = in->kids[i]->keys[0];
                in->counts[i] = counts[at + static_cast<size_t>(i)];
            }
            up.push_back(in);
            upCounts.push_back(sum(in->counts, in->n));
        }
        level.swap(up);
        counts.swap(upCounts);
    }
    root = level[0];
    count = keys.size();
    return true;
}

}  // namespace kt_internal
