/* The root object class and the process-wide object registry: a creation-
 * order list of every object, a name table and an address table of 64
 * buckets each.  Full names are built on demand and cached; a change check
 * before lookups drops the caches that a rename, a new parent or a deleted
 * parent made stale.  X resources are looked up through resource.cpp. */
#include "Ketrel.h"

#include "core/intern.h"
#include "dlist.h"
#include "eprintf.h"
#include "ketrel_config.h"
#include "resource.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

short OBJDEBUGMODE = 0;

namespace {

constexpr int kBuckets = 64;
constexpr int kMaxTypes = 10;
constexpr int kChanged = 1;     // pKetrel::flags: name or parent changed

}  // namespace

// A registry node; the record it belongs to is the object's private part.
struct objnode : node {
    pKetrel *obj = nullptr;
};

class pKetrel {
public:
    explicit pKetrel(Ketrel *o) : owner(o)
    {
        listnode.obj = namenode.obj = addrnode.obj = this;
    }

    Ketrel *owner;
    objnode listnode;           // in allObjects
    objnode namenode;           // in one bucket of the name table
    objnode addrnode;           // in one bucket of the address table
    int namebucket = -1;
    int addrbucket = -1;
    Ketrel *parent = nullptr;
    bool named = false;
    std::string name;
    bool hasfullname = false;
    std::string fullname;
    std::vector<std::string> types;   // at most kMaxTypes, oldest first
    int depth = 0;
    int flags = 0;

    // Result of this object in the change check numbered checkpass, so that
    // every child of a changed parent sees the change, not only the first.
    unsigned checkpass = 0;
    bool checkresult = false;

    // The private part of any object (pKetrel is the root class's friend).
    static pKetrel *of(Ketrel *o) { return o->ketrel_private; }

    void dropFullName()
    {
        hasfullname = false;
        fullname.clear();
    }
};

namespace {

struct Registry {
    dlist allObjects;
    dlist hash[kBuckets];
    dlist hash2[kBuckets];
};

// Exists while at least one object is registered.
Registry *registry = nullptr;
int goodCache = 0;
int objChanged = 0;
unsigned checkPasses = 0;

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

// True when the address designates a registered object (the address table
// is consulted, so a stale pointer is never dereferenced).
bool parentExists(Ketrel *obj)
{
    if (!registry || !obj)
        return false;
    for (node *n = registry->hash2[calcHash2(obj)].head; n->next; n = n->next)
        if (recordOf(n)->owner == obj)
            return true;
    return false;
}

void reportLostParent(pKetrel *p)
{
    if (OBJDEBUGMODE)
        fprintf(stderr, "Parent object not found:\nName: %s\n", p->named ? p->name.c_str() : "");
}

// The parent a full name is built from: the stored one, else the program
// object (for every object but the program object itself).
Ketrel *effectiveParent(pKetrel *p)
{
    if (p->parent)
        return p->parent;
    Ketrel *program = kt_internal::programObject();
    return program != p->owner ? program : nullptr;
}

// The change check of one object: changed itself, or some ancestor of a
// cached full name changed or vanished.
bool checkObject(pKetrel *p)
{
    if (p->checkpass == checkPasses)
        return p->checkresult;
    p->checkpass = checkPasses;
    p->checkresult = false;     // guards against revisiting during the walk

    bool changed = (p->flags & kChanged) != 0;
    Ketrel *up = effectiveParent(p);
    if (p->hasfullname && up) {
        if (parentExists(up)) {
            changed = checkObject(pKetrel::of(up)) || changed;
        } else {
            reportLostParent(p);
            p->parent = nullptr;
            changed = true;
        }
    }
    if (changed)
        p->dropFullName();
    p->flags &= ~kChanged;
    p->checkresult = changed;
    return changed;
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
    registry->allObjects.AddTail(&p->listnode);
    p->addrbucket = calcHash2(p->owner);
    registry->hash2[p->addrbucket].AddTail(&p->addrnode);
    objChanged = 1;
}

void unregisterObject(pKetrel *p)
{
    if (p->addrbucket >= 0)
        registry->hash2[p->addrbucket].Remove(&p->addrnode);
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

}  // namespace

/* ---- construction ---- */

Ketrel::Ketrel() : ketrel_private(nullptr), reserved(nullptr)
{
    ketrel_private = new (std::nothrow) pKetrel(this);
    if (!ketrel_private)
        outOfMemory("Ketrel");
    registerObject(ketrel_private);
}

Ketrel::Ketrel(const char *name) : Ketrel() { Name(name); }

Ketrel::~Ketrel()
{
    unregisterObject(ketrel_private);
    delete ketrel_private;
}

/* ---- names and parents ---- */

void Ketrel::Name(const char *name)
{
    pKetrel *p = ketrel_private;
    if (p->namebucket >= 0) {
        registry->hash[p->namebucket].Remove(&p->namenode);
        p->namebucket = -1;
    }
    p->named = name != nullptr;
    p->name = name ? name : "";
    if (name) {
        TranslateName(&p->name[0]);
        if (p->types.size() < kMaxTypes)
            p->types.push_back(p->name);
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

char *Ketrel::FullName()
{
    pKetrel *p = ketrel_private;
    if (p->hasfullname)
        return &p->fullname[0];

    Ketrel *program = kt_internal::programObject();
    Ketrel *up = effectiveParent(p);
    if (up && (up == program || parentExists(up))) {
        std::string name = up->FullName();
        if (p->named)
            name += "." + p->name;
        p->fullname = name;
        p->depth = pKetrel::of(up)->depth + 1;
    } else {
        if (up) {
            reportLostParent(p);
            p->parent = nullptr;
            p->flags |= kChanged;
        }
        p->fullname = p->name;
        p->depth = 0;
    }
    p->hasfullname = true;
    return &p->fullname[0];
}

void Ketrel::ParentClass(Ketrel *parent)
{
    pKetrel *p = ketrel_private;
    // A cycle would make full names recurse without end: walk up from the
    // new parent the way full names are built and refuse when we come back.
    for (Ketrel *up = parent; up; up = effectiveParent(pKetrel::of(up))) {
        if (up == this) {
            error_printf("This parent would make the object its own ancestor;\n"
                         "the parent is not changed.", this);
            return;
        }
        if (!parentExists(up))
            break;
    }
    p->parent = parent;
    p->dropFullName();
    p->flags |= kChanged;
    goodCache = 0;
}

void Ketrel::ParentClass(Ketrel &parent) { ParentClass(&parent); }

Ketrel *Ketrel::ParentClass() { return ketrel_private->parent; }

Ketrel *Ketrel::ParentClassType(const char *type)
{
    Ketrel *up = ketrel_private->parent;
    while (up && parentExists(up)) {
        if (up->IsClassType(type))
            return up;
        Ketrel *next = pKetrel::of(up)->parent;
        if (next == up)
            break;
        up = next;
    }
    return nullptr;
}

int Ketrel::IsClassType(const char *type)
{
    if (!type)
        return 0;
    for (const std::string &t : ketrel_private->types)
        if (t == type)
            return 1;
    return 0;
}

/* ---- X resources ---- */

char *Ketrel::GetResource(const char *res)
{
    pKetrel *p = ketrel_private;
    std::string key = std::string(FullName()) + "." + res;
    if (char *value = getResource(key.c_str(), nullptr))
        return value;
    if (!kt_internal::programObject())
        return nullptr;
    std::string program = programName();
    for (auto type = p->types.rbegin(); type != p->types.rend(); ++type) {
        key = program + "." + *type + "." + res;
        if (char *value = getResource(key.c_str(), nullptr))
            return value;
    }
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

Ketrel *Ketrel::ScanObjects(const char *prefix, Ketrel *after)
{
    if (!prefix)
        prefix = "";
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
        if (!isInternal(p->fullname) && startsWith(p->fullname, prefix))
            return p->owner;
    }
    return nullptr;
}

Ketrel *FindObject(const char *name)
{
    if (!name || !registry)
        return nullptr;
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

Ketrel *FindObject(const char *base, const char *name)
{
    if (!base)
        base = "";
    if (!name || !registry)
        return nullptr;
    checkFullNames();
    size_t baselen = strlen(base);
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

void DeleteObjectTree(const char *path, int onlybelow)
{
    if (!path)
        path = "";
    if (!registry)
        return;
    checkFullNames();
    rebuildFullNames();
    size_t len = strlen(path);

    // A destructor may delete further objects, so the walk starts again from
    // the first object after every deletion.  Cached names are trusted while
    // walking: a deleted parent's children still carry its name and go too.
    bool restart = true;
    while (restart && registry) {
        restart = false;
        for (node *n = registry->allObjects.head; n->next; n = n->next) {
            pKetrel *p = recordOf(n);
            const std::string &fullname = p->fullname;
            if (isInternal(fullname) || !startsWith(fullname, path))
                continue;
            bool below = fullname.size() > len && fullname[len] == '.';
            bool at = fullname.size() == len && !(onlybelow & 1);
            if (!below && !at)
                continue;
            goodCache = 1;
            if (OBJDEBUGMODE)
                fprintf(stderr, "Delete object %s\n", fullname.c_str());
            delete p->owner;
            restart = true;
            break;
        }
    }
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
            for (const std::string &type : p->types)
                fprintf(f, ">%s", type.c_str());
            if (!p->types.empty())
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
    for (int i = 0; registry && i < kBuckets; i++)
        fill[i] = registry->hash2[i].Count();
    kt_internal::printBucketFill(fill, kBuckets);
    return 0;
}
