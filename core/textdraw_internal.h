/* Text drawing that sends the server only what it takes and what can be
 * seen.  XDrawString puts a whole string into one request, and a string of
 * a quarter megabyte passes the server's request limit (the connection is
 * lost); XDrawImageString asks the server for the width of every 255
 * characters it has sent; and both send every character of a line far
 * wider than any window.  Every text the library draws goes through here. */
#ifndef KETREL_CORE_TEXTDRAW_INTERNAL_H
#define KETREL_CORE_TEXTDRAW_INTERNAL_H

#include <X11/Xlib.h>

namespace kt_internal {

// Coordinates are 16-bit on the wire: no drawable shows a column beyond.
constexpr int kLastTextColumn = 32767;

// Draws n bytes of s as XDrawString does with the pen at x on the baseline
// y, or with `image` as XDrawImageString does (with the background box);
// `font` is the font of gc and measures.  Only the characters whose glyphs
// or boxes may reach the columns [clipLeft, clipRight) are sent, in pieces
// that each fit one request.  `width`, when the caller has measured the
// text in `font` already, is its XTextWidth; negative for unknown.
void drawText(Display *d, Drawable w, GC gc, XFontStruct *font, int x, int y, const char *s, long n,
              bool image = false, int clipLeft = 0, int clipRight = kLastTextColumn + 1, long width = -1);

// The width of n bytes of s in `font`, as XTextWidth adds it up, but
// summed in 64 bits: XTextWidth's int runs over once a line passes 2^31
// pixels, some tens of millions of wide characters.
long long textWidth(XFontStruct *font, const char *s, long n);

// How far left of its pen position a glyph of `font` may reach (0 or
// less): drawText sends no character whose pen lies at or beyond
// clipRight minus this.
int glyphReachLeft(XFontStruct *font);

// The advance of each of the 256 byte values in `font`, as XTextWidth adds
// them up, so that a run is measured a character at a time from where it
// is needed instead of from its start.
class CharWidths {
public:
    explicit CharWidths(XFontStruct *font);
    int operator[](unsigned char c) const { return width[c]; }
    // No advance is negative: a run never grows narrower by adding to it.
    bool growing() const { return noneNegative; }

private:
    int width[256];
    bool noneNegative = true;
};

}  // namespace kt_internal

#endif
