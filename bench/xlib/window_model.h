/* What the library gives every gadget's window, for the bare-Xlib floor
 * programs (bench/xlib/startup.c, click.c): the group background, backing
 * store WhenMapped and the event mask a gadget selects.  Fills `a` and
 * returns the value mask for XCreateWindow. */
#ifndef KETREL_BENCH_XLIB_WINDOW_MODEL_H
#define KETREL_BENCH_XLIB_WINDOW_MODEL_H

#include <X11/Xlib.h>

static unsigned long gadgetWindowAttributes(Display *d, XSetWindowAttributes *a)
{
    a->background_pixel = 0xa0a0a0;
    a->border_pixel = BlackPixel(d, DefaultScreen(d));
    a->backing_store = WhenMapped;
    a->event_mask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
                    ExposureMask | StructureNotifyMask;
    return CWBackPixel | CWBorderPixel | CWBackingStore | CWEventMask;
}

#endif
