/* Self-wrapping text on the private server in the pinned font 6x13 (6
 * pixels a character and a blank, 13 a line, ascent 11): how words are
 * split, counted and gathered into lines for given box widths, alignment,
 * underlines and the preferred size.  Each drawing is read back and
 * compared with the expected words drawn directly with Xlib. */
#include "gfx_fixture.h"

#include <ketrel/gfx_autotext.h>

#include <string>
#include <vector>

namespace {

constexpr int kChar = 6, kAscent = 11, kLine = 13;

// One word where it must appear: its text, its left edge and line in the
// box, and the index of its underlined character (-1 for none).
struct RefWord {
    std::string text;
    int left;
    int line;
    int underline = -1;
};

struct WrapCase {
    const char *name;
    const char *text;
    int adjust;
    int w, h;
    std::vector<RefWord> expected;
};

// Box origin away from the window's corner, so that x and y must be used.
constexpr int kX = 3, kY = 5;

}  // namespace

class AutoTextTest : public GfxTest {
protected:
    Pixels drawn(gfx_autotext &t, int w, int h)
    {
        clear();
        t.draw_normal(canvas.get(), kX, kY, w, h);
        return grab();
    }
    Pixels reference(const std::vector<RefWord> &words, unsigned long pen)
    {
        clear();
        GC gc = canvas->gg_gc();
        Window win = canvas->gg_win();
        XSetForeground(d, gc, pen);
        for (const RefWord &r : words) {
            const int top = kY + r.line * kLine;
            XDrawString(d, win, gc, kX + r.left, top + kAscent, r.text.c_str(), (int)r.text.size());
            if (r.underline >= 0) {
                const int x = kX + r.left + r.underline * kChar;
                XDrawLine(d, win, gc, x, top + kLine - 1, x + kChar - 1, top + kLine - 1);
            }
        }
        return grab();
    }
};

TEST_F(AutoTextTest, WordsAreGatheredIntoLinesThatFitTheBox)
{
    // "aaaa" is 24 pixels and "bbbbb" 30; a line's width counts one blank
    // (6) after each word, and the next word must fit strictly inside.
    const WrapCase cases[] = {
        {"fits with a pixel to spare", "aaaa bbbbb", 0, 61, 90, {{"aaaa", 0, 0}, {"bbbbb", 30, 0}}},
        {"exactly the box width wraps", "aaaa bbbbb", 0, 60, 90, {{"aaaa", 0, 0}, {"bbbbb", 0, 1}}},
        {"many words over three lines", "ab cd ef gh ij", 0, 40, 90,
         {{"ab", 0, 0}, {"cd", 18, 0}, {"ef", 0, 1}, {"gh", 18, 1}, {"ij", 0, 2}}},
        {"a line feed ends a line that had room", "ab\ncd ef", 0, 150, 90,
         {{"ab", 0, 0}, {"cd", 0, 1}, {"ef", 18, 1}}},
        {"two blanks make an empty word", "a  b", 0, 150, 90, {{"a", 0, 0}, {"b", 18, 0}}},
        {"a blank line from two line feeds", "a\n\nb", 0, 150, 90, {{"a", 0, 0}, {"b", 0, 2}}},
        {"centred by the width with blanks", "ab cd", 1, 100, 90, {{"ab", 32, 0}, {"cd", 50, 0}}},
        {"right by the width with blanks", "ab cd", 2, 100, 90, {{"ab", 64, 0}, {"cd", 82, 0}}},
        {"each line centred on its own", "abcd ab\nab", 1, 100, 90,
         {{"abcd", 26, 0}, {"ab", 56, 0}, {"ab", 41, 1}}},
        {"a word wider than the box shows nothing", "abcdefghij", 0, 60, 90, {}},
        {"an over-wide word hides the words after it", "ab abcdefghijk cd", 0, 40, 90, {{"ab", 0, 0}}},
        {"no lines start below the box", "a\nb\nc\nd", 0, 150, 13, {{"a", 0, 0}, {"b", 0, 1}}},
        {"no text draws nothing", "", 0, 150, 90, {}},
    };
    for (const WrapCase &c : cases) {
        SCOPED_TRACE(c.name);
        gfx_autotext t(c.text);
        t.Adjust(c.adjust);
        Pixels got = drawn(t, c.w, c.h);
        EXPECT_EQ(got, reference(c.expected, t.col_text())) << c.text;
    }
}

TEST_F(AutoTextTest, UnderscoreUnderlinesTheCharacterAfterIt)
{
    const struct {
        const char *name;
        bool nounderline;
        const char *text;
        std::vector<RefWord> expected;
    } cases[] = {
        {"first character", false, "_ab", {{"ab", 0, 0, 0}}},
        {"the last marker of a word counts", false, "a_b_cd x", {{"abcd", 0, 0, 2}, {"x", 30, 0}}},
        {"a marker at the end of a word marks nothing", false, "ab_ c", {{"ab", 0, 0}, {"c", 18, 0}}},
        {"without underline processing it is a character", true, "_ab", {{"_ab", 0, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gfx_autotext t;
        if (c.nounderline)
            t.NoUnderlineText(c.text);
        else
            t.Text(c.text);
        Pixels got = drawn(t, 150, 90);
        EXPECT_EQ(got, reference(c.expected, t.col_text()));
    }
}

TEST_F(AutoTextTest, NoUnderlineActsOnlyOnTheNextText)
{
    gfx_autotext t;
    t.NoUnderlineText("x");
    t.Text("_ab");
    Pixels got = drawn(t, 150, 90);
    EXPECT_EQ(got, reference({{"ab", 0, 0, 0}}, t.col_text()));
}

TEST_F(AutoTextTest, OnlyTheNormalLookDraws)
{
    gfx_autotext t("ab cd");
    const Pixels empty = reference({}, t.col_text());
    clear();
    t.draw_selected(canvas.get(), kX, kY, 150, 90);
    t.draw_locked(canvas.get(), kX, kY, 150, 90);
    t.draw_selectedlocked(canvas.get(), kX, kY, 150, 90);
    EXPECT_EQ(grab(), empty);
    EXPECT_FALSE(drawn(t, 150, 90) == empty);
}

TEST_F(AutoTextTest, PreferredSizeBalancesWordsLinesAndCharacters)
{
    // M = "MMM" = 18 pixels.  characters counts each word's length plus 1;
    // width = M * characters / (sqrt(words) + lines + characters / 140) / 3,
    // height = 13 * (lines + characters / 140 + 1).
    std::string thirtyWords;
    for (int i = 0; i < 30; i++)
        thirtyWords += i ? " abcd" : "abcd";
    const struct {
        const char *name;
        std::string text;
        int width, height;
    } cases[] = {
        {"one word is two lines high", "Hello", 18, 26},
        {"marker underscores are not counted", "He_llo", 18, 26},
        {"no text", "", 0, 26},
        {"a line feed adds a line", "a b\nc", 9, 39},
        {"a trailing line feed still adds a line", "x\n", 4, 39},
        {"an empty word counts", "a  b", 10, 26},
        {"every 140 characters add a line", thirtyWords, 120, 39},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gfx_autotext t(c.text.c_str());
        EXPECT_EQ(t.width(canvas.get()), c.width);
        EXPECT_EQ(t.height(canvas.get()), c.height);
    }
    gfx_autotext none(nullptr);
    EXPECT_EQ(none.width(canvas.get()), 0);
    EXPECT_EQ(none.height(canvas.get()), 26);
}

TEST_F(AutoTextTest, NewTextReplacesTheOldWords)
{
    gfx_autotext t("one two\nthree");
    t.Text("ab");
    EXPECT_EQ(t.height(canvas.get()), 26);
    EXPECT_EQ(drawn(t, 150, 90), reference({{"ab", 0, 0}}, t.col_text()));
    EXPECT_STREQ(t.Name(), "gfx_autotext");
}
