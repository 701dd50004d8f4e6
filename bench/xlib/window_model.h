/* What the bare-Xlib floor programs (bench/xlib/) share, so that each keeps
 * only what it measures: the clock, the display and the top-level window,
 * the fonts with their fallback, the pens of the looks, and the window the
 * library gives every gadget (the group background, backing store
 * WhenMapped and the event mask a gadget selects, a class hint and a GC
 * with the gadget's font).  Plain C, one translation unit per program. */
#ifndef KETREL_BENCH_XLIB_WINDOW_MODEL_H
#define KETREL_BENCH_XLIB_WINDOW_MODEL_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <time.h>

/* The monotonic clock in milliseconds. */
static inline double floorNowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* The display DISPLAY names; null, after a line on standard error naming
 * `program`, when it cannot be opened. */
static inline Display *floorOpenDisplay(const char *program)
{
    Display *d = XOpenDisplay(NULL);
    if (!d)
        fprintf(stderr, "%s: cannot open the display\n", program);
    return d;
}

/* The top-level window of w x h pixels at the root's origin, with a black
 * border of `border` pixels and the background `background`, not yet
 * mapped. */
static inline Window floorTopWindow(Display *d, int w, int h, unsigned border, unsigned long background)
{
    const int screen = DefaultScreen(d);
    return XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, (unsigned)w, (unsigned)h, border,
                               BlackPixel(d, screen), background);
}

/* The font `name`, or "fixed" where the server has no such font; null when
 * it has neither. */
static inline XFontStruct *floorLoadFont(Display *d, const char *name)
{
    XFontStruct *font = XLoadQueryFont(d, name);
    return font ? font : XLoadQueryFont(d, "fixed");
}

/* A GC that draws in `pixel`: one of the shared pens of the looks. */
static inline GC floorPen(Display *d, Drawable w, unsigned long pixel)
{
    XGCValues v;
    v.foreground = pixel;
    return XCreateGC(d, w, GCForeground, &v);
}

/* The attributes every gadget's window has: fills `a` and returns the
 * value mask for XCreateWindow. */
static inline unsigned long gadgetWindowAttributes(Display *d, XSetWindowAttributes *a)
{
    a->background_pixel = 0xa0a0a0;
    a->border_pixel = BlackPixel(d, DefaultScreen(d));
    a->backing_store = WhenMapped;
    a->event_mask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
                    ExposureMask | StructureNotifyMask;
    return CWBackPixel | CWBorderPixel | CWBackingStore | CWEventMask;
}

/* A gadget's window as the library makes it: the window with the
 * attributes `a` that `mask` names, its class hint, a GC with its font (put
 * in *gc) and mapped at once. */
static inline Window floorGadgetWindow(Display *d, Window parent, int x, int y, int w, int h, unsigned long mask,
                                       XSetWindowAttributes *a, const char *name, const char *fullname, Font font,
                                       GC *gc)
{
    Window win = XCreateWindow(d, parent, x, y, (unsigned)w, (unsigned)h, 0, CopyFromParent, InputOutput,
                               CopyFromParent, mask, a);
    XClassHint hint = {(char *)name, (char *)fullname};
    XSetClassHint(d, win, &hint);
    XGCValues v;
    v.font = font;
    *gc = XCreateGC(d, win, GCFont, &v);
    XMapWindow(d, win);
    return win;
}

#endif
