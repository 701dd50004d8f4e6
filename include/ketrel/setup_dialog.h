/* setup_dialog: the end user's settings dialog.  A non-modal window that
 * shows the end-user configuration record on five cards (fonts, general
 * settings, menus, scroll bars and lists, and a manager of the settings
 * files), loads it from and saves it to the files of a chosen scope, and
 * can hand the edited values to the running program.  Every help menu
 * opens it; one exists per program at a time.  Once started, it deletes
 * itself when its window is closed. */
#ifndef KETREL_SETUP_DIALOG_H
#define KETREL_SETUP_DIALOG_H

#include "kt_export.h"

#include "Xcolors.h"

class psetup_dialog;
class Xwindows;

class KT_API setup_dialog : public Xcolors {
public:
    // While another settings dialog exists, the new one is an inert
    // "setup_dialog_dummy" whose Start shows nothing.
    setup_dialog();
    ~setup_dialog() override;

    // Opens the window near `parent` and returns 1 at once (0 for a dummy).
    // From then on the dialog lives until its window is closed.
    int Start(Xwindows *parent);
    int Start(Xwindows &parent);

private:
    friend class psetup_dialog;
    psetup_dialog *setup_dialog_private;
};

#endif
