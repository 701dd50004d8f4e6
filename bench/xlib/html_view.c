/* The floor of the HTML view benchmark (bench/html_view.cpp): the view's
 * window model built with bare Xlib and nothing else.  A content window
 * clips a master window as tall as the band of the document that the
 * boxes' windows stand in (at most 32767 pixels); every link is a window of
 * its own below the master, with a GC, a class hint, the hand cursor and
 * the box windows' event mask, made mapped and unmapped again when it lies
 * outside the band.  "load" makes every window with the content window
 * unmapped, maps it and draws one word in each exposed window; "end" moves
 * the band to the document's end the way the view does when the End key
 * leaves it: the content window unmapped, the old band's link windows
 * unmapped, the new band's mapped, the master moved, the content mapped,
 * and the exposures drawn; "close" frees every window's GC and destroys
 * the content window, which takes every window inside it along in one
 * request, and waits until the server has done it.  No parsing and no
 * layout: the links' places are spread evenly over the document.  What
 * this costs is what the model alone costs client and server.  Prints
 * "load <ms>", "end <ms>" and "close <ms>".
 *
 * Built with -DKETREL_OBJECT_MODEL and the sizes of the library's public
 * objects (bench/xlib/object_model.h), every window also has the objects
 * the library's model keeps for it, in their tightest form: made with the
 * window at load, freed with it at close.  That is the floor of the
 * model itself, objects and all.
 *
 *   xlib_html_view [LINKS [DOCUMENT_HEIGHT]]     6601 and 450000 by default */
#include "window_model.h"
#ifdef KETREL_OBJECT_MODEL
#include "object_model.h"
#endif

#include <X11/cursorfont.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Under callgrind each phase is dumped as a part of its own, as
 * bench/html_view.cpp dumps the library's ("before" names what ran
 * between two phases). */
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PHASE_DUMP(name) CALLGRIND_DUMP_STATS_AT(name)
#else
#define PHASE_DUMP(name) ((void)(name))
#endif

enum { kWidth = 616, kHeight = 476, kBand = 16384, kLinkWidth = 150, kLinkHeight = 17 };

static Display *d;
static Window top, content, master;
static Window *links;
static GC *gcs;
static GC masterGc;
static int count, height;
static XFontStruct *font;
static XContext linkContext;
#ifdef KETREL_OBJECT_MODEL
static struct gadgetObject **linkObjects, *contentObject, *masterObject;
#endif

static int linkY(int i) { return (int)((long)i * (height - kLinkHeight) / count); }

static int inBand(int i, int from) { return linkY(i) + kLinkHeight > from && linkY(i) < from + kBand; }

/* Serves exposures until the server has sent all there are, drawing a word
 * in each exposed window. */
static void drawExposed(void)
{
    XSync(d, False);
    while (XPending(d)) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type != Expose)
            continue;
        if (ev.xexpose.window == master) {
            XClearArea(d, master, ev.xexpose.x, ev.xexpose.y, ev.xexpose.width, ev.xexpose.height, False);
            XDrawString(d, master, masterGc, ev.xexpose.x, ev.xexpose.y + font->ascent, "paragraph text", 14);
        } else {
            XPointer at = NULL;
            if (XFindContext(d, ev.xexpose.window, linkContext, &at) == 0) {
                const int i = (int)(intptr_t)at - 1;
                XDrawString(d, links[i], gcs[i], 0, font->ascent, "link text", 9);
            }
        }
        if (!XPending(d))
            XSync(d, False);
    }
}

static void place(int from)
{
    XMoveWindow(d, master, 0, kHeight - kBand);
    for (int i = 0; i < count; i++) {
        if (inBand(i, from)) {
            XMoveWindow(d, links[i], 10, linkY(i) - from);
            XMapWindow(d, links[i]);
        } else {
            XUnmapWindow(d, links[i]);
        }
    }
}

int main(int argc, char **argv)
{
    count = argc > 1 ? atoi(argv[1]) : 6601;
    height = argc > 2 ? atoi(argv[2]) : 450000;
    if (count <= 0 || height <= kBand) {
        fprintf(stderr, "xlib_html_view: bad arguments\n");
        return 1;
    }
    d = floorOpenDisplay("xlib_html_view");
    if (!d)
        return 1;
    font = floorLoadFont(d, "-*-times-medium-r-*-*-*-120-*-*-*-*-*-*");
    top = floorTopWindow(d, 660, 520, 0, 0xcccccc);
    XSelectInput(d, top, ExposureMask);
    XMapWindow(d, top);
    XSync(d, False);
    links = calloc((size_t)count, sizeof *links);
    gcs = calloc((size_t)count, sizeof *gcs);
    Cursor hand = XCreateFontCursor(d, XC_hand2);
    linkContext = XUniqueContext();
    XGCValues values;
    values.font = font->fid;

    PHASE_DUMP("before");
    double start = floorNowMs();
    XSetWindowAttributes a;
    a.background_pixel = 0xcccccc;
    a.border_pixel = 0;
    a.event_mask = ExposureMask;
    content = XCreateWindow(d, top, 14, 14, kWidth, kHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWBorderPixel | CWEventMask, &a);
    master = XCreateWindow(d, content, 0, 0, kWidth, kBand, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWBorderPixel | CWEventMask, &a);
    masterGc = XCreateGC(d, master, GCFont, &values);
#ifdef KETREL_OBJECT_MODEL
    modelTables((size_t)count + 2);
    linkObjects = calloc((size_t)count, sizeof *linkObjects);
    contentObject = modelNewGadget(NULL, "gadget", content, font, a.event_mask);
    masterObject = modelNewGadget(contentObject->object.owner, "html", master, font, a.event_mask);
#endif
    XMapWindow(d, master);
    a.background_pixel = 0xff0000;
    a.event_mask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
                   ExposureMask | ButtonMotionMask;
    a.cursor = hand;
    for (int i = 0; i < count; i++) {
        links[i] = XCreateWindow(d, master, 10, linkY(i), kLinkWidth, kLinkHeight, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask | CWCursor, &a);
        XClassHint hint = {"html", "bench.html"};
        XSetClassHint(d, links[i], &hint);
        gcs[i] = XCreateGC(d, links[i], GCFont, &values);
        XSaveContext(d, links[i], linkContext, (XPointer)(intptr_t)(i + 1));
#ifdef KETREL_OBJECT_MODEL
        linkObjects[i] = modelNewGadget(masterObject->object.owner, "html", links[i], font, a.event_mask);
        linkObjects[i]->shows = &links[i];
#endif
        XMapWindow(d, links[i]);
        if (!inBand(i, 0))
            XUnmapWindow(d, links[i]);
    }
    XMapWindow(d, content);
    drawExposed();
    PHASE_DUMP("load");
    printf("load %10.1f\n", floorNowMs() - start);

    PHASE_DUMP("before");
    start = floorNowMs();
    XUnmapWindow(d, content);
    place(height - kBand);
    XMapWindow(d, content);
    drawExposed();
    PHASE_DUMP("end");
    printf("end %10.1f\n", floorNowMs() - start);

    PHASE_DUMP("before");
    start = floorNowMs();
    for (int i = 0; i < count; i++) {
        XDeleteContext(d, links[i], linkContext);
        XFreeGC(d, gcs[i]);
#ifdef KETREL_OBJECT_MODEL
        modelFreeGadget(linkObjects[i]);
#endif
    }
    XFreeGC(d, masterGc);
#ifdef KETREL_OBJECT_MODEL
    modelFreeGadget(masterObject);
    modelFreeGadget(contentObject);
    free(linkObjects);
#endif
    XDestroyWindow(d, content);
    drawExposed();
    PHASE_DUMP("close");
    printf("close %10.1f\n", floorNowMs() - start);
    free(links);
    free(gcs);
    return 0;
}
