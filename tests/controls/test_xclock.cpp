/* The clock: dial geometry for both forms, the hands for known times read
 * back as pixels (in UTC, drawn through the internal seam), the erasing of
 * the previous hands, the text callback (an unterminated text shown cut to
 * the buffer), a tiny face drawing inside its window only, and ticks that
 * redraw only when the second has changed. */
#include "../gadget/gadget_fixture.h"

#include "controls/xclock_p.h"
#include <ketrel/xclock.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using kt_internal::clockDrawHands;
using kt_internal::clockLastDrawn;
using kt_internal::clockPoint;

namespace {

// A day after the epoch, so that no drawn time is the "nothing drawn" 0.
time_t at(int h, int m, int s) { return 86400 + h * 3600 + m * 60 + s; }

class XclockTest : public GadgetTest {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        GadgetTest::SetUp();
    }
    unsigned long pixel(gadget &g, int x, int y) { return kt_test::pixel(&g, x, y); }
    // Whether the point at clock angle `degrees` (0 = twelve, clockwise)
    // and radius r from (cx, cy) is white, within one pixel.
    bool whiteAt(xclock &c, int cx, int cy, double degrees, int r)
    {
        const double a = degrees * M_PI / 180;
        const int x = cx + static_cast<int>(std::lround(r * std::sin(a)));
        const int y = cy - static_cast<int>(std::lround(r * std::cos(a)));
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (pixel(c, x + dx, y + dy) == c.col_white())
                    return true;
        return false;
    }
};

}  // namespace

TEST(XclockGeometry, DialPointsForBothForms)
{
    const struct {
        double degrees;
        int rx, ry;
        bool crazy;
        int x, y;
    } cases[] = {
        {-90, 10, 10, false, 0, -10}, {0, 10, 10, false, 10, 0},   {90, 20, 10, false, 0, 10},
        {180, 10, 10, false, -10, 0}, {-45, 10, 10, false, 7, -7}, {0, 10, 10, true, 10, -2},
        {-90, 10, 10, true, -2, -10}, {90, 10, 10, true, -2, 10},  {180, 8, 10, true, -8, -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << (c.crazy ? " crazy" : ""));
        const auto p = clockPoint(c.degrees, c.rx, c.ry, c.crazy);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

TEST_F(XclockTest, SquareLimitsAndPassiveTicks)
{
    xclock c;
    c.GSetLimits();
    EXPECT_EQ(c.gg_minwidth(), 50);
    EXPECT_EQ(c.gg_minheight(), 50);
    EXPECT_EQ(c.gg_minxaspect(), 1);
    EXPECT_EQ(c.gg_minyaspect(), 1);
    EXPECT_EQ(c.gg_maxxaspect(), 1);
    EXPECT_EQ(c.gg_maxyaspect(), 1);
    place(&c, 10, 20, 70, 70);
    EXPECT_EQ(c.gg_mode() & 0xff000000u, GM_COMPRESSEXPOSE | GM_TICKALWAYS);
    EXPECT_EQ(c.GActivate(nullptr, GT_TICK), 0);
    EXPECT_EQ(c.GSelected(nullptr, GT_MOUSE, 1), 0);
}

TEST_F(XclockTest, HandsPointAtTheTime)
{
    // 70 x 70: centre 35, no shadow shift, hour hand 21 long, minute 31,
    // second 33; the hour marks begin at radius 28.
    const struct {
        const char *name;
        time_t t;
        bool seconds, smallseconds, exact;
        std::vector<std::pair<double, int>> white, face;   // (clock angle, radius)
    } cases[] = {
        {"three o'clock", at(3, 0, 0), false, false, false, {{90, 15}, {0, 20}}, {{270, 12}, {180, 12}}},
        {"nine o'clock", at(9, 0, 0), false, false, false, {{270, 15}, {0, 20}}, {{90, 12}, {180, 12}}},
        {"3:30, hour hand half way to four", at(3, 30, 0), false, false, false, {{105, 15}, {180, 20}},
         {{90, 18}, {120, 18}, {0, 12}}},
        {"17 s without second hand", at(0, 0, 17), false, false, false, {{0, 20}}, {{102, 12}, {102, 24}}},
        {"17 s with second hand", at(0, 0, 17), true, false, false, {{102, 12}, {102, 24}}, {{270, 12}}},
        {"17 s, short second hand", at(0, 0, 17), true, true, false, {{102, 27}}, {{102, 12}, {102, 20}}},
        {"nice minutes after 20 s", at(0, 20, 20), false, false, false, {{122, 25}}, {}},
        {"exact minutes after 20 s", at(0, 20, 20), false, false, true, {{120, 25}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        xclock clock;
        if (c.seconds)
            clock.Seconds();
        if (c.smallseconds)
            clock.SmallSeconds();
        if (c.exact)
            clock.ExactMinutes();
        place(&clock, 10, 20, 70, 70);
        clock.GExpose(nullptr);
        clockDrawHands(clock, c.t);
        EXPECT_EQ(clockLastDrawn(clock), c.t);
        for (const auto &w : c.white)
            EXPECT_TRUE(whiteAt(clock, 35, 35, w.first, w.second)) << w.first << " deg, r " << w.second;
        for (const auto &f : c.face)
            EXPECT_FALSE(whiteAt(clock, 35, 35, f.first, f.second)) << f.first << " deg, r " << f.second;
    }
}

TEST_F(XclockTest, NiceMinutesMoveEveryTenSecondsExactOnesOncePerMinute)
{
    // 180 x 180: minute hand 78 long; 59 s past the hour puts the nice hand
    // 5 degrees (5 pixels at radius 60) right of twelve.
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact" : "nice");
        xclock clock;
        if (exact)
            clock.ExactMinutes();
        place(&clock, 10, 10, 180, 180);
        clock.GExpose(nullptr);
        clockDrawHands(clock, at(6, 0, 59));
        const int cx = 90 - 1, cy = 90 - 1;   // the white pass moves up and left by H/100
        EXPECT_EQ(whiteAt(clock, cx, cy, 5, 60), !exact);
        EXPECT_EQ(whiteAt(clock, cx, cy, 0, 60), exact);
    }
}

TEST_F(XclockTest, LineUnitSetsHandWidths)
{
    // At 70 pixels the unit is 1: at three o'clock the hour hand is 2 rows
    // thick, the minute hand (at twelve) 1 column.
    xclock clock;
    place(&clock, 10, 20, 70, 70);
    clock.GExpose(nullptr);
    clockDrawHands(clock, at(3, 0, 0));
    int hour = 0, minute = 0;
    for (int i = 25; i <= 45; i++) {
        hour += pixel(clock, 45, i) == clock.col_white();
        minute += pixel(clock, i, 20) == clock.col_white();
    }
    EXPECT_EQ(hour, 2);
    EXPECT_EQ(minute, 1);
}

TEST_F(XclockTest, NewHandsEraseTheOldOnes)
{
    xclock clock;
    clock.Seconds();
    place(&clock, 10, 20, 70, 70);
    clock.GExpose(nullptr);
    clockDrawHands(clock, at(3, 0, 17));
    ASSERT_TRUE(whiteAt(clock, 35, 35, 90, 15));
    ASSERT_TRUE(whiteAt(clock, 35, 35, 102, 24));
    clockDrawHands(clock, at(9, 45, 0));
    EXPECT_FALSE(whiteAt(clock, 35, 35, 90, 15));
    EXPECT_FALSE(whiteAt(clock, 35, 35, 102, 24));
    EXPECT_TRUE(whiteAt(clock, 35, 35, 270, 20));
    // The hour marks survive the erasing.
    EXPECT_TRUE(whiteAt(clock, 35, 35, 90, 31));
}

TEST_F(XclockTest, TicksRedrawOnlyWhenTheSecondChanges)
{
    xclock clock;
    place(&clock, 10, 20, 70, 70);
    // Ticks draw once the server has told the clock that it can be seen.
    XSync(d, False);
    kt_test::drain();
    clockDrawHands(clock, at(1, 0, 0));
    const time_t before = time(nullptr);
    gadget::HandleEvent(nullptr);
    EXPECT_GE(clockLastDrawn(clock), before);
    EXPECT_LE(clockLastDrawn(clock), time(nullptr));

    // A mark on the face must survive ticks within the drawn second.  The
    // wall clock may step on between the calls: try again then.
    bool checked = kt_test::waitUntil([&] {
        clock.GExpose(nullptr);
        const time_t drawn = clockLastDrawn(clock);
        XSetForeground(d, clock.gg_gc(), clock.col_black());
        XFillRectangle(d, clock.gg_win(), clock.gg_gc(), 20, 40, 3, 3);
        for (int i = 0; i < 3; i++)
            clock.GActivate(nullptr, GT_TICK);
        const bool mark = pixel(clock, 21, 41) == clock.col_black();
        if (time(nullptr) != drawn)
            return false;
        EXPECT_EQ(clockLastDrawn(clock), drawn);
        EXPECT_TRUE(mark);
        return true;
    });
    EXPECT_TRUE(checked);
}

namespace {

struct Recorder : callable {
    void text(tm *t, char *buf, int size)
    {
        hour = t->tm_hour;
        minute = t->tm_min;
        given = size;
        snprintf(buf, size, "%02d:%02d", t->tm_hour, t->tm_min);
    }
    int hour = -1, minute = -1, given = 0;
};

void unterminated(tm *, char *buf, int size) { memset(buf, 'x', size); }

}  // namespace

TEST_F(XclockTest, TextCallbackFormatsTheTimeInAnEmbossedBox)
{
    Recorder r;
    xclock clock;
    clock.TextCallback(&r, static_cast<void (callable::*)(tm *, char *, int)>(&Recorder::text));
    place(&clock, 10, 10, 140, 140);
    clock.GExpose(nullptr);
    clockDrawHands(clock, at(3, 30, 0));
    EXPECT_EQ(r.hour, 3);
    EXPECT_EQ(r.minute, 30);
    EXPECT_EQ(r.given, 50);
    // Just below the centre, where the face shows without a text.
    EXPECT_NE(pixel(clock, 70 - 8, 70 + 6), clock.col_selected());

    xclock plain;
    place(&plain, 150, 10, 140, 140);
    plain.GExpose(nullptr);
    clockDrawHands(plain, at(3, 30, 0));
    EXPECT_EQ(pixel(plain, 70 - 8, 70 + 6), plain.col_selected());
}

TEST_F(XclockTest, UnterminatedTextIsShownCutToTheBuffer)
{
    // A face wide enough for 60 characters, so that a text read on past the
    // buffer would show longer than the buffer instead of being left out.
    XResizeWindow(d, window->window(), 1000, 300);
    xclock clock;
    clock.TextCallback(unterminated);
    place(&clock, 0, 0, 980, 280);
    XFontStruct *font = clock.gg_font();
    ASSERT_NE(font, nullptr);
    const std::string kept(49, 'x');
    int direction, ascent, descent;
    XCharStruct ink;
    XTextExtents(font, kept.c_str(), static_cast<int>(kept.size()), &direction, &ascent, &descent, &ink);
    const int RS = clock.RealSize();
    ASSERT_LE(XTextWidth(font, "x", 1) * 60, 980 - 2 * RS);

    clock.GExpose(nullptr);
    clockDrawHands(clock, at(11, 59, 59));   // all hands point up, away from the text
    // The text's box lies just below the centre; the text is the only thing
    // drawn in the text colour inside the face's border.
    const int top = 140 - 280 / 100, rows = font->ascent + font->descent + 2 + 2 * RS;
    const int left = RS, width = 980 - 2 * RS;
    const auto image = kt_test::pixels(d, clock.gg_win(), left, top, width, rows);
    int first = width, last = -1;
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < width; x++)
            if (image[static_cast<size_t>(y * width + x)] == clock.col_text()) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    ASSERT_GE(last, first) << "no text drawn";
    EXPECT_NEAR(last - first + 1, ink.rbearing - ink.lbearing, 1);
    // Centred on the face, as a text of that length would be.
    EXPECT_NEAR((left + first + left + last) / 2, 490, 2);
}

TEST_F(XclockTest, TinyFacesDrawNothingOutsideTheirWindow)
{
    // The parent's pixels around a 1 x 1 clock, before and after it draws
    // everything it can: seconds, text, the distorted dial.
    const int x0 = 5, y0 = 15, side = 11;
    const auto before = kt_test::pixels(d, window->window(), x0, y0, side, side);
    xclock clock;
    clock.TextCallback(unterminated);
    clock.Seconds();
    clock.SmallSeconds();
    clock.NoMinutes();
    clock.FormCrazy();
    place(&clock, 10, 20, 1, 1);
    clock.GExpose(nullptr);
    clockDrawHands(clock, at(11, 59, 59));
    EXPECT_EQ(clockLastDrawn(clock), at(11, 59, 59));
    const auto after = kt_test::pixels(d, window->window(), x0, y0, side, side);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            if (x0 + x != 10 || y0 + y != 20) {
                const size_t i = static_cast<size_t>(y * side + x);
                EXPECT_EQ(after[i], before[i]) << "at " << x0 + x << ", " << y0 + y;
            }
}
