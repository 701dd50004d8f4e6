/* The file dialog's private part, for the file-name input and for the
 * tests, which find its list, inputs and buttons here. */
#ifndef KETREL_DIALOGS_FILE_DIALOG_P_H
#define KETREL_DIALOGS_FILE_DIALOG_P_H

#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/dirview.h>
#include <ketrel/file_dialog.h>
#include "gadget/holder_internal.h"
#include <ketrel/group.h>
#include <ketrel/input.h>
#include <ketrel/ruler.h>

#include <functional>
#include <string>

namespace kt_internal {
class CloseRequestsHandedOn;
}

// The inserted group is the caller's: held, so that one destroyed before
// the next Start is forgotten.
class pfile_dialog final : public kt_internal::gadgetHolder {
public:
    explicit pfile_dialog(file_dialog *o);
    ~pfile_dialog() { kt_internal::releaseGadget(inserted, this); }
    pfile_dialog(const pfile_dialog &) = delete;
    pfile_dialog &operator=(const pfile_dialog &) = delete;

    static pfile_dialog *of(file_dialog *d) { return d->file_dialog_private; }

    // The identifiers of the dialog's own gadgets.
    enum { ID_LIST = 1, ID_PATTERN, ID_DIRECTORY, ID_FILE, ID_OK, ID_CANCEL, ID_HOME, ID_PARENT };
    // The flag bits.
    enum { SAVEMODE = 0x01, DIRSELECTOR = 0x04 };
    // What the loop ends with: confirmed, cancelled, confirmed without a name.
    enum { CONFIRMED = 1, CANCELLED = 2, NONAME = 3 };

    file_dialog *owner;
    appwindow window;               // exists while Start runs
    group maingroup;
    group buttongroup;
    dirview filelist;
    input patterninput;
    input dirnameinput;
    input filenameinput;
    ruler rule;
    // Dialog buttons: the room the window has beyond its minimum goes to
    // the list, not to the button row.
    fbutton okbutton;
    fbutton cancelbutton;
    fbutton homebutton;
    fbutton parentbutton;
    // The texts are the caller's or these literals: pointers, not copies.
    const char *text_ok = "_Ok";
    const char *text_cancel = "_Cancel";
    const char *text_home = "_Home";
    const char *text_parent = "_Parent";
    const char *label_pattern = "Pattern";
    const char *label_directory = "Directory";
    const char *label_file = "File";
    group *inserted = nullptr;      // for the next Start only
    unsigned char flags = 0;

    void layOut();
    bool openWindow(Xwindows *parent);
    int waitForResult(Xwindows *parent, kt_internal::CloseRequestsHandedOn &others);
    int answer(int id, Xwindows *parent);
    int checkEntry(Xwindows *parent);
    int confirmReplace(Xwindows *parent, const std::string &path);
    std::string selectedName();
    std::string listDir();
    std::string fromList(const std::string &typed);
    std::string fromDirectoryInput(const std::string &typed);
    void applyPattern();
    void applyDirectory();
    bool changeDir(const std::string &dir);
    bool takeName();
    void storeGeometry();
    void dismantle();
    std::string fileName();
    bool isOwnGadget(gadget *g);
    void gadgetGone(gadget *g) override
    {
        if (inserted == g)
            inserted = nullptr;
    }
};

namespace kt_internal {

// Runs with every file dialog that is shown and about to wait, and again
// each time it goes on waiting after an answer that did not end it (tests
// drive the dialog from here).  Unset, nothing runs.
using FileDialogObserver = std::function<void(file_dialog *dialog)>;
void setFileDialogObserver(FileDialogObserver observer);

}  // namespace kt_internal

#endif
