/* The graphic toggle button: a two-state toggle whose face is a graphic
 * object, raised while released and sunken with the face's selected look
 * while pressed.  Same options as the graphic push button (fixed size,
 * locked overlay, border, aspect, symmetric face) but no tick reporting and
 * no hover highlight. */
#ifndef KETREL_GO_SELBUTTON_H
#define KETREL_GO_SELBUTTON_H

#include "kt_export.h"

#include "Ddraw.h"
#include "selgadget.h"

class gfx_object;
class pgo_selbutton;

class KT_API go_selbutton : public selgadget, public Ddraw {
public:
    go_selbutton();
    ~go_selbutton() override;

    // The face stays the caller's; it must outlive the toggle.  Shown at
    // the next redraw.
    void Object(gfx_object *face);
    void Object(gfx_object &face);
    void UseLimit();
    void NoLimit();
    void UseLocked();
    void NotUseLocked();
    void UseBorder();
    void NoBorder();
    void NoKeyBorder();
    void Aspect(int minx, int miny, int maxx, int maxy);
    void Symmetric();

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    // Stored as given: 1 is pressed, any other value released.
    void State(int state) override;
    int State() override;

private:
    friend class pgo_selbutton;
    pgo_selbutton *go_selbutton_private;
};

#endif
