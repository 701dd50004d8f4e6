/* The menu layer's part of the library's start-up. */
#ifndef KETREL_MENU_HOOKS_INTERNAL_H
#define KETREL_MENU_HOOKS_INTERNAL_H

namespace kt_internal {

// Fills the hooks through which the layers below reach the menu layer
// (appwindow.cpp); the library's start-up calls it (registerLibraryHooks).
void registerMenuHooks();

}  // namespace kt_internal

#endif
