/* gfx_xpm: a picture given as XPM data (an array of strings), turned into a
 * server pixmap and a shape mask on first use and copied into the gadget's
 * window through the mask, so that transparent pixels keep the gadget's
 * background.  The data is the caller's and is not copied.  Data that
 * cannot be made into a picture draws nothing, is tried again at every use
 * and reported once on standard error. */
#ifndef KETREL_GFX_XPM_H
#define KETREL_GFX_XPM_H

#include "kt_export.h"

#include "gfx_object.h"

class pgfx_xpm;

class KT_API gfx_xpm : public gfx_object {
public:
    gfx_xpm();
    explicit gfx_xpm(const char *const *data);
    ~gfx_xpm() override;

    // Keeps the data and makes the pixmap now; a pixmap made already stays.
    void Xpm(const char *const *data);
    // The pixmap and the shape mask, made when needed; 0 when there is none.
    Pixmap pixmap();
    Pixmap shadowmap();

    void Adjust(int style) override;
    void draw_normal(gadget *g, int x, int y, int w, int h) override;
    void draw_selected(gadget *g, int x, int y, int w, int h) override;
    void draw_locked(gadget *g, int x, int y, int w, int h) override;
    void draw_selectedlocked(gadget *g, int x, int y, int w, int h) override;
    // The picture's size; 1 when there is no picture.
    int height(gadget *g) override;
    int width(gadget *g) override;

private:
    friend class pgfx_xpm;
    pgfx_xpm *gfx_xpm_private;
};

#endif
