/* graphic: a drawing canvas of fixed size.  The application draws lines,
 * filled rectangles and strings into an off-screen pixmap and shows the
 * result with Draw; every exposure copies the pixmap again, so the picture
 * survives being covered.  The pixmap exists between Create and Free. */
#ifndef KETREL_GRAPHIC_H
#define KETREL_GRAPHIC_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class pgraphic;

class KT_API graphic : public gadget, public Ddraw {
public:
    graphic();
    ~graphic() override;

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    void Free() override;

    // The canvas size; set before the limits are computed and before Create.
    void Size(int w, int h);
    // A white pixmap of canvas size with its own GC; 0 when the size is not
    // positive or the server refuses.  A pixmap made before is released.
    int CreatePixmap();
    int CreatePixmap(int depth);
    // For drawing with Xlib directly; 0 while there is no canvas.
    Pixmap pixmap();
    GC gc();

    // Drawing goes into the pixmap only; without a canvas it does nothing.
    void Foreground(int pixel);
    void Line(int x1, int y1, int x2, int y2);
    void FillRectangle(int x, int y, int width, int height);
    void DrawString(int x, int y, const char *s);    // baseline at y
    void Clear();                                     // all in the drawing colour

    using gadget::Font;
    XFontStruct *Font(const char *name);
    int StringLength(const char *s);
    int FontHeight();
    int FontAscent();

    // Copies the pixmap into the window, inside the border.
    void Draw();

private:
    friend class pgraphic;
    pgraphic *graphic_private;
};

#endif
