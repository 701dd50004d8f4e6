/* popbutton: a push button that opens a movable pop-up window holding a
 * gadget of the application (further settings, say).  The button's
 * identifier never reaches the loop: opening the window reports nothing,
 * and closing it through a closing gadget runs the button's callback only
 * (the loop reports that gadget's own identifier, if it has one).  Closing
 * with Escape or the title bar's close button gives no notice at all. */
#ifndef KETREL_POPBUTTON_H
#define KETREL_POPBUTTON_H

#include "kt_export.h"

#include "button.h"

class ppopbutton;

class KT_API popbutton : public button {
public:
    popbutton();
    ~popbutton() override;

    // The content (not owned), the window's title (copied) and how much
    // larger than its minimum size, in percent, the window opens.
    void Apply(gadget *g, const char *title, int size);
    // Selecting this content gadget closes the window; its own callback is
    // replaced by that closing, which runs the button's callback.
    void CloseGadget(gadget *g);
    void CloseGadget(gadget &g);
    // Runs just before the window opens.
    void OpenCallback(void (*fn)());
    void OpenCallback(callable *obj, void (callable::*m)());
    template <class T> void OpenCallback(kt_same_t<T> *obj, void (T::*m)())
    {
        OpenCallback(kt_detail::asCallable(obj), kt_detail::asCallableMember(m));
    }

    int GSelected(XEvent *ev, int type, int inside) override;
    int Create() override;
    void Free() override;

private:
    friend class ppopbutton;
    ppopbutton *popbutton_private;
};

#endif
