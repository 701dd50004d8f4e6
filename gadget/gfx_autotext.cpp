/* gfx_autotext: the text is split into words once, at Text; every draw
 * measures the words again in the gadget's font and gathers as many as fit
 * into each line of the box.  The preferred size only estimates a balanced
 * block from the counts of words, lines and characters, so that a static
 * text (controls/text.cpp) starts out neither one long line nor a column. */
#include <ketrel/gfx_autotext.h>

#include "core/textdraw_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gadget.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

struct autoword {
    std::string text;           // without its marker underscore
    int underline = -1;         // index of the underlined character; -1 none
    bool linefeed = false;      // a line feed follows the word
    int width = 0;              // in pixels, filled at each draw
};

// Every characters-per-line of text adds a line to the estimate.
constexpr int kCharsPerLine = 140;

int textWidth(XFontStruct *f, const std::string &s, size_t n)
{
    int direction, ascent, descent;
    XCharStruct overall;
    XTextExtents(f, s.c_str(), static_cast<int>(n), &direction, &ascent, &descent, &overall);
    return overall.width;
}

}  // namespace

class pgfx_autotext {
public:
    explicit pgfx_autotext(gfx_autotext *o) : owner(o) {}

    void split(const char *s);
    void draw(gadget *g, int x, int y, int w, int h);

    gfx_autotext *owner;
    int words = 0;
    int lines = 1;              // 1 plus the number of line feeds
    int characters = 0;         // every word's length plus 1
    std::vector<autoword> first;
    int adjust = 0;
    bool nounderline = false;

private:
    void store(autoword &w);
    size_t gatherLine(XFontStruct *f, size_t from, int w, int blank, int &linewidth);
    void drawWord(gadget *g, XFontStruct *f, const autoword &word, int left, int top);
};

void pgfx_autotext::store(autoword &w)
{
    words++;
    characters += static_cast<int>(w.text.size()) + 1;
    if (w.linefeed)
        lines++;
    first.push_back(std::move(w));
    w = autoword();
}

void pgfx_autotext::split(const char *s)
{
    first.clear();
    words = 0;
    lines = 1;
    characters = 0;
    autoword word;
    bool marked = false;
    for (const char *c = s; c && *c; c++) {
        if (*c == ' ' || *c == '\n') {
            word.linefeed = *c == '\n';
            store(word);
            marked = false;
        } else if (*c == '_' && !nounderline) {
            marked = true;
        } else {
            // A marker with no character after it in its word marks nothing.
            if (marked)
                word.underline = static_cast<int>(word.text.size());
            marked = false;
            word.text += *c;
        }
    }
    if (!word.text.empty())
        store(word);
    nounderline = false;
}

// Gathers the words of one line from index `from`: each must fit strictly
// inside w together with the line so far, whose width counts one blank
// after every word.  Returns the index after the last word gathered.
size_t pgfx_autotext::gatherLine(XFontStruct *f, size_t from, int w, int blank, int &linewidth)
{
    linewidth = 0;
    size_t next = from;
    while (next < first.size()) {
        autoword &word = first[next];
        word.width = textWidth(f, word.text, word.text.size());
        if (linewidth + word.width >= w)
            break;
        linewidth += blank + word.width;
        next++;
        if (word.linefeed)
            break;
    }
    return next;
}

void pgfx_autotext::drawWord(gadget *g, XFontStruct *f, const autoword &word, int left, int top)
{
    Display *d = g->display();
    kt_internal::drawText(d, g->gg_win(), g->gg_gc(), f, left, top + f->ascent, word.text.data(),
                          static_cast<long>(word.text.size()));
    if (word.underline >= 0) {
        const size_t p = static_cast<size_t>(word.underline);
        const int bottom = top + f->ascent + f->descent - 1;
        XDrawLine(d, g->gg_win(), g->gg_gc(), left + textWidth(f, word.text, p), bottom,
                  left + textWidth(f, word.text, p + 1) - 1, bottom);
    }
}

void pgfx_autotext::draw(gadget *g, int x, int y, int w, int h)
{
    XFontStruct *f = g->gg_font();
    if (!f || !g->display() || !g->gg_win() || !g->gg_gc())
        return;
    XSetForeground(g->display(), g->gg_gc(), owner->col_text());
    const int blank = XTextWidth(f, " ", 1);
    // A broken font of no height would otherwise never move below the box.
    const int lineheight = std::max(1, f->ascent + f->descent);
    size_t word = 0;
    for (int line = 0; word < first.size(); line++) {
        const int top = line * lineheight;
        if (top < 0 || top > h)
            break;
        int linewidth;
        const size_t end = gatherLine(f, word, w, blank, linewidth);
        // A word wider than the box hides itself and all after it.
        if (end == word)
            break;
        int left = x + (adjust == ALIGN_HCENTRE ? (w - linewidth) / 2 : adjust == ALIGN_RIGHT ? w - linewidth : 0);
        for (; word < end; word++) {
            drawWord(g, f, first[word], left, top + y);
            left += blank + first[word].width;
        }
    }
}

gfx_autotext::gfx_autotext() : gfx_autotext(nullptr) {}

gfx_autotext::gfx_autotext(const char *s) : gfx_autotext_private(new (std::nothrow) pgfx_autotext(this))
{
    if (!gfx_autotext_private)
        outOfMemory("gfx_autotext");
    Name("gfx_autotext");
    Text(s);
}

gfx_autotext::~gfx_autotext() { delete gfx_autotext_private; }

void gfx_autotext::Text(const char *s) { gfx_autotext_private->split(s); }

void gfx_autotext::NoUnderlineText(const char *s)
{
    gfx_autotext_private->nounderline = true;
    Text(s);
}

void gfx_autotext::Adjust(int a) { gfx_autotext_private->adjust = a; }

int gfx_autotext::width(gadget *g)
{
    const pgfx_autotext *p = gfx_autotext_private;
    XFontStruct *f = g->gg_font();
    if (!f)
        return 0;
    const double m = textWidth(f, "MMM", 3);
    const double balance = std::sqrt(static_cast<double>(p->words)) + p->lines + p->characters / kCharsPerLine;
    return static_cast<int>(m * p->characters / balance / 3);
}

int gfx_autotext::height(gadget *g)
{
    const pgfx_autotext *p = gfx_autotext_private;
    XFontStruct *f = g->gg_font();
    if (!f)
        return 0;
    return (f->ascent + f->descent) * (p->lines + p->characters / kCharsPerLine + 1);
}

void gfx_autotext::draw_normal(gadget *g, int x, int y, int w, int h) { gfx_autotext_private->draw(g, x, y, w, h); }

// Running text has no selected or locked look of its own.
void gfx_autotext::draw_selected(gadget *, int, int, int, int) {}
void gfx_autotext::draw_locked(gadget *, int, int, int, int) {}
void gfx_autotext::draw_selectedlocked(gadget *g, int x, int y, int w, int h) { draw_locked(g, x, y, w, h); }
