/* What the library's about box decides and writes, for the tests. */
#ifndef KETREL_DIALOGS_ABOUT_KETREL_P_H
#define KETREL_DIALOGS_ABOUT_KETREL_P_H

#include <string>

class Xwindows;
class menu;

namespace kt_internal {

// The animated logo on a local display (a name shorter than five
// characters, such as ":0.0"), elsewhere only when asked for everywhere.
bool animatedLogoWanted(const char *displayname, bool everywhere);

// The about box's text for the operating system `sysname`.
std::string aboutKetrelText(const char *sysname);

// The help menu's entry for the library: its about box over `window`, with
// the bar as its parent object.
void openLibraryAbout(menu *bar, Xwindows *window);

}  // namespace kt_internal

#endif
