/* Where resources come from: the directories of system files, the seams
 * through which units built later supply the display string, the base
 * colour, the server's resources and the program's fallback resources,
 * the query database shared with Xlib, and the run-time resources saved
 * when the program ends. */
#ifndef KETREL_CORE_RESOURCE_INTERNAL_H
#define KETREL_CORE_RESOURCE_INTERNAL_H

#include <X11/Xlib.h>

class Ketrel;
class Xdisplay;
class config;
struct defaultstruct;

namespace kt_internal {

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

// Empties the resource databases (the merged one, the run-time stores and
// the command line's) as they are when the process starts, so that a test
// sees nothing an earlier one stored.  No connection may share the merged
// database then.  For tests.
void resetResourcesForTests();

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

// Stores the colour text `name` as the record's base colour.  A text that
// fits the field is stored as given; a longer one that the server of `d`
// parses (a long colour name) is stored as the same colour in "#rrggbb"
// form, at the cost of a round trip; any other is cut to the field.
void storeBaseColor(defaultstruct &record, const char *name, Display *d);

}  // namespace kt_internal

#endif
