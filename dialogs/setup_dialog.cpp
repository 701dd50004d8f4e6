/* setup_dialog: the settings dialog's object, window, cards and controls,
 * and the handlers that act inside the window.  The values move between
 * the record, the files and the controls in setup_dialog_conf.cpp; the
 * last card's file manager is setup_dialog_manager.cpp.  Every help menu
 * opens the dialog through the hook the menu bar unit offers. */
#include <ketrel/setup_dialog.h>

#include "dialogs/deferred_delete_p.h"
#include "dialogs/setup_dialog_p.h"

#include <ketrel/object.h>
#include <ketrel/Xwindows.h>
#include <ketrel/eprintf.h>

#include "core/Xwindows_internal.h"
#include "core/object_internal.h"
#include "core/startup_internal.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Lets string literals fill the `char *` item arrays below; nothing may write through these
// pointers, since they still point at literals.
char *mutableText(const char *s) { return const_cast<char *>(s); }

// Each item list ends with a null pointer. An item's place in its list is the number stored in the
// record: `help_bubbles` set gives item 0, "Bubbles", and clear gives item 1.
char *bubbleitems[] = {mutableText("Bubbles"), mutableText("Boxes"), nullptr};
char *inputmodeitems[] = {mutableText("program settings"), mutableText("click only"),
                          mutableText("pointer position"), nullptr};
// Both multiselection choices share this list, so `listview_multikey` and `listview_multiblockkey`
// hold indexes into the same three keys.
char *keyitems[] = {mutableText("Shift"), mutableText("Control"), mutableText("Alt"), nullptr};
char *buttonitems[] = {mutableText("Button 2 (middle)"), mutableText("Button 3 (right)"), mutableText("Off"),
                       nullptr};
// The scroller and the slider share these looks; the index chosen is stored in `scroller_emboss`
// or `slider_emboss`.
const char *const embossitems[] = {"Ketrel default", "up (like IRIX)", "with border (like pOS)", nullptr};
const char *const arrowitems[] = {"_arrow at edges", "_both arrows right/bottom", nullptr};

// Row i of the fonts card carries label i and edits font number i + 1, because the record's font
// array is used from index 1.
const char *const fontlabels[kSetupFonts] = {"Gadget", "Group", "Fixed", "Small", "Big", "Menu", "Help bubble"};

// The order must match the pages added in buildMain; index 4, the settings manager, is the card
// that the menu handler opens as kManagerCard.
const char *const cardlabels[] = {"Fonts", "General", "Pull Down/Popup", "Scroller/Slider/Lists",
                                  "Settings manager"};

// Tenths of a second, as the help-bubble sliders show them.
void tenths(int value, char *text, int size, const char *zero)
{
    // Zero shows the given word instead of a time; any other value splits into seconds and tenths,
    // so 25 becomes "2.5s" and 7 becomes "0.7s".
    if (value == 0)
        snprintf(text, static_cast<size_t>(size), "%s", zero);
    else
        snprintf(text, static_cast<size_t>(size), "%d.%01ds", value / 10, value % 10);
}

// An opening delay of zero means bubbles never open, and a closing delay of zero means they never
// close.
void opendelaytext(int value, char *text, int size) { tenths(value, text, size, "off"); }
void closedelaytext(int value, char *text, int size) { tenths(value, text, size, "never"); }

void clickdelaytext(int value, char *text, int size)
{
    // The double-click delay is in milliseconds: 350 shows as "0.350s" and 1000 as "1.000s".
    snprintf(text, static_cast<size_t>(size), "%d.%03ds", value / 1000, value % 1000);
}

// A group that only arranges: unnamed, so that the full names of what it
// holds skip it.
void anonymous(Ketrel &g) { g.Name(nullptr); }

// Fills a group with its members, in their order.
void addMembers(group &g, std::initializer_list<gadget *> members)
{
    for (gadget *m : members)
        g.Add(m);
}

// A member paired with the label text that addLabelled hands to group::Add.
struct labelledMember {
    gadget *member;
    const char *label;
};

// Fills a group with members that stand beside their labels, in their order.
void addLabelled(group &g, std::initializer_list<labelledMember> members)
{
    for (const labelledMember &m : members)
        g.Add(m.member, m.label);
}

// Chooses both the direction of a frame and which of its two distances the gap sets.
enum class Line { Row, Column };

// A titled frame that lines its members up in a row or a column, `gap`
// pixels apart; without a name it only arranges.
void frame(bordergroup &g, const char *name, const char *title, Line line, int gap)
{
    // A null name here, as for the scroller card's outer frame, leaves a titled frame that only
    // arranges.
    g.Name(name);
    g.Title(title);
    // A row spaces its members with XDistance and a column with YDistance; the other distance
    // keeps its default.
    if (line == Line::Row) {
        g.Horiz();
        g.XDistance(gap);
    } else {
        g.Vert();
        g.YDistance(gap);
    }
}

// Gives a name entry the context menu `offer`, named `offername`, whose
// one item (identifier 1) is the name in use.
void offerName(input &entry, popup &offer, const char *offername, const char *headline, const char *current)
{
    // `current` may be an empty string when the display or program name is unknown; the item is
    // still added.
    offer.Name(offername);
    offer.AddHeadline(headline);
    offer.Add(current, nullptr, 1);
    entry.ContextPopup(offer);
}

// A horizontal slider from `low` to `high` that shows its value as `show`
// writes it.
void valueSlider(slider &s, const char *name, int low, int high, void (*show)(int value, char *text, int size))
{
    // The slider hands the callback its value with a buffer and the buffer's size, and shows
    // whatever text comes back.
    s.Name(name);
    s.Horiz();
    s.MinValue(low);
    s.MaxValue(high);
    s.TextCallback(show);
}

}  // namespace

// The help menu's hook. When another settings dialog already exists, the new object becomes a
// dummy, its Start returns 0, and it is deleted here; the open dialog stays as it is.
void kt_internal::openSetupDialog(menu *bar, Xwindows *window)
{
    // On allocation failure the error is reported and no dialog opens.
    setup_dialog *dialog = new (std::nothrow) setup_dialog;
    if (!dialog) {
        outOfMemory("setup_dialog");
        return;
    }
    dialog->ParentClass(bar);
    // A dialog whose Start succeeded is not deleted here; close() later hands it to deleteSoon.
    if (!dialog->Start(window))
        delete dialog;
}

/* ---- the object ---- */

psetup_dialog::psetup_dialog(setup_dialog *o) : owner(o) {}

// Destroying the unique_ptr `w` frees the window and every control with it.
psetup_dialog::~psetup_dialog() = default;

setup_dialog::setup_dialog() : setup_dialog_private(nullptr)
{
    // A closed dialog that the loop has not deleted yet is no longer the
    // program's settings dialog.
    kt_internal::deletePendingNow();
    // The name is taken, so this object becomes a dummy with no private part, and Start refuses
    // it.
    if (FindObject(".setup_dialog")) {
        Name("setup_dialog_dummy");
        return;
    }
    // After a failed allocation the object keeps a null private part; Start then returns 0 and
    // openSetupDialog deletes it.
    setup_dialog_private = new (std::nothrow) psetup_dialog(this);
    if (!setup_dialog_private)
        outOfMemory("setup_dialog");
    // Snapshot of the live record. font_undo goes back to these values, and every later load or
    // save replaces them.
    kt_internal::setupDefaults() = defaults;
    Name("setup_dialog");
}

// Removes any pending deferred delete so that the loop does not delete this object a second time.
setup_dialog::~setup_dialog()
{
    kt_internal::forgetDeleteSoon(this);
    psetup_dialog *p = setup_dialog_private;
    // The window is still open when the dialog is deleted without going through close().
    if (p && p->window)
        p->window->Close();
    // Only what hangs below this very dialog: another object may share its
    // full name.
    kt_internal::deleteObjectsBelow(this);
    // The private part goes last, after the objects below the dialog, because those controls live
    // inside it.
    delete p;
}

int setup_dialog::Start(Xwindows *parent)
{
    psetup_dialog *p = setup_dialog_private;
    // Refuses a dummy, or a dialog whose window is already open, so the window is never built
    // twice.
    if (!p || p->window)
        return 0;
    return p->start(parent);
}

int setup_dialog::Start(Xwindows &parent) { return Start(&parent); }

/* ---- building the window ---- */

int psetup_dialog::start(Xwindows *parent)
{
    // The order matters: the scope labels need `displayname`, buildMain and buildMenu need the
    // labels, the manager card needs both names, and readconf fills controls that must already
    // exist. It loads the program scope that buildMain selects.
    w = std::make_unique<setupwidgets>();
    const char *display = owner->DisplayName();
    displayname = display ? display : "";
    Ketrel *program = kt_internal::programObject();
    programname = program && program->Name() ? program->Name() : "";
    w->window.Name("settings_dialog_window");
    w->window.ParentClass(owner);
    makeScopeLabels();
    buildMain();
    buildMenu();
    openWindow(parent);
    readconf(0, nullptr);
    return 1;
}

void psetup_dialog::makeScopeLabels()
{
    // `prgname` may be null, and then the labels show an empty program name.
    const char *program = prgname ? prgname : "";
    const char *display = displayname.c_str();
    // Each label is cut to its row's size; for program "edit" on display ":0" the first reads
    // "edit on display :0".
    snprintf(scopelabels[SCOPE_PROGRAM_DISPLAY], sizeof scopelabels[0], "%s on display %s", program, display);
    snprintf(scopelabels[SCOPE_PROGRAM], sizeof scopelabels[0], "%s global", program);
    snprintf(scopelabels[SCOPE_DISPLAY], sizeof scopelabels[0], "Ketrel global on display %s", display);
    snprintf(scopelabels[SCOPE_ALL], sizeof scopelabels[0], "Ketrel global");
}

void psetup_dialog::buildMain()
{
    setupwidgets &s = *w;
    s.maingroup.Name("maingroup");
    s.maingroup.Vert();
    s.maingroup.YDistance(5);

    // A null-terminated copy of the label pointers for Items. Its order follows the SCOPE_
    // numbers, so the selected index is the scope that scopeName turns into a file name.
    for (int i = 0; i < SCOPE_COUNT; i++)
        scopeitems[i] = scopelabels[i];
    scopeitems[SCOPE_COUNT] = nullptr;
    s.savemode.Name("savemode");
    s.savemode.Items(scopeitems);
    s.savemode.Selected(SCOPE_PROGRAM);
    // Choosing another scope reloads the controls from that scope's file at once, and edits not
    // yet saved are lost.
    s.savemode.Callback(this, static_cast<void (callable::*)(gadget *, int)>(&psetup_dialog::readconfhook));

    s.optscard.Name("optscard");
    buildFontsCard();
    buildGeneralCard();
    buildPopupCard();
    buildScrollerCard();
    buildManagerCard();
    group *pages[] = {&s.fontsframe, &s.gengroup, &s.popupgroup, &s.scrollframe, &s.managergroup};
    // Five is the length of both `pages` and `cardlabels`.
    for (int i = 0; i < 5; i++)
        s.optscard.Add(cardlabels[i], pages[i]);

    s.savegroup.Name("savegroup");
    s.savegroup.Horiz();
    s.but_save.Name("but_save");
    s.but_save.Text(" _Save ");
    s.but_save.Callback(this, static_cast<void (callable::*)(gadget *, int)>(&psetup_dialog::writeconfhook));
    s.but_status.Name("but_status");
    s.but_status.NoUnderline();
    s.but_status.Text("              ");
    s.but_status.Font(FONT_SMALL);
    s.but_status.Center();
    s.but_close.Name("but_close");
    s.but_close.Text(" _Close ");
    // Escape presses Close; openWindow also gives this button the keys when the window opens.
    s.but_close.ApplyXKey(XK_Escape, 0);
    s.but_close.Callback(this, static_cast<void (callable::*)(gadget *, int)>(&psetup_dialog::closebutton));
    addMembers(s.savegroup, {&s.but_save, &s.but_status, &s.but_close});

    addMembers(s.maingroup, {&s.savemode, &s.optscard, &s.savegroup});
}

void psetup_dialog::buildFontsCard()
{
    setupwidgets &s = *w;
    anonymous(s.fontsframe);
    s.fontsframe.Title("Object fonts");
    s.allfonts.Name("allfonts");
    s.allfonts.Horiz();
    s.fontsgroup.Name("fontsgroup");
    s.fontsgroup.Vert();
    s.fontsgroup.Weight(150);
    auto get = static_cast<void (callable::*)(gadget *, int)>(&psetup_dialog::font_get);
    auto undo = static_cast<void (callable::*)(gadget *, int)>(&psetup_dialog::font_undo);
    // Row i gets gadget names from font_1 and get_1 upward, numbered one above its index.
    for (int i = 0; i < kSetupFonts; i++) {
        setupfontrow &r = s.fonts[static_cast<size_t>(i)];
        char name[24];
        anonymous(r.row);
        r.row.Horiz();
        r.row.UseSmallest();
        r.row.Center();

        snprintf(name, sizeof name, "font_%d", i + 1);
        r.font.Name(name);
        r.font.Font(FONT_FIXED);
        // The record keeps a font name in 80 bytes with its terminator.
        r.font.MaxChars(sizeof defaults.font[0] - 1);
        r.font.AlwaysMode();

        anonymous(r.chooser);
        r.chooser.Vert();
        r.fontsel.Name("fontsel");
        // FONT_FIXED is a 1-based font number, so it is compared with i + 1. Only that row's
        // chooser is limited to fixed-spacing fonts.
        if (i + 1 == FONT_FIXED)
            r.fontsel.Spacing_Fixed();
        r.setbutton.Name("get_button");
        r.setbutton.Text("Set font");
        addMembers(r.chooser, {&r.fontsel, &r.setbutton});

        snprintf(name, sizeof name, "get_%d", i + 1);
        r.get.Name(name);
        r.get.Text("Font...");
        r.get.Weight(10);
        r.get.Font(FONT_SMALL);
        // The Font... button shows the chooser group, and Set font is made its closing gadget;
        // font_get then reads the chooser.
        r.get.Apply(&r.chooser, "choose font", 50);
        r.get.CloseGadget(r.setbutton);
        // Both buttons carry the 1-based font number. The handlers take one off it to find the row
        // and use it as it stands in the record.
        r.get.userdata = i + 1;
        r.get.Callback(this, get);

        snprintf(name, sizeof name, "old_%d", i + 1);
        r.undo.Name(name);
        r.undo.Text("undo");
        r.undo.Font(FONT_SMALL);
        r.undo.Weight(10);
        r.undo.userdata = i + 1;
        r.undo.Callback(this, undo);

        addMembers(r.row, {&r.font, &r.get, &r.undo});
        s.fontsgroup.Add(r.row, fontlabels[i]);
    }
    s.allfonts.Add(s.fontsgroup);
    s.fontsframe.Add(s.allfonts);
}

void psetup_dialog::buildGeneralCard()
{
    setupwidgets &s = *w;
    auto handler = static_cast<void (callable::*)(gadget *, int)>(&psetup_dialog::controlhandler);

    // The general card is a row of two columns: help and colour on the left, double click and
    // input focus on the right.
    frame(s.gengroup, "gengroup", "General settings", Line::Row, 5);
    anonymous(s.leftcolumn);
    s.leftcolumn.Vert();
    s.leftcolumn.YDistance(3);
    anonymous(s.rightcolumn);
    s.rightcolumn.Vert();

    frame(s.helpgroup, "helpgroup", "Help bubble", Line::Column, 2);
    // From 0 to 100 tenths (10.0s) to open and 0 to 200 (20.0s) to close. Only the opening slider
    // reports, because its value locks the other two controls.
    valueSlider(s.opendelay, "opendelay", 0, 100, opendelaytext);
    s.opendelay.Callback(this, handler);
    valueSlider(s.closedelay, "closedelay", 0, 200, closedelaytext);
    s.bubblemode.Name("bubblemode");
    s.bubblemode.Items(bubbleitems);
    addLabelled(s.helpgroup, {{&s.opendelay, "o_pen delay"},
                              {&s.closedelay, "c_lose delay"},
                              {&s.bubblemode, "Helpbox apperance"}});

    s.mixgroup.Name("mixgroup");
    s.mixgroup.Vert();
    s.basecolorgroup.Name("basecolorgroup");
    s.basecolorgroup.Horiz();
    s.basecolorgroup.UseSmallest();
    s.basecolor.Name("basecolor");
    s.basecolor.Text("_Base color");
    // The same bound sizes the buffer that GUI2config reads the entry into.
    s.basecolor.MaxChars(kBaseColorChars);
    s.basecolor.AlwaysMode();
    s.colorpopupgroup.Name("colorpopupgroup");
    s.colorpopupgroup.Vert();
    s.color.Name("color");
    s.use.Name("use");
    s.use.Text("Use");
    addMembers(s.colorpopupgroup, {&s.color, &s.use});
    s.basecolorpopupbutton.Name("basecolorpopupbutton");
    s.basecolorpopupbutton.Text("...");
    s.basecolorpopupbutton.Weight(5);
    // The "..." button shows the colour picker; Use closes it, and colorhandler copies the picked
    // colour into the entry.
    s.basecolorpopupbutton.Apply(&s.colorpopupgroup, "choose color", 160);
    s.basecolorpopupbutton.CloseGadget(s.use);
    s.basecolorpopupbutton.Callback(this,
                                    static_cast<void (callable::*)(gadget *, int)>(&psetup_dialog::colorhandler));
    addMembers(s.basecolorgroup, {&s.basecolor, &s.basecolorpopupbutton});
    s.mixgroup.Add(s.basecolorgroup);

    frame(s.clickgroup, "clickgroup", "Double click delay", Line::Column, 5);
    // From 10 ms to 1 s; each move of the slider reaches controlhandler, so the test button tries
    // the new delay.
    valueSlider(s.clickdelay, "clickdelay", 10, 1000, clickdelaytext);
    s.clickdelay.Callback(this, handler);
    s.clicktest.Name("clicktest");
    s.clicktest.Text("click to test");
    s.clicktest.Callback(this, handler);
    s.clickreport.Name("clickreport");
    s.clickreport.Text(" ");
    s.clickreport.Center();
    s.clickreport.Font(FONT_FIXED);
    addMembers(s.clickgroup, {&s.clickdelay, &s.clicktest, &s.clickreport});

    frame(s.inputmodegroup, "inputmodegroup", "Line input focus", Line::Column, 5);
    s.inputmode.Name("inputmode");
    s.inputmode.Items(inputmodeitems);
    // The selected index is stored as `inputmode` as it stands.
    s.inputmodegroup.Add(s.inputmode, "activate by");

    addMembers(s.leftcolumn, {&s.helpgroup, &s.mixgroup});
    addMembers(s.rightcolumn, {&s.clickgroup, &s.inputmodegroup});
    addMembers(s.gengroup, {&s.leftcolumn, &s.rightcolumn});
}

void psetup_dialog::buildPopupCard()
{
    setupwidgets &s = *w;
    frame(s.popupgroup, "popupgroup", "Pull Down menu and popup", Line::Column, 8);
    s.popupmove.Name("popupmove");
    s.popupmove.Text("don't _highlight menu item\nduring mouse move");
    s.popupline.Name("popupline");
    s.popupline.Text("place all items in a line");
    s.newmenustyle.Name("newmenustyle");
    s.newmenustyle.Text("alternate menu style");
    addMembers(s.popupgroup, {&s.popupmove, &s.popupline, &s.newmenustyle});
}

void psetup_dialog::buildScrollerCard()
{
    setupwidgets &s = *w;
    // No name, so this outer frame only arranges, yet it keeps its title.
    frame(s.scrollframe, nullptr, "Scroller, Slider & Lists settings", Line::Row, 5);

    frame(s.scrollergroup, "scrollergroup", "Scroller and Slider settings", Line::Column, 5);
    anonymous(s.scrollerframe);
    s.scrollerframe.Title("Sc_roller");
    s.scrollerframe.UseSmallest();
    s.scrollerframe.Vert();
    s.scrollermode.Name("scrollermode");
    s.scrollermode.Items(embossitems);
    // The keys 'r' and 'l' match the letters marked in the frame titles "Sc_roller" and "S_lider".
    s.scrollermode.ApplyKey('r', 0);
    s.scrollerruler.Horiz();
    s.scrollerbuttons.Name("scrollerbuttons");
    s.scrollerbuttons.Items(arrowitems);
    addMembers(s.scrollerframe, {&s.scrollermode, &s.scrollerruler, &s.scrollerbuttons});
    anonymous(s.sliderframe);
    s.sliderframe.Title("S_lider");
    s.slidermode.Name("slidermode");
    s.slidermode.Items(embossitems);
    s.slidermode.ApplyKey('l', 0);
    s.sliderframe.Add(s.slidermode);
    addMembers(s.scrollergroup, {&s.scrollerframe, &s.sliderframe});

    frame(s.listsgroup, "listsgroup", "lists & listview settings", Line::Column, 5);
    s.multichoice1.Name("multichoice1");
    s.multichoice1.Items(keyitems);
    s.multichoice2.Name("multichoice2");
    s.multichoice2.Items(keyitems);
    s.multichoice3.Name("multichoice3");
    s.multichoice3.Items(buttonitems);
    addLabelled(s.listsgroup, {{&s.multichoice1, "_Multiselection with button 1 and"},
                               {&s.multichoice2, "_Block multiselection with button 1 and"},
                               {&s.multichoice3, "With m_ouse"}});

    addMembers(s.scrollframe, {&s.scrollergroup, &s.listsgroup});
}

void psetup_dialog::buildManagerCard()
{
    setupwidgets &s = *w;
    auto hook = static_cast<void (callable::*)(gadget *, int)>(&psetup_dialog::filelisthook);
    frame(s.managergroup, "managergroup", "Program settings manager", Line::Row, 5);
    s.fileslist.Name("fileslist");
    s.fileslist.FilesOnly();
    s.fileslist.MultiSelect();
    // Without HOME the list keeps its own starting directory.
    if (const char *home = getenv("HOME"))
        s.fileslist.SetDir(home);
    s.fileslist.SetPattern(".Ketrel*");
    s.fileslist.Callback(this, hook);

    s.mcontrolgroup.Name("mcontrolgroup");
    s.mcontrolgroup.Weight(60);
    s.mcontrolgroup.Vert();
    s.remove.Name("remove");
    s.remove.Text("remo_ve");
    s.read.Name("read");
    s.read.Text("_read");
    s.mruler.Horiz();
    s.mruler.Space(4);
    s.dspname.Name("dspname");
    s.dspname.Text("_Display");
    s.dspname.MaxChars(50);
    s.dspname.AlwaysMode();
    // The context menus offer the dialog's own display and program name as identifier 1.
    offerName(s.dspname, s.dspname_popup, "dspname_popup", "set display", displayname.c_str());
    s.prgname.Name("prgname");
    s.prgname.Text("_Program");
    s.prgname.MaxChars(50);
    offerName(s.prgname, s.prgname_popup, "prgname_popup", "set program", programname.c_str());
    s.rename.Name("rename");
    s.rename.Text("re_name");
    s.symlink.Name("symlink");
    s.symlink.Text("_link to selected");
    // Every manager control reports to the one hook, which tells them apart by the gadget it
    // receives; the ruler does not report.
    gadget *reporting[] = {&s.fileslist, &s.remove, &s.read, &s.dspname_popup, &s.prgname_popup, &s.dspname,
                           &s.prgname, &s.rename, &s.symlink};
    for (gadget *g : reporting)
        g->Callback(this, hook);
    addMembers(s.mcontrolgroup, {&s.remove, &s.read, &s.mruler, &s.dspname, &s.prgname, &s.rename, &s.symlink});

    addMembers(s.managergroup, {&s.fileslist, &s.mcontrolgroup});
}

void psetup_dialog::buildMenu()
{
    menu &m = w->bar;
    m.AddMenu("Setup");
    m.AddSub("Load config");
    m.AddHeadline("load config");
    // Item i + 1 loads scope i; menuhandler maps the identifier back by taking one off.
    static const char *const loadkeys[SCOPE_COUNT] = {"a1", "a2", "a3", "a4"};
    for (int i = 0; i < SCOPE_COUNT; i++)
        m.Add(scopelabels[i], loadkeys[i], i + 1);
    m.AddRuler();
    m.Add("from file...", "l", 5);
    m.AddRuler();
    m.Add("Settings manager", "m", 6);
    m.EndSub();
    m.Add("Close", 7);
    m.Add("Close & use in new windows", "w", 8);
    m.AddMenu("Extra");
    m.Add("Save class view", "Ctrl+Alt+Shift+Enter", 1);
    // The Root menu appears only when the real user id is 0.
    if (getuid() == 0) {
        static const char *const scopes[] = {"private config files", "global config files", nullptr};
        static const char *const scopekeys[] = {"f5", "f6", nullptr};
        m.AddMenu("Root");
        m.Add("Save for program systemwide...", 1);
        m.Add("Save Ketrel systemwide...", 2);
        m.AddRuler();
        m.AddHeadline("Settings manager");
        m.AddMX(scopes, scopekeys, 3);
    }
    m.NoHelpMenu(NH_SETUPLOCKED, owner);
    m.Callback(this, static_cast<void (callable::*)(gadget *, int)>(&psetup_dialog::menuhandler));
    // menuhandler reads the selection back through this pointer.
    bar = &m;
}

// Whether the window's geometry resource gives a position.
static bool storedPlace(appwindow &win)
{
    // XParseGeometry returns a mask of the parts it found. A size alone, such as "400x300", sets
    // neither XValue nor YValue, so the window opens under the pointer.
    const char *geometry = win.GetResource("geometry");
    int x, y;
    unsigned w, h;
    return geometry && (XParseGeometry(geometry, &x, &y, &w, &h) & (XValue | YValue));
}

void psetup_dialog::openWindow(Xwindows *parent)
{
    appwindow &win = w->window;
    int x = 0, y = 0;
    // Without a parent window the position starts at 0,0.
    if (parent && parent->window())
        parent->Position(x, y);
    win.InitSize(x, y, 10);
    win.Init();
    win.Callback(this, static_cast<void (callable::*)(callable *, appwindow *)>(&psetup_dialog::closerequest));
    // A place stored when the dialog closed (or given by the user) is
    // where it comes back; without one it opens under the pointer.
    if (!storedPlace(win))
        win.PlaceUnderPointer();
    // The group and the menu are attached before Create builds the window.
    win.SetGroup(w->maingroup);
    win.SetMenu(w->bar);
    win.Create();
    // Set only once the window exists; Start refuses a second opening while it is set, and close()
    // clears it.
    window = &win;
    lockManager();
    // Like a message box's last button, the button that Escape presses has
    // the keys as the window opens.
    w->but_close.ActivateKey();
}

/* ---- closing ---- */

// The window's size and its place as the window manager put it come back
// at the next opening through the window's geometry resource.
void psetup_dialog::close()
{
    // A second close, for example a close request after the button, does nothing.
    if (!window)
        return;
    const std::string geometry = kt_internal::geometryToStore(window);
    // When no geometry can be worked out, the stored resource is left as it was.
    if (!geometry.empty())
        window->SetResource("*settings_dialog_window.geometry", geometry.c_str());
    window->Close();
    window = nullptr;
    // Deletion waits for the loop, because close is reached from callbacks of the dialog's own
    // button, window and menu.
    kt_internal::deleteSoon(owner);
}

void psetup_dialog::closebutton(gadget *, int) { close(); }

void psetup_dialog::closerequest(callable *, appwindow *) { close(); }

// The format must contain "%s"; only the first occurrence is replaced by `name`.
void psetup_dialog::showStatus(const char *format, const std::string &name)
{
    status = format;
    status.replace(status.find("%s"), 2, name);
    w->but_status.Text(status.c_str());
}

/* ---- handlers inside the window ---- */

// Help bubbles that never open have neither a closing delay nor a look.
void psetup_dialog::lockDelays()
{
    // Called after every change of the opening delay and after each load, so the locks always
    // follow the slider.
    if (w->opendelay.Value() == 0) {
        w->closedelay.Lock();
        w->bubblemode.Lock();
    } else {
        w->closedelay.Unlock();
        w->bubblemode.Unlock();
    }
}

void psetup_dialog::controlhandler(gadget *g, int)
{
    setupwidgets &s = *w;
    if (g == &s.opendelay) {
        lockDelays();
    } else if (g == &s.clickdelay) {
        // The test button beside it tries the new delay at once.
        defaults.doubleclickdelay = s.clickdelay.Value();
    } else if (g == &s.clicktest) {
        // Shows "yes" or "no" from appwindow::DoubleClick().
        s.clickreport.Text(appwindow::DoubleClick() ? "yes" : "no");
    }
}

void psetup_dialog::font_get(gadget *g, int)
{
    // Copies the chooser's font into the entry only; the record changes only at a save or "Close &
    // use".
    setupfontrow &r = w->fonts[static_cast<size_t>(g->userdata - 1)];
    r.font.Default(r.fontsel.GetFont());
}

void psetup_dialog::font_undo(gadget *g, int)
{
    int n = static_cast<int>(g->userdata);
    setupfontrow &r = w->fonts[static_cast<size_t>(n - 1)];
    // The saved snapshot is indexed by font number, so the undo reverts to the values from the
    // last load or save.
    const char *name = kt_internal::setupDefaults().font[n];
    r.font.Default(name);
    r.fontsel.SetFont(name);
}

// Copies the picker's colour into the entry as text.
void psetup_dialog::colorhandler(gadget *, int) { w->basecolor.Default(w->color.GetColor()); }
