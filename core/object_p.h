/* The private part of every object, shared by the object core
 * (object.cpp: names, parents, full names, resources) and the registry
 * (registry.cpp: the list of objects, the name table, the live addresses,
 * lookups and deletions by name, the class view). */
#ifndef KETREL_CORE_OBJECT_P_H
#define KETREL_CORE_OBJECT_P_H

#include <ketrel/object.h>

#include "core/pool_internal.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class pKetrel;
class TypeRef;

// The type names of an object, oldest first.  Objects of one class record
// the same names in the same order, so each list is kept once and shared
// by every object that has it; a list knows the lists one name longer
// that are in use, and leaves its shorter list's index when the last
// object holding it lets go.  Objects are made and deleted on the
// application's thread only: a plain count of holders does, kept in the
// list, so that an object holds its list by one pointer.
class TypeList {
public:
    static TypeRef empty();

    TypeRef extended(const std::string &name);

    // The list asked for last by extended, when its newest name is `name`.
    TypeList *recentNamed(const char *name) const
    {
        if (!recent)
            return nullptr;
        // Compared in place, terminator included, by the C library's
        // comparison: this runs at every constructor of every object, and
        // the comparison stops at the end of the shorter string.
        const std::string &newest = recent->names.back();
        return strncmp(newest.c_str(), name, newest.size() + 1) == 0 ? recent : nullptr;
    }

    // The list one name longer whose newest name is `name`, when one is in
    // use: its names are clean already.  It becomes the recent one.
    TypeList *extensionNamed(const char *name)
    {
        auto at = longer.find(name);
        if (at == longer.end())
            return nullptr;
        recent = at->second;
        return recent;
    }

    // The name table's bucket of the newest name, made once per list.
    int newestBucket()
    {
        if (bucket < 0)
            bucket = calcHash(names.back().c_str());
        return bucket;
    }

    std::vector<std::string> names;
    unsigned long long serial = 0;      // tells lists made at one address apart

    // Whether no resource entry ends with a class that these type names
    // give under the program's name, as last told: kept here, with the
    // program and the database generation it holds for, so that every
    // object of one class shares one answer and no two classes evict each
    // other's.
    struct ClassEndings {
        const Ketrel *program = nullptr;
        std::string programname;
        unsigned long long renames = 0;     // the program's renames when its name was last compared
        unsigned generation = 0;    // 0: never told
        bool plainNewest = false;   // the newest type name is one component
        bool none = false;
    } endings;

private:
    friend class TypeRef;
    TypeList() = default;

    // The last holder let go of t: it leaves its shorter list's index, and
    // that list goes as well when t was its last holder.
    static void drop(TypeList *t)
    {
        while (t) {
            TypeList *shorter = t->shorter;
            if (shorter->recent == t)
                shorter->recent = nullptr;
            shorter->longer.erase(t->names.back());
            delete t;
            t = --shorter->refs == 0 ? shorter : nullptr;
        }
    }

    unsigned long refs = 0;         // holders: objects, answers kept, longer lists
    TypeList *shorter = nullptr;    // held; null for the empty list only
    std::unordered_map<std::string, TypeList *> longer;
    TypeList *recent = nullptr;     // among `longer`
    int bucket = -1;
};

// A holding of a type list.
class TypeRef {
public:
    TypeRef() = default;
    explicit TypeRef(TypeList *t) : list(t)
    {
        if (list)
            list->refs++;
    }
    TypeRef(const TypeRef &o) : TypeRef(o.list) {}
    TypeRef(TypeRef &&o) noexcept : list(o.list) { o.list = nullptr; }
    TypeRef &operator=(TypeRef o) noexcept
    {
        std::swap(list, o.list);
        return *this;
    }
    ~TypeRef()
    {
        if (list && --list->refs == 0)
            TypeList::drop(list);
    }

    TypeList *operator->() const { return list; }
    TypeList *get() const { return list; }
    bool operator==(const TypeRef &o) const { return list == o.list; }
    bool operator!=(const TypeRef &o) const { return list != o.list; }

private:
    TypeList *list = nullptr;
};

inline TypeRef TypeList::empty()
{
    // Held for good by the process.
    static TypeList *none = [] {
        TypeList *t = new TypeList;
        t->refs = 1;
        return t;
    }();
    return TypeRef(none);
}

inline TypeRef TypeList::extended(const std::string &name)
{
    // Objects are made one class after another, so the list asked for
    // last is most often asked for again.
    if (recent && recent->names.back() == name)
        return TypeRef(recent);
    auto at = longer.find(name);
    if (at != longer.end()) {
        recent = at->second;
        return TypeRef(at->second);
    }
    // What may throw comes first, while the new list is nobody's.
    std::unique_ptr<TypeList> fresh(new TypeList);
    fresh->names = names;
    fresh->names.push_back(name);
    longer.emplace(name, fresh.get());
    TypeList *next = fresh.release();
    static unsigned long long made = 0;
    next->serial = ++made;
    next->shorter = this;
    refs++;
    recent = next;
    return TypeRef(next);
}

class pKetrel : public kt_internal::pooled<pKetrel> {
public:
    static constexpr unsigned kSerialBits = 26;
    static constexpr unsigned kStampBits = 24;

    explicit pKetrel(Ketrel *o)
        : owner(o), serial(0), changed(false), checkresult(false), heap(false), named(false),
          nameIsType(false), parentGone(false), stamp(0), namebucket(-1)
    {
    }

    // Every object has this part: the pointers first and the small fields
    // packed after them, so that no padding makes the part a slot larger.
    Ketrel *owner;
    // The registry's links: every object in creation order, and the named
    // objects of one bucket of the name table.
    pKetrel *nextobject = nullptr, *prevobject = nullptr;
    pKetrel *nextnamed = nullptr, *prevnamed = nullptr;
    // The own name, unless `nameIsType`: then the name is the newest type
    // name and `name` is stale (see ownName).  Most objects are named by
    // their class only and never asked for a name of their own: a pointer
    // until one is.
    std::unique_ptr<std::string> name;
    // The full name once asked for, null until then and after a change: a
    // block exactly as long as the name, so that the many objects never
    // asked carry a pointer only.
    std::unique_ptr<char[]> fullname;
    TypeRef types = TypeList::empty();   // at most ten

    // The parent as it was given, which may outlive its object until the
    // next change check notices; while `parentGone` is clear it is a
    // registered object and this object is among its children (see up()).
    Ketrel *parent = nullptr;
    pKetrel *firstchild = nullptr;
    pKetrel *nextsibling = nullptr;
    pKetrel *prevsibling = nullptr;

    // The small fields share two words.  Creation order among the
    // registered objects, renumbered from 1 in creation order when the
    // numbers run out (registry.cpp).
    std::uint32_t serial : kSerialBits;
    bool changed : 1;           // name or parent changed since the last check
    bool checkresult : 1;
    bool heap : 1;              // made by the class's operator new
    bool named : 1;
    // Set by a rename to the name that the class's type list has last
    // gone on with, which every constructor makes and the next one of a
    // derived class replaces at once: such a rename copies no string and
    // leaves the object in the name table's list of unsorted names.
    bool nameIsType : 1;
    // The parent is not (or no longer) a registered object.
    bool parentGone : 1;

    // Stamp of the last walk up the tree or change check that passed here:
    // a walk that meets its own stamp has gone round a loop and stops, and
    // a check that meets its own has its result in `checkresult`.  Walks
    // and checks never run inside one another, so one counter numbers both
    // (kt_internal::newWalkStamp).
    std::uint32_t stamp : kStampBits;
    std::int32_t namebucket : 8;    // -1, a bucket, or the unsorted list

    // The parent's record while it is registered: the children of an
    // object are those whose up() it is.
    pKetrel *up() const { return parent && !parentGone ? of(parent) : nullptr; }

    // The private part of any object (pKetrel is the root class's friend).
    static pKetrel *of(Ketrel *o) { return o->ketrel_private; }

    // The own name (valid while `named`).
    const std::string &ownName() const
    {
        static const std::string none;
        return nameIsType ? types->names.back() : name ? *name : none;
    }

    // The own name's characters, null without one of its own.
    char *nameChars() const { return name ? &(*name)[0] : nullptr; }

    // Makes `name` hold the own name, for a caller that needs it writable.
    void settleName()
    {
        if (nameIsType) {
            setName(types->names.back().c_str());
            nameIsType = false;
        }
    }

    // The own name becomes a copy of `text`, which may point into it.
    void setName(const char *text)
    {
        if (name && !(std::less_equal<const char *>()(name->data(), text) &&
                      std::less_equal<const char *>()(text, name->data() + name->size())))
            *name = text;
        else
            name = std::make_unique<std::string>(text);
    }

    // Drops the cached full name; counted as a rename.
    void dropFullName();

    // The cached full name; empty while there is none.
    std::string_view keptFullName() const
    {
        return fullname ? std::string_view(fullname.get()) : std::string_view();
    }
};

// Every object carries one: a pointer more takes a larger slot.
static_assert(sizeof(pKetrel) <= 104, "the object's private part has grown");

namespace kt_internal {

// The registry (registry.cpp).  An object is registered from its root
// constructor to its destructor.
void registerObject(pKetrel *p);
void unregisterObject(pKetrel *p);
// The record of a registered object, else null (a stale pointer is never
// dereferenced).
pKetrel *liveRecord(Ketrel *obj);
// The oldest and the newest registered object, null while there is none;
// the others follow through nextobject and prevobject.
pKetrel *firstObject();
pKetrel *lastObject();
// Enters a named object in the name table, or takes it out.
void enterName(pKetrel *p);
// The same, for an object whose name's bucket is known.
void enterName(pKetrel *p, int bucket);
void leaveName(pKetrel *p);
// Puts a named object on the list of unsorted names instead, until
// sortNames sorts every one of them into its bucket: before any walk of
// the name table, and any report of an object's bucket.
void enterUnsortedName(pKetrel *p);
void sortNames();

// Full names (object.cpp).  The change check drops the cached names that a
// rename, a new parent or a deleted parent made stale; the rebuild makes
// every name again, for walks that read them all.
void checkFullNames();
void rebuildFullNames();
// A new stamp for a walk over the objects (pKetrel::stamp).
unsigned newWalkStamp();

// For tests: the creation numbers (registry.cpp) and the stamps (object.cpp)
// run out after `left` more.
void runOutOfSerialsAfter(unsigned left);
void runOutOfStampsAfter(unsigned left);

}  // namespace kt_internal

#endif
