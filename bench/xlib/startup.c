/* The floor of the start-up benchmark (bench/startup.cpp): the library's
 * window of N labelled push buttons in rows of 10, made with bare Xlib the
 * way the library makes it, with no toolkit around it.  The same geometry:
 * a button needs its label's width + 14 by the font's height + 10 in the
 * gadget font, a row is as wide as the widest row needs, and each row and
 * the column share their space out evenly (a member that needs more than
 * its share takes what it needs, the others share the rest, the first ones
 * getting the odd pixels), in a top-level window of at least 100 x 60.
 * The same windows: every button, every row and the column is a window of
 * its own with backing store WhenMapped, the library's event mask, its
 * class hint and a GC with its font (the group font for the rows and the
 * column); the children are mapped before the top-level window.  The same
 * drawing: each exposure draws the raised look (the fill, the lit and
 * shaded pairs of two levels and the outline in the row's colour, through
 * one shared GC per colour) and the centred label with the button's GC.
 * What this program costs is what the window model alone costs the client
 * and the server, so the benchmark can show how much of a difference to
 * FLTK is the toolkit's own.
 * From the start of main until the server has drawn the last button, then
 * exit at once.  Prints "startup N <wall ms> <cpu ms>".  With
 * -nobackingstore the windows have no backing store, as the library's with
 * the resource "*backingstore: false".  Built by bench/compare.sh, and by
 * bench/heap.sh also with -DKETREL_OBJECT_MODEL: then it keeps, besides,
 * the objects of the library's model that each button and group needs
 * (object_model.h), so that its memory is the least the model allows.
 *
 *   xlib_startup N [-nobackingstore] */
#include "window_model.h"
#ifdef KETREL_OBJECT_MODEL
#include "object_model.h"
#endif
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

enum { kPerRow = 10, kPadX = 14, kPadY = 10, kMinWidth = 100, kMinHeight = 60 };

static double cpuMs(void)
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct button {
    Window win;
    GC gc;
    int w, h;           // the need first, then the size given
    int textw;
    char label[24];
    int drawn;
#ifdef KETREL_OBJECT_MODEL
    struct buttonRecord *model;
#endif
};

/* `total` shared out among n members that need need[i] each: a member
 * that needs more than an even share takes what it needs, the others
 * share the rest evenly, the first of them one pixel more each until the
 * rest is used up.  The sizes go to size[]. */
static void share(int total, const int *need, int n, int *size)
{
    int *fixed = calloc((size_t)n, sizeof *fixed);
    int left = total, open = n;
    for (int changed = 1; changed && open > 0;) {
        changed = 0;
        for (int i = 0; i < n; i++)
            if (!fixed[i] && need[i] > left / open) {
                fixed[i] = 1;
                left -= need[i];
                open--;
                changed = 1;
                break;
            }
    }
    int extra = open > 0 ? left % open : 0;
    for (int i = 0; i < n; i++) {
        if (fixed[i]) {
            size[i] = need[i];
        } else {
            size[i] = left / open + (extra > 0);
            extra -= extra > 0;
        }
    }
    free(fixed);
}

int main(int argc, char **argv)
{
    const double start = floorNowMs();
    int total = argc > 1 ? atoi(argv[1]) : 100;
    if (total < 1)
        return 2;
    const int backing = !(argc > 2 && strcmp(argv[2], "-nobackingstore") == 0);
    Display *d = floorOpenDisplay("xlib_startup");
    if (!d)
        return 1;
    XFontStruct *font = floorLoadFont(d, "-*-helvetica-medium-r-*-*-11-*-*-*-*-*-*-*");
    XFontStruct *groupFont = floorLoadFont(d, "-*-helvetica-medium-r-*-*-10-*-*-*-*-*-*-*");
    if (!font || !groupFont)
        return 1;
    struct button *buttons = calloc((size_t)total, sizeof *buttons);
    const int rows = (total + kPerRow - 1) / kPerRow;
    int *rowNeed = calloc((size_t)rows, sizeof *rowNeed), *rowHeight = calloc((size_t)rows, sizeof *rowHeight);
    if (!buttons || !rowNeed || !rowHeight)
        return 1;
    const int h = font->ascent + font->descent + kPadY;
#ifdef KETREL_OBJECT_MODEL
    // The objects first, as the application makes them before the window.
    modelTables((size_t)(total + rows + 1));
    struct groupRecord *columnModel = modelGroup(NULL, (unsigned short)rows);
    struct groupRecord **rowModels = calloc((size_t)rows, sizeof *rowModels);
    if (!rowModels)
        return 1;
#endif
    int width = kMinWidth;
    for (int r = 0; r < rows; r++) {
#ifdef KETREL_OBJECT_MODEL
        const int members = total - r * kPerRow < kPerRow ? total - r * kPerRow : kPerRow;
        rowModels[r] = modelGroup(columnModel->object.owner, (unsigned short)members);
        columnModel->members[r] = rowModels[r]->object.owner;
#endif
        for (int i = r * kPerRow; i < total && i < (r + 1) * kPerRow; i++) {
            struct button *b = &buttons[i];
            snprintf(b->label, sizeof b->label, "Button %d", i + 1);
#ifdef KETREL_OBJECT_MODEL
            b->model = modelButton(rowModels[r]->object.owner, b->label);
            rowModels[r]->members[i - r * kPerRow] = b->model->object.owner;
#endif
            b->textw = XTextWidth(font, b->label, (int)strlen(b->label));
            b->w = b->textw + kPadX;
            b->h = h;
            rowNeed[r] += b->w;
        }
        if (rowNeed[r] > width)
            width = rowNeed[r];
        rowHeight[r] = h;
    }
    const int height = rows * h > kMinHeight ? rows * h : kMinHeight;
    share(height, rowHeight, rows, rowHeight);

    Window top = floorTopWindow(d, width, height, 1, WhitePixel(d, DefaultScreen(d)));
    XSetWindowAttributes a;
    unsigned long mask = gadgetWindowAttributes(d, &a);
    if (!backing)
        mask &= ~CWBackingStore;
    GC columnGC, rowGC;
    Window column = floorGadgetWindow(d, top, 0, 0, width, height, mask, &a, "group",
                                      "xlib_startup.startup.group", groupFont->fid, &columnGC);
    XContext context = XUniqueContext();
#ifdef KETREL_OBJECT_MODEL
    // The window table holds every gadget window; the groups' entries go
    // under a context of their own, in the same table of Xlib's.
    XContext groupContext = XUniqueContext();
    modelGadget(&columnModel->gadget, column, groupFont, mask);
    XSaveContext(d, column, groupContext, (XPointer)columnModel);
#endif
    // The shared pens of the raised look, in the library's colours from
    // its grey base: the face (and the outline, in the row's colour), the
    // lit and shaded lines of the outer and the inner level.
    GC face = floorPen(d, top, 0xa0a0a0), shine = floorPen(d, top, 0xffffff),
       shadow = floorPen(d, top, 0x3a3a3a), shine2 = floorPen(d, top, 0xd3d3d3),
       shadow2 = floorPen(d, top, 0x6d6d6d);
    int need[kPerRow], size[kPerRow];
    for (int r = 0, y = 0; r < rows; y += rowHeight[r], r++) {
        Window row = floorGadgetWindow(d, column, 0, y, width, rowHeight[r], mask, &a, "group",
                                       "xlib_startup.startup.group.group", groupFont->fid, &rowGC);
#ifdef KETREL_OBJECT_MODEL
        modelGadget(&rowModels[r]->gadget, row, groupFont, mask);
        XSaveContext(d, row, groupContext, (XPointer)rowModels[r]);
#endif
        const int first = r * kPerRow, n = total - first < kPerRow ? total - first : kPerRow;
        for (int i = 0; i < n; i++)
            need[i] = buttons[first + i].w;
        share(width, need, n, size);
        for (int i = 0, x = 0; i < n; x += size[i], i++) {
            struct button *b = &buttons[first + i];
            b->w = size[i];
            b->h = rowHeight[r];
            b->win = floorGadgetWindow(d, row, x, 0, b->w, b->h, mask, &a, "button",
                                       "xlib_startup.startup.group.group.button", font->fid, &b->gc);
            XSaveContext(d, b->win, context, (XPointer)b);
#ifdef KETREL_OBJECT_MODEL
            modelGadget(&b->model->gadget, b->win, font, mask);
#endif
        }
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
        const short w = (short)b->w, bh = (short)b->h;
        XFillRectangle(d, b->win, face, 3, 3, (unsigned)b->w - 6, (unsigned)b->h - 6);
        XSegment outer[2] = {{1, 1, w - 2, 1}, {1, 1, 1, bh - 2}};
        XSegment outer2[2] = {{2, bh - 2, w - 2, bh - 2}, {w - 2, 2, w - 2, bh - 2}};
        XSegment inner[2] = {{2, 2, w - 3, 2}, {2, 2, 2, bh - 3}};
        XSegment inner2[2] = {{3, bh - 3, w - 3, bh - 3}, {w - 3, 3, w - 3, bh - 3}};
        XDrawSegments(d, b->win, shine, outer, 2);
        XDrawSegments(d, b->win, shadow, outer2, 2);
        XDrawSegments(d, b->win, shine2, inner, 2);
        XDrawSegments(d, b->win, shadow2, inner2, 2);
        XDrawString(d, b->win, b->gc, (b->w - b->textw) / 2,
                    (b->h - font->ascent - font->descent) / 2 + font->ascent, b->label, (int)strlen(b->label));
        XDrawRectangle(d, b->win, face, 0, 0, (unsigned)b->w - 1, (unsigned)b->h - 1);
        if (!b->drawn) {
            b->drawn = 1;
            if (++drawn == total) {
                XSync(d, False);
                printf("startup %d %.2f %.2f\n", total, floorNowMs() - start, cpuMs());
                fflush(stdout);
                _exit(0);
            }
        }
    }
}
