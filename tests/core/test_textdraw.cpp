/* Text drawn in pieces: a string far longer than one request takes is drawn
 * with the connection intact, only the characters that can be seen are
 * sent, and what is seen is what one plain Xlib call on a short string
 * shows, for plain and image text, from the start or from far left. */
#include <gtest/gtest.h>

#include "core/textdraw_internal.h"
#include "kt_test.h"

#include <string>
#include <vector>

namespace {

// The pinned font: 6 pixels a character.
constexpr int kChar = 6, kW = 400, kH = 20, kBaseline = 14, kWidest = 6000;

// Characters that differ from their neighbours, so that a text drawn a
// character off shows other pixels.
std::string pattern(size_t n)
{
    std::string s(n, ' ');
    for (size_t i = 0; i < n; i++)
        s[i] = static_cast<char>('!' + (i * 7) % 90);
    return s;
}

class TextDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        d = kt_test::openDisplay();
        ASSERT_NE(d, nullptr);
        font = XLoadQueryFont(d, "6x13");
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->max_bounds.width, kChar);
        // A pixmap: wider than the screen, and read back whole.
        w = XCreatePixmap(d, DefaultRootWindow(d), kWidest, kH, DefaultDepth(d, DefaultScreen(d)));
        white = XCreateGC(d, w, 0, nullptr);
        XSetForeground(d, white, WhitePixel(d, DefaultScreen(d)));
        XGCValues v;
        v.font = font->fid;
        v.foreground = BlackPixel(d, DefaultScreen(d));
        v.background = 0x3366cc;
        gc = XCreateGC(d, w, GCFont | GCForeground | GCBackground, &v);
        XSync(d, False);
    }
    void TearDown() override
    {
        XFreeGC(d, gc);
        XFreeGC(d, white);
        XFreePixmap(d, w);
        XFreeFont(d, font);
        XCloseDisplay(d);
    }
    std::vector<unsigned long> shown(int width = kW)
    {
        return kt_test::pixels(d, w, 0, 0, width, kH);
    }
    void clear() { XFillRectangle(d, w, white, 0, 0, kWidest, kH); }

    Display *d = nullptr;
    XFontStruct *font = nullptr;
    Pixmap w = 0;
    GC gc = nullptr, white = nullptr;
};

}  // namespace

// The server takes about a quarter megabyte in one request: a longer string
// sent whole ends the connection.
TEST_F(TextDraw, AStringLongerThanOneRequestShowsItsVisiblePartInOneRequest)
{
    const std::string text = pattern(300000);
    struct Case {
        const char *what;
        bool image;
        int x;
        size_t firstShown;      // the character at column 0 or right of it
    };
    const Case cases[] = {
        {"from the start", false, 0, 0},
        {"as image text", true, 0, 0},
        {"from far left", false, -kChar * 150000 + 3, 150000},
        {"as image text from far left", true, -kChar * 150000 + 3, 150000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        XSync(d, False);
        const unsigned long before = NextRequest(d);
        kt_internal::drawText(d, w, gc, font, c.x, kBaseline, text.data(), static_cast<long>(text.size()), c.image, 0,
                              kW);
        EXPECT_EQ(NextRequest(d) - before, 1u) << "only what can be seen";
        const std::vector<unsigned long> got = shown();

        clear();
        // The same columns from a short string, the character before the
        // first one whole included.
        const size_t from = c.firstShown ? c.firstShown - 1 : 0;
        const int x = c.x + static_cast<int>(from) * kChar;
        if (c.image)
            XDrawImageString(d, w, gc, x, kBaseline, text.data() + from, kW / kChar + 2);
        else
            XDrawString(d, w, gc, x, kBaseline, text.data() + from, kW / kChar + 2);
        EXPECT_TRUE(got == shown());
    }
}

// Image text of more than 255 characters takes several requests; Xlib's own
// split asks the server for the width of each piece and waits for it.
TEST_F(TextDraw, LongImageTextIsSplitWithoutAskingTheServer)
{
    const int n = 1000, width = n * kChar;
    const std::string text = pattern(n);
    clear();
    XSync(d, False);
    const unsigned long before = NextRequest(d);
    kt_internal::drawText(d, w, gc, font, 0, kBaseline, text.data(), n, true, 0, width);
    EXPECT_EQ(NextRequest(d) - before, 4u) << "pieces of 255, no width queries";
    const std::vector<unsigned long> got = shown(width);
    clear();
    XDrawImageString(d, w, gc, 0, kBaseline, text.data(), n);
    EXPECT_TRUE(got == shown(width));
}

TEST_F(TextDraw, NothingIsSentForTextOutsideTheColumnsOrTheCoordinates)
{
    const std::string text = pattern(100);
    struct Case {
        const char *what;
        int x, y, clipLeft, clipRight;
    };
    const Case cases[] = {
        {"right of the columns", kW, kBaseline, 0, kW},
        {"left of the columns", -kChar * 100 - 1, kBaseline, 0, kW},
        {"left of the drawable", -kChar * 100 - 1, kBaseline, -100000, kW},
        {"below the coordinates", 0, 40000, 0, kW},
        {"above the drawable", 0, -20, 0, kW},
        {"no columns", 0, kBaseline, 50, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned long before = NextRequest(d);
        kt_internal::drawText(d, w, gc, font, c.x, c.y, text.data(), 100, false, c.clipLeft, c.clipRight);
        EXPECT_EQ(NextRequest(d), before);
    }
}
