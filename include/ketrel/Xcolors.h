/* Xcolors: fifteen named pixels (the palette) derived from one base colour,
 * and colour allocation by RGB value or by name through a process-wide,
 * reference-counted colour table with closest-colour fallback.  Objects may
 * get a palette of their own through the "basecolor" and "col_*" X
 * resources. */
#ifndef KETREL_XCOLORS_H
#define KETREL_XCOLORS_H

#include "kt_export.h"

#include "Xdisplay.h"

class pXcolors;

class KT_API Xcolors : public Xdisplay {
public:
    Xcolors();
    virtual ~Xcolors();

    int Init(int &argc, char **argv, const char *basecolor);
    int Init(int &argc, char **argv);
    int Init(const char *display);
    int Init();
    void Close();

    unsigned long AllocColor(unsigned short r, unsigned short g, unsigned short b);
    unsigned long AllocColor(const char *text);
    void FreeColor(unsigned long pixel);
    void SetBase(int r, int g, int b);
    void SetBase(const char *name);
    Colormap Cmap();
    int ColMode();

    unsigned long col_background();
    unsigned long col_darkbackground();
    unsigned long col_markbackground();
    unsigned long col_shinebackground();
    unsigned long col_selected();
    unsigned long col_active();
    unsigned long col_shine();
    unsigned long col_shadow();
    unsigned long col_shine2();
    unsigned long col_shadow2();
    unsigned long col_text();
    unsigned long col_hitext();
    unsigned long col_selectedtext();
    unsigned long col_black();
    unsigned long col_white();

private:
    friend class pXcolors;
    pXcolors *xcolors_private;
};

KT_API unsigned long AllocColor(Xdisplay *d, unsigned short r, unsigned short g, unsigned short b);
KT_API void FreeColor(Xdisplay *d, unsigned long pixel);
KT_API void FreeColors(Xdisplay *d);
// The closest colour of the colour map, allocated; -1 when there is none.
KT_API long getclosecolor(Xdisplay *d, unsigned short r, unsigned short g, unsigned short b);
KT_API void farbeSW(Xdisplay *d);

#endif
