/* The library's start-up: the one place where every layer fills the hooks
 * through which the layers below it reach it.  A lower layer may neither
 * include nor call a higher one, so it declares a record of function
 * pointers with a setter, and the higher layer's register function fills
 * it.  This unit sits in the top layer, which may call them all; the core
 * reaches it through a weak reference when the first object is made
 * (startLibrary, core/intern.cpp). */
#include "core/Xwindows_internal.h"
#include "core/startup_internal.h"
#include "gadget/hooks_internal.h"
#include "controls/hooks_internal.h"
#include "dialogs/about_Ketrel_p.h"
#include "dialogs/about_dialog_p.h"
#include "dialogs/easy_dialog_p.h"
#include "dialogs/setup_dialog_p.h"
#include "menu/helpmenu_internal.h"
#include "menu/hooks_internal.h"

namespace {

// What the dialogs supply below them: the message box of window alerts and
// the dialogs of the menu bar's help menu.
void registerDialogsHooks()
{
    kt_internal::AlertHooks alert;
    alert.alert = kt_internal::alertBox;
    kt_internal::setAlertHooks(alert);

    kt_internal::HelpMenuHooks help;
    help.setupDialog = kt_internal::openSetupDialog;
    help.aboutLibrary = kt_internal::openLibraryAbout;
    help.aboutProgram = kt_internal::openProgramAbout;
    kt_internal::setHelpMenuHooks(help);
}

}  // namespace

// Lowest first; the lists and the HTML view fill no hooks.
void kt_internal::registerLibraryHooks()
{
    registerGadgetHooks();
    registerMenuHooks();
    registerControlsHooks();
    registerDialogsHooks();
}
