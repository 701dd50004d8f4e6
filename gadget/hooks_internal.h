/* The gadget layer's part of the library's start-up. */
#ifndef KETREL_GADGET_HOOKS_INTERNAL_H
#define KETREL_GADGET_HOOKS_INTERNAL_H

namespace kt_internal {

// Fills the hooks through which the layer below reaches the gadgets
// (gadget_hooks.cpp); the library's start-up calls it (registerLibraryHooks).
void registerGadgetHooks();

}  // namespace kt_internal

#endif
