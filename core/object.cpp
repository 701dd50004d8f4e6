/* The root object class and the process-wide object registry: a creation-
 * order list of every object, a name table of 64 buckets and a set of the
 * live addresses.  Each object also knows its live parent and children, so
 * that liveness, cycle checks and whole-subtree deletion never search.
 * Full names are built on demand and cached; a change check before lookups
 * drops the caches that a rename, a new parent or a deleted parent made
 * stale.  X resources are looked up through resource.cpp. */
#include <ketrel/object.h>

#include "core/core_internal.h"
#include "core/resource_key_p.h"
#include <ketrel/dlist.h>
#include <ketrel/eprintf.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

short OBJDEBUGMODE = 0;

namespace {

constexpr int kBuckets = 64;
constexpr int kMaxTypes = 10;
constexpr int kChanged = 1;     // pKetrel::flags: name or parent changed

// Counts the dropped full names, the new type names and the deletions: a
// record of names made for an object holds while the count is unchanged.
unsigned long long renames = 0;

}  // namespace

// A registry node; the record it belongs to is the object's private part.
struct objnode : node {
    pKetrel *obj = nullptr;
};

// The type names of an object, oldest first.  Objects of one class record
// the same names in the same order, so each list is kept once and shared
// by every object that has it; a list knows the lists one name longer
// that are in use, and leaves its shorter list's index when the last
// object holding it lets go.
class TypeList : public std::enable_shared_from_this<TypeList> {
public:
    static std::shared_ptr<TypeList> empty()
    {
        static std::shared_ptr<TypeList> *none = new std::shared_ptr<TypeList>(new TypeList);
        return *none;
    }

    std::shared_ptr<TypeList> extended(const std::string &name)
    {
        auto at = longer.find(name);
        if (at != longer.end())
            return at->second->shared_from_this();
        std::shared_ptr<TypeList> next(new TypeList, [](TypeList *t) {
            t->shorter->longer.erase(t->names.back());
            delete t;
        });
        next->names = names;
        next->names.push_back(name);
        next->shorter = shared_from_this();
        longer.emplace(name, next.get());
        return next;
    }

    std::vector<std::string> names;

private:
    TypeList() = default;
    std::shared_ptr<TypeList> shorter;
    std::unordered_map<std::string, TypeList *> longer;
};

class pKetrel {
public:
    explicit pKetrel(Ketrel *o) : owner(o) { listnode.obj = namenode.obj = this; }

    Ketrel *owner;
    objnode listnode;           // in allObjects
    objnode namenode;           // in one bucket of the name table
    unsigned long long serial = 0;  // creation order
    std::string name;
    std::string fullname;
    std::shared_ptr<TypeList> types = TypeList::empty();   // at most kMaxTypes

    // The parent as it was given, which may outlive its object until the
    // next change check notices; `up` is its record while it is registered.
    // The children of an object are those whose `up` it is.
    Ketrel *parent = nullptr;
    pKetrel *up = nullptr;
    pKetrel *firstchild = nullptr;
    pKetrel *nextsibling = nullptr;
    pKetrel *prevsibling = nullptr;

    // While a deletion has this object on its list: the entry, which is
    // emptied when the object goes away by other means first.
    pKetrel **doomed = nullptr;

    int namebucket = -1;
    int depth = 0;
    int flags = 0;

    // Result of this object in the change check numbered checkpass, so that
    // every child of a changed parent sees the change, not only the first.
    unsigned checkpass = 0;

    // Stamp of the last walk up the tree that passed here: a walk that
    // meets its own stamp has gone round a loop and stops.
    unsigned walk = 0;

    // The flags side by side, so that one object costs no padding.
    bool checkresult = false;
    bool heap = false;          // made by the class's operator new
    bool named = false;
    bool hasfullname = false;

    // The private part of any object (pKetrel is the root class's friend).
    static pKetrel *of(Ketrel *o) { return o->ketrel_private; }

    void dropFullName()
    {
        renames++;
        hasfullname = false;
        fullname.clear();
    }
};

namespace {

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
        if (!contains(a))
            return;
        size_t hole = home(a);
        while (slots[hole] != a)
            hole = next(hole);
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

struct Registry {
    dlist allObjects;
    dlist hash[kBuckets];
    AddressSet live;
};

// Exists while at least one object is registered.
Registry *registry = nullptr;
int goodCache = 0;
int objChanged = 0;
unsigned checkPasses = 0;
unsigned walkStamps = 0;
unsigned long long serials = 0;

pKetrel *recordOf(node *n) { return static_cast<objnode *>(n)->obj; }

bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int asciiUpper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

bool startsWith(const std::string &s, const char *prefix)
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

// The record of a registered object, else null.
pKetrel *liveRecord(Ketrel *obj) { return parentExists(obj) ? pKetrel::of(obj) : nullptr; }

void reportLostParent(pKetrel *p)
{
    if (OBJDEBUGMODE)
        fprintf(stderr, "Parent object not found:\nName: %s\n", p->named ? p->name.c_str() : "");
}

// The program object's record when it is registered and is not p itself:
// the parent that objects without one of their own hang below.
pKetrel *impliedParent(pKetrel *p)
{
    Ketrel *program = kt_internal::programObject();
    return program != p->owner ? liveRecord(program) : nullptr;
}

// Where a full name continues above p.  `lost` says that p's own parent is
// gone, in which case there is no record above.
pKetrel *recordAbove(pKetrel *p, bool &lost)
{
    lost = p->parent && !p->up;
    if (p->parent)
        return p->up;
    return impliedParent(p);
}

void unlinkFromParent(pKetrel *p)
{
    if (pKetrel *up = p->up) {
        if (p->prevsibling)
            p->prevsibling->nextsibling = p->nextsibling;
        else
            up->firstchild = p->nextsibling;
        if (p->nextsibling)
            p->nextsibling->prevsibling = p->prevsibling;
    }
    p->up = p->nextsibling = p->prevsibling = nullptr;
}

void linkToParent(pKetrel *p, Ketrel *parent)
{
    unlinkFromParent(p);
    p->parent = parent;
    p->up = liveRecord(parent);
    if (pKetrel *up = p->up) {
        p->nextsibling = up->firstchild;
        if (up->firstchild)
            up->firstchild->prevsibling = p;
        up->firstchild = p;
    }
}

// Whether `parent` would make p its own ancestor, so that full names would
// loop: the walk up from the new parent, the way full names are built, comes
// back to p.  Only an object with children, or the program object that
// parentless objects hang below, can be anybody's ancestor, so a tree built
// downwards needs no walk at all.
bool wouldLoop(pKetrel *p, Ketrel *parent)
{
    if (parent == p->owner)
        return true;
    if (!parent || (!p->firstchild && kt_internal::programObject() != p->owner))
        return false;
    const unsigned stamp = ++walkStamps;
    bool lost;
    for (pKetrel *at = liveRecord(parent); at && at->walk != stamp; at = recordAbove(at, lost)) {
        if (at == p)
            return true;
        at->walk = stamp;
    }
    return false;
}

// Forgets a parent that is no longer registered.
void dropLostParent(pKetrel *p)
{
    reportLostParent(p);
    p->parent = nullptr;
    p->flags |= kChanged;
}

// The change check of one object: changed itself, or some ancestor changed
// or vanished since its full name could have been built.  Iterative, so that
// any depth of nesting is checked, and each object is checked once a pass.
bool checkObject(pKetrel *p)
{
    if (p->checkpass == checkPasses)
        return p->checkresult;
    std::vector<pKetrel *> chain;
    bool above = false;         // the result of the object above the chain
    for (pKetrel *at = p;;) {
        at->checkpass = checkPasses;
        at->checkresult = false;    // ends a walk that comes round again
        chain.push_back(at);
        bool lost;
        pKetrel *up = recordAbove(at, lost);
        if (lost) {
            // Only a cached name shows the old parent; an object without
            // one learns of the loss when its name is next built.
            if (at->hasfullname)
                dropLostParent(at);
            above = true;
            break;
        }
        if (!up)
            break;
        if (up->checkpass == checkPasses) {
            above = up->checkresult;
            break;
        }
        at = up;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        pKetrel *at = *it;
        bool changed = (at->flags & kChanged) != 0 || above;
        if (changed)
            at->dropFullName();
        at->flags &= ~kChanged;
        at->checkresult = changed;
        above = changed;
    }
    return p->checkresult;
}

}  // namespace

namespace kt_internal {

bool isRegistered(Ketrel *obj) { return parentExists(obj); }

void forgetCachedFullNames()
{
    if (!registry)
        return;
    for (node *n = registry->allObjects.head; n->next; n = n->next)
        recordOf(n)->dropFullName();
    goodCache = 0;
}

}  // namespace kt_internal

namespace {

void checkFullNames()
{
    if (goodCache || !registry)
        return;
    ++checkPasses;
    for (node *n = registry->allObjects.tailpred; n->prev; n = n->prev)
        checkObject(recordOf(n));
    goodCache = 1;
}

void rebuildFullNames()
{
    if (!registry)
        return;
    for (node *n = registry->allObjects.head; n->next; n = n->next)
        recordOf(n)->owner->FullName();
}

// Objects under the library's service object: "internals" is the second
// component of their full names.
bool isInternal(const std::string &fullname)
{
    size_t dot = fullname.find('.');
    if (dot == std::string::npos)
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

void registerObject(pKetrel *p)
{
    if (!registry)
        createRegistry();
    try {
        registry->live.insert(p->owner);
    } catch (const std::bad_alloc &) {
        outOfMemory("Ketrel");
    }
    registry->allObjects.AddTail(&p->listnode);
    p->serial = ++serials;
    objChanged = 1;
}

void unregisterObject(pKetrel *p)
{
    if (p->doomed) {
        *p->doomed = nullptr;
        p->doomed = nullptr;
    }
    unlinkFromParent(p);
    // The children keep their parent pointer: the next change check or name
    // build finds it gone and drops it, as for any vanished parent.
    while (pKetrel *child = p->firstchild) {
        p->firstchild = child->nextsibling;
        child->up = child->nextsibling = child->prevsibling = nullptr;
    }
    registry->live.erase(p->owner);
    registry->allObjects.Remove(&p->listnode);
    if (p->namebucket >= 0) {
        registry->hash[p->namebucket].Remove(&p->namenode);
        p->namebucket = -1;
    }
    goodCache = 0;
    if (registry->allObjects.IsEmpty()) {
        delete registry;
        registry = nullptr;
    }
    objChanged = 1;
}

std::string programName()
{
    Ketrel *program = kt_internal::programObject();
    const char *name = program ? program->Name() : nullptr;
    return name ? name : "";
}

/* ---- objects made with new ---- */

// Blocks that the class's operator new handed out and whose object has not
// reached the root constructor yet.  An object claims the block it lies in;
// members of a class built inside that block come later and find it taken.
struct Block {
    const char *start;
    size_t size;
};

std::vector<Block> &pendingBlocks()
{
    static auto *blocks = new std::vector<Block>;
    return *blocks;
}

bool recordBlock(void *mem, size_t size)
{
    try {
        pendingBlocks().push_back({static_cast<const char *>(mem), size});
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// Claims the pending block that holds `obj`; false when there is none.
bool claimBlock(const void *obj)
{
    std::vector<Block> &blocks = pendingBlocks();
    const char *at = static_cast<const char *>(obj);
    for (size_t i = blocks.size(); i-- > 0;) {
        if (at >= blocks[i].start && at < blocks[i].start + blocks[i].size) {
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

void forgetBlock(void *mem)
{
    std::vector<Block> &blocks = pendingBlocks();
    for (size_t i = blocks.size(); i-- > 0;) {
        if (blocks[i].start == mem) {
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

/* ---- deleting groups of objects ---- */

// Deletes the listed objects in creation order, or detaches those that were
// not made with new (their storage is not ours to free).  Every entry is
// emptied when its object goes away by other means first, for example in
// the destructor of an object deleted earlier; a deletion started inside
// such a destructor takes over the entries of the objects it lists.
void deleteListed(std::vector<pKetrel *> &list, bool report)
{
    std::sort(list.begin(), list.end(), [](pKetrel *a, pKetrel *b) { return a->serial < b->serial; });
    for (pKetrel *&entry : list) {
        if (entry->doomed)
            *entry->doomed = nullptr;
        entry->doomed = &entry;
    }
    for (pKetrel *&entry : list) {
        pKetrel *p = entry;
        if (!p)
            continue;
        p->doomed = nullptr;
        entry = nullptr;
        if (!p->heap) {
            p->owner->ParentClass(nullptr);
            continue;
        }
        if (report && OBJDEBUGMODE)
            fprintf(stderr, "Delete object %s\n", p->owner->FullName());
        delete p->owner;
    }
}

}  // namespace

/* ---- construction ---- */

Ketrel::Ketrel() : ketrel_private(nullptr), reserved(nullptr)
{
    kt_internal::startLibrary();
    ketrel_private = new (std::nothrow) pKetrel(this);
    if (!ketrel_private)
        outOfMemory("Ketrel");
    ketrel_private->heap = claimBlock(this);
    registerObject(ketrel_private);
}

Ketrel::Ketrel(const char *name) : Ketrel() { Name(name); }

Ketrel::~Ketrel()
{
    renames++;
    unregisterObject(ketrel_private);
    delete ketrel_private;
}

void *Ketrel::operator new(std::size_t size)
{
    void *mem = ::operator new(size);
    if (!recordBlock(mem, size)) {
        ::operator delete(mem);
        throw std::bad_alloc();
    }
    return mem;
}

void *Ketrel::operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    void *mem = ::operator new(size, std::nothrow);
    if (mem && !recordBlock(mem, size)) {
        ::operator delete(mem);
        return nullptr;
    }
    return mem;
}

void Ketrel::operator delete(void *mem) noexcept
{
    // A constructor that failed before the root constructor leaves its
    // block pending.
    if (mem)
        forgetBlock(mem);
    ::operator delete(mem);
}

void Ketrel::operator delete(void *mem, const std::nothrow_t &) noexcept { Ketrel::operator delete(mem); }

/* ---- names and parents ---- */

void Ketrel::Name(const char *name)
{
    pKetrel *p = ketrel_private;
    // The text may be this object's own name or full name, which change
    // below.
    std::string given = name ? name : "";
    renames++;
    if (p->namebucket >= 0) {
        registry->hash[p->namebucket].Remove(&p->namenode);
        p->namebucket = -1;
    }
    p->named = name != nullptr;
    p->name = given;
    if (name) {
        TranslateName(&p->name[0]);
        if (p->types->names.size() < kMaxTypes)
            p->types = p->types->extended(p->name);
        p->namebucket = calcHash(p->name.c_str());
        registry->hash[p->namebucket].AddTail(&p->namenode);
    }
    p->dropFullName();
    goodCache = 0;
    p->flags |= kChanged;
}

char *Ketrel::Name()
{
    pKetrel *p = ketrel_private;
    return p->named ? &p->name[0] : nullptr;
}

// Built by walking up to the nearest ancestor with a cached name (or the
// top) and appending the names on the way down, without recursion; only
// this object's name is cached, so a deep chain costs memory in proportion
// to the names asked for.
char *Ketrel::FullName()
{
    pKetrel *p = ketrel_private;
    if (p->hasfullname)
        return &p->fullname[0];

    std::vector<pKetrel *> chain;
    const unsigned stamp = ++walkStamps;
    pKetrel *above = nullptr;   // an ancestor whose cached name starts ours
    for (pKetrel *at = p;;) {
        at->walk = stamp;
        chain.push_back(at);
        bool lost;
        pKetrel *up = recordAbove(at, lost);
        if (lost) {
            dropLostParent(at);
            break;
        }
        if (!up || up->walk == stamp)
            break;
        if (up->hasfullname) {
            above = up;
            break;
        }
        at = up;
    }

    // The name starts with the cached name above, else with the own name
    // of the top of the chain.
    auto top = chain.rbegin();
    const std::string &start = above ? above->fullname : (*top)->name;
    int depth = above ? above->depth : 0;
    if (!above)
        ++top;
    // Sized before it is built: the cache keeps the name as long as the
    // object has it, so growing it by doubling would leave spare room in
    // every object's name.
    size_t length = start.size();
    for (auto at = top; at != chain.rend(); ++at)
        if ((*at)->named)
            length += 1 + (*at)->name.size();
    std::string name;
    name.reserve(length);
    name = start;
    for (; top != chain.rend(); ++top) {
        ++depth;
        if ((*top)->named) {
            name += '.';
            name += (*top)->name;
        }
    }
    p->fullname = std::move(name);
    p->depth = depth;
    p->hasfullname = true;
    return &p->fullname[0];
}

void Ketrel::ParentClass(Ketrel *parent)
{
    pKetrel *p = ketrel_private;
    if (wouldLoop(p, parent)) {
        error_printf("This parent would make the object its own ancestor;\n"
                     "the parent is not changed.", this);
        return;
    }
    linkToParent(p, parent);
    p->dropFullName();
    p->flags |= kChanged;
    goodCache = 0;
}

void Ketrel::ParentClass(Ketrel &parent) { ParentClass(&parent); }

Ketrel *Ketrel::ParentClass() { return ketrel_private->parent; }

Ketrel *Ketrel::ParentClassType(const char *type)
{
    for (pKetrel *up = ketrel_private->up; up; up = up->up)
        if (up->owner->IsClassType(type))
            return up->owner;
    return nullptr;
}

int Ketrel::IsClassType(const char *type)
{
    if (!type)
        return 0;
    for (const std::string &t : ketrel_private->types->names)
        if (t == type)
            return 1;
    return 0;
}

/* ---- X resources ---- */

namespace {

// The names an object's resources are looked up under, split into quarks:
// its full name, and the program's name with each of its type names,
// newest type first.  They depend on nothing but those names, which
// gadgets of one kind in one group share, so the last ones made are kept
// and reused while the names are the same; so are the database entries
// found for them, while the database is unchanged.
struct ResourceNames {
    // Who the names were last made for, and the count of renames and
    // deletions then: while both are the same, no name can differ.
    const pKetrel *object = nullptr;
    unsigned long long renames = 0;
    const Ketrel *program = nullptr;
    unsigned long long used = 0;    // when the names were last asked for

    std::string fullname;
    kt_internal::ResourceKey full;
    kt_internal::ResourceSearch fullSearch;
    bool hasprogram = false;
    std::string programname;
    std::shared_ptr<TypeList> types;
    std::vector<kt_internal::ResourceKey> typed;
    std::vector<kt_internal::ResourceSearch> typedSearch;

    // Whether an entry ends with the class a resource name gets under one
    // of the names, as of the database's generation `classesSeen`.
    bool classEnding = false;
    unsigned classesSeen = 0;

    bool anEntryEndsWithAClass()
    {
        if (classesSeen != kt_internal::resourceGeneration()) {
            classEnding = kt_internal::someEntryEndsWith(full.nextClass());
            for (size_t i = 0; !classEnding && i < typed.size(); i++)
                classEnding = kt_internal::someEntryEndsWith(typed[i].nextClass());
            classesSeen = kt_internal::resourceGeneration();
        }
        return classEnding;
    }
};

// Handling one event asks a few objects in turn (a button, then its
// window, then the button again), so the names of the last few objects
// are kept, not only the last one's.
constexpr int kKeptNames = 4;

ResourceNames &resourceNamesOf(pKetrel *p)
{
    static ResourceNames *kept = new ResourceNames[kKeptNames];
    static unsigned long long uses = 0;
    Ketrel *program = kt_internal::programObject();
    ResourceNames *oldest = &kept[0];
    for (int i = 0; i < kKeptNames; i++) {
        ResourceNames &n = kept[i];
        if (n.object == p && n.renames == renames && n.program == program) {
            n.used = ++uses;
            return n;
        }
        if (n.used < oldest->used)
            oldest = &n;
    }
    const char *fullname = p->owner->FullName();
    // Another object of the same names (a sibling of the same kind) lends
    // its entry as it is; else the entry asked for longest ago is remade.
    ResourceNames *reuse = oldest;
    for (int i = 0; i < kKeptNames; i++) {
        ResourceNames &n = kept[i];
        if (n.object && n.program == program && n.types == p->types && n.fullname == fullname) {
            reuse = &n;
            break;
        }
    }
    ResourceNames &n = *reuse;
    n.object = p;
    n.renames = renames;
    n.program = program;
    n.used = ++uses;
    if (n.fullname != fullname) {
        n.fullname = fullname;
        n.full = kt_internal::ResourceKey();
        n.full.append(fullname);
        n.fullSearch = kt_internal::ResourceSearch();
        n.classesSeen = 0;
    }
    const char *programname = program && program->Name() ? program->Name() : "";
    if (n.hasprogram != (program != nullptr) || n.programname != programname || n.types != p->types) {
        n.hasprogram = program != nullptr;
        n.programname = programname;
        n.types = p->types;
        const std::vector<std::string> &types = p->types->names;
        n.typed.assign(program ? types.size() : 0, kt_internal::ResourceKey());
        for (size_t i = 0; i < n.typed.size(); i++) {
            n.typed[i].append(programname);
            n.typed[i].append(types[types.size() - 1 - i].c_str());
        }
        n.typedSearch.assign(n.typed.size(), kt_internal::ResourceSearch());
        n.classesSeen = 0;
    }
    return n;
}

char *lookUp(kt_internal::ResourceKey &name, const kt_internal::ResourceKey &res)
{
    const kt_internal::ResourceKey::Mark mark = name.mark();
    name.append(res);
    char *value = kt_internal::getResource(name);
    name.reset(mark);
    return value;
}

char *search(kt_internal::ResourceSearch &entries, const kt_internal::ResourceKey &name, XrmQuark res)
{
    if (!entries.current())
        entries.build(name);
    return entries.find(res);
}

}  // namespace

char *Ketrel::GetResource(const char *res)
{
    ResourceNames &names = resourceNamesOf(ketrel_private);
    // A resource name of one component is looked up in the entries found
    // for each name; anything else is joined and queried whole.
    if (XrmQuark quark = kt_internal::singleComponent(res)) {
        if (!kt_internal::someEntryEndsWith(quark) && !names.anEntryEndsWithAClass())
            return nullptr;
        if (char *value = search(names.fullSearch, names.full, quark))
            return value;
        for (size_t i = 0; i < names.typed.size(); i++)
            if (char *value = search(names.typedSearch[i], names.typed[i], quark))
                return value;
        return nullptr;
    }
    kt_internal::ResourceKey tail;
    tail.append(res);
    if (char *value = lookUp(names.full, tail))
        return value;
    for (kt_internal::ResourceKey &typed : names.typed)
        if (char *value = lookUp(typed, tail))
            return value;
    return nullptr;
}

void Ketrel::SetResource(const char *res, const char *value)
{
    std::string key;
    if (res[0] == '*') {
        Ketrel *program = kt_internal::programObject();
        key = std::string(program ? program->FullName() : "") + "*" + res;
    } else if (res[0] == '.') {
        key = std::string(FullName()) + "*" + (res + 1);
    } else {
        key = std::string(FullName()) + "." + res;
    }
    setResource(key.c_str(), value);
}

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

    node *n = registry->allObjects.head;
    if (after) {
        if (!parentExists(after))
            return nullptr;
        n = pKetrel::of(after)->listnode.next;
    }
    for (; n->next; n = n->next) {
        pKetrel *p = recordOf(n);
        if (!isInternal(p->fullname) && startsWith(p->fullname, prefix.c_str()))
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
    bool suffix = name[0] == '.';
    dlist &bucket = registry->hash[calcHash(splitLastName(name))];
    for (node *n = bucket.head; n->next; n = n->next) {
        const char *fullname = recordOf(n)->owner->FullName();
        if (suffix ? endsWith(fullname, name) : strcmp(fullname, name) == 0)
            return recordOf(n)->owner;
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
    dlist &bucket = registry->hash[calcHash(splitLastName(name))];
    for (node *n = bucket.head; n->next; n = n->next) {
        const char *fullname = recordOf(n)->owner->FullName();
        if (strncmp(fullname, base, baselen) != 0)
            continue;
        bool match = name[0] == '.'
                         ? endsWith(fullname, name)
                         : strlen(fullname) > baselen + 1 && strcmp(fullname + baselen + 1, name) == 0;
        if (match)
            return recordOf(n)->owner;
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
    const unsigned stamp = ++walkStamps;
    std::vector<pKetrel *> list;
    for (node *n = registry->allObjects.head; n->next; n = n->next) {
        pKetrel *p = recordOf(n);
        const std::string &fullname = p->fullname;
        if (isInternal(fullname) || !startsWith(fullname, path.c_str()))
            continue;
        bool below = fullname.size() > len && fullname[len] == '.';
        bool at = fullname.size() == len && !(onlybelow & 1);
        if (!below && !at)
            continue;
        p->walk = stamp;
        if (!p->heap && p->up && p->up->walk == stamp && !p->up->heap)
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
    bool saved = kt_internal::replaceFile(path, [](const char *, FILE *f) {
        int count = registry ? registry->allObjects.Count() : 0;
        fprintf(f, "## Ketrel objects list file\n#version: 1.0\n#program: %s\n#objects: %d\n",
                prgname ? prgname : "", count);
        if (!registry)
            return true;
        for (node *n = registry->allObjects.head; n->next; n = n->next) {
            pKetrel *p = recordOf(n);
            fprintf(f, "object:\n%s\nP%s\n", p->named ? p->name.c_str() : "unnamed",
                    p->fullname.c_str());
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

/* ---- names and hashing ---- */

char *splitName(const char *name, int n)
{
    static char component[200];
    component[0] = 0;
    if (!name || n < 0)
        return component;
    const char *start = name;
    for (int i = 0; i < n; i++) {
        start = strchr(start, '.');
        if (!start)
            return component;
        start++;
    }
    size_t len = strcspn(start, ".");
    if (len > sizeof(component) - 1)
        len = sizeof(component) - 1;
    memcpy(component, start, len);
    component[len] = 0;
    return component;
}

char *splitLastName(char *name)
{
    char *dot = strrchr(name, '.');
    return dot ? dot + 1 : name;
}

const char *splitLastName(const char *name)
{
    const char *dot = strrchr(name, '.');
    return dot ? dot + 1 : name;
}

void TranslateName(char *name)
{
    for (; name && *name; name++)
        if (!isAsciiAlnum(*name))
            *name = '_';
}

int calcHash(const char *name)
{
    size_t len = strlen(name);
    // Unsigned arithmetic: long names wrap instead of overflowing.
    unsigned h = static_cast<unsigned>(len);
    for (size_t i = 0; i < len; i++) {
        int c = static_cast<signed char>(name[i]);
        if (i & 1)
            h += static_cast<unsigned>(c) + static_cast<unsigned>(i) * static_cast<unsigned>(asciiUpper(c));
        else
            h += static_cast<unsigned>(c) + 1;
    }
    return static_cast<int>(h & 63);
}

int calcHash2(Ketrel *obj)
{
    return static_cast<int>((reinterpret_cast<uintptr_t>(obj) >> 4) & 63);
}

int ohashtest()
{
    int fill[kBuckets] = {};
    for (node *n = registry ? registry->allObjects.head : nullptr; n && n->next; n = n->next)
        fill[calcHash2(recordOf(n)->owner)]++;
    kt_internal::printBucketFill(fill, kBuckets);
    return 0;
}
