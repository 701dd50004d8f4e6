/* Xdisplay: owner of the process's one X connection, which every object
 * that needs the server (colours, windows, gadgets, graphics, dialogs, the
 * program object) derives from and shares.  Its initialisation is the
 * library's start-up: program name, options, display, input method, and the
 * X session (resources and end-user configuration). */
#ifndef KETREL_XDISPLAY_H
#define KETREL_XDISPLAY_H

#include <X11/Xlib.h>

#include "Ketrel.h"

class pXdisplay;
class Xcolors;

class Xdisplay : public Ketrel {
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

Display *g_display();
void start_x_session(Xdisplay *d);
void end_x_session(Xdisplay *d);
// Hooks the colour layer calls after building its palette and when its last
// object closes; the session needs nothing from them.
void init_x_session(Xcolors *c);
void free_x_session(Xcolors *c);

extern Display *G_display;      // the shared connection, null while closed
extern int g_anzahl;            // live display objects of every class
extern char *dspname;           // the display name last given to Init
extern XIM xim;                 // the input method, null when none
extern XIMStyle best_style;     // input style for input contexts, 0 = none

#endif
