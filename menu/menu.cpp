/* menu: the menu bar of an application window (appwindow.cpp lays it out
 * above the content).  Titles with their pop-up menus (popup.cpp), which
 * send their events to the bar, so that the dispatcher reports the bar for
 * a choice by mouse, key or shortcut; the automatic help menu and the
 * actions of its entries, which the bar runs itself and never reports. */
#include <ketrel/menu.h>

#include <ketrel/Xwindows.h>
#include "core/bounds_internal.h"
#include "core/dlist_internal.h"
#include "core/object_internal.h"
#include <ketrel/dlist.h>
#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>
#include <ketrel/ketrel_config.h>
#include "menu/appwindow_internal.h"
#include "menu/helpmenu_internal.h"
#include <ketrel/popup.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Item ids of the standard help entries, added by addStandardEntries; helpCheck runs their
// actions.
constexpr int kSetupEntry = static_cast<int>(0x80000001u);
constexpr int kAboutLibraryEntry = static_cast<int>(0x80000002u);
constexpr int kCloseEntry = static_cast<int>(0x80000003u);
constexpr int kAboutProgramEntry = static_cast<int>(0x80000004u);

// The bar takes compressed exposures, motion (only the latest) and buttons 1 and 3; a press over a
// title opens its menu.
constexpr unsigned kBarMode = GM_COMPRESSEXPOSE | GM_LASTMOTION | GM_MOTION | GM_BUTTON3 | GM_BUTTON1;

// Set by NoHelpMenu(NH_SETUID) in a set-uid process: no help menu of the process
// offers the settings dialog, which writes files.
bool reason_suid = false;

}  // namespace

// One title of the bar with its pop-up. Owned by the bar's list, deleted in Clear.
struct menutitle : node {
    menu *bar = nullptr;
    unsigned char kind = 0;         // bit 0: help menu, placed at the right
    gfx_text text;
    // x is the left edge in the bar; width and height are the text's plus padding, set by measure
    // and place.
    int x = 0, height = 0, width = 0;
    popup pop;

    bool isHelp() const { return kind & 1; }
};

class pmenu {
public:
    explicit pmenu(menu *o) : owner(o) {}

    // NOHELP stops the automatic help menu and the standard entries. NOHELPOTHER and
    // NOHELPTRANSIENT record why it was set, and are always set together with it.
    enum : unsigned char { NOHELP = 0x01, NOHELPOTHER = 0x02, SETUPLOCKED = 0x04, NOHELPTRANSIENT = 0x08,
                           NEWSTYLE = 0x10 };

    static pmenu *of(menu *m) { return m->menu_private; }

    menu *owner;
    dlist titles;
    // 1-based position of the title whose menu last opened or chose; 0 until then. Never reset by
    // Clear.
    int chosen = 0;
    // The title that the Add calls fill: the last one added.
    menutitle *current = nullptr;
    // The title whose menu is open, drawn pressed; null when none.
    menutitle *open = nullptr;
    // 1-based position of the help title holding the standard entries; 0 when there is none.
    int helppos = 0;
    unsigned char flags = 0;
    int rx = 0, ry = 0;             // root position of the bar when a menu last opened

    menutitle *titleAt(int pos);
    menutitle *titleOver(int x);
    // Null gives 0, the value meaning "no title".
    int positionOf(menutitle *t) { return t ? kt_internal::positionOf(titles, t, {}) : 0; }
    void refreshStyle();
    void addAutomaticHelp();
    void addStandardEntries(bool trailingRuler);
    void measure();
    void place();
    void setUpMenu(menutitle *t);
    void openTitle(menutitle *t);
    void endChoice();
    void draw();
    int helpCheck();
    static int keyHook(popup *p, intptr_t data);
};

/* ---- the help menu's actions, filled by the dialogs layer ---- */

namespace {

kt_internal::HelpMenuHooks helpMenuHooks;

}  // namespace

kt_internal::HelpMenuHooks kt_internal::setHelpMenuHooks(const HelpMenuHooks &hooks)
{
    // Returns the hooks it replaces.
    return std::exchange(helpMenuHooks, hooks);
}

/* ---- construction ---- */

menu::menu() : Ddraw(this), menu_private(new (std::nothrow) pmenu(this))
{
    if (!menu_private)
        outOfMemory("menu");
    Name("menu");
    // Sets the border size from the style before anything is measured.
    menu_private->refreshStyle();
    Font(FONT_MENU);
}

menu::~menu()
{
    // Free clears the titles and deletes the bar's objects as well.
    if (gg_win())
        Free();
    // Titles hold their menus by value: they must be gone before the
    // objects below the bar are deleted one by one.
    Clear();
    kt_internal::deleteObjectsBelow(this);
    delete menu_private;
}

char *menu::Class()
{
    // A static buffer: every bar returns the same storage.
    static char name[] = "menu";
    return name;
}

void pmenu::refreshStyle()
{
    // Read again in GSetLimits and Create, so a change of the defaults takes effect there.
    if (defaults.menunewstyle)
        flags |= NEWSTYLE;
    else
        flags &= ~NEWSTYLE;
    owner->BorderSize(flags & NEWSTYLE ? 1 : 2);
}

/* ---- titles and items ---- */

menutitle *pmenu::titleAt(int pos)
{
    // 1-based, and the loop stops at the list's end node, whose next is null. Position 0 or one
    // past the last gives null.
    int at = 1;
    for (node *n = titles.head; n->next; n = n->next, at++)
        if (at == pos)
            return static_cast<menutitle *>(n);
    return nullptr;
}

menutitle *pmenu::titleOver(int x)
{
    for (node *n = titles.head; n->next; n = n->next) {
        menutitle *t = static_cast<menutitle *>(n);
        // Both edges count, so on a boundary the earlier title wins.
        if (x >= t->x && x <= t->x + t->width)
            return t;
    }
    return nullptr;
}

void menu::AddMenu(const char *text)
{
    pmenu *p = menu_private;
    // The list owns the title; Clear frees its menu and deletes it.
    menutitle *t = new menutitle;
    t->bar = this;
    t->text.Text(text);
    t->text.Adjust(ALIGN_CENTRED);
    t->pop.Name(text ? text : "");
    t->pop.ParentClass(this);
    p->titles.AddTail(t);
    // Later Add calls go to this title's menu.
    p->current = t;
}

void menu::AddHelpMenu(const char *text)
{
    pmenu *p = menu_private;
    AddMenu(text);
    p->current->kind |= 1;
    // Only the first help menu gets the standard entries, and none once NOHELP is set.
    if (p->helppos || (p->flags & pmenu::NOHELP))
        return;
    p->helppos = p->positionOf(p->current);
    // A trailing ruler separates them from the entries the application adds after.
    p->addStandardEntries(true);
}

void pmenu::addStandardEntries(bool trailingRuler)
{
    popup &m = current->pop;
    // The settings entry is left out in a set-uid process and locked when NH_SETUPLOCKED was
    // given.
    if (!reason_suid) {
        m.Add("Ketrel setup...", "f12", kSetupEntry);
        if (flags & SETUPLOCKED)
            m.LockItem(kSetupEntry);
    }
    m.Add("About Ketrel...", "F12", kAboutLibraryEntry);
    m.Add("Close window", nullptr, kCloseEntry);
    m.AddRuler();
    m.Add("About program...", nullptr, kAboutProgramEntry);
    if (trailingRuler)
        m.AddRuler();
}

void pmenu::addAutomaticHelp()
{
    // Nothing is added when help was turned off or a help menu already exists.
    if ((flags & NOHELP) || helppos)
        return;
    // Set to the position the new title will take before AddHelpMenu runs. AddHelpMenu then sees
    // helppos and adds no entries itself; they are added below, without a trailing ruler.
    helppos = kt_internal::nodeCount(titles) + 1;
    owner->AddHelpMenu("Ketrel");
    addStandardEntries(false);
}

namespace {

// Null before the first title: the Add calls then do nothing.
popup *currentMenu(pmenu *p) { return p->current ? &p->current->pop : nullptr; }

}  // namespace

void menu::Add(const char *text, const char *shortcut, int id)
{
    if (popup *m = currentMenu(menu_private))
        m->Add(text, shortcut, id);
}

void menu::Add(const char *text, int id) { Add(text, nullptr, id); }

void menu::AddSel(const char *text, const char *shortcut, int id)
{
    if (popup *m = currentMenu(menu_private))
        m->AddSel(text, shortcut, id);
}

void menu::AddSel(const char *text, int id) { AddSel(text, nullptr, id); }

void menu::AddMX(const char *const *texts, const char *const *shortcuts, int id)
{
    if (popup *m = currentMenu(menu_private))
        m->AddMX(texts, shortcuts, id);
}

void menu::AddMX(const char *const *texts, int id) { AddMX(texts, nullptr, id); }

void menu::AddHeadline(const char *text)
{
    if (popup *m = currentMenu(menu_private))
        m->AddHeadline(text);
}

void menu::AddRuler()
{
    if (popup *m = currentMenu(menu_private))
        m->AddRuler();
}

void menu::AddSub(const char *text)
{
    if (popup *m = currentMenu(menu_private))
        m->AddSub(text);
}

void menu::EndSub()
{
    if (popup *m = currentMenu(menu_private))
        m->EndSub();
}

void menu::NoHelpMenu(int type, void *arg)
{
    pmenu *p = menu_private;
    switch (type) {
    case NH_OTHERBAR:
        // Only a bar that already has a help menu turns this one's off.
        if (menu *other = static_cast<menu *>(arg); other && pmenu::of(other)->helppos)
            p->flags |= pmenu::NOHELP | pmenu::NOHELPOTHER;
        break;
    case NH_TRANSIENT: {
        Xwindows *w = static_cast<Xwindows *>(arg);
        Window forWindow = 0;
        // Only a window with a transient-for hint naming a window.
        if (w && w->window() && XGetTransientForHint(w->display(), w->window(), &forWindow) && forWindow)
            p->flags |= pmenu::NOHELP | pmenu::NOHELPTRANSIENT;
        break;
    }
    case NH_SETUID:
        // Only when real and effective uid differ and the real uid is not root.
        if (getuid() != geteuid() && getuid() != 0)
            reason_suid = true;
        break;
    case NH_SETUPLOCKED:
        p->flags |= pmenu::SETUPLOCKED;
        break;
    default:
        break;
    }
}

void menu::Clear()
{
    pmenu *p = menu_private;
    // The open menu is closed before its title is deleted.
    if (p->open) {
        p->open->pop.Close();
        p->open = nullptr;
    }
    while (node *n = p->titles.RemHead()) {
        menutitle *t = static_cast<menutitle *>(n);
        t->pop.Free();
        delete t;
    }
    // Reset, so the automatic help menu is added again at the next GSetLimits, Create or Recreate.
    p->helppos = 0;
    p->current = nullptr;
}

/* ---- items by menu position ---- */

void menu::LockItem(int n, int id)
{
    // n is a 1-based title position; a missing title is ignored, and the getters answer 0.
    if (menutitle *t = menu_private->titleAt(n))
        t->pop.LockItem(id);
}

void menu::UnlockItem(int n, int id)
{
    if (menutitle *t = menu_private->titleAt(n))
        t->pop.UnlockItem(id);
}

void menu::LockHeadOf(int n, int id)
{
    if (menutitle *t = menu_private->titleAt(n))
        t->pop.LockHeadOf(id);
}

void menu::UnlockHeadOf(int n, int id)
{
    if (menutitle *t = menu_private->titleAt(n))
        t->pop.UnlockHeadOf(id);
}

void menu::State(int n, int id, int s)
{
    if (menutitle *t = menu_private->titleAt(n))
        t->pop.State(id, s);
}

int menu::State(int n, int id)
{
    menutitle *t = menu_private->titleAt(n);
    return t ? t->pop.State(id) : 0;
}

void menu::Selected(int n, int id, int k)
{
    if (menutitle *t = menu_private->titleAt(n))
        t->pop.Selected(id, k);
}

int menu::Selected(int n, int id)
{
    menutitle *t = menu_private->titleAt(n);
    return t ? t->pop.Selected(id) : 0;
}

int menu::Menu() { return menu_private->chosen; }

int menu::MID()
{
    // The item id of the chosen title's menu, or 0 when no title is chosen.
    menutitle *t = menu_private->titleAt(menu_private->chosen);
    return t ? t->pop.PID() : 0;
}

// Position in the top byte, item id below: title 2 with id 5 gives 0x02000005.
int menu::Selection() { return static_cast<int>(static_cast<unsigned>(Menu()) << 24 | static_cast<unsigned>(MID())); }

/* ---- sizes, positions, creation ---- */

void pmenu::measure()
{
    int sum = 0, tallest = 0;
    for (node *n = titles.head; n->next; n = n->next) {
        menutitle *t = static_cast<menutitle *>(n);
        t->text.Adjust(ALIGN_CENTRED);
        // Text plus 15 wide, plus 14 high. Texts 40 and 60 wide with RealSize 2 give a minimum
        // width of 55+75+4+10 = 144.
        t->width = t->text.width(owner) + 15;
        t->height = t->text.height(owner) + 14;
        sum += t->width;
        tallest = std::max(tallest, t->height);
    }
    owner->minwidth = sum + 2 * owner->RealSize() + 10;
    // The height is fixed at the tallest title, or 14 with no titles.
    owner->minheight = owner->maxheight = tallest ? tallest : 14;
}

void pmenu::place()
{
    // Ordinary titles go left to right in list order from 5 pixels inside the border; help titles
    // then go right to left from the right edge, so the first help title ends up rightmost.
    int edge = owner->RealSize() + 5;
    for (node *n = titles.head; n->next; n = n->next) {
        menutitle *t = static_cast<menutitle *>(n);
        if (!t->isHelp()) {
            t->x = edge;
            edge += t->width;
        }
    }
    edge = owner->gg_width() - owner->RealSize() - 5;
    for (node *n = titles.head; n->next; n = n->next) {
        menutitle *t = static_cast<menutitle *>(n);
        if (t->isHelp()) {
            t->x = edge - t->width;
            edge = t->x;
        }
    }
}

void menu::GSetLimits()
{
    pmenu *p = menu_private;
    p->refreshStyle();
    p->addAutomaticHelp();
    // Measuring happens only when limits are invalid; placing always happens, since the width may
    // have changed.
    if (!limits_valid) {
        limits_valid = 1;
        p->measure();
    }
    p->place();
}

void pmenu::setUpMenu(menutitle *t)
{
    popup &m = t->pop;
    // Each menu is set up once; Recreate skips those that already have a window.
    if (m.gg_win())
        return;
    m.ParentClass(owner);
    // The title's pointer rides along as the hook's data, for keyHook.
    m.KeyHook(keyHook, reinterpret_cast<intptr_t>(t));
    m.CopyFont(owner);
    m.Dimensions(owner->gg_win(), t->x, 0, 10, 10);
    // The menu's events go to the bar, which the dispatcher then reports.
    m.SendEventTo(owner);
    m.Create();
}

int menu::Create()
{
    if (win)
        return 1;
    pmenu *p = menu_private;
    p->refreshStyle();
    Background(p->flags & pmenu::NEWSTYLE ? col_shinebackground() : col_background());
    // The help menu is added before creating, so it is measured and placed with the rest.
    p->addAutomaticHelp();
    if (!gadget::Create())
        return 0;
    Mode(kBarMode);
    p->measure();
    limits_valid = 1;
    p->place();
    for (node *n = p->titles.head; n->next; n = n->next)
        p->setUpMenu(static_cast<menutitle *>(n));
    return 1;
}

void menu::Recreate()
{
    pmenu *p = menu_private;
    if (!gg_win())
        return;
    // Adds titles made since Create, then measures, places and redraws them all.
    p->addAutomaticHelp();
    p->measure();
    limits_valid = 1;
    p->place();
    for (node *n = p->titles.head; n->next; n = n->next)
        p->setUpMenu(static_cast<menutitle *>(n));
    p->draw();
}

void menu::Free()
{
    // The titles and their menus go, so a bar created again starts empty.
    Clear();
    gadget::Free();
    // The bar's own objects only: another bar may have the same full name.
    kt_internal::deleteObjectsBelow(this);
}

void menu::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    gadget::Resize(w, h);
    // Help titles hang from the right edge, so they must follow the new width.
    menu_private->place();
}

void menu::Lock() { gadget::Lock(); }
void menu::Unlock() { gadget::Unlock(); }

void menu::Block(int n)
{
    // The bar first, then its menus; Unblock goes in the reverse order.
    gadget::Block(n);
    for (node *at = menu_private->titles.head; at->next; at = at->next)
        static_cast<menutitle *>(at)->pop.Block(n);
}

void menu::Unblock(int n)
{
    for (node *at = menu_private->titles.head; at->next; at = at->next)
        static_cast<menutitle *>(at)->pop.Unblock(n);
    gadget::Unblock(n);
}

/* ---- drawing ---- */

void pmenu::draw()
{
    menu *m = owner;
    if (!m->gg_win())
        return;
    Display *d = m->display();
    GC gc = m->gg_gc();
    int w = m->gg_width(), h = m->gg_height(), rs = m->RealSize();
    bool newstyle = flags & NEWSTYLE;
    unsigned long background = newstyle ? m->col_shinebackground() : m->col_background();
    if (newstyle) {
        XSetForeground(d, gc, m->col_shadow2());
        XDrawLine(d, m->gg_win(), gc, 0, h - 2, w, h - 2);
        XSetForeground(d, gc, m->col_shine2());
        XDrawLine(d, m->gg_win(), gc, 0, h - 1, w, h - 1);
    } else {
        m->borderUpFill(m, 0, 0, w, h);
    }
    for (node *n = titles.head; n->next; n = n->next) {
        menutitle *t = static_cast<menutitle *>(n);
        // The height of a title's field inside the border.
        int bh = h - 2 * rs - 3;
        // The open title is drawn pressed in the new style and raised in the old; the others are
        // cleared to the background.
        if (t == open && newstyle) {
            m->borderDown(m, t->x, rs + 1, t->width, bh);
        } else if (t == open) {
            m->borderUpFill(m, t->x, rs + 1, t->width, bh);
        } else if (t->width > 0 && bh > 0) {
            XSetForeground(d, gc, background);
            XFillRectangle(d, m->gg_win(), gc, t->x, rs + 1, static_cast<unsigned>(t->width),
                           static_cast<unsigned>(bh));
        }
        t->text.draw_normal(m, t->x, 0, t->width, t->height);
    }
}

void menu::GExpose(XEvent *ev)
{
    // Exposures of an open menu come through the bar, which its menus send
    // their events to.
    if (pathchild && ev) {
        pathchild->GExpose(ev);
        return;
    }
    menu_private->draw();
}

/* ---- opening, switching and choosing ---- */

void pmenu::openTitle(menutitle *t)
{
    int rs = owner->RealSize();
    // Opens below the title, at the bar's root position taken when the press opened a menu.
    t->pop.Open(rx + t->x, ry + t->height - rs - 2, t->width);
    open = t;
    draw();
    // An arrow while a menu is open; endChoice resets it.
    owner->MCursor(XC_arrow);
}

void pmenu::endChoice()
{
    open = nullptr;
    draw();
    owner->MCursor(MC_NONE);
}

// Presses and releases are handled in GActivate and GSelected.
void menu::GActionPress(int, int, int, int, unsigned, int, int) {}
void menu::GActionRelease(int, int, int, int, unsigned, int, int) {}

int menu::GActivate(XEvent *ev, int type)
{
    pmenu *p = menu_private;
    // Keys, ticks and presses go to the open menu.
    if (p->open)
        return p->open->pop.GActivate(ev, type);
    // Only a button press over a title opens a menu.
    if (type != GT_MOUSE || !ev || ev->type != ButtonPress)
        return 0;
    menutitle *t = p->titleOver(ev->xbutton.x);
    if (!t)
        return 0;
    // The root position is saved for placing menus and for tests of later pointer positions.
    GetPositionOnRoot(display(), gg_win(), p->rx, p->ry);
    p->chosen = p->positionOf(t);
    p->openTitle(t);
    // Accepted and notified, so the dispatcher routes the following release here.
    return GR_ACCEPTED | GR_NOTIFY;
}

int menu::GSelected(XEvent *ev, int type, int inside)
{
    pmenu *p = menu_private;
    menutitle *t = p->open;
    if (!t)
        return 0;
    if (t->pop.GSelected(ev, type, inside)) {
        p->chosen = p->positionOf(t);
        p->endChoice();
        // A help entry runs here and returns 0, so it is not reported as a choice.
        return p->helpCheck() ? GR_SELECTED | GR_NOTIFY : 0;
    }
    if (t->pop.PopupOpen())
        return 0;       // the release of the click that opened it
    // A release over another title after a menu closed without a choice
    // opens that title's menu.
    if (ev && ev->type == ButtonRelease) {
        int xr = ev->xbutton.x_root, yr = ev->xbutton.y_root;
        // Only a release within the bar's row, tested in root coordinates.
        if (yr >= p->ry && yr < p->ry + gg_height())
            if (menutitle *u = p->titleOver(xr - p->rx)) {
                p->openTitle(u);
                return 0;
            }
    }
    p->endChoice();
    return 0;
}

int menu::GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button)
{
    pmenu *p = menu_private;
    menutitle *t = p->open;
    if (!t)
        return 0;
    // Only GR_NOTIFY of the menu's answer passes on.
    int result = t->pop.GMouseMove(x, y, xroot, yroot, state, button) & GR_NOTIFY;
    // Outside the bar's row the open menu keeps the pointer.
    if (yroot < p->ry || yroot >= p->ry + gg_height())
        return result;
    menutitle *u = p->titleOver(xroot - p->rx);
    if (!u || u == t)
        return result;
    // Moving over another title switches menus without a click.
    t->pop.Close();
    p->chosen = p->positionOf(u);
    p->openTitle(u);
    return GR_NOTIFY;
}

/* ---- the help menu ---- */

// 1: the choice is the application's to report; 0: a help entry, whose
// action runs here.
int pmenu::helpCheck()
{
    // A choice outside the help menu is the application's.
    if (!helppos || chosen != helppos)
        return 1;
    // The window holding the bar, which the dialogs open over and the close entry closes.
    Xwindows *window = owner->gg_win() ? GetXwindowsOf(owner->display(), owner->gg_win()) : nullptr;
    const kt_internal::HelpMenuHooks &hooks = helpMenuHooks;
    switch (owner->MID()) {
    case kSetupEntry:
        if (hooks.setupDialog)
            hooks.setupDialog(owner, window);
        // An entry whose hook is unset is still swallowed.
        return 0;
    case kAboutLibraryEntry:
        if (hooks.aboutLibrary)
            hooks.aboutLibrary(owner, window);
        return 0;
    case kCloseEntry:
        if (window) {
            // Only with a window to close; flushed so the request goes out at once.
            kt_internal::sendCloseRequest(window);
            XFlush(owner->display());
        }
        return 0;
    case kAboutProgramEntry:
        if (hooks.aboutProgram)
            hooks.aboutProgram(owner, window);
        return 0;
    default:
        // An item the application added to the help menu is reported like any other.
        return 1;
    }
}

// A shortcut chose an item of the title's menu.
int pmenu::keyHook(popup *, intptr_t data)
{
    // The title that setUpMenu passed as the hook's data.
    menutitle *t = reinterpret_cast<menutitle *>(data);
    pmenu *p = of(t->bar);
    p->chosen = p->positionOf(t);
    // helpCheck's answer goes back: 0 when a help entry ran here.
    return p->helpCheck();
}
