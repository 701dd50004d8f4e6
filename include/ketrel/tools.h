/* Small utilities shared across the library: shell-style wildcard matching
 * (the directory view's file filter), sleeping in microseconds, the host
 * name, and the library's built-in logo image. */
#ifndef KETREL_TOOLS_H
#define KETREL_TOOLS_H

#include "kt_export.h"

// 1 when `text` matches the wildcard `pattern` ("*", "?", "[a-z]", "[!...]",
// "\\" quotes the next character), else 0.  With `dotspecial` set, a '.' at
// the start of the text is matched only by a literal '.' (hidden files).
KT_API int glob_match(const char *pattern, const char *text, int dotspecial);

// glob_match with the arguments the other way round.
KT_API int glob_string(const char *text, const char *pattern, int dotspecial);

KT_API void go_sleep(int usec);

// The node name of this machine; the text is overwritten by the next call.
KT_API char *kt_gethostname();

// The library logo: XPM data, 48 x 47 pixels, 24 colours, one character
// per pixel.
extern KT_API const char *const Ketrel_logo[];

#endif
