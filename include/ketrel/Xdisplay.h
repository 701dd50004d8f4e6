/* Xdisplay: owner of the process's one X connection, which every object
 * that needs the server (colours, windows, gadgets, graphics, dialogs, the
 * program object) derives from and shares.  Its initialisation is the
 * library's start-up: program name, options, display, input method, and the
 * X session (resources and end-user configuration). */
#ifndef KETREL_XDISPLAY_H
#define KETREL_XDISPLAY_H

#include "kt_export.h"

#include <X11/Xlib.h>

#include "object.h"

class pXdisplay;
class Xcolors;

class KT_API Xdisplay : public Ketrel {
public:
    Xdisplay();
    explicit Xdisplay(const char *name);        // exits with code 1 on failure
    Xdisplay(int &argc, char **argv);           // exits with code 1 on failure
    virtual ~Xdisplay();

    int Init(int &argc, char **argv);
    int Init(const char *name);
    void Close();

    Display *display();
    int screen();
    Window rootwindow();
    char *DisplayName();

private:
    pXdisplay *xdisplay_private;
};

KT_API Display *g_display();
KT_API void start_x_session(Xdisplay *d);
KT_API void end_x_session(Xdisplay *d);
// Hooks the colour layer calls after building its palette and when its last
// object closes; the session needs nothing from them.
KT_API void init_x_session(Xcolors *c);
KT_API void free_x_session(Xcolors *c);

extern KT_API Display *G_display;      // the shared connection, null while closed
extern KT_API int g_anzahl;            // live display objects of every class
extern KT_API char *dspname;           // the display name last given to Init
extern KT_API XIM xim;                 // the input method, null when none
extern KT_API XIMStyle best_style;     // input style for input contexts, 0 = none

#endif
