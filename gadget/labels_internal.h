/* Labels without markup, kept measured by the gadgets that show them, so
 * that drawing one again needs neither parsing nor measuring. */
#ifndef KETREL_GADGET_LABELS_INTERNAL_H
#define KETREL_GADGET_LABELS_INTERNAL_H

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <string_view>

class Ddraw;
class gadget;
class gfx_text;

namespace kt_internal {

// A label without markup: one part, in the gadget's own font, shown as it
// is written (gfx_text.cpp).
bool plainLabel(const char *text);

// `text` with a backslash before every character that label markup reads
// (backslash, braces, underscore, line feed), so that a label made of it
// shows `text` as it is written (gfx_text.cpp).
std::string literalLabel(std::string_view text);

// `label` with line feeds put in, so that shown by gfx_text in g (with
// underscores as ordinary characters when `nounderline`) no line is wider
// than `width` and the lines end within `height`: a line too wide breaks at
// its last space that still fits (the space goes), or, with no such space,
// between two characters; lines that would end below `height` are left out,
// though the first line always stays (gfx_text.cpp).
std::string fitLabel(const char *label, gadget *g, int width, int height, bool nounderline);

// The width of n bytes of s in `font` as a label measures it: as
// XTextWidth adds it up, but stopping at the largest size a layout limit
// holds (kUnlimited), so that a label's sizes add up without running over
// (gfx_text.cpp).
int labelRunWidth(XFontStruct *font, const char *s, long n);

// Binds the shortcut of a label on g, the letter it underlines
// (gfx_text::ShortCut).  A label without one, or none, binds nothing: a 0
// passed on would only fill the queue of shortcuts waiting for g's window.
void bindLabelShortcut(gadget *g, const char *label);

// The width of a label without markup, as measured in the font it was
// measured in, kept by the gadget that owns the label so that drawing it
// again needs neither parsing nor measuring.  `width` is -1 while nothing
// is kept; the owner clears it when its label changes.
struct LabelWidth {
    const XFontStruct *font = nullptr;
    std::uint32_t fid = 0;      // X's ids take 29 bits
    int width = -1;
};

// The looks gfx_text draws a label in.
enum class LabelLook { Normal, Selected, Locked };

// Draws `text`, a label without markup measured `width` wide in `font`,
// into g as gfx_text's look `look` draws it after Text(text) and
// Adjust(adjust), the colours taken from `colours` (gfx_text.cpp).
void drawPlainLabel(gfx_text &colours, LabelLook look, gadget *g, XFontStruct *font, const char *text, int width,
                    int adjust, int x, int y, int w, int h);

// A label's width and height as Ddraw's textlength and textheight give
// them (Ddraw.cpp), with the label set up and measured once for both.
// With `kept`, the width of a label without markup is kept there.
void labelSize(Ddraw *d, gadget *g, const char *text, XFontStruct *font, int &width, int &height,
               LabelWidth *kept = nullptr);

// Ddraw's bordertext, borderselectedtext or borderlockedtext of a label
// whose width `kept` may hold (Ddraw.cpp).
void labelText(Ddraw *d, gadget *g, LabelLook look, int x, int y, int w, int h, const char *text, int adjust,
               XFontStruct *font, const LabelWidth &kept);

}  // namespace kt_internal

#endif
