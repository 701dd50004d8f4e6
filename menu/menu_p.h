/* What the menu bar's help menu opens: dialogs of the standard-dialog
 * units, reached through these calls so that the bar does not depend on
 * them.  menu.cpp holds stand-ins that open nothing until those units
 * supply the real ones. */
#ifndef KETREL_MENU_MENU_P_H
#define KETREL_MENU_MENU_P_H

class menu;
class Xwindows;

namespace kt_internal {

// The settings dialog over `window`, with the bar as its parent object;
// the settings dialog unit will supply it.
void helpSetupDialog(menu *bar, Xwindows *window);

// The library's about box over `window`; the library about box unit will
// supply it.
void helpAboutLibrary(menu *bar, Xwindows *window);

// The program's about dialog over `window`, with the bar as its parent
// object; the about dialog unit will supply it.
void helpAboutProgram(menu *bar, Xwindows *window);

}  // namespace kt_internal

#endif
