/* The library's own version. */
#ifndef KETREL_VERSION_H
#define KETREL_VERSION_H

#include "kt_export.h"

KT_API int LibMajor();
KT_API int LibMinor();
KT_API int LibPatch();
KT_API int LibCompile();
KT_API char *LibVersion();
KT_API char *LibDate();

#endif
