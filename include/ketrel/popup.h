/* popup: the pop-up menu.  A list of commands, toggles, radio runs,
 * headlines, separator lines and sub-menu heads (one level of sub-menus),
 * shown in an override-redirect window of its own at a screen position,
 * chosen with the mouse or the keys while it is open, or through each
 * item's shortcut key without opening it.  The menu bar, choosers, context
 * menus of gadgets and the splitter build their menus with it; the owner
 * reads the chosen item's identifier with PID(). */
#ifndef KETREL_POPUP_H
#define KETREL_POPUP_H

#include "kt_export.h"

#include <climits>
#include <cstdint>

#include "Ddraw.h"
#include "gadget.h"

class ppopup;

/* ---- shortcut strings ----
 * The `shortcut` of Add, AddSel and AddMX names a key in a few characters
 * (null or "" for none).  The item shows the key right-aligned in its line,
 * and the key chooses the item while the menu is closed, in the window
 * that holds the menu (through that window's key table; without one the
 * text is only shown).  Letters are written in lower case; an
 * upper-case letter adds Shift, also in "F1" and "Esc":
 *
 *   string          shown               chosen by
 *   "s"             Ctrl+S              Ctrl+s
 *   "S"             Shift+Ctrl+S        Shift+Ctrl+s
 *   "1", "."        Ctrl+1, Ctrl+.      Ctrl+1, Ctrl+period (any other character)
 *   "as" or "As"    Alt+S               Alt+s
 *   "aS" or "AS"    Shift+Alt+S         Shift+Alt+s
 *   "f1" to "f35"   F1 to F35           the function key alone
 *   "F1" to "F35"   Shift+F1 ...        Shift and the function key
 *   "esc", "del"    Esc, DEL            Escape, Delete alone (the case of
 *   "Esc", "Del"    Shift+Esc, ...      Shift+Escape, ... the first letter counts)
 *   anything else   as typed            nothing: "Ctrl+X" shows a key that the
 *                                       program handles itself
 *
 * Only Shift, Ctrl and Alt (Mod1) are shown and bound, and a key chooses
 * its item only with exactly the bound ones of these three held: Ctrl+Alt+s
 * does not choose the "s" item; Caps Lock, Num Lock and the other modifiers
 * do not matter.  Keys are known by their unshifted symbol, so a character
 * that the keyboard types with Shift ("!" on most) never chooses anything:
 * name the key's own character ("1") and get Shift with an upper-case
 * letter.  At most 29
 * characters are kept.  The X resource "shortcut" of a command, toggle or
 * radio item replaces the program's string, also where it gave none; the
 * item is named after its text with every character other than a letter
 * or digit made "_" (prog.main.menu.File.Open___.shortcut for the item
 * "Open..." of the title "File").  Shortcuts are shown and bound when the
 * menu is created: items added to a created menu get neither.  While the
 * menu is open, and for a locked item or one under a locked sub-menu head,
 * the key does nothing.
 *
 * Item texts are shown as given: an underscore in an item's text is an
 * ordinary character, never the mark of an underlined letter, and an item
 * has no key but its shortcut.  (The titles of a menu bar do take "_"
 * before the letter to underline; see menu.h.) */

class KT_API popup : public gadget, public Ddraw {
public:
    popup();
    ~popup() override;

    /* ---- building: each appends to the sub-menu being filled, if any ----
     * `text` is shown as given; `shortcut` is a shortcut string (above). */
    void Add(const char *text, const char *shortcut, int id);
    void AddSel(const char *text, const char *shortcut, int id);
    // One radio item per text of the null-terminated `texts`; `shortcuts`
    // may be null; the first is checked.  All share `id`, so PID() (and a
    // menu bar's MID()) only tells that one of them was chosen; which one
    // is the index, from 0, that Selected(id) gives, or menu::Selected(n,
    // id) for the bar's menu n.  The choice is checked before it is
    // reported; choosing the checked item again reports nothing.
    void AddMX(const char *const *texts, const char *const *shortcuts, int id);
    void AddHeadline(const char *text);
    void AddRuler();
    // A sub-menu head in the top-level list; the following items go into
    // its sub-menu until EndSub.
    void AddSub(const char *text);
    void EndSub();
    // Unbinds the items' shortcuts and deletes every item.
    void Clear();

    // Decides, after a shortcut chose an item, whether the choice is
    // reported (non-zero) or not.  The data is an intptr_t, wide enough to
    // carry a pointer, or an int, as programs that pass small numbers
    // declare it.
    void KeyHook(int (*fn)(popup *, intptr_t), intptr_t data);
    void KeyHook(callable *obj, int (callable::*fn)(callable *, popup *, intptr_t), intptr_t data);
#if INTPTR_MAX > INT_MAX    // where int is as wide, the forms above are these
    void KeyHook(int (*fn)(popup *, int), int data);
    void KeyHook(callable *obj, int (callable::*fn)(callable *, popup *, int), int data);
#endif
    template <class T, class A>
    void KeyHook(kt_same_t<T> *obj, int (T::*fn)(callable *, popup *, A), kt_same_t<A> data)
    {
        KeyHook(kt_detail::asCallable(obj), kt_detail::asCallableMember(fn), data);
    }

    /* ---- opening and the chosen item ---- */
    virtual int Open(int minwidth);                 // the pointer grab's status
    virtual int Open(int x, int y, int minwidth);
    // Opens so that item n (from 0) starts near root y.
    virtual int OpenAt(int x, int y, int n, int minwidth);
    virtual void Close();
    virtual int PopupOpen();                        // -1 while open, else 0

    /* ---- items by identifier; unknown identifiers change nothing ---- */
    virtual void LockItem(int id);
    virtual void UnlockItem(int id);
    virtual void LockHeadOf(int id);
    virtual void UnlockHeadOf(int id);
    virtual void State(int id, int s);
    virtual int State(int id);
    // Radio runs (AddMX): Selected(id, k) checks the run's k-th item
    // (from 0) and unchecks the others; Selected(id) is the index of the
    // checked one (also 0 when `id` names no radio item).
    virtual void Selected(int id, int k);
    virtual int Selected(int id);
    virtual int PID();

    /* ---- the gadget protocol ---- */
    char *Class() override;
    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    void Free() override;
    void Resize(int w, int h) override;
    void Lock() override;
    void Unlock() override;
    void Block(int n) override;
    void Unblock(int n) override;

private:
    friend class ppopup;
    ppopup *popup_private;
};

#endif
