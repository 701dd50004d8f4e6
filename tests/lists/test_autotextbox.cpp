/* The wrapping text boxes: plain word wrap and the HTML subset as tables of
 * source, width and result, and on the private server the wrap that
 * follows the box's width, text added after creation, and hostile sources. */
#include "../gadget/gadget_fixture.h"

#include "lists/textbox_p.h"
#include "lists/textwrap_p.h"
#include <ketrel/textbox.h>

#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

using kt_internal::wrapHtmlText;
using kt_internal::wrapPlainText;

TEST(PlainWrap, LinesBreakAtTheLastSpaceThatFits)
{
    struct Case {
        const char *name;
        std::string source;
        int width;
        std::string shown;
    };
    // The cut case traces as 30 'w' plus " end" at width 20: the first 20 'w' fill a line with no
    // space to break at, and the remaining 10 'w' with " end" make 14 columns, which fit on the
    // second line.
    const std::string thirty(30, 'w');
    const Case cases[] = {
        {"words wrap at the last space before the width", "the quick brown fox jumps over the lazy dog", 20,
         "the quick brown fox\njumps over the lazy\ndog"},
        {"a word longer than the width is cut at the width", thirty + " end", 20,
         std::string(20, 'w') + "\n" + std::string(10, 'w') + " end"},
        {"line feeds end lines", "a\n\nb", 20, "a\n\nb"},
        {"a tab expands to the next multiple of four", "ab\tc", 20, "ab  c"},
        {"a tab that does not fit ends the line and is dropped", "abcdefghijklmnopq\tnext", 20,
         "abcdefghijklmnopq\nnext"},
        {"an empty source", "", 20, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // wrapPlainText returns the whole shown text, with its line breaks as '\n'.
        EXPECT_EQ(wrapPlainText(c.source, c.width), c.shown);
    }
}

TEST(PlainWrap, EveryFinishedLineIsReported)
{
    int lines = 0;
    // The callback runs once for each line ended by the wrap. At width 8, "three four" would take
    // 10 columns, so the lines are "one two", "three", "four" and "five", and only the first three
    // are ended.
    std::string shown = wrapPlainText("one two three four five", 8, [&] { ++lines; });
    EXPECT_EQ(shown, "one two\nthree\nfour\nfive");
    EXPECT_EQ(lines, 3) << "the unfinished last line is not reported";
}

TEST(HtmlWrap, TagsEntitiesAndListsBecomePlainText)
{
    struct Case {
        const char *name;
        std::string source;
        int width;
        std::string shown;
    };
    // In the misnested case, </ul> closes only the unordered list. The ordered list is still open,
    // so "c" keeps the 5-column item indent, and only </ol> returns "d" to column 0.
    const Case cases[] = {
        {"an ordered list numbers its items", "<ol><li>one<li>two</ol>", 30, "  1. one\n  2. two\n"},
        {"an unordered list marks its items", "<ul><li>x</ul>", 30, "   - x\n"},
        {"a definition text is indented", "<dl><dt>term<dd>meaning</dl>", 30, "term\n     meaning\n"},
        {"known entities become ISO 8859-1 bytes", "&auml;&Ouml;&szlig; &lt;a&gt;", 30, "\xe4\xd6\xdf <a>"},
        {"an unknown entity stays as written", "&amp; and &nbsp;", 30, "&amp; and &nbsp;"},
        {"an ampersand at the end stays", "fish &", 30, "fish &"},
        {"an entity without its semicolon stays", "&auml", 30, "&auml"},
        {"numeric references give their ISO 8859-1 bytes", "caf&#233; &#x41;&#X42;", 30, "caf\xe9 AB"},
        {"a reference to no printable byte stays", "&#0;&#10;&#150;&#256;&#", 30, "&#0;&#10;&#150;&#256;&#"},
        {"unknown tags are dropped, their text kept", "<b>bold</b> text", 30, "bold text"},
        {"tags match without regard to case", "a<BR>b", 30, "a\nb"},
        {"a tag with attributes matches nothing", "a<p align=left>b", 30, "ab"},
        {"a paragraph breaks the line", "a<p>b", 30, "a\nb"},
        {"an unclosed tag swallows the rest", "a <b", 30, "a "},
        {"misnested lists end where their tags end", "<ul><li>a<ol><li>b</ul>c</ol>d", 30,
         "   - a\n  1. b\n     c\nd"},
        {"li outside a list adds nothing", "a<li>b", 30, "ab"},
        {"source line feeds count as spaces", "one\ntwo", 30, "one two"},
        {"spaces stay, except at a line's start", "  a   b", 30, "a   b"},
        {"lines wrap at the last space", "aaa bbb ccc", 8, "aaa bbb\nccc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wrapHtmlText(c.source, c.width), c.shown);
    }
}

TEST(HtmlWrap, NarrowListsStillEnd)
{
    std::string items = "<ol>";
    for (int i = 0; i < 120; ++i)
        items += "<li>item number " + std::to_string(i);
    items += "</ol>";
    for (int width : {1, 4, 5, 6}) {
        SCOPED_TRACE(width);
        std::string shown = wrapHtmlText(items, width);
        // Each item holds "item number N", with one 'm' in "item" and one in "number", so 120
        // items give 240. A count above 240 would mean text shown twice, and a count below 240
        // would mean text lost.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 'm'), 240) << "every byte of the text is shown once";
        // Each line must consume source, so the output is bounded. A wrap that emitted lines
        // without consuming source would exceed 20 times the source length.
        EXPECT_LT(shown.size(), 20 * items.size()) << "every line takes a byte of the source";
    }
    std::string wide = wrapHtmlText(items, 40);
    // Numbering starts at 1, so the item with i = 99 is the hundredth and needs a three-digit
    // number.
    EXPECT_NE(wide.find(" 100. item number 99\n"), std::string::npos) << "numbers beyond 99 are written whole";
}

// Each '&' looks for the end of its entity name; were that search to run
// to the end of the source, these runs would not end within the test's
// time limit.
TEST(HtmlWrap, LongRunsOfAmpersandsAreShownAsWritten)
{
    // The run is 2^21 = 2097152 ampersands. In the last case, the final '&' and "auml;" become one
    // byte, so run - 1 ampersands plus that byte give run bytes.
    const size_t run = size_t{1} << 21;
    struct Case {
        const char *name;
        std::string source;
        size_t ampersands;
        size_t bytes;           // shown, line feeds aside
        std::string last;       // what the text ends with
    };
    const Case cases[] = {
        {"with a semicolon at the very end", std::string(run, '&') + ";", run, run + 1, "&;"},
        {"without any semicolon", std::string(run, '&'), run, run, "&&"},
        {"before a known entity", std::string(run, '&') + "auml;", run - 1, run, "&\xe4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string shown = wrapHtmlText(c.source, 40);
        EXPECT_EQ(static_cast<size_t>(std::count(shown.begin(), shown.end(), '&')), c.ampersands);
        // Breaks go after every 40 bytes of text, so n bytes need (n - 1) / 40 line feeds. For
        // example, 80 bytes make two full lines joined by one feed.
        EXPECT_EQ(shown.size(), c.bytes + (c.bytes - 1) / 40) << "lines of 40 bytes";
        EXPECT_EQ(shown.substr(shown.size() - 2), c.last);
    }
}

namespace {

class WrapBoxTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        // The window is enlarged so that the boxes placed by the tests fit inside it.
        XResizeWindow(d, window->window(), 600, 400);
        XSync(d, False);
    }
    static std::string text(textbox *b)
    {
        // TextSize excludes the terminator, so one more byte is allocated for CopyText to end the
        // string.
        std::vector<char> buffer(static_cast<size_t>(b->TextSize()) + 1);
        b->CopyText(buffer.data(), static_cast<int>(buffer.size()));
        return buffer.data();
    }
    // The box's width for `cols` visible columns.
    template <class B>
    int widthFor(B *b, int cols)
    {
        ptextbox *p = ptextbox::of(b);
        // The result is cols times p->cw, plus whatever part of the box's width lies outside its
        // body. With that width, the body holds exactly cols columns.
        return cols * p->cw + (b->gg_width() - p->body.gg_width());
    }
};

}  // namespace

TEST_F(WrapBoxTest, AnAutoTextBoxWrapsToItsWidthAndAgainWhenItChanges)
{
    autotextbox box;
    box.Font("6x13");
    box.AppendText("the quick brown fox jumps over the lazy dog");
    EXPECT_EQ(box.TextSize(), 0) << "nothing is shown before creation";
    place(&box, 10, 10, 200, 120);
    // widthFor reads the placed box's geometry, so it has to be called after place().
    box.Resize(widthFor(&box, 20), 120);
    ASSERT_EQ(box.visible_cols(), 20);
    EXPECT_EQ(text(&box), "the quick brown fox\njumps over the lazy\ndog");

    box.CursorTo(2, 1);
    box.Resize(widthFor(&box, 20), 150);
    // Only the height changes here. If the box had wrapped again, the column set by CursorTo would
    // have been reset.
    EXPECT_EQ(ptextbox::of(&box)->ccol, 2) << "a resize that keeps the column count does not rebuild";

    // A full line is cut at its last space even when a space comes next.
    box.Resize(widthFor(&box, 10), 150);
    // "jumps over" is exactly 10 columns, yet the break still falls after "jumps".
    EXPECT_EQ(text(&box), "the quick\nbrown fox\njumps\nover the\nlazy dog");

    box.AppendText(" again");
    EXPECT_EQ(text(&box), "the quick\nbrown fox\njumps\nover the\nlazy dog\nagain") << "shown at once";
    box.ReplaceText("new");
    EXPECT_EQ(text(&box), "new");

    // Read-only: typing changes nothing.
    window->Event(KeyPressMask);
    XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
    // Each drain lets the server deliver focus and activation before the next step, so the typed x
    // reaches an active box.
    kt_test::drain();
    box.ActivateKey();
    kt_test::drain();
    kt_test::type(d, XK_x);
    kt_test::drain();
    EXPECT_EQ(text(&box), "new");
}

// A width change that cuts no line leaves the shown text alone, however
// long it is: were it wrapped again, the cursor would go back to the top
// line's start.  A width that cuts a line still wraps again.
TEST_F(WrapBoxTest, AWidthChangeThatCutsNoLineDoesNotWrapAgain)
{
    autotextbox box;
    box.Font("6x13");
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "line\twith tab " + std::to_string(i % 10) + "\n\n";
    box.AppendText(lines.c_str());
    place(&box, 10, 10, 300, 150);
    box.Resize(widthFor(&box, 40), 150);
    const std::string shown = text(&box);
    ASSERT_EQ(shown, wrapPlainText(lines, 40));
    struct Step {
        int cols;
        bool wrapsAgain;
    } steps[] = {{30, false}, {19, false}, {60, false}, {17, true}, {50, true}};
    // last is used only to label the trace.
    int last = 40;
    for (const Step &s : steps) {
        SCOPED_TRACE("from " + std::to_string(last) + " to " + std::to_string(s.cols) + " columns");
        box.CursorTo(3, 6);
        box.Resize(widthFor(&box, s.cols), 150);
        ASSERT_EQ(box.visible_cols(), s.cols);
        EXPECT_EQ(text(&box), wrapPlainText(lines, s.cols));
        int col, line;
        box.Cursor(col, line);
        // A rewrap puts the cursor back at the start of the top line. So the cursor stays at (3,
        // 6) exactly when the box did not wrap again.
        EXPECT_EQ(col == 3 && line == 6, !s.wrapsAgain);
        last = s.cols;
    }
}

TEST_F(WrapBoxTest, AnHtmlTextBoxShowsItsListsAndEntities)
{
    htmltextbox box;
    box.Font("6x13");
    box.AppendText("<ol><li>one<li>two</ol>Gr&uuml;&szlig;e &amp; <i>more</i>");
    place(&box, 10, 10, 300, 150);
    // The literal is split after \xdf so that the hex escape does not absorb the following 'e'.
    // The TotalLines check below counts the two list items plus the line that follows them.
    EXPECT_EQ(text(&box), "  1. one\n  2. two\nGr\xfc\xdf""e &amp; more");
    EXPECT_EQ(box.TotalLines(), 3);
}

namespace {

// Resizes itself at the first exposure it is given, as a window change
// served in the middle of a wrap would.
class ResizingBox : public autotextbox {
public:
    void GExpose(XEvent *ev) override
    {
        // newwidth is cleared before Resize, so only the first exposure resizes, even if Resize
        // causes further exposures.
        if (ev && newwidth) {
            int w = newwidth;
            newwidth = 0;
            Resize(w, gg_height());
        }
        autotextbox::GExpose(ev);
    }
    // Zero means no resize is pending.
    int newwidth = 0;
};

}  // namespace

TEST_F(WrapBoxTest, AResizeServedDuringALongWrapDoesNotShowTheTextTwice)
{
    ResizingBox box;
    box.Font("6x13");
    std::string words;
    for (int i = 0; i < 3000; ++i)
        words += "word" + std::to_string(i) + " ";
    place(&box, 10, 10, 300, 150);
    // This drain clears the exposures from placing the box, so the only exposure left is the one
    // queued below.
    kt_test::drain();
    box.newwidth = widthFor(&box, 30);
    // With exposures set to True, clearing the whole window queues an Expose. XSync makes sure the
    // server has sent it before the long wrap starts serving events.
    XClearArea(d, box.gg_win(), 0, 0, 0, 0, True);
    XSync(d, False);
    box.AppendText(words.c_str());
    EXPECT_EQ(box.newwidth, 0) << "the exposure was served during the wrap";
    std::string shown = text(&box);
    // If find and rfind give the same position, the last word appears only once.
    EXPECT_EQ(shown.find("word2999"), shown.rfind("word2999"));
    // The text starts with the first word, so the first wrap's output was replaced rather than
    // kept in front of the second.
    EXPECT_EQ(shown.find("word0 "), 0u);
    EXPECT_EQ(shown, wrapPlainText(words, 30)) << "wrapped again for the new width";
}
