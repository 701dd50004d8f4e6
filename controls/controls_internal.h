/* Internal to the library: what the layers above the controls use of them
 * beyond the public classes.  Never installed, never included by
 * applications. */
#ifndef KETREL_CONTROLS_CONTROLS_INTERNAL_H
#define KETREL_CONTROLS_CONTROLS_INTERNAL_H

namespace kt_internal {

// Fills the hooks through which the layers below reach the controls
// (button.cpp); the library's start-up calls it (registerLibraryHooks).
void registerControlsHooks();

}  // namespace kt_internal

#endif
