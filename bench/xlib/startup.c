/* The floor of the start-up benchmark (bench/startup.cpp): the same window
 * of N labelled push buttons in rows of 10, made with bare Xlib the way the
 * library makes it, with no toolkit around it.  Every button and every row
 * is a window of its own with backing store WhenMapped, the library's event
 * mask and a GC of its own; the children are mapped before the top-level
 * window; each exposure draws the library's raised look (fill, two pairs of
 * light and shadow segments, the outline and the label), the light and
 * shadow lines through shared GCs.  What this program costs is what the
 * window model alone costs the client and the server, so the benchmark can
 * show how much of a difference to FLTK is the toolkit's own.
 * From the start of main until the server has drawn the last button, then
 * exit at once.  Prints "startup N <wall ms> <cpu ms>".  Built by
 * bench/compare.sh only.
 *
 *   xlib_startup N */
#include <X11/Xlib.h>

#include "window_model.h"
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

enum { kPerRow = 10, kPadX = 7, kPadY = 8 };

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static double cpuMs(void)
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct button {
    Window win;
    GC gc;
    int w, h;
    char label[24];
    int drawn;
};

static GC pen(Display *d, Window w, unsigned long pixel)
{
    XGCValues v;
    v.foreground = pixel;
    return XCreateGC(d, w, GCForeground, &v);
}

int main(int argc, char **argv)
{
    const double start = nowMs();
    int total = argc > 1 ? atoi(argv[1]) : 100;
    if (total < 1)
        return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d)
        return 1;
    int screen = DefaultScreen(d);
    XFontStruct *font = XLoadQueryFont(d, "-*-helvetica-medium-r-*-*-10-*-*-*-*-*-*-*");
    if (!font)
        font = XLoadQueryFont(d, "fixed");
    if (!font)
        return 1;
    struct button *buttons = calloc((size_t)total, sizeof *buttons);
    if (!buttons)
        return 1;
    const int h = font->ascent + font->descent + 2 * kPadY;
    const int rows = (total + kPerRow - 1) / kPerRow;
    int width = 0;
    for (int r = 0; r < rows; r++) {
        int w = 0;
        for (int i = r * kPerRow; i < total && i < (r + 1) * kPerRow; i++) {
            snprintf(buttons[i].label, sizeof buttons[i].label, "Button %d", i + 1);
            buttons[i].w = XTextWidth(font, buttons[i].label, (int)strlen(buttons[i].label)) + 2 * kPadX;
            buttons[i].h = h;
            w += buttons[i].w;
        }
        if (w > width)
            width = w;
    }

    Window top = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, (unsigned)width, (unsigned)(rows * h), 1,
                                     BlackPixel(d, screen), WhitePixel(d, screen));
    XSetWindowAttributes a;
    const unsigned long mask = gadgetWindowAttributes(d, &a);
    Window column = XCreateWindow(d, top, 0, 0, (unsigned)width, (unsigned)(rows * h), 0, CopyFromParent,
                                  InputOutput, CopyFromParent, mask, &a);
    XMapWindow(d, column);
    GC light = pen(d, top, 0xffffff), shadow = pen(d, top, 0x505050), light2 = pen(d, top, 0xd0d0d0),
       shadow2 = pen(d, top, 0x787878), face = pen(d, top, 0xb4b4b4);
    XContext context = XUniqueContext();
    Window row = 0;
    for (int i = 0, x = 0; i < total; i++) {
        if (i % kPerRow == 0) {
            row = XCreateWindow(d, column, 0, (i / kPerRow) * h, (unsigned)width, (unsigned)h, 0, CopyFromParent,
                                InputOutput, CopyFromParent, mask, &a);
            XMapWindow(d, row);
            x = 0;
        }
        struct button *b = &buttons[i];
        b->win = XCreateWindow(d, row, x, 0, (unsigned)b->w, (unsigned)b->h, 0, CopyFromParent, InputOutput,
                               CopyFromParent, mask, &a);
        b->gc = XCreateGC(d, b->win, 0, NULL);
        XSetFont(d, b->gc, font->fid);
        XMapWindow(d, b->win);
        XSaveContext(d, b->win, context, (XPointer)b);
        x += b->w;
    }
    XMapWindow(d, top);

    int drawn = 0;
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        XPointer found;
        if (ev.type != Expose || XFindContext(d, ev.xexpose.window, context, &found) != 0)
            continue;
        struct button *b = (struct button *)found;
        XFillRectangle(d, b->win, face, 3, 3, (unsigned)b->w - 6, (unsigned)b->h - 6);
        XSegment outer[2] = {{1, 1, (short)(b->w - 2), 1}, {1, 1, 1, (short)(b->h - 2)}};
        XSegment outer2[2] = {{2, (short)(b->h - 2), (short)(b->w - 2), (short)(b->h - 2)},
                              {(short)(b->w - 2), 2, (short)(b->w - 2), (short)(b->h - 2)}};
        XSegment inner[2] = {{2, 2, (short)(b->w - 3), 2}, {2, 2, 2, (short)(b->h - 3)}};
        XSegment inner2[2] = {{3, (short)(b->h - 3), (short)(b->w - 3), (short)(b->h - 3)},
                              {(short)(b->w - 3), 3, (short)(b->w - 3), (short)(b->h - 3)}};
        XDrawSegments(d, b->win, light, outer, 2);
        XDrawSegments(d, b->win, shadow, outer2, 2);
        XDrawSegments(d, b->win, light2, inner, 2);
        XDrawSegments(d, b->win, shadow2, inner2, 2);
        XDrawString(d, b->win, b->gc, kPadX, kPadY + font->ascent, b->label, (int)strlen(b->label));
        XDrawRectangle(d, b->win, b->gc, 0, 0, (unsigned)b->w - 1, (unsigned)b->h - 1);
        if (!b->drawn) {
            b->drawn = 1;
            if (++drawn == total) {
                XSync(d, False);
                printf("startup %d %.2f %.2f\n", total, nowMs() - start, cpuMs());
                fflush(stdout);
                _exit(0);
            }
        }
    }
}
