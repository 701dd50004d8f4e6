/* Internal to the library, never installed: what the layers above the
 * menus use of them beyond the public classes.  Each part below starts
 * with its own comment.
 *
 * What other units of the menu folder need from the application window
 * unit beyond its public class. */
#ifndef KETREL_MENU_APPWINDOW_P_H
#define KETREL_MENU_APPWINDOW_P_H

#include <vector>

class Xwindows;
class appwindow;

namespace kt_internal {

// A modal dialog's share of the blocking: blockOthers blocks, as
// BlockExcept does, every other listed application window that is not yet
// blocked and answers exactly those; unblockThese unblocks those of them
// that are still listed and blocked.  A dialog opened from another dialog
// thus gives back only what it took, and a window closed meanwhile (which
// unblocked itself) is not touched again.
std::vector<appwindow *> blockOthers(appwindow *self, int n);
void unblockThese(const std::vector<appwindow *> &windows, int n);

// Whether the window is blocked.
bool isBlocked(appwindow *w);

// Every unblocked listed window gets its normal pointer back.
void normalPointerForAll();

// The loop starts (false) or ends (true) a sleep with nothing to tick: the
// busy pointer's count pauses meanwhile (menu/busy_pointer.cpp).
void busyPointerIdle(bool idle);

// Fills the hooks through which the layers below reach the menu layer
// (appwindow.cpp); the library's start-up calls it (registerLibraryHooks).
void registerMenuHooks();

// Sends the window the close request a window manager sends
// (WM_DELETE_WINDOW), which an application window turns into its close
// callback or the close result of its next-event operation.
void sendCloseRequest(Xwindows *w);

}  // namespace kt_internal

#endif

/* What the pop-up window tests observe beyond the X server: the outlines
 * of the zoom animation, which are XOR-drawn and gone again at once. */
#ifndef KETREL_MENU_GPOPUP_P_H
#define KETREL_MENU_GPOPUP_P_H

class gadget;

namespace kt_internal {

// The close button of the title bar is a push button, which the controls
// layer above supplies: it fills these in at start-up
// (registerControlsHooks, button.cpp).  `make` gives a new button showing `label` that is not an
// object made with new (like a member, it is detached, never deleted, when
// objects are deleted by name); `unmake` destroys it.  Unset, pop-up
// windows have no close button.
struct CloseButtonHooks {
    gadget *(*make)(const char *label) = nullptr;
    void (*unmake)(gadget *button) = nullptr;
};
CloseButtonHooks setCloseButtonHooks(const CloseButtonHooks &hooks);

// Called with every zoom outline as it is drawn (the erasing pass too);
// null: no observer.
void setZoomObserver(void (*observer)(int x, int y, int w, int h));

}  // namespace kt_internal

#endif

/* What the menu bar's help menu opens: dialogs of the standard-dialog
 * units in the dialogs layer above, which fill these hooks at start-up
 * (registerDialogsHooks, dialogs/hooks.cpp), so that the bar does not
 * depend on them.  An entry whose hook is unset opens nothing. */
#ifndef KETREL_MENU_MENU_P_H
#define KETREL_MENU_MENU_P_H

class menu;
class Xwindows;

namespace kt_internal {

struct HelpMenuHooks {
    // The settings dialog over `window`, with the bar as its parent object.
    void (*setupDialog)(menu *bar, Xwindows *window) = nullptr;
    // The library's about box over `window`, with the bar as its parent
    // object.
    void (*aboutLibrary)(menu *bar, Xwindows *window) = nullptr;
    // The program's about dialog over `window`, with the bar as its parent
    // object.
    void (*aboutProgram)(menu *bar, Xwindows *window) = nullptr;
};

// Sets the hooks of every help menu of the process; answers those it
// replaces.
HelpMenuHooks setHelpMenuHooks(const HelpMenuHooks &hooks);

}  // namespace kt_internal

#endif
