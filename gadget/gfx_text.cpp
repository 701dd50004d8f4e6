/* gfx_text: label text with the library's one label markup (lines, font
 * tags, backslash escapes, an underlined shortcut letter) and alignment in
 * its box.  Measures and draws with the fonts of the gadget it is given,
 * switching the gadget to a configuration font for tagged parts; the
 * drawing mix-in and most controls draw their labels through it. */
#include <ketrel/gfx_object.h>

#include "core/latin1_internal.h"
#include "core/pens_internal.h"
#include "core/textdraw_internal.h"
#include "gadget/gadget_p.h"
#include "gadget/labels_internal.h"
#include "gadget/limits_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gadget.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One run of text in one font.
struct gtxt_part {
    std::string text;       // after escapes and shortcut markers are removed
    int underline = 0;      // position of the underlined character, from 1; 0 none
    int font = 0;           // kOwnFont, or a configuration font from FONT_GADGET to FONT_MENU
    int width = 0;
    int ulstart = 0, ulend = 0;     // underline, relative to the part
};

struct gtxt_line {
    int width = 0;          // sum of the parts' widths
    int height = 0;         // largest ascent plus descent of the parts' fonts
    int ascent = 0;         // largest ascent of the parts' fonts
    std::vector<gtxt_part> parts;
};

// A part in the gadget's own font: before any tag and after "{/FONT}".
constexpr int kOwnFont = 0;

// The tags after "FONT_" and the configuration font each one selects.
const struct {
    const char *name;
    int font;
} kFontTags[] = {
    {"GADGET", FONT_GADGET}, {"GROUP", FONT_GROUP}, {"FIXED", FONT_FIXED},
    {"SMALL", FONT_SMALL},   {"BIG", FONT_BIG},     {"MENU", FONT_MENU},
};

constexpr size_t kMaxTag = 99;

// The font in force after a tag; `current` when the tag changes nothing.
int fontAfterTag(std::string_view tag, int current)
{
    if (tag.size() > kMaxTag)
        return current;
    if (tag.substr(0, 5) == "/FONT")
        return kOwnFont;
    if (tag.substr(0, 5) != "FONT_")
        return current;
    for (const auto &t : kFontTags)
        if (tag.substr(5) == t.name)
            return t.font;
    return current;
}

// Copies a segment of label text into a part: backslash pairs become their
// second character; an underscore is dropped and underlines the character
// stored after it (the last such underscore counts).  An underscore with
// nothing after it in the segment marks nothing.
gtxt_part makePart(std::string_view segment, int font, bool nounderline)
{
    gtxt_part part;
    part.font = font;
    bool marked = false;
    for (size_t i = 0; i < segment.size(); i++) {
        char c = segment[i];
        if (c == '\\') {
            if (++i == segment.size())
                break;
            c = segment[i];
        } else if (c == '_' && !nounderline) {
            marked = true;
            continue;
        }
        part.text += c;
        if (marked)
            part.underline = static_cast<int>(part.text.size());
        marked = false;
    }
    return part;
}

// While a label measures or draws itself, the gadget is switched to the
// font of each part; afterwards it gets back both its font and its font
// number, which font switching changes and CopyFont reads.
class fontSwitch {
public:
    explicit fontSwitch(gadget *g)
        : g(g), own(g->gg_font()), number(pgadget::of(g)->fontnumber) {}
    ~fontSwitch()
    {
        g->gg_font(own);
        pgadget::of(g)->fontnumber = number;
    }

    // A configuration font that a tag names, the gadget's own otherwise.
    XFontStruct *select(int n)
    {
        if (n >= FONT_GADGET && n <= FONT_MENU) {
            g->Font(n);
            return g->gg_font();
        }
        g->gg_font(own);
        return own;
    }

private:
    gadget *g;
    XFontStruct *own;
    int number;
};

// Where the lines go in the box: the top of the first line of a text
// `height` high, and the left end of a line `width` wide.
int textTop(int adjust, int y, int h, int height)
{
    const int vertical = adjust & (ALIGN_VCENTRE | ALIGN_BOTTOM);
    return vertical == ALIGN_VCENTRE ? y + (h - height) / 2 : vertical == ALIGN_BOTTOM ? y + h - height : y;
}

int lineLeft(int adjust, int x, int w, int width)
{
    const int horizontal = adjust & (ALIGN_HCENTRE | ALIGN_RIGHT);
    return horizontal == ALIGN_HCENTRE ? x + (w - width) / 2 : horizontal == ALIGN_RIGHT ? x + w - width : x;
}

// Sizes stop at the largest a layout limit holds, so that no sum of them
// runs over: a label that large is wider or taller than any window anyway.
int withinLimits(long long size)
{
    return static_cast<int>(std::clamp<long long>(size, -kt_internal::kUnlimited, kt_internal::kUnlimited));
}

// A line that does not fit is left out whole; the next keeps its place.
bool lineFits(int y, int h, int w, int top, int width, int height) { return w >= width && y + h - top >= height; }

// The passes of a look: its offset from the box and the colour of each.
template <class Pass>
void inLook(gfx_text &t, kt_internal::LabelLook look, int x, int y, Pass pass)
{
    switch (look) {
    case kt_internal::LabelLook::Normal:
        pass(x, y, t.col_text());
        break;
    case kt_internal::LabelLook::Selected:
        pass(x + 1, y + 1, t.col_selectedtext());
        break;
    case kt_internal::LabelLook::Locked:
        // Engraved: a light copy one pixel down and right under the dark one.
        pass(x + 1, y + 1, t.col_shine2());
        pass(x, y, t.col_shadow2());
        break;
    }
}

}  // namespace

bool kt_internal::plainLabel(const char *text) { return !strpbrk(text, "\\\n{_"); }

std::string kt_internal::literalLabel(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}' || c == '_' || c == '\n')
            out += '\\';
        out += c;
    }
    return out;
}

namespace {

// Breaks a label into lines no wider than a width while it is copied, as
// its characters come, and ends it at the first line that would reach
// below a height.
class labelFitter {
public:
    labelFitter(gadget *g, int width, int height, size_t length)
        : fonts(g), maxwidth(std::max(width, 1)), maxheight(height)
    {
        out.reserve(length + length / 16);
        selectFont(kOwnFont);
        lineheight = heightsincebreak = fontHeight();
    }

    std::string out;

    // A font tag: a taller font makes its line taller, which may now
    // reach below the height.  False then, the line left out.
    bool selectFont(int n)
    {
        font = fonts.select(n);
        lineheight = std::max(lineheight, fontHeight());
        heightsincebreak = std::max(heightsincebreak, fontHeight());
        if (linestart != std::string::npos && total + lineheight > maxheight) {
            out.resize(linestart);
            return false;
        }
        return true;
    }

    // A character shown, whose markup starts at `start` in the copy: the
    // line breaks before it when it does not fit.  False once the lines
    // reach the height.
    bool shown(char c, size_t start, bool breakable)
    {
        const int w = font ? XTextWidth(font, &c, 1) : 0;
        if (breakable && linewidth + w > maxwidth && linewidth > 0) {
            // The space that does not fit is the break itself.
            out.back() = '\n';
            if (!newLine(out.size() - 1, fontHeight()))
                return false;
            linewidth = widthsincebreak = 0;
            heightsincebreak = fontHeight();
            return true;
        }
        if (linewidth + w > maxwidth && linewidth > 0 && breakat != std::string::npos) {
            out[breakat] = '\n';
            if (!newLine(breakat, heightsincebreak))
                return false;
            linewidth = widthsincebreak;
        }
        if (linewidth + w > maxwidth && linewidth > 0) {
            out.insert(start, 1, '\n');
            if (!newLine(start, fontHeight()))
                return false;
            linewidth = 0;
        }
        linewidth += w;
        if (breakable) {
            breakat = out.size() - 1;
            widthsincebreak = 0;
            heightsincebreak = fontHeight();
        } else {
            widthsincebreak += w;
        }
        return true;
    }

    // A line feed of the label itself, about to be copied.
    bool lineFeed()
    {
        if (!newLine(out.size(), fontHeight()))
            return false;
        linewidth = 0;
        return true;
    }

private:
    int fontHeight() const { return font ? font->ascent + font->descent : 0; }

    // The line ends at `at` in the copy and the next starts `height` high;
    // when that one would reach below the height, the copy ends at `at`.
    bool newLine(size_t at, int height)
    {
        total += lineheight;
        lineheight = height;
        breakat = std::string::npos;
        linestart = at;
        if (total + height > maxheight) {
            out.resize(at);
            return false;
        }
        return true;
    }

    fontSwitch fonts;
    XFontStruct *font = nullptr;
    const int maxwidth, maxheight;
    int linewidth = 0, lineheight = 0, total = 0;
    size_t breakat = std::string::npos;     // the last space of the line, in the copy
    size_t linestart = std::string::npos;   // the line feed before the line; none for the first
    int widthsincebreak = 0, heightsincebreak = 0;
};

}  // namespace

std::string kt_internal::fitLabel(const char *label, gadget *g, int width, int height, bool nounderline)
{
    const char *c = label ? label : "";
    labelFitter fit(g, width, height, strlen(c));
    std::string &out = fit.out;
    size_t marker = std::string::npos;      // where the underscores before a character begin
    int font = kOwnFont;
    while (*c) {
        if (*c == '{') {
            const char *close = strchr(c + 1, '}');
            if (!close) {       // hides the rest of the label anyway
                out += c;
                break;
            }
            font = fontAfterTag(std::string_view(c + 1, close - c - 1), font);
            if (!fit.selectFont(font))
                break;
            out.append(c, close + 1);
            c = close + 1;
            continue;
        }
        if (*c == '\n') {
            if (!fit.lineFeed())
                break;
            out += *c++;
            marker = std::string::npos;
            continue;
        }
        if (*c == '_' && !nounderline) {
            if (marker == std::string::npos)
                marker = out.size();
            out += *c++;
            continue;
        }
        const size_t start = marker != std::string::npos ? marker : out.size();
        const bool breakable = *c == ' ' && marker == std::string::npos;
        marker = std::string::npos;
        char shown = *c;
        if (*c == '\\') {
            if (!c[1]) {
                out += *c;
                break;
            }
            out += *c++;
            shown = *c;
        }
        out += *c++;
        if (!fit.shown(shown, start, breakable))
            break;
    }
    return out;
}

int kt_internal::labelRunWidth(XFontStruct *font, const char *s, long n)
{
    return withinLimits(textWidth(font, s, n));
}

void kt_internal::bindLabelShortcut(gadget *g, const char *label)
{
    if (char key = gfx_text::ShortCut(label))
        g->ApplyKey(key, 0);
}

class pgfx_text {
public:
    explicit pgfx_text(gfx_text *o) : owner(o) {}

    void parse(const char *s);
    void measure(gadget *g);
    void draw(gadget *g, int x, int y, int w, int h, unsigned long colour);

    // Whether the measurement holds for g: it does until the next Text;
    // after a Text of the same text it still does if it was made with g's
    // own font, of parts in that font only (a configuration font may
    // change with the settings), as measuring again would give the same.
    bool measuredFor(gadget *g);

    gfx_text *owner;
    int width = 0, height = 0;      // 0: not measured since the last Text
    XFontStruct *measuredFont = nullptr;    // the own font the measurement used,
    Font measuredFid = 0;                   // and its server font
    bool ownFontOnly = true;        // no part has a configuration font
    bool textSetAgain = false;      // Text was given the measured text again
    std::vector<gtxt_line> lines;
    int adjust = 0;
    bool nounderline = false;

    // The text the lines were parsed from, and whether underlines were
    // off for it: measuring a label asks for its width and then its height,
    // each setting the same text again.  A plain text (no markup) is kept
    // only as its part.
    std::string parsed;
    bool parsedNoUnderline = false;
    bool parsedValid = false;
    bool parsedPlain = false;
};

void pgfx_text::parse(const char *s)
{
    // A plain text is its one part's text as it is, so that is what it is
    // compared with and nothing else keeps a copy.
    if (parsedValid && parsedNoUnderline == nounderline &&
        (parsedPlain ? lines[0].parts[0].text == s : parsed == s)) {
        nounderline = false;
        textSetAgain = true;
        return;
    }
    width = height = 0;
    textSetAgain = false;
    parsedNoUnderline = nounderline;
    parsedValid = true;
    ownFontOnly = true;
    // Text without markup is one part as it is; its line and part are kept
    // from the last text where they can be, so that setting one plain label
    // after another allocates nothing.
    parsedPlain = nounderline ? !strpbrk(s, "\\\n{") : kt_internal::plainLabel(s);
    if (parsedPlain) {
        if (lines.size() != 1 || lines[0].parts.size() != 1)
            lines.assign(1, gtxt_line{0, 0, 0, std::vector<gtxt_part>(1)});
        gtxt_part &part = lines[0].parts[0];
        part.text.assign(s);
        part.underline = part.font = part.width = part.ulstart = part.ulend = 0;
        nounderline = false;
        return;
    }
    parsed = s;
    lines.assign(1, gtxt_line());
    int font = 0;
    auto endSegment = [&](const char *from, const char *to) {
        lines.back().parts.push_back(makePart(std::string_view(from, to - from), font, nounderline));
    };

    const char *segment = s;
    const char *c = s;
    while (*c) {
        if (*c == '\\') {
            c += c[1] ? 2 : 1;
        } else if (*c == '\n') {
            endSegment(segment, c);
            lines.emplace_back();
            segment = ++c;
        } else if (*c == '{') {
            endSegment(segment, c);
            const char *close = strchr(c + 1, '}');
            if (!close) {       // an unclosed tag hides the rest of the label
                nounderline = false;
                return;
            }
            font = fontAfterTag(std::string_view(c + 1, close - c - 1), font);
            ownFontOnly = ownFontOnly && font == kOwnFont;
            segment = c = close + 1;
        } else {
            c++;
        }
    }
    endSegment(segment, c);
    nounderline = false;
}

bool pgfx_text::measuredFor(gadget *g)
{
    if (!width)
        return false;
    if (!textSetAgain)
        return true;
    textSetAgain = false;
    const XFontStruct *own = g->gg_font();
    return ownFontOnly && measuredFont == own && (!own || measuredFid == own->fid);
}

void pgfx_text::measure(gadget *g)
{
    textSetAgain = false;
    measuredFont = g->gg_font();
    measuredFid = measuredFont ? measuredFont->fid : 0;
    fontSwitch fonts(g);
    width = 1;
    long long total = 0;
    for (gtxt_line &line : lines) {
        long long linewidth = 0;
        line.height = line.ascent = 0;
        for (gtxt_part &part : line.parts) {
            XFontStruct *f = fonts.select(part.font);
            part.width = 0;
            if (!f)
                continue;
            // A line is as high as its fonts, whatever its characters.
            const int ascent = f->ascent, descent = f->descent;
            const char *text = part.text.c_str();
            part.width = kt_internal::labelRunWidth(f, text, static_cast<long>(part.text.size()));
            linewidth += part.width;
            line.height = std::max(line.height, ascent + descent);
            line.ascent = std::max(line.ascent, ascent);
            if (part.underline) {
                part.ulstart = kt_internal::labelRunWidth(f, text, part.underline - 1);
                part.ulend = kt_internal::labelRunWidth(f, text, part.underline) - 1;
            }
        }
        line.width = withinLimits(linewidth);
        width = std::max(width, line.width);
        total += line.height;
    }
    height = withinLimits(total);
}

void pgfx_text::draw(gadget *g, int x, int y, int w, int h, unsigned long colour)
{
    owner->width(g);
    Display *d = g->display();
    Window win = g->gg_win();
    GC gc = g->gg_gc();
    if (!d || !win || !gc)
        return;
    kt_internal::setForeground(d, gc, colour);

    int top = textTop(adjust, y, h, height);
    fontSwitch fonts(g);
    for (const gtxt_line &line : lines) {
        // Lines below the box are never drawn, and their tops, added up,
        // could run past what an int holds.
        if (top > y + h)
            break;
        if (lineFits(y, h, w, top, line.width, line.height)) {
            int left = lineLeft(adjust, x, w, line.width);
            int bottom = top + line.height - 1;
            for (const gtxt_part &part : line.parts) {
                XFontStruct *f = fonts.select(part.font);
                // A part measured in this very font need not be measured again.
                const bool measured = part.font == kOwnFont && f && f == measuredFont && f->fid == measuredFid;
                kt_internal::drawText(d, win, gc, f, left, top + line.ascent, part.text.data(),
                                      static_cast<long>(part.text.size()), false, x, x + w,
                                      measured ? part.width : -1);
                if (part.underline)
                    XDrawLine(d, win, gc, left + part.ulstart, bottom, left + part.ulend, bottom);
                left += part.width;
            }
        }
        top += line.height;
    }
}

gfx_text::gfx_text() : gfx_text(nullptr) {}

gfx_text::gfx_text(const char *s) : gfx_text_private(new (std::nothrow) pgfx_text(this))
{
    if (!gfx_text_private)
        outOfMemory("gfx_text");
    Name("gfx_text");
    Text(s);
}

gfx_text::~gfx_text() { delete gfx_text_private; }

void gfx_text::Text(const char *s) { gfx_text_private->parse(s ? s : ""); }

void gfx_text::NoUnderlineText(const char *s)
{
    gfx_text_private->nounderline = true;
    Text(s);
}

namespace {

char firstUnderlined(const std::vector<gtxt_line> &lines)
{
    for (const gtxt_line &line : lines)
        for (const gtxt_part &part : line.parts)
            if (part.underline)
                return kt_internal::foldLatin1(part.text[part.underline - 1]);
    return 0;
}

}  // namespace

char gfx_text::ShortCut() { return firstUnderlined(gfx_text_private->lines); }

// Parsed like a label, so that the key bound is the letter the label shows
// underlined: a font tag or an escaped underscore underlines nothing.
char gfx_text::ShortCut(const char *s)
{
    // Only an underscore underlines.
    if (!s || !strchr(s, '_'))
        return 0;
    pgfx_text parsed(nullptr);
    parsed.parse(s ? s : "");
    return firstUnderlined(parsed.lines);
}

void gfx_text::Adjust(int a) { gfx_text_private->adjust = a; }

int gfx_text::width(gadget *g)
{
    if (!gfx_text_private->measuredFor(g))
        gfx_text_private->measure(g);
    return gfx_text_private->width;
}

int gfx_text::height(gadget *g)
{
    if (!gfx_text_private->measuredFor(g))
        gfx_text_private->measure(g);
    return gfx_text_private->height;
}

void gfx_text::draw_normal(gadget *g, int x, int y, int w, int h)
{
    inLook(*this, kt_internal::LabelLook::Normal, x, y,
           [&](int px, int py, unsigned long colour) { gfx_text_private->draw(g, px, py, w, h, colour); });
}

void gfx_text::draw_selected(gadget *g, int x, int y, int w, int h)
{
    inLook(*this, kt_internal::LabelLook::Selected, x, y,
           [&](int px, int py, unsigned long colour) { gfx_text_private->draw(g, px, py, w, h, colour); });
}

void gfx_text::draw_locked(gadget *g, int x, int y, int w, int h)
{
    inLook(*this, kt_internal::LabelLook::Locked, x, y,
           [&](int px, int py, unsigned long colour) { gfx_text_private->draw(g, px, py, w, h, colour); });
}

void gfx_text::draw_selectedlocked(gadget *g, int x, int y, int w, int h) { draw_locked(g, x, y, w, h); }

// What draw does for a text of one part in the gadget's own font, whose
// width is known.
void kt_internal::drawPlainLabel(gfx_text &colours, LabelLook look, gadget *g, XFontStruct *font, const char *text,
                                 int width, int adjust, int x, int y, int w, int h)
{
    Display *d = g->display();
    Window win = g->gg_win();
    GC gc = g->gg_gc();
    if (!d || !win || !gc || !font)
        return;
    const int height = font->ascent + font->descent;
    const long length = static_cast<long>(strlen(text));
    inLook(colours, look, x, y, [&](int px, int py, unsigned long colour) {
        kt_internal::setForeground(d, gc, colour);
        const int top = textTop(adjust, py, h, height);
        if (lineFits(py, h, w, top, width, height))
            drawText(d, win, gc, font, lineLeft(adjust, px, w, width), top + font->ascent, text, length, false, px,
                     px + w, width);
    });
}
