/* image: a passive gadget that shows one graphic object (an XPM picture, a
 * text, an arrow ...) with or without a sunken frame.  The object stays
 * the caller's; it may be changed while the image is shown. */
#ifndef KETREL_IMAGE_H
#define KETREL_IMAGE_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class gfx_object;
class pimage;

class KT_API image : public gadget, public Ddraw {
public:
    image();
    ~image() override;

    void GExpose(XEvent *ev) override;
    void GSetLimits() override;
    int Create() override;
    void Free() override;

    // Shown at once when created; the limits are not computed again.
    void Object(gfx_object *obj);
    void Object(gfx_object &obj);
    // The frame is drawn or not at once; its thickness is fixed at Create.
    void Border();
    void NoBorder();

private:
    friend class pimage;
    pimage *image_private;
};

#endif
