/* config: reads and writes files of key=value lines into and out of a
 * caller's table of typed items.  Reading searches the user's home directory
 * and then the library's system directory; writing replaces the user's copy
 * (or, for the superuser, the system copy) without ever losing the old file
 * to a failed write.  The end-user record in ketrel_config.h is built on it. */
#ifndef KETREL_CONFIG_H
#define KETREL_CONFIG_H

#include "kt_export.h"

class Xdisplay;
class pconfig;

// One row of an item table; a table ends with a row whose spec is null.
//
// spec: a type letter (case does not matter), an optional width or word
// list, optional options, then ':' and the key:
//   B:key            int, "true" (any case) reads 1, anything else 0
//   Ea,b,c:key       int, index of the matching word (any case), 0 if none
//   I:key            int, "%d"; text that is no number leaves the value
//   S<width>:key     char[width], at most width-1 characters are kept
//   T<width>:key     as S, but written only when not empty
//   W:key            int, 1 when a line with the key was read
// Options before the ':': "-M C" counter (an I item) and "-M V" vector
// element sharing one key, "-O" written only while elements are pending.
// An S or T item without a width needs an array of at least 800 bytes (the
// longest line read is 799 characters).
struct KT_API configopts {
    const char *spec;
    void *value;
};

class KT_API config {
public:
    // The name selects the files: a name with '/' is a path, "~/file" is
    // HOME/file, any other name is HOME/.name or the system directory's
    // name; "load all Ketrel config" selects the end-user search order.
    explicit config(const char *name);
    virtual ~config();
    config(const config &) = delete;
    config &operator=(const config &) = delete;

    void SetItems(const configopts *table);     // not copied
    void LeaveUnknownLines();
    void SetDisplayConfig(Xdisplay *d);
    void SetDisplayConfig(Xdisplay &d);

    int Read();         // 0 a file was read, 1 none could be opened
    // Both write nothing and return 1, leaving the file as it was, when an
    // item cannot be written as one whole line: an S or T value holding a
    // line feed, or a line (key, '=' and value) longer than 198 characters.
    // None of the other values is saved then either.
    int Write();        // 0 the user's file is written, 1 failure
    int RootWrite();    // 0 the system file is written, 1 failure

private:
    friend class pconfig;
    pconfig *config_private;
};

#endif
