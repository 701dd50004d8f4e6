/* The process-wide object registry: a creation-order list of every object,
 * a name table of 64 buckets and a set of the live addresses; the lookups
 * and deletions by name that walk it, and the class view that writes it
 * out.  The objects themselves, their names and parents are object.cpp's. */
#include "core/object_p.h"

#include "core/diagnostics_internal.h"
#include "core/files_internal.h"
#include "core/object_internal.h"
#include "core/startup_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using kt_internal::checkFullNames;
using kt_internal::liveRecord;
using kt_internal::rebuildFullNames;

namespace {

constexpr int kBuckets = 64;

// The addresses of the registered objects, kept in one array by open
// addressing with linear probing, so that an object costs a slot or two of
// the array and no node of its own.  The array is at most three quarters
// full; a removal moves the later entries of its run back, so a search
// stops at the first empty slot and never meets a marker of a removed one.
class AddressSet {
public:
    bool contains(const void *a) const
    {
        if (!a || slots.empty())
            return false;
        for (size_t i = home(a);; i = next(i)) {
            if (slots[i] == a)
                return true;
            if (!slots[i])
                return false;
        }
    }

    // Throws std::bad_alloc, leaving the set as it was, when the array
    // cannot grow.
    void insert(const void *a)
    {
        if (contains(a))
            return;
        if ((count + 1) * 4 > slots.size() * 3)
            grow();
        place(a);
        count++;
    }

    void erase(const void *a)
    {
        if (!a || slots.empty())
            return;
        // One probe finds the entry or the empty slot that ends its run.
        size_t hole = home(a);
        for (; slots[hole] != a; hole = next(hole))
            if (!slots[hole])
                return;
        // An entry after the hole moves into it unless its home lies
        // between the hole and the entry, where a search would stop at
        // the hole before reaching it.
        for (size_t j = next(hole); slots[j]; j = next(j)) {
            if (((j - home(slots[j])) & mask()) >= ((j - hole) & mask())) {
                slots[hole] = slots[j];
                hole = j;
            }
        }
        slots[hole] = nullptr;
        count--;
    }

private:
    size_t mask() const { return slots.size() - 1; }
    size_t next(size_t i) const { return (i + 1) & mask(); }

    // Objects lie at multiples of their alignment, so the address bits are
    // mixed before the low ones pick the slot.
    size_t home(const void *a) const
    {
        uint64_t x = reinterpret_cast<uintptr_t>(a);
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return static_cast<size_t>(x) & mask();
    }

    void place(const void *a)
    {
        size_t i = home(a);
        while (slots[i])
            i = next(i);
        slots[i] = a;
    }

    void grow()
    {
        std::vector<const void *> bigger(slots.empty() ? 64 : slots.size() * 2);
        bigger.swap(slots);
        for (const void *a : bigger)
            if (a)
                place(a);
    }

    std::vector<const void *> slots;    // a power of two of them
    size_t count = 0;
};

// A chain of records through one pair of their links, oldest first.
template <pKetrel *pKetrel::*Next, pKetrel *pKetrel::*Prev> struct Chain {
    pKetrel *first = nullptr;
    pKetrel *last = nullptr;

    void append(pKetrel *p)
    {
        p->*Prev = last;
        p->*Next = nullptr;
        (last ? last->*Next : first) = p;
        last = p;
    }

    void remove(pKetrel *p)
    {
        (p->*Prev ? p->*Prev->*Next : first) = p->*Next;
        (p->*Next ? p->*Next->*Prev : last) = p->*Prev;
        p->*Next = p->*Prev = nullptr;
    }
};

struct Registry {
    Chain<&pKetrel::nextobject, &pKetrel::prevobject> allObjects;
    // The buckets of the name table, and after them the list of named
    // objects not sorted into a bucket yet.
    Chain<&pKetrel::nextnamed, &pKetrel::prevnamed> hash[kBuckets + 1];
    AddressSet live;
    int count = 0;
};

// Exists while at least one object is registered.
Registry *registry = nullptr;
int objChanged = 0;
std::uint32_t serials = 0;

bool startsWith(std::string_view s, const char *prefix)
{
    return s.compare(0, strlen(prefix), prefix) == 0;
}

bool endsWith(const char *s, const char *suffix)
{
    size_t ls = strlen(s), l = strlen(suffix);
    return ls >= l && strcmp(s + ls - l, suffix) == 0;
}

// True when the address designates a registered object (a stale pointer is
// never dereferenced).
bool parentExists(const Ketrel *obj)
{
    return registry && registry->live.contains(obj);
}

// Objects under the library's service object: "internals" is the second
// component of their full names.
bool isInternal(std::string_view fullname)
{
    size_t dot = fullname.find('.');
    if (dot == std::string_view::npos)
        return false;
    return fullname.compare(dot + 1, 9, "internals") == 0 &&
           (fullname.size() == dot + 10 || fullname[dot + 10] == '.');
}

void createRegistry()
{
    registry = new (std::nothrow) Registry;
    if (!registry)
        outOfMemory("Ketrel");
}

std::string programName()
{
    Ketrel *program = kt_internal::programObject();
    const char *name = program ? program->Name() : nullptr;
    return name ? name : "";
}

/* ---- deleting groups of objects ---- */

// The entry of each object on a deletion's list, kept apart from the
// objects: only those being deleted have one.
std::unordered_map<pKetrel *, pKetrel **> &doomedEntries()
{
    static auto *entries = new std::unordered_map<pKetrel *, pKetrel **>;
    return *entries;
}

// Deletes the listed objects in creation order, or detaches those that were
// not made with new (their storage is not ours to free).  Every entry is
// emptied when its object goes away by other means first, for example in
// the destructor of an object deleted earlier; a deletion started inside
// such a destructor takes over the entries of the objects it lists.

void deleteListed(std::vector<pKetrel *> &list, bool report)
{
    std::sort(list.begin(), list.end(), [](pKetrel *a, pKetrel *b) { return a->serial < b->serial; });
    auto &doomed = doomedEntries();
    for (pKetrel *&entry : list) {
        pKetrel **&listed = doomed[entry];
        if (listed)
            *listed = nullptr;
        listed = &entry;
    }
    for (pKetrel *&entry : list) {
        pKetrel *p = entry;
        if (!p)
            continue;
        doomed.erase(p);
        entry = nullptr;
        if (!p->heap) {
            p->owner->ParentClass(nullptr);
            continue;
        }
        if (report && OBJDEBUGMODE)
            fprintf(stderr, "Delete object %s\n", p->owner->FullName());
        delete p->owner;
    }
    // A large deletion's table goes with it.
    if (doomed.empty())
        doomed.rehash(0);
}

}  // namespace

namespace kt_internal {

bool isRegistered(Ketrel *obj) { return parentExists(obj); }

pKetrel *liveRecord(Ketrel *obj) { return parentExists(obj) ? pKetrel::of(obj) : nullptr; }

pKetrel *firstObject() { return registry ? registry->allObjects.first : nullptr; }

pKetrel *lastObject() { return registry ? registry->allObjects.last : nullptr; }

void registerObject(pKetrel *p)
{
    if (!registry)
        createRegistry();
    try {
        registry->live.insert(p->owner);
    } catch (const std::bad_alloc &) {
        outOfMemory("Ketrel");
    }
    // Numbers run out after 67 million objects: those alive are
    // numbered again, in creation order, which keeps the order of every
    // pair, and numbering goes on after them.
    if (serials == (1u << pKetrel::kSerialBits) - 1) {
        serials = 0;
        for (pKetrel *q = registry->allObjects.first; q; q = q->nextobject)
            q->serial = ++serials;
    }
    registry->allObjects.append(p);
    registry->count++;
    p->serial = ++serials;
    objChanged = 1;
}

void runOutOfSerialsAfter(unsigned left) { serials = (1u << pKetrel::kSerialBits) - 1 - left; }

void unregisterObject(pKetrel *p)
{
    auto &doomed = doomedEntries();
    if (!doomed.empty()) {
        auto at = doomed.find(p);
        if (at != doomed.end()) {
            *at->second = nullptr;
            doomed.erase(at);
        }
    }
    registry->live.erase(p->owner);
    registry->allObjects.remove(p);
    leaveName(p);
    if (--registry->count == 0) {
        delete registry;
        registry = nullptr;
    }
    objChanged = 1;
}

void enterName(pKetrel *p) { enterName(p, calcHash(p->ownName().c_str())); }

// Every bucket keeps its objects in the order they were last named: the
// unsorted ones, named earlier, go in first.
void enterName(pKetrel *p, int bucket)
{
    sortNames();
    p->namebucket = bucket;
    registry->hash[bucket].append(p);
}

void leaveName(pKetrel *p)
{
    if (p->namebucket >= 0) {
        registry->hash[p->namebucket].remove(p);
        p->namebucket = -1;
    }
}

void enterUnsortedName(pKetrel *p)
{
    auto &unsorted = registry->hash[kBuckets];
    if (unsorted.last == p)
        return;
    leaveName(p);
    p->namebucket = kBuckets;
    unsorted.append(p);
}

void sortNames()
{
    if (!registry)
        return;
    auto &unsorted = registry->hash[kBuckets];
    while (pKetrel *p = unsorted.first) {
        unsorted.remove(p);
        p->namebucket = p->nameIsType ? p->types->newestBucket() : calcHash(p->ownName().c_str());
        registry->hash[p->namebucket].append(p);
    }
}

}  // namespace kt_internal

/* ---- registry walks ---- */

// The lookups below copy the names they are given first: a caller may pass
// an object's cached full name, which their change check may drop.

Ketrel *Ketrel::ScanObjects(const char *prefixtext, Ketrel *after)
{
    const std::string prefix = prefixtext ? prefixtext : "";
    if (prefix[0] == '.' || !registry)
        return nullptr;
    checkFullNames();
    rebuildFullNames();

    pKetrel *p = registry->allObjects.first;
    if (after) {
        if (!parentExists(after))
            return nullptr;
        p = pKetrel::of(after)->nextobject;
    }
    for (; p; p = p->nextobject) {
        if (!isInternal(p->keptFullName()) && startsWith(p->keptFullName(), prefix.c_str()))
            return p->owner;
    }
    return nullptr;
}

Ketrel *FindObject(const char *nametext)
{
    if (!nametext || !registry)
        return nullptr;
    const std::string copy = nametext;
    const char *name = copy.c_str();
    checkFullNames();
    kt_internal::sortNames();
    bool suffix = name[0] == '.';
    for (pKetrel *p = registry->hash[calcHash(splitLastName(name))].first; p; p = p->nextnamed) {
        const char *fullname = p->owner->FullName();
        if (suffix ? endsWith(fullname, name) : strcmp(fullname, name) == 0)
            return p->owner;
    }
    if (OBJDEBUGMODE)
        fprintf(stderr, "Object not found:\n%s\n", name);
    return nullptr;
}

Ketrel *FindObject(const char *basetext, const char *nametext)
{
    if (!nametext || !registry)
        return nullptr;
    const std::string basecopy = basetext ? basetext : "", namecopy = nametext;
    const char *base = basecopy.c_str(), *name = namecopy.c_str();
    checkFullNames();
    size_t baselen = basecopy.size();
    kt_internal::sortNames();
    for (pKetrel *p = registry->hash[calcHash(splitLastName(name))].first; p; p = p->nextnamed) {
        const char *fullname = p->owner->FullName();
        if (strncmp(fullname, base, baselen) != 0)
            continue;
        bool match = name[0] == '.'
                         ? endsWith(fullname, name)
                         : strlen(fullname) > baselen + 1 && strcmp(fullname + baselen + 1, name) == 0;
        if (match)
            return p->owner;
    }
    if (OBJDEBUGMODE)
        fprintf(stderr, "Object not found:\nBase: %s\nName: %s\n", base, name);
    return nullptr;
}

// By name, as applications ask for it: every object at or below the path,
// whoever made it.  Objects not made with new are detached instead; those
// inside one of them stay with it.
void DeleteObjectTree(const char *pathtext, int onlybelow)
{
    const std::string path = pathtext ? pathtext : "";
    if (!registry)
        return;
    checkFullNames();
    rebuildFullNames();
    const size_t len = path.size();

    // Every name is read once, before anything goes: a deleted parent's
    // children are listed under the name they had.
    const unsigned stamp = kt_internal::newWalkStamp();
    std::vector<pKetrel *> list;
    for (pKetrel *p = registry->allObjects.first; p; p = p->nextobject) {
        const std::string_view fullname = p->keptFullName();
        if (isInternal(fullname) || !startsWith(fullname, path.c_str()))
            continue;
        bool below = fullname.size() > len && fullname[len] == '.';
        bool at = fullname.size() == len && !(onlybelow & 1);
        if (!below && !at)
            continue;
        p->stamp = stamp;
        pKetrel *up = p->up();
        if (!p->heap && up && up->stamp == stamp && !up->heap)
            continue;
        list.push_back(p);
    }
    deleteListed(list, true);
}

void kt_internal::deleteObjectsBelow(Ketrel *root)
{
    pKetrel *top = liveRecord(root);
    if (!top)
        return;
    // Objects not made with new end the walk: what lies inside them is
    // theirs, and they are only detached.
    std::vector<pKetrel *> list, pending;
    for (pKetrel *child = top->firstchild; child; child = child->nextsibling)
        pending.push_back(child);
    while (!pending.empty()) {
        pKetrel *p = pending.back();
        pending.pop_back();
        list.push_back(p);
        if (!p->heap)
            continue;
        for (pKetrel *child = p->firstchild; child; child = child->nextsibling)
            pending.push_back(child);
    }
    deleteListed(list, false);
}

int objectExists(Ketrel *obj)
{
    if (!objChanged)
        return 1;
    return parentExists(obj) ? 1 : 0;
}

void resetObjectCheck() { objChanged = 0; }

int objectsChanged() { return objChanged; }

/* ---- the class view ---- */

void writeObjectTree()
{
    std::string base = "/tmp/Ketrel_" + programName();
    writeObjectTree((base + ".Ktobjf").c_str());
    writeObjectDatabase((base + ".resbase").c_str());
}

void writeObjectTree(const char *path)
{
    checkFullNames();
    rebuildFullNames();
    kt_internal::sortNames();
    bool saved = kt_internal::replaceFile(path, [](const char *, FILE *f) {
        int count = registry ? registry->count : 0;
        fprintf(f, "## Ketrel objects list file\n#version: 1.0\n#program: %s\n#objects: %d\n",
                prgname ? prgname : "", count);
        if (!registry)
            return true;
        for (pKetrel *p = registry->allObjects.first; p; p = p->nextobject) {
            fprintf(f, "object:\n%s\nP%s\n", p->named ? p->ownName().c_str() : "unnamed",
                    p->fullname ? p->fullname.get() : "");
            for (const std::string &type : p->types->names)
                fprintf(f, ">%s", type.c_str());
            if (!p->types->names.empty())
                fputc('\n', f);
            fprintf(f, "H%d\nendobject\n", p->namebucket);
        }
        return true;
    });
    if (saved)
        fputs("Class view saved\n", stderr);
    else
        fprintf(stderr, "Can't save class view as %s\n", path);
}
int ohashtest()
{
    int fill[kBuckets] = {};
    for (pKetrel *p = kt_internal::firstObject(); p; p = p->nextobject)
        fill[calcHash2(p->owner)]++;
    kt_internal::printBucketFill(fill, kBuckets);
    return 0;
}
