/* The library's own version. */
#ifndef KETREL_VERSION_H
#define KETREL_VERSION_H

int LibMajor();
int LibMinor();
int LibPatch();
int LibCompile();
char *LibVersion();
char *LibDate();

#endif
