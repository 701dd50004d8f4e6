/* Two-state controls and their radio group.  selgadget is the base of every
 * control that is either pressed (1) or released (0); the X resource
 * "state" presets it.  mxgadget keeps exactly one of an array of such items
 * pressed, receives all their events, moves the focus among them with the
 * arrow keys and normally lays them out in an inner group of its own. */
#ifndef KETREL_SELGADGET_H
#define KETREL_SELGADGET_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class pselgadget;
class pmxgadget;

class KT_API selgadget : public gadget {
public:
    selgadget();
    ~selgadget() override;

    int Create() override;

    /* ---- added by selgadget ---- */
    virtual void State(int state);  // no callback; the base stores nothing
    virtual int State();            // 1 pressed, 0 released

private:
    friend class pselgadget;
    pselgadget *selgadget_private = nullptr;    // no state: never allocated
};

class KT_API mxgadget : public gadget, public Ddraw {
public:
    mxgadget();
    ~mxgadget() override;

    // `list` ends with a null pointer; the items stay the caller's.  Given
    // again after every Free, before the next Create.
    void Items(selgadget **list);
    void Horiz();
    void ManageOnly();              // before Items: the caller places the items
    void Selected(int n);           // clamped to the items; no callback
    int Selected();

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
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
    friend class pmxgadget;
    pmxgadget *mxgadget_private;
};

#endif
