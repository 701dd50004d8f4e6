/* The colour-name chooser's search path for the colour database, replaceable
 * inside the library and by its tests. */
#ifndef KETREL_DIALOGS_COLORNAMEGROUP_P_H
#define KETREL_DIALOGS_COLORNAMEGROUP_P_H

// The files tried in turn, the first regular file that opens is read; a
// null-terminated array that must outlive its use, or null for the
// system's places.
void colornamegroup_searchpath(const char *const *paths);

// Each row of the chooser's list "names" carries its entry as the row's
// data: a dlist node whose name is the colour name.

#endif
