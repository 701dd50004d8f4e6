/* Waits until the server has let go of every earlier client's windows: until
 * the root window has no children left (no window manager runs on the
 * benchmarks' private server), or until a deadline.  The scripts run it
 * before each measured program.  The server frees a closed client's windows
 * in its own time, and a program started at once would wait for that: with
 * thousands of windows behind backing store, longer than some of the phases
 * measured.  Without this, each program pays for the teardown of the one
 * that ran before it, and which one that is depends on the order of the runs.
 *
 *   settle [seconds]       the deadline, 10 by default; exits 1 when it passed */
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    double deadline = now() + (argc > 1 ? atof(argv[1]) : 10.0);
    Display *d = XOpenDisplay(NULL);
    if (!d)
        return 2;
    for (;;) {
        Window root_return, parent;
        Window *children = NULL;
        unsigned int n = 0;
        if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n))
            n = 0;
        if (children)
            XFree(children);
        if (n == 0)
            break;
        if (now() > deadline) {
            fprintf(stderr, "settle: %u windows still on the root window\n", n);
            XCloseDisplay(d);
            return 1;
        }
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
    }
    XCloseDisplay(d);
    return 0;
}
