/* The slider: knob place and value arithmetic (also for wide, equal and
 * reversed bounds), limits from the digits of the bounds, the knob and its
 * text read back from the server, stepping with auto-repeat driven tick by
 * tick, dragging, keys, and the bounds clamping the value. */
#include "../gadget/gadget_fixture.h"

#include "controls/slider_p.h"
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>
#include <ketrel/slider.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <climits>
#include <cstring>
#include <memory>

using kt_internal::sliderDigits;
using kt_internal::sliderKnobOffset;
using kt_internal::sliderValueAt;

namespace {

using kt_test::drain;
using kt_test::pixel;
using kt_test::tick;

// Arguments of the last call to writeText. A value of -1 in both fields means that no call has
// happened yet.
struct TextCall {
    int value = -1, size = -1;
};
TextCall lastText;
const char *textToWrite = "1.5";

// Text callback handed to a slider. It records the value and buffer size it was given, then writes
// textToWrite, which snprintf cuts to size - 1 characters and terminates.
void writeText(int value, char *text, int size)
{
    lastText = {value, size};
    snprintf(text, static_cast<size_t>(size), "%s", textToWrite);
}

class SliderTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        saved = defaults;
        // The top-level window grows to 400 x 400 so that sliders placed at (10, 10) with their
        // knob travel fit inside it. XSync makes the server apply the size before any gadget is
        // placed.
        XResizeWindow(d, window->window(), 400, 400);
        XSync(d, False);
    }
    void TearDown() override
    {
        // The global defaults copied in SetUp are put back here, so a change a test makes to them
        // does not reach the next test.
        defaults = saved;
        GadgetTest::TearDown();
    }

    // A vertical 0..10 slider in 6x13 whose knob travels `travel` pixels.
    slider *make(int value, int travel = 100, int x = 10)
    {
        slider *s = new slider;
        s->Font("6x13");
        s->Value(value);
        s->ID(9);
        s->GSetLimits();
        // The slider is first placed at its minimum width and a height of 200 so it has a window.
        // RealSize and the knob length are then read, and the height is set to travel + 2r + 1 +
        // k, leaving `travel` pixels for the knob to move. For 6x13 (13 pixels of ascent plus
        // descent) k is 23, so a travel of 100 gives a height of 124 + 2r.
        place(s, x, 10, s->gg_minwidth(), 200);
        r = s->RealSize();
        k = knobLength(s);
        s->Resize(s->gg_minwidth(), travel + 2 * r + 1 + k);
        kt_test::drain();
        return s;
    }
    // The knob length the tests expect is the font's line height plus 10, which is 23 pixels for
    // 6x13.
    static int knobLength(slider *s)
    {
        XFontStruct *f = s->gg_font();
        return f->ascent + f->descent + 10;
    }
    std::vector<unsigned long> pixels(gadget *g, int x, int y, int w, int h)
    {
        return kt_test::pixels(d, g->gg_win(), x, y, w, h);
    }
    void pointAt(gadget *g, int x, int y)
    {
        kt_test::pointAt(g, x, y);
        // Draining after the move lets the motion and crossing events reach the gadgets before the
        // caller checks state or pixels.
        drain();
    }

    defaultstruct saved;
    // The border width and knob length from the last make, kept for the tests' pixel arithmetic.
    // Later sliders in the same test reuse them.
    int r = 0, k = 0;
};

}  // namespace

TEST(SliderArithmetic, KnobPlaceValueAndDigits)
{
    // sliderKnobOffset(travel, value, minimum, maximum) maps the value's share of the range onto
    // the travel. Both 5 of 0..10 and -500 of -1000..0 give 50 of 100 pixels. The full int range
    // must not overflow, and equal bounds, reversed bounds or a negative travel put the knob at 0.
    EXPECT_EQ(sliderKnobOffset(100, 5, 0, 10), 50);
    EXPECT_EQ(sliderKnobOffset(100, -500, -1000, 0), 50);
    EXPECT_EQ(sliderKnobOffset(100, 0, INT_MIN, INT_MAX), 50) << "wide bounds do not overflow";
    EXPECT_EQ(sliderKnobOffset(100, 10, 10, 10), 0) << "equal bounds";
    EXPECT_EQ(sliderKnobOffset(100, 3, 10, 0), 0) << "reversed bounds";
    EXPECT_EQ(sliderKnobOffset(-3, 3, 0, 10), 0) << "no travel";

    // sliderValueAt is the inverse mapping. Pixel 50 of 100 in 0..10 is 5, and the end of the
    // travel is the maximum even for the full int range. Equal bounds or zero travel give the
    // minimum.
    EXPECT_EQ(sliderValueAt(50, 100, 0, 10), 5);
    EXPECT_EQ(sliderValueAt(100, 100, INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(sliderValueAt(50, 100, 10, 10), 10);
    EXPECT_EQ(sliderValueAt(50, 0, 0, 10), 0);

    struct Case {
        int minimum, maximum, digits;
    } cases[] = {{0, 10, 2}, {-1000, 5, 4}, {-7, 5, 1}, {5, -7, 1}, {0, 0, 1}, {-99, 99, 2}, {INT_MIN, 0, 10}};
    for (const Case &c : cases)
        EXPECT_EQ(sliderDigits(c.minimum, c.maximum), c.digits) << c.minimum << " " << c.maximum;
}

TEST_F(SliderTest, LimitsComeFromTheDigitsOfTheBounds)
{
    struct Case {
        int minimum, maximum;
        bool horizontal, text;
        int digits;
    } cases[] = {{0, 10, false, true, 2}, {-1000, 5, false, true, 4}, {-1000, 5, true, true, 4},
                 {0, 10, true, false, 0}, {0, 10, false, false, 0}};
    for (const Case &c : cases) {
        slider s;
        s.Font("6x13");
        s.MinValue(c.minimum);
        s.MaxValue(c.maximum);
        if (c.horizontal)
            s.Horiz();
        if (!c.text)
            s.NoText();
        s.GSetLimits();
        XFontStruct *f = s.gg_font();
        int th = f->ascent + f->descent;
        // The text area is one width of "00" per digit, so 0..10 in 6x13 needs 2 x 12 = 24 pixels.
        // With NoText it is a square of the line height instead.
        int tw = c.text ? c.digits * XTextWidth(f, "00", 2) : th;
        // A horizontal slider gets a minimum width of text plus 35 and a fixed height of line
        // height plus 16. A vertical one gets a fixed width of text plus 12 and a minimum height
        // of line height plus 35. For 0..10 vertical in 6x13 that is 36 pixels wide and at least
        // 48 high.
        if (c.horizontal) {
            EXPECT_EQ(s.gg_minwidth(), tw + 10 + 25) << c.minimum;
            EXPECT_EQ(s.gg_minheight(), th + 16);
            EXPECT_EQ(s.gg_maxheight(), th + 16);
        } else {
            EXPECT_EQ(s.gg_minwidth(), tw + 12) << c.minimum;
            EXPECT_EQ(s.gg_maxwidth(), tw + 12);
            EXPECT_EQ(s.gg_minheight(), th + 10 + 25);
        }
        EXPECT_EQ(s.limits_valid, 1);
    }
}

TEST_F(SliderTest, TheKnobSitsWhereTheValuePutsIt)
{
    std::unique_ptr<slider> s(make(5));
    // Value 5 of 0..10 over a travel of 100 puts the knob's top 50 pixels below the border, at r +
    // 50.
    int o = r + 50;
    int x = r + 3;   // between the bevel and the text plate
    // Four pixels into the knob show the knob colour, while the pixels just above it and two below
    // its end show the dark trough.
    EXPECT_EQ(pixel(s.get(), x, o + 4), s->col_selected());
    EXPECT_EQ(pixel(s.get(), x, o - 1), s->col_darkbackground());
    EXPECT_EQ(pixel(s.get(), x, o + k + 2), s->col_darkbackground());
    EXPECT_EQ(pixel(s.get(), r, o), s->col_shine()) << "the bevel starts at the knob's offset";

    // Setting the value redraws at once, with no event round between the call and the pixel
    // checks.
    s->Value(0);
    EXPECT_EQ(pixel(s.get(), x, o + 4), s->col_darkbackground()) << "the old knob place is cleared";
    EXPECT_EQ(pixel(s.get(), x, r + 4), s->col_selected()) << "the minimum is at the top";
}

TEST_F(SliderTest, TheKnobShowsTheCallbacksTextOrNone)
{
    // Same knob place: 3 of 0..10 and 7 of 4..14.
    std::unique_ptr<slider> plain(make(7, 100, 10));
    // With the bounds moved to 4..14, the value 7 stays and is 30% of the range, just like 3 of
    // 0..10. Both knobs therefore sit at r + 30, and only the text drawn on them can differ.
    plain->MinValue(4);
    plain->MaxValue(14);
    std::unique_ptr<slider> called(make(3, 100, 100));
    textToWrite = "7";
    called->TextCallback(writeText);
    called->Value(3);
    // The callback receives the value to show and a 40-byte buffer.
    EXPECT_EQ(lastText.value, 3);
    EXPECT_EQ(lastText.size, 40);
    // w spans the inside of the slider between its borders, and the rows o to o + k cover the knob
    // that is compared.
    int w = plain->gg_width() - 2 * r - 1;
    int o = r + 30;
    EXPECT_EQ(pixels(called.get(), r, o, w, k), pixels(plain.get(), r, o, w, k))
        << "the callback's text is drawn as the value's text would be";

    // A different text must change the knob's pixels, which shows that the equal comparison above
    // depends on the text.
    textToWrite = "1.5";
    called->Value(3);
    EXPECT_NE(pixels(called.get(), r, o, w, k), pixels(plain.get(), r, o, w, k));

    called->NoText();
    called->Value(3);
    // With NoText, the knob plate, inset 5 and 2 pixels from the knob's corner, is filled entirely
    // with the knob colour.
    std::vector<unsigned long> plate = pixels(called.get(), r + 5, o + 2, w - 8, k - 4);
    int knob = 0;
    for (unsigned long p : plate)
        knob += p == called->col_selected();
    EXPECT_EQ(knob, static_cast<int>(plate.size())) << "the plate stays, without text";
}

TEST_F(SliderTest, HoldingBesideTheKnobStepsWithAutoRepeatToTheBound)
{
    std::unique_ptr<slider> s(make(5));
    // Five pixels above the bottom is below the knob, which spans r + 50 to r + 73, so the press
    // steps toward the maximum.
    pointAt(s.get(), 5, s->gg_height() - 5);
    kt_test::pressButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{});
    // The press steps at once to 6 and takes the key focus, but reports nothing yet.
    EXPECT_EQ(s->Value(), 6) << "a step at the press";
    EXPECT_EQ(keyactive, s.get());
    std::vector<int> reports, values;
    // Each tick is one auto-repeat round. The first reports the press's step, the next two only
    // wait, and then every tick steps by one and reports until the value reaches 10. At the bound
    // a tick still reports even though the value stays.
    for (int i = 0; i < 8; i++) {
        reports.push_back(tick());
        values.push_back(s->Value());
    }
    EXPECT_EQ(reports, (std::vector<int>{9, 0, 0, 9, 9, 9, 9, 9}));
    EXPECT_EQ(values, (std::vector<int>{6, 6, 6, 7, 8, 9, 10, 10}));
    // The release reports once more, and after it the ticks report nothing.
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{9});
    EXPECT_EQ(tick(), 0);

    pointAt(s.get(), 5, 5);
    // A click above the knob steps once toward the minimum and reports at once.
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{9});
    EXPECT_EQ(s->Value(), 9) << "above the knob steps down";
}

TEST_F(SliderTest, DraggingReportsEveryMotionWithinTheBounds)
{
    std::unique_ptr<slider> s(make(5));
    int grab = 8;
    // With the knob's top at 50 of the travel, the pointer grabs it 8 pixels in. Moving 30 pixels
    // further down shifts the knob by 30 of 100 pixels, so the value goes from 5 to 8.
    pointAt(s.get(), 5, 50 + grab);
    kt_test::pressButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{});
    pointAt(s.get(), 5, 80 + grab);
    EXPECT_EQ(s->Value(), 8);
    // Dragging to the screen's corner, far above the slider, pushes the knob past its start. The
    // value stops at the minimum, and the motion is reported.
    kt_test::movePointer(d, 0, 0);
    EXPECT_EQ(drain(), std::vector<int>{9});
    EXPECT_EQ(s->Value(), 0) << "clamped to the minimum";
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{9});

    // The middle button centres the knob on the pointer.
    pointAt(s.get(), 5, 70 + k / 2);
    // The middle button centres the knob on the pointer, which puts the knob near offset 70 of 100
    // and the value at 7.
    kt_test::pressButton(d, 2);
    drain();
    EXPECT_EQ(s->Value(), 7);
    kt_test::releaseButton(d, 2);
    drain();
}

TEST_F(SliderTest, KeysStepAndJumpToTheBounds)
{
    std::unique_ptr<slider> s(make(5));
    // The slider sees keys only while the top-level window selects KeyPressMask and holds the X
    // focus. ActivateKey then makes it the key gadget.
    window->Event(KeyPressMask);
    XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
    drain();
    s->ActivateKey();
    struct Case {
        unsigned long key;
        int value;
    } cases[] = {{XK_Down, 6}, {XK_Right, 7}, {XK_Up, 6},  {XK_Left, 5},
                 {XK_End, 10}, {XK_Down, 10}, {XK_Home, 0}, {XK_Up, 0}};
    for (const Case &c : cases) {
        kt_test::pressKey(d, c.key);
        kt_test::releaseKey(d, c.key);
        EXPECT_EQ(drain(), std::vector<int>{9}) << XKeysymToString(c.key);
        EXPECT_EQ(s->Value(), c.value) << XKeysymToString(c.key);
    }
    // A key the slider has no use for reports nothing.
    kt_test::pressKey(d, XK_a);
    kt_test::releaseKey(d, XK_a);
    EXPECT_EQ(drain(), std::vector<int>{});
}

TEST_F(SliderTest, BoundsClampTheValueWithoutReporting)
{
    struct Case {
        int maximum, minimum, value;
    } cases[] = {{10, 20, 10}, {30, 20, 20}, {30, -5, 5}};
    for (const Case &c : cases) {
        slider s;
        s.Value(5);
        s.MaxValue(c.maximum);
        s.MinValue(c.minimum);
        EXPECT_EQ(s.Value(), c.value) << c.maximum << " " << c.minimum;
    }

    // Passing through equal bounds on a shown slider, then dragging on it.
    std::unique_ptr<slider> s(make(10));
    // Raising the minimum to the value makes the bounds equal, 10..10, and this is not reported.
    s->MinValue(10);
    EXPECT_EQ(s->Value(), 10);
    EXPECT_EQ(drain(), std::vector<int>{});
    pointAt(s.get(), 5, 5);
    // A middle-button drag over equal bounds keeps the value at 10.
    kt_test::pressButton(d, 2);
    kt_test::movePointer(d, 0, 0);
    drain();
    EXPECT_EQ(s->Value(), 10);
    kt_test::releaseButton(d, 2);
    drain();
    s->MaxValue(20);
    // With the maximum back at 20, a larger value is clamped to it.
    s->Value(25);
    EXPECT_EQ(s->Value(), 20);
}

TEST_F(SliderTest, HilightChoosesTheModeAndLightsTheKnob)
{
    // The resource names the slider called "lit", so only that slider gets hilight, not the plain
    // one.
    setResource("demo.main.lit.hilight", "TRUE");
    std::unique_ptr<slider> plain(make(0, 100, 10));
    std::unique_ptr<slider> lit(new slider);
    lit->Name("lit");
    lit->Font("6x13");
    place(lit.get(), 100, 10, 40, 150);
    // Every slider has these modes; hilight adds GM_HOVER and GM_LOCKENDSHOVER to them.
    const unsigned plainMode =
        GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_LASTMOTION | GM_FOCUS | GM_MOTION | GM_BUTTON2 | GM_BUTTON1;
    EXPECT_EQ(plain->gg_mode(), plainMode);
    EXPECT_EQ(lit->gg_mode(), plainMode | GM_LOCKENDSHOVER | GM_HOVER);
    kt_test::drain();
    // lit has the default value 0, so its knob starts at the top border; r is reused from plain.
    // Pointing into the slider turns the knob to col_shinebackground, and pointing out at x 300
    // restores the knob colour.
    EXPECT_EQ(pixel(lit.get(), r + 3, r + 4), lit->col_selected());
    pointAt(lit.get(), 20, 100);
    EXPECT_EQ(pixel(lit.get(), r + 3, r + 4), lit->col_shinebackground());
    pointAt(lit.get(), 300, 100);
    EXPECT_EQ(pixel(lit.get(), r + 3, r + 4), lit->col_selected()) << "leaving restores it";
}
