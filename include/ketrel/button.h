/* Push buttons: button, a raised frame with a centred label that is drawn
 * sunken while held and selected by a click inside, by Return while it has
 * the focus, or by its label's shortcut; fbutton, the same never taller
 * than its minimum height (dialog button rows). */
#ifndef KETREL_BUTTON_H
#define KETREL_BUTTON_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class pbutton;
class pfbutton;

class KT_API button : public gadget, public Ddraw {
public:
    button();
    ~button() override;

    void Text(const char *label);

    char *Class() override;
    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;

private:
    friend class pbutton;
    pbutton *button_private;
};

class KT_API fbutton : public button {
public:
    fbutton();
    ~fbutton() override;

    void GSetLimits() override;

private:
    pfbutton *fbutton_private;
};

#endif
