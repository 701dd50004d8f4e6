/* The multi-line text box on the private server: the text model with its
 * tab expansion, untrusted input and size limit, the editing keys typed
 * through XTest, marking by keys and mouse with the PRIMARY selection read
 * by real clients, pasting, the Edit menu, scrolling and drawing. */
#include "../gadget/gadget_fixture.h"
#include "../gadget/selection_owner.h"

#include "gadget/selection_internal.h"

#include "lists/textbox_p.h"
#include <ketrel/message.h>
#include "menu/popup_p.h"
#include <ketrel/textbox.h>
#include <ketrel/win_list.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// One key for kt_test::type to send through XTest: the keysym to type and the keysyms held down
// around it, such as a Shift or Control key, so that "Shift+Right" is {XK_Right, {XK_Shift_L}}.
struct Key {
    KeySym sym;
    std::vector<KeySym> held;
};

// Every test runs on the shared fixture window, made large enough here for two boxes side by side.
// Boxes made through make, or pushed onto boxes by hand, are deleted at teardown, even when a test
// has already called Free on them.
class TextboxTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        // A second box at x 280 or 300 with width 260 ends at 540 or 560, inside the 600 pixels.
        // XSync makes the server apply the new size before any box is placed.
        XResizeWindow(d, window->window(), 600, 400);
        XSync(d, False);
    }
    void TearDown() override
    {
        // Runs before the base teardown, so the boxes are deleted while the fixture's window is
        // still there. A box the test only called Free on is deleted here too.
        for (textbox *b : boxes)
            delete b;
        GadgetTest::TearDown();
    }
    template <class B = textbox>
    B *make(const char *text = nullptr, bool create = true, int x = 10, int y = 10, int w = 260, int h = 160)
    {
        // Font is set before any text or placing, so every box measures cells with the same 6x13
        // font that the pixel arithmetic in the tests assumes.
        B *b = new B;
        boxes.push_back(b);
        b->Font("6x13");
        if (text)
            b->AppendText(text);
        // With create false the box is never placed and has no windows. The text-model tests use
        // such boxes so that nothing is drawn or scrolled.
        if (create)
            place(b, x, y, w, h);
        return b;
    }
    static std::string text(textbox *b)
    {
        // One byte more than TextSize, because CopyText ends what it writes with a NUL. With a
        // size of 2 it writes one byte and the terminator, as a later test checks.
        std::vector<char> buffer(static_cast<size_t>(b->TextSize()) + 1);
        b->CopyText(buffer.data(), static_cast<int>(buffer.size()));
        // Built from TextSize bytes rather than up to the first NUL, so the result never depends
        // on the terminator CopyText wrote.
        return std::string(buffer.data(), static_cast<size_t>(b->TextSize()));
    }
    static std::string marked(textbox *b)
    {
        std::vector<char> buffer(static_cast<size_t>(b->MarkedTextSize()) + 1);
        b->CopyMarkedText(buffer.data(), static_cast<int>(buffer.size()));
        // The marked text is read as a C string, up to the NUL CopyMarkedText writes behind it.
        return buffer.data();
    }
    static std::pair<int, int> cursor(textbox *b)
    {
        int c, l;
        b->Cursor(c, l);
        // The pair is (column, line), the same order CursorTo and InsertText take, so expected
        // values in the tests read like their arguments.
        return {c, l};
    }
    void focus(textbox *b)
    {
        // The window must ask for key presses and hold the X input focus before XTest keys reach
        // it. Only then is the box made key-active, with events drained after each step so the box
        // sees the focus before the first typed key.
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        kt_test::drain();
        b->ActivateKey();
        kt_test::drain();
    }
    void press(const std::vector<Key> &keys)
    {
        for (const Key &k : keys) {
            // Draining after each key lets the box handle one key completely before the next.
            // Shift-marking and typing over a mark depend on the keys arriving in that order.
            kt_test::type(d, k.sym, k.held);
            kt_test::drain();
        }
    }
    static ptextbox *priv(textbox *b) { return ptextbox::of(b); }
    // The root position of the middle of cell (column, line) in the view.
    void cellPoint(textbox *b, int column, int line, int &x, int &y)
    {
        ptextbox *p = priv(b);
        GetPositionOnRoot(d, p->body.gg_win(), x, y);
        x += (column - p->left) * p->cw + p->cw / 2;
        y += (line - p->top) * p->ch + p->ch / 2 + 1;
    }
    void pointAtCell(textbox *b, int column, int line)
    {
        int x, y;
        cellPoint(b, column, line, x, y);
        kt_test::movePointer(d, x, y);
    }
    Window primaryOwner() { return XGetSelectionOwner(d, XA_PRIMARY); }

    // What a real client reads from PRIMARY while the loop serves it.
    std::string readPrimaryWithXclip()
    {
        // xclip runs as a separate client with its output piped back. It asks this process for
        // PRIMARY, so the answer only comes while the box's event loop keeps serving the request.
        FILE *pipe = popen((std::string("DISPLAY=") + kt_test::displayName() +
                            " xclip -o -selection primary -target STRING 2>/dev/null")
                               .c_str(),
                           "r");
        // Without xclip the returned marker string fails any comparison with real text instead of
        // stopping the test.
        if (!pipe)
            return "<no xclip>";
        int fd = fileno(pipe);
        std::string got;
        // Polls the pipe without blocking. It returns false while no data is ready or after a read
        // that got bytes, which keeps serveUntil serving, and true once read reports end of file
        // or an error.
        auto readToTheEnd = [&] {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            // A zero timeout keeps select from blocking, so the selection request from xclip can
            // still be answered between polls.
            timeval none{0, 0};
            if (select(fd + 1, &set, nullptr, nullptr, &none) <= 0)
                return false;
            char buffer[4096];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<size_t>(n));
            return n <= 0;
        };
        kt_test::serveUntil(readToTheEnd);
        // pclose waits for xclip to exit after its output ended.
        pclose(pipe);
        return got;
    }

    // Every box the fixture owns, deleted in TearDown whether or not the test freed it.
    std::vector<textbox *> boxes;
};

}  // namespace

/* ---- the text model ---- */

TEST_F(TextboxTest, TabsExpandToTheNextMultipleOfFourFromWhereTheTextGoes)
{
    struct Case {
        const char *name;
        const char *start;
        const char *added;
        int column, line;       // InsertText position; -1: AppendText
        const char *text;
    };
    // Worked example for the second case: "abcde" leaves the column at 5, the next multiple of
    // four is 8, so the tab becomes 3 spaces. In the third case, column 4 is already a multiple,
    // so the tab fills to column 8 with 4 spaces.
    const Case cases[] = {
        {"a tab after one letter", "", "a\tb", -1, 0, "a   b"},
        {"behind a line of five letters", "abcde", "\tX", -1, 0, "abcde   X"},
        {"a tab at a multiple of four is four spaces", "abcd", "\t|", -1, 0, "abcd    |"},
        {"columns restart after a line feed", "x\nab", "\tc", -1, 0, "x\nab  c"},
        {"inserted from the cursor column", "abc\nxy", "\t", 1, 1, "abc\nx   y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        textbox *b = make(c.start, false);
        // A column of -1 selects AppendText. Otherwise the text is inserted at (column, line),
        // where the tab counts from that column: in the last case "x" ends at column 1 and the tab
        // fills to 4.
        if (c.column < 0)
            b->AppendText(c.added);
        else
            b->InsertText(c.added, c.column, c.line);
        EXPECT_EQ(text(b), c.text);
    }
}

TEST_F(TextboxTest, UntrustedBytesArriveAsDocumented)
{
    struct Case {
        const char *name;
        std::string paste;
        const char *text;
        int lines;
    };
    // Trace of the last case: two tabs give 8 spaces, then "x" at column 8. The tab fills to
    // column 12 with 3 spaces, "1234567" ends at column 19, the NUL is dropped and the tab adds
    // one space to reach 20. CR LF becomes LF, the lone CR stays, the next CR LF becomes LF and
    // the final tab gives 4 spaces.
    const Case cases[] = {
        {"NUL bytes are dropped", std::string("a\0b\0", 4), "ab", 1},
        {"CR LF becomes LF", "one\r\ntwo\r\n", "one\ntwo\n", 3},
        {"a lone CR stays a byte", "a\rb", "a\rb", 1},
        {"bytes above 127 stay", "\xe4\xff\x80", "\xe4\xff\x80", 1},
        {"tabs are expanded from the cursor column", "\tx", "    x", 1},
        {"a dropped NUL takes no column", std::string("ab\0\tc", 5), "ab  c", 1},
        {"a dropped CR takes no column", "xyz\r\n\tq\r\n", "xyz\n    q\n", 3},
        {"a lone CR takes a column", "a\r\tb", "a\r  b", 1},
        {"a CR ending the paste stays", "ab\r", "ab\r", 1},
        {"tabs in a row, and runs between the bytes that need care",
         std::string("\t\tx\t1234567\0\t\r\nlong line\r\r\n\t", 28), "        x   1234567 \nlong line\r\n    ", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        textbox *b = make("", false);
        std::string data = c.paste;
        // The paste goes through the clip handler, the path taken by text from another client. It
        // must report GR_NOTIFY and filter each byte as the case's name says.
        EXPECT_EQ(b->GClipHandler(2, &data[0], static_cast<int>(data.size())), GR_NOTIFY);
        EXPECT_EQ(text(b), c.text);
        EXPECT_EQ(b->TotalLines(), c.lines);
        std::string t = c.text;
        // The expected cursor follows from the expected text: the column is the number of bytes
        // after the last line feed and the line is the last line. For "one\ntwo\n" that gives (0,
        // 2).
        size_t lineStart = t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1;
        EXPECT_EQ(cursor(b), std::make_pair(static_cast<int>(t.size() - lineStart), c.lines - 1))
            << "the cursor stands behind the pasted text";
    }
}

TEST_F(TextboxTest, ACrLfPairSplitBetweenTwoPastesIsOneLineEnd)
{
    textbox *b = make("", false);
    std::string first = "one\r", second = "\ntwo";
    // The first paste ends in a CR. When the next paste starts with LF, the pair still counts as
    // one line end, so no CR is left in the text.
    b->GClipHandler(2, &first[0], static_cast<int>(first.size()));
    b->GClipHandler(2, &second[0], static_cast<int>(second.size()));
    EXPECT_EQ(text(b), "one\ntwo");
    EXPECT_EQ(cursor(b), std::make_pair(3, 1));
}

TEST_F(TextboxTest, TextBeyondTheMaximumIsRefusedWholeAndTheTextStays)
{
    textbox *b = make("keep", false);
    b->CursorTo(4, 0);
    // Each tab becomes four spaces: just over the maximum once expanded.
    std::string tabs(static_cast<size_t>(textbox::MaxTextSize / 4 + 1), '\t');
    // AppendText, InsertText and a paste are each refused whole: the text stays "keep" and the
    // cursor set above does not move.
    b->AppendText(tabs.c_str());
    EXPECT_EQ(text(b), "keep");
    b->InsertText(tabs.c_str(), 0, 0);
    EXPECT_EQ(text(b), "keep");
    EXPECT_EQ(b->GClipHandler(2, &tabs[0], static_cast<int>(tabs.size())), GR_NOTIFY);
    EXPECT_EQ(text(b), "keep");
    EXPECT_EQ(cursor(b), std::make_pair(4, 0));

    // Exactly the maximum fits.
    std::string fill(static_cast<size_t>(textbox::MaxTextSize - 4), 'x');
    b->AppendText(fill.c_str());
    EXPECT_EQ(b->TextSize(), textbox::MaxTextSize);
    b->AppendText("y");
    EXPECT_EQ(b->TextSize(), textbox::MaxTextSize);
}

TEST_F(TextboxTest, EverySetterRefusesTooMuchTextBeforeChangingAnything)
{
    std::string lines, htmlLines;
    for (int i = 0; i < 40; ++i) {
        lines += "line " + std::to_string(i) + "\n";
        htmlLines += "line " + std::to_string(i) + "<br>";
    }
    // Too large also in place of the marked bytes, and once wrapped.
    const std::string tooLarge(static_cast<size_t>(textbox::MaxTextSize) + 1, 'x');
    struct Case {
        const char *name;
        std::function<textbox *()> make;
        std::function<void(textbox *)> refused;
        std::function<void(textbox *)> append;     // what the box takes afterwards
    };
    // Each maker gives a box of 40 lines. The HTML box gets lines separated by "<br>", and the
    // assertion on the mark below shows it holds them as separate lines too.
    auto plain = [&] { return make(lines.c_str()); };
    auto wrapping = [&] { return make<autotextbox>(lines.c_str()); };
    auto html = [&] { return make<htmltextbox>(htmlLines.c_str()); };
    auto append = [](textbox *b) { b->AppendText("end"); };
    // Wrapping and HTML boxes are cast before AppendText so their own AppendText is the one
    // called.
    auto appendWrapped = [](textbox *b) { static_cast<autotextbox *>(b)->AppendText("end"); };
    auto appendHtml = [](textbox *b) { static_cast<htmltextbox *>(b)->AppendText("end"); };
    const Case cases[] = {
        {"ReplaceText", plain, [&](textbox *b) { b->ReplaceText(tooLarge.c_str()); }, append},
        {"AppendText", plain, [&](textbox *b) { b->AppendText(tooLarge.c_str()); }, append},
        {"InsertText", plain, [&](textbox *b) { b->InsertText(tooLarge.c_str(), 0, 0); }, append},
        {"ReplaceMarkedText", plain, [&](textbox *b) { b->ReplaceMarkedText(tooLarge.c_str()); }, append},
        {"a paste over the mark", plain,
         [&](textbox *b) {
             std::string data = tooLarge;
             b->GClipHandler(CLIP_TEXT, &data[0], static_cast<int>(data.size()));
         },
         append},
        {"a wrapping box's ReplaceText", wrapping,
         [&](textbox *b) { static_cast<autotextbox *>(b)->ReplaceText(tooLarge.c_str()); }, appendWrapped},
        {"a wrapping box's AppendText", wrapping,
         [&](textbox *b) { static_cast<autotextbox *>(b)->AppendText(tooLarge.c_str()); }, appendWrapped},
        {"an HTML box's ReplaceText", html,
         [&](textbox *b) { static_cast<htmltextbox *>(b)->ReplaceText(tooLarge.c_str()); }, appendHtml},
    };
    // Every refusal must ring the bell exactly once, counted against the number of rings before
    // the change.
    kt_test::BellCounter bells;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        textbox *b = c.make();
        kt_test::drain();
        b->CursorTo(1, 12);
        b->MarkTo(4, 12);
        // Scrolling the cursor out of view makes a refused change that scrolled to the cursor
        // visible as a changed TopLine.
        b->TopLine(20);     // the cursor out of view
        kt_test::drain();
        const std::string before = text(b), mark = marked(b);
        const auto at = cursor(b);
        const int top = b->TopLine(), rung = bells.rung(d);
        ASSERT_EQ(mark, "ine");

        c.refused(b);
        kt_test::drain();
        // The cases check the whole state: size, text, cursor, mark and top line must all be as
        // before the refused call.
        EXPECT_EQ(bells.rung(d), rung + 1);
        EXPECT_EQ(b->TextSize(), static_cast<int>(before.size()));
        EXPECT_EQ(text(b), before);
        EXPECT_EQ(cursor(b), at);
        EXPECT_EQ(marked(b), mark);
        EXPECT_EQ(b->TopLine(), top);

        // What the box keeps is what it shows: the refused text left
        // nothing behind that the next change would bring back.
        c.append(b);
        EXPECT_EQ(text(b), before + "end");
        // Free releases the box's contents while the object stays in boxes for TearDown to delete.
        b->Free();
    }
}

TEST_F(TextboxTest, AMegabyteLineWithoutLineFeedsIsHeldAndScrolledTo)
{
    std::string line(1 << 20, 'm');
    textbox *b = make(line.c_str());
    EXPECT_EQ(b->TextSize(), 1 << 20);
    EXPECT_EQ(b->TotalLines(), 1);
    // INT_MAX as a column is clamped to the line's end, 1 << 20 bytes in.
    b->CursorTo(INT_MAX, 0);
    EXPECT_EQ(cursor(b), std::make_pair(1 << 20, 0));
    ptextbox *p = priv(b);
    // The cursor sits in the last visible column, one place behind the last byte. With 40 visible
    // columns, left would be 1048576 - 39.
    EXPECT_EQ(p->left, (1 << 20) - b->visible_cols() + 1) << "the view follows the cursor to the line's end";
    b->CursorTo(0, 5);
    EXPECT_EQ(cursor(b), std::make_pair(1 << 20, 0)) << "a line beyond the last gives the end of the text";
}

TEST_F(TextboxTest, GrowingAndShrinkingKeepsEveryByte)
{
    textbox *b = make(nullptr, false);
    std::string expected;
    // 100 pieces of 999 letters and a line feed are 100,000 bytes. Because the text ends with a
    // line feed there are 101 lines, the last one empty.
    for (int i = 0; i < 100; ++i) {
        std::string piece(999, static_cast<char>('a' + i % 26));
        piece += '\n';
        b->AppendText(piece.c_str());
        expected += piece;
    }
    ASSERT_EQ(text(b), expected);
    EXPECT_EQ(b->TotalLines(), 101);

    b->CursorTo(0, 1);
    b->MarkTo(0, 99);
    EXPECT_EQ(b->MarkedTextSize(), 98 * 1000);
    b->ReplaceMarkedText("");
    expected.erase(1000, 98 * 1000);
    EXPECT_EQ(text(b), expected);
    EXPECT_EQ(b->TotalLines(), 3);
    EXPECT_EQ(cursor(b), std::make_pair(0, 1));
    // After deleting, the buffer holds 2000 bytes, so a capacity of at most 3000 shows that it
    // gave back most of the room the 100,000 bytes needed.
    EXPECT_LE(priv(b)->capacity, 3000) << "a buffer with much free room shrinks";
}

// Edits far apart, each leaving the free room of the buffer somewhere else:
// after every one the text, its lines, every line's length and the drawn
// rows equal those of a box that got the same text in one piece.
TEST_F(TextboxTest, EditsAnywhereKeepTheTextLinesMarkAndRows)
{
    std::string model;
    for (int i = 0; i < 30; ++i)
        model += "line " + std::to_string(100 + i) + " abcdefghij\n";
    textbox *b = make(model.c_str());
    // An offset by the box's rules: a column beyond the line gives its
    // end, a line beyond the last the end of the text.
    auto offset = [&model](int column, int line) {
        size_t start = 0;
        for (int l = 0; l < line; ++l) {
            size_t q = model.find('\n', start);
            if (q == std::string::npos)
                return model.size();
            start = q + 1;
        }
        size_t end = std::min(model.find('\n', start), model.size());
        return std::min(start + static_cast<size_t>(column), end);
    };
    struct Edit {
        const char *insert;     // nullptr: delete from (column, line) to (tocolumn, toline)
        int column, line, tocolumn, toline;
    };
    const std::string big = std::string(2500, 'q') + "\n" + std::string(2500, 'r');
    const Edit edits[] = {
        {"X", 5, 10, 0, 0},             // the middle
        {"!", 100, 5, 0, 0},            // just before a line feed
        {"Y\nZ", 0, 0, 0, 0},           // the start, a line more
        {big.c_str(), 3, 15, 0, 0},     // more than the free room, in the middle
        {nullptr, 2, 3, 4, 12},         // a mark before the last edit
        {"tail", 0, 1000, 0, 0},        // the end
        {nullptr, 0, 0, 5, 1},
        {nullptr, 3, 12, 6, 14},        // a mark around the long line
        {"\n\n", 1, 2, 0, 0},
        {nullptr, 0, 1, 2, 100},        // up to the end of the text
        {"mid", 4, 0, 0, 0},            // inside a shown line
    };
    // A shown box and one without windows, which no drawing ever reads.
    textbox *const both[] = {b, make(model.c_str(), false)};
    for (const Edit &e : edits) {
        SCOPED_TRACE(testing::Message() << (e.insert ? "insert at " : "delete from ") << e.column << "," << e.line);
        // Both offsets are taken on the model before the edit. The lambda captures model by
        // reference, so it must run before model is changed below.
        size_t at = offset(e.column, e.line);
        size_t to = e.insert ? at : offset(e.tocolumn, e.toline);
        // The old model is kept so the box's mark can be compared with the bytes the deletion is
        // about to remove.
        std::string before = model;
        if (e.insert)
            model.insert(at, e.insert);
        else
            model.erase(at, to - at);
        // The model always has one line more than it has line feeds, since text after the last
        // line feed, even empty, is a line.
        int lines = static_cast<int>(std::count(model.begin(), model.end(), '\n')) + 1;
        for (textbox *box : both) {
            if (e.insert) {
                box->InsertText(e.insert, e.column, e.line);
            } else {
                box->CursorTo(e.column, e.line);
                box->MarkTo(e.tocolumn, e.toline);
                // The mark must select exactly the model's bytes, so a difference in the deletion
                // shows up here before the text comparison.
                ASSERT_EQ(marked(box), before.substr(at, to - at));
                box->ReplaceMarkedText("");
            }
            // The lines first: reading the whole text may move the buffer's
            // free room out of the way.
            ASSERT_EQ(box->TotalLines(), lines);
            for (int l = 0; l < lines; ++l) {
                // CursorTo(INT_MAX, l) clamps to line l's end. The cursor's column there is that
                // line's length, measured against the model with the same clamping.
                box->CursorTo(INT_MAX, l);
                EXPECT_EQ(cursor(box), std::make_pair(static_cast<int>(offset(INT_MAX, l) - offset(0, l)), l));
            }
            ASSERT_EQ(text(box), model);
        }
    }
    // The rows around the last edits, drawn from the edited buffer and
    // from a fresh one.
    textbox *fresh = make(model.c_str(), true, 300, 10);
    for (textbox *box : {b, fresh}) {
        box->CursorTo(0, 0);
        box->TopLine(0);
    }
    kt_test::drain();
    ptextbox *p = priv(b), *q = priv(fresh);
    // Only the text rows are compared, starting at y 1, so scroll bars and borders are left out.
    int width = p->cols * p->cw, height = p->rows * p->ch;
    EXPECT_EQ(kt_test::pixels(d, p->body.gg_win(), 0, 1, width, height),
              kt_test::pixels(d, q->body.gg_win(), 0, 1, width, height));
}

TEST_F(TextboxTest, InsertTextKeepsTheCursorOnItsByte)
{
    // The cursor starts on the "w" of "world", at column 6.
    textbox *b = make("hello world", false);
    b->CursorTo(6, 0);
    b->InsertText("x\ty\n", 0, 0);
    EXPECT_EQ(text(b), "x   y\nhello world");
    EXPECT_EQ(cursor(b), std::make_pair(6, 1));
    // Two bytes inserted before the cursor on its own line push it from column 6 to 8.
    b->InsertText("zz", 0, 1);
    EXPECT_EQ(cursor(b), std::make_pair(8, 1));
    b->InsertText("after", 99, 1);
    EXPECT_EQ(text(b), "x   y\nzzhello worldafter");
    EXPECT_EQ(cursor(b), std::make_pair(8, 1)) << "an insertion behind the cursor leaves it";
}

TEST_F(TextboxTest, ReplacingTheTextLeavesNoOffsetOutsideIt)
{
    textbox *b = make("first line\nsecond line", false);
    b->CursorTo(0, 0);
    b->MarkTo(6, 1);
    ASSERT_EQ(marked(b), "first line\nsecond");
    // ReplaceText resets the mark and the cursor to the start, so neither keeps an offset into the
    // 22 bytes that are gone.
    b->ReplaceText("ab");
    EXPECT_EQ(b->MarkedTextSize(), 0);
    EXPECT_EQ(marked(b), "");
    EXPECT_EQ(cursor(b), std::make_pair(0, 0));
    EXPECT_EQ(b->TotalLines(), 1);

    char small[3] = {'x', 'x', 'x'};
    // A size of 0 or below writes nothing, not even a terminator.
    b->CopyText(small, 0);
    b->CopyText(small, -5);
    EXPECT_EQ(std::string(small, 3), "xxx") << "no size, nothing written";
    b->CopyText(small, 2);
    EXPECT_STREQ(small, "a");
    // The mark spans "ab", but with a size of 2 CopyMarkedText writes one byte and the NUL, the
    // same as CopyText.
    b->MarkTo(2, 0);
    b->CopyMarkedText(small, 2);
    EXPECT_STREQ(small, "a");
}

TEST_F(TextboxTest, CursorToClampsToTheLineAndTheText)
{
    textbox *b = make("abc\nde\n\nlast", false);
    struct Case {
        int column, line;
        std::pair<int, int> cursor;
    };
    const Case cases[] = {
        {1, 0, {1, 0}}, {9, 1, {2, 1}}, {3, 2, {0, 2}}, {2, 3, {2, 3}},
        {0, 4, {4, 3}}, {-3, 1, {0, 1}}, {2, -1, {2, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.line);
        b->CursorTo(c.column, c.line);
        EXPECT_EQ(cursor(b), c.cursor);
    }
}

/* ---- keys ---- */

TEST_F(TextboxTest, EditingKeysChangeTheTextAndMoveTheCursor)
{
    struct Case {
        const char *name;
        const char *start;
        std::pair<int, int> at;
        std::vector<Key> keys;
        const char *text;
        std::pair<int, int> cursor;
    };
    const std::vector<Case> cases = {
        {"typing inserts at the cursor", "ac", {1, 0}, {{XK_b, {}}}, "abc", {2, 0}},
        {"BackSpace at a line start joins the lines", "one\ntwo", {0, 1}, {{XK_BackSpace, {}}}, "onetwo", {3, 0}},
        {"Delete at a line end joins too", "one\ntwo", {3, 0}, {{XK_Delete, {}}}, "onetwo", {3, 0}},
        {"Left at offset 0 changes nothing", "ab", {0, 0}, {{XK_Left, {}}}, "ab", {0, 0}},
        {"Right at the end changes nothing", "ab", {2, 0}, {{XK_Right, {}}}, "ab", {2, 0}},
        {"BackSpace at offset 0 changes nothing", "ab", {0, 0}, {{XK_BackSpace, {}}}, "ab", {0, 0}},
        {"Left from column 0 goes to the previous line's end", "abc\nd", {0, 1}, {{XK_Left, {}}}, "abc\nd", {3, 0}},
        {"Right past a line's end goes to the next line", "ab\ncd", {2, 0}, {{XK_Right, {}}}, "ab\ncd", {0, 1}},
        {"Up keeps the column or takes the line's end", "ab\nlonger", {5, 1}, {{XK_Up, {}}}, "ab\nlonger", {2, 0}},
        {"Down on the last line stays", "ab\ncd", {1, 1}, {{XK_Down, {}}}, "ab\ncd", {1, 1}},
        {"Control+a and Control+e", "abcdef", {3, 0}, {{XK_a, {XK_Control_L}}}, "abcdef", {0, 0}},
        {"End", "abc\nde", {0, 0}, {{XK_End, {}}}, "abc\nde", {3, 0}},
        {"Return splits the line", "abcd", {2, 0}, {{XK_Return, {}}}, "ab\ncd", {0, 1}},
        {"Tab types spaces to the next stop", "ab", {1, 0}, {{XK_Tab, {}}}, "a   b", {4, 0}},
        {"a typed key replaces the mark", "abcd", {1, 0}, {{XK_Right, {XK_Shift_L}}, {XK_Right, {XK_Shift_L}}, {XK_x, {}}},
         "axd", {2, 0}},
        {"Control+x deletes the mark", "abcd", {3, 0}, {{XK_Left, {XK_Shift_L}}, {XK_x, {XK_Control_L}}}, "abd", {2, 0}},
    };
    // Each case gets a fresh, focused box, so no mark or cursor carries over. Free empties it
    // before the next case is made.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        textbox *b = make(c.start);
        focus(b);
        b->CursorTo(c.at.first, c.at.second);
        press(c.keys);
        EXPECT_EQ(text(b), c.text);
        EXPECT_EQ(cursor(b), c.cursor);
        b->Free();
    }
}

TEST_F(TextboxTest, TypingPastTheMaximumLineLengthBreaksAtTheLastSpace)
{
    textbox *b = make("");
    // Typing "hello world" makes an 11-character line, longer than 10, so the last space becomes a
    // line feed. The same happens again in "world again", leaving the cursor behind "again" at (5,
    // 2).
    b->MaxLineLength(10);
    focus(b);
    std::vector<Key> keys;
    for (char c : std::string("hello world again"))
        keys.push_back({c == ' ' ? static_cast<KeySym>(XK_space) : static_cast<KeySym>(c), {}});
    press(keys);
    EXPECT_EQ(text(b), "hello\nworld\nagain");
    EXPECT_EQ(cursor(b), std::make_pair(5, 2));

    // A second box at y 200 starts with empty text for the run of letters without spaces.
    textbox *w = make("", true, 10, 200);
    w->MaxLineLength(10);
    focus(w);
    std::vector<Key> word(20, Key{XK_q, {}});
    press(word);
    EXPECT_EQ(text(w), std::string(20, 'q')) << "a word without spaces stays long";
}

// A pasted line runs past the maximum length at every byte; had each byte
// looked back over the whole line for a space, a long line without one
// would not be taken within the test's time limit.
TEST_F(TextboxTest, ALongPastedLineBreaksOnlyAtSpacesThatFit)
{
    // A 1 MiB run of one letter. The maximum of 10 is passed at nearly every byte of it.
    const std::string run(1 << 20, 'q');
    struct Case {
        const char *name;
        std::string paste;
        std::string text;
    };
    const Case cases[] = {
        {"a line without spaces stays long", run, run},
        {"a word after the last break stays long", "ab " + run, "ab\n" + run},
        {"words break before every line grows past the maximum", "one two three four five six",
         "one two\nthree\nfour five\nsix"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        textbox *b = make("", false);
        b->MaxLineLength(10);
        std::string data = c.paste;
        EXPECT_EQ(b->GClipHandler(2, &data[0], static_cast<int>(data.size())), GR_NOTIFY);
        std::string shown = text(b);
        // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing megabyte strings. Only
        // the first 40 bytes of what the box holds are shown.
        EXPECT_TRUE(shown == c.text) << "the text begins " << shown.substr(0, 40);
    }
}

TEST_F(TextboxTest, ShiftArrowsMarkAndOfferThePrimarySelection)
{
    textbox *b = make("abcdefgh\nsecond");
    focus(b);
    b->CursorTo(2, 0);
    // Three Shift+Right presses from column 2 mark "cde". Marking by keys makes the box's window
    // the PRIMARY owner, and xclip must read exactly those bytes.
    press({{XK_Right, {XK_Shift_L}}, {XK_Right, {XK_Shift_L}}, {XK_Right, {XK_Shift_L}}});
    EXPECT_EQ(marked(b), "cde");
    EXPECT_EQ(primaryOwner(), b->gg_win());
    EXPECT_EQ(readPrimaryWithXclip(), "cde");

    // Shift+Down moves the cursor from (5, 0) to (5, 1) and keeps the start of the mark at (2, 0).
    press({{XK_Down, {XK_Shift_L}}});
    EXPECT_EQ(marked(b), "cdefgh\nsecon") << "Shift extends the existing mark";
    press({{XK_Right, {}}});
    EXPECT_EQ(b->MarkedTextSize(), 0) << "a plain movement removes the mark";
}

TEST_F(TextboxTest, AReadOnlyBoxMovesTheCursorButKeepsItsText)
{
    textbox *b = new textbox;
    boxes.push_back(b);
    b->Font("6x13");
    // ReadOnly is set before the text is appended and the box placed, the same order the other
    // hand-built boxes use.
    b->ReadOnly();
    b->AppendText("read only\ntext");
    place(b, 10, 10, 260, 160);
    focus(b);
    b->CursorTo(4, 0);
    // Each of these keys would change the text in an editable box: typing, deleting, a line break
    // and Control+v.
    press({{XK_x, {}}, {XK_BackSpace, {}}, {XK_Delete, {}}, {XK_Return, {}}, {XK_v, {XK_Control_L}}});
    EXPECT_EQ(text(b), "read only\ntext");
    press({{XK_Down, {}}, {XK_Left, {}}});
    // Down from (4, 0) reaches the end of "text" at (4, 1), and Left moves to column 3.
    EXPECT_EQ(cursor(b), std::make_pair(3, 1));

    b->CursorTo(0, 0);
    b->MarkTo(4, 0);
    // ReplaceMarkedText called from code still changes a read-only box. Only typed keys are
    // refused.
    b->ReplaceMarkedText("READ");
    EXPECT_EQ(text(b), "READ only\ntext");
    press({{XK_y, {}}});
    EXPECT_EQ(text(b), "READ only\ntext") << "still read-only afterwards";
}

TEST_F(TextboxTest, TheViewFollowsTheCursor)
{
    std::string lines;
    for (int i = 0; i < 100; ++i)
        lines += "line " + std::to_string(i) + "\n";
    textbox *b = make(lines.c_str());
    focus(b);
    int rows = b->visible_rows();
    ASSERT_GT(rows, 2);
    // As many Down presses as there are visible rows bring the cursor to line rows, one below the
    // last visible line, so the view scrolls by one line.
    std::vector<Key> downs(static_cast<size_t>(rows), Key{XK_Down, {}});
    press(downs);
    EXPECT_EQ(cursor(b).second, rows);
    EXPECT_EQ(b->TopLine(), 1) << "one line scrolled to keep the cursor in view";
    press({{XK_Next, {}}});
    EXPECT_EQ(cursor(b).second, 2 * rows);
    EXPECT_EQ(b->TopLine(), rows + 1);
    press({{XK_Prior, {}}, {XK_Prior, {}}, {XK_Prior, {}}});
    EXPECT_EQ(cursor(b).second, 0);
    EXPECT_EQ(b->TopLine(), 0);
    // A top line past the end is clamped, and the scroll bar must show the same clamped position.
    b->TopLine(1000);
    EXPECT_EQ(b->TopLine(), priv(b)->vscroller.Position()) << "top line and scroll bar agree";
}

TEST_F(TextboxTest, AlwaysShowLastKeepsTheLastLineInView)
{
    textbox *b = new textbox;
    boxes.push_back(b);
    b->Font("6x13");
    // AlwaysShowLast is set before the box is placed and gets text.
    b->AlwaysShowLast();
    place(b, 10, 10, 260, 160);
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "log " + std::to_string(i) + "\n";
    b->AppendText(lines.c_str());
    EXPECT_EQ(cursor(b), std::make_pair(0, 40));
    EXPECT_EQ(b->TopLine(), 40 - b->visible_rows() + 1);
    b->InsertText("first\n", 0, 0);
    EXPECT_EQ(cursor(b), std::make_pair(0, 41));
    EXPECT_EQ(b->TopLine(), 41 - b->visible_rows() + 1);

    textbox *plain = make(lines.c_str(), true, 280, 10);
    EXPECT_EQ(cursor(plain), std::make_pair(0, 0));
    EXPECT_EQ(plain->TopLine(), 0) << "without the option the view stays";
    plain->ShowLine(30);
    EXPECT_EQ(plain->TopLine(), 30 - plain->visible_rows());
}

/* ---- mouse and selection ---- */

TEST_F(TextboxTest, AClickPlacesTheCursorAndADragMarks)
{
    textbox *b = make("first line\nsecond line\nthird");
    pointAtCell(b, 3, 1);
    // The first click both gives the box the focus and places the cursor. keyactive then names
    // this box.
    kt_test::click(d, 1);
    kt_test::drain();
    EXPECT_EQ(cursor(b), std::make_pair(3, 1));
    EXPECT_EQ(keyactive, b) << "the click gave the box the focus";

    pointAtCell(b, 20, 0);
    kt_test::click(d, 1);
    kt_test::drain();
    // Column 20 lies past "first line", which is 10 bytes long, so the cursor goes to that line's
    // end.
    EXPECT_EQ(cursor(b), std::make_pair(10, 0)) << "a click past a line's end gives its end";

    pointAtCell(b, 6, 0);
    // Press at (6, 0), move to (2, 2) and release: the mark runs from "line" on the first line to
    // "th" on the third.
    kt_test::pressButton(d, 1);
    kt_test::drain();
    pointAtCell(b, 2, 2);
    kt_test::drain();
    kt_test::releaseButton(d, 1);
    kt_test::drain();
    EXPECT_EQ(marked(b), "line\nsecond line\nth");
    EXPECT_EQ(primaryOwner(), b->gg_win());
    EXPECT_EQ(readPrimaryWithXclip(), "line\nsecond line\nth");
}

TEST_F(TextboxTest, ADoubleClickMarksTheWordThenTheLine)
{
    textbox *b = make("alpha beta, gamma\nx;y");
    focus(b);
    pointAtCell(b, 7, 0);
    // The first double-click marks the word under the pointer, "beta", stopping at the space and
    // the comma. A second double-click marks the whole line without its line feed.
    kt_test::doubleClick(d, 1);
    kt_test::drain();
    EXPECT_EQ(marked(b), "beta");
    kt_test::doubleClick(d, 1);
    kt_test::drain();
    EXPECT_EQ(marked(b), "alpha beta, gamma");

    pointAtCell(b, 1, 1);
    kt_test::doubleClick(d, 1);
    kt_test::drain();
    // The semicolon is neither a letter nor a digit, so the word around it is the semicolon alone.
    EXPECT_EQ(marked(b), ";") << "a byte that is not alphanumeric alone";
}

TEST_F(TextboxTest, DraggingBelowTheBodyScrollsWhileTheButtonIsHeld)
{
    std::string lines;
    for (int i = 0; i < 60; ++i)
        lines += "row " + std::to_string(i) + "\n";
    textbox *b = make(lines.c_str());
    pointAtCell(b, 0, 0);
    kt_test::pressButton(d, 1);
    kt_test::drain();
    int x, y;
    // Three rows below the visible body, with button 1 held, the view must scroll on timer ticks
    // alone, without further pointer motion.
    cellPoint(b, 2, b->visible_rows() + 3, x, y);
    kt_test::movePointer(d, x, y);
    kt_test::drain();
    // Up to 200 ticks for the top line to reach 5. ticksUntil returns a negative value if it never
    // does.
    EXPECT_GE(kt_test::ticksUntil([&] { return b->TopLine() >= 5; }, 200), 0);
    kt_test::releaseButton(d, 1);
    kt_test::drain();
    int top = b->TopLine();
    // After scrolling, the cursor follows the pointer past the bottom row of the scrolled view.
    EXPECT_GT(cursor(b).second, top + b->visible_rows() - 1 - 1);
    // Each scrolled line holds at least "row N" and its line feed, 6 bytes, so five lines give at
    // least 30 marked bytes.
    EXPECT_GE(b->MarkedTextSize(), 5 * 6) << "the mark grew with the view";
    // With the button released, further ticks must leave the view where it is.
    kt_test::ticks(3);
    EXPECT_EQ(b->TopLine(), top) << "scrolling stops with the release";
}

TEST_F(TextboxTest, TheMiddleButtonPastesThePrimarySelectionAtTheClick)
{
    textbox *a = make("source words");
    textbox *b = make("target", true, 280, 10, 260, 160);
    a->CursorTo(7, 0);
    // Marking from code also makes a the PRIMARY owner, which the ASSERT requires before the
    // middle click.
    a->MarkTo(12, 0);
    ASSERT_EQ(primaryOwner(), a->gg_win());
    pointAtCell(b, 3, 0);
    kt_test::click(d, 2);
    // The paste is a selection round trip between two windows of this process, so the loop has to
    // serve it until b's text changes.
    ASSERT_TRUE(kt_test::serveUntil([&] { return text(b) != "target"; }));
    // "words" (columns 7 to 12 of a) is inserted at column 3 of "target".
    EXPECT_EQ(text(b), "tarwordsget");

    // From another client.
    std::string command = std::string("printf 'from\\tclip\\r\\n' | DISPLAY=") + kt_test::displayName() +
                          " xclip -i -selection primary -loops 1 2>/dev/null &";
    ASSERT_EQ(system(command.c_str()), 0);
    // Waits until xclip has taken PRIMARY from a, so the middle click reads xclip's text rather
    // than a's own mark.
    ASSERT_TRUE(kt_test::waitUntil([&] {
        Window o = primaryOwner();
        return o != None && o != a->gg_win();
    }));
    pointAtCell(a, 0, 0);
    kt_test::click(d, 2);
    ASSERT_TRUE(kt_test::serveUntil([&] { return text(a) != "source words"; }));
    // "from" ends at column 4, so the tab fills to 8 with 4 spaces. CR LF becomes one line feed,
    // leaving the cursor at (0, 1) in front of the old text.
    EXPECT_EQ(text(a), "from    clip\nsource words");
    EXPECT_EQ(cursor(a), std::make_pair(0, 1));
}

// A paste of 16 MB from another client: the box takes it whole, in one
// insertion (its value link hears of it once), and no cut is reported.  The
// size is under test: the read gets a time bound that never runs out, as a
// loaded machine may spend longer than the default on the round trips.
TEST_F(TextboxTest, ASixteenMegabytePasteArrivesWholeInOneInsertion)
{
    // A message handler that counts every Msg call from the box, so the test can check that the
    // paste was one insertion rather than many.
    struct CountingLink : public message {
        void Msg(gadget *, int) override { ++count; }
        int count = 0;
    } link;
#ifdef __SANITIZE_ADDRESS__
    // Every byte costs the sanitised build many times over: a quarter of
    // the size, still far beyond one answer of the owner, shows the same.
    const size_t size = 4 * 1024 * 1024;
#else
    const size_t size = 16 * 1024 * 1024;
#endif
    const Stream letters = {"STRING", "abcdefghijklmnopqrstuvwxyz"};
    textbox *b = make("");
    b->MessageHandler(&link);
    // The owner serves size bytes drawn from the letters stream. The same stream's bytes(0, size)
    // later gives the expected text.
    GrowingOwner owner(letters, size, size);
    ASSERT_TRUE(owner.owning);
    // The raised limit is set back before any assertion below can return early, so a failure does
    // not leave it for later tests.
    kt_internal::selectionReadLimits(0, INT_MAX);
    // Everything written to stderr during the read is captured, and it must stay empty: no message
    // about a cut-off selection.
    kt_test::StderrCapture err;
    b->ClipRequest();
    const bool ended = kt_test::waitUntil(
        [&] {
            // Ticks are driven by hand inside the wait so that selection reads continue while the
            // test polls.
            gadget::TickEvent(nullptr);
            // The read counts as finished once text has arrived and no selection read is left to
            // continue.
            return b->TextSize() > 0 && !kt_internal::continueSelectionReads();
        },
        kt_test::kLongWaitMs);
    const std::string report = err.text();
    kt_internal::selectionReadLimits(0, -1);
    b->MessageHandler(nullptr);
    ASSERT_TRUE(ended);
    EXPECT_EQ(static_cast<size_t>(b->TextSize()), size);
    // EXPECT_TRUE keeps a failure from printing both multi-megabyte strings.
    EXPECT_TRUE(text(b) == letters.bytes(0, size));
    EXPECT_EQ(link.count, 1);
    EXPECT_EQ(report, "");
}

/* ---- the Edit menu ---- */

namespace {

// The menu's lines by entry: "Edit" for the headline, "-" for a ruler,
// the entry's name by identifier with "(locked)" behind a locked one.
std::string describe(popup *menu)
{
    // Indexed by entry identifier. An identifier outside 1 to 5 maps to "?", which makes an
    // unknown entry visible in the described string.
    static const char *const names[] = {"?", "Cut", "Copy", "Paste", "Select all", "Clear"};
    std::string s;
    ppopup *p = ppopup::of(menu);
    // Menu items are counted from 1 to Count, the same way the menu tests below look them up.
    for (int i = 1; i <= p->items.Count(); ++i) {
        zeilen *z = kt_internal::itemAt(p->items, i);
        if (z->isSeparator())
            s += "-";
        else if (z->isHeadline())
            s += "Edit";
        else
            s += names[z->id >= 1 && z->id <= 5 ? z->id : 0];
        // Only entries with a nonzero identifier can show "(locked)", so the headline and rulers
        // never do.
        if (z->id && (z->kind & zeilen::LOCKED))
            s += "(locked)";
        s += "|";
    }
    return s;
}

}  // namespace

TEST_F(TextboxTest, TheEditMenuOffersWhatTheBoxAndItsMarkAllow)
{
    textbox *b = make("some text");
    popup *menu = &priv(b)->menu;
    // Without a mark, Cut and Copy are locked and Paste stays open.
    EXPECT_EQ(describe(menu), "Edit|Cut(locked)|Copy(locked)|Paste|-|Select all|-|Clear|");
    b->MarkTo(4, 0);
    EXPECT_EQ(describe(menu), "Edit|Cut|Copy|Paste|-|Select all|-|Clear|");
    b->CursorTo(0, 0);
    // A mark of zero length, with cursor and mark at the same place, locks Cut and Copy again.
    b->MarkTo(0, 0);
    EXPECT_EQ(describe(menu), "Edit|Cut(locked)|Copy(locked)|Paste|-|Select all|-|Clear|");

    textbox *r = new textbox;
    boxes.push_back(r);
    r->Font("6x13");
    r->ReadOnly();
    place(r, 280, 10, 260, 160);
    // A read-only box offers neither Cut, Paste nor Clear, and its Copy is locked while nothing is
    // marked.
    EXPECT_EQ(describe(&priv(r)->menu), "Edit|Copy(locked)|-|Select all|");
}

TEST_F(TextboxTest, SelectAllThenCutFromTheMenuEmptiesTheBoxAndKeepsTheText)
{
    textbox *b = make("all of\nthis");
    popup *menu = &priv(b)->menu;
    // Opens the menu with button 3 over the text and waits until it is open. It then finds the
    // entry with this identifier, clicks the middle of its line on the root window, and waits
    // until the menu has closed.
    auto choose = [&](int id) {
        pointAtCell(b, 2, 0);
        kt_test::pressButton(d, 3);
        ASSERT_TRUE(kt_test::serveUntil([&] { return menu->PopupOpen() != 0; }));
        kt_test::releaseButton(d, 3);
        kt_test::drain();
        ppopup *pp = ppopup::of(menu);
        zeilen *item = nullptr;
        for (int i = 1; i <= pp->items.Count(); ++i)
            if (kt_internal::itemAt(pp->items, i)->id == id)
                item = kt_internal::itemAt(pp->items, i);
        ASSERT_NE(item, nullptr);
        kt_test::Box box = kt_test::rootBox(d, pp->mainwindow.window());
        // 30 pixels in from the menu's left edge and half a line down from the entry's top, inside
        // the entry's line.
        kt_test::movePointer(d, box.x + 30, box.y + item->y + item->lineheight / 2);
        kt_test::drain();
        kt_test::click(d, 1);
        ASSERT_TRUE(kt_test::serveUntil([&] { return menu->PopupOpen() == 0; }));
    };
    choose(ptextbox::kSelectAll);
    EXPECT_EQ(marked(b), "all of\nthis");
    EXPECT_EQ(primaryOwner(), b->gg_win());
    choose(ptextbox::kCut);
    EXPECT_EQ(text(b), "");
    // The box keeps owning PRIMARY after the cut, so xclip still reads the removed text.
    EXPECT_EQ(readPrimaryWithXclip(), "all of\nthis") << "the cut text stays the PRIMARY selection";
    choose(ptextbox::kPaste);
    // Paste asks for PRIMARY, which this box owns, so the loop must serve that request before the
    // text comes back.
    ASSERT_TRUE(kt_test::serveUntil([&] { return text(b) != ""; }));
    EXPECT_EQ(text(b), "all of\nthis");
    choose(ptextbox::kClear);
    EXPECT_EQ(text(b), "");
    // Clear leaves one empty line, not zero lines.
    EXPECT_EQ(b->TotalLines(), 1);
}

/* ---- drawing ---- */

TEST_F(TextboxTest, MarkedBytesAreDrawnOnTheMarkBackground)
{
    textbox *b = make("abcdef\nxy");
    b->CursorTo(2, 0);
    // The mark runs from (2, 0) to (1, 1): the rest of the first line, its line end, and "x" on
    // the second line.
    b->MarkTo(1, 1);
    kt_test::drain();
    ptextbox *p = priv(b);
    Window w = p->body.gg_win();
    // y0 and y1 lie near the bottom of the first and second rows, below the glyphs, so only the
    // background is sampled. Rows start at y 1.
    int y0 = 1 + p->ch - 2, y1 = 1 + p->ch + p->ch - 2;   // below the glyphs' baseline
    unsigned long body = kt_test::pixel(d, w, 0 * p->cw + 1, y0);
    unsigned long inside = kt_test::pixel(d, w, 3 * p->cw + 1, y0);
    // Column 20 is past "abcdef", but the mark continues through that line's end, so the
    // background there is the mark's.
    unsigned long pastLineEnd = kt_test::pixel(d, w, 20 * p->cw, y0);
    unsigned long secondRowInside = kt_test::pixel(d, w, 0 * p->cw + 1, y1);
    // Column 5 on the second row lies after the mark's end at column 1, so it shows the body
    // background.
    unsigned long secondRowAfter = kt_test::pixel(d, w, 5 * p->cw, y1);
    EXPECT_NE(body, inside);
    EXPECT_EQ(pastLineEnd, inside) << "the mark continues past the line's end";
    EXPECT_EQ(secondRowInside, inside);
    EXPECT_EQ(secondRowAfter, body);
}

TEST_F(TextboxTest, ScrollingByCopyDrawsWhatAFullRedrawDraws)
{
    std::string lines;
    for (int i = 0; i < 80; ++i)
        lines += std::string(static_cast<size_t>(i % 50), static_cast<char>('a' + i % 26)) + "\n";
    textbox *b = make(lines.c_str());
    b->CursorTo(10, 20);
    b->MarkTo(3, 24);
    ptextbox *p = priv(b);
    Window w = p->body.gg_win();
    int width = p->cols * p->cw, height = p->rows * p->ch;
    struct Step {
        int top, left;
    };
    // Short moves by one line, a jump of seven, a sideways move of 4 columns, a jump far down and
    // a return to the top. Each scrollTo may reuse drawn rows, and drawAll then draws everything
    // anew for comparison.
    const Step steps[] = {{3, 0}, {2, 0}, {9, 0}, {9, 4}, {40, 0}, {0, 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.top << "," << s.left);
        // The mark from (10, 20) to (3, 24) is drawn within the scrolled rows, so copied mark rows
        // are compared too.
        p->scrollTo(s.top, s.left);
        kt_test::drain();
        std::vector<unsigned long> scrolled = kt_test::pixels(d, w, 0, 1, width, height);
        p->drawAll();
        kt_test::drain();
        EXPECT_EQ(kt_test::pixels(d, w, 0, 1, width, height), scrolled);
    }
}

TEST_F(TextboxTest, EveryLineOfATextFarTallerThanAWindowCanBeShown)
{
    // 8,000 lines of 13 pixels: short ones, and two long ones whose ink
    // beyond column 10 tells them apart where they are drawn.
    const std::string longLine(30, 'M');
    std::string lines;
    for (int i = 0; i < 8000; ++i)
        lines += (i == 4000 || i == 7999 ? longLine : std::to_string(i)) + "\n";
    lines.pop_back();
    textbox *b = make(lines.c_str());
    ptextbox *p = priv(b);
    // X window coordinates are signed 16-bit values. The text is more than twice as tall as 32767
    // pixels, so the body cannot be one window as tall as the text.
    ASSERT_GT(8000 * p->ch, 2 * 32767);
    const Window w = p->body.gg_win();
    for (int line : {7999, 4000}) {
        SCOPED_TRACE(line);
        b->CursorTo(0, line);
        kt_test::drain();
        const int row = line - p->top;
        ASSERT_GE(row, 0);
        ASSERT_LT(row, p->rows);
        // A band 10 columns wide, starting at column 10, over all visible rows. Only the long
        // line's row should hold anything other than one color.
        std::vector<unsigned long> right = kt_test::pixels(d, w, 10 * p->cw, 1, 10 * p->cw, p->rows * p->ch);
        for (int r = 0; r < p->rows; ++r) {
            // Each row is ch rows of 10 * cw pixels in the band. A row counts as drawn when not
            // every pixel equals its first one.
            const auto from = right.begin() + r * p->ch * 10 * p->cw, to = from + p->ch * 10 * p->cw;
            EXPECT_EQ(std::count(from, to, *from) != to - from, r == row) << "row " << r;
        }
    }
}

TEST_F(TextboxTest, ShrinkingTheTextLeavesNoRowOfTheOldText)
{
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "old line " + std::to_string(i) + "\n";
    std::vector<Key> typed;
    for (int i = 0; i < 30; ++i) {
        typed.push_back({XK_t, {}});
        typed.push_back({XK_Return, {}});
    }
    struct Case {
        const char *name;
        // Every case starts with more lines below the top line than the box has rows, as the
        // ASSERT below checks, so each row held old text before the shrink.
        std::function<textbox *()> show;       // a box whose rows all show text
        std::function<void(textbox *)> shrink;
        const char *left;                      // the text afterwards
    };
    auto shown = [&] { return make(many.c_str()); };
    const Case cases[] = {
        {"replaced after appending", shown, [](textbox *b) { b->ReplaceText("x"); }, "x"},
        {"replaced after typing",
         [&] {
             textbox *b = make("");
             focus(b);
             press(typed);
             return b;
         },
         [](textbox *b) { b->ReplaceText("x"); }, "x"},
        {"replaced while scrolled down",
         [&] {
             textbox *b = shown();
             b->TopLine(20);
             return b;
         },
         [](textbox *b) { b->ReplaceText("x\ny"); }, "x\ny"},
        {"replaced in a box that always shows the last line",
         [&] {
             textbox *b = make(nullptr, false);
             b->AlwaysShowLast();
             b->AppendText(many.c_str());
             // place returns the box, so the lambda can hand it back after AlwaysShowLast and
             // AppendText ran before placing.
             return place(b, 10, 10, 260, 160);
         },
         [](textbox *b) { b->ReplaceText("x"); }, "x"},
        {"replaced by nothing", shown, [](textbox *b) { b->ReplaceText(nullptr); }, ""},
        {"cleared from the Edit menu", shown, [](textbox *b) { priv(b)->chooseEntry(ptextbox::kClear); }, ""},
        {"all lines but the first marked and deleted", shown,
         [](textbox *b) {
             b->CursorTo(1, 0);
             b->MarkTo(INT_MAX, INT_MAX);
             b->ReplaceMarkedText("");
         },
         "o"},
        {"a wrapping box replaced", [&] { return make<autotextbox>(many.c_str()); },
         [](textbox *b) { static_cast<autotextbox *>(b)->ReplaceText("x"); }, "x"},
        {"an HTML box replaced", [&] { return make<htmltextbox>(many.c_str()); },
         [](textbox *b) { static_cast<htmltextbox *>(b)->ReplaceText("x"); }, "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        textbox *b = c.show();
        kt_test::drain();
        ptextbox *p = priv(b);
        ASSERT_GT(p->rows, 3);
        ASSERT_GE(b->TotalLines() - b->TopLine(), p->rows);
        c.shrink(b);
        kt_test::drain();
        ASSERT_EQ(text(b), c.left);
        // Every row is the body's background right of its line's text and
        // of the cursor, which stands at most at the end of that text.
        Window w = p->body.gg_win();
        // One pixel more than the text columns, matching the one-pixel offset the rows are drawn
        // at.
        int width = p->cols * p->cw + 1;
        for (int r = 0; r < p->rows; ++r) {
            // A negative start means the row has no line, so the band checked begins at x 0.
            int start = p->lineStart(p->top + r);
            // The check starts right of the line's text. The cursor stands at most at the end of
            // that text, so this band has neither glyphs nor cursor.
            int x = (start < 0 ? 0 : p->lineLength(start)) * p->cw + 1;
            std::vector<unsigned long> band = kt_test::pixels(d, w, x, r * p->ch + 1, width - x, p->ch);
            EXPECT_EQ(std::count(band.begin(), band.end(), p->bodybackground), static_cast<long>(band.size()))
                << "row " << r;
        }
        b->Free();
    }
}

namespace {

// The pixels of the cursor's line, top to bottom: whether each differs
// from the middle of the cell, where only the background shows (the cell
// holds a space).
std::vector<bool> cursorLine(Display *d, textbox *b)
{
    ptextbox *p = ptextbox::of(b);
    // The cursor's cell in window pixels: (ccol - left) cells across and (cline - top) rows down.
    int x = (p->ccol - p->left) * p->cw, y = (p->cline - p->top) * p->ch;
    // The cell holds a space, so its middle shows only the background. Any differing pixel in the
    // cell's first column is the cursor.
    unsigned long background = kt_test::pixel(d, p->body.gg_win(), x + p->cw / 2, y + p->ch / 2);
    std::vector<bool> on;
    for (unsigned long c : kt_test::pixels(d, p->body.gg_win(), x, y + 1, 1, p->ch))
        on.push_back(c != background);
    return on;
}

// The number of true entries, which is the number of cursor pixels drawn in the column.
int count(const std::vector<bool> &v) { return static_cast<int>(std::count(v.begin(), v.end(), true)); }

}  // namespace

TEST_F(TextboxTest, TheFocusedCursorBlinksTheOthersDoNot)
{
    // Spaces under the cursor: only the cursor draws there.
    textbox *b = make("    ");
    textbox *r = new textbox;
    boxes.push_back(r);
    r->Font("6x13");
    r->ReadOnly();
    r->AppendText("    ");
    place(r, 280, 10, 260, 160);

    kt_test::drain();
    int ch = priv(b)->ch;
    std::vector<bool> dotted = cursorLine(d, b);
    EXPECT_GT(count(dotted), 0);
    EXPECT_LT(count(dotted), ch) << "without the focus the cursor is dotted";
    // The dotted cursor has one pixel on, then one off, so no two neighbouring pixels are both
    // set.
    for (size_t i = 0; i + 1 < dotted.size(); ++i)
        EXPECT_FALSE(dotted[i] && dotted[i + 1]) << "one pixel on, then off";

    focus(b);
    // With the focus every pixel of the column is set. Within 20 ticks it must blink to none, then
    // back to all.
    EXPECT_EQ(count(cursorLine(d, b)), ch) << "with the focus it is solid";
    EXPECT_GE(kt_test::ticksUntil([&] { return count(cursorLine(d, b)) == 0; }, 20), 0) << "and blinks off";
    EXPECT_GE(kt_test::ticksUntil([&] { return count(cursorLine(d, b)) == ch; }, 20), 0) << "and on again";

    focus(r);
    // After 12 ticks a blinking cursor would have been off at some point, but the read-only box's
    // cursor must still be fully drawn.
    kt_test::ticks(12);
    EXPECT_EQ(count(cursorLine(d, r)), ch) << "a read-only box's cursor stays visible";
}

TEST_F(TextboxTest, TheScrollBarsMoveTheViewAndALockedBoxStillScrolls)
{
    std::string lines;
    for (int i = 0; i < 50; ++i)
        lines += "line " + std::to_string(i) + "\n";
    textbox *b = new textbox;
    boxes.push_back(b);
    b->Font("6x13");
    b->ReadOnly();
    b->AppendText(lines.c_str());
    place(b, 10, 10, 260, 160);
    ptextbox *p = priv(b);

    // The lower arrow of the vertical bar.
    int x, y;
    GetPositionOnRoot(d, p->vscroller.gg_win(), x, y);
    // 4 pixels above the bar's bottom edge, in the middle of its width: the lower arrow.
    kt_test::movePointer(d, x + p->vscroller.gg_width() / 2, y + p->vscroller.gg_height() - 4);
    kt_test::click(d, 1);
    ASSERT_TRUE(kt_test::serveUntil([&] { return b->TopLine() > 0; }));
    EXPECT_EQ(b->TopLine(), p->vscroller.Position());
    // A read-only box moves its cursor with the view, so the cursor's line equals the new top
    // line.
    EXPECT_EQ(cursor(b).second, b->TopLine()) << "a read-only box's cursor follows the view";

    Window body = p->body.gg_win();
    // Column 20 on the second row is past "line N", so the area shows only the body background
    // before locking.
    int emptyX = 20 * p->cw, emptyY = p->ch;
    std::vector<unsigned long> before = kt_test::pixels(d, body, emptyX, emptyY, 16, 8);
    b->Lock();
    kt_test::drain();
    EXPECT_NE(kt_test::pixels(d, body, emptyX, emptyY, 16, 8), before) << "the locked look covers the body";
    // While locked, TopLine still scrolls, and the drawing keeps the locked look.
    b->TopLine(20);
    kt_test::drain();
    EXPECT_EQ(b->TopLine(), 20);
    EXPECT_NE(kt_test::pixels(d, body, emptyX, emptyY, 16, 8), before) << "and stays after scrolling";
    b->Unlock();
    kt_test::drain();
    // Unlocking gives back exactly the pixels from before the lock.
    EXPECT_EQ(kt_test::pixels(d, body, emptyX, emptyY, 16, 8), before);
}
