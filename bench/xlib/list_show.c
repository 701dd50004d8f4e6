/* The floor of the list benchmark's "show" (bench/list_rows.cpp): the
 * library's three-column list of 400 x 400 pixels shown in a window already
 * on the screen, made with bare Xlib the way the library makes it, with no
 * toolkit around it.  The same windows: the list, its three column fields,
 * the scroll bar and its two arrow buttons, each a window of its own with
 * the library's background, backing store WhenMapped, the event mask the
 * library gives it, its class hint and a GC with the list's font, mapped as
 * they are made.  The same drawing: each exposure draws what the library
 * draws for it, in the same requests: the list's sunken border through
 * shared pens, each field's rows as one fill of the background and the
 * visible rows' texts, the scroll bar's frame, track and knob, and the
 * arrows' raised look and triangles.  The timed part starts before the font
 * is opened, as the library's show does, and ends when the server has drawn
 * every window.  Prints "show <ms> ms <kB> kB <requests> requests <ms> cpu
 * <ms> server" like the benchmark's own lines (the last two: this
 * process's CPU time and the X server's, when BENCH_SERVER_PID names it).  With -nobackingstore the windows have no backing
 * store, as the library's with the resource "*backingstore: false".  Built
 * and run by bench/list_rows.sh.
 *
 *   xlib_list_show ROWS [-nobackingstore] */
#include "window_model.h"

#include "../server_cpu.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

enum { kWindows = 7, kListX = 10, kListY = 10, kListSize = 400, kBar = 20 };

static long peakKilobytes(void)
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

static Window made[kWindows];
static GC gcs[kWindows];
static int count;

static Window gadgetWindow(Display *d, Window parent, int x, int y, int w, int h, unsigned long background,
                           int motion, int backing, const char *name, const char *fullname, Font font)
{
    XSetWindowAttributes a;
    unsigned long mask = gadgetWindowAttributes(d, &a);
    a.background_pixel = background;
    if (motion)
        a.event_mask |= ButtonMotionMask;
    if (!backing)
        mask &= ~CWBackingStore;
    Window win = floorGadgetWindow(d, parent, x, y, w, h, mask, &a, name, fullname, font, &gcs[count]);
    made[count++] = win;
    return win;
}

static void segments(Display *d, Window w, GC gc, short x1, short y1, short x2, short y2, short x3, short y3,
                     short x4, short y4)
{
    XSegment s[2] = {{x1, y1, x2, y2}, {x3, y3, x4, y4}};
    XDrawSegments(d, w, gc, s, 2);
}

int main(int argc, char **argv)
{
    const int rows = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 100000;
    const int backing = !(argc > 2 && strcmp(argv[2], "-nobackingstore") == 0);
    Display *d = floorOpenDisplay("xlib_list_show");
    if (!d)
        return 1;
    const int screen = DefaultScreen(d);
    // The window already on the screen, as the benchmark's.
    Window top = floorTopWindow(d, 420, 420, 0, WhitePixel(d, screen));
    XSelectInput(d, top, ExposureMask | StructureNotifyMask);
    XMapWindow(d, top);
    for (XEvent ev;;) {
        XNextEvent(d, &ev);
        if (ev.type == Expose && ev.xexpose.window == top)
            break;
    }
    // Xlib's paths for what follows are run once, on the window already
    // there, as the library's have been when it made that window: a class
    // hint, a GC, a child window and the kinds of drawing.
    {
        XClassHint hint = {(char *)"Xwindows", (char *)"xlib_list_show.Xwindows"};
        XSetClassHint(d, top, &hint);
        XSetWindowAttributes a;
        a.background_pixel = WhitePixel(d, screen);
        Window child = XCreateWindow(d, top, 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                                     &a);
        GC gc = XCreateGC(d, child, 0, NULL);
        XSetForeground(d, gc, WhitePixel(d, screen));
        XSetBackground(d, gc, WhitePixel(d, screen));
        XFillRectangle(d, top, gc, 0, 0, 1, 1);
        segments(d, top, gc, 0, 0, 0, 0, 0, 0, 0, 0);
        XDrawRectangle(d, top, gc, 0, 0, 1, 1);
        XDrawImageString(d, top, gc, 0, 0, " ", 1);
        XPoint point = {0, 0};
        XFillPolygon(d, top, gc, &point, 1, Nonconvex, CoordModeOrigin);
        XFreeGC(d, gc);
        XDestroyWindow(d, child);
    }
    XSync(d, False);

    const unsigned long first = XNextRequest(d);
    const long kb = peakKilobytes();
    const double start = floorNowMs(), cpu = benchProcessMilliseconds(), server = benchServerMilliseconds();
    XFontStruct *font = floorLoadFont(d, "-*-helvetica-medium-r-*-*-11-*-*-*-*-*-*-*");
    if (!font)
        return 1;
    const int pitch = font->ascent + font->descent;
    const Window list = gadgetWindow(d, top, kListX, kListY, kListSize, kListSize, 0xa0a0a0, 0, backing,
                                     "multilistview", "xlib_list_show.Xwindows.multilistview", font->fid);
    // The fields share the width left of the scroll bar inside the border.
    const int fieldX[3] = {5, 127, 249}, fieldW[3] = {122, 122, 128}, fieldH = kListSize - 8;
    const char *const fieldNames[3] = {"listfield_1", "listfield_2", "listfield_3"};
    const char *const fieldFull[3] = {"xlib_list_show.Xwindows.multilistview.listfield_1",
                                      "xlib_list_show.Xwindows.multilistview.listfield_2",
                                      "xlib_list_show.Xwindows.multilistview.listfield_3"};
    Window fields[3];
    for (int i = 0; i < 3; i++)
        fields[i] = gadgetWindow(d, list, fieldX[i], 4, fieldW[i], fieldH, 0xc2c2c2, 1, backing, fieldNames[i],
                                 fieldFull[i], font->fid);
    const Window bar = gadgetWindow(d, list, kListSize - kBar, 0, kBar, kListSize, 0x7e7e7e, 1, backing,
                                    "scroller", "xlib_list_show.Xwindows.multilistview.scroller", font->fid);
    const Window up = gadgetWindow(d, bar, 2, 2, 16, 15, 0xa0a0a0, 0, backing, "up",
                                   "xlib_list_show.Xwindows.multilistview.scroller.up", font->fid);
    const Window down = gadgetWindow(d, bar, 2, kListSize - 17, 16, 15, 0xa0a0a0, 0, backing, "down",
                                     "xlib_list_show.Xwindows.multilistview.scroller.down", font->fid);

    // The texts of the rows the fields show.
    const int visible = fieldH / pitch < rows ? fieldH / pitch : rows;
    char (*texts)[3][24] = calloc((size_t)visible, sizeof *texts);
    if (!texts)
        return 1;
    for (int r = 0; r < visible; r++) {
        snprintf(texts[r][0], sizeof texts[r][0], "row %d", r + 1);
        snprintf(texts[r][1], sizeof texts[r][1], "%d", (r * 7919) % 100000);
        snprintf(texts[r][2], sizeof texts[r][2], "kind %d", r % 7);
    }

    GC shadow2 = 0, shine2 = 0, shadow = 0, shine = 0, face = 0;
    int drawn[kWindows] = {0}, left = kWindows;
    while (left > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type != Expose)
            continue;
        const Window w = ev.xexpose.window;
        int k = 0;
        while (k < kWindows && made[k] != w)
            k++;
        if (k == kWindows)
            continue;
        GC gc = gcs[k];
        if (!shadow2) {
            // The shared pens of the looks, made at their first use.
            shadow2 = floorPen(d, RootWindow(d, screen), 0x6d6d6d);
            shine2 = floorPen(d, RootWindow(d, screen), 0xd3d3d3);
            shadow = floorPen(d, RootWindow(d, screen), 0x3a3a3a);
            shine = floorPen(d, RootWindow(d, screen), 0xffffff);
            face = floorPen(d, RootWindow(d, screen), 0xa0a0a0);
        }
        if (w == list) {
            const short e = kListSize - kBar, h = kListSize;
            XSetForeground(d, gc, 0xc2c2c2);
            XFillRectangle(d, w, gc, 0, 0, (unsigned)e, (unsigned)h);
            segments(d, w, shadow2, 1, 1, e - 2, 1, 1, 1, 1, h - 2);
            segments(d, w, shine2, 2, h - 2, e - 2, h - 2, e - 2, 2, e - 2, h - 2);
            segments(d, w, shadow, 2, 2, e - 3, 2, 2, 2, 2, h - 3);
            segments(d, w, shine, 3, h - 3, e - 3, h - 3, e - 3, 3, e - 3, h - 3);
            XDrawRectangle(d, w, face, 0, 0, (unsigned)e - 1, (unsigned)h - 1);
        } else if (w == bar) {
            const short b = kBar, h = kListSize;
            segments(d, w, shadow2, 0, 0, b - 1, 0, 0, 0, 0, h - 1);
            segments(d, w, shine2, 1, h - 1, b - 1, h - 1, b - 1, 1, b - 1, h - 1);
            segments(d, w, shadow, 1, 1, b - 2, 1, 1, 1, 1, h - 2);
            segments(d, w, shine, 2, h - 2, b - 2, h - 2, b - 2, 2, b - 2, h - 2);
            XSetForeground(d, gc, 0x7e7e7e);
            XFillRectangle(d, w, gc, 2, 28, 16, 355);
            XSetForeground(d, gc, 0x8f8f8f);
            XFillRectangle(d, w, gc, 2, 17, 15, 10);
            XSetForeground(d, gc, 0xffffff);
            segments(d, w, gc, 2, 17, 2, 27, 2, 17, 17, 17);
            XSetForeground(d, gc, 0xd3d3d3);
            segments(d, w, gc, 3, 18, 3, 26, 3, 18, 16, 18);
            XSetForeground(d, gc, 0x3a3a3a);
            segments(d, w, gc, 17, 17, 17, 27, 2, 27, 17, 27);
            XSetForeground(d, gc, 0x6d6d6d);
            segments(d, w, gc, 16, 18, 16, 26, 3, 26, 16, 26);
        } else if (w == up || w == down) {
            XFillRectangle(d, w, face, 2, 2, 12, 11);
            segments(d, w, shine, 0, 0, 15, 0, 0, 0, 0, 14);
            segments(d, w, shadow, 1, 14, 15, 14, 15, 1, 15, 14);
            segments(d, w, shine2, 1, 1, 14, 1, 1, 1, 1, 13);
            segments(d, w, shadow2, 2, 13, 14, 13, 14, 2, 14, 13);
            XSetLineAttributes(d, gc, 0, LineSolid, CapNotLast, JoinMiter);
            XPoint upward[5] = {{2, 12}, {7, 2}, {12, 12}, {7, 7}, {2, 12}};
            XPoint downward[5] = {{2, 2}, {7, 12}, {12, 2}, {7, 7}, {2, 2}};
            XFillPolygon(d, w, gc, w == up ? upward : downward, 5, Nonconvex, CoordModeOrigin);
        } else {
            int c = 0;
            while (fields[c] != w)
                c++;
            XSetForeground(d, gc, 0xc2c2c2);
            XFillRectangle(d, w, gc, 0, 0, (unsigned)fieldW[c], (unsigned)(visible * pitch));
            XSetForeground(d, gc, BlackPixel(d, screen));
            XSetBackground(d, gc, 0xc2c2c2);
            for (int r = 0; r < visible; r++)
                XDrawImageString(d, w, gc, 0, r * pitch + font->ascent, texts[r][c], (int)strlen(texts[r][c]));
        }
        if (!drawn[k]) {
            drawn[k] = 1;
            left--;
        }
    }
    XSync(d, False);
    printf("%-8s %10.1f ms %10ld kB %10lu requests %8.2f cpu %8.2f server\n", "show", floorNowMs() - start,
           peakKilobytes() - kb, XNextRequest(d) - first, benchProcessMilliseconds() - cpu,
           benchServerMilliseconds() - server);
    free(texts);
    XCloseDisplay(d);
    return 0;
}
