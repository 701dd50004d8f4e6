/* menu: the menu bar of an application window.  A row of titles, each with
 * a pop-up menu; pressing a title opens its menu, moving over another
 * title switches to that one, and items are chosen with the mouse, the
 * keys or their shortcuts.  A choice selects the bar; Selection() tells
 * which menu and item.  Unless left out, every bar gets a help menu at its
 * right end whose standard entries (identifiers 0x80000001 to 0x80000004,
 * which applications must not use) the bar handles itself. */
#ifndef KETREL_MENU_H
#define KETREL_MENU_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class pmenu;

// The types of menu::NoHelpMenu.
constexpr int NH_OTHERBAR = 1;      // no help menu when the bar `arg` has one
constexpr int NH_TRANSIENT = 2;     // none when the window `arg` is transient for another
constexpr int NH_SETUID = 3;        // no settings entry in any help menu of a set-uid
                                    // process run by a user other than root
constexpr int NH_SETUPLOCKED = 199; // the settings entry is added locked

class KT_API menu : public gadget, public Ddraw {
public:
    menu();
    ~menu() override;

    /* ---- titles and items; Add... go to the title added last ----
     * A title takes "_" before the letter to draw underlined ("_File");
     * the letter is only drawn, it binds no key: a menu opens with the
     * mouse.  Items are shown as given (an underscore is an ordinary
     * character) and reached from the keyboard through their shortcut
     * strings, whose format popup.h describes: "s" is Ctrl+S, "S"
     * Shift+Ctrl+S, "f1" F1 and "F1" Shift+F1.  The forms without a
     * shortcut give the item none, unless the item's "shortcut" resource
     * names one. */
    void AddMenu(const char *title);
    // A title at the right end; the first one gets the standard entries.
    void AddHelpMenu(const char *title);
    void Add(const char *text, const char *shortcut, int id);
    void Add(const char *text, int id);
    void AddSel(const char *text, const char *shortcut, int id);
    void AddSel(const char *text, int id);
    void AddMX(const char *const *texts, const char *const *shortcuts, int id);
    void AddMX(const char *const *texts, int id);
    void AddHeadline(const char *text);
    void AddRuler();
    void AddSub(const char *text);
    void EndSub();

    // `type` is one of the NH_ types above; any other does nothing.
    void NoHelpMenu(int type, void *arg);
    // Deletes every title with its menu and items.
    void Clear();
    // Takes in titles added after the bar was created.
    void Recreate();

    /* ---- items of the n-th menu (from 1) by identifier ---- */
    virtual void LockItem(int n, int id);
    virtual void UnlockItem(int n, int id);
    virtual void LockHeadOf(int n, int id);
    virtual void UnlockHeadOf(int n, int id);
    virtual void State(int n, int id, int s);
    virtual int State(int n, int id);
    // Radio runs (AddMX): Selected(n, id, k) checks the run's k-th item
    // (from 0) and unchecks the others; Selected(n, id) is the index of
    // the checked one (also 0 when `id` names no radio item).
    virtual void Selected(int n, int id, int k);
    virtual int Selected(int n, int id);

    /* ---- the last choice ---- */
    virtual int Menu();                 // position of the menu, from 1
    virtual int MID();                  // identifier of the item
    virtual int Selection();            // Menu() << 24 | MID()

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
    friend class pmenu;
    pmenu *menu_private;
};

#endif
