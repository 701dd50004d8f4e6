/* Label text: the markup (lines, font tags, escapes, the underlined
 * shortcut letter), its size from the fonts' metrics, where lines go for
 * each alignment, and the four looks, each read back from the server and
 * compared with the same text drawn directly with Xlib. */
#include "gfx_fixture.h"

#include "core/Xcolors_p.h"
#include "gadget/labels_internal.h"
#include "gadget/limits_internal.h"
#include <ketrel/gfx_object.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/win_list.h>

#include <cstring>
#include <string>

// Applications pass the alignment numbers: the names must keep them.
static_assert(ALIGN_LEFT == 0 && ALIGN_HCENTRE == 1 && ALIGN_RIGHT == 2 && ALIGN_TOP == 0 && ALIGN_VCENTRE == 4 &&
                  ALIGN_BOTTOM == 8 && ALIGN_CENTRED == 5,
              "alignment values");

namespace {

// Distinct fixed fonts for the configuration font numbers 1 to 6, so that
// a part in the wrong font changes the picture.
const char *const kConfigFonts[7] = {nullptr, "7x13", "8x13", "9x15", "5x7", "10x20", "6x10"};
const char kOwnFont[] = "6x13";

// What a part must be: its text, its font number and the index (from 0)
// of its underlined character, -1 for none.
struct RefPart {
    std::string text;
    int font;
    int underline;
};
using RefLine = std::vector<RefPart>;

}  // namespace

class GfxTextTest : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int n = 1; n <= 6; n++) {
            saved[n] = defaults.font[n];
            strcpy(defaults.font[n], kConfigFonts[n]);
        }
        for (int n = 0; n <= 6; n++) {
            fonts[n] = XLoadQueryFont(d, n ? kConfigFonts[n] : kOwnFont);
            ASSERT_NE(fonts[n], nullptr) << (n ? kConfigFonts[n] : kOwnFont);
        }
    }
    void TearDown() override
    {
        for (XFontStruct *f : fonts)
            if (f)
                XFreeFont(d, f);
        for (int n = 1; n <= 6; n++)
            strcpy(defaults.font[n], saved[n].c_str());
        GfxTest::TearDown();
    }

    int textWidth(const RefPart &p) { return XTextWidth(fonts[p.font], p.text.c_str(), (int)p.text.size()); }
    int lineWidth(const RefLine &line)
    {
        int w = 0;
        for (const RefPart &p : line)
            w += textWidth(p);
        return w;
    }
    int lineHeight(const RefLine &line)
    {
        int h = 0;
        for (const RefPart &p : line)
            h = std::max(h, fonts[p.font]->ascent + fonts[p.font]->descent);
        return h;
    }
    // One line drawn directly with Xlib, its top-left corner at left, top.
    void drawLine(const RefLine &line, int left, int top, unsigned long pen)
    {
        GC gc = canvas->gg_gc();
        Window w = canvas->gg_win();
        int ascent = 0;
        for (const RefPart &p : line)
            ascent = std::max(ascent, fonts[p.font]->ascent);
        int bottom = top + lineHeight(line) - 1;
        XSetForeground(d, gc, pen);
        for (const RefPart &p : line) {
            XSetFont(d, gc, fonts[p.font]->fid);
            XDrawString(d, w, gc, left, top + ascent, p.text.c_str(), (int)p.text.size());
            if (p.underline >= 0) {
                int from = XTextWidth(fonts[p.font], p.text.c_str(), p.underline);
                int to = XTextWidth(fonts[p.font], p.text.c_str(), p.underline + 1) - 1;
                XDrawLine(d, w, gc, left + from, bottom, left + to, bottom);
            }
            left += textWidth(p);
        }
    }
    // Lines stacked from x, y, each at the left.
    void drawLines(const std::vector<RefLine> &lines, int x, int y, unsigned long pen)
    {
        for (const RefLine &line : lines) {
            drawLine(line, x, y, pen);
            y += lineHeight(line);
        }
    }

    XFontStruct *fonts[7] = {};
    std::string saved[7];
};

/* ---- markup ---- */

namespace {

std::string longTag(size_t length) { return "/FONT" + std::string(length - 5, 'x'); }

struct markupcase {
    const char *what;
    std::string label;
    bool null;                  // Text(0) instead of the label
    std::vector<RefLine> lines;
    char shortcut;
};

// A tag or line feed always ends a part, even an empty one, and that part
// still counts for the line's height.
const std::vector<markupcase> kMarkup = {
    {"underscore marks the next character", "_Save", false, {{{"Save", 0, 0}}}, 's'},
    {"escaped underscore is ordinary", "\\_Save", false, {{{"_Save", 0, -1}}}, 0},
    {"escaped underscore inside a word", "a\\_b", false, {{{"a_b", 0, -1}}}, 0},
    {"a tag's underscore is no mark", "{FONT_BIG}Save", false, {{{"", 0, -1}, {"Save", 5, -1}}}, 0},
    {"escaped brace is text, the shortcut after it", "a\\{b_c", false, {{{"a{bc", 0, 3}}}, 'c'},
    {"the last underscore of a part counts", "a_b_c", false, {{{"abc", 0, 2}}}, 'c'},
    {"upper-case shortcut is given in lower case", "Op_En", false, {{{"OpEn", 0, 2}}}, 'e'},
    {"so is a Latin-1 capital", "_\xc9" "cho", false, {{{"\xc9" "cho", 0, 0}}}, '\xe9'},
    {"the multiplication sign is no letter", "_\xd7", false, {{{"\xd7", 0, 0}}}, '\xd7'},
    {"the first underlined part in line order", "A_b\n_Cd", false, {{{"Ab", 0, 1}}, {{"Cd", 0, 0}}}, 'b'},
    {"escaped backslash", "a\\\\b", false, {{{"a\\b", 0, -1}}}, 0},
    {"underscore at the end marks nothing", "ab_", false, {{{"ab", 0, -1}}}, 0},
    {"underscore before a tag marks nothing", "a_{FONT_BIG}b", false,
     {{{"a", 0, -1}, {"b", 5, -1}}}, 0},
    {"trailing underscore keeps the earlier mark", "a_bc_", false, {{{"abc", 0, 1}}}, 'b'},
    {"trailing backslash is ignored", "x\\", false, {{{"x", 0, -1}}}, 0},
    {"several lines", "one\ntwo\nthree", false,
     {{{"one", 0, -1}}, {{"two", 0, -1}}, {{"three", 0, -1}}}, 0},
    {"empty lines keep their height", "a\n\nb", false, {{{"a", 0, -1}}, {{"", 0, -1}}, {{"b", 0, -1}}}, 0},
    {"escaped line feed does not break the line", "a\\\nb", false, {{{"a\nb", 0, -1}}}, 0},
    {"fonts run on across line feeds", "{FONT_BIG}Title\nsub{/FONT}text", false,
     {{{"", 0, -1}, {"Title", 5, -1}}, {{"sub", 5, -1}, {"text", 0, -1}}}, 0},
    {"every font tag", "{FONT_GADGET}1{FONT_GROUP}2{FONT_FIXED}3{FONT_SMALL}4{FONT_BIG}5{FONT_MENU}6{/FONT}0",
     false,
     {{{"", 0, -1}, {"1", 1, -1}, {"2", 2, -1}, {"3", 3, -1}, {"4", 4, -1}, {"5", 5, -1}, {"6", 6, -1},
       {"0", 0, -1}}},
     0},
    {"unknown tag is dropped", "{FONT_BOLD}x", false, {{{"", 0, -1}, {"x", 0, -1}}}, 0},
    {"tag names are case-sensitive", "{font_big}x", false, {{{"", 0, -1}, {"x", 0, -1}}}, 0},
    {"only five characters of /FONT count", "{FONT_BIG}a{/FONTxyz}b", false,
     {{{"", 0, -1}, {"a", 5, -1}, {"b", 0, -1}}}, 0},
    {"a tag of 99 characters acts", "{FONT_BIG}a{" + longTag(99) + "}b", false,
     {{{"", 0, -1}, {"a", 5, -1}, {"b", 0, -1}}}, 0},
    {"a tag of 100 characters changes nothing", "{FONT_BIG}a{" + longTag(100) + "}b", false,
     {{{"", 0, -1}, {"a", 5, -1}, {"b", 5, -1}}}, 0},
    {"shortcut in a tagged part", "{FONT_BIG}_Go", false, {{{"", 0, -1}, {"Go", 5, 0}}}, 'g'},
    {"unclosed brace hides the rest", "ab{cd\nef", false, {{{"ab", 0, -1}}}, 0},
    {"null text is the empty label", "", true, {{{"", 0, -1}}}, 0},
};

}  // namespace

TEST_F(GfxTextTest, MarkupGivesTheLinesPartsFontsAndShortcutOfTheTable)
{
    for (const markupcase &c : kMarkup) {
        SCOPED_TRACE(c.what);
        gfx_text t(c.null ? nullptr : c.label.c_str());
        EXPECT_EQ(t.ShortCut(), c.shortcut);

        int width = 0, height = 0;
        for (const RefLine &line : c.lines) {
            width = std::max(width, lineWidth(line));
            height += lineHeight(line);
        }
        EXPECT_EQ(t.width(canvas.get()), std::max(width, 1));
        EXPECT_EQ(t.height(canvas.get()), height);

        clear();
        t.draw_normal(canvas.get(), 4, 3, kW - 8, kH - 6);
        Pixels got = grab();
        clear();
        drawLines(c.lines, 4, 3, t.col_text());
        Pixels want = grab();
        EXPECT_TRUE(got == want) << "label drawn differently from the table's parts";
    }
}

// Breaking a label to a width and cutting it to a height, in the canvas's
// 6x13 font (FONT_BIG is 10x20): line feeds go in, the markup stays whole.
TEST_F(GfxTextTest, FittingALabelBreaksItsLinesAndLeavesOutWhatReachesTooLow)
{
    struct Case {
        const char *what;
        std::string label;
        int width, height;
        bool nounderline;
        std::string fitted;
    } cases[] = {
        {"fits as it is", "short", 600, 600, false, "short"},
        {"at the last space that fits", "aaa bbb ccc", 42, 600, false, "aaa bbb\nccc"},
        {"a space that does not fit is the break", "aaaa bbbb", 24, 600, false, "aaaa\nbbbb"},
        {"a word longer than a line", "abcdefghij", 24, 600, false, "abcd\nefgh\nij"},
        {"after a space a long word still breaks", "ab cdefghij", 24, 600, false, "ab\ncdef\nghij"},
        {"escape pairs stay whole", "\\{\\{\\{\\{\\{", 24, 600, false, "\\{\\{\\{\\{\n\\{"},
        {"a tag's font counts", "{FONT_BIG}abc def", 40, 600, false, "{FONT_BIG}abc\ndef"},
        {"an underscore stays with its character", "ab_cd", 18, 600, false, "ab_c\nd"},
        {"without underlines it is a character", "ab_cd", 18, 600, true, "ab_\ncd"},
        {"its own line feeds count", "aaaa\nbb cc", 30, 600, false, "aaaa\nbb cc"},
        {"lines below the height are left out", "a\nb\nc\nd", 600, 26, false, "a\nb"},
        {"also lines made by breaking", "aaaa bbbb cccc", 24, 26, false, "aaaa\nbbbb"},
        {"a taller font's line counts whole", "a\n{FONT_BIG}b\nc", 600, 30, false, "a"},
        {"the first line always stays", "abc", 600, 5, false, "abc"},
        {"an unclosed brace is kept", "ab{cd ef", 12, 600, false, "ab{cd ef"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kt_internal::fitLabel(c.label.c_str(), canvas.get(), c.width, c.height, c.nounderline), c.fitted);
    }
}

// Controls bind their keys from the label string before any graphic object
// exists: the string alone must give the letter that the label underlines.
TEST(GfxTextShortCut, StaticShortCutIsTheLetterTheLabelUnderlines)
{
    for (const markupcase &c : kMarkup) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gfx_text::ShortCut(c.null ? nullptr : c.label.c_str()), c.shortcut);
    }
}

TEST_F(GfxTextTest, NoUnderlineKeepsUnderscoresForThatTextOnly)
{
    gfx_text t;
    t.NoUnderlineText("a_b");
    EXPECT_EQ(t.ShortCut(), 0);
    EXPECT_EQ(t.width(canvas.get()), 3 * XTextWidth(fonts[0], "a", 1));
    t.draw_normal(canvas.get(), 0, 0, kW, kH);
    Pixels got = grab();
    clear();
    drawLines({{{"a_b", 0, -1}}}, 0, 0, t.col_text());
    EXPECT_TRUE(got == grab());

    t.Text("_x");
    EXPECT_EQ(t.ShortCut(), 'x');

    // The same text set again, with and without underlines, as measuring
    // and drawing a label set it in turn.
    struct Step {
        bool nounderline;
        const char *text;
        char shortcut;
    } steps[] = {{false, "_x", 'x'}, {true, "_x", 0}, {false, "_x", 'x'}, {false, "_y", 'y'}, {false, "_y", 'y'}};
    for (const Step &s : steps) {
        if (s.nounderline)
            t.NoUnderlineText(s.text);
        else
            t.Text(s.text);
        EXPECT_EQ(t.ShortCut(), s.shortcut) << s.text << (s.nounderline ? " without underline" : "");
    }
}

TEST_F(GfxTextTest, TheEmptyLabelIsOnePixelWideAndOneLineOfTheGadgetsFontHigh)
{
    gfx_text t;
    EXPECT_EQ(t.width(canvas.get()), 1);
    EXPECT_EQ(t.height(canvas.get()), fonts[0]->ascent + fonts[0]->descent);
}

TEST_F(GfxTextTest, TheSizeIsMeasuredOnceAndAgainAfterText)
{
    gfx_text t("ab");
    EXPECT_EQ(t.width(canvas.get()), XTextWidth(fonts[0], "ab", 2));
    // Measured with the fonts of the first gadget; another font later does
    // not change the cached size.
    canvas->Font("10x20");
    EXPECT_EQ(t.width(canvas.get()), XTextWidth(fonts[0], "ab", 2));
    t.Text("abc");
    EXPECT_EQ(t.width(canvas.get()), XTextWidth(fonts[5], "abc", 3));
    EXPECT_EQ(t.height(canvas.get()), fonts[5]->ascent + fonts[5]->descent);
    // The same text set again is measured again, in the font now in use.
    canvas->Font(kOwnFont);
    t.Text("abc");
    EXPECT_EQ(t.width(canvas.get()), XTextWidth(fonts[0], "abc", 3));
    // A text wider than 16 bits of pixels measures in full.
    const std::string wide(12000, 'M');
    t.Text(wide.c_str());
    EXPECT_EQ(t.width(canvas.get()), XTextWidth(fonts[0], wide.c_str(), 12000));
    EXPECT_GT(t.width(canvas.get()), 65535);
}

// A label too wide or too tall for any layout measures as the largest limit
// a layout holds, never as a size that ran past what an int holds, and
// drawing it counts no line beyond the box.  A made-up font of the widest
// and tallest glyphs the protocol carries gets there with some ten
// thousand characters; measuring sends nothing, so it need not exist.
TEST_F(GfxTextTest, ALabelTooLargeForAnyLayoutMeasuresAsTheLargestLimit)
{
    XFontStruct huge{};
    huge.max_char_or_byte2 = 255;
    huge.min_bounds.width = huge.max_bounds.width = 32767;
    huge.ascent = huge.descent = 32767;
    std::string lines;
    for (int i = 0; i < 32770; i++)
        lines += "W\n";
    struct Case {
        const char *what;
        std::string label;
        int width, height;
    } cases[] = {
        {"a line of one part", std::string(70000, 'W'), kt_internal::kUnlimited, 65534},
        {"a line of two parts", std::string(40000, 'W') + "{/FONT}" + std::string(40000, 'W'),
         kt_internal::kUnlimited, 65534},
        {"many lines", lines, 32767, kt_internal::kUnlimited},
    };
    XFontStruct *own = canvas->gg_font();
    canvas->gg_font(&huge);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gfx_text t(c.label.c_str());
        EXPECT_EQ(t.width(canvas.get()), c.width);
        EXPECT_EQ(t.height(canvas.get()), c.height);
        t.draw_normal(canvas.get(), 0, 0, kW, kH);
    }
    canvas->gg_font(own);
    EXPECT_EQ(grab().ink(), (std::vector<std::pair<int, int>>{}));
}

// A gadget's font reaches its GC with the GC's next use: switching fonts
// to measure sends nothing, and the GC's next drawing is in the font set
// last.
TEST_F(GfxTextTest, FontsSwitchedToMeasureReachTheServerWithTheNextDrawing)
{
    ASSERT_NE(canvas->Font(kConfigFonts[5]), nullptr);     // both loaded and known now
    ASSERT_NE(canvas->Font(kOwnFont), nullptr);
    XSync(d, False);
    const unsigned long before = NextRequest(d);
    for (int i = 0; i < 10; i++) {
        canvas->Font(kConfigFonts[5]);
        canvas->Font(kOwnFont);
    }
    canvas->Font(kConfigFonts[5]);
    EXPECT_EQ(NextRequest(d), before);

    const unsigned long pen = canvas->col_text();
    XSetForeground(d, canvas->gg_gc(), pen);
    XDrawString(d, canvas->gg_win(), canvas->gg_gc(), 2, 2 + fonts[5]->ascent, "Wg", 2);
    Pixels got = grab();
    clear();
    drawLines({{{"Wg", 5, -1}}}, 2, 2, pen);
    EXPECT_TRUE(got == grab());
}

TEST_F(GfxTextTest, ShortcutIsUnderlinedUnderItsCharacterOnTheLinesBottomRow)
{
    gfx_text t("{FONT_BIG}Big{/FONT}Sm_all");
    t.draw_normal(canvas.get(), 10, 10, 140, 60);
    Pixels p = grab();
    int big = XTextWidth(fonts[5], "Big", 3);
    int ul = 10 + big + XTextWidth(fonts[0], "Sm", 2);
    int row = 10 + fonts[5]->ascent + fonts[5]->descent - 1;    // the line's height is the big font's
    int cw = XTextWidth(fonts[0], "a", 1);
    for (int x = ul; x < ul + cw; x++)
        EXPECT_EQ(p.at(x, row), t.col_text()) << "x " << x;
    EXPECT_EQ(p.at(ul - 1, row), kBack);
    EXPECT_EQ(p.at(ul + cw, row), kBack);
}

/* ---- alignment ---- */

TEST_F(GfxTextTest, AlignmentPlacesEachLineAndTheBlockInTheBox)
{
    const std::vector<RefLine> lines = {{{"ab", 0, -1}}, {{"abcd", 0, -1}}};
    const int x = 20, y = 10, w = 101, h = 59;      // odd slack: truncation shows
    const int lh = lineHeight(lines[0]);
    struct {
        int adjust;
        int horizontal;     // 0 left, 1 centred, 2 right
        int vertical;       // 0 top, 1 centred, 2 bottom
    } cases[] = {
        {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {4, 0, 1}, {5, 1, 1}, {6, 2, 1}, {8, 0, 2}, {9, 1, 2}, {10, 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("adjust " + std::to_string(c.adjust));
        gfx_text t("ab\nabcd");
        t.Adjust(c.adjust);
        clear();
        t.draw_normal(canvas.get(), x, y, w, h);
        Pixels got = grab();

        clear();
        int slackV = h - 2 * lh;
        int top = y + (c.vertical == 1 ? slackV / 2 : c.vertical == 2 ? slackV : 0);
        for (const RefLine &line : lines) {
            int slackH = w - lineWidth(line);
            int left = x + (c.horizontal == 1 ? slackH / 2 : c.horizontal == 2 ? slackH : 0);
            drawLine(line, left, top, t.col_text());
            top += lh;
        }
        EXPECT_TRUE(got == grab());
    }
}

TEST_F(GfxTextTest, LinesThatDoNotFitAreLeftOutAndTheOthersKeepTheirPlaces)
{
    const int lh = fonts[0]->ascent + fonts[0]->descent;
    const int cw = XTextWidth(fonts[0], "a", 1);
    struct {
        const char *what;
        const char *label;
        int adjust, w, h;
        // Lines expected, each with its top relative to the box (left: 0).
        std::vector<std::pair<RefLine, int>> shown;
    } cases[] = {
        {"a line wider than the box", "abcdefgh\nab", 0, 2 * cw, 3 * lh, {{{{"ab", 0, -1}}, lh}}},
        {"exactly as wide as the box", "abcd", 0, 4 * cw, lh, {{{{"abcd", 0, -1}}, 0}}},
        {"the last line below the box", "ab\ncd", 0, 4 * cw, 2 * lh - 1, {{{{"ab", 0, -1}}, 0}}},
        // Centred in a box lower than the label: (h - 2 lh) / 2 truncates
        // towards zero, and only the first line reaches down far enough.
        {"centred above the box", "ab\ncd", 4, 4 * cw, 2 * lh - 7, {{{{"ab", 0, -1}}, (-7) / 2}}},
    };
    const int x = 10, y = 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        gfx_text t(c.label);
        t.Adjust(c.adjust);
        clear();
        t.draw_normal(canvas.get(), x, y, c.w, c.h);
        Pixels got = grab();
        clear();
        for (const auto &shown : c.shown)
            drawLine(shown.first, x, y + shown.second, t.col_text());
        EXPECT_TRUE(got == grab());
    }
}

/* ---- looks ---- */

TEST_F(GfxTextTest, EachLookDrawsInItsPensAtItsOffsets)
{
    gfx_text t("_Hi\nthere");
    t.Name("looks");
    // Pens that differ, so that a look in the wrong pen shows.
    t.SetResource("col_text", "#ff0000");
    t.SetResource("col_selectedtext", "#00ff00");
    t.SetResource("col_shine2", "#0000ff");
    t.SetResource("col_shadow2", "#ffff00");
    const std::vector<RefLine> lines = {{{"Hi", 0, 0}}, {{"there", 0, -1}}};
    struct layer {
        int dx, dy;
        unsigned long pen;
    };
    struct {
        const char *look;
        void (gfx_object::*draw)(gadget *, int, int, int, int);
        std::vector<layer> layers;      // drawn in this order
    } cases[] = {
        {"normal", &gfx_object::draw_normal, {{0, 0, 0xff0000}}},
        {"selected", &gfx_object::draw_selected, {{1, 1, 0x00ff00}}},
        {"locked", &gfx_object::draw_locked, {{1, 1, 0x0000ff}, {0, 0, 0xffff00}}},
        {"selected and locked", &gfx_object::draw_selectedlocked, {{1, 1, 0x0000ff}, {0, 0, 0xffff00}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.look);
        clear();
        (t.*c.draw)(canvas.get(), 10, 10, 100, 60);
        Pixels got = grab();
        clear();
        for (const layer &l : c.layers)
            drawLines(lines, 10 + l.dx, 10 + l.dy, l.pen);
        EXPECT_TRUE(got == grab());
    }
}

/* ---- the gadget's font ---- */

TEST_F(GfxTextTest, TheGadgetKeepsItsFontAndFontNumber)
{
    std::unique_ptr<gadget> g(place(new gadget, 0, 110, 50, 40));
    ASSERT_EQ(g->Font(2), 1);
    XFontStruct *own = g->gg_font();
    ASSERT_EQ(own, FindFont(kConfigFonts[2]));

    gfx_text t("{FONT_BIG}big{FONT_SMALL}small");
    t.width(g.get());
    t.draw_normal(g.get(), 0, 0, 50, 40);
    EXPECT_EQ(g->gg_font(), own);

    // The number still says "group font": a copy gets that, not the last
    // font the label switched to.
    gadget copy;
    copy.CopyFont(g.get());
    EXPECT_EQ(copy.gg_font(), FindFont(kConfigFonts[2]));

    // And the GC still draws in the gadget's own font.
    XGCValues v;
    ASSERT_TRUE(XGetGCValues(d, g->gg_gc(), GCFont, &v));
    EXPECT_EQ(v.font, own->fid);
}

/* ---- graphic objects in the object tree ---- */

TEST_F(GfxTextTest, GraphicObjectsHangBelowBasegfxobjectAndTakeTheNearestColourAncestorsPens)
{
    gfx_text t("x");
    Ketrel *base = t.ParentClass();
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->Name(), "basegfxobject");
    EXPECT_STREQ(t.FullName(), "demo.internals.basegfxobject.gfx_text");
    EXPECT_TRUE(t.IsClassType("gfx_object"));
    EXPECT_EQ(base, gfx_object().ParentClass());

    // Between the graphic object and the colour object that owns the pens,
    // a plain object that has none.
    Xcolors holder;
    holder.Name("holder");
    holder.SetResource("col_text", "#00ff00");
    Ketrel plain("plain");
    plain.ParentClass(&holder);
    gfx_text inner("x");
    inner.ParentClass(&plain);
    EXPECT_EQ(inner.col_text(), 0x00ff00u);
    EXPECT_EQ(t.col_text(), kt_internal::sharedPalette().pixel[palette_record::text]);
}

TEST(GfxObjectBase, DrawsNothingAndHasNoPreferredSize)
{
    gfx_object o;
    EXPECT_EQ(o.width(nullptr), -1);
    EXPECT_EQ(o.height(nullptr), -1);
    o.Adjust(5);
    o.draw_normal(nullptr, 0, 0, 10, 10);
    o.draw_selectedlocked(nullptr, 0, 0, 10, 10);
    EXPECT_STREQ(o.Name(), "gfx_object");
}
