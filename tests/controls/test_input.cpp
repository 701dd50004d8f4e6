/* The one-line text entry on the private server: typing and editing keys,
 * the Shift marking rule, limits and modes, Return and shortcuts, drawing,
 * the PRIMARY selection between two inputs and by mouse, and the keys of a
 * locked input. */
#include "../gadget/gadget_fixture.h"

#include "controls/input_p.h"

#include <ketrel/button.h>
#include <ketrel/input.h>
#include <ketrel/key.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/message.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the value-link notifications of the gadgets it is linked with.
class CountingLink : public message {
public:
    // Each notification adds one, whatever gadget or value comes with it; tests read either count
    // > 0 or an exact count.
    void Msg(gadget *, int) override { ++count; }
    int count = 0;
};

// One key press for kt_test::type: sym is pressed and released while every keysym in held is kept
// down, so {XK_x, {XK_Alt_L}} is Alt+x and {XK_x, {}} a plain x.
struct Key {
    KeySym sym;
    std::vector<KeySym> held;   // modifier keys held around it
};

// An input in the fixed font, measured, not yet placed.
input *newInput(const char *name, const char *label)
{
    // The caller owns the returned input. GSetLimits runs after Font so the limits are measured in
    // the fixed 6x13 font. A null label leaves the text unset and gives an input with no label.
    input *in = new input;
    in->Name(name);
    if (label)
        in->Text(label);
    in->Font("6x13");
    in->GSetLimits();
    return in;
}

// Reads the text through Input into a 256-byte buffer, so only a text shorter than that comes back
// whole; Input bounds the copy by the size it is given.
std::string textOf(input *in)
{
    char buffer[256];
    in->Input(buffer, sizeof buffer);
    return buffer;
}

// The window of the input's inner field, which shows the text.
Window fieldOf(Display *d, input *in)
{
    // The field is taken to be the first child window of the gadget's window; a gadget with no
    // child windows gives 0.
    std::vector<Window> children = kt_test::children(d, in->gg_win());
    return children.empty() ? 0 : children[0];
}

class InputTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        // Every test of this fixture runs with defaults.inputmode at 2; the old value is put back
        // in TearDown so other suites keep their own mode.
        savedMode = defaults.inputmode;
        defaults.inputmode = 2;
    }
    void TearDown() override
    {
        defaults.inputmode = savedMode;
        GadgetTest::TearDown();
    }
    input *make(const char *name, const char *label = "Name:", int y = 20, int w = 200)
    {
        input *in = newInput(name, label);
        // Each input goes at x 10 with its minimum height, so y only keeps several inputs in one
        // window apart; the caller owns the result.
        return place(in, 10, y, w, in->gg_minheight());
    }
    void focus(input *in)
    {
        // The window must select KeyPressMask and hold the server's focus before ActivateKey, so
        // that the keys typed later are delivered to it; each step is drained so the focus change
        // is handled before the next one.
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        kt_test::drain();
        in->ActivateKey();
        kt_test::drain();
    }
    std::vector<int> press(const Key &k)
    {
        // Returns what kt_test::drain gives back, which the tests compare with the IDs of gadgets
        // reported while the events were handled, e.g. {7} for Return in an input with ID 7.
        kt_test::type(d, k.sym, k.held);
        return kt_test::drain();
    }
    void type(const std::vector<Key> &keys)
    {
        for (const Key &k : keys)
            press(k);
    }
    // Same reading as textOf, kept as a member so the tests can write text(in).
    static std::string text(input *in) { return textOf(in); }
    static std::string marked(input *in)
    {
        // Like text(), bounded by the same 256-byte buffer.
        char buffer[256];
        in->MarkedText(buffer, sizeof buffer);
        return buffer;
    }
    Window field(input *in) { return fieldOf(d, in); }
    // Moves the pointer to x (field coordinates) in the middle of the field.
    void pointInField(input *in, int x)
    {
        int rx, ry;
        Window child;
        // The pointer goes to x in the field's own coordinates at half its height; the point is
        // translated to root coordinates because movePointer takes those.
        Window f = field(in);
        XWindowAttributes a;
        XGetWindowAttributes(d, f, &a);
        XTranslateCoordinates(d, f, DefaultRootWindow(d), x, a.height / 2, &rx, &ry, &child);
        kt_test::movePointer(d, rx, ry);
    }
    XImage *fieldImage(input *in)
    {
        // XSync first, so the drawing the input asked for has reached the server before the window
        // is read. The caller destroys the image, which may be null.
        XSync(d, False);
        Window f = field(in);
        XWindowAttributes a;
        XGetWindowAttributes(d, f, &a);
        return XGetImage(d, f, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                         ZPixmap);
    }
    bool sameField(input *a, input *b)
    {
        // Any failed image or any difference in size gives false; otherwise each pixel of both
        // fields is compared until the first that differs.
        XImage *x = fieldImage(a), *y = fieldImage(b);
        bool same = x && y && x->width == y->width && x->height == y->height;
        for (int j = 0; same && j < x->height; ++j)
            for (int i = 0; same && i < x->width; ++i)
                same = XGetPixel(x, i, j) == XGetPixel(y, i, j);
        if (x)
            XDestroyImage(x);
        if (y)
            XDestroyImage(y);
        return same;
    }
    Window primaryOwner() { return XGetSelectionOwner(d, XA_PRIMARY); }
    // Width of "m"; in the fixed 6x13 font every character has this width, so tests divide field
    // widths by it and multiply character counts with it.
    int charWidth(input *in) { return XTextWidth(in->gg_font(), "m", 1); }

    // The inputmode found at SetUp, restored in TearDown.
    int savedMode = 0;
};

}  // namespace

TEST_F(InputTest, KeysEditTheTextAndOnlyTextChangesNotifyTheValueLink)
{
    struct Case {
        const char *name;
        const char *start;
        int cursor;
        std::vector<Key> keys;
        const char *text;
        int cursorAfter;
        bool notified;
    };
    // Each case starts from a fresh input with start as its text and cursor as the cursor.
    // cursorAfter is where the keys leave the cursor; notified is whether the value link had at
    // least one message. Control+d removes the character before the cursor, like BackSpace, and
    // Control+u empties the text without notifying.
    const std::vector<Case> cases = {
        {"a character is inserted at the cursor", "ac", 1, {{XK_b, {}}}, "abc", 2, true},
        {"Latin-1 and punctuation are typed", "", 0, {{XK_exclam, {XK_Shift_L}}, {XK_space, {}}}, "! ", 2, true},
        {"BackSpace on one character", "a", 1, {{XK_BackSpace, {}}}, "", 0, true},
        {"BackSpace at the start rings and keeps the text", "ab", 0, {{XK_BackSpace, {}}}, "ab", 0, false},
        {"Delete removes the character at the cursor", "abc", 1, {{XK_Delete, {}}}, "ac", 1, true},
        {"Delete at the end rings and keeps the text", "ab", 2, {{XK_Delete, {}}}, "ab", 2, false},
        {"Control+d deletes the character before the cursor", "abc", 2, {{XK_d, {XK_Control_L}}}, "ac", 1, true},
        {"Control+u empties without notifying", "abc", 2, {{XK_u, {XK_Control_L}}}, "", 0, false},
        {"Home, then typing", "bc", 2, {{XK_Home, {}}, {XK_a, {}}}, "abc", 1, true},
        {"Control+a and Control+e", "abc", 1, {{XK_a, {XK_Control_L}}, {XK_e, {XK_Control_L}}}, "abc", 3, false},
        {"Left stops at 0, Right at the end", "ab", 1,
         {{XK_Left, {}}, {XK_Left, {}}, {XK_Right, {}}, {XK_Right, {}}, {XK_Right, {}}}, "ab", 2, false},
        {"Control+b and Control+f", "abc", 1, {{XK_f, {XK_Control_L}}, {XK_f, {XK_Control_L}}, {XK_b, {XK_Control_L}}},
         "abc", 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<input> in(make("name"));
        CountingLink link;
        // The link is set before Default and Cursor, so the cases with notified false also show
        // that neither of those calls notifies.
        in->MessageHandler(&link);
        in->Default(c.start);
        in->Cursor(c.cursor);
        // The keys only reach the input once it has been given the focus.
        focus(in.get());
        type(c.keys);
        EXPECT_EQ(text(in.get()), c.text);
        EXPECT_EQ(in->Cursor(), c.cursorAfter);
        EXPECT_EQ(link.count > 0, c.notified);
        // The link is declared after the input, so it is destroyed first; unlinking here keeps the
        // input from holding a pointer to it after the iteration ends.
        in->MessageHandler(nullptr);
    }
}

TEST_F(InputTest, TheMaximumAndIntegerModeBoundWhatIsInserted)
{
    std::unique_ptr<input> in(make("short"));
    // MaxChars returns the maximum now in force.
    EXPECT_EQ(in->MaxChars(3), 3);
    in->Default("abcdef");
    EXPECT_EQ(text(in.get()), "abc") << "Default copies at most the maximum";
    focus(in.get());
    press({XK_d, {}});
    EXPECT_EQ(text(in.get()), "abc") << "a fourth character does not fit";
    in->Cursor(1);
    // The mark runs from the cursor at 1 to 2, covering "b".
    in->MarkTo(2);
    press({XK_x, {}});
    EXPECT_EQ(text(in.get()), "axc") << "a typed character replaces the mark";

    std::unique_ptr<input> number(make("number", "Count:", 60));
    // In integer mode only digits go in: the a and the minus of the keys below are dropped,
    // leaving "12".
    number->IntegerMode();
    focus(number.get());
    type({{XK_1, {}}, {XK_a, {}}, {XK_minus, {}}, {XK_2, {}}});
    EXPECT_EQ(text(number.get()), "12");
}

// Received text goes in as if typed, chunk by chunk: bytes below 32 and,
// in integer mode, all but digits are left out, the first byte that goes in
// replaces the mark, and what does not fit is dropped.
TEST_F(InputTest, ReceivedTextGoesInAsTypedUntilTheFieldIsFull)
{
    struct Case {
        const char *what;
        int maximum;
        bool integer;
        const char *start;
        int cursor, markTo;     // markTo < 0: no mark
        std::vector<std::string> chunks;
        const char *replacing;  // given to ReplaceMarkedText instead, when not null
        std::string text;
        int cursorAfter, markAfter;
    };
    // A worked case, "the mark gives way first": maximum 6, "abcde" with the mark from 1 to 3
    // covering "bc". The Q replaces the mark, giving "aQde"; R and S still fit, giving "aQRSde"
    // with the cursor at 4; T and U are dropped.
    const Case cases[] = {
        {"at the cursor", 10, false, "abcdef", 3, -1, {"XY"}, nullptr, "abcXYdef", 5, 0},
        {"as much as fits", 8, false, "abcdef", 3, -1, {"WX", "YZ"}, nullptr, "abcWXdef", 5, 0},
        {"a full field keeps its mark", 6, false, "abcdef", 1, 3, {"Q"}, nullptr, "abcdef", 3, 2},
        {"the mark gives way first", 6, false, "abcde", 1, 3, {"QRSTU"}, nullptr, "aQRSde", 4, 0},
        {"digits only", 10, true, "12", 2, -1, {"a3-4", "\n5x", "6"}, nullptr, "123456", 6, 0},
        {"no digit keeps the mark", 10, true, "1234", 0, 2, {"xx"}, nullptr, "1234", 2, 2},
        {"a digit replaces the mark", 10, true, "1234", 0, 2, {"x9"}, nullptr, "934", 1, 0},
        {"control bytes and NUL left out", 20, false, "", 0, -1, {std::string("a\0b\tc\x7f\xe4\x1f", 8)}, nullptr,
         "abc\x7f\xe4", 5, 0},
        {"replacing the mark", 10, false, "hello", 1, 4, {}, "a\tb", "habo", 3, 0},
        {"replacing, as much as fits", 5, false, "hello", 4, 1, {}, "WXYZ", "hWXYo", 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<input> in(make("paste", nullptr));
        in->MaxChars(c.maximum);
        if (c.integer)
            in->IntegerMode();
        in->Default(c.start);
        in->Cursor(c.cursor);
        if (c.markTo >= 0)
            in->MarkTo(c.markTo);
        for (const std::string &chunk : c.chunks) {
            // A copy is handed over so the case table's own string is never passed out as
            // writable; each chunk must be answered with GR_NOTIFY.
            std::string copy = chunk;
            EXPECT_EQ(in->GClipHandler(CLIP_TEXT, copy.data(), static_cast<int>(copy.size())), GR_NOTIFY);
        }
        if (c.replacing)
            in->ReplaceMarkedText(c.replacing);
        EXPECT_EQ(text(in.get()), c.text);
        EXPECT_EQ(in->Cursor(), c.cursorAfter);
        EXPECT_EQ(in->MarkSize(), c.markAfter);
    }
}

TEST_F(InputTest, ShrinkingTheMaximumKeepsCursorAndTextInside)
{
    std::unique_ptr<input> in(make("shrink"));
    in->Default("hello");
    in->Cursor(5);
    // Shrinking cuts the text to "he" and pulls the cursor back inside it.
    EXPECT_EQ(in->MaxChars(2), 2);
    EXPECT_EQ(text(in.get()), "he");
    EXPECT_LE(in->Cursor(), 2);
    focus(in.get());
    // The field is full at two characters, so the typed x is dropped.
    press({XK_x, {}});
    EXPECT_EQ(text(in.get()), "he");
    // A negative position puts the cursor at the end of the text.
    in->Cursor(-1);
    EXPECT_EQ(in->Cursor(), 2) << "a negative position means the end";
    // The refused value leaves the maximum at 2, which comes back.
    EXPECT_EQ(in->MaxChars(-4), 2) << "a negative maximum is refused";

    char small[3];
    in->MaxChars(10);
    in->Default("abcdefghij");
    // With room for three bytes, two characters and the closing NUL are copied.
    in->Input(small, sizeof small);
    EXPECT_STREQ(small, "ab") << "the sized copy is bounded";
}

TEST_F(InputTest, ShiftWithCursorKeysMarksAndOffersTheMark)
{
    std::unique_ptr<input> in(make("mark"));
    in->Default("abcdef");
    in->Cursor(2);
    focus(in.get());
    // From the cursor at 2, two Shift+Right mark "cd" (2 to 4), and the input takes the PRIMARY
    // selection with its own window.
    type({{XK_Right, {XK_Shift_L}}, {XK_Right, {XK_Shift_L}}});
    EXPECT_EQ(in->MarkSize(), 2);
    EXPECT_EQ(marked(in.get()), "cd");
    EXPECT_EQ(primaryOwner(), in->gg_win());
    // The mark is not extended backwards: it covers only this move, from the cursor's new place 3
    // to its old place 4.
    press({XK_Left, {XK_Shift_L}});
    EXPECT_EQ(in->MarkSize(), 1) << "a new mark from 3 to 4";
    EXPECT_EQ(marked(in.get()), "d");
    press({XK_Left, {}});
    EXPECT_EQ(in->MarkSize(), 0) << "a cursor key without Shift removes the mark";
    // The cursor is at 2 after the plain Left; Shift+End marks 2 to 6, "cdef", which BackSpace
    // then removes in one step.
    press({XK_End, {XK_Shift_L}});
    press({XK_BackSpace, {}});
    EXPECT_EQ(text(in.get()), "ab") << "BackSpace deletes the marked range";
}

TEST_F(InputTest, ReturnRunsTheWindowsBindingAndReportsTheInput)
{
    // Static, so the capture-free lambda, passed as a plain function, can reach it; reset in each
    // run since its value lasts between runs.
    static int hooked;
    hooked = 0;
    std::unique_ptr<input> in(make("name"));
    in->ID(7);
    // Binds Return in the window's key class to the hook, with 0 as the extra value handed to it.
    window->Keyclass()->SendHookTo(XK_Return, 0, [](XEvent *, unsigned long, char *, intptr_t) { ++hooked; }, 0);
    in->Default("abc");
    focus(in.get());
    press({XK_Left, {XK_Shift_L}});
    // Return both runs the window's binding once and reports the input's ID; it also removes the
    // mark and takes the keys from the input while leaving the text as it was.
    EXPECT_EQ(press({XK_Return, {}}), std::vector<int>{7});
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(in->MarkSize(), 0);
    EXPECT_NE(keyactive, static_cast<gadget *>(in.get()));
    EXPECT_EQ(text(in.get()), "abc");
}

TEST_F(InputTest, AltWithALetterReachesTheShortcutAndAPlainLetterIsTyped)
{
    std::unique_ptr<input> in(make("name"));
    std::unique_ptr<button> exit(new button);
    exit->Name("exit");
    // The underscore makes x the button's shortcut.
    exit->Text("E_xit");
    exit->Font("6x13");
    exit->GSetLimits();
    place(exit.get(), 10, 100, 80, 30);
    exit->ID(9);
    focus(in.get());
    // A plain x with an input holding the keys is typed into it and reports no ID.
    EXPECT_EQ(press({XK_x, {}}), std::vector<int>{});
    EXPECT_EQ(text(in.get()), "x");
    // With Alt held the same letter reaches the button's shortcut, which reports ID 9, and the
    // text stays "x".
    EXPECT_EQ(press({XK_x, {XK_Alt_L}}), std::vector<int>{9});
    EXPECT_EQ(text(in.get()), "x");
}

TEST_F(InputTest, LimitsModesAndThePointerShape)
{
    std::unique_ptr<input> in(make("name", "Name:"));
    XFontStruct *font = in->gg_font();
    int label = XTextWidth(font, "Name:", 5);
    // For a label L pixels wide the minimum width is 5 * (L / 5) + L + 12; in 6x13 "Name:" is 30
    // pixels, giving 30 + 30 + 12 = 72.
    EXPECT_EQ(in->gg_minwidth(), 5 * (label / 5) + label + 12);
    EXPECT_EQ(in->gg_minheight(), font->ascent + font->descent + 10);
    EXPECT_EQ(in->gg_maxheight(), in->gg_minheight());
    // Where the field begins after the label: 39 for the 30-pixel label.
    EXPECT_EQ(in->gg_before_x(), label + 9);
    EXPECT_EQ(in->gg_mode(), GM_COMPRESSEXPOSE | GM_SELECTION | GM_FOCUS);

    std::unique_ptr<input> bare(make("bare", nullptr, 60));
    // Without a label the width reserves five times the average of two M's plus the empty text's
    // textlength, and the field starts at 0.
    EXPECT_EQ(bare->gg_minwidth(),
              5 * (XTextWidth(font, "MM", 2) / 2) + bare->textlength(bare.get(), "", font) + 12);
    EXPECT_EQ(bare->gg_before_x(), 0);

    struct Case {
        int inputmode;
        bool always;
        bool click;
    };
    // In mode 1 every field waits for a click and in mode 2 none does, with or without AlwaysMode;
    // in mode 0 AlwaysMode alone makes a field wait for a click.
    for (Case c : std::vector<Case>{{0, true, true}, {0, false, false}, {1, false, true}, {2, true, false}}) {
        SCOPED_TRACE(c.inputmode);
        defaults.inputmode = c.inputmode;
        std::unique_ptr<input> m(new input);
        m->Font("6x13");
        if (c.always)
            m->AlwaysMode();
        m->GSetLimits();
        place(m.get(), 10, 100, 150, m->gg_minheight());
        // A pointer entering a mouse-mode field gives it the focus; a click-mode field waits for a click.
        pointInField(m.get(), 5);
        kt_test::drain();
        EXPECT_EQ(keyactive != nullptr, !c.click);
        // The pointer leaves the window so the next case's field sees a fresh entry, and whoever
        // holds the keys gives them up, so keyactive starts out null.
        kt_test::movePointer(d, 1000, 1000);
        kt_test::drain();
        if (keyactive)
            keyactive->DeactivateKey();
    }
}

TEST_F(InputTest, InvisibleTextShowsAsterisksAndIsNeverOffered)
{
    std::unique_ptr<input> secret(make("secret", nullptr));
    secret->InvisibleMode();
    std::unique_ptr<input> stars(make("stars", nullptr, 60));
    secret->Default("abcde");
    // A shown text of five asterisks is the picture an invisible text of five characters must
    // match.
    stars->Default("*****");
    secret->Cursor(0);
    stars->Cursor(0);
    XImage *a = fieldImage(secret.get());
    XImage *b = fieldImage(stars.get());
    ASSERT_TRUE(a && b);
    bool same = a->width == b->width && a->height == b->height;
    for (int y = 0; same && y < a->height; ++y)
        for (int x = 0; same && x < a->width; ++x)
            same = XGetPixel(a, x, y) == XGetPixel(b, x, y);
    XDestroyImage(a);
    XDestroyImage(b);
    EXPECT_TRUE(same);

    secret->Cursor(1);
    // In invisible mode MarkTo makes no mark and the input does not take the PRIMARY selection.
    secret->MarkTo(4);
    EXPECT_EQ(secret->MarkSize(), 0);
    EXPECT_NE(primaryOwner(), secret->gg_win());
    pointInField(secret.get(), 2);
    kt_test::drain();
    // A drag from x 2 to x 25 across the text, which marks nothing either.
    kt_test::pressButton(d, 1);
    pointInField(secret.get(), 25);
    kt_test::drain();
    kt_test::releaseButton(d, 1);
    kt_test::drain();
    EXPECT_EQ(secret->MarkSize(), 0) << "a drag marks nothing";
    EXPECT_NE(primaryOwner(), secret->gg_win());
    focus(secret.get());
    // The typed z goes in, so the text has six characters.
    press({XK_z, {}});
    EXPECT_EQ(text(secret.get()).size(), 6u) << "the cursor stayed within the text";
}

TEST_F(InputTest, DoubleClickMarksAllAndAnotherInputPastesIt)
{
    std::unique_ptr<input> from(make("from"));
    std::unique_ptr<input> to(make("to", "To:", 60));
    to->IntegerMode();
    from->Default("a1-2b3");
    // From x 5, inside the first character, the double click marks the whole text, all six
    // characters.
    pointInField(from.get(), 5);
    kt_test::drain();
    kt_test::doubleClick(d, 1);
    kt_test::drain();
    EXPECT_EQ(from->MarkSize(), 6);
    EXPECT_EQ(marked(from.get()), "a1-2b3");
    EXPECT_EQ(primaryOwner(), from->gg_win());

    focus(to.get());
    // Control+v in the integer-mode input asks for the selection; only the digits of "a1-2b3" go
    // in. serveUntil keeps handling events until the text reads "123".
    press({XK_v, {XK_Control_L}});
    EXPECT_TRUE(kt_test::serveUntil([&] { return text(to.get()) == "123"; }));
    EXPECT_EQ(from->MarkSize(), 6) << "reading the selection keeps it";

    // Another owner takes the selection: the mark goes.
    to->Cursor(0);
    // MarkTo makes the other input take the PRIMARY selection, and the first input drops its mark
    // when it loses the selection.
    to->MarkTo(2);
    EXPECT_TRUE(kt_test::serveUntil([&] { return from->MarkSize() == 0; }));
}

TEST_F(InputTest, MiddleClickPastesAtTheCursorNotAtThePointer)
{
    std::unique_ptr<input> from(make("from"));
    std::unique_ptr<input> to(make("to", "To:", 60));
    from->Default("xy");
    from->Cursor(0);
    // Marking "xy" hands the selection to from, which the paste below reads.
    from->MarkTo(2);
    ASSERT_EQ(primaryOwner(), from->gg_win());
    to->Default("abcdef");
    to->Cursor(1);
    // The pointer lies past the fourth character, but the paste goes in at the cursor at 1: "a" +
    // "xy" + "bcdef".
    pointInField(to.get(), 4 * charWidth(to.get()) + 2);
    kt_test::drain();
    kt_test::click(d, 2);
    EXPECT_TRUE(kt_test::serveUntil([&] { return text(to.get()) == "axybcdef"; })) << text(to.get());
}

TEST_F(InputTest, DraggingPastTheEdgeScrollsTheMarkUntilRelease)
{
    std::unique_ptr<input> in(make("long", nullptr, 20, 80));
    // Forty letters, a to z and then a to n, far wider than the 80-pixel field.
    std::string longText(40, 'a');
    for (size_t i = 0; i < longText.size(); ++i)
        longText[i] = static_cast<char>('a' + i % 26);
    in->Default(longText.c_str());
    in->Cursor(0);
    pointInField(in.get(), 2);
    kt_test::drain();
    kt_test::pressButton(d, 1);
    kt_test::drain();
    // The pointer goes to x 200, well past the field's right edge, while button 1 stays down.
    pointInField(in.get(), 200);
    kt_test::drain();
    // ticksUntil runs up to 40 ticks and gives -1 if the mark never reaches 20 characters; each
    // tick while the pointer is past the edge moves the mark on.
    EXPECT_NE(kt_test::ticksUntil([&] { return in->MarkSize() >= 20; }, 40), -1) << "ticks scroll the mark on";
    kt_test::releaseButton(d, 1);
    kt_test::drain();
    int atRelease = in->MarkSize();
    std::string offered = marked(in.get());
    // After the release further ticks leave the mark alone, and the selection offers exactly the
    // marked characters.
    kt_test::ticks(5);
    EXPECT_EQ(in->MarkSize(), atRelease);
    EXPECT_EQ(offered.size(), static_cast<size_t>(atRelease));
    EXPECT_EQ(primaryOwner(), in->gg_win());

    // A single click removes the mark (away from where the drag began: two
    // presses close in place and time are a double click, which marks all).
    pointInField(in.get(), 5 * charWidth(in.get()));
    kt_test::drain();
    kt_test::click(d, 1);
    kt_test::drain();
    EXPECT_EQ(in->MarkSize(), 0);
}

TEST_F(InputTest, ALockedFieldIsDrawnInTheBackgroundColour)
{
    std::unique_ptr<input> in(make("locked", nullptr));
    XImage *open = fieldImage(in.get());
    // Before the lock, a pixel near the right edge of the field shows the mark background colour,
    // which an open field is filled with.
    unsigned long openPixel = XGetPixel(open, open->width - 2, 2);
    XDestroyImage(open);
    in->Lock();
    kt_test::drain();
    // GExpose with no event redraws the field in its locked state before it is read.
    in->GExpose(nullptr);
    XImage *locked = fieldImage(in.get());
    bool background = false;
    // At least one of the last seven columns on row 2 must be drawn in the plain background
    // colour.
    for (int x = locked->width - 8; x < locked->width - 1; ++x)
        background |= XGetPixel(locked, x, 2) == in->col_background();
    XDestroyImage(locked);
    EXPECT_EQ(openPixel, in->col_markbackground());
    EXPECT_TRUE(background);
}

// A text longer than the server takes in one request: the program goes on
// and the field shows the text's start, marked or not.
TEST_F(InputTest, ATextLongerThanOneRequestShowsItsStart)
{
    const int length = 300000;
    std::string full;
    for (int i = 0; i < length; ++i)
        full += static_cast<char>('a' + i % 26);
    std::unique_ptr<input> in(make("long", nullptr, 20, 120));
    std::unique_ptr<input> head(make("head", nullptr, 60, 120));
    // The maximum is raised first, or Default would cut the text to the input's maximum.
    in->MaxChars(length);
    in->Default(full.c_str());
    // An input holding only the first 40 characters is what the long field must look like.
    head->Default(full.substr(0, 40).c_str());
    EXPECT_TRUE(sameField(in.get(), head.get()));
}

TEST_F(InputTest, LongTextScrollsToKeepTheCursorVisible)
{
    std::string full;
    for (int i = 0; i < 60; ++i)
        full += static_cast<char>('a' + i % 26);
    std::unique_ptr<input> in(make("long", nullptr, 20, 120));
    std::unique_ptr<input> tail(make("tail", nullptr, 60, 120));
    std::unique_ptr<input> head(make("head", nullptr, 100, 120));
    XWindowAttributes a;
    XGetWindowAttributes(d, field(in.get()), &a);
    // How many characters fit in the field; in the fixed font they all have the same width.
    int fits = a.width / charWidth(in.get());
    in->Default(full.c_str());
    in->Cursor(60);
    // The last fits characters, with the cursor after them, are what the field must show with the
    // cursor at 60.
    tail->Default(full.substr(static_cast<size_t>(60 - fits)).c_str());
    tail->Cursor(fits);
    EXPECT_TRUE(sameField(in.get(), tail.get())) << "the last characters are shown, the cursor after them";
    head->Default(full.c_str());
    head->Cursor(0);
    focus(in.get());
    press({XK_Home, {}});
    ASSERT_NE(keyactive, nullptr);
    // The keys are taken away again so the field is drawn without the focus, like head, before the
    // two are compared.
    keyactive->DeactivateKey();
    kt_test::drain();
    EXPECT_TRUE(sameField(in.get(), head.get())) << "Home shows the first character again";
}

/* ---- what the field shows of a long text ---- */

namespace {

// The field as its rules say it looks, drawn with plain Xlib from the
// first visible character on: the text and the inverse mark, both cut by
// the window's edge, and the dashed cursor of a field without the focus.
class FieldPicture {
public:
    // The pixmap has the width and height of the field and the screen's default depth; the GC
    // draws in the input's font. Both are freed in the destructor.
    FieldPicture(Display *d, input *in, int width, int height)
        : d(d), in(in), width(width), height(height),
          pixmap(XCreatePixmap(d, DefaultRootWindow(d), static_cast<unsigned>(width), static_cast<unsigned>(height),
                               static_cast<unsigned>(DefaultDepth(d, DefaultScreen(d))))),
          gc(XCreateGC(d, pixmap, 0, nullptr))
    {
        XSetFont(d, gc, in->gg_font()->fid);
    }
    ~FieldPicture()
    {
        XFreeGC(d, gc);
        XFreePixmap(d, pixmap);
    }
    // `shown`: the characters from the first visible one on; the mark and
    // the cursor counted from it (the mark's start not below 0).
    void draw(const std::string &shown, int cursor, int lo, int hi)
    {
        XFontStruct *font = in->gg_font();
        // At most 250 characters are drawn, and the mark is cut at the same place.
        const int most = std::min<int>(static_cast<int>(shown.size()), 250);
        // The field's ground is the mark background colour, with the text in the text colour on
        // it.
        XSetForeground(d, gc, in->col_markbackground());
        XFillRectangle(d, pixmap, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        // The baseline puts the text in the middle of the height: for a height of 23, ascent 11
        // and descent 2 it is 11 + 10 / 2 = 16.
        const int y = font->ascent + (height - font->ascent - font->descent) / 2;
        XSetForeground(d, gc, in->col_text());
        XDrawString(d, pixmap, gc, 0, y, shown.data(), most);
        // The mark is drawn inverse, mark background on text colour, from lo up to hi or the drawn
        // end; an empty or wholly cut-off mark is skipped.
        if (hi > lo && lo < most) {
            XSetForeground(d, gc, in->col_markbackground());
            XSetBackground(d, gc, in->col_text());
            XDrawImageString(d, pixmap, gc, XTextWidth(font, shown.data(), lo), y, shown.data() + lo,
                             std::min(hi, most) - lo);
        }
        // The cursor's x is the width of the shown characters before it.
        const int x = XTextWidth(font, shown.data(), cursor);
        // One pixel on and two off, drawn in the black colour from y 1 to one short of the height,
        // after which the line style is set back to solid.
        static const char dashes[] = {1, 2};
        XSetForeground(d, gc, in->col_black());
        XSetDashes(d, gc, 0, dashes, 2);
        XSetLineAttributes(d, gc, 0, LineOnOffDash, CapButt, JoinRound);
        XDrawLine(d, pixmap, gc, x, 1, x, height - 1);
        XSetLineAttributes(d, gc, 0, LineSolid, CapButt, JoinRound);
    }
    bool sameAs(Window field)
    {
        // XSync first, so the input's drawing has reached the server. Both pictures are read at
        // the pixmap's size; any failed read gives false, else the first differing pixel does.
        XSync(d, False);
        XImage *a = XGetImage(d, field, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                              ZPixmap);
        XImage *b = XGetImage(d, pixmap, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
        bool same = a && b;
        for (int j = 0; same && j < height; ++j)
            for (int i = 0; same && i < width; ++i)
                same = XGetPixel(a, i, j) == XGetPixel(b, i, j);
        if (a)
            XDestroyImage(a);
        if (b)
            XDestroyImage(b);
        return same;
    }

private:
    Display *d;
    input *in;
    int width, height;
    Pixmap pixmap;
    GC gc;
};

// The first visible character as the field's rule chooses it: the cursor
// when it lies at or before the old one, else the old one moved on while
// the text from it to the cursor is wider than the field.
int firstVisibleFor(XFontStruct *font, const std::string &text, int first, int cursor, int width)
{
    if (cursor <= first)
        return cursor;
    while (first < cursor && XTextWidth(font, text.data() + first, cursor - first) > width)
        ++first;
    return first;
}

}  // namespace

// A long text in a narrow field, in a fixed and in a proportional font,
// shown and invisible, through a walk of cursor moves and marks: the first
// visible character follows the field's rule, the field shows the text
// from it with the mark and the cursor where they lie, and a click at each
// x finds the character under it.
TEST_F(InputTest, ALongTextShowsFromTheFirstVisibleCharacterTheRuleChooses)
{
    const std::string text = "Wide WWMM@ and narrow iiil1!|., mixed: The quick brown fox (jumps) over 12 lazy dogs; "
                             "QQ%% ff jj tt -- iiiiiiiiiiiiiiiiiiii WWWWWWWW end";
    const int length = static_cast<int>(text.size());
    struct Step {
        bool mark;      // MarkTo, else Cursor
        int to;
    };
    // Cursor and MarkTo steps, each starting where the cursor was left, going forward and back
    // across the text; length is its end.
    const Step walk[] = {{false, length}, {false, 50},  {false, 0},      {false, 37},     {true, 90},
                         {false, 60},     {true, 10},   {false, 95},     {false, 20},     {true, length},
                         {false, 70},     {true, 69},   {false, length}, {false, 105},    {true, 0}};
    // One fixed and one proportional font, so character widths both agree and differ.
    const char *fonts[] = {"6x13", "-*-helvetica-medium-r-*-*-12-*-*-*-*-*-*-*"};
    for (const char *fontName : fonts)
        for (int inputWidth : {60, 130})
            for (bool invisible : {false, true}) {
                SCOPED_TRACE(std::string(fontName) + (invisible ? ", invisible" : "") + ", width " +
                             std::to_string(inputWidth));
                std::unique_ptr<input> in(new input);
                in->Name("long");
                in->Font(fontName);
                in->GSetLimits();
                place(in.get(), 10, 20, inputWidth, in->gg_minheight());
                if (invisible)
                    in->InvisibleMode();
                in->MaxChars(length);
                in->Default(text.c_str());
                XFontStruct *font = in->gg_font();
                XWindowAttributes a;
                XGetWindowAttributes(d, field(in.get()), &a);
                FieldPicture picture(d, in.get(), a.width, a.height);
                // The private part of the input, which holds firstvisible and answers positionAt.
                pinput *p = pinput::of(in.get());

                int first = 0, cursor = 0, lo = 0, hi = 0;
                for (const Step &step : walk) {
                    SCOPED_TRACE((step.mark ? "MarkTo " : "Cursor ") + std::to_string(step.to));
                    const int from = cursor;
                    if (step.mark)
                        in->MarkTo(step.to);
                    else
                        in->Cursor(step.to);
                    // No step goes past length, so this is the position the call leaves.
                    cursor = std::min(step.to, length);
                    // A mark spans from the cursor before MarkTo to the new one; an invisible
                    // input has none. lo and hi are kept through plain Cursor steps, so a mark is
                    // expected to stay drawn after the program moves the cursor.
                    if (step.mark) {
                        lo = invisible ? 0 : std::min(from, cursor);
                        hi = invisible ? 0 : std::max(from, cursor);
                    }
                    // The rule starts from the first visible character of the step before, as the
                    // field does.
                    first = firstVisibleFor(font, text, first, cursor, a.width);
                    ASSERT_EQ(p->firstvisible, first);
                    const std::string shown =
                        invisible ? std::string(text.size() - first, '*') : text.substr(static_cast<size_t>(first));
                    // The mark's start is cut to 0 when it lies before the first visible
                    // character; a mark wholly before it gives hi <= lo and is not drawn.
                    picture.draw(shown, cursor - first, std::max(lo - first, 0), hi - first);
                    EXPECT_TRUE(picture.sameAs(field(in.get())));
                    // From two pixels left of the field to twelve past its right edge, under
                    // counts the shown characters that end before x, up to the last one. With
                    // 6-pixel characters x 13 gives 2 and x 6 gives 0.
                    for (int x = -2; x < a.width + 12; ++x) {
                        int under = 0;
                        while (under < length - first && XTextWidth(font, shown.data(), under + 1) < x)
                            ++under;
                        ASSERT_EQ(p->positionAt(x), first + under) << "x " << x;
                    }
                }
            }
}

// 100,000 bytes offered by another input reach this one in four chunks:
// each goes in and tells the value link, and at the end the whole text is
// there in order, its end shown with the cursor after it.
TEST_F(InputTest, ALongPasteArrivesWholeChunkByChunk)
{
    const int length = 100000;
    std::string offered;
    for (int i = 0; i < length; ++i)
        offered += static_cast<char>(i % 7 == 6 ? ' ' : 'a' + (i * 7 + i / 26) % 26);
    std::unique_ptr<input> from(make("from", nullptr));
    from->MaxChars(length);
    from->Default(offered.c_str());
    from->Cursor(0);
    // Marking the whole text makes from the owner of the PRIMARY selection.
    from->MarkTo(length);
    ASSERT_EQ(primaryOwner(), from->gg_win());

    // In the gadgets' own font, which is proportional.
    std::unique_ptr<input> to(new input);
    to->Name("to");
    to->GSetLimits();
    place(to.get(), 10, 60, 120, to->gg_minheight());
    // Room for twice the text, so the maximum never cuts the paste.
    to->MaxChars(2 * length);
    CountingLink link;
    to->MessageHandler(&link);
    // Asks for the PRIMARY selection; the test then serves events until the cursor has reached the
    // end of the pasted text.
    to->ClipRequest();
    ASSERT_TRUE(kt_test::serveUntil([&] { return to->Cursor() == length; }, kt_test::kLongWaitMs));
    // One byte more than the maximum for the closing NUL.
    std::vector<char> got(2 * length + 1);
    to->Input(got.data(), static_cast<int>(got.size()));
    EXPECT_TRUE(std::string(got.data()) == offered);
    EXPECT_EQ(link.count, 4) << "each chunk told the value link";
    XWindowAttributes a;
    XGetWindowAttributes(d, field(to.get()), &a);
    // No character of the text is narrower than a pixel, so the rule, which
    // would find the same from 0, may start a field's width before the end.
    EXPECT_EQ(pinput::of(to.get())->firstvisible,
              firstVisibleFor(to->gg_font(), offered, length - a.width, length, a.width));
    to->MessageHandler(nullptr);
}

/* ---- locked while it has the keys ---- */

namespace {

// An input locked while it has the keys, however it got them, with twm on
// the test's server and without a window manager.  The keys go where the
// pointer is in both, so the pointer rests on the window's gadgets.
class LockedInput : public kt_test::ManagerTest {
protected:
    void SetUp() override
    {
        // ManagerTest may skip the case, e.g. when its window manager cannot run; nothing else is
        // set up then.
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        savedMode = defaults.inputmode;
        defaults.inputmode = 2;
        // This fixture makes its own program and window on the display of the test's server; Init
        // and Create each return 1 on success.
        program = new KTprogram("demo", 0);
        ASSERT_EQ(program->Init(kt_test::displayName()), 1);
        d = program->display();
        window = new Xwindows;
        window->Name("main");
        ASSERT_EQ(window->Create(40, 100, 320, 200), 1);
        // FocusChangeMask as well, so the window hears when the keyboard focus comes and goes.
        window->Event(KeyPressMask | FocusChangeMask);
        window->Open();
        // Events are drained while waiting, so the window's mapping is handled before the gadgets
        // are placed.
        ASSERT_TRUE(kt_test::waitUntil([&] {
            kt_test::drain();
            return shown(d, window->window());
        }));
        // Created in this order: Tab from the button reaches the input of
        // each case, made after them.
        other.reset(make("other", "Other:", 20));
        go.reset(new button);
        go->Name("go");
        go->Text("_Go");
        go->Font("6x13");
        go->GSetLimits();
        place(go.get(), 10, 60, 80, 30);
    }
    void TearDown() override
    {
        // Gadgets go before their window, and the window before its program.
        go.reset();
        other.reset();
        delete window;
        delete program;
        defaults.inputmode = savedMode;
    }
    template <class G>
    void place(G *g, int x, int y, int w, int h)
    {
        // Each gadget is made a child of the window at its place, must be created with 1, and is
        // drained so it is mapped before use.
        g->ParentClass(window);
        g->Dimensions(window->window(), x, y, w, h);
        EXPECT_EQ(g->Create(), 1);
        kt_test::drain();
    }
    input *make(const char *name, const char *label, int y)
    {
        input *in = newInput(name, label);
        place(in, 10, y, 200, in->gg_minheight());
        return in;
    }
    bool restOn(gadget *g)
    {
        // Whether the pointer came to rest on the gadget, with events drained while it moves.
        return kt_test::restPointerOn(window->window(), g, [] { kt_test::drain(); });
    }
    void type(std::initializer_list<KeySym> keys)
    {
        // Unlike InputTest::type, every key is typed before a single drain.
        for (KeySym k : keys)
            kt_test::type(d, k);
        kt_test::drain();
    }
    static std::string text(input *in) { return textOf(in); }
    // Whether the input or its inner field has the keys.
    bool hasKeys(input *in) { return keyactive && (keyactive == in || keyactive->gg_win() == fieldOf(d, in)); }

    kt_test::TempHome home;
    KTprogram *program = nullptr;
    Xwindows *window = nullptr;
    Display *d = nullptr;
    std::unique_ptr<input> other;
    std::unique_ptr<button> go;
    int savedMode = 0;
};

}  // namespace

TEST_P(LockedInput, LockedOrBlockedTakesNoTypingAndGivesUpTheKeysHoweverItGotThemAndWorksAgainAfterwards)
{
    // The values are those defaults.inputmode takes for click mode and mouse mode.
    enum InputMode { kClick = 1, kMouse = 2 };     // defaults.inputmode
    const auto clickOn = [this](input *in) {
        EXPECT_TRUE(restOn(in));
        kt_test::click(d, 1);
        kt_test::drain();
    };
    struct Case {
        const char *way;
        int inputmode;
        // Each way is a function that gives the input the keys; the test then checks that it
        // really has them.
        bool held;      // the button stays down until after the typing
        std::function<void(input *)> give;
    } cases[] = {
        {"a click, the pointer staying on the field", kMouse, false, clickOn},
        {"the pointer resting on the field", kMouse, false,
         [this](input *in) { EXPECT_TRUE(restOn(in)); }},
        {"a click in click mode", kClick, false, clickOn},
        {"a click still held down", kClick, true,
         [this](input *in) {
             EXPECT_TRUE(restOn(in));
             kt_test::pressButton(d, 1);
             kt_test::drain();
         }},
        {"ActivateKey from the program", kMouse, false,
         [](input *in) {
             in->ActivateKey();
             kt_test::drain();
         }},
        {"Tab from the button", kMouse, false,
         [this](input *) {
             go->ActivateKey();
             // Tab from the button goes to the next gadget in order of creation, which is the
             // case's input.
             type({XK_Tab});
         }},
        {"its label's shortcut", kMouse, false, [this](input *) { type({XK_n}); }},
    };
    // Unblock gives the keys back, as the window had the keyboard focus
    // all along; after an Unlock a click gives them.
    struct State {
        const char *name;
        std::function<void(input *)> on, off;
        bool keysBack;
    } states[] = {
        {"locked", [](input *in) { in->Lock(); }, [](input *in) { in->Unlock(); }, false},
        {"blocked", [](input *in) { in->Block(0); }, [](input *in) { in->Unblock(0); }, true},
    };
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.way);
            // Each case sets the mode it needs; LockedInput's TearDown restores the saved one.
            defaults.inputmode = c.inputmode;
            // Made after other and go, so Tab from the button comes to it.
            std::unique_ptr<input> in(make("name", "_Name:", 100));
            in->Default("abc");
            in->Cursor(3);
            // The pointer first rests on the button, away from the field, so only the case's own
            // way can give the input the keys.
            ASSERT_TRUE(restOn(go.get())) << "the pointer never rested on the button";
            // Whoever had the keys loses them, so the check below shows the way under test gave
            // them.
            if (keyactive)
                keyactive->DeactivateKey();
            c.give(in.get());
            ASSERT_TRUE(hasKeys(in.get())) << "the input never got the keys";

            state.on(in.get());
            kt_test::drain();
            // None of the keys reaches the text, BackSpace included, and the input has lost the
            // keys.
            type({XK_x, XK_y, XK_z, XK_BackSpace});
            EXPECT_EQ(text(in.get()), "abc");
            EXPECT_FALSE(hasKeys(in.get()));
            // With the button held through the lock, its release must not give the keys back
            // either.
            if (c.held) {
                kt_test::releaseButton(d, 1);
                kt_test::drain();
                type({XK_x});
                EXPECT_EQ(text(in.get()), "abc") << "after the release";
                EXPECT_FALSE(hasKeys(in.get())) << "after the release";
            }

            state.off(in.get());
            kt_test::drain();
            EXPECT_EQ(hasKeys(in.get()), state.keysBack);
            // After the state ends a click gives the keys again; End moves past "abc" so q is
            // added at the end.
            clickOn(in.get());
            EXPECT_TRUE(hasKeys(in.get())) << "a click gives the input the keys";
            type({XK_End, XK_q});
            EXPECT_EQ(text(in.get()), "abcq") << "typing works again";
        }
    }
}

TEST_P(LockedInput, ALockOrBlockLeavesTheKeysWithTheGadgetThatHasThem)
{
    std::unique_ptr<input> in(make("name", "_Name:", 100));
    in->Default("abc");
    other->Default("");
    ASSERT_TRUE(restOn(other.get()));
    // In mouse mode, set by SetUp, resting the pointer on other gives it the keys.
    ASSERT_TRUE(hasKeys(other.get())) << "the pointer gives a mouse-mode input the keys";
    // Locking a different input leaves the keys with other, which still takes typing.
    in->Lock();
    kt_test::drain();
    type({XK_x});
    EXPECT_TRUE(hasKeys(other.get()));
    EXPECT_EQ(text(other.get()), "x");
    EXPECT_EQ(text(in.get()), "abc");
    in->Unlock();

    // The blocked input had the keys, the other one took them meanwhile:
    // the end of the block leaves them there.
    ASSERT_TRUE(restOn(in.get()));
    ASSERT_TRUE(hasKeys(in.get()));
    // The blocked input held the keys when the block began.
    in->Block(0);
    kt_test::drain();
    type({XK_z});       // lost, but it tells which window has the keys
    // Resting on other gives it the keys while the input is blocked.
    ASSERT_TRUE(restOn(other.get()));
    ASSERT_TRUE(hasKeys(other.get()));
    in->Unblock(0);
    kt_test::drain();
    // Unblock leaves the keys with other, so y joins its text and the blocked input still reads
    // "abc".
    type({XK_y});
    EXPECT_TRUE(hasKeys(other.get()));
    EXPECT_EQ(text(other.get()), "xy");
    EXPECT_EQ(text(in.get()), "abc");
}

// Runs each LockedInput test once for every window manager kt_test::everyManager lists, named by
// kt_test::managerName.
INSTANTIATE_TEST_SUITE_P(WindowManager, LockedInput, kt_test::everyManager(), kt_test::managerName);
