/* Internal view of the built-in graphics for the tests: how many locked
 * overlays share the stipple, which lives only while one of them does. */
#ifndef KETREL_GADGET_GFX_BUILTIN_P_H
#define KETREL_GADGET_GFX_BUILTIN_P_H

namespace kt_internal {

// Live gfx_locked objects.
int lockedObjectCount();

}  // namespace kt_internal

#endif
