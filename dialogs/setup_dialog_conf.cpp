/* The settings dialog's values on their way between the live record
 * `defaults`, the dialog's working copy, the settings files and the
 * controls.  Files are read and written by the typed reader and writer of
 * config.cpp through the record's key table, which names the fields of the
 * live record: every read and write therefore borrows the live record and
 * gives it back unchanged. */
#include "dialogs/setup_dialog_p.h"

#include <ketrel/object.h>
#include <ketrel/config.h>
#include <ketrel/easy_dialog.h>
#include <ketrel/eprintf.h>
#include <ketrel/file_dialog.h>

#include "core/resource_internal.h"
#include "gadget/labels_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

// `setup_defaults` holds the values of the last load or save; `backup_defaults` keeps the live
// record while it is borrowed.
defaultstruct setup_defaults;
defaultstruct backup_defaults;

// The live record, lent to a reader or writer for the life of the object.
class BorrowedRecord {
public:
    // Only one backup exists, so borrows must not nest: a second borrow would overwrite the saved
    // live values.
    BorrowedRecord() { backup_defaults = defaults; }
    ~BorrowedRecord() { defaults = backup_defaults; }
    BorrowedRecord(const BorrowedRecord &) = delete;
    BorrowedRecord &operator=(const BorrowedRecord &) = delete;
};

// Keeps program and display names from adding directories to a file name: "a/b" becomes "a_b", and
// a null part becomes empty.
std::string withoutSlashes(const char *part)
{
    std::string safe = part ? part : "";
    for (char &c : safe)
        if (c == '/')
            c = '_';
    return safe;
}

// Menus of the dialog's bar, by position.
constexpr int kMenuSetup = 1;
constexpr int kMenuExtra = 2;
constexpr int kMenuRoot = 3;

// The settings manager's position among the dialog's five cards, counted from 0.
constexpr int kManagerCard = 4;

}  // namespace

defaultstruct &kt_internal::setupDefaults() { return setup_defaults; }

// For program "edit" on display ":0" the first case gives "Ketrel_edit_:0". SCOPE_ALL, and any
// number not listed, gives "Ketrel".
std::string kt_internal::setupScopeFileName(int scope, const char *program, const char *display)
{
    switch (scope) {
    case SCOPE_PROGRAM_DISPLAY:
        return "Ketrel_" + withoutSlashes(program) + "_" + withoutSlashes(display);
    case SCOPE_PROGRAM:
        return "Ketrel_" + withoutSlashes(program);
    case SCOPE_DISPLAY:
        return "Ketrel_" + withoutSlashes(display);
    default:
        return "Ketrel";
    }
}

std::string psetup_dialog::scopeName(int scope)
{
    // A null `prgname` gives an empty program part.
    return kt_internal::setupScopeFileName(scope, prgname, displayname.c_str());
}

/* ---- reading ---- */

void psetup_dialog::readconf(int how, const char *path)
{
    // `how` picks the source: 1 asks with the file dialog, 2 uses `path`, and anything else uses
    // the selected scope's file.
    std::string name;
    if (how == 1) {
        if (!chooseFile(name))
            return;
    } else if (how == 2) {
        name = path ? path : "";
    } else {
        name = scopeName(w->savemode.Selected());
    }
    int failed;
    {
        // The reader is declared after the borrow, so it is destroyed first; the copy into
        // `setup_defaults` must come before the block ends and the live record is restored.
        BorrowedRecord borrowed;
        config reader(name.c_str());
        reader.SetItems(def_o);
        failed = reader.Read();
        // Taken even when the read fails, so the controls show whatever the record holds at that
        // point.
        setup_defaults = defaults;
    }
    config2GUI(setup_defaults);
    showStatus(failed ? "Can't load %s" : "Loaded %s", name);
}

// One file dialog serves every "from file..." of the program, so that it
// opens where the user left it.
bool psetup_dialog::chooseFile(std::string &path)
{
    // Created on first use and kept for the rest of the program.
    static file_dialog *chooser = nullptr;
    if (!chooser) {
        chooser = new (std::nothrow) file_dialog;
        if (!chooser) {
            outOfMemory("file_dialog");
            return false;
        }
    }
    chooser->SetPattern(".Ketrel*");
    if (const char *home = getenv("HOME"))
        chooser->SetDir(home);
    if (!chooser->Start(window))
        return false;
    // Directory and file name are cut to these buffers and then joined with no separator.
    char dir[401], file[201];
    chooser->GetDir(dir, sizeof dir);
    chooser->GetFile(file, sizeof file);
    path = std::string(dir) + file;
    return true;
}

void psetup_dialog::readconfhook(gadget *, int) { readconf(0, nullptr); }

/* ---- writing ---- */

void psetup_dialog::writeconf(int how)
{
    std::string name;
    if (how == 1 || how == 2) {
        char question[128];
        if (how == 1)
            snprintf(question, sizeof question, "Write Ketrel system config\nfor %s?",
                     kt_internal::literalLabel(prgname ? prgname : "").c_str());
        else
            snprintf(question, sizeof question, "Write Ketrel system config file?");
        easy_dialog ask;
        ask.Text(question);
        ask.Options("Yes|No");
        // Any answer other than the first option, "Yes", cancels the write.
        if (ask.Start(window) != 1)
            return;
        // Option 1 writes the program's file and option 2 the file of the whole library.
        name = how == 1 ? kt_internal::setupScopeFileName(SCOPE_PROGRAM, prgname, nullptr) : "Ketrel";
    } else {
        name = scopeName(w->savemode.Selected());
    }
    int failed;
    {
        BorrowedRecord borrowed;
        config writer(name.c_str());
        writer.SetItems(def_o);
        // The controls go into the snapshot and then into the live record, because the writer's
        // key table names the live fields; the borrow then restores the record, so saving leaves
        // the running program as it was.
        GUI2config(setup_defaults);
        defaults = setup_defaults;
        // A nonzero `how`, used only by the Root menu, writes with RootWrite.
        failed = how ? writer.RootWrite() : writer.Write();
    }
    // A save may create a file, so the manager's list is read again.
    listFiles();
    lockManager();
    showStatus(failed ? "Can't save %s" : "Saved %s", name);
}

void psetup_dialog::writeconfhook(gadget *, int) { writeconf(0); }

/* ---- the controls ---- */

void psetup_dialog::config2GUI(defaultstruct &d)
{
    setupwidgets &s = *w;
    // Record fonts are numbered from 1 and rows from 0.
    for (int i = 1; i <= kSetupFonts; i++) {
        setupfontrow &r = s.fonts[static_cast<size_t>(i - 1)];
        r.font.Default(d.font[i]);
        r.fontsel.SetFont(d.font[i]);
    }
    s.opendelay.Value(d.help_wait);
    s.closedelay.Value(d.help_shown);
    // A nonzero `help_bubbles` selects item 0, "Bubbles"; zero selects "Boxes".
    s.bubblemode.Selected(d.help_bubbles ? 0 : 1);
    s.basecolor.Default(d.basecolor);
    s.color.SetColor(d.basecolor);
    s.clickdelay.Value(d.doubleclickdelay);
    s.inputmode.Selected(d.inputmode);
    s.popupmove.State(d.nopopupmove);
    s.popupline.State(d.popupline);
    s.newmenustyle.State(d.menunewstyle);
    s.scrollermode.Selected(d.scroller_emboss);
    s.slidermode.Selected(d.slider_emboss);
    s.scrollerbuttons.Selected(d.scroller_buttonstogether);
    s.multichoice1.Selected(d.listview_multikey);
    s.multichoice2.Selected(d.listview_multiblockkey);
    s.multichoice3.Selected(d.listview_multibutton);
    lockDelays();
}

void psetup_dialog::GUI2config(defaultstruct &d)
{
    setupwidgets &s = *w;
    for (int i = 1; i <= kSetupFonts; i++)
        s.fonts[static_cast<size_t>(i - 1)].font.Input(d.font[i], sizeof d.font[i]);
    d.help_wait = s.opendelay.Value();
    d.help_shown = s.closedelay.Value();
    // The reverse of config2GUI: item 0 stores 1, and any other item stores 0.
    d.help_bubbles = s.bubblemode.Selected() == 0 ? 1 : 0;
    char basecolor[kBaseColorChars + 1];
    s.basecolor.Input(basecolor, sizeof basecolor);
    // The typed colour is stored through storeBaseColor with the dialog's display, not copied as
    // text.
    kt_internal::storeBaseColor(d, basecolor, owner->display());
    d.doubleclickdelay = s.clickdelay.Value();
    d.inputmode = s.inputmode.Selected();
    d.nopopupmove = s.popupmove.State();
    d.popupline = s.popupline.State();
    d.menunewstyle = s.newmenustyle.State();
    d.scroller_emboss = s.scrollermode.Selected();
    d.slider_emboss = s.slidermode.Selected();
    d.scroller_buttonstogether = s.scrollerbuttons.Selected();
    d.listview_multikey = s.multichoice1.Selected();
    d.listview_multiblockkey = s.multichoice2.Selected();
    d.listview_multibutton = s.multichoice3.Selected();
}

/* ---- the menu ---- */

void psetup_dialog::menuhandler(gadget *, int)
{
    // The low 24 bits hold the item's identifier; "from file..." in the Setup menu arrives as (1
    // << 24) | 5.
    const int selection = bar->Selection();
    const int id = selection & 0xffffff;
    switch (selection >> 24) {
    case kMenuSetup:
        if (id >= 1 && id <= SCOPE_COUNT) {
            // Loading another scope leaves the scope a save goes to.
            const int chosen = w->savemode.Selected();
            // The scope is switched only for this load and then set back.
            w->savemode.Selected(id - 1);
            readconf(0, nullptr);
            w->savemode.Selected(chosen);
        } else if (id == 5) {
            readconf(1, nullptr);
        } else if (id == 6) {
            w->optscard.Selected(kManagerCard);
        } else if (id == 8) {
            // Writes the controls straight into the live record without touching any file, so
            // windows opened later use them.
            GUI2config(defaults);
            close();
        } else if (id == 7) {
            close();
        }
        break;
    case kMenuExtra:
        if (id == 1)
            writeObjectTree();
        break;
    case kMenuRoot:
        if (id == 1 || id == 2) {
            // The identifier becomes writeconf's `how`, which asks before writing and then uses
            // RootWrite.
            writeconf(id);
        } else if (id == 3) {
            // Identifier 3 comes from the Root menu's choice of file kind; the list is read again
            // and the manager card is shown.
            listFiles();
            lockManager();
            w->optscard.Selected(kManagerCard);
        }
        break;
    default:
        break;
    }
}
