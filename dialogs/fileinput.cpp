/* fileinput: a horizontal group of an input and a button that opens the
 * input's own file dialog (file_dialog.cpp) over the nearest window that
 * holds the group.  The button is made at the first limits request, when
 * the X resource "mode" is known; the mode decides its face. */
#include <ketrel/fileinput.h>

#include "dialogs/fileinput_p.h"

#include <ketrel/Xwindows.h>
#include <ketrel/eprintf.h>
#include <ketrel/gfx_builtin.h>

#include <strings.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kInputWeight = 150;
constexpr int kInputChars = 1000;
constexpr int kTextButtonWeight = 30;
// What the dialog gives back is read through buffers of this size each.
constexpr int kDialogPartSize = 501;

enum { MODE_NONE = 0, MODE_COMMAND, MODE_LOADFILE, MODE_SAVEFILE, MODE_DIR };

// The values of the "mode" resource; any other value means no icon.
struct modeName {
    const char *value;
    int mode;
};
const modeName kModeNames[] = {
    {"command", MODE_COMMAND},
    {"loadfile", MODE_LOADFILE},
    {"Savefile", MODE_SAVEFILE},
};

}  // namespace

pfileinput::pfileinput(fileinput *o) : owner(o)
{
    fi_input.Name("fi_input");
    fi_input.Weight(kInputWeight);
    fi_input.MaxChars(kInputChars);
    fi_input.ParentClass(o);
    fi_input.Callback(this, static_cast<void (callable::*)(gadget *, int)>(&pfileinput::inputReturned));
    fi_fdialog.Name("fi_fdialog");
    fi_fdialog.ParentClass(o);
}

// The group's table may still name the buttons (a Free that kept its
// members): their destructors take them out of it.
pfileinput::~pfileinput() = default;

void pfileinput::mode(int m)
{
    std::unique_ptr<gfx_object> made;
    switch (m) {
    case MODE_COMMAND:
        made.reset(new (std::nothrow) gfx_command);
        fi_fdialog.LoadMode();
        break;
    case MODE_LOADFILE:
        made.reset(new (std::nothrow) gfx_file);
        fi_fdialog.LoadMode();
        break;
    case MODE_SAVEFILE:
        made.reset(new (std::nothrow) gfx_file);
        fi_fdialog.SaveMode();
        break;
    case MODE_DIR:
        made.reset(new (std::nothrow) gfx_file);
        fi_fdialog.LoadMode();
        fi_fdialog.DirSelector();
        break;
    default:
        break;
    }
    if (m != MODE_NONE && !made)
        outOfMemory("fileinput");
    // A button that shows the old icon gets the new one before the old
    // one goes, so that it never draws a deleted face.
    if (graphicbutton && made) {
        made->ParentClass(graphicbutton.get());
        graphicbutton->Object(made.get());
    }
    icon = std::move(made);
}

void pfileinput::readModeResource()
{
    const char *value = owner->GetResource("mode");
    if (!value)
        return;
    int chosen = MODE_NONE;
    for (const modeName &n : kModeNames)
        if (strcasecmp(value, n.value) == 0)
            chosen = n.mode;
    mode(chosen);
}

void pfileinput::makeButton()
{
    gadget *made = nullptr;
    if (icon) {
        graphicbutton.reset(new (std::nothrow) go_button);
        if (!graphicbutton)
            outOfMemory("fileinput");
        graphicbutton->Aspect(1, 1, 1, 1);
        icon->ParentClass(graphicbutton.get());
        graphicbutton->Object(icon.get());
        graphicbutton->Symmetric();
        graphicbutton->UseLocked();
        made = graphicbutton.get();
    } else {
        textbutton.reset(new (std::nothrow) button);
        if (!textbutton)
            outOfMemory("fileinput");
        textbutton->Weight(kTextButtonWeight);
        textbutton->Text("browse...");
        made = textbutton.get();
    }
    made->Name("fi_button");
    made->Callback(this, static_cast<void (callable::*)(gadget *, int)>(&pfileinput::openDialog));
}

void pfileinput::addMembers()
{
    if (!inputAdded) {
        owner->Add(fi_input);
        inputAdded = true;
    }
    gadget *b = graphicbutton ? static_cast<gadget *>(graphicbutton.get()) : textbutton.get();
    if (b && !buttonAdded) {
        owner->Add(b);
        buttonAdded = true;
    }
}

// The input's text is the dialog's starting point; what the user confirms
// replaces it, directory and file name together.  A name longer than the
// input can hold is not cut to another file's name: the input keeps its
// text then.
void pfileinput::openDialog(gadget *, int)
{
    std::vector<char> text(kInputChars + 1);
    fi_input.Input(text.data(), static_cast<int>(text.size()));
    fi_fdialog.SetFile(text.data());
    auto *over = static_cast<Xwindows *>(owner->ParentClassType("Xwindows"));
    if (!fi_fdialog.Start(over))
        return;
    char dir[kDialogPartSize], file[kDialogPartSize];
    fi_fdialog.GetDir(dir, sizeof dir);
    fi_fdialog.GetFile(file, sizeof file);
    const std::string confirmed = std::string(dir) + file;
    if (confirmed.size() > static_cast<size_t>(kInputChars)) {
        warn_printf("The chosen name is too long for the input; it is left as it was", owner);
        return;
    }
    fi_input.Default(confirmed.c_str());
    owner->CallCallback();
}

void pfileinput::inputReturned(gadget *, int) { owner->CallCallback(); }

/* ---- the public object ---- */

fileinput::fileinput() : fileinput_private(new (std::nothrow) pfileinput(this))
{
    if (!fileinput_private)
        outOfMemory("fileinput");
    Name("fileinput");
    Horiz();
    UseSmallest();
    fileinput_private->addMembers();
}

fileinput::~fileinput()
{
    if (gg_win())
        Free();
    delete fileinput_private;
}

void fileinput::GSetLimits()
{
    pfileinput *p = fileinput_private;
    if (!p->limitsAsked) {
        p->limitsAsked = true;
        p->readModeResource();
        p->makeButton();
        p->addMembers();
        // The new button joins the locked look of the group.
        if (gg_locked())
            Lock();
    } else {
        p->addMembers();
    }
    group::GSetLimits();
    limits_valid = 1;
}

int fileinput::Create()
{
    if (win)
        return 1;
    Background(col_background());
    // Return in the input reports the group's identifier.
    fileinput_private->fi_input.ID(ID());
    if (!limits_valid)
        GSetLimits();
    return group::Create();
}

void fileinput::Free()
{
    group::Free();
    if (group_free_clear) {
        fileinput_private->inputAdded = false;
        fileinput_private->buttonAdded = false;
    }
}

void fileinput::SetFile(const char *path) { fileinput_private->fi_input.Default(path ? path : ""); }

void fileinput::GetFile(char *buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    fileinput_private->fi_input.Input(buffer, size);
}

void fileinput::ModeCommand() { fileinput_private->mode(MODE_COMMAND); }

void fileinput::ModeLoadFile() { fileinput_private->mode(MODE_LOADFILE); }

void fileinput::ModeSaveFile() { fileinput_private->mode(MODE_SAVEFILE); }

void fileinput::ModeDir() { fileinput_private->mode(MODE_DIR); }
