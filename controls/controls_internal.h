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

/* Keys that every text entry of the library understands alike: the
 * clipboard keys of Sun keyboards, which send their own keysyms, beside
 * F16, F18 and F20 and the Control keys of each entry's table. */
#ifndef KETREL_EDITKEYS_P_H
#define KETREL_EDITKEYS_P_H

namespace kt_internal {

constexpr unsigned long kSunCopy = 0x1005ff72;
constexpr unsigned long kSunPaste = 0x1005ff74;
constexpr unsigned long kSunCut = 0x1005ff75;

}  // namespace kt_internal

#endif
