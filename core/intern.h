/* The library's internal services shared between units: which object is
 * the current program object, the one safe way to replace a file, the
 * directories of system files, and the seams through which units built
 * later supply the display string, the base colour, the server's resources
 * and the program's fallback resources.  Nothing here is exported from the
 * shared library. */
#ifndef KETREL_CORE_INTERN_H
#define KETREL_CORE_INTERN_H

#include <X11/Xlib.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>

class Ketrel;
class Xdisplay;
class config;
class dlist;
struct node;

namespace kt_internal {

// A node of a list whose position is known, to start a walk from.
struct KnownPosition {
    node *at;               // null: none
    int pos;
};

// The node at position pos of l (null outside 1 .. count), walked to from
// the nearest of the list's ends, its cursor and `known`.
node *nodeAt(dlist &l, int pos, std::initializer_list<KnownPosition> known);

// The position of n, a node of l, found by walking from n to the nearest
// of the list's ends, its cursor and `known`.
int positionOf(dlist &l, node *n, std::initializer_list<KnownPosition> known);

// Nodes passed by the walks that find positions and rows, so that tests
// can tell what a change of a list costs without timing it.
extern unsigned long walkSteps;

// The current program object, or null while there is none.  Full names of
// objects without a parent start at it.
Ketrel *programObject();

// Called by the program object's constructor and destructor.
void setProgramObject(Ketrel *program);

// The library's start-up, run once when the first object is made: every
// layer fills the hooks through which the layers below reach it, lowest
// first (registerLibraryHooks, defined at the top of the library,
// dialogs/hooks.cpp).
void startLibrary();
void registerLibraryHooks();

// Whether `obj` is a registered object right now.  Unlike objectExists this
// always asks the registry, for pointers that may have outlived their object
// across several callbacks.
bool isRegistered(Ketrel *obj);

// The object's full name as FullName gives it, without keeping it in the
// object when it was not kept already: most objects need their full name
// only while they are made (window class hints, resource lookups), and a
// copy kept in every one of them would cost more than building it again.
std::string fullNameNotKept(Ketrel *obj);

// Deletes every object whose chain of parents leads to `root` itself (never
// an object that merely has a name below root's), as a destructor or a Free
// that takes its objects along must: objects not made with new are detached
// instead, and what lies inside them is left to them.
void deleteObjectsBelow(Ketrel *root);

// The directory of the system-wide settings and resource files, with its
// trailing '/' ("/usr/lib/X11/Ketrel/" unless changed).  Tests point it at
// a directory of their own; it is not part of the public interface.
const char *systemDirectory();
void setSystemDirectory(const char *dir);

// The directory of the application defaults files, with its trailing '/'
// ("/usr/lib/X11/app-defaults/" unless changed); tests point it elsewhere.
const char *appDefaultsDirectory();
void setAppDefaultsDirectory(const char *dir);

// The resource string of the server `d` is connected to, or null; the
// display connection will supply it.
const char *serverResources(Xdisplay *d);

// `d` as the object that session warnings name, or null; the display class
// will supply it.
Ketrel *displayObject(Xdisplay *d);

// The program object's fallback resources as a resource string, or null;
// the program object will supply them.
const char *programFallback();

// initResource's merge of every resource source into the query database,
// with the two in-memory sources that other units supply given directly.
void mergeResourceSources(const char *fallback, const char *server);

// Makes the library's query database the one Xlib answers from on the
// connection `d`, before anything can ask Xlib for a default there (the
// cursor library does at every pixmap and cursor made, the first window's
// icon among them).  A connection without a database of its own has Xlib
// read the user's defaults files with a plain blocking open, which a FIFO
// planted under one of those names turns into a hang; the library's merge
// has read those files already, through its regular-file check.  The
// database stays the library's and outlives every connection: take it
// back with unshareResourceDatabase before the connection closes, so that
// closing it can never destroy the database the queries still use.
void shareResourceDatabase(Display *d);
void unshareResourceDatabase(Display *d);

// Prints the fill of a hash table's buckets for the diagnostics: the bucket
// numbers, the count of each, and the totals.  Returns the difference
// between the fullest and the emptiest bucket.
int printBucketFill(const int *fill, int buckets);

// Writes a file through a temporary file created with mkstemp beside it and
// renamed into place, so that a link planted under the final name is
// replaced rather than followed and a failed write leaves the old file.
// `write` gets the temporary file's path and an open stream on it and says
// whether everything was written.  The file gets the mode a plain fopen
// would give it.  Returns true when the file is in place.
bool replaceFile(const char *path, const std::function<bool(const char *tmppath, FILE *f)> &write);

// Opens `path` for reading only when it is a regular file; -1 otherwise.
// The open never waits (a FIFO or a device planted under the name of a
// settings file would otherwise stop the program for good) and the check
// is made on the opened descriptor, so nothing can be swapped in between.
// Something else under the name is skipped with one warning; a missing or
// unreadable file is skipped silently.
int openRegularFile(const char *path);

// The same as a stream, or null.
FILE *fopenRegularFile(const char *path);

// The whole content of the regular file `path` into `text`; false, with
// `text` emptied, when there is no such file or reading it fails.
bool readRegularFile(const char *path, std::string &text);

// The bounds of every integer the library reads from outside the program
// (resources, options, files).  They lie far beyond any screen position or
// size (X coordinates are 16-bit), count, delay or weight, yet the sum of
// a thousand such numbers, or one of them times a thousand, still fits in
// an int, so no later arithmetic on them can overflow.
constexpr int kExternalIntLimit = 1000000;

// The decimal number at the start of `text` (blanks and a sign allowed, as
// strtol reads it), clamped to [lo, hi]; false, with `value` unchanged,
// when `text` does not start with a number.
bool readBoundedInt(const char *text, int &value, int lo = -kExternalIntLimit, int hi = kExternalIntLimit);

// A size, position, count or spacing that an application hands the
// library, bounded as the integers read from outside are: a value at a
// bound behaves as that bound, and nothing computed from a few of them can
// overflow.  A sum that may still exceed an int is done in 64 bits and
// bounded again.
constexpr int boundedArgument(long long v)
{
    return v < -kExternalIntLimit ? -kExternalIntLimit : v > kExternalIntLimit ? kExternalIntLimit : static_cast<int>(v);
}

// Both of a pair (a size or a position) bounded in place.
inline void boundArguments(int &a, int &b)
{
    a = boundedArgument(a);
    b = boundedArgument(b);
}

// As readBoundedInt, but like atoi: a text without a number gives 0 (or
// the bound nearest to it).
int boundedInt(const char *text, int lo = -kExternalIntLimit, int hi = kExternalIntLimit);

// The program ends normally (its last application window closed, the
// program object destroyed, the session ended): writes the run-time
// resources when the configuration asks for it and something was stored
// since the last save.  Needs no X connection, so it is safe after the
// display closed; a failed write keeps the previous file.
void saveRunTimeResources();

// Called when the X session starts: the process saves its run-time
// resources also when it ends through exit() or a return from main.
void saveRunTimeResourcesAtExit();

// The display string of `d` (for example ":0.0") when it has an open
// display, else null.
const char *displayString(Xdisplay *d);

// Makes `color` (an X colour name or #rgb) the base colour of the shared
// palette when the palette exists.
void applyBaseColor(const char *color);

// The display string that `c` appends to the name of the user file it
// writes and uses in the end-user search order (null: none).
void setConfigDisplayString(config *c, const char *display);

// The start-up read of the end-user record for a session on `display`
// (null: no display string known).
void readGlobalConfig(const char *display);

}  // namespace kt_internal

#endif
