/* The settings dialog's private part, shared by its units: the window and
 * its controls (setup_dialog.cpp), moving values between the record, the
 * files and the controls (setup_dialog_conf.cpp) and the settings-file
 * manager (setup_dialog_manager.cpp).  The tests read the pure helpers
 * declared at the end. */
#ifndef KETREL_DIALOGS_SETUP_DIALOG_P_H
#define KETREL_DIALOGS_SETUP_DIALOG_P_H

#include <ketrel/appwindow.h>
#include <ketrel/bordergroup.h>
#include <ketrel/button.h>
#include <ketrel/callable.h>
#include <ketrel/card.h>
#include <ketrel/checkbox.h>
#include <ketrel/choice.h>
#include <ketrel/colornamegroup.h>
#include <ketrel/dirview.h>
#include <ketrel/fontgroup.h>
#include <ketrel/group.h>
#include <ketrel/input.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/menu.h>
#include <ketrel/popbutton.h>
#include <ketrel/popup.h>
#include <ketrel/rubbergroup.h>
#include <ketrel/ruler.h>
#include <ketrel/selknob.h>
#include <ketrel/setup_dialog.h>
#include <ketrel/slider.h>
#include <ketrel/text.h>

#include <array>
#include <memory>
#include <string>

class file_dialog;

// The number of configurable fonts (font 0 has no row).
constexpr int kSetupFonts = 7;

// The longest base colour the input takes: any name the colour chooser
// offers.  One longer than the record's field is saved as its colour in
// hexadecimal.
constexpr int kBaseColorChars = 49;

// The scopes of the save-mode choice, in its order.
enum setupscope { SCOPE_PROGRAM_DISPLAY, SCOPE_PROGRAM, SCOPE_DISPLAY, SCOPE_ALL, SCOPE_COUNT };

struct setupfontrow {
    group row;
    input font;
    popbutton get;
    group chooser;
    fontgroup fontsel;
    button setbutton;
    button undo;
};

// Every object of the window.  They are members, not made with new, so
// that the dialog's destructor detaches rather than deletes them; they go
// with this record.
struct setupwidgets {
    appwindow window;
    menu bar;
    group maingroup;
    choice savemode;
    card optscard;
    group savegroup;
    button but_save;
    text but_status;
    button but_close;

    bordergroup fontsframe;
    rubbergroup allfonts;
    group fontsgroup;
    std::array<setupfontrow, kSetupFonts> fonts;

    bordergroup gengroup;
    group leftcolumn, rightcolumn;
    bordergroup helpgroup;
    slider opendelay, closedelay;
    choice bubblemode;
    bordergroup mixgroup;
    group basecolorgroup;
    input basecolor;
    popbutton basecolorpopupbutton;
    group colorpopupgroup;
    colornamegroup color;
    button use;
    bordergroup clickgroup;
    slider clickdelay;
    button clicktest;
    text clickreport;
    bordergroup inputmodegroup;
    choice inputmode;

    bordergroup popupgroup;
    checkbox popupmove, popupline, newmenustyle;

    bordergroup scrollframe;
    bordergroup scrollergroup;
    bordergroup scrollerframe;
    mxknob scrollermode;
    ruler scrollerruler;
    mxknob scrollerbuttons;
    bordergroup sliderframe;
    mxknob slidermode;
    bordergroup listsgroup;
    choice multichoice1, multichoice2, multichoice3;

    bordergroup managergroup;
    dirview fileslist;
    bordergroup mcontrolgroup;
    button remove, read;
    ruler mruler;
    input dspname;
    popup dspname_popup;
    input prgname;
    popup prgname_popup;
    button rename, symlink;
};

class psetup_dialog : public callable {
public:
    explicit psetup_dialog(setup_dialog *o);
    ~psetup_dialog();

    static psetup_dialog *of(setup_dialog *d) { return d->setup_dialog_private; }

    setup_dialog *owner;
    appwindow *window = nullptr;        // while the window is open
    menu *bar = nullptr;
    std::unique_ptr<setupwidgets> w;
    char scopelabels[SCOPE_COUNT][60];
    char *scopeitems[SCOPE_COUNT + 1];  // the save-mode choice's items
    std::string status;
    std::string displayname;            // this display's name
    std::string programname;            // the program object's name

    /* ---- the window ---- */
    int start(Xwindows *parent);
    void makeScopeLabels();
    void buildMain();
    void buildFontsCard();
    void buildGeneralCard();
    void buildPopupCard();
    void buildScrollerCard();
    void buildManagerCard();
    void buildMenu();
    void openWindow(Xwindows *parent);
    void close();
    void showStatus(const char *format, const std::string &name);
    void lockDelays();

    /* ---- handlers inside the window ---- */
    void controlhandler(gadget *g, int);
    void font_get(gadget *g, int);
    void font_undo(gadget *g, int);
    void colorhandler(gadget *g, int);
    void closebutton(gadget *g, int);
    void closerequest(callable *, appwindow *);

    /* ---- reading and writing ---- */
    std::string scopeName(int scope);
    void readconf(int how, const char *path);
    void writeconf(int how);
    void config2GUI(defaultstruct &d);
    void GUI2config(defaultstruct &d);
    void menuhandler(gadget *g, int);
    void readconfhook(gadget *g, int);
    void writeconfhook(gadget *g, int);

    /* ---- the settings-file manager ---- */
    bool globalmode();
    void filelisthook(gadget *g, int);
    void listFiles();
    void lockManager();
    std::string listDir();
    std::string chosenFile();
    void chooseListed();
    void removeFiles();
    bool newName(std::string &path, const char *failure);
    void renameFile();
    void linkFile(bool hard);
    // The file a file dialog offers for "from file..."; false when the
    // user cancelled it.
    bool chooseFile(std::string &path);
};

class Xwindows;
class menu;

namespace kt_internal {

// The dialog's working copy of the record: taken from the live record when
// a dialog is made, replaced by every read, updated by every save.
defaultstruct &setupDefaults();

// The file name of a scope's settings (without directory), for the program
// and display names given; parts that would add a directory level are made
// harmless.
std::string setupScopeFileName(int scope, const char *program, const char *display);

// What a settings file name tells: the program and display it is for, as
// settingsFilePath would have joined them (a program name may hold '_').
struct settingsname {
    std::string program, display;
};
settingsname splitSettingsName(const char *file, bool global);

// The full path for a settings file named after `program` and `display` in
// `dir`; false when a part would leave the directory or name a hidden file
// ('/', "..", a leading '.') or the path grows beyond the manager's limit.
bool settingsFilePath(const char *dir, bool global, const char *program, const char *display, std::string &path);

// Renames without ever replacing an existing file; false when it failed.
bool renameNoReplace(const char *from, const char *to);

// The help menu's settings entry: a settings dialog over `window`, with the
// bar as its parent object.
void openSetupDialog(menu *bar, Xwindows *window);

}  // namespace kt_internal

#endif
