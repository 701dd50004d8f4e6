/* Static text on the private server in the pinned font 6x13 (6 pixels a
 * character, 13 a line, ascent 11): its limits in both modes, which text
 * object each call reaches, alignment and offsets read back as pixels
 * against the expected words drawn directly with Xlib, and redrawing
 * while shown. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/text.h>

#include <X11/Xutil.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kChar = 6, kAscent = 11, kLine = 13, kW = 100, kH = 40;
constexpr int kUnlimited = 0xffffff;

// A word drawn at left, with the top of its line at top.
struct RefWord {
    std::string text;
    int left, top;
    int underline = -1;
};

class TextTest : public GadgetTest {
protected:
    std::unique_ptr<text> make(const char *s = nullptr)
    {
        std::unique_ptr<text> t(s ? new text(s) : new text);
        t->Font("6x13");
        return t;
    }
    text *show(text *t)
    {
        t->GSetLimits();
        place(t, 10, 20, kW, kH);
        t->GExpose(nullptr);
        return t;
    }
    std::vector<unsigned long> grab(text *t)
    {
        XSync(d, False);
        std::vector<unsigned long> px;
        XImage *image = XGetImage(d, t->gg_win(), 0, 0, kW, kH, AllPlanes, ZPixmap);
        if (!image)
            return px;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                px.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return px;
    }
    // The window as it must look: cleared, then the words in the text pen.
    std::vector<unsigned long> reference(text *t, const std::vector<RefWord> &words)
    {
        XClearWindow(d, t->gg_win());
        GC gc = t->gg_gc();
        XSetForeground(d, gc, t->col_text());
        for (const RefWord &r : words) {
            XDrawString(d, t->gg_win(), gc, r.left, r.top + kAscent, r.text.c_str(), (int)r.text.size());
            if (r.underline >= 0) {
                int x = r.left + r.underline * kChar, y = r.top + kLine - 1;
                XDrawLine(d, t->gg_win(), gc, x, y, x + kChar - 1, y);
            }
        }
        return grab(t);
    }
    void expectShows(text *t, const std::vector<RefWord> &words)
    {
        std::vector<unsigned long> got = grab(t);
        EXPECT_TRUE(got == reference(t, words));
    }
};

// Vertically centred label line of the 40-pixel-high window.
constexpr int kCentredTop = (kH - kLine) / 2;

}  // namespace

TEST_F(TextTest, LimitsFollowTheModeFlagsAndOffsets)
{
    // "Hello": 30 pixels as a label; 18 by 26 as running text.
    const struct {
        const char *name;
        void (*setup)(text &);
        int minw, maxw, minh, maxh;
    } cases[] = {
        {"a label never grows in height", [](text &) {}, 32, kUnlimited, 15, 15},
        {"a fixed label keeps its width", [](text &t) { t.FixedText(); }, 32, 32, 15, 15},
        {"offsets add to the minimum", [](text &t) { t.OffsetLeft(5); t.OffsetTop(3); }, 37, kUnlimited, 18, 18},
        {"running text may grow both ways", [](text &t) { t.AutoFormat(); }, 20, kUnlimited, 28, kUnlimited},
        {"fixed width is for labels only", [](text &t) { t.FixedText(); t.AutoFormat(); }, 20, kUnlimited, 28,
         kUnlimited},
        {"running text with offsets", [](text &t) { t.AutoFormat(); t.OffsetLeft(4); t.OffsetTop(1); }, 24,
         kUnlimited, 29, kUnlimited},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto t = make("Hello");
        c.setup(*t);
        t->GSetLimits();
        EXPECT_EQ(t->gg_minwidth(), c.minw);
        EXPECT_EQ(t->gg_maxwidth(), c.maxw);
        EXPECT_EQ(t->gg_minheight(), c.minh);
        EXPECT_EQ(t->gg_maxheight(), c.maxh);
        EXPECT_EQ(t->limits_valid, 1);
    }
}

TEST_F(TextTest, ModeChangeDropsTheOtherModesMaxima)
{
    auto t = make("Hello");
    t->FixedText();
    t->GSetLimits();
    t->AutoFormat();
    t->GSetLimits();
    EXPECT_EQ(t->gg_maxwidth(), kUnlimited);
    EXPECT_EQ(t->gg_maxheight(), kUnlimited);
}

// A label longer than the server takes in one request, in a window as wide
// as the label asks: the program goes on and shows the label's start.
TEST_F(TextTest, ALabelLongerThanOneRequestShowsItsStart)
{
    std::string s;
    for (int i = 0; i < 300000; i++)
        s += static_cast<char>('a' + i % 26);
    auto t = make(s.c_str());
    t->GSetLimits();
    place(t.get(), 10, 20, t->gg_minwidth(), kH);
    t->GExpose(nullptr);
    expectShows(t.get(), {{s.substr(0, kW / kChar + 1), 0, kCentredTop}});
}

TEST_F(TextTest, EmptyTextStillHasRoomForAWindow)
{
    for (bool wrap : {false, true}) {
        auto t = make();
        if (wrap)
            t->AutoFormat();
        t->GSetLimits();
        EXPECT_GE(t->gg_minwidth(), 2) << wrap;
        EXPECT_GE(t->gg_minheight(), 2) << wrap;
    }
}

TEST_F(TextTest, EachModeShowsOnlyTheStringItWasGiven)
{
    // A constructor string reaches both texts; Text reaches only the
    // current mode's, so switching modes shows what that mode last got.
    auto built = make("ab cd");
    built->AutoFormat();
    show(built.get());
    expectShows(built.get(), {{"ab", 0, 0}, {"cd", 18, 0}});

    auto late = make();
    late->Text("ab cd");
    late->AutoFormat();
    show(late.get());
    expectShows(late.get(), {});

    late->Text("xy");
    expectShows(late.get(), {{"xy", 0, 0}});
    late->UserFormat();
    XClearWindow(d, late->gg_win());
    late->GExpose(nullptr);
    expectShows(late.get(), {{"ab cd", 0, kCentredTop}});
}

TEST_F(TextTest, AlignmentInBothModes)
{
    // Labels stay vertically centred; running text lines start at the top
    // and are placed by their width with one blank per word ("ab cd": 36).
    const struct {
        const char *name;
        bool wrap;
        void (text::*align)();
        std::vector<RefWord> expected;
    } cases[] = {
        {"label left", false, &text::Left, {{"ab cd", 0, kCentredTop}}},
        {"label centred", false, &text::Center, {{"ab cd", (kW - 30) / 2, kCentredTop}}},
        {"label right", false, &text::Right, {{"ab cd", kW - 30, kCentredTop}}},
        {"running text left", true, &text::Left, {{"ab", 0, 0}, {"cd", 18, 0}}},
        {"running text centred", true, &text::Center, {{"ab", (kW - 36) / 2, 0}, {"cd", (kW - 36) / 2 + 18, 0}}},
        {"running text right", true, &text::Right, {{"ab", kW - 36, 0}, {"cd", kW - 18, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto t = make("ab cd");
        if (c.wrap)
            t->AutoFormat();
        show(t.get());
        (t.get()->*c.align)();
        expectShows(t.get(), c.expected);
    }
}

TEST_F(TextTest, OffsetsMoveTheTextBox)
{
    auto t = make("ab cd");
    t->AutoFormat();
    show(t.get());
    t->OffsetLeft(7);
    t->OffsetTop(4);
    expectShows(t.get(), {{"ab", 7, 4}, {"cd", 25, 4}});

    // The box narrows by the offset too: in 30 pixels "ab cd" (18 + 12)
    // no longer fits on one line.
    t->OffsetLeft(kW - 30);
    expectShows(t.get(), {{"ab", kW - 30, 4}, {"cd", kW - 30, 4 + kLine}});
}

TEST_F(TextTest, NewTextWhileShownReplacesTheOld)
{
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "running text" : "label");
        auto t = make();
        if (wrap)
            t->AutoFormat();
        t->Text("first words here");
        show(t.get());
        t->Text("_ok");
        expectShows(t.get(), {{"ok", 0, wrap ? 0 : kCentredTop, 0}});
    }
}

TEST_F(TextTest, NoUnderlineKeepsUnderscoresInLaterTexts)
{
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "running text" : "label");
        auto t = make();
        if (wrap)
            t->AutoFormat();
        show(t.get());
        t->NoUnderline();
        t->Text("_ok");
        expectShows(t.get(), {{"_ok", 0, wrap ? 0 : kCentredTop}});
        t->Text("a_b");
        expectShows(t.get(), {{"a_b", 0, wrap ? 0 : kCentredTop}});
    }
}

TEST_F(TextTest, TakesNoInput)
{
    auto t = make("x");
    show(t.get());
    EXPECT_EQ(t->gg_mode(), GM_COMPRESSEXPOSE);
    EXPECT_EQ(t->GActivate(nullptr, GT_MOUSE), 0);
    EXPECT_STREQ(t->Name(), "text");
    EXPECT_EQ(t->Background(), t->col_background());
}
