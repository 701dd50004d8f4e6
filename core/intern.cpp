/* Internal services of the object core: the current program object, the
 * temporary-file writer used for every file the library writes, the one
 * safe way to open a file the library reads, and the bounds of the numbers
 * it reads from outside. */
#include "core/bounds_internal.h"
#include "core/diagnostics_internal.h"
#include "core/files_internal.h"
#include "core/resource_internal.h"
#include "core/startup_internal.h"

#include <ketrel/object.h>
#include <ketrel/eprintf.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace kt_internal {

// Weak: the core is also linked without the layers above it (the layer
// checks do), and then there is nothing to register.
void registerLibraryHooks() __attribute__((weak));

}  // namespace kt_internal

void kt_internal::startLibrary()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    if (registerLibraryHooks)
        registerLibraryHooks();
}

namespace kt_internal {

void forgetCachedFullNames();   // object.cpp

Ketrel *currentProgram = nullptr;

namespace {
std::string systemDir = "/usr/lib/X11/Ketrel/";
}

const char *systemDirectory() { return systemDir.c_str(); }

void setSystemDirectory(const char *dir)
{
    systemDir = dir ? dir : "";
    if (systemDir.empty() || systemDir.back() != '/')
        systemDir += '/';
}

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

int openRegularFile(const char *path)
{
    if (!path || !*path)
        return -1;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        warn_printf((std::string("Not a regular file, not read:\n") + path).c_str(), programObject());
        return -1;
    }
    // Reading a regular file never waits anyway; the descriptor goes on as
    // an ordinary blocking one.
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FILE *fopenRegularFile(const char *path)
{
    int fd = openRegularFile(path);
    if (fd < 0)
        return nullptr;
    FILE *f = fdopen(fd, "r");
    if (!f)
        close(fd);
    return f;
}

bool readRegularFile(const char *path, std::string &text)
{
    text.clear();
    int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    char buffer[8192];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            text.clear();
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool readBoundedInt(const char *text, int &value, int lo, int hi)
{
    if (!text)
        return false;
    char *end = nullptr;
    long long v = strtoll(text, &end, 10);   // saturates at its own range
    if (end == text)
        return false;
    value = static_cast<int>(std::min<long long>(std::max<long long>(v, lo), hi));
    return true;
}

int boundedInt(const char *text, int lo, int hi)
{
    int value = std::min(std::max(0, lo), hi);
    readBoundedInt(text, value, lo, hi);
    return value;
}

}  // namespace kt_internal
