/* The seam through which the drop-shadow tests take the path of a server
 * without the shape extension. */
#ifndef KETREL_MENU_XSHADOW_P_H
#define KETREL_MENU_XSHADOW_P_H

#include <X11/Xlib.h>

namespace kt_internal {

// Replaces the question whether the server can shape windows (null: ask
// the server) and forgets the answer, so the next shadow asks again.
void setShadowShapeQuery(bool (*query)(Display *d));

}  // namespace kt_internal

#endif
