/* The graphic push button: a push button whose face is a graphic object
 * (arrow, icon, image or text) instead of a label.  Beyond a plain button it
 * can report on ticks while held (auto-repeat), be drawn flat, lay the
 * locked stipple over its face, take its size from the face, pass aspect
 * limits to the layout and draw its face as a centred square. */
#ifndef KETREL_GO_BUTTON_H
#define KETREL_GO_BUTTON_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class gfx_object;
class pgo_button;

class KT_API go_button : public gadget, public Ddraw {
public:
    go_button();
    ~go_button() override;

    // The face stays the caller's; it must outlive the button.
    void Object(gfx_object *face);
    void Object(gfx_object &face);
    void UseLimit();
    void NoLimit();
    void UseLocked();
    void NotUseLocked();
    void UseBorder();
    void NoBorder();
    void NoKeyBorder();
    void SendTicks();
    void NoTicks();
    void Aspect(int minx, int miny, int maxx, int maxy);
    void Symmetric();

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;

private:
    friend class pgo_button;
    pgo_button *go_button_private;
};

#endif
