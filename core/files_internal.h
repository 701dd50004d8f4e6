/* The one safe way to replace a file and to read one that may be
 * something else than a regular file. */
#ifndef KETREL_CORE_FILES_INTERNAL_H
#define KETREL_CORE_FILES_INTERNAL_H

#include <cstdio>
#include <functional>
#include <string>

namespace kt_internal {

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

}  // namespace kt_internal

#endif
