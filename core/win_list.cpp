/* The window table (gadget X windows to gadgets, hashed into 25 buckets or
 * more as windows are added, plus creation order), the font cache, and the
 * window tools.  The tools walk windows of
 * other clients too, which may vanish at any moment: their requests run
 * with errors recorded quietly, and a failed request ends the walk. */
#include <ketrel/win_list.h>

#include <ketrel/Xwindows.h>
#include "core/diagnostics_internal.h"
#include "core/win_list_internal.h"
#include "core/xerrors_internal.h"
#include <ketrel/dlist.h>

#include <X11/Xutil.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kBuckets = 25;

// The window table's buckets: 25 to start with, about twice as many
// whenever the records outnumber them twice, so that a lookup stays short in
// a window of thousands of gadgets; back to 25 when the last record goes.
// The larger counts are primes: a client's window ids lie a few apart (each
// gadget also takes a GC's id), and a count that shared a factor with that
// step would leave buckets unused.
constexpr size_t kLargerBuckets[] = {53, 97, 193, 389, 769, 1543, 3079, 6151, 12289, 24593, 49157, 98317,
                                     196613, 393241, 786433, 1572869, 3145739, 6291469, 12582917};

std::vector<ggs *> &alle()
{
    static std::vector<ggs *> *buckets = new std::vector<ggs *>(kBuckets);
    return *buckets;
}
int records = 0;
ggs *nohash_start = nullptr;
ggs *nohash_end = nullptr;

struct fontrecord {
    fontrecord *next;
    XFontStruct *font;
    std::string fontname;
};

fontrecord *falle[kBuckets];
unsigned long fontChanges = 0;

int fontBucket(const char *name)
{
    int h = static_cast<int>(strlen(name));
    for (const char *c = name; *c; c++)
        h += *c;
    h %= kBuckets;
    return h < 0 ? h + kBuckets : h;
}

// The children of w (freed by the caller with XFree), with the parent; false
// when the window is gone.
bool queryTree(Display *d, Window w, Window *parent, Window **children, unsigned *count)
{
    Window root;
    *children = nullptr;
    *count = 0;
    kt_internal::QuietXErrors quiet(d);
    bool ok = XQueryTree(d, w, &root, parent, children, count) != 0;
    if (ok && !quiet.failed())
        return true;
    // A reply may have come although the window went away meanwhile: the
    // caller frees nothing on failure.
    if (*children)
        XFree(*children);
    *children = nullptr;
    *count = 0;
    return false;
}

// A window's border width, from the one geometry query (its attributes
// take two round trips); false when the window is gone.
bool borderWidth(Display *d, Window w, unsigned &border)
{
    kt_internal::QuietXErrors quiet(d);
    Window root;
    int x, y;
    unsigned width, height, depth;
    bool ok = XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth) != 0;
    return !quiet.failed() && ok;
}

bool windowAttributes(Display *d, Window w, XWindowAttributes *a)
{
    kt_internal::QuietXErrors quiet(d);
    bool ok = XGetWindowAttributes(d, w, a) != 0;
    return !quiet.failed() && ok;
}

}  // namespace

/* ---- the window table ---- */

namespace {

void linkIntoBucket(ggs *r)
{
    std::vector<ggs *> &buckets = alle();
    r->bucket = static_cast<int>(r->win % buckets.size());
    r->hashnext = buckets[r->bucket];
    if (r->hashnext)
        r->hashnext->hashback = &r->hashnext;
    r->hashback = &buckets[r->bucket];
    buckets[r->bucket] = r;
}

// Rehashed in creation order, so that each bucket lists its newest record
// first, as adding does.
void growTable()
{
    std::vector<ggs *> &buckets = alle();
    size_t larger = buckets.size() * 2 + 1;
    for (size_t prime : kLargerBuckets) {
        if (prime > buckets.size()) {
            larger = prime;
            break;
        }
    }
    buckets.assign(larger, nullptr);
    for (ggs *r = nohash_start; r; r = r->listnext)
        linkIntoBucket(r);
}

}  // namespace

void Add(ggs *r)
{
    if (++records > 2 * static_cast<int>(alle().size()))
        growTable();
    linkIntoBucket(r);

    r->listnext = nullptr;
    r->listprev = nohash_end;
    if (nohash_end)
        nohash_end->listnext = r;
    else
        nohash_start = r;
    nohash_end = r;
}

void Rem(ggs *r)
{
    kt_internal::leaveWindowTable(r);
    delete r;
}

void kt_internal::leaveWindowTable(ggs *r)
{
    records--;
    *r->hashback = r->hashnext;
    if (r->hashnext)
        r->hashnext->hashback = r->hashback;

    if (r->listprev)
        r->listprev->listnext = r->listnext;
    else
        nohash_start = r->listnext;
    if (r->listnext)
        r->listnext->listprev = r->listprev;
    else
        nohash_end = r->listprev;
    if (records == 0 && alle().size() != kBuckets)
        alle().assign(kBuckets, nullptr);
}

ggs *FindGG(Window w, int)
{
    std::vector<ggs *> &buckets = alle();
    for (ggs *r = buckets[w % buckets.size()]; r; r = r->hashnext)
        if (r->win == w)
            return r;
    return nullptr;
}

ggs *NextGG(ggs *r, int)
{
    std::vector<ggs *> &buckets = alle();
    size_t bucket = 0;
    if (r) {
        if (r->hashnext)
            return r->hashnext;
        bucket = static_cast<size_t>(r->bucket) + 1;
    }
    for (; bucket < buckets.size(); bucket++)
        if (buckets[bucket])
            return buckets[bucket];
    return nullptr;
}

ggs *nohash_NextGG(ggs *r) { return r ? r->listnext : nohash_start; }

ggs *nohash_PrevGG(ggs *r) { return r ? r->listprev : nohash_end; }

int hashtest()
{
    std::vector<ggs *> &buckets = alle();
    std::vector<int> fill(buckets.size());
    for (size_t i = 0; i < buckets.size(); i++)
        for (ggs *r = buckets[i]; r; r = r->hashnext)
            fill[i]++;
    bool good = kt_internal::printBucketFill(fill.data(), static_cast<int>(fill.size())) < 3;
    printf(good ? "Hash table is well used!\n" : "Hash table is bad used.\n");
    return good ? 1 : 0;
}

/* ---- the font cache ---- */

void fontAdd(const char *name, XFontStruct *font)
{
    int bucket = fontBucket(name);
    falle[bucket] = new fontrecord{falle[bucket], font, name};
    fontChanges++;
}

unsigned long kt_internal::fontCacheGeneration() { return fontChanges; }

XFontStruct *kt_internal::loadFontAs(Display *d, const char *name, const char *as)
{
    XFontStruct *f = FindFont(name);
    if (!f)
        f = XLoadQueryFont(d, name);
    if (f && FindFont(as) != f)
        fontAdd(as, f);
    return f;
}

XFontStruct *FindFont(const char *name)
{
    for (fontrecord *r = falle[fontBucket(name)]; r; r = r->next)
        if (strcasecmp(r->fontname.c_str(), name) == 0)
            return r->font;
    return nullptr;
}

void FreeFonts(Display *d)
{
    // A fallback font is cached under every name it stands in for, so each
    // distinct font is freed once.
    std::vector<XFontStruct *> freed;
    fontChanges++;
    for (fontrecord *&head : falle) {
        while (fontrecord *r = head) {
            head = r->next;
            if (d && r->font && std::find(freed.begin(), freed.end(), r->font) == freed.end()) {
                XFreeFont(d, r->font);
                freed.push_back(r->font);
            }
            delete r;
        }
    }
}

/* ---- window tools ---- */

Xwindows *GetXwindowsOf(Display *d, Window w)
{
    dlist &wins = allXwins();
    for (node *n = wins.tailpred; n->prev; n = n->prev) {
        Xwindows *x = reinterpret_cast<Xwindows *>(n->name);
        if (x->window() == w)
            return x;
    }
    for (node *n = wins.tailpred; n->prev; n = n->prev) {
        Xwindows *x = reinterpret_cast<Xwindows *>(n->name);
        if (x->window() && IsParentWindow(d, w, x->window()))
            return x;
    }
    return nullptr;
}

namespace {

Window findByClass(Display *d, Window w, const char *cls)
{
    Window parent, *children;
    unsigned count;
    if (!queryTree(d, w, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; i++) {
        XClassHint hint = {nullptr, nullptr};
        {
            kt_internal::QuietXErrors quiet(d);
            if (XGetClassHint(d, children[i], &hint)) {
                if (hint.res_class && strcmp(hint.res_class, cls) == 0)
                    found = children[i];
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
        }
        if (!found)
            found = findByClass(d, children[i], cls);
    }
    if (children)
        XFree(children);
    return found;
}

}  // namespace

Window FindWindowOnServer(Display *d, const char *cls)
{
    if (!d || !cls)
        return 0;
    return findByClass(d, DefaultRootWindow(d), cls);
}

void GetPositionOnWindow(Display *d, Window w, Window other, int &x, int &y)
{
    x = y = 0;
    unsigned border;
    if (!borderWidth(d, w, border))
        return;
    Window child;
    kt_internal::QuietXErrors quiet(d);
    const int b = static_cast<int>(border);
    if (!XTranslateCoordinates(d, w, other, b, b, &x, &y, &child) || quiet.failed())
        x = y = 0;
}

void GetPositionOnRoot(Display *d, Window w, int &x, int &y)
{
    GetPositionOnWindow(d, w, DefaultRootWindow(d), x, y);
}

Window GetParentWindow(Display *d, Window w)
{
    Window parent, *children;
    unsigned count;
    if (!queryTree(d, w, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

int IsParentWindow(Display *d, Window w, Window p)
{
    if (!w || !p)
        return 0;
    Window root = DefaultRootWindow(d);
    for (Window at = w; at; at = at == root ? 0 : GetParentWindow(d, at))
        if (at == p)
            return 1;
    return 0;
}

void DisplaySize(Display *d, int &w, int &h)
{
    w = DisplayWidth(d, DefaultScreen(d));
    h = DisplayHeight(d, DefaultScreen(d));
}

bool kt_internal::topLevelWindow(Display *d, Window w, Window *top)
{
    Window root = DefaultRootWindow(d);
    *top = w;
    for (;;) {
        Window parent = GetParentWindow(d, *top);
        if (!parent)
            return false;
        if (parent == root)
            return true;
        *top = parent;
    }
}

bool kt_internal::topLevelAttributes(Display *d, Window w, XWindowAttributes *a)
{
    Window top;
    return topLevelWindow(d, w, &top) && windowAttributes(d, top, a);
}

void WMPosition(Display *d, Window w, int &x, int &y)
{
    x = y = 0;
    XWindowAttributes a;
    if (!kt_internal::topLevelAttributes(d, w, &a))
        return;
    x = a.x + a.border_width;
    y = a.y + a.border_width;
}

void WMPositionTranslate(Display *d, Window w, int &x, int &y)
{
    XWindowAttributes a;
    if (!windowAttributes(d, w, &a) || (a.x == x && a.y == y))
        return;
    Window root = DefaultRootWindow(d);
    int sumx = 0, sumy = 0;
    for (Window at = w;;) {
        if (!windowAttributes(d, at, &a))
            break;
        Window parent = GetParentWindow(d, at);
        if (!parent || parent == root)
            break;
        sumx += a.x + a.border_width;
        sumy += a.y + a.border_width;
        at = parent;
    }
    x -= sumx;
    y -= sumy;
}

namespace {

kt_internal::AppwindowHooks appwindowHooks;

}  // namespace

kt_internal::AppwindowHooks kt_internal::setAppwindowHooks(const AppwindowHooks &hooks)
{
    return std::exchange(appwindowHooks, hooks);
}

appwindow *GetAppwindowOf(Display *d, Window w) { return appwindowHooks.find ? appwindowHooks.find(d, w) : nullptr; }

dlist &allapps()
{
    static dlist *apps = new dlist;
    return *apps;
}
