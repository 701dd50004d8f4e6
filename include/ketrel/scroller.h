/* scroller: the scroll bar.  A horizontal or vertical track with a bevelled
 * knob showing which part of a sequence of items is visible (items, visible,
 * position), with optional arrow buttons.  The user drags the knob, pages by
 * pressing beside it or holds an arrow (both with auto-repeat), centres the
 * knob with the middle button or uses the cursor keys;
 * the owner reads Position() whenever the scroll bar reports itself. */
#ifndef KETREL_SCROLLER_H
#define KETREL_SCROLLER_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class pscroller;

class KT_API scroller : public gadget, public Ddraw {
public:
    scroller();
    ~scroller() override;

    void Horiz();
    void Vert();
    void Arrows();
    void ArrowStep(int n);
    void Items(int n);
    void Visible(int n);
    void Position(int p);
    int Position();

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    void Free() override;
    void Resize(int w, int h) override;
    void Lock() override;
    void Unlock() override;
    void Block(int) override;
    void Unblock(int) override;

private:
    friend class pscroller;
    pscroller *scroller_private;
};

#endif
