/* The controls' part of the library's start-up. */
#ifndef KETREL_CONTROLS_HOOKS_INTERNAL_H
#define KETREL_CONTROLS_HOOKS_INTERNAL_H

namespace kt_internal {

// Fills the hooks through which the layers below reach the controls
// (button.cpp); the library's start-up calls it (registerLibraryHooks).
void registerControlsHooks();

}  // namespace kt_internal

#endif
