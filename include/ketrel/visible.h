/* visible: the scrolled view.  It shows one gadget of any size (the applied
 * gadget) through a smaller view area; the gadget's window is moved under
 * the view as the user scrolls, so the server keeps its pixels.  Scroll
 * bars along the bottom and the right appear only while the gadget is wider
 * or taller than the view; an optional zoom slider at the left scales the
 * gadget's size relative to the view.  The cursor keys, Home and End scroll,
 * "+" and "-" zoom. */
#ifndef KETREL_VISIBLE_H
#define KETREL_VISIBLE_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class pvisible;

class KT_API visible : public gadget, public Ddraw {
public:
    visible();
    ~visible() override;

    // Shows g instead of the gadget shown so far, whose window is hidden
    // but kept.  The view never deletes it; g may be null.
    void Apply(gadget *g);
    void Apply(gadget &g);
    // Adds the zoom slider, from factor 1.00 to 1 + 10 * range / 25; only
    // before Create.
    void Zoom(int range);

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
    friend class pvisible;
    pvisible *visible_private;
};

// The zoom slider's text: the factor for slider value `value`, "%1.2f".
KT_API void scale_txt(int value, char *text, int size);

#endif
