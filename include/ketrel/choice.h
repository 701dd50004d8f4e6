/* Chooser: a raised field showing the current one of a list of items, with
 * a small bevelled box at its right end.  A click or Return opens a pop-up
 * menu of all items over the field; picking one makes it current and
 * reports the chooser.  Items written ">Name/text" are grouped into a
 * sub-menu "Name" while consecutive items share that name. */
#ifndef KETREL_CHOICE_H
#define KETREL_CHOICE_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class pchoice;

class KT_API choice : public gadget, public Ddraw {
public:
    choice();
    ~choice() override;

    // `items` ends with a null pointer; the array and its strings are
    // referenced, not copied, and must outlive the chooser or the next call.
    // It sets the selection back to the first item (0), with no callback:
    // call Selected(n) after it to keep another one.
    void Items(char **items);
    void Selected(int n);               // clamped to the items; no callback
    int Selected();

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    // Frees the chooser's window and closes its menu if open; the menu
    // keeps its windows and items for the next Create, until the chooser
    // is destroyed.
    void Free() override;

private:
    friend class pchoice;
    pchoice *choice_private;
};

#endif
