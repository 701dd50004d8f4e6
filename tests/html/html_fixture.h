/* A drawing target with fixed metrics for the HTML engine's tests: every
 * character is 10 pixels wide and 12 high, and what the engine draws is
 * logged.  While a FakeTargets object lives, every box gets such a target,
 * so documents are parsed and laid out without a display.  describe()
 * writes a box's items as words, sub-boxes in braces. */
#ifndef KT_TESTS_HTML_FIXTURE_H
#define KT_TESTS_HTML_FIXTURE_H

// GoogleTest first: Xlib's macros (None, Bool, Status) clash with its names.
#include <gtest/gtest.h>

#include "html/html_box_p.h"
#include "html/html_drawspec_p.h"
#include "html/html_item_p.h"
#include "html/html_parser_p.h"

#include <cstring>
#include <string>
#include <vector>

constexpr int kCharWidth = 10, kCharHeight = 12;

struct DrawnText {
    html_box *box;
    std::string text;
    int x, y;
    std::string color;
};

class FakeTarget : public html_drawspec {
public:
    explicit FakeTarget(html_box *b) : html_drawspec(b)
    {
        made()++;
        live()++;
    }
    ~FakeTarget() override { live()--; }
    // Targets made so far and not yet deleted: one per box.
    static int &made()
    {
        static int count = 0;
        return count;
    }
    static int &live()
    {
        static int count = 0;
        return count;
    }
    static std::vector<DrawnText> &drawn()
    {
        static std::vector<DrawnText> log;
        return log;
    }
    static std::vector<std::string> &backgrounds()
    {
        static std::vector<std::string> log;
        return log;
    }
    void Cursor(int x, int y) override
    {
        cx = x;
        cy = y;
    }
    void Text(const char *s) override { drawn().push_back({box, s, cx, cy, color}); }
    void MarkedText(const char *s, int, int) override { Text(s); }
    int TextLength(const char *s) override { return kCharWidth * static_cast<int>(strlen(s)); }
    int TextHeight(const char *) override { return kCharHeight; }
    const char *CutText(const char *s, int a, int b, int &count) override
    {
        // The same walk as the X target's, over fixed widths.
        count = 0;
        const int length = static_cast<int>(strlen(s));
        int i = 0;
        while (i <= length && i * kCharWidth < a)
            i++;
        if (i > length)
            return s + length;
        for (int j = i; j <= length && j * kCharWidth <= b; j++)
            count++;
        return i ? s + i - 1 : s;
    }
    void Color(const char *name) override { color = name; }
    void BackgroundColor(const char *name) override { backgrounds().push_back(name); }

    int cx = 0, cy = 0;
    std::string color;
};

class FakeTargets {
public:
    FakeTargets() : previous(kt_internal::setDrawspecFactory(make))
    {
        FakeTarget::drawn().clear();
        FakeTarget::backgrounds().clear();
    }
    ~FakeTargets() { kt_internal::setDrawspecFactory(previous); }

private:
    static html_drawspec *make(html_box *box) { return new FakeTarget(box); }
    kt_internal::DrawspecFactory previous;
};

inline std::string describe(html_box *box);

inline std::string describeItem(html_item *item)
{
    if (auto *t = dynamic_cast<html_textitem *>(item))
        return "'" + std::string(t->text) + "'";
    if (dynamic_cast<html_spaceitem *>(item))
        return "sp";
    if (dynamic_cast<html_newparagraphitem *>(item))
        return "par";
    if (dynamic_cast<html_nextlineitem *>(item))
        return "next";
    if (dynamic_cast<html_newlineitem *>(item))
        return "nl";
    if (auto *o = dynamic_cast<html_offsetitem *>(item))
        return "off:" + std::to_string(o->pixels);
    if (auto *a = dynamic_cast<html_adjustitem *>(item))
        return "adj:" + std::to_string(a->value);
    if (auto *s = dynamic_cast<html_fontstyleitem *>(item))
        return "style:" + std::to_string(s->value);
    if (auto *s = dynamic_cast<html_fontsizeitem *>(item))
        return "size:" + std::to_string(s->value);
    if (auto *b = dynamic_cast<html_backcoloritem *>(item))
        return std::string("back:") + (b->name() ? b->name() : "-");
    if (auto *c = dynamic_cast<html_coloritem *>(item))
        return std::string("color:") + (c->name() ? c->name() : "-");
    if (auto *b = dynamic_cast<html_bulletitem *>(item))
        return "bullet:" + std::to_string(b->level);
    if (auto *c = dynamic_cast<html_countitem *>(item))
        return "count:" + std::to_string(c->number);
    if (dynamic_cast<html_callbackitem *>(item))
        return "cb";
    if (auto *b = dynamic_cast<html_box2item *>(item))
        return "box(" + std::string(b->box->GetData()) + "){" + describe(b->box) + "}";
    if (dynamic_cast<html_boxitem *>(item))
        return "open";
    if (dynamic_cast<html_boxenditem *>(item))
        return "end";
    return "?";
}

inline std::string describe(html_box *box)
{
    std::string out;
    for (html_item *item = box->first; item; item = item->next)
        out += (out.empty() ? "" : " ") + describeItem(item);
    return out;
}

// Where the words of a box (not of its sub-boxes) stand: "aa@0,0 bb@30,0".
inline std::string wordPlaces(html_box *box)
{
    std::string out;
    for (html_item *item = box->first; item; item = item->next)
        if (auto *t = dynamic_cast<html_textitem *>(item))
            out += (out.empty() ? "" : " ") + std::string(t->text) + "@" + std::to_string(t->x) + "," + std::to_string(t->y);
    return out;
}

#endif
