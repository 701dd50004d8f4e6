/* popup items: building the item list (commands, toggles, radio runs,
 * headlines, separators, one level of sub-menus), lookups and changes by
 * identifier, and the shortcut strings: their shown form, and the
 * hook-select binding in the key table of the menu's window (key.cpp)
 * through which a key chooses an item while the menu stays closed.
 * Layout, drawing and interaction are in popup.cpp. */
#include "menu/popup_p.h"

#include "core/dlist_internal.h"
#include "core/key_internal.h"
#include <ketrel/gfx_builtin.h>
#include <ketrel/gfx_object.h>
#include <ketrel/key.h>

#include <X11/keysym.h>

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kShortcutMax = 29;
constexpr int kHighestFunctionKey = 35;     // F35 is the last function keysym

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
char upper(char c) { return static_cast<char>(toupper(static_cast<unsigned char>(c))); }
char lower(char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); }

// The keysym of a one-character key: printable Latin-1 characters are their
// own keysyms (letters in lower case, as key lookups see them).
unsigned long charKeysym(char c)
{
    unsigned char u = static_cast<unsigned char>(lower(c));
    return (u >= 0x20 && u < 0x7f) || u >= 0xa0 ? u : 0;
}

// "f5" and "F12": the number after the letter, 0 when the rest is not a
// number of a function key.
int functionKeyNumber(const std::string &s)
{
    if (s.size() < 2 || (s[0] != 'f' && s[0] != 'F'))
        return 0;
    int n = 0;
    for (size_t i = 1; i < s.size(); i++) {
        if (!isdigit(static_cast<unsigned char>(s[i])))
            return 0;
        n = n * 10 + (s[i] - '0');
        if (n > kHighestFunctionKey)
            return 0;
    }
    return n;
}

// Walks a list with a callback per item; the callback may not remove items.
template <class F>
void forEach(dlist &list, F f)
{
    for (node *n = list.head; n->next; n = n->next)
        f(static_cast<zeilen *>(n));
}

// The first item of the run of adjacent radio items with z's identifier
// that z belongs to.
zeilen *runStart(zeilen *z)
{
    while (z->prev->prev) {
        zeilen *before = static_cast<zeilen *>(z->prev);
        if (!(before->kind & zeilen::RADIO) || before->id != z->id)
            break;
        z = before;
    }
    return z;
}

// Calls f(item, index) for the run of adjacent radio items with identifier
// `id` from `first` on.
template <class F>
void forRun(zeilen *first, int id, F f)
{
    int index = 0;
    for (node *n = first; n->next; n = n->next) {
        zeilen *z = static_cast<zeilen *>(n);
        if (!(z->kind & zeilen::RADIO) || z->id != id)
            break;
        f(z, index++);
    }
}

bool tableAlive(keyclass *k)
{
    dlist &tables = kt_internal::allkeys();
    for (node *n = tables.head; n->next; n = n->next)
        if (reinterpret_cast<pkeyclass *>(n->name)->owner == k)
            return true;
    return false;
}

}  // namespace

/* ---- shortcut strings ---- */

kt_internal::shortcutKey kt_internal::parseShortcut(const char *s)
{
    shortcutKey k;
    std::string str = s ? std::string(s, strnlen(s, kShortcutMax)) : std::string();
    if (str.size() == 1) {
        char c = str[0];
        if (isUpper(c)) {
            k.shown = std::string("Shift+Ctrl+") + c;
            k.qualifier = 3;
        } else {
            k.shown = std::string("Ctrl+") + upper(c);
            k.qualifier = 2;
        }
        // An upper-case letter binds its lower-case keysym with Shift added:
        // key lookups see the unshifted keysym.
        k.keysym = charKeysym(c);
    } else if (str.size() == 2 && (str[0] == 'a' || str[0] == 'A')) {
        char c = str[1];
        if (isUpper(c)) {
            k.shown = std::string("Shift+Alt+") + c;
            k.qualifier = 5;
        } else {
            k.shown = std::string("Alt+") + upper(c);
            k.qualifier = 4;
        }
        k.keysym = charKeysym(c);
    } else if (int n = functionKeyNumber(str)) {
        bool shift = str[0] == 'F';
        k.shown = shift ? "Shift+" + str : "F" + str.substr(1);
        k.keysym = XK_F1 - 1 + static_cast<unsigned long>(n);
        k.qualifier = shift ? 1 : 0;
    } else if (strcasecmp(str.c_str(), "esc") == 0 || strcasecmp(str.c_str(), "del") == 0) {
        bool esc = lower(str[0]) == 'e';
        bool shift = isUpper(str[0]);
        k.shown = std::string(shift ? "Shift+" : "") + (esc ? "Esc" : "DEL");
        k.keysym = esc ? XK_Escape : XK_Delete;
        k.qualifier = shift ? 1 : 0;
    } else {
        // Shown as typed and bound to nothing: a guessed key could choose
        // an item the user never meant.
        k.shown = str;
        k.qualifier = 0;
    }
    if (!k.keysym)
        k.qualifier = 0;
    return k;
}

/* ---- the item record ---- */

zeilen::zeilen() = default;
zeilen::~zeilen() = default;

zeilen *kt_internal::itemAt(dlist &list, int pos)
{
    int at = 1;
    for (node *n = list.head; n->next; n = n->next, at++)
        if (at == pos)
            return static_cast<zeilen *>(n);
    return nullptr;
}

/* ---- shared graphics ---- */

gfx_object *kt_internal::popcheck()
{
    static gfx_object *check = new gfx_checkbox;
    return check;
}

gfx_object *kt_internal::popknob()
{
    static gfx_object *knob = new gfx_knob;
    return knob;
}

gfx_object *kt_internal::poparrow()
{
    static gfx_object *arrow = new gfx_arrow(ARROW_RIGHT);
    return arrow;
}

/* ---- building ---- */

zeilen *ppopup::newItem(const char *text, const char *shortcut)
{
    zeilen *z = new zeilen;
    z->menu = this;
    Ketrel *parent = filling ? static_cast<Ketrel *>(&filling->text) : owner;
    z->text.NoUnderlineText(text);
    if (text)
        z->text.Name(text);
    z->text.ParentClass(parent);
    z->text.Adjust(ALIGN_LEFT | ALIGN_VCENTRE);
    z->scut.Name("scut");
    z->scut.ParentClass(parent);
    if (shortcut) {
        if (const char *resource = z->text.GetResource("shortcut"))
            shortcut = resource;
        if (*shortcut) {
            strncpy(z->shortcut, shortcut, kShortcutMax);
            z->shortcut[kShortcutMax] = 0;
            z->kind |= zeilen::SHORTCUT;
            z->scut.Adjust(ALIGN_RIGHT | ALIGN_VCENTRE);
        }
    }
    if (filling) {
        z->placement |= zeilen::INSUB;
        z->head = filling;
        filling->sub.AddTail(z);
    } else {
        items.AddTail(z);
    }
    return z;
}

void popup::Add(const char *text, const char *shortcut, int id)
{
    zeilen *z = popup_private->newItem(text, shortcut ? shortcut : "");
    z->kind |= zeilen::COMMAND;
    z->id = id;
}

void popup::AddSel(const char *text, const char *shortcut, int id)
{
    zeilen *z = popup_private->newItem(text, shortcut ? shortcut : "");
    z->kind |= zeilen::TOGGLE;
    z->graphic = kt_internal::popcheck();
    z->id = id;
}

void popup::AddMX(const char *const *texts, const char *const *shortcuts, int id)
{
    if (!texts)
        return;
    for (int i = 0; texts[i]; i++) {
        const char *shortcut = shortcuts && shortcuts[i] ? shortcuts[i] : "";
        zeilen *z = popup_private->newItem(texts[i], shortcut);
        z->kind |= zeilen::RADIO | (i == 0 ? zeilen::CHECKED : 0);
        z->graphic = kt_internal::popknob();
        z->id = id;
    }
}

void popup::AddHeadline(const char *text)
{
    zeilen *z = popup_private->newItem(text, nullptr);
    z->placement |= zeilen::HEADLINE;
    z->kind |= zeilen::LOCKED;
    z->text.Adjust(ALIGN_CENTRED);
}

void popup::AddRuler()
{
    zeilen *z = popup_private->newItem(nullptr, nullptr);
    z->kind |= zeilen::SEPARATOR | zeilen::LOCKED;
}

void popup::AddSub(const char *text)
{
    ppopup *p = popup_private;
    p->filling = nullptr;
    zeilen *z = p->newItem(text, nullptr);
    z->kind |= zeilen::SUBHEAD;
    p->filling = z;
}

void popup::EndSub() { popup_private->filling = nullptr; }

void ppopup::deleteItems(dlist &list)
{
    while (node *n = list.RemHead()) {
        zeilen *z = static_cast<zeilen *>(n);
        deleteItems(z->sub);
        delete z;
    }
}

void popup::Clear()
{
    ppopup *p = popup_private;
    // A menu on the screen must not show items that are gone.
    Close();
    p->filling = nullptr;
    p->found = nullptr;
    p->unbindShortcuts(p->items);
    p->deleteItems(p->items);
    p->selected = p->prevselected = p->subselected = p->prevsubselected = 0;
}

/* ---- lookups by identifier ---- */

zeilen *ppopup::find(int id)
{
    found = nullptr;
    // 0 marks the lines that carry no identifier.  Negative ones are found:
    // the help menu's entries 0x80000001 to 0x80000004 are negative ints.
    if (id == 0)
        return nullptr;
    for (node *n = items.head; n->next; n = n->next) {
        zeilen *z = static_cast<zeilen *>(n);
        if (z->id == id)
            return z;
        for (node *s = z->sub.head; s->next; s = s->next) {
            if (static_cast<zeilen *>(s)->id == id) {
                found = z;
                return static_cast<zeilen *>(s);
            }
        }
    }
    return nullptr;
}

void popup::LockItem(int id)
{
    if (zeilen *z = popup_private->find(id)) {
        z->kind |= zeilen::LOCKED;
        popup_private->repaint();
    }
}

void popup::UnlockItem(int id)
{
    if (zeilen *z = popup_private->find(id)) {
        z->kind &= ~zeilen::LOCKED;
        popup_private->repaint();
    }
}

void popup::LockHeadOf(int id)
{
    zeilen *z = popup_private->find(id);
    if (z && z->head) {
        z->head->kind |= zeilen::LOCKED;
        popup_private->repaint();
    }
}

void popup::UnlockHeadOf(int id)
{
    zeilen *z = popup_private->find(id);
    if (z && z->head) {
        z->head->kind &= ~zeilen::LOCKED;
        popup_private->repaint();
    }
}

void popup::State(int id, int s)
{
    if (zeilen *z = popup_private->find(id)) {
        if (s == 1)
            z->kind |= zeilen::CHECKED;
        else
            z->kind &= ~zeilen::CHECKED;
        popup_private->repaint();
    }
}

int popup::State(int id)
{
    zeilen *z = popup_private->find(id);
    return z && z->isChecked() ? 1 : 0;
}

void popup::Selected(int id, int k)
{
    zeilen *z = popup_private->find(id);
    if (!z || !(z->kind & zeilen::RADIO))
        return;
    forRun(z, id, [k](zeilen *item, int index) {
        if (index == k)
            item->kind |= zeilen::CHECKED;
        else
            item->kind &= ~zeilen::CHECKED;
    });
}

int popup::Selected(int id)
{
    zeilen *z = popup_private->find(id);
    if (!z || !(z->kind & zeilen::RADIO))
        return 0;
    int last = 0;
    forRun(z, id, [&last](zeilen *item, int index) {
        if (item->isChecked())
            last = index;
    });
    return last;
}

/* ---- shortcut bindings ---- */

void ppopup::bindShortcuts(dlist &list)
{
    forEach(list, [this](zeilen *z) {
        bindShortcuts(z->sub);
        if (!(z->kind & zeilen::SHORTCUT) || z->shown)
            return;
        kt_internal::shortcutKey k = kt_internal::parseShortcut(z->shortcut);
        z->scut.NoUnderlineText(k.shown.c_str());
        z->scut.Adjust(ALIGN_RIGHT | ALIGN_VCENTRE);
        z->shown = true;
        if (keys && k.keysym)
            keys->SendHookSelectTo(k.keysym, k.qualifier, owner, itemHook, reinterpret_cast<intptr_t>(z));
    });
}

// Only this menu's own entries for the item go: another gadget may have
// bound the same key in the same window.
void ppopup::unbindShortcuts(dlist &list)
{
    bool alive = keys && tableAlive(keys);
    forEach(list, [this, alive](zeilen *z) {
        unbindShortcuts(z->sub);
        if (!z->shown)
            return;
        z->shown = false;
        if (!alive)
            return;
        for (pkeyclass::entry &e : pkeyclass::of(keys)->entries)
            if (e.mode == pkeyclass::HOOKSELECT && e.target == owner && e.argument == reinterpret_cast<intptr_t>(z))
                e = pkeyclass::tombstone();
    });
}

void popup::KeyHook(int (*fn)(popup *, intptr_t), intptr_t data)
{
    popup_private->setKeyHook(ppopup::functionHook(fn), {}, data);
}

void popup::KeyHook(callable *obj, int (callable::*fn)(callable *, popup *, intptr_t), intptr_t data)
{
    popup_private->setKeyHook({}, ppopup::memberHook(obj, fn), data);
}

#if INTPTR_MAX > INT_MAX

void popup::KeyHook(int (*fn)(popup *, int), int data)
{
    popup_private->setKeyHook(ppopup::functionHook(fn), {}, data);
}

void popup::KeyHook(callable *obj, int (callable::*fn)(callable *, popup *, int), int data)
{
    popup_private->setKeyHook({}, ppopup::memberHook(obj, fn), data);
}

#endif

void ppopup::setKeyHook(functionHook f, memberHook m, intptr_t data)
{
    hookfunction = f;
    hookmethod = m;
    hookdata = data;
}

bool ppopup::applyChoice(zeilen *z)
{
    if (z->kind & zeilen::TOGGLE) {
        z->kind ^= zeilen::CHECKED;
    } else if (z->kind & zeilen::RADIO) {
        if (z->isChecked())
            return false;
        forRun(runStart(z), z->id, [](zeilen *member, int) { member->kind &= ~zeilen::CHECKED; });
        z->kind |= zeilen::CHECKED;
    }
    return true;
}

int ppopup::hookResult()
{
    if (hookfunction)
        return hookfunction(owner, hookdata);
    if (hookmethod)
        return hookmethod(hookmethod.object(), owner, hookdata);
    return 1;
}

// Run by the key table for a bound shortcut; non-zero makes the table post
// a select event for the menu, which its owner reports like a mouse choice.
int ppopup::itemHook(XEvent *, unsigned long, char *, intptr_t item)
{
    zeilen *z = reinterpret_cast<zeilen *>(item);
    ppopup *p = z->menu;
    if (p->isOpen() || !z->selectable() || !applyChoice(z))
        return 0;
    if (z->head) {
        p->selected = kt_internal::positionOf(p->items, z->head, {});
        p->subselected = kt_internal::positionOf(z->head->sub, z, {});
    } else {
        p->selected = kt_internal::positionOf(p->items, z, {});
        p->subselected = 0;
    }
    return p->hookResult();
}
