/* What the top-level windows offer other units of the library beyond their
 * public class. */
#ifndef KETREL_CORE_XWINDOWS_INTERNAL_H
#define KETREL_CORE_XWINDOWS_INTERNAL_H

#include <X11/Xlib.h>

#include <string>

class gadget;
class keyclass;
class Xwindows;

namespace kt_internal {

// Clears every window's record of `g` as its key-active gadget; the gadget
// layer calls it when a gadget is destroyed.
void forgetKeyactive(gadget *g);

// A window whose key table is `k` no longer has one; the table is being
// deleted.
void forgetKeyTable(keyclass *k);

// A window that its owner maps itself (XMapRaised) instead of through
// Open: called before the map, it makes the window's pointer, which a window
// never shown only records, and stops taking the window's geometry from its
// own requests.
void windowMapping(Xwindows *w);

// A window its owner moved into another parent: its place on the screen is
// asked of the server again.
void windowReparented(Xwindows *w);

// Another client destroyed w's X window, and every window inside it with
// it.  The window keeps its identifier until Destroy forgets it, but
// nothing more is sent about it: every operation on the X window (Open,
// Close, Destroy, MCursor, geometry, hints, titles) sends no request,
// Position and Size give 0, and geometryToStore gives nothing.
void windowDestroyedElsewhere(Xwindows *w);
// Whether that happened to w's present X window.
bool destroyedElsewhere(Xwindows *w);

// Whether the window is drawn over the others without the window manager
// (OverrideRedirect): a pop-up, which no window manager gives the focus.
bool isOverrideRedirect(Xwindows *w);

// What the windows tell the gadget layer above, which fills it at start-up
// (registerGadgetHooks, gadget_hooks.cpp).  `hidden` runs with a top-level
// window's X window when the window stops being shown (closed or
// destroyed), to forget the window as the one with the keyboard focus;
// unset, nothing runs.
struct WindowHooks {
    void (*hidden)(Window w) = nullptr;
};
WindowHooks setWindowHooks(const WindowHooks &hooks);

// Window alerts.  `alert` shows `message` in a message box over `over`
// with the buttons that `buttons` names (separated by '|') and answers the
// number of the chosen one, from 1.  The message is shown as it is: it is
// no format.  The dialogs layer fills it at start-up (registerDialogsHooks,
// dialogs/hooks.cpp); unset, Alert reports the message as an error and
// answers -1.
struct AlertHooks {
    int (*alert)(Xwindows *over, const char *message, const char *buttons) = nullptr;
};
AlertHooks setAlertHooks(const AlertHooks &hooks);

// The volume of the bell that refuses input (a press on a locked gadget,
// a key that a text field cannot take), for XBell: three quarters below
// the keyboard's base volume.
constexpr int kRefusalBellVolume = -75;

// The geometry string that brings `w` back to its present size and place
// when a window reads it at its next start: the place is the outer corner
// of the window manager's frame (of the window itself while none holds
// it), the point that a position the user gives names.  Negative offsets
// keep their own sign after the '+', so they read back as the same place.
// Empty while `w` has no X window.
std::string geometryToStore(Xwindows *w);

}  // namespace kt_internal

#endif
