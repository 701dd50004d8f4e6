/* Private part of the program's about dialog: the gadgets it built and a
 * record of what it shows, row by row, for the tests. */
#ifndef KETREL_DIALOGS_ABOUT_DIALOG_P_H
#define KETREL_DIALOGS_ABOUT_DIALOG_P_H

#include <ketrel/about_dialog.h>

#include <ketrel/callable.h>

#include <string>
#include <vector>

class Xwindows;
class menu;

class appwindow;
class autotextbox;
class bordergroup;
class button;
class card;
class fbutton;
class gadget;
class group;
class html_gadget;
class output;
class visible;

class pabout_dialog : public callable {
public:
    explicit pabout_dialog(about_dialog *o) : owner(o) {}

    static pabout_dialog *of(about_dialog *d) { return d->about_dialog_private; }

    // One output field: the card it is on, its label and the text it shows.
    struct row {
        std::string card;
        std::string label;
        std::string text;
        output *field;
    };

    about_dialog *owner;
    appwindow *window = nullptr;
    group *maingroup = nullptr;
    card *allcard = nullptr;
    fbutton *okbutton = nullptr;
    button *librarybutton = nullptr;
    visible *contributors = nullptr;     // with a contributors list only
    autotextbox *words = nullptr;        // with plain author's words
    html_gadget *htmlwords = nullptr;    // with HTML author's words only
    std::vector<std::string> cards;      // the tabs' labels, in order
    std::vector<row> rows;

    // The OK button, Escape and a close request end here: the window closes
    // and the dialog is deleted.
    void closing(gadget *, int);
    // A close request from the window manager.
    void closeRequested(callable *, appwindow *);
    // The "about Ketrel..." button.
    void libraryAbout(gadget *, int);

    void build();
    void buildProgramCard();
    void buildAuthorCard();
    void buildWordsCard();
    void addContributors(bordergroup *page);
    bool openWindow(Xwindows *parent);
    void addField(group *to, const char *cardname, const char *label, const char *text);
    // Every gadget is made with new and hangs below the dialog, which
    // deletes them all with itself.
    template <class T>
    T *make(Ketrel *parent);
};

namespace kt_internal {

// The about dialog that is open, or null.
about_dialog *openAboutDialog();

// Every help menu's "About program..." opens the dialog over `window`, with
// the bar as its parent object, or raises the one that is open.
void openProgramAbout(menu *bar, Xwindows *window);

}  // namespace kt_internal

#endif
