/* The end-user configuration record: fonts, base colour, help-bubble timing
 * and the looks and keys every program built on the library shares.  It
 * starts with compiled defaults; read_global_config replaces them from the
 * first configuration file found when the X session starts, and the
 * settings dialog edits and saves it through the same key table. */
#ifndef KETREL_KETREL_CONFIG_H
#define KETREL_KETREL_CONFIG_H

#include "kt_export.h"

#include "config.h"

class Xdisplay;

struct KT_API defaultstruct {
    char basecolor[20];         // X colour name or #rgb; empty: the grey base
    char font[8][80];           // slot 0 has no key; 1-7 gadget, group,
                                // fixed, small, big, menu, help
    int nopopupmove;
    int help_wait;              // ticks of 90 ms before a help bubble opens
    int help_shown;             // ticks of 90 ms a help bubble stays open
    int help_bubbles;           // 1 shaped bubble, 0 plain box
    int scroller_emboss;        // 0 normal, 1 irix, 2 pOS
    int slider_emboss;          // 0 normal, 1 irix, 2 pOS
    int scroller_buttonstogether;
    int doubleclickdelay;       // milliseconds
    int listview_multikey;      // 0 shift, 1 control, 2 alt
    int listview_multiblockkey; // 0 shift, 1 control, 2 alt
    int listview_multibutton;   // 0 button2, 1 button3, 2 none
    int menunewstyle;
    int popupline;
    int popuplight;
    int writerunresource;
    int intlkey;
    int new3D;
    int inputmode;              // 0 program, 1 click, 2 mouse
};

extern KT_API defaultstruct defaults;

// The keys of the record, in the order of a written file; 26 items and the
// end row.
extern KT_API configopts def_o[];

// The program name that names the per-program files; set at start-up.
extern KT_API char *prgname;

// Fills `defaults` from the first configuration file found, in the order
// HOME/.Ketrel_<program>_<display>, HOME/.Ketrel_<program>,
// HOME/.Ketrel_<display>, HOME/.Ketrel, then the system directory's
// Ketrel_<program> and Ketrel.  The base colour is emptied first, so only a
// file sets it.
KT_API void read_global_config(Xdisplay *d);

#endif
