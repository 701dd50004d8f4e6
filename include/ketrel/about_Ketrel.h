/* The library's own about box: its version, the operating system, the build
 * and a short description, with the library's logo, animated when the
 * display is local.  Every help menu's "About Ketrel..." entry opens it. */
#ifndef KETREL_ABOUT_KETREL_H
#define KETREL_ABOUT_KETREL_H

#include "kt_export.h"

class Ketrel;
class Xwindows;

// Shows the box modally over `win`; the box's object is a child of `parent`
// while it is shown.
KT_API void about_Ketrel(Xwindows *win, Ketrel *parent);

#endif
