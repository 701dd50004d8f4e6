/* Process-wide services for gadgets and windows: the window table that maps
 * each gadget's X window to its gadget (the event loop's receiver lookup,
 * and creation order for keyboard traversal), the font cache, and window
 * tools (which library window holds an X window, positions, ancestry). */
#ifndef KETREL_WIN_LIST_H
#define KETREL_WIN_LIST_H

#include "kt_export.h"

#include <X11/Xlib.h>

class gadget;
class Xwindows;
class appwindow;
class dlist;

struct KT_API ggs {
    ggs *hashnext = nullptr;    // next record in the same bucket
    ggs **hashback = nullptr;   // the pointer that points at this record
    int bucket = 0;             // win % the table's bucket count (25 or more)
    ggs *listnext = nullptr;    // insertion order
    ggs *listprev = nullptr;
    Window win = 0;
    gadget *gg = nullptr;
};

KT_API void Add(ggs *r);
KT_API void Rem(ggs *r);
KT_API ggs *FindGG(Window w, int unused);
KT_API ggs *NextGG(ggs *r, int unused);
KT_API ggs *nohash_NextGG(ggs *r);
KT_API ggs *nohash_PrevGG(ggs *r);
KT_API int hashtest();

KT_API void fontAdd(const char *name, XFontStruct *font);
KT_API XFontStruct *FindFont(const char *name);
KT_API void FreeFonts(Display *d);

KT_API Xwindows *GetXwindowsOf(Display *d, Window w);
// The same search over the application windows.
KT_API appwindow *GetAppwindowOf(Display *d, Window w);
KT_API Window FindWindowOnServer(Display *d, const char *cls);
KT_API void GetPositionOnWindow(Display *d, Window w, Window other, int &x, int &y);
KT_API void GetPositionOnRoot(Display *d, Window w, int &x, int &y);
KT_API Window GetParentWindow(Display *d, Window w);
KT_API int IsParentWindow(Display *d, Window w, Window p);
KT_API void DisplaySize(Display *d, int &w, int &h);
KT_API void WMPosition(Display *d, Window w, int &x, int &y);
KT_API void WMPositionTranslate(Display *d, Window w, int &x, int &y);

// Every created application window in creation order; the nodes' data
// pointers are the windows.
KT_API dlist &allapps();

#endif
