/* The file-name input's private part, for the tests, which find its
 * button, its icon and its dialog here. */
#ifndef KETREL_DIALOGS_FILEINPUT_P_H
#define KETREL_DIALOGS_FILEINPUT_P_H

#include <ketrel/button.h>
#include <ketrel/callable.h>
#include <ketrel/file_dialog.h>
#include <ketrel/fileinput.h>
#include <ketrel/gfx_object.h>
#include <ketrel/go_button.h>
#include <ketrel/input.h>

#include <memory>

class pfileinput : public callable {
public:
    explicit pfileinput(fileinput *o);
    ~pfileinput();

    static pfileinput *of(fileinput *f) { return f->fileinput_private; }

    // Chooses the icon and the dialog's mode: 1 command, 2 load a file,
    // 3 save a file, 4 select a directory, 0 no icon (the text button).
    void mode(int m);
    void readModeResource();
    void makeButton();
    void addMembers();
    void openDialog(gadget *, int);
    void inputReturned(gadget *, int);

    fileinput *owner;
    input fi_input;
    std::unique_ptr<button> textbutton;         // made by the first limits request
    std::unique_ptr<go_button> graphicbutton;   // the same, when a mode chose an icon
    std::unique_ptr<gfx_object> icon;
    file_dialog fi_fdialog;
    bool limitsAsked = false;
    // Whether the input and the button are members of the group now: a
    // Free that empties the group takes them out, the next limits request
    // puts them back.
    bool inputAdded = false;
    bool buttonAdded = false;
};

#endif
