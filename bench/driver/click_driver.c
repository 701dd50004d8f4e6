/* Clicks a program's button through XTest and times each click until the
 * program answers it.  The program (bench/click.cpp, bench/fltk/click.cxx)
 * prints "ready X Y" once its button is drawn and writes one byte for every
 * click that reached the button's identifier or callback.  Prints
 * "click <median us>" and one line per click.  Built by bench/compare.sh
 * only.
 *
 *   click_driver CLICKS program [args...] */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum {
    kAnswerMs = 10000,
    /* Between clicks: the program finishes what follows its answer and
     * waits again, so every click finds it idle. */
    kGapUs = 30000
};

static double nowUs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

/* One byte from fd within the time limit; 1 when it came. */
static int readByte(int fd, char *c)
{
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, kAnswerMs) == 1 && read(fd, c, 1) == 1;
}

/* The "ready X Y" line. */
static int readReady(int fd, int *x, int *y)
{
    char line[128];
    size_t n = 0;
    char c;
    while (n + 1 < sizeof line && readByte(fd, &c) && c != '\n')
        line[n++] = c;
    line[n] = 0;
    return sscanf(line, "ready %d %d", x, y) == 2;
}

static int compare(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: click_driver CLICKS program [args...]\n");
        return 2;
    }
    int clicks = atoi(argv[1]);
    if (clicks < 1)
        return 2;
    int out[2];
    if (pipe(out) != 0)
        return 1;
    pid_t child = fork();
    if (child == 0) {
        /* A group of its own: the program may run under strace, and both
         * end together. */
        setpgid(0, 0);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    setpgid(child, child);
    close(out[1]);

    int status = 1, x, y;
    Display *d = XOpenDisplay(NULL);
    double *times = calloc((size_t)clicks, sizeof *times);
    if (!d || !times || !readReady(out[0], &x, &y)) {
        fprintf(stderr, "click_driver: the program did not get ready\n");
        goto end;
    }
    XTestFakeMotionEvent(d, -1, x, y, 0);
    XSync(d, False);
    /* The first click also brings the pointer's arrival: not timed. */
    for (int i = -1; i < clicks; i++) {
        char c;
        double t0 = nowUs();
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        if (!readByte(out[0], &c)) {
            fprintf(stderr, "click_driver: click %d got no answer\n", i + 1);
            goto end;
        }
        if (i >= 0)
            times[i] = nowUs() - t0;
        usleep(kGapUs);
    }
    qsort(times, (size_t)clicks, sizeof *times, compare);
    printf("click %.1f\n", times[clicks / 2]);
    status = 0;
end:
    kill(-child, SIGTERM);
    waitpid(child, NULL, 0);
    if (d)
        XCloseDisplay(d);
    free(times);
    return status;
}
