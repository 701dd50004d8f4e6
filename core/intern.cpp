/* Internal services of the object core: the current program object and the
 * temporary-file writer used for every file the library writes. */
#include "core/intern.h"

#include "Ketrel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace kt_internal {

void forgetCachedFullNames();   // Ketrel.cpp

namespace {
Ketrel *currentProgram = nullptr;
std::string systemDir = "/usr/lib/X11/Ketrel/";
}

const char *systemDirectory() { return systemDir.c_str(); }

void setSystemDirectory(const char *dir)
{
    systemDir = dir ? dir : "";
    if (systemDir.empty() || systemDir.back() != '/')
        systemDir += '/';
}

Ketrel *programObject() { return currentProgram; }

void setProgramObject(Ketrel *program)
{
    currentProgram = program;
    // Every object without a parent hangs below the program object, so a new
    // (or no) program object changes all of their full names at once.
    forgetCachedFullNames();
}

int printBucketFill(const int *fill, int buckets)
{
    int total = 0, least = fill[0], most = fill[0], empty = 0;
    for (int i = 0; i < buckets; i++)
        printf("%02d ", i);
    printf("\n");
    for (int i = 0; i < buckets; i++) {
        printf("%02d ", fill[i]);
        total += fill[i];
        least = std::min(least, fill[i]);
        most = std::max(most, fill[i]);
        empty += fill[i] == 0;
    }
    printf("\n\n\nTotal items %d, Hash cells %d, Min fill %d, Max fill %d, Free cells %d (%d%%)\n", total,
           buckets, least, most, empty, empty * 100 / buckets);
    return most - least;
}

bool replaceFile(const char *path, const std::function<bool(const char *, FILE *)> &write)
{
    std::string tmp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(&tmp[0]);
    if (fd < 0)
        return false;
    mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    FILE *f = ok ? fdopen(fd, "w") : nullptr;
    if (!f) {
        close(fd);
        unlink(tmp.c_str());
        return false;
    }
    ok = write(tmp.c_str(), f);
    ok = (fflush(f) == 0) && ok;
    ok = !ferror(f) && ok;
    ok = (fclose(f) == 0) && ok;
    if (ok)
        ok = rename(tmp.c_str(), path) == 0;
    if (!ok)
        unlink(tmp.c_str());
    return ok;
}

}  // namespace kt_internal
