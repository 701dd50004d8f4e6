/* X resources: the process's resource databases, the raw query and store
 * that the per-object lookups of Ketrel build on, and the saving of the
 * resources stored while the program runs. */
#ifndef KETREL_RESOURCE_H
#define KETREL_RESOURCE_H

// The value of resource `name` of class `cls` (null: "Ketrel." + name), or
// null.  The text lives in one shared buffer until the next query.
char *getResource(const char *name, const char *cls);

// Stores a resource line for the rest of the run (and for saving).
void setResource(const char *name, const char *value);

// Writes the resources stored while running to `path`.
void writeObjectDatabase(const char *path);

#endif
