/* about_dialog: the program's about window.  It reads the program object's
 * tag list (KTprogram.cpp) and lays it out on the cards "Program", "Author"
 * and "Author's words" of an application window of its own (appwindow.cpp),
 * with a button to the library's about box (about_Ketrel.cpp).  The help
 * menu's "About program..." entry reaches it through the hook the menu bar
 * unit offers.  The dialog deletes itself from its own button's callback,
 * which the dispatcher allows; a close request from the window manager is
 * turned into that button's selection, so that the window object whose
 * handler is running is never deleted under it. */
#include <ketrel/about_dialog.h>

#include "dialogs/about_dialog_p.h"

#include <ketrel/object.h>
#include <ketrel/KTprogram.h>
#include <ketrel/Xwindows.h>
#include <ketrel/about_Ketrel.h>
#include <ketrel/appwindow.h>
#include <ketrel/bordergroup.h>
#include <ketrel/button.h>
#include <ketrel/card.h>
#include "core/KTprogram_internal.h"
#include "core/eventqueue_internal.h"
#include "core/object_internal.h"
#include "gadget/select_event_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/group.h>
#include <ketrel/html_gadget.h>
#include <ketrel/image.h>
#include <ketrel/lefttext.h>
#include <ketrel/menu.h>
#include <ketrel/output.h>
#include <ketrel/ruler.h>
#include <ketrel/text.h>
#include <ketrel/textbox.h>
#include <ketrel/visible.h>
#include <ketrel/win_list.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <new>
#include <string>

namespace {

// The tag texts are the application's data, shown as they are; these bound
// what is copied of them, so that a runaway text cannot make requests the
// server refuses or fill the memory with copies.
constexpr size_t kLineTextMax = 1000;           // one-line fields, the title
constexpr size_t kWordsTextMax = 256 * 1024;    // the author's words

constexpr int kLogoGap = 5;
constexpr int kContributorsGap = 4;
// The window is this many percent larger than the layout needs.
constexpr int kExtraSizePercent = 40;

const char kUnknown[] = "unknown";

about_dialog *openDialog = nullptr;

std::string bounded(const char *text, size_t max)
{
    std::string s = text ? text : "";
    if (s.size() > max)
        s.resize(max);
    return s;
}

const char *orUnknown(const char *text) { return text ? text : kUnknown; }

}  // namespace

void kt_internal::openProgramAbout(menu *bar, Xwindows *window)
{
    about_dialog *dialog = new (std::nothrow) about_dialog(0);
    if (!dialog)
        outOfMemory("about_dialog");
    dialog->ParentClass(bar);
    if (!dialog->Start(window))
        delete dialog;
}

about_dialog *kt_internal::openAboutDialog() { return openDialog; }

/* ---- building ---- */

template <class T>
T *pabout_dialog::make(Ketrel *parent)
{
    T *object = new (std::nothrow) T;
    if (!object)
        outOfMemory("about_dialog");
    object->ParentClass(parent);
    return object;
}

void pabout_dialog::addField(group *to, const char *cardname, const char *label, const char *text)
{
    output *field = make<output>(to);
    const std::string shown = bounded(text, kLineTextMax);
    field->Text(label);
    field->Output(shown.c_str());
    to->Add(field);
    rows.push_back({cardname, label, shown, field});
}

void pabout_dialog::build()
{
    window = make<appwindow>(owner);
    window->Name("window");
    window->Callback(this, static_cast<void (callable::*)(callable *, appwindow *)>(&pabout_dialog::closeRequested));

    maingroup = make<group>(owner);
    maingroup->Name("maingroup");
    maingroup->Vert();
    allcard = make<card>(maingroup);
    allcard->Name("allcard");
    okbutton = make<fbutton>(maingroup);
    okbutton->Name("okbutton");
    okbutton->Text("_Ok");
    okbutton->Callback(this, static_cast<void (callable::*)(gadget *, int)>(&pabout_dialog::closing));
    okbutton->ApplyXKey(XK_Escape, 0);
    maingroup->Add(allcard);
    maingroup->Add(okbutton);

    buildProgramCard();
    buildAuthorCard();
    buildWordsCard();
}

void pabout_dialog::buildProgramCard()
{
    const pKTprogram *tags = thisProgram;
    const char *name = tags ? tags->owner->Name() : nullptr;
    bordergroup *page = make<bordergroup>(allcard);
    page->Horiz();
    if (tags && tags->logo) {
        image *logo = make<image>(page);
        logo->Object(tags->logo);
        page->XDistance(kLogoGap);
        page->YDistance(kLogoGap);
        page->Add(logo);
    }
    if (tags && (tags->words || tags->htmlwords))
        page->Vert();

    const char *cardname = "Program";
    group *fields = make<group>(page);
    fields->Vert();
    addField(fields, cardname, " ", name);
    if (tags && tags->subtitle)
        addField(fields, cardname, " ", tags->subtitle);
    addField(fields, cardname, "Version", orUnknown(tags ? tags->version : nullptr));
    addField(fields, cardname, "Copyright", orUnknown(tags ? tags->rights : nullptr));

    group *uses = make<group>(fields);
    uses->Horiz();
    uses->UseSmallest();
    text *note = make<text>(uses);
    note->Font(FONT_SMALL);
    note->FixedText();
    note->Text("This program uses\nKetrel layout library");
    librarybutton = make<button>(uses);
    librarybutton->Font(FONT_SMALL);
    librarybutton->Text("about Ketrel...");
    librarybutton->Callback(this, static_cast<void (callable::*)(gadget *, int)>(&pabout_dialog::libraryAbout));
    uses->Add(note);
    uses->Add(librarybutton);
    lefttext *row = make<lefttext>(fields);
    row->Text(" ");
    row->Gadget(uses);
    fields->Add(row);

    page->Add(fields);
    allcard->Add(cardname, page);
    cards.push_back(cardname);
}

void pabout_dialog::addContributors(bordergroup *page)
{
    const char *cardname = "Author";
    const bool contributionFirst = thisProgram->flags & 1;
    contributors = make<visible>(page);
    group *list = make<group>(contributors);
    list->Vert();
    for (const credit *c = thisProgram->credits; c; c = c->next) {
        if (contributionFirst) {
            if (c->contribution)
                addField(list, cardname, "", c->contribution);
            addField(list, cardname, "by", c->name);
        } else {
            addField(list, cardname, "Author", c->name);
            if (c->contribution)
                addField(list, cardname, "did", c->contribution);
        }
        if (c->email)
            addField(list, cardname, "EMail", c->email);
        if (c->next) {
            ruler *line = make<ruler>(list);
            line->Horiz();
            list->Add(line);
        }
    }
    contributors->Apply(list);
    page->YDistance(kContributorsGap);
    page->Add(contributors);
}

void pabout_dialog::buildAuthorCard()
{
    const char *cardname = "Author";
    const pKTprogram *tags = thisProgram;
    bordergroup *page = make<bordergroup>(allcard);
    page->Vert();
    if (tags && tags->credits) {
        addContributors(page);
    } else {
        addField(page, cardname, "Author", orUnknown(tags ? tags->author : nullptr));
        if (tags && tags->address)
            addField(page, cardname, "Address", tags->address);
        if (tags && tags->email)
            addField(page, cardname, "EMail", tags->email);
    }
    if (tags && tags->www)
        addField(page, cardname, "World-Wide-Web", tags->www);
    allcard->Add(cardname, page);
    cards.push_back(cardname);
}

void pabout_dialog::buildWordsCard()
{
    const pKTprogram *tags = thisProgram;
    if (!tags || (!tags->words && !tags->htmlwords))
        return;
    const char *cardname = "Author's words";
    bordergroup *page = make<bordergroup>(allcard);
    page->Vert();
    if (tags->words) {
        words = make<autotextbox>(page);
        words->ReadOnly();
        words->AppendText(bounded(tags->words, kWordsTextMax).c_str());
        page->Add(words);
    } else {
        htmlwords = make<html_gadget>(page);
        htmlwords->Text(("<body>\n" + bounded(tags->htmlwords, kWordsTextMax) + "\n</body>\n").c_str());
        page->Add(htmlwords);
    }
    allcard->Add(cardname, page);
    cards.push_back(cardname);
}

// Centred over the parent: its position on the root and its size.
bool pabout_dialog::openWindow(Xwindows *parent)
{
    Window over = parent ? parent->window() : 0;
    XWindowAttributes attributes;
    int rootx = 0, rooty = 0;
    const bool placed = over && XGetWindowAttributes(owner->display(), over, &attributes);
    if (placed) {
        GetPositionOnRoot(owner->display(), over, rootx, rooty);
        window->InitSize(rootx, rooty, kExtraSizePercent);
    } else {
        window->InitSize(kExtraSizePercent);
    }
    if (!window->Init())
        return false;
    window->SetGroup(maingroup);
    if (placed)
        window->Adjust(rootx, rooty, attributes.width, attributes.height, ALIGN_CENTRED);
    const pKTprogram *tags = thisProgram;
    const std::string title = bounded(tags ? tags->owner->Name() : nullptr, kLineTextMax);
    window->Title(title.c_str());
    window->IconTitle(title.c_str());
    return window->Create() != 0;
}

/* ---- the callbacks ---- */

void pabout_dialog::closing(gadget *, int)
{
    // Nothing of this object may be touched once the dialog is deleted.
    about_dialog *dialog = owner;
    window->Close();
    delete dialog;
}

void pabout_dialog::closeRequested(callable *, appwindow *)
{
    XEvent select;
    kt_internal::setSelectEventGadget(&select, okbutton);
    kt_internal::putBackEvent(owner->display(), &select);
}

void pabout_dialog::libraryAbout(gadget *, int) { about_Ketrel(window, owner); }

/* ---- the public object ---- */

about_dialog::about_dialog(int) : about_dialog_private(nullptr)
{
    if (openDialog || FindObject(".about_dialog")) {
        Name("about_dialog_dummy");
        return;
    }
    about_dialog_private = new (std::nothrow) pabout_dialog(this);
    if (!about_dialog_private)
        outOfMemory("about_dialog");
    Name("about_dialog");
    openDialog = this;
}

about_dialog::~about_dialog()
{
    pabout_dialog *p = about_dialog_private;
    if (!p)
        return;
    if (p->window)
        p->window->Close();
    // Only what hangs below this very object: another window or dialog
    // whose name merely starts like this one's keeps its objects.
    kt_internal::deleteObjectsBelow(this);
    delete p;
    if (openDialog == this)
        openDialog = nullptr;
}

int about_dialog::Start(Xwindows *parent)
{
    pabout_dialog *p = about_dialog_private;
    if (!p) {
        if (openDialog && pabout_dialog::of(openDialog)->window)
            pabout_dialog::of(openDialog)->window->Raise();
        return 0;
    }
    // Started already: it stays the one about window.
    if (p->window) {
        p->window->Raise();
        return 1;
    }
    p->build();
    if (!p->openWindow(parent))
        return 0;
    // Like a message box's last button, the button that Escape presses has
    // the keys as the window opens: Return closes it too.
    p->okbutton->ActivateKey();
    return 1;
}

int about_dialog::Start(Xwindows &parent) { return Start(&parent); }
