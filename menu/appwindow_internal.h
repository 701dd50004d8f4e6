/* What the application windows offer beyond their public class: the modal
 * dialogs' share of the blocking and of the close requests, the windows'
 * pointers, the close request a window manager sends. */
#ifndef KETREL_MENU_APPWINDOW_INTERNAL_H
#define KETREL_MENU_APPWINDOW_INTERNAL_H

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

// The size Create gives the window of a content with this minimum size
// and no menu bar: scaled by the percentage InitSize gave, or the size the
// user (or a stored geometry) gave it, never below the minimum.
void windowSizeFor(appwindow *w, int contentwidth, int contentheight, int &width, int &height);

// The largest minimum size of a content (menu bar not counted) for which
// Create, scaling the window by the percentage InitSize gave, makes the
// window no larger than width x height.
void largestContentFor(appwindow *w, int width, int height, int &contentwidth, int &contentheight);

// Every unblocked listed window gets its normal pointer back.
void normalPointerForAll();

// The loop starts (false) or ends (true) a sleep with nothing to tick: the
// busy pointer's count pauses meanwhile (menu/busy_pointer.cpp).
void busyPointerIdle(bool idle);

// A modal dialog runs the application windows' loop until it is answered,
// and that loop also answers the close requests of other windows (a window
// another client destroyed is closed whatever blocks it).  Those are not
// the dialog's to take: it keeps each one it meets and hands them on when
// it returns, and the loop it was opened from (the application's, or an
// outer dialog's) answers AW_CLOSEREQUEST once for each at its next call,
// unless the window was closed meanwhile.  Requests handed on before wait
// while the dialog runs.
class CloseRequestsHandedOn {
public:
    CloseRequestsHandedOn();
    ~CloseRequestsHandedOn();
    CloseRequestsHandedOn(const CloseRequestsHandedOn &) = delete;
    CloseRequestsHandedOn &operator=(const CloseRequestsHandedOn &) = delete;
    // The close request the loop just answered.
    void keep();

private:
    std::vector<appwindow *> windows;
};

// Sends the window the close request a window manager sends
// (WM_DELETE_WINDOW), which an application window turns into its close
// callback or the close result of its next-event operation.
void sendCloseRequest(Xwindows *w);

}  // namespace kt_internal

#endif
