/* A resource name built piece by piece as Xrm quarks.  Each lookup of an
 * object's resource tries several names that share their start (the
 * object's full name, then the program's name with each of its types);
 * joining them as text and letting Xrm split the text again costs a string
 * and two parses per try.  The key splits each piece once, as Xrm splits a
 * name at '.' and '*', and looks the quarks up directly. */
#ifndef KETREL_CORE_RESOURCE_KEY_H
#define KETREL_CORE_RESOURCE_KEY_H

#include <X11/Xlib.h>
#include <X11/Xresource.h>

class Ketrel;

namespace kt_internal {

// Xrm splits a name or class into a list of at most this many components
// on its own stack, and runs past the end of that list with a longer one.
constexpr int kXrmMaxComponents = 100;

class ResourceKey {
public:
    // Appends `piece` as if joined to the name so far with a '.': the
    // result is the quark list Xrm makes of the joined text (empty
    // components vanish, except an empty last one).
    void append(const char *piece);

    // Appends a key split before, as if its text were joined with a '.'.
    void append(const ResourceKey &tail);

    // Appends one non-empty component, as if joined with a '.'.
    void appendComponent(XrmQuark component);

    // The key as it is now, to come back to with `reset`.
    struct Mark {
        int count;
        bool emptyLast;
        bool tooLong;
    };
    Mark mark() const { return {count, emptyLast, tooLong}; }
    void reset(const Mark &m);

    // The class a component appended to this key is looked up with: the
    // component before it, or "Ketrel" for the first.
    XrmQuark nextClass() const;

private:
    friend char *getResource(const ResourceKey &key);

    // A key leaves room for the "Ketrel" in front of its class list.
    static constexpr int kMaxQuarks = kXrmMaxComponents - 1;

    XrmQuark quarks[kMaxQuarks + 1];
    int count = 0;
    bool emptyLast = true;      // the last piece ended in an empty component
    bool tooLong = false;       // more components than Xrm can take
};

// The quark of a resource name that is one non-empty component, the kind
// whose lookups the entries' endings can answer without a query;
// NULLQUARK for any other text.
XrmQuark singleComponent(const char *res);

// Whether some entry of the database ends with the component `last` (or
// with '?', taken to end like any, which at worst costs a query).  An
// entry can only answer a name whose
// last component, or that component's class, is the entry's last
// component; start-up asks every gadget for some thirty resources that
// the database rarely mentions, and this answers most of them at once.
bool someEntryEndsWith(XrmQuark last);

// Whether the one entry that ends with `last` is "*" and `last` alone (a
// user's "*background: grey"): then that entry answers every name that
// ends with `last` and with no entry ending with one of its classes, and
// looseEntryValue gives its value (in the shared buffer), without the
// name being made.
bool onlyLooseEntryEndsWith(XrmQuark last);
char *looseEntryValue(XrmQuark last);

// Whether no entry of the database ends with a class that the names of
// `o` give a resource of one component; then such a resource is found for
// `o` only through an entry ending with the resource's own name.  False
// also where that cannot be told cheaply.
bool noEntryEndsWithAClassOf(Ketrel *o);

// Counts the changes of the database: what was found in it stays true
// while the count is the same.  Read inline: every resource check of every
// object asks for it.
extern unsigned resourceChanges;
inline unsigned resourceGeneration() { return resourceChanges; }

// getResource for the name `key` and the class "Ketrel." + that name:
// the same value in the same shared buffer, or null.  A key with more
// components than Xrm can look up finds nothing.
char *getResource(const ResourceKey &key);

}  // namespace kt_internal

#endif
