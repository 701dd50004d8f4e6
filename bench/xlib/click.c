/* The floor of the click benchmark (bench/click.cpp): one push button in a
 * window, made and answered with bare Xlib the way the library does it.
 * The button is a window with backing store WhenMapped inside a group
 * window; a press draws the pressed look, a release the raised look, and
 * the answer is written after the drawing is flushed, as the library's
 * loop flushes before it returns an identifier.  Once the button is drawn
 * it prints "ready X Y" (the button's middle on the root window), then
 * writes one byte "c" to standard output at every click.  Built by
 * bench/compare.sh only.
 *
 *   xlib_click */
#include "window_model.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kWidth = 60, kHeight = 30 };

static GC light, shadow, light2, shadow2, face, pressedface;

static void look(Display *d, Window w, GC gc, int pressed)
{
    XSegment outer[2] = {{1, 1, kWidth - 2, 1}, {1, 1, 1, kHeight - 2}};
    XSegment outer2[2] = {{2, kHeight - 2, kWidth - 2, kHeight - 2}, {kWidth - 2, 2, kWidth - 2, kHeight - 2}};
    XSegment inner[2] = {{2, 2, kWidth - 3, 2}, {2, 2, 2, kHeight - 3}};
    XSegment inner2[2] = {{3, kHeight - 3, kWidth - 3, kHeight - 3}, {kWidth - 3, 3, kWidth - 3, kHeight - 3}};
    XFillRectangle(d, w, pressed ? pressedface : face, 3, 3, kWidth - 6, kHeight - 6);
    XDrawSegments(d, w, pressed ? shadow : light, outer, 2);
    XDrawSegments(d, w, pressed ? light : shadow, outer2, 2);
    XDrawSegments(d, w, pressed ? shadow2 : light2, inner, 2);
    XDrawSegments(d, w, pressed ? light2 : shadow2, inner2, 2);
    XDrawString(d, w, gc, 15 + pressed, 19 + pressed, "Click", 5);
    XDrawRectangle(d, w, gc, 0, 0, kWidth - 1, kHeight - 1);
}

int main(void)
{
    Display *d = floorOpenDisplay("xlib_click");
    if (!d)
        return 1;
    Window top = floorTopWindow(d, 80, 40, 1, WhitePixel(d, DefaultScreen(d)));
    XSetWindowAttributes a;
    const unsigned long mask = gadgetWindowAttributes(d, &a);
    Window group = XCreateWindow(d, top, 0, 0, 80, 40, 0, CopyFromParent, InputOutput, CopyFromParent, mask, &a);
    Window b = XCreateWindow(d, group, 10, 5, kWidth, kHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                             mask, &a);
    GC gc = XCreateGC(d, b, 0, NULL);
    light = floorPen(d, top, 0xffffff);
    shadow = floorPen(d, top, 0x505050);
    light2 = floorPen(d, top, 0xd0d0d0);
    shadow2 = floorPen(d, top, 0x787878);
    face = floorPen(d, top, 0xb4b4b4);
    pressedface = floorPen(d, top, 0x9a9a9a);
    XMapWindow(d, group);
    XMapWindow(d, b);
    XMapWindow(d, top);
    int shown = 0;
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.xany.window != b)
            continue;
        if (ev.type == Expose) {
            look(d, b, gc, 0);
            if (!shown) {
                shown = 1;
                XSync(d, False);
                Window child;
                int x, y;
                XTranslateCoordinates(d, b, DefaultRootWindow(d), kWidth / 2, kHeight / 2, &x, &y, &child);
                printf("ready %d %d\n", x, y);
                fflush(stdout);
            }
        } else if (ev.type == ButtonPress) {
            look(d, b, gc, 1);
        } else if (ev.type == ButtonRelease) {
            look(d, b, gc, 0);
            XFlush(d);
            if (write(STDOUT_FILENO, "c", 1) != 1)
                return 1;
        }
    }
}
