/* Helpers the benchmark programs share: the process's peak memory, serving
 * what the server sent, and a key press handed to the library as if it had
 * come from the server.  Benchmark code only. */
#ifndef KETREL_BENCH_SUPPORT_H
#define KETREL_BENCH_SUPPORT_H

#include <ketrel/ketrel.h>

#include <sys/resource.h>

namespace bench {

// Peak resident memory of this process in kilobytes.
inline long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Waits for the server, then hands every pending event to the library.
inline void drain(Display *d)
{
    XSync(d, False);
    while (XPending(d)) {
        XEvent ev;
        XNextEvent(d, &ev);
        gadget::HandleEvent(&ev);
    }
}

// A press of `sym` in window `w`, dispatched directly.
inline void key(Display *d, Window w, KeySym sym)
{
    XEvent ev = {};
    ev.xkey.type = KeyPress;
    ev.xkey.display = d;
    ev.xkey.window = w;
    ev.xkey.root = DefaultRootWindow(d);
    ev.xkey.same_screen = True;
    ev.xkey.keycode = XKeysymToKeycode(d, sym);
    gadget::HandleEvent(&ev);
}

}  // namespace bench

#endif
