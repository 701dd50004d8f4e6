/* Process-wide services for gadgets and windows: the window table that maps
 * each gadget's X window to its gadget (the event loop's receiver lookup,
 * and creation order for keyboard traversal), the font cache, and window
 * tools (which library window holds an X window, positions, ancestry). */
#ifndef KETREL_WIN_LIST_H
#define KETREL_WIN_LIST_H

#include <X11/Xlib.h>

class gadget;
class Xwindows;
class appwindow;
class dlist;

struct ggs {
    ggs *hashnext = nullptr;    // next record in the same bucket
    ggs **hashback = nullptr;   // the pointer that points at this record
    int bucket = 0;             // win % 25
    ggs *listnext = nullptr;    // insertion order
    ggs *listprev = nullptr;
    Window win = 0;
    gadget *gg = nullptr;
};

void Add(ggs *r);
void Rem(ggs *r);
ggs *FindGG(Window w, int unused);
ggs *NextGG(ggs *r, int unused);
ggs *nohash_NextGG(ggs *r);
ggs *nohash_PrevGG(ggs *r);
int hashtest();

void fontAdd(const char *name, XFontStruct *font);
XFontStruct *FindFont(const char *name);
void FreeFonts(Display *d);

Xwindows *GetXwindowsOf(Display *d, Window w);
// Defined by the application-window unit, which owns the list it walks.
appwindow *GetAppwindowOf(Display *d, Window w);
Window FindWindowOnServer(Display *d, const char *cls);
void GetPositionOnWindow(Display *d, Window w, Window other, int &x, int &y);
void GetPositionOnRoot(Display *d, Window w, int &x, int &y);
Window GetParentWindow(Display *d, Window w);
int IsParentWindow(Display *d, Window w, Window p);
void DisplaySize(Display *d, int &w, int &h);
void WMPosition(Display *d, Window w, int &x, int &y);
void WMPositionTranslate(Display *d, Window w, int &x, int &y);

// Every created application window in creation order; the nodes' data
// pointers are the windows.
dlist &allapps();

#endif
