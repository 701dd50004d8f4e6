/* What other units of the menu folder need from the application window
 * unit beyond its public class. */
#ifndef KETREL_MENU_APPWINDOW_P_H
#define KETREL_MENU_APPWINDOW_P_H

class Xwindows;

namespace kt_internal {

// Sends the window the close request a window manager sends
// (WM_DELETE_WINDOW), which an application window turns into its close
// callback or the close result of its next-event operation.
void sendCloseRequest(Xwindows *w);

}  // namespace kt_internal

#endif
