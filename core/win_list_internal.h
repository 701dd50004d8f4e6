/* What the window tools need from the layers above them (the application
 * windows, which live in the menu layer, for GetAppwindowOf), and what
 * they offer the other units beyond their public functions. */
#ifndef KETREL_CORE_WIN_LIST_INTERNAL_H
#define KETREL_CORE_WIN_LIST_INTERNAL_H

#include <X11/Xlib.h>

class appwindow;
struct ggs;

namespace kt_internal {

// `find` answers the application window whose X window is `w`, else the
// one whose X window is an ancestor of `w`, newest first; null when none.
// The menu layer fills it at start-up (registerMenuHooks, appwindow.cpp);
// unset, there are no application windows and GetAppwindowOf finds none.
struct AppwindowHooks {
    appwindow *(*find)(Display *d, Window w) = nullptr;
};
AppwindowHooks setAppwindowHooks(const AppwindowHooks &hooks);

// The attributes of the child of the root that holds `w`: the window
// manager's frame, or `w` itself while no window manager holds it.  False
// when the walk up or the request fails.
bool topLevelAttributes(Display *d, Window w, XWindowAttributes *a);

// The child of the root that holds `w` (`w` itself while it is one); false
// when `w` or an ancestor is gone.
bool topLevelWindow(Display *d, Window w, Window *top);

// Counts the changes of the font cache (fontAdd, FreeFonts): while it
// stays, FindFont answers every name as it did.
unsigned long fontCacheGeneration();

// The font of `name` from the cache, else from the server, without a word
// when there is none (null); a font found is cached under `as` too, so that
// a later request for that name gets it without asking the server.
XFontStruct *loadFontAs(Display *d, const char *name, const char *as);

// Takes a record out of the window table as Rem does, but leaves its
// storage to the caller, who made it: the gadgets keep theirs in slots.
void leaveWindowTable(ggs *r);

}  // namespace kt_internal

#endif
