/* Knob toggles: selknob, a compact two-state control that shows its state in
 * a small knob graphic at its left edge followed by a left-aligned label,
 * with a fixed size from the label; mxknob, the radio group of knob toggles
 * built from a list of labels. */
#ifndef KETREL_SELKNOB_H
#define KETREL_SELKNOB_H

#include "kt_export.h"

#include "Ddraw.h"
#include "selgadget.h"

class pselknob;
class pmxknob;

class KT_API selknob : public selgadget, public Ddraw {
public:
    selknob();
    ~selknob() override;

    // The label is referenced, not copied: it must outlive the control.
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
    friend class pselknob;
    pselknob *selknob_private;
};

class KT_API mxknob : public mxgadget {
public:
    mxknob();
    ~mxknob() override;

    // `labels` ends with a null pointer; the array and its labels are
    // referenced and must outlive the radio group.  Given once after
    // construction and again after every Free.
    void Items(const char *const *labels);

    void Free() override;

private:
    friend class pmxknob;
    pmxknob *mxknob_private;
};

#endif
