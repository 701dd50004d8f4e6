/* rubbergroup: the splitter.  Its members sit in one row (Horiz) or one
 * column (Vert, the default) with an 8-pixel gap between neighbours; each
 * gap has an etched separator and a small knob.  Dragging a knob with
 * button 1 moves the boundary between the two members beside it, within
 * their minimum sizes, and reports the splitter selected.  Button 3 opens a
 * "Settings" menu whose "set startup widths" shares the space out equally
 * again.  For the layout groups it is an ordinary gadget that reports only
 * minimum sizes.
 *
 * Until the first drag, every resize shares the space out equally.  After
 * a drag the members keep their sizes and a resize gives the whole
 * difference to the last member (the row then ends 3 pixels short of the
 * far edge).  So members that a small window cut down to make room do not
 * grow back when the window grows again: the last member takes it all,
 * until a drag or "set startup widths" shares it out anew. */
#ifndef KETREL_RUBBERGROUP_H
#define KETREL_RUBBERGROUP_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class prubbergroup;

class KT_API rubbergroup : public gadget, public Ddraw {
public:
    rubbergroup();
    ~rubbergroup() override;

    // Appends a member, not owned; one destroyed before the splitter
    // leaves it.  A member added after Create gets its window and knob only
    // when the splitter is freed and created again.
    void Add(gadget *g);
    void Add(gadget &g);
    // The direction; before the limits are computed and before Create.
    void Horiz();
    void Vert();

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
    friend class prubbergroup;
    prubbergroup *rubbergroup_private;
};

#endif
