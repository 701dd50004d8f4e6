/* The X server's CPU time, and this process's, for the benchmark programs
 * of every side (the library's, the other toolkits' and the bare-Xlib
 * floors), so that each side reads them the same way.  Plain C and POSIX,
 * usable from C++: no toolkit's headers.  Benchmark code only. */
#ifndef KETREL_BENCH_SERVER_CPU_H
#define KETREL_BENCH_SERVER_CPU_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* The CPU time in ms that the X server process named by BENCH_SERVER_PID
 * has used so far; 0 when unknown.  The scheduler's own count, in
 * nanoseconds, when the kernel keeps it; else the user and system time,
 * in clock ticks. */
static inline double benchServerMilliseconds(void)
{
    const char *pid = getenv("BENCH_SERVER_PID");
    if (!pid || !*pid)
        return 0;
    char path[64];
    snprintf(path, sizeof path, "/proc/%s/schedstat", pid);
    FILE *f = fopen(path, "r");
    if (f) {
        unsigned long long ns = 0;
        const int got = fscanf(f, "%llu", &ns);
        fclose(f);
        if (got == 1)
            return (double)ns / 1e6;
    }
    snprintf(path, sizeof path, "/proc/%s/stat", pid);
    f = fopen(path, "r");
    if (!f)
        return 0;
    char line[1024];
    const int read = fgets(line, sizeof line, f) != NULL;
    fclose(f);
    const char *after = read ? strrchr(line, ')') : NULL;
    unsigned long user = 0, system = 0;
    /* Fields 14 and 15 (utime, stime) follow the name's closing parenthesis. */
    if (!after || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return 1000.0 * (double)(user + system) / (double)sysconf(_SC_CLK_TCK);
}

/* The CPU time in ms that this process has used so far. */
static inline double benchProcessMilliseconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

#ifdef __cplusplus
namespace bench {

inline double serverMilliseconds() { return benchServerMilliseconds(); }
inline double processMilliseconds() { return benchProcessMilliseconds(); }

}  // namespace bench
#endif

#endif
