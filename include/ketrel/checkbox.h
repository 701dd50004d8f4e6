/* Check box: a two-state control drawn as a small bevelled box followed by
 * a left-aligned label.  A click or Return flips it, the label's underlined
 * letter is its shortcut, and the X resource "state" presets it at creation
 * (through selgadget). */
#ifndef KETREL_CHECKBOX_H
#define KETREL_CHECKBOX_H

#include "kt_export.h"

#include "Ddraw.h"
#include "selgadget.h"

class pcheckbox;

class KT_API checkbox : public selgadget, public Ddraw {
public:
    checkbox();
    ~checkbox() override;

    // The label is copied; a null label counts as empty.
    void Text(const char *label);

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    void State(int state) override;     // only 1 checks
    int State() override;               // 1 checked, 0 not

private:
    friend class pcheckbox;
    pcheckbox *checkbox_private;
};

#endif
