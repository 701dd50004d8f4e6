/* Boxes and items without a display, through targets of fixed metrics
 * (every character 10 pixels wide, 12 high): line breaking at given
 * widths, breaks and paragraphs, alignment, link and anchor sub-boxes,
 * drawing state and list marks, marking text, and freeing nested boxes. */
#include "html_fixture.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A document laid out in a width: where its words stand, and the width and
// height the layout reports.
struct LayoutCase {
    const char *document;
    int width;
    const char *places;
    int outwidth, outheight;
};

struct Laidout {
    explicit Laidout(const char *document, int width) : parser(document)
    {
        parser.Calc(0, 0, width, outwidth, outheight);
    }
    FakeTargets fake;
    html_parser parser;
    int outwidth = 0, outheight = 0;
};

// Where every word of the document stands, in the master box's
// coordinates, the words of links and anchors included, in reading order;
// `overhang` is set when a sub-box reaches past `width`.
std::string allWordPlaces(html_box *box, int width, bool &overhang, int dx = 0, int dy = 0)
{
    std::string out;
    for (html_item *item = box->first; item; item = item->next) {
        std::string part;
        if (auto *t = dynamic_cast<html_textitem *>(item)) {
            part = std::string(t->text) + "@" + std::to_string(dx + t->x) + "," + std::to_string(dy + t->y);
        } else if (auto *b = dynamic_cast<html_box2item *>(item)) {
            overhang = overhang || dx + b->x + b->width > width;
            part = allWordPlaces(b->box, width, overhang, dx + b->x, dy + b->y);
        }
        if (!part.empty())
            out += (out.empty() ? "" : " ") + part;
    }
    return out;
}

}  // namespace

TEST(HtmlLayout, LinesBreakAtTheWidth)
{
    const LayoutCase cases[] = {
        {"<body>aa bb cc", 80, "aa@0,0 bb@30,0 cc@60,0", 80, 12},
        {"<body>aa bb cc", 50, "aa@0,0 bb@30,0 cc@0,12", 50, 24},
        {"<body>aa bb cc", 49, "aa@0,0 bb@0,12 cc@0,24", 49, 36},
        // A word wider than the box stays on the line it starts; the box
        // reports the width it needs.
        {"<body>abcdefghij", 50, "abcdefghij@0,0", 100, 12},
        {"<body>aa abcdefghij", 50, "aa@0,0 abcdefghij@0,12", 100, 24},
        // Two soft breaks give no empty line, two hard ones do.
        {"<body>a</dl></dl>b", 100, "a@0,0 b@0,12", 100, 24},
        {"<body>a<br><br>b", 100, "a@0,0 b@0,24", 100, 36},
        // A paragraph ends its line at least a space's height plus 10 high.
        {"<body>a<p>b", 100, "a@0,0 b@0,22", 100, 34},
        {"<body><center>ab</center>", 100, "ab@40,0", 100, 24},
        {"<body><div align=right>ab</div>", 100, "ab@80,0", 100, 24},
        {"<body><blockquote>ab<center>cd</center></blockquote>", 200, "ab@80,0 cd@130,12", 200, 36},
        {"<body><ul><li>ab</ul>", 100, "ab@20,22", 100, 46},
    };
    for (const LayoutCase &c : cases) {
        Laidout l(c.document, c.width);
        EXPECT_EQ(wordPlaces(l.parser.master), c.places) << c.document << " in " << c.width;
        EXPECT_EQ(l.outwidth, c.outwidth) << c.document << " in " << c.width;
        EXPECT_EQ(l.outheight, c.outheight) << c.document << " in " << c.width;
    }
}

TEST(HtmlLayout, ASpaceAtALineBreakIsSkipped)
{
    Laidout l("<body>aa bb", 25);
    html_item *space = l.parser.master->first->next;
    ASSERT_TRUE(dynamic_cast<html_spaceitem *>(space));
    EXPECT_TRUE(space->skipped());
    l.parser.master->DrawBox(0);
    for (const DrawnText &t : FakeTarget::drawn())
        EXPECT_NE(t.text, " ");
    // Laid out wider, it shows again.
    l.parser.Calc(0, 0, 100, l.outwidth, l.outheight);
    EXPECT_FALSE(space->skipped());
}

// A link or an anchor stays on its line when its words fit the room left
// there, moves to the next line when they fit a whole line, and otherwise
// takes lines of its own within the width; what follows it never stands
// under or over it.  The result does not depend on earlier layouts.
TEST(HtmlLayout, LinksAndAnchorsFlowInTheirLinesAndWrapWithinTheWidth)
{
    const LayoutCase cases[] = {
        {"<body>aa <a name=n>bb cc</a> dd", 200, "aa@0,0 bb@30,0 cc@60,0 dd@90,0", 200, 12},
        {"<body><h2><a name=s1>Section one two</a></h2>after", 300,
         "Section@0,22 one@80,22 two@120,22 after@0,34", 300, 46},
        // Exactly the room left on the line, and more than that.
        {"<body>aaaa <a href=x>bb cc</a> dd", 100, "aaaa@0,0 bb@50,0 cc@80,0 dd@0,12", 100, 24},
        {"<body>aaaaaa <a href=x>bb cc</a> dd", 100, "aaaaaa@0,0 bb@0,12 cc@30,12 dd@60,12", 100, 24},
        // Longer than a line: lines of its own, the text after it below.
        {"<body>aa <a href=x>bb cc dd ee ff gg</a> hh", 80,
         "aa@0,0 bb@0,12 cc@30,12 dd@60,12 ee@0,24 ff@30,24 gg@60,24 hh@0,36", 80, 48},
        {"<body><a href=x>aa bb cc</a>", 30, "aa@0,0 bb@0,12 cc@0,24", 30, 36},
        {"<body><blockquote>aa <a name=n>bb cc dd ee</a> ff</blockquote>", 150,
         "aa@80,0 bb@80,12 cc@110,12 dd@80,24 ee@110,24 ff@80,36", 150, 60},
        // A word wider than the view keeps its line inside a link too.
        {"<body><a href=x>aa bbbbbbbbbbbb cc</a>", 80, "aa@0,0 bbbbbbbbbbbb@0,12 cc@0,24", 120, 36},
        // Lines of a link's own beside the text.
        {"<body>aa <a href=x>bb<br>cc</a> dd", 300, "aa@0,0 bb@30,0 cc@30,12 dd@60,0", 300, 24},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(std::string(c.document) + " in " + std::to_string(c.width));
        FakeTargets fake;
        html_parser parser(c.document);
        int outwidth = 0, outheight = 0;
        for (int earlier : {1, 1000, c.width}) {
            parser.Calc(0, 0, earlier, outwidth, outheight);
            parser.Calc(0, 0, c.width, outwidth, outheight);
            bool overhang = false;
            EXPECT_EQ(allWordPlaces(parser.master, outwidth, overhang), c.places) << "after " << earlier;
            EXPECT_FALSE(overhang) << "after " << earlier;
            EXPECT_EQ(outwidth, c.outwidth) << "after " << earlier;
            EXPECT_EQ(outheight, c.outheight) << "after " << earlier;
        }
    }
}

TEST(HtmlLayout, DrawingRestoresEachItemsStateAndMarksLists)
{
    Laidout l("<body>a<a href=t>l</a>b<ul><li>x<ul><li>y<ul><li>z<ul><li>w<ul><li>v<ul><li>u</ul>"
              "<ol><li>n</ol>",
              400);
    l.parser.Move(0, 0, 400, l.outwidth, l.outheight);
    l.parser.master->DrawBox(0);
    std::string drawn;
    for (const DrawnText &t : FakeTarget::drawn())
        drawn += t.text + "(" + t.color + (t.box == l.parser.master ? "" : ",link") + ")@" + std::to_string(t.x) + " ";
    // A link's text is drawn in the link colour and the text after it in
    // black again; list marks end 5 pixels before their item.
    EXPECT_EQ(drawn,
              "a(#000000)@0 l(#0000cc,link)@0 b(#000000)@20 *(#000000)@5 x(#000000)@20 -(#000000)@25 "
              "y(#000000)@40 +(#000000)@45 z(#000000)@60 #(#000000)@65 w(#000000)@80 #(#000000)@85 "
              "v(#000000)@100 #(#000000)@105 u(#000000)@120 1.(#000000)@95 n(#000000)@120 ");
    // The link's background colour changes only its box's background.
    EXPECT_EQ(FakeTarget::backgrounds(), std::vector<std::string>{"#ff0000"});
    EXPECT_STREQ(html_bulletitem::bullet(5), "#");
}

TEST(HtmlMarking, TextBetweenTwoPointsInEitherOrder)
{
    struct Case {
        const char *document;
        int x1, y1, x2, y2;
        const char *text;
    } cases[] = {
        {"<body>aa bb cc", 0, 1, 100, 1, "aa bb cc"},
        {"<body>aa bb cc", 31, 1, 50, 1, "bb"},
        // A point inside a character: the one it touches at the start.
        {"<body>aa bb cc", 35, 1, 45, 1, "b"},
        {"<body>aa bb<br>cc", 0, 1, 19, 13, "aa bb\ncc"},
        {"<body>aa<p>bb", 0, 1, 19, 25, "aa\n\nbb"},
        // The space that fell on the break adds nothing.
        {"<body>aa bb", 0, 1, 19, 13, "aabb"},
        // A point below the last line marks to the end of the text, one
        // above the first line from its start, wherever they lie across.
        {"<body>aa bb<br>cc", 35, 1, 5, 500, "bb\ncc\n"},
        {"<body>aa bb<br>cc", 150, -20, 5, 13, "aa bb\nc"},
        {"<body>aa bb<br>cc", 150, -20, 0, 500, "aa bb\ncc\n"},
        // Both beyond the same end: nothing lies between them.
        {"<body>aa bb<br>cc", 0, -20, 100, -10, ""},
    };
    for (const Case &c : cases) {
        Laidout l(c.document, c.document == std::string("<body>aa bb") ? 25 : 200);
        html_box *m = l.parser.master;
        EXPECT_EQ(std::string(m->Mark(c.x1, c.y1, c.x2, c.y2, 0)), c.text) << c.document;
        EXPECT_EQ(std::string(m->Mark(c.x2, c.y2, c.x1, c.y1, 0)), c.text) << c.document << " reversed";
        m->Unmark(0);
        EXPECT_EQ(m->firstmarked, nullptr);
    }
    Laidout l("<body>aa", 200);
    EXPECT_STREQ(l.parser.master->Mark(0, 500, 10, 600, 0), "");
}

// A link or an anchor marked wholly, from a point inside it or to one
// gives its words in their place among the others, its own breaks
// included.
TEST(HtmlMarking, LinksAndAnchorsGiveTheirTextInOrder)
{
    const char *const twoBoxes = "<body>aa <a href=x>bb cc</a> dd <a name=n>ee ff</a> gg";
    struct Case {
        const char *document;
        int width;
        int x1, y1, x2, y2;
        const char *text;
    } cases[] = {
        {twoBoxes, 300, 0, 1, 300, 1, "aa bb cc dd ee ff gg"},
        {twoBoxes, 300, 35, 1, 300, 1, "bb cc dd ee ff gg"},
        {twoBoxes, 300, 0, 1, 125, 1, "aa bb cc dd e"},
        {twoBoxes, 300, 45, 1, 155, 1, "b cc dd ee f"},
        {"<body>aa <a href=x>bb<br>cc</a> dd", 300, 0, 1, 300, 1, "aa bb\ncc dd"},
        {"<body>aa <a href=x>bb<br>cc</a> dd", 300, 0, 1, 35, 13, "aa bb\nc"},
        // Down to the first of the lines a long link takes.
        {"<body>aa <a href=x>bb cc dd ee ff gg</a> hh", 80, 0, 1, 300, 13, "aa bb cc dd"},
        {"<body>aa<a name=n>bb</a><br>cc", 300, 0, 1, 5, 13, "aabb\nc"},
        // Past either end of the text, beyond a link or an anchor there.
        {twoBoxes, 300, 35, 1, 0, 400, "bb cc dd ee ff gg\n"},
        {"<body>aa <a name=n>bb cc</a>", 300, 15, 1, 0, 400, "a bb cc\n"},
        {"<body><a href=x>aa bb</a> cc<br>dd", 300, 300, -5, 5, 13, "aa bb cc\nd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.document);
        Laidout l(c.document, c.width);
        html_box *m = l.parser.master;
        EXPECT_EQ(std::string(m->Mark(c.x1, c.y1, c.x2, c.y2, 0)), c.text);
        EXPECT_EQ(std::string(m->Mark(c.x2, c.y2, c.x1, c.y1, 0)), c.text) << "reversed";
        m->Unmark(0);
    }
}

TEST(HtmlBoxes, NestedLinksAndAnchorsAreFreedOnce)
{
    // Every box (each has one drawing target) is deleted exactly once,
    // whatever the nesting and closing; the address sanitiser adds the
    // items.
    struct Case {
        const char *document;
        int boxes;      // the document's, and one per link and one per anchor
    } cases[] = {
        {"<body><a href=a name=b><a href=c>x</a>y</a>z", 4},    // the first is a link and an anchor
        {"<body><a name=x><b>unclosed", 2},
        {"<body></a><a href=q>p</b></a></a>", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.document);
        FakeTargets fake;
        FakeTarget::made() = FakeTarget::live() = 0;
        auto *parser = new html_parser(c.document);
        int w, h;
        parser->Calc(0, 0, 100, w, h);
        EXPECT_EQ(FakeTarget::made(), c.boxes);
        EXPECT_EQ(FakeTarget::live(), c.boxes);
        delete parser;
        EXPECT_EQ(FakeTarget::live(), 0);
    }
}

// Drawing a band of rows draws everything that the whole drawing pass
// draws there (in the same colour, at the same place), and visits only the
// lines near the band; a box with a background is drawn whole.
TEST(HtmlLayout, DrawingABandOfRowsDrawsWhatTheWholePassDrawsThere)
{
    std::string document = "<body>";
    for (int i = 0; i < 300; i++)
        document += "<p>para " + std::to_string(i) + " <b>some</b> words <a href=x>link</a><ul><li>point<li>" +
                    "<font color=#00ff00>green</font></ul><br><br><center>mid " + std::to_string(i) +
                    "</center><pre>pre\n\nformatted</pre>";
    Laidout l(document.c_str(), 300);
    html_box *master = l.parser.master;
    ASSERT_GT(l.outheight, 10000);
    auto record = [](const DrawnText &t) {
        return t.text + "@" + std::to_string(t.x) + "," + std::to_string(t.y) + t.color;
    };
    master->DrawBox(1);
    const std::vector<DrawnText> whole = FakeTarget::drawn();
    int items = 0;
    for (html_item *item = master->first; item; item = item->next)
        items++;
    for (int top : {-50, 0, 37, 5000, l.outheight / 2 + 7, l.outheight - 30, l.outheight + 100}) {
        const int bottom = top + 100;
        FakeTarget::drawn().clear();
        const unsigned long before = kt_internal::htmlCounts().itemsDrawn;
        master->DrawRows(top, bottom, 1);
        EXPECT_LT(kt_internal::htmlCounts().itemsDrawn - before, static_cast<unsigned long>(items / 20)) << top;
        std::vector<std::string> band;
        for (const DrawnText &t : FakeTarget::drawn())
            band.push_back(record(t));
        for (const DrawnText &t : whole) {
            const bool inBand = t.y + kCharHeight > top && t.y < bottom;
            EXPECT_TRUE(!inBand || std::find(band.begin(), band.end(), record(t)) != band.end())
                << record(t) << " top " << top;
        }
    }
    // A background fills the whole window: such a box is drawn whole.
    Laidout coloured("<body bgcolor=#ffffff>a<br>b<br>c", 300);
    FakeTarget::backgrounds().clear();
    coloured.parser.master->DrawRows(1000, 1100, 1);
    EXPECT_EQ(FakeTarget::backgrounds(), std::vector<std::string>{"#ffffff"});
}

// Long documents shown in turn with short ones keep the allocator's heap at
// the size the first one needed: the storage of a document's items, given
// back with it, leaves no gaps there that only a larger heap would fill.
TEST(HtmlArena, LongDocumentsShownInTurnDoNotGrowTheHeap)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps no such heap";
#else
    // Over 4 MB: its text, mapped by malloc and freed, raises the size from
    // which malloc maps blocks of its own above the arena's largest blocks.
    std::string document = "<body>";
    char part[256];
    for (int i = 0; document.size() < (5u << 20); i++) {
        snprintf(part, sizeof part,
                 "<h3><a name=s%d>Section %d</a></h3><p>Words <b>bold</b> and <a href=#s%d>a link</a> "
                 "that wrap.<ul><li>A point</ul>\n",
                 i, i, i + 1);
        document += part;
    }
    FakeTargets fake;
    size_t first = 0;
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        int w = 0, h = 0;
        {
            html_parser large(document.c_str());
            large.Calc(0, 0, 600, w, h);
            const size_t heap = mallinfo2().arena;
            if (round == 0)
                first = heap;
            EXPECT_LE(heap, first + (4u << 20));
        }
        html_parser small("<body>short");
        small.Calc(0, 0, 600, w, h);
    }
#endif
}
