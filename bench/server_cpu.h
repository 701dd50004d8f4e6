/* The X server's CPU time for the benchmark programs of every side (the
 * library's and the other toolkits'), so that each side reads it the same
 * way.  Plain C++ and POSIX: no toolkit's headers.  Benchmark code only. */
#ifndef KETREL_BENCH_SERVER_CPU_H
#define KETREL_BENCH_SERVER_CPU_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

// The CPU time in ms that the X server process named by BENCH_SERVER_PID
// has used so far (its user and system time); 0 when unknown.
inline double serverMilliseconds()
{
    const char *pid = getenv("BENCH_SERVER_PID");
    if (!pid || !*pid)
        return 0;
    char path[64];
    snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return 0;
    char line[1024];
    const bool read = fgets(line, sizeof line, f) != nullptr;
    fclose(f);
    const char *after = read ? strrchr(line, ')') : nullptr;
    unsigned long user = 0, system = 0;
    // Fields 14 and 15 (utime, stime) follow the name's closing parenthesis.
    if (!after || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return 1000.0 * static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace bench

#endif
