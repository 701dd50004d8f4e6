/* helpgadget: the gadget that shows a help bubble's text.  The library keeps
 * one for the whole process inside its help window and opens it when the
 * pointer rests on a gadget that has a help text (gadget::HelpText): a
 * speech bubble with a tail and a shadow where the server can shape
 * windows, a plain bordered box otherwise. */
#ifndef KETREL_HELPGADGET_H
#define KETREL_HELPGADGET_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class phelpgadget;

class KT_API helpgadget : public gadget, public Ddraw {
public:
    helpgadget();
    ~helpgadget() override;

    void GSetLimits() override;
    int Create() override;
    void GExpose(XEvent *ev) override;

private:
    friend class phelpgadget;
    phelpgadget *helpgadget_private;
};

#endif
