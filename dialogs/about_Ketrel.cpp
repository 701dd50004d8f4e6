/* about_Ketrel: the library's own about box, a message box (easy_dialog.cpp)
 * with the library's version and build, the operating system, credits and
 * a short description, and the library's logo.  Every help menu reaches it
 * through the hook the menu bar unit offers. */
#include <ketrel/about_Ketrel.h>

#include "dialogs/about_Ketrel_p.h"

#include <ketrel/object.h>
#include <ketrel/Xdisplay.h>
#include <ketrel/Xwindows.h>
#include <ketrel/easy_dialog.h>
#include <ketrel/gfx_xpm.h>
#include <ketrel/menu.h>
#include <ketrel/resource.h>
#include <ketrel/tools.h>
#include <ketrel/version.h>

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

namespace {

// A display name this short names the local machine (":0", ":0.0").
constexpr size_t kLocalDisplayNameMax = 4;

const char kCredits[] =
    "Written by the libketrel authors.\n"
    "Contact: {FONT_FIXED}ketrel@example.org{/FONT}\n";

const char kDescription[] =
    "   Ketrel is a layout library for building font- and\n"
    "context-sensitive graphical user interfaces through\n"
    "a simple class interface.\n"
    "   Every user is free to configure its looks: fonts,\n"
    "colours and behaviour, for all programs or for one,\n"
    "without changing a line of them.\n";

}  // namespace

void kt_internal::openLibraryAbout(menu *bar, Xwindows *window) { about_Ketrel(window, bar); }

bool kt_internal::animatedLogoWanted(const char *displayname, bool everywhere)
{
    return everywhere || strlen(displayname ? displayname : "") <= kLocalDisplayNameMax;
}

std::string kt_internal::aboutKetrelText(const char *sysname)
{
    char heading[256];
    snprintf(heading, sizeof heading, "Ketrel %s (%s Lib %d.%d.%d) - compilation %d (%s) 2.95.2\n", LibVersion(),
             sysname ? sysname : "", LibMajor(), LibMinor(), LibPatch(), LibCompile(), LibDate());
    std::string text = heading;
    text += "\n";
    text += kCredits;
    text += "\n";
    text += kDescription;
    return text;
}

void about_Ketrel(Xwindows *win, Ketrel *parent)
{
    easy_dialog box;
    gfx_xpm logo(Ketrel_logo);
    struct utsname system;
    const char *sysname = uname(&system) == 0 ? system.sysname : "";
    const std::string text = kt_internal::aboutKetrelText(sysname);
    if (parent)
        box.ParentClass(parent);
    box.Text(text.c_str());
    box.Options("Okay");
    if (kt_internal::animatedLogoWanted(box.DisplayName(), doanimlogo != 0))
        box.Logo(LOGO_ANIMATED);
    else
        box.Logo(logo);
    box.Start(win);
}
