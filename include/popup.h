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

#include <cstdint>

#include "Ddraw.h"
#include "gadget.h"

class ppopup;

class KT_API popup : public gadget, public Ddraw {
public:
    popup();
    ~popup() override;

    /* ---- building: each appends to the sub-menu being filled, if any ---- */
    void Add(const char *text, const char *shortcut, int id);
    void AddSel(const char *text, const char *shortcut, int id);
    // One radio item per text of the null-terminated `texts`; `shortcuts`
    // may be null.  All share `id`; the first is checked.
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
    // reported (non-zero) or not.
    void KeyHook(int (*fn)(popup *, intptr_t), intptr_t data);
    void KeyHook(callable *obj, int (callable::*fn)(callable *, popup *, intptr_t), intptr_t data);
    template <class T> void KeyHook(kt_same_t<T> *obj, int (T::*fn)(callable *, popup *, intptr_t), intptr_t data)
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
