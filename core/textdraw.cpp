/* Text drawing in pieces: the characters that can be seen, in requests the
 * server accepts, with the pen advanced between pieces from the font's
 * metrics on the client instead of a round trip. */
#include "core/textdraw_internal.h"

#include <algorithm>

namespace kt_internal {

namespace {

// An image text request holds at most 255 characters.
constexpr long kImagePiece = 255;
// A text request carries its characters in items of at most 254, each
// with two bytes of header, after a request header of 16 bytes.
constexpr long kItemChars = 254, kItemBytes = kItemChars + 2, kHeaderBytes = 16;

// The characters one XDrawString may carry on this connection.  Xlib does
// not use the big-requests length for it.
long textPiece(Display *d)
{
    const long bytes = static_cast<long>(XMaxRequestSize(d)) * 4 - kHeaderBytes;
    return std::max(kItemChars, bytes / kItemBytes * kItemChars);
}

int charWidth(XFontStruct *font, const char *c) { return XTextWidth(font, c, 1); }

// XTextWidth sums this many characters of at most 32767 pixels each (a
// glyph's advance is 16-bit) without running over.
constexpr long kMeasurePiece = 32768;

}  // namespace

void drawText(Display *d, Drawable w, GC gc, XFontStruct *font, int x, int y, const char *s, long n, bool image,
              int clipLeft, int clipRight, long width)
{
    if (!d || !w || !gc || !font || !s || n <= 0)
        return;
    clipLeft = std::max(clipLeft, 0);
    clipRight = std::min(clipRight, kLastTextColumn + 1);
    // A baseline beyond the coordinates would wrap round to the other edge.
    if (clipLeft >= clipRight || y > kLastTextColumn || y + font->max_bounds.descent < 0)
        return;
    // Every glyph lies between these bearings of its pen position; an
    // image's box spans the character's width as well.
    const long reachLeft = glyphReachLeft(font);
    const long reachRight = std::max(0, static_cast<int>(font->max_bounds.rbearing));

    const long limit = image ? kImagePiece : textPiece(d);
    // A text that fits one request and lies wholly inside the columns, as
    // a label does, goes in one piece, measured once rather than by the
    // character (with no glyph narrower than nothing, its pen positions
    // never pass its whole width).
    if (x + reachRight > clipLeft && n <= limit && font->min_bounds.width >= 0 &&
        x + (width >= 0 ? width : XTextWidth(font, s, static_cast<int>(n))) + reachLeft < clipRight) {
        if (image)
            XDrawImageString(d, w, gc, x, y, s, static_cast<int>(n));
        else
            XDrawString(d, w, gc, x, y, s, static_cast<int>(n));
        return;
    }

    long pen = x, from = 0;
    for (; from < n; from++) {
        const int width = charWidth(font, s + from);
        if (pen + std::max<long>(reachRight, width) > clipLeft)
            break;
        pen += width;
    }
    while (from < n && pen + reachLeft < clipRight) {
        // The piece ends where its characters pass the right edge.
        long to = from, end = pen;
        while (to < n && to - from < limit && end + reachLeft < clipRight)
            end += charWidth(font, s + to++);
        const int count = static_cast<int>(to - from);
        if (image)
            XDrawImageString(d, w, gc, static_cast<int>(pen), y, s + from, count);
        else
            XDrawString(d, w, gc, static_cast<int>(pen), y, s + from, count);
        pen = end;
        from = to;
    }
}

long long textWidth(XFontStruct *font, const char *s, long n)
{
    long long width = 0;
    for (long from = 0; font && s && from < n; from += kMeasurePiece)
        width += XTextWidth(font, s + from, static_cast<int>(std::min(kMeasurePiece, n - from)));
    return width;
}

int glyphReachLeft(XFontStruct *font) { return std::min(0, static_cast<int>(font->min_bounds.lbearing)); }

CharWidths::CharWidths(XFontStruct *font)
{
    for (int c = 0; c < 256; c++) {
        const char byte = static_cast<char>(c);
        width[c] = font ? XTextWidth(font, &byte, 1) : 0;
        noneNegative = noneNegative && width[c] >= 0;
    }
}

}  // namespace kt_internal
