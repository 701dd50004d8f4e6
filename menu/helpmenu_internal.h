/* What the menu bar's help menu opens: dialogs of the standard-dialog
 * units in the dialogs layer above, which fill these hooks at start-up
 * (registerDialogsHooks, dialogs/hooks.cpp), so that the bar does not
 * depend on them.  An entry whose hook is unset opens nothing. */
#ifndef KETREL_MENU_HELPMENU_INTERNAL_H
#define KETREL_MENU_HELPMENU_INTERNAL_H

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
