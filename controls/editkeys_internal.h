/* Keys that every text entry of the library understands alike: the
 * clipboard keys of Sun keyboards, which send their own keysyms, beside
 * F16, F18 and F20 and the Control keys of each entry's table. */
#ifndef KETREL_CONTROLS_EDITKEYS_INTERNAL_H
#define KETREL_CONTROLS_EDITKEYS_INTERNAL_H

namespace kt_internal {

constexpr unsigned long kSunCopy = 0x1005ff72;
constexpr unsigned long kSunPaste = 0x1005ff74;
constexpr unsigned long kSunCut = 0x1005ff75;

}  // namespace kt_internal

#endif
