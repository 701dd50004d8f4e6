/* The library's own logo, made for the program object by the picture unit. */
#ifndef KETREL_GADGET_GFX_XPM_P_H
#define KETREL_GADGET_GFX_XPM_P_H

class KTprogram;
class gfx_object;

namespace kt_internal {

// The library's own logo for the program object's logo tags (gfx_xpm.cpp).
gfx_object *makeLibraryLogo(KTprogram *program);

}  // namespace kt_internal

#endif
