/* anim: a sequence of XPM pictures shown one after the other, a frame every
 * few ticks of the event loop; a click pauses or resumes it.  ketrelanim
 * plays the library's own animated logo.  Frames are drawn only while the
 * animation can be seen: while its window, or one around it, is unmapped,
 * iconified or a hidden card page, the ticks still count the frames but
 * draw nothing, and the frame due is drawn at once when it shows again. */
#ifndef KETREL_ANIM_H
#define KETREL_ANIM_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class panim;

class KT_API anim : public gadget, public Ddraw {
public:
    anim();
    ~anim() override;

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    void Free() override;

    // The frames: a null-terminated array of XPM data arrays, the caller's.
    // Frames loaded before are released first.  Give them before the limits
    // are computed, and again after Free.
    void Pics(const char *const *const *frames);
    // Ticks per frame; the next tick advances.
    void Rate(int ticks);

private:
    friend class panim;
    panim *anim_private;
};

// The library's logo, 51 frames of 48 x 48 pixels, a frame per tick.  It
// loads its frames itself whenever its limits are computed or it is created
// without them.
class KT_API ketrelanim : public anim {
public:
    ketrelanim();
    ~ketrelanim() override;

    void GSetLimits() override;
    int Create() override;
};

#endif
