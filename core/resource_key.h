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

namespace kt_internal {

class ResourceKey {
public:
    // Appends `piece` as if joined to the name so far with a '.': the
    // result is the quark list Xrm makes of the joined text (empty
    // components vanish, except an empty last one).
    void append(const char *piece);

    // Appends a key split before, as if its text were joined with a '.'.
    void append(const ResourceKey &tail);

    // The key as it is now, to come back to with `reset`.
    struct Mark {
        int count;
        bool emptyLast;
        bool tooLong;
    };
    Mark mark() const { return {count, emptyLast, tooLong}; }
    void reset(const Mark &m);

private:
    friend char *getResource(const ResourceKey &key);

    // Xrm's own name lists end at this many components; the class list of
    // a query has one more (the "Ketrel" in front).
    static constexpr int kMaxQuarks = 99;

    XrmQuark quarks[kMaxQuarks + 1];
    int count = 0;
    bool emptyLast = true;      // the last piece ended in an empty component
    bool tooLong = false;       // more components than Xrm can take
};

// getResource for the name `key` and the class "Ketrel." + that name:
// the same value in the same shared buffer, or null.  A key with more
// components than Xrm can look up finds nothing.
char *getResource(const ResourceKey &key);

}  // namespace kt_internal

#endif
