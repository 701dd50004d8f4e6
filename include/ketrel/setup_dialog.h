/* setup_dialog: the end user's settings dialog.  A non-modal window that
 * shows the end-user configuration record on five cards (fonts, general
 * settings, menus, scroll bars and lists, and a manager of the settings
 * files), loads it from and saves it to the files of a chosen scope, and
 * can hand the edited values to the running program.  Every help menu
 * opens it; one exists per program at a time.  Once started, it deletes
 * itself when its window is closed.
 *
 * What the running program sees.  Saving writes the chosen scope's file
 * and changes nothing in the running program, which read its file when it
 * started.  The double-click delay changes at once as its slider moves;
 * every other value reaches the program only through the Setup menu's
 * "Close & use in new windows", which copies them into the live record
 * `defaults` (ketrel_config.h), and no call tells the program.  What is
 * read at each use then changes at once: the help bubbles' delays and
 * font, pop-up menus as they open, the lists' marking keys.  Scroll bars,
 * sliders, inputs and lists take their looks and modes when created.  A
 * gadget keeps the font it has loaded, so the open windows keep their
 * fonts, also when created again, until the next start; gadgets made
 * afterwards and label parts that switch fonts ("{FONT_BIG}") get the new
 * ones.  The base colour changes only at the next start, and so does the
 * choice of bubbles or boxes once a help bubble has been shown.  A base
 * colour longer than the record's 19 characters is saved, and handed on,
 * as the same colour in "#rrggbb" form; one the server cannot parse is cut
 * to 19 characters. */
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
