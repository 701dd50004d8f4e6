/* What the object base and the registry offer the other units beyond their
 * public class: resource names told absent at once, the registry asked
 * directly, full names built without being kept, class hints, and the
 * deletion of the objects below another. */
#ifndef KETREL_CORE_OBJECT_INTERNAL_H
#define KETREL_CORE_OBJECT_INTERNAL_H

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class Ketrel;

namespace kt_internal {

// Resource names, each of one component, that the library asks many objects for
// in a row (every gadget's creation, every label), told at once to find
// nothing where no database entry can answer them: then none of them
// needs a lookup, whose answer would be null.  The names' quarks are made
// once, and what the entries end with is read again only when the
// database changes.  Made as a function's static, on first use.
// An entry for one name (a "*backingstore" of the user's) leaves the others
// told apart: each is looked up only where an entry ends with it.
class ResourceSet {
public:
    // At most 64 names, string literals: the set keeps the pointers.
    explicit ResourceSet(std::initializer_list<const char *> names);
    ResourceSet(const ResourceSet &) = delete;
    ResourceSet &operator=(const ResourceSet &) = delete;

    // Whether o's lookup of every name of the set finds nothing, as told
    // without making o's names; false where that cannot be told cheaply.
    bool noneFor(Ketrel *o);

    // The names, in the order given, whose lookup by o finds nothing, as
    // told the same way: bit i for the i-th name.  0 where that cannot be
    // told cheaply.
    std::uint64_t absentFor(Ketrel *o);

    const char *name(int i) const { return names[static_cast<std::size_t>(i)]; }

private:
    void readEndings();

    std::vector<const char *> names;
    std::vector<XrmQuark> quarks;
    unsigned generation = 0;            // of the database, when `ending` was read
    std::uint64_t ending = 0;           // bit i: an entry ends with the i-th name
    std::uint64_t every = 0;            // a bit for each name
};

// Whether `obj` is a registered object right now.  Unlike objectExists this
// always asks the registry, for pointers that may have outlived their object
// across several callbacks.
bool isRegistered(Ketrel *obj);

// The object's full name as FullName gives it, without keeping it in the
// object when it was not kept already: most objects need their full name
// only while they are made (window class hints, resource lookups), and a
// copy kept in every one of them would cost more than building it again.
// The name is good until the next call or the next change of names.
const std::string &fullNameNotKept(Ketrel *obj);

// Sets WM_CLASS on window `w` to the object's name and its full name, as
// XSetClassHint would, built in one reused buffer: a window per gadget
// costs no allocation and no copy of the names for its class hint.
void setClassHint(Display *d, Window w, Ketrel *obj);

// Deletes every object whose chain of parents leads to `root` itself (never
// an object that merely has a name below root's), as a destructor or a Free
// that takes its objects along must: objects not made with new are detached
// instead, and what lies inside them is left to them.
void deleteObjectsBelow(Ketrel *root);

}  // namespace kt_internal

#endif
