/* What the window tools need from the layers above them (the application
 * windows, which live in the menu layer, for GetAppwindowOf), and what
 * they offer the other units beyond their public functions. */
#ifndef KETREL_CORE_WIN_LIST_P_H
#define KETREL_CORE_WIN_LIST_P_H

#include <X11/Xlib.h>

class appwindow;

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

}  // namespace kt_internal

#endif
