/* X resources and the library's general command-line options: the
 * process's resource databases, the order in which the resource sources are
 * merged when the X session starts, the raw query and store that the
 * per-object lookups of Ketrel build on, and the saving of the resources
 * stored while the program runs. */
#ifndef KETREL_RESOURCE_H
#define KETREL_RESOURCE_H

#include "kt_export.h"

class Xdisplay;

// Set by argvparser, 0 unless the option was given.  (OBJDEBUGMODE, set by
// "-objdebug", lives with the object tree in object.h.)
extern KT_API short BLACKBORDER;   // "-blackborder": gadgets get a black outline
extern KT_API short NOKEY;         // "-nokey": no keyboard-focus border
extern KT_API short doanimlogo;    // "-exportanim": animated logo on remote displays

// Takes "-exportanim", "-blackborder", "-nokey" and "-objdebug" (any case,
// every occurrence) out of the arguments, then calls parseArgv.
KT_API void argvparser(int &argc, char **argv);

// Takes "-xrfile"/"-xrf" <file> (any case; the file is merged at once, so
// these files have the lowest priority) and "-xrm" <resource line> out of
// the arguments.
KT_API void parseArgv(int &argc, char **argv);

// Removes argv[i] by moving the later arguments down one place; the caller
// decrements its count.  argv[argc - 1] becomes null.
KT_API void remarg(int argc, char **argv, int i);

// Repairs a missing HOME or USER (with a warning on `d`) and merges every
// resource source into the query database, lowest priority first: the
// "-xrf" files, the program's fallback resources, the application
// defaults, the library's system file, ~/.Xdefaults, the server's
// resources, $XENVIRONMENT (or ~/.Xdefaults-<host>), the saved run-time
// resources ~/.Xresources_Ketrel and the "-xrm" lines.
KT_API void initResource(Xdisplay *d);

// The value of resource `name` of class `cls` (null: "Ketrel." + name), or
// null.  The text lives in one shared buffer until the next query and is
// cut to 999 characters.
KT_API char *getResource(const char *name, const char *cls);

// Stores a resource line for the rest of the run and for saving.
KT_API void setResource(const char *name, const char *value);

// Writes the run-time resources to HOME/.Xresources_Ketrel when the
// configuration's writerunresource is set.  The library saves them itself
// when the program ends normally (its last application window closed,
// exit() or a return from main, the program object destroyed), once for
// whatever was stored since the last save.
KT_API void writeObjectDatabase();

// Writes the run-time resources to `path`.
KT_API void writeObjectDatabase(const char *path);

#endif
