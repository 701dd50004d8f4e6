/* about_dialog: the program's own about window, non-modal, opened from the
 * help menu's "About program..." entry.  It shows on tabbed cards what the
 * application told its program object (name, version, rights notice,
 * logo, author or contributors, addresses, the author's words) and offers
 * the library's about box.  At most one is open at a time; it deletes
 * itself, with everything it built, when it is closed. */
#ifndef KETREL_ABOUT_DIALOG_H
#define KETREL_ABOUT_DIALOG_H

#include "kt_export.h"

#include "Xcolors.h"

class Xwindows;
class pabout_dialog;

class KT_API about_dialog : public Xcolors {
public:
    // Make it with new: closing the window deletes the dialog.  While
    // another about dialog exists this one is a dummy, named
    // "about_dialog_dummy", that builds nothing.  The argument is not used.
    explicit about_dialog(int);
    ~about_dialog() override;

    // Builds the window and opens it centred over `parent` (null: wherever
    // the window's resources put it).  1 when it opened.  0 for a dummy,
    // which raises the open dialog instead, and when no window could be
    // made: the caller then deletes the object.
    int Start(Xwindows *parent);
    int Start(Xwindows &parent);

private:
    friend class pabout_dialog;
    pabout_dialog *about_dialog_private;
};

#endif
