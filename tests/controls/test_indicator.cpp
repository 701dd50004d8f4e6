/* The indicator: limits from title and text, bar fill lengths and scale
 * marks, pie sectors and marks read back as pixels, the text that does not
 * fit, and maxima that would otherwise divide by zero or overflow. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/indicator.h>

#include <X11/Xutil.h>

#include <climits>
#include <cmath>

namespace {

using kt_test::pixel;

// Builds on GadgetTest and reads pixels straight from the indicator's window.
class IndicatorTest : public GadgetTest {
protected:
    // Columns inside the frame, on the middle row, that are not background.
    int filled(indicator &ind)
    {
        // The sync makes drawing finish before the window is read back.
        XSync(d, False);
        const int RS = ind.RealSize(), W = ind.gg_width(), H = ind.gg_height();
        // Reads only the middle row; the frame columns, RealSize wide at each end, are skipped.
        XImage *image = XGetImage(d, ind.gg_win(), 0, H / 2, W, 1, AllPlanes, ZPixmap);
        int n = 0;
        for (int x = RS; x < W - RS; x++)
            n += XGetPixel(image, x, 0) != ind.col_background();
        XDestroyImage(image);
        return n;
    }
    int count(gadget &g, unsigned long colour)
    {
        XSync(d, False);
        XImage *image = XGetImage(d, g.gg_win(), 0, 0, g.gg_width(), g.gg_height(), AllPlanes, ZPixmap);
        int n = 0;
        for (int y = 0; y < g.gg_height(); y++)
            for (int x = 0; x < g.gg_width(); x++)
                n += XGetPixel(image, x, y) == colour;
        XDestroyImage(image);
        return n;
    }
    // Whether `colour` lies within one pixel of (x, y).
    bool near(gadget &g, int x, int y, unsigned long colour)
    {
        // The 3 x 3 neighbourhood allows a rounding error of one pixel in the probe point.
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                if (pixel(&g, x + dx, y + dy) == colour)
                    return true;
        return false;
    }
    // A bar whose inside is 100 pixels wide, so that fill lengths are percent.
    void placeBar(indicator &ind, int h = 30)
    {
        // A window 100 + 2 x RealSize wide leaves 100 columns inside, so filled() returns the
        // percent directly.
        place(&ind, 10, 20, 100 + 2 * ind.RealSize(), h);
        ind.GExpose(nullptr);
    }
};

}  // namespace

TEST_F(IndicatorTest, LimitsFollowTitleAndText)
{
    // A default indicator supplies the font and border size that every case is assumed to share.
    indicator probe;
    probe.GSetLimits();
    XFontStruct *f = probe.gg_font();
    const int RS = probe.RealSize();
    const char *wide = "a text far wider than the title above";
    const struct {
        const char *name;
        const char *title, *text;
        bool pie;
    } cases[] = {
        {"bare bar", nullptr, nullptr, false},
        {"titled bar", "Progress", nullptr, false},
        {"wide text over a titled bar", "Load", wide, false},
        {"pie keeps square", nullptr, nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        indicator ind;
        if (c.title)
            ind.Title(c.title);
        if (c.text)
            ind.Text(c.text);
        if (c.pie)
            ind.CircleIndicator();
        ind.GSetLimits();
        const char *t = c.title ? c.title : "";
        // Bare limits: the title width plus both borders, and the title height plus 8 plus both
        // borders. Text can widen the result to its own width and raise the height to its height
        // plus one border.
        int w = ind.textlength(&ind, t, f) + 2 * RS, h = ind.textheight(&ind, t, f) + 8 + 2 * RS;
        if (c.text) {
            w = std::max(w, ind.textlength(&ind, c.text, f));
            h = std::max(h, ind.textheight(&ind, c.text, f) + RS);
        }
        EXPECT_EQ(ind.gg_minwidth(), w);
        EXPECT_EQ(ind.gg_minheight(), h);
        EXPECT_EQ(ind.limits_valid, 1);
        const int aspect = c.pie ? 1 : 0;
        // A pie keeps its width and height equal, with minimum x aspect and maximum y aspect both
        // 1; a bar sets both to 0.
        EXPECT_EQ(ind.gg_minxaspect(), aspect);
        EXPECT_EQ(ind.gg_maxyaspect(), aspect);
    }
}

TEST_F(IndicatorTest, IsPassive)
{
    indicator ind;
    place(&ind);
    // The mask keeps only the top and bottom byte of the mode, in which only compressed exposure
    // may be set.
    EXPECT_EQ(ind.gg_mode() & 0xff0000ffu, GM_COMPRESSEXPOSE);
    EXPECT_EQ(ind.GActivate(nullptr, GT_TICK), 0);
    EXPECT_EQ(ind.GActivate(nullptr, GT_CROSSING), 0);
}

TEST_F(IndicatorTest, BarFillsInWholePercentAndClamps)
{
    const struct {
        int maximum, value, filled;
    } cases[] = {
        {100, 0, 0},   {100, 37, 37}, {100, 100, 100}, {100, 150, 100}, {100, -5, 0},
        {1000, 9, 0},  {1000, 10, 1}, {1000, 19, 1},   {1000, 995, 99}, {3, 1, 33},
    };
    indicator ind;
    placeBar(ind);
    ASSERT_NE(ind.col_active(), ind.col_background());
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.maximum);
        ind.MaxValue(c.maximum);
        ind.Value(c.value);
        EXPECT_EQ(filled(ind), c.filled);
        // The colour is sampled in the middle of the fill only when the fill is more than four
        // columns wide.
        if (c.filled > 4) {
            EXPECT_EQ(pixel(&ind, ind.RealSize() + c.filled / 2, ind.gg_height() / 2), ind.col_active());
        }
    }
}

TEST_F(IndicatorTest, ShrinkingBarLeavesNoTrace)
{
    indicator ind;
    placeBar(ind);
    // A falling value must clear the columns it no longer covers.
    for (int v : {100, 99, 98, 50, 0}) {
        SCOPED_TRACE(v);
        ind.Value(v);
        EXPECT_EQ(filled(ind), v);
    }
}

TEST_F(IndicatorTest, BarScaleMarksEveryStepUntilRemoved)
{
    indicator ind;
    placeBar(ind);
    const int RS = ind.RealSize(), y = ind.gg_height() / 2;
    const unsigned long mark = ind.col_darkbackground();
    // A step of 25 on a maximum of 100 puts marks at columns 0, 25, 50 and 75 in the dark
    // background colour.
    ind.MaxValue(100, 25);
    for (int x : {0, 25, 50, 75})
        EXPECT_EQ(pixel(&ind, RS + x, y), mark) << x;
    EXPECT_NE(pixel(&ind, RS + 12, y), mark);

    const struct {
        const char *name;
        int step;
        bool keep;
    } removals[] = {{"MaxValue(m)", -1, false}, {"step 0", 0, false}, {"negative step", -3, true}};
    for (const auto &c : removals) {
        SCOPED_TRACE(c.name);
        if (c.keep)
            ind.MaxValue(100, c.step);
        else if (c.step < 0)
            ind.MaxValue(100);
        else
            ind.MaxValue(100, c.step);
        // Clearing and exposing again redraws the whole bar, so any mark still set would reappear.
        XClearWindow(d, ind.gg_win());
        ind.GExpose(nullptr);
        EXPECT_EQ(count(ind, mark), 0);
    }
}

TEST_F(IndicatorTest, PieFillsClockwiseFromTwelve)
{
    indicator ind;
    ind.CircleIndicator();
    place(&ind, 10, 20, 90, 90);
    ind.GExpose(nullptr);
    // D is the pie diameter inside the frame and its one-pixel gap; r is half the radius, so the
    // probe points lie well inside the pie.
    const int RS = ind.RealSize(), D = 90 - 2 * RS - 2, x0 = RS + 1 + 45 - 45;
    const int cx = x0 + D / 2, cy = D / 2, r = D / 4;
    // The filled part of a pie is drawn in the active colour and the rest in the selected colour.
    const unsigned long on = ind.col_active(), off = ind.col_selected();
    ASSERT_NE(on, off);
    // Probe points between the hours: one o'clock side up to eleven.
    const double hours[] = {1.5, 4.5, 7.5, 10.5};
    const struct {
        int value, maximum;
        bool reached[4];
    } cases[] = {
        {0, 100, {false, false, false, false}},
        {25, 100, {true, false, false, false}},
        {50, 100, {true, true, false, false}},
        {99, 100, {true, true, true, true}},
        {200, 100, {true, true, true, true}},
        {2, 3, {true, true, true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.maximum);
        ind.MaxValue(c.maximum);
        ind.Value(c.value);
        XSync(d, False);
        for (int i = 0; i < 4; i++) {
            const double a = hours[i] * M_PI / 6;
            const int x = cx + static_cast<int>(r * std::sin(a)), y = cy - static_cast<int>(r * std::cos(a));
            EXPECT_EQ(pixel(&ind, x, y), c.reached[i] ? on : off) << "at " << hours[i] << " o'clock";
        }
    }
}

TEST_F(IndicatorTest, PieMarksLieOnTheFractions)
{
    indicator ind;
    ind.CircleIndicator();
    place(&ind, 10, 20, 90, 90);
    ind.GExpose(nullptr);
    const int RS = ind.RealSize(), D = 90 - 2 * RS - 2, cx = RS + 1 + D / 2, cy = D / 2, r = D / 4;
    const unsigned long mark = ind.col_darkbackground();
    const struct {
        int maximum;
        std::vector<double> marked, unmarked;   // clock hours
    } cases[] = {
        {4, {0, 3, 6, 9}, {1.5, 4.5, 7.5, 10.5}},
        {3, {0, 4, 8}, {2, 6, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.maximum);
        ind.MaxValue(c.maximum, 1);
        XSync(d, False);
        auto at = [&](double hour, bool want) {
            const double a = hour * M_PI / 6;
            // lround keeps the probe within the one pixel that near() allows.
            const int x = cx + static_cast<int>(std::lround(r * std::sin(a)));
            const int y = cy - static_cast<int>(std::lround(r * std::cos(a)));
            EXPECT_EQ(near(ind, x, y, mark), want) << "at " << hour << " o'clock";
        };
        for (double h : c.marked)
            at(h, true);
        for (double h : c.unmarked)
            at(h, false);
    }
}

TEST_F(IndicatorTest, TextIsShownOnlyWhenItFits)
{
    indicator probe;
    place(&probe);
    int direction, A, D;
    XCharStruct overall;
    XTextExtents(probe.gg_font(), "O", 1, &direction, &A, &D, &overall);
    const int RS = probe.RealSize();
    for (bool pie : {false, true}) {
        for (int spare : {1, 0}) {
            SCOPED_TRACE(testing::Message() << (pie ? "pie" : "bar") << ", spare " << spare);
            indicator ind;
            if (pie)
                ind.CircleIndicator();
            ind.Value(0, "88");
            // Just room for the text, or one pixel short.
            const int h = A + D + 2 * RS + 2 + spare;
            place(&ind, 10, 20, pie ? h : 80, h);
            ind.GExpose(nullptr);
            // A pie draws its text in the selected text colour; a bar uses the plain text colour.
            const unsigned long ink = pie ? ind.col_selectedtext() : ind.col_text();
            const int before = count(ind, ink);
            ind.Text(nullptr);
            XClearWindow(d, ind.gg_win());
            ind.GExpose(nullptr);
            const int without = count(ind, ink);
            if (spare)
                EXPECT_GT(before, without);
            else
                EXPECT_EQ(before, without);
        }
    }
}

TEST_F(IndicatorTest, FirstValueBeforeExposureDrawsTheWholeGadget)
{
    indicator ind;
    ind.Title("Copying");
    place(&ind, 10, 20, 80, 50);
    const unsigned long back = ind.col_background();
    // Before any exposure the whole 80 x 50 window is background.
    EXPECT_EQ(count(ind, back), 80 * 50);
    ind.Value(50);
    // The first Value draws the whole gadget, title and frame included, so more than 30 pixels
    // change and some fill appears.
    EXPECT_LT(count(ind, back), 80 * 50 - 30);
    EXPECT_GT(count(ind, ind.col_active()), 0);
}

TEST_F(IndicatorTest, DegenerateMaximaAndStepsStaySafe)
{
    const struct {
        const char *name;
        int maximum, step, value, filled;
    } cases[] = {
        {"zero maximum counts as 1", 0, 1, 3, 100},
        {"negative maximum counts as 1", -5, 1, 0, 0},
        {"largest values do not overflow", INT_MAX, INT_MAX / 3, INT_MAX, 100},
        {"huge step on a small maximum", 10, INT_MAX, 5, 50},
    };
    // Each case runs on a bar and on a 60 x 60 pie; only the bar's fill is measured.
    for (bool pie : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (pie ? " (pie)" : ""));
            indicator ind;
            if (pie)
                ind.CircleIndicator();
            if (pie)
                place(&ind, 10, 20, 60, 60);
            else
                placeBar(ind);
            ind.MaxValue(c.maximum, c.step);
            ind.Value(c.value);
            ind.GExpose(nullptr);
            if (!pie) {
                // Marks darken some columns, which still count as filled or not.
                EXPECT_NEAR(filled(ind), c.filled, 4);
            }
        }
    }
}

TEST_F(IndicatorTest, TinyAndVerticalIndicatorsDrawSafely)
{
    const struct {
        const char *name;
        int kind, w, h;
    } cases[] = {{"vertical", 1, 40, 60}, {"one-pixel bar", 0, 1, 1}, {"one-pixel pie", 2, 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        indicator ind;
        if (c.kind == 1)
            ind.VertIndicator();
        else if (c.kind == 2)
            ind.CircleIndicator();
        ind.Title("T");
        place(&ind, 10, 20, c.w, c.h);
        ind.MaxValue(10, 2);
        ind.Value(5, "text");
        ind.GExpose(nullptr);
        XSync(d, False);
        if (c.kind == 1) {
            EXPECT_EQ(count(ind, ind.col_active()), 0);
        }
    }
}
