/* Pens: one shared GC per colour for the plain lines, rectangles and fills
 * that every gadget draws (borders, backgrounds).  Drawn with the gadget's
 * own GC, each colour change of a border costs a request, and a border has
 * four colours; a pen already holds its colour, so a drawing sends only the
 * drawing requests.  Made on first use of a colour (a palette has a dozen)
 * and freed when the display closes.  Beside them, what else spares the
 * gadgets' drawing requests: cursor-font cursors shared by shape, and a
 * GC's font sent with the GC's next use. */
#ifndef KETREL_CORE_PENS_INTERNAL_H
#define KETREL_CORE_PENS_INTERNAL_H

#include <X11/Xlib.h>

namespace kt_internal {

// A GC with the default values and `pixel` as foreground, for drawables of
// the default screen's depth; 0 without a display.
GC pen(Display *d, unsigned long pixel);

// Frees every pen and shared cursor of `d`; called before the connection
// closes.
void freePens(Display *d);

// The cursor-font cursor of `shape`, shared by all who hold that shape:
// made with the first holder, freed with the last.  Making a cursor reads
// the cursor theme's files each time, and a document view gives every
// link the same hand, a busy window every gadget the same watch.
Cursor holdFontCursor(Display *d, unsigned shape);

// Gives back a cursor held with holdFontCursor; any other cursor is freed
// at once, as XFreeCursor does.
void releaseCursor(Display *d, Cursor cursor);

// Makes `font` the font of `gc` as XSetFont does, but sends it with the
// GC's next use instead of at once: Xlib sends the changed values of a GC
// before any request that draws with it.  Measuring text switches a
// gadget's fonts far more often than anything is drawn.
void setFontOnUse(Display *d, GC gc, Font font);

// XSetForeground, but nothing at all when the GC has that colour already.
void setForeground(Display *d, GC gc, unsigned long pixel);

}  // namespace kt_internal

#endif
