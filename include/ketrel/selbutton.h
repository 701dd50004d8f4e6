/* Toggle buttons: selbutton, a text button that stays in (drawn sunken while
 * pressed) and flips at every click or Return; mxbutton, the radio group
 * that builds one selbutton per label and keeps one of them pressed. */
#ifndef KETREL_SELBUTTON_H
#define KETREL_SELBUTTON_H

#include "kt_export.h"

#include "Ddraw.h"
#include "selgadget.h"

class pselbutton;
class pmxbutton;

class KT_API selbutton : public selgadget, public Ddraw {
public:
    selbutton();
    ~selbutton() override;

    // The label is referenced, not copied: it must outlive the button.
    void Text(const char *label);

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    void State(int state) override;
    int State() override;

private:
    friend class pselbutton;
    pselbutton *selbutton_private;
};

class KT_API mxbutton : public mxgadget {
public:
    mxbutton();
    ~mxbutton() override;

    // `labels` ends with a null pointer; the array and its labels are
    // referenced and must outlive the radio group.  Given once after
    // construction and again after every Free.
    void Items(const char *const *labels);

    void Free() override;

private:
    friend class pmxbutton;
    pmxbutton *mxbutton_private;
};

#endif
