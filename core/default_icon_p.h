/* The default window icon's XPM data (default_icon_xpm.cpp), kept apart
 * from the window unit that uses it. */
#ifndef KETREL_CORE_DEFAULT_ICON_P_H
#define KETREL_CORE_DEFAULT_ICON_P_H

namespace kt_internal {

// 48 x 47 pixels, 26 colours, one character per pixel.
extern const char *const default_icon[];

}  // namespace kt_internal

#endif
