/* The root object class: names, parents and full names, objects made with
 * new, and X resources (looked up through resource.cpp).  Each object knows
 * its live parent and children, so that liveness, cycle checks and
 * whole-subtree deletion never search.  Full names are built on demand and
 * cached; a change check before lookups drops the caches that a rename, a
 * new parent or a deleted parent made stale.  The registry of all objects
 * is registry.cpp's. */
#include "core/object_p.h"

#include "core/object_internal.h"
#include "core/startup_internal.h"
#include "core/resource_key_p.h"
#include <ketrel/dlist.h>
#include <ketrel/eprintf.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

using kt_internal::enterName;
using kt_internal::leaveName;
using kt_internal::liveRecord;
using kt_internal::firstObject;
using kt_internal::lastObject;
using kt_internal::registerObject;
using kt_internal::unregisterObject;

short OBJDEBUGMODE = 0;

namespace {

constexpr int kMaxTypes = 10;

// Counts the dropped full names, the new type names and the deletions: a
// record of names made for an object holds while the count is unchanged.
unsigned long long renames = 0;
// Counts the renames and deletions of the program object: what the program
// name that resource classes start with may have changed by.
unsigned long long programRenames = 0;

int goodCache = 0;
// Numbers the walks up the tree and the change checks (pKetrel::stamp).
unsigned stamps = 0;


bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int asciiUpper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

void reportLostParent(pKetrel *p)
{
    if (OBJDEBUGMODE)
        fprintf(stderr, "Parent object not found:\nName: %s\n", p->named ? p->ownName().c_str() : "");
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
    lost = p->parent && p->parentGone;
    if (p->parent)
        return p->up();
    return impliedParent(p);
}

void unlinkFromParent(pKetrel *p)
{
    if (pKetrel *up = p->up()) {
        if (p->prevsibling)
            p->prevsibling->nextsibling = p->nextsibling;
        else
            up->firstchild = p->nextsibling;
        if (p->nextsibling)
            p->nextsibling->prevsibling = p->prevsibling;
    }
    p->nextsibling = p->prevsibling = nullptr;
    p->parentGone = true;
}

void linkToParent(pKetrel *p, Ketrel *parent)
{
    unlinkFromParent(p);
    p->parent = parent;
    p->parentGone = !liveRecord(parent);
    if (pKetrel *up = p->up()) {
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
    const unsigned stamp = kt_internal::newWalkStamp();
    bool lost;
    for (pKetrel *at = liveRecord(parent); at && at->stamp != stamp; at = recordAbove(at, lost)) {
        if (at == p)
            return true;
        at->stamp = stamp;
    }
    return false;
}

// The records of one walk up the tree, in walking order.  Trees are
// shallow as a rule, so the first levels are kept on the stack and a walk
// allocates nothing; deeper ones continue in a vector.
class RecordChain {
public:
    void push_back(pKetrel *p)
    {
        if (count < kOnStack)
            first[count] = p;
        else
            rest.push_back(p);
        count++;
    }
    size_t size() const { return count; }
    pKetrel *operator[](size_t i) const { return i < kOnStack ? first[i] : rest[i - kOnStack]; }

private:
    static constexpr size_t kOnStack = 24;
    pKetrel *first[kOnStack];
    std::vector<pKetrel *> rest;
    size_t count = 0;
};

// Forgets a parent that is no longer registered.
void dropLostParent(pKetrel *p)
{
    reportLostParent(p);
    p->parent = nullptr;
    p->changed = true;
}

// The change check of one object: changed itself, or some ancestor changed
// or vanished since its full name could have been built.  Iterative, so that
// any depth of nesting is checked, and each object is checked once a pass.
bool checkObject(pKetrel *p, unsigned pass)
{
    if (p->stamp == pass)
        return p->checkresult;
    std::vector<pKetrel *> chain;
    bool above = false;         // the result of the object above the chain
    for (pKetrel *at = p;;) {
        at->stamp = pass;
        at->checkresult = false;    // ends a walk that comes round again
        chain.push_back(at);
        bool lost;
        pKetrel *up = recordAbove(at, lost);
        if (lost) {
            // Only a cached name shows the old parent; an object without
            // one learns of the loss when its name is next built.
            if (at->fullname)
                dropLostParent(at);
            above = true;
            break;
        }
        if (!up)
            break;
        if (up->stamp == pass) {
            above = up->checkresult;
            break;
        }
        at = up;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        pKetrel *at = *it;
        bool changed = at->changed || above;
        if (changed)
            at->dropFullName();
        at->changed = false;
        at->checkresult = changed;
        above = changed;
    }
    return p->checkresult;
}

// The links of an object that goes away: its parent forgets it, and its
// children keep their parent pointer: the next change check or name build
// finds it gone and drops it, as for any vanished parent.
void leaveFamily(pKetrel *p)
{
    unlinkFromParent(p);
    while (pKetrel *child = p->firstchild) {
        p->firstchild = child->nextsibling;
        child->nextsibling = child->prevsibling = nullptr;
        child->parentGone = true;
    }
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

}  // namespace

void pKetrel::dropFullName()
{
    renames++;
    fullname.reset();
}

namespace kt_internal {

void forgetCachedFullNames()
{
    // Called when the program object changes, which may change the program
    // name as well.
    programRenames++;
    if (!firstObject())
        return;
    for (pKetrel *p = firstObject(); p; p = p->nextobject)
        p->dropFullName();
    goodCache = 0;
}

void checkFullNames()
{
    if (goodCache || !firstObject())
        return;
    const unsigned pass = kt_internal::newWalkStamp();
    for (pKetrel *p = lastObject(); p; p = p->prevobject)
        checkObject(p, pass);
    goodCache = 1;
}

void rebuildFullNames()
{
    for (pKetrel *p = firstObject(); p; p = p->nextobject)
        p->owner->FullName();
}

// A stamp that no registered object carries.  When the stamps run out every
// object's is cleared and numbering starts again, which no walk notices:
// none is under way while another starts.
unsigned newWalkStamp()
{
    if (++stamps < (1u << pKetrel::kStampBits))
        return stamps;
    for (pKetrel *p = firstObject(); p; p = p->nextobject)
        p->stamp = 0;
    stamps = 1;
    return stamps;
}

void runOutOfStampsAfter(unsigned left) { stamps = (1u << pKetrel::kStampBits) - 1 - left; }

}  // namespace kt_internal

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
    leaveFamily(ketrel_private);
    unregisterObject(ketrel_private);
    goodCache = 0;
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

namespace {

// Every constructor names its object by its class, right after the
// constructor of the class below did: the name is then the newest name of
// the type list the last object of that class went on to.  That rename
// copies no string and takes none of the general path's checks: the
// object has no name of its own that the program's name could point into.
// False, with nothing done, for any other rename.
inline bool renameToKnownType(Ketrel *o, pKetrel *p, const char *name)
{
    if (!name || p->name || p->types->names.size() >= kMaxTypes)
        return false;
    TypeList *known = p->types->recentNamed(name);
    if (!known)
        return false;
    renames++;
    if (o == kt_internal::programObject())
        programRenames++;
    p->named = true;
    p->types = TypeRef(known);
    p->nameIsType = true;
    kt_internal::enterUnsortedName(p);
    p->dropFullName();
    goodCache = 0;
    p->changed = true;
    return true;
}

// Any other rename.
__attribute__((noinline)) void renameSlowly(Ketrel *o, pKetrel *p, const char *name)
{
    // The program's name is read through prgname, which points into the
    // name: it follows the name's new storage.
    const bool programName = prgname && p->named && prgname == p->nameChars();
    renames++;
    if (o == kt_internal::programObject())
        programRenames++;
    p->named = name != nullptr;
    // The type list the last object of a class went on to, named as given:
    // the name is clean already (what it equals was cleaned), and its list
    // and bucket are known.  Constructors name every object this way, one
    // class after another, so the name stays in the list until asked for.
    TypeList *known = nullptr;
    if (name && p->types->names.size() < kMaxTypes) {
        // Classes made in turn (a group, then its buttons) take another
        // list than the last one, but one in use already.
        known = p->types->recentNamed(name);
        if (!known)
            known = p->types->extensionNamed(name);
    }
    if (known) {
        p->types = TypeRef(known);
        p->nameIsType = true;
        kt_internal::enterUnsortedName(p);
    } else {
        leaveName(p);
        p->nameIsType = false;
        // A part of the own name is copied before the name changes; the
        // full name, which it may be, stays until below.
        if (!name)
            p->name.reset();
        else
            p->setName(name);
        if (name) {
            TranslateName(p->nameChars());
            if (p->types->names.size() < kMaxTypes) {
                p->types = p->types->extended(*p->name);
                enterName(p, p->types->newestBucket());
            } else {
                enterName(p);
            }
        }
    }
    p->dropFullName();
    goodCache = 0;
    p->changed = true;
    if (programName)
        prgname = o->Name();
}

}  // namespace

void Ketrel::Name(const char *name)
{
    pKetrel *p = ketrel_private;
    if (renameToKnownType(this, p, name))
        return;
    renameSlowly(this, p, name);
}

char *Ketrel::Name()
{
    pKetrel *p = ketrel_private;
    if (!p->named)
        return nullptr;
    p->settleName();
    return p->nameChars();
}

namespace {

// The full name of the parent above the object whose full name was built
// last, while no name, parent or object has changed since: the gadgets of
// a group, made one after another, start from it instead of walking up
// again.
struct ParentName {
    const pKetrel *parent = nullptr;
    const Ketrel *program = nullptr;
    unsigned long long renames = 0;
    std::string name;
};

ParentName &lastParentName()
{
    static ParentName *kept = new ParentName;
    return *kept;
}

// The full name above p when it is the one kept from the last build, else
// null.
const std::string *keptNameAbove(pKetrel *p)
{
    const ParentName &parentName = lastParentName();
    bool lost;
    const pKetrel *parent = recordAbove(p, lost);
    if (!lost && parent && parent == parentName.parent && parentName.renames == renames &&
        parentName.program == kt_internal::programObject())
        return &parentName.name;
    return nullptr;
}

// Appends p's full name to `name`, reusing its room, by walking up to the
// nearest ancestor with a cached name (or the top) and appending the names
// on the way down, without recursion.
void appendFullName(pKetrel *p, std::string &name)
{
    ParentName &parentName = lastParentName();
    const Ketrel *program = kt_internal::programObject();
    if (const std::string *above = keptNameAbove(p)) {
        name += *above;
        if (p->named) {
            name += '.';
            name += p->ownName();
        }
        return;
    }
    const std::size_t from = name.size();
    RecordChain chain;
    const unsigned stamp = kt_internal::newWalkStamp();
    pKetrel *above = nullptr;   // an ancestor whose cached name starts ours
    for (pKetrel *at = p;;) {
        at->stamp = stamp;
        chain.push_back(at);
        bool lost;
        pKetrel *up = recordAbove(at, lost);
        if (lost) {
            // Without its parent the object hangs below the program
            // object, as any object without a parent does.
            dropLostParent(at);
            up = recordAbove(at, lost);
        }
        if (!up || up->stamp == stamp)
            break;
        if (up->fullname) {
            above = up;
            break;
        }
        at = up;
    }

    // The name starts with the cached name above, else with the own name
    // of the top of the chain; the chain is read from its top down.
    size_t top = chain.size();
    const std::string_view start = above ? above->keptFullName() : std::string_view(chain[top - 1]->ownName());
    if (!above)
        --top;
    size_t length = start.size();
    for (size_t i = top; i-- > 0;)
        if (chain[i]->named)
            length += 1 + chain[i]->ownName().size();
    name.reserve(name.size() + length);
    name += start;
    for (size_t i = top; i-- > 1;) {
        if (chain[i]->named) {
            name += '.';
            name += chain[i]->ownName();
        }
    }
    // Up to here, the name of what lies above p, unless p is the top.
    if (top > 0 || above) {
        parentName.parent = chain.size() > 1 ? chain[1] : above;
        parentName.program = program;
        parentName.renames = renames;
        parentName.name.assign(name, from, std::string::npos);
    } else {
        parentName.parent = nullptr;
    }
    if (top > 0 && p->named) {
        name += '.';
        name += p->ownName();
    }
}

// Builds p's full name into `name`, reusing its room.
void buildFullName(pKetrel *p, std::string &name)
{
    name.clear();
    appendFullName(p, name);
}

}  // namespace

// Only this object's name is cached, so a deep chain costs memory in
// proportion to the names asked for.
char *Ketrel::FullName()
{
    pKetrel *p = ketrel_private;
    if (p->fullname)
        return p->fullname.get();
    // Built in a reused buffer and kept in a block of exactly its length:
    // the cache keeps the name as long as the object has it, so spare room
    // would stay in every object's name.
    static std::string *building = new std::string;
    buildFullName(p, *building);
    p->fullname.reset(new char[building->size() + 1]);
    memcpy(p->fullname.get(), building->c_str(), building->size() + 1);
    return p->fullname.get();
}

const std::string &kt_internal::fullNameNotKept(Ketrel *obj)
{
    pKetrel *p = pKetrel::of(obj);
    static std::string *built = new std::string;
    if (p->fullname)
        built->assign(p->fullname.get());
    else
        buildFullName(p, *built);
    return *built;
}

void kt_internal::setClassHint(Display *d, Window w, Ketrel *obj)
{
    // The property holds the name and the class, each ended by a NUL.
    static std::string *hint = new std::string;
    pKetrel *p = pKetrel::of(obj);
    // Each part ends at its first NUL, as the C strings XSetClassHint reads.
    const char *own = p->named ? p->ownName().c_str() : "";
    const std::size_t ownLength = strlen(own);
    // The gadgets of a group are made one after another below the parent
    // whose full name was built last: their hint is put together from that
    // name in one pass, without building the full name piece by piece.
    const std::string *above = p->fullname ? nullptr : keptNameAbove(p);
    if (above) {
        const std::size_t aboveLength = strlen(above->c_str());
        const bool cut = aboveLength < above->size();
        const std::size_t tail = p->named && !cut ? 1 + ownLength : 0;
        hint->resize(ownLength + 1 + aboveLength + tail + 1);
        char *at = &(*hint)[0];
        memcpy(at, own, ownLength);
        at += ownLength;
        *at++ = '\0';
        memcpy(at, above->data(), aboveLength);
        at += aboveLength;
        if (tail) {
            *at++ = '.';
            memcpy(at, own, ownLength);
            at += ownLength;
        }
        *at = '\0';
    } else {
        hint->assign(own, ownLength);
        hint->push_back('\0');
        const std::size_t classAt = hint->size();
        if (p->fullname)
            hint->append(p->fullname.get());
        else
            appendFullName(p, *hint);
        hint->resize(std::min(hint->size(), hint->find('\0', classAt)));
        hint->push_back('\0');
    }
    XChangeProperty(d, w, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(hint->data()), static_cast<int>(hint->size()));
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
    p->changed = true;
    goodCache = 0;
}

void Ketrel::ParentClass(Ketrel &parent) { ParentClass(&parent); }

Ketrel *Ketrel::ParentClass() { return ketrel_private->parent; }

Ketrel *Ketrel::ParentClassType(const char *type)
{
    for (pKetrel *up = ketrel_private->up(); up; up = up->up())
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
// and reused while the names are the same.
struct ResourceNames {
    // Who the names were last made for, and the count of renames and
    // deletions then: while both are the same, no name can differ.
    const pKetrel *object = nullptr;
    unsigned long long renames = 0;
    const Ketrel *program = nullptr;
    unsigned long long used = 0;    // when the names were last asked for

    std::string fullname;
    kt_internal::ResourceKey full;
    bool hasprogram = false;
    std::string programname;
    TypeRef types;
    std::vector<kt_internal::ResourceKey> typed;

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
    const std::string &fullname = kt_internal::fullNameNotKept(p->owner);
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
        n.full.append(fullname.c_str());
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

// The last answer of noEntryEndsWithAClass, and what it holds for.
struct ClassAnswer {
    const TypeList *types = nullptr;
    unsigned long long serial = 0;      // of the list, made anew at an address
    const Ketrel *program = nullptr;
    unsigned long long programRenames = 0;
    unsigned generation = 0;
    bool none = false;
};
ClassAnswer lastClassAnswer;

// The answer for objects of type list `list` other than the last one told.
__attribute__((noinline)) bool tellClassAnswer(const TypeList *list, Ketrel *program, unsigned generation)
{
    const std::vector<std::string> &types = list->names;
    if (!program || types.empty())
        return false;
    TypeList::ClassEndings &k = const_cast<TypeList *>(list)->endings;
    // The program's name is compared again only after the program object was
    // renamed or replaced.
    const char *programname = nullptr;
    if (k.renames != programRenames || k.program != program) {
        programname = program->Name() ? program->Name() : "";
        if (strcmp(k.programname.c_str(), programname) != 0)
            k.generation = 0;
    }
    if (k.program != program || k.generation != generation) {
        if (!programname)
            programname = program->Name() ? program->Name() : "";
        k.program = program;
        k.programname = programname;
        k.generation = generation;
        const std::string &newest = types.back();
        k.plainNewest = !newest.empty() && newest.find_first_of(".*") == std::string::npos;
        k.none = true;
        for (size_t i = 0; k.none && i < types.size(); i++) {
            kt_internal::ResourceKey typed;
            typed.append(programname);
            typed.append(types[i].c_str());
            k.none = !kt_internal::someEntryEndsWith(typed.nextClass());
        }
    }
    k.renames = programRenames;
    // The full name then ends with the own name, the newest type name,
    // whose class is among the typed ones.
    lastClassAnswer = {list, list->serial, program, programRenames, generation, k.none && k.plainNewest};
    return lastClassAnswer.none;
}

// Whether no entry of the database ends with a class that one of the
// object's names gives its last component (what
// ResourceNames::anEntryEndsWithAClass answers), told without making the
// names: for an object whose own name is its newest type name and plain
// (one component), those classes are the quarks of the type names joined to
// the program's name, which objects of one kind share.  The answer is kept
// per type list and program name for the database's generation;
// false for any other object, which then takes the full way.
__attribute__((noinline)) bool tellNoEntryEndsWithAClass(const pKetrel *p)
{
    if (!p->named)
        return false;
    const TypeList *list = p->types.get();
    if (!p->nameIsType && (list->names.empty() || p->ownName() != list->names.back()))
        return false;
    Ketrel *program = kt_internal::programObject();
    const unsigned generation = kt_internal::resourceGeneration();
    // Objects of one kind are asked for several resources each, one after
    // another: the answer holds for all of them while the list, the
    // program object and its name and the database are the same.
    const ClassAnswer &last = lastClassAnswer;
    if (last.types == list && last.serial == list->serial && last.program == program &&
        last.programRenames == programRenames && last.generation == generation)
        return last.none;
    return tellClassAnswer(list, program, generation);
}

// The common case inline: an object named by its class, asked right after
// another object of its kind (or itself) was, while nothing has changed.
// Every other case takes the whole way above.
inline bool noEntryEndsWithAClass(const pKetrel *p)
{
    const ClassAnswer &last = lastClassAnswer;
    const TypeList *list = p->types.get();
    if (p->nameIsType && last.types == list && last.serial == list->serial &&
        last.program == kt_internal::programObject() && last.programRenames == programRenames &&
        last.generation == kt_internal::resourceGeneration())
        return last.none;
    return tellNoEntryEndsWithAClass(p);
}

}  // namespace

namespace kt_internal {

bool noEntryEndsWithAClassOf(Ketrel *o) { return noEntryEndsWithAClass(pKetrel::of(o)); }

}  // namespace kt_internal

kt_internal::ResourceSet::ResourceSet(std::initializer_list<const char *> list) : names(list)
{
    assert(names.size() <= 64);
    for (const char *name : names)
        quarks.push_back(XrmPermStringToQuark(name));
    every = names.size() == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << names.size()) - 1;
}

// Read once per change of the database, out of line so that the common
// way of the questions below sets up no frame.
__attribute__((noinline)) void kt_internal::ResourceSet::readEndings()
{
    ending = 0;
    for (std::size_t i = 0; i < quarks.size(); i++)
        if (kt_internal::someEntryEndsWith(quarks[i]))
            ending |= std::uint64_t(1) << i;
    generation = kt_internal::resourceGeneration();
}

// GetResource answers a name of one component with null at once on the
// same two conditions.
bool kt_internal::ResourceSet::noneFor(Ketrel *o) { return absentFor(o) == every; }

std::uint64_t kt_internal::ResourceSet::absentFor(Ketrel *o)
{
    if (generation != resourceGeneration())
        readEndings();
    const std::uint64_t absent = every & ~ending;
    return absent && noEntryEndsWithAClass(pKetrel::of(o)) ? absent : 0;
}

char *Ketrel::GetResource(const char *res)
{
    // A resource name of one component that no entry ends with, asked of an
    // object none of whose classes an entry ends with, finds nothing: most
    // queries, answered before the names are made.
    XrmQuark quark = kt_internal::singleComponent(res);
    if (quark && !kt_internal::someEntryEndsWith(quark) && noEntryEndsWithAClass(ketrel_private))
        return nullptr;
    // An entry for every object ("*backingstore") is its answer for them all.
    if (quark && kt_internal::onlyLooseEntryEndsWith(quark) && noEntryEndsWithAClass(ketrel_private))
        return kt_internal::looseEntryValue(quark);
    ResourceNames &names = resourceNamesOf(ketrel_private);
    if (quark && !kt_internal::someEntryEndsWith(quark) && !names.anEntryEndsWithAClass())
        return nullptr;
    // Every name is queried whole, as the joined text would be: what Xrm
    // finds for a name from the entries that match the name without its
    // last component (its search lists) differs where an entry has a '?'
    // or a loose part that matches one component by its name and the next
    // by its class.
    kt_internal::ResourceKey tail;
    if (quark)
        tail.appendComponent(quark);
    else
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

