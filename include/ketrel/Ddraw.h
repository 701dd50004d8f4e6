/* Ddraw: the drawing mix-in that controls take as their second base beside
 * gadget.  It draws the library's look into the window of the gadget it is
 * given: raised, sunken and etched borders of any thickness, the same over
 * a filled inside, the keyboard-focus mark, the locked stipple, and label
 * text drawn and measured in a given font. */
#ifndef KETREL_DDRAW_H
#define KETREL_DDRAW_H

#include "kt_export.h"

#include "gfx_object.h"

#include <X11/Xlib.h>

class gadget;
class pDdraw;

class KT_API Ddraw {
public:
    Ddraw();
    explicit Ddraw(gadget *g);
    ~Ddraw();
    Ddraw(const Ddraw &) = delete;
    Ddraw &operator=(const Ddraw &) = delete;

    int BorderSize(int n);          // returns the previous size
    int RealSize();                 // border, focus frame and black outline
    void KeyBorder();
    void NoKeyBorder();
    void StripesMark();
    void SolidMark();

    void borderUp(gadget *g, int x, int y, int w, int h);
    void borderDown(gadget *g, int x, int y, int w, int h);
    void borderEmboss(gadget *g, int x, int y, int w, int h);
    void borderUpFill(gadget *g, int x, int y, int w, int h);
    void borderDownFill(gadget *g, int x, int y, int w, int h);
    void borderEmbossFill(gadget *g, int x, int y, int w, int h);
    void borderUpShineFill(gadget *g, int x, int y, int w, int h);
    void bordermark(gadget *g, int x, int y, int w, int h);
    void borderunmark(gadget *g, int x, int y, int w, int h);
    void borderlocked(gadget *g, int x, int y, int w, int h, int flags);

    // The label text in the box, placed by `adjust` (ALIGN_ values).
    void bordertext(gadget *g, int x, int y, int w, int h, const char *text, int adjust, XFontStruct *font);
    void borderselectedtext(gadget *g, int x, int y, int w, int h, const char *text, int adjust,
                            XFontStruct *font);
    void borderlockedtext(gadget *g, int x, int y, int w, int h, const char *text, int adjust, XFontStruct *font);
    // A label's size as gfx_text measures it: at most 0xffffff pixels.
    int textheight(gadget *g, const char *text, XFontStruct *font);
    int textlength(gadget *g, const char *text, XFontStruct *font);

private:
    friend class pDdraw;
    pDdraw *ddraw_private;
};

#endif
