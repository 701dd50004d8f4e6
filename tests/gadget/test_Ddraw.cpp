/* The drawing mix-in, read back from the server pixel by pixel: border
 * levels and their colours, fills, the outline, the focus mark, sizes and
 * the resources that change them. */
#include "gadget_fixture.h"

#include <ketrel/Ddraw.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>

#include <X11/Xutil.h>

#include <memory>

namespace {

// The default palette (base 0xa0a0a0) on a 24-bit TrueColor screen.
constexpr unsigned long kShine = 0xffffff, kShadow = 0x3a3a3a, kShine2 = 0xd3d3d3, kShadow2 = 0x6d6d6d,
                        kBackground = 0xa0a0a0, kSelected = 0x8f8f8f, kBlack = 0, kWhite = 0xffffff;

// Overrides the recording GExpose of Probe with one that does nothing, so exposures add no call
// and the empty override draws nothing over what a test draws.
class Canvas : public Probe {
public:
    explicit Canvas(const char *name = "canvas") : Probe(name) {}
    void GExpose(XEvent *) override {}
};

class DrawTest : public GadgetTest {
protected:
    // The 60x60 canvas sits at the window's origin. The tests draw 40x40 boxes in it, which leaves
    // a strip on the right and bottom that the tests expect to stay white.
    void SetUp() override
    {
        GadgetTest::SetUp();
        canvas.reset(place(new Canvas, 0, 0, 60, 60));
        XSync(d, False);
    }
    // Cases set the globals BLACKBORDER, NOKEY and defaults.new3D. Setting them back to zero here
    // keeps the next test from starting with one case's look.
    void TearDown() override
    {
        canvas.reset();
        BLACKBORDER = NOKEY = 0;
        defaults.new3D = 0;
        GadgetTest::TearDown();
    }
    // Coordinates are inside the canvas window, not the top-level window.
    unsigned long pixel(int x, int y) { return kt_test::pixel(d, canvas->gg_win(), x, y); }
    // Repaints the canvas with its window background and syncs, so the next pixel read cannot see
    // the previous case's drawing.
    void clear()
    {
        XClearWindow(d, canvas->gg_win());
        XSync(d, False);
    }
    std::unique_ptr<Canvas> canvas;
};

// Chooses which of the three border calls a case makes.
enum Look { Up, Down, Emboss };

}  // namespace

TEST_F(DrawTest, BorderLevelsTakeTheirColoursByLookAndSize)
{
    // levels[i] holds the colours of ring i counted from the outside. For example, Up at size 3
    // repeats the outer shine/shadow pair before the inner pair. With new3D, a Down border of size
    // 2 swaps the order of its two rings.
    struct Case {
        Look look;
        int size;
        int new3D;
        std::vector<std::pair<unsigned long, unsigned long>> levels;   // top-left, bottom-right
    } cases[] = {
        {Up, 1, 0, {{kShine, kShadow}}},
        {Up, 2, 0, {{kShine, kShadow}, {kShine2, kShadow2}}},
        {Up, 3, 0, {{kShine, kShadow}, {kShine, kShadow}, {kShine2, kShadow2}}},
        {Down, 1, 0, {{kShadow, kShine}}},
        {Down, 2, 0, {{kShadow, kShine}, {kShadow2, kShine2}}},
        {Down, 2, 1, {{kShadow2, kShine2}, {kShadow, kShine}}},
        {Down, 1, 1, {{kShadow, kShine}}},
        {Emboss, 2, 0, {{kShine, kShadow}, {kShadow2, kShine2}}},
        {Emboss, 4, 0, {{kShine, kShadow}, {kShine2, kShadow2}, {kShadow2, kShine2}, {kShadow, kShine}}},
    };
    for (const Case &c : cases) {
        clear();
        defaults.new3D = c.new3D;
        Ddraw draw(canvas.get());
        draw.BorderSize(c.size);
        if (c.look == Up)
            draw.borderUp(canvas.get(), 0, 0, 40, 40);
        else if (c.look == Down)
            draw.borderDown(canvas.get(), 0, 0, 40, 40);
        else
            draw.borderEmboss(canvas.get(), 0, 0, 40, 40);
        // Each ring is sampled at the middle of each edge at depth i. The box is 40 pixels wide,
        // so its last row and column are 39, and ring i of the bottom edge is at y = 39 - i.
        for (int i = 0; i < c.size; i++) {
            SCOPED_TRACE("look " + std::to_string(c.look) + " size " + std::to_string(c.size) + " new3D " +
                         std::to_string(c.new3D) + " level " + std::to_string(i));
            EXPECT_EQ(pixel(20, i), c.levels[i].first) << "top";
            EXPECT_EQ(pixel(i, 20), c.levels[i].first) << "left";
            EXPECT_EQ(pixel(20, 39 - i), c.levels[i].second) << "bottom";
            EXPECT_EQ(pixel(39 - i, 20), c.levels[i].second) << "right";
        }
        // A plain border draws only lines, so the first pixel past the last ring keeps the cleared
        // colour.
        EXPECT_EQ(pixel(20, c.size), kWhite) << "nothing inside the border";
        EXPECT_EQ(pixel(45, 20), kWhite) << "nothing outside the box";
    }
}

TEST_F(DrawTest, ABorderSendsOnlyItsDrawingAndLeavesTheGadgetsGCAlone)
{
    Ddraw draw(canvas.get());
    draw.BorderSize(2);
    // A marker foreground is checked after drawing to prove the border draws with colours of its
    // own, not by changing this GC.
    XSetForeground(d, canvas->gg_gc(), 0x123456);
    // The first call lets each colour get set up. The counted second call then holds only drawing:
    // one fill plus the four line colours of a size-2 border (shine, shadow, shine2, shadow2), 5
    // requests in all.
    draw.borderUpFill(canvas.get(), 0, 0, 40, 40);   // the first use of each colour
    unsigned long before = XNextRequest(d);
    draw.borderUpFill(canvas.get(), 0, 0, 40, 40);
    EXPECT_EQ(XNextRequest(d) - before, 5u) << "the fill and one request per colour of the lines";
    XGCValues values;
    ASSERT_TRUE(XGetGCValues(d, canvas->gg_gc(), GCForeground, &values));
    EXPECT_EQ(values.foreground, 0x123456u);
    EXPECT_EQ(pixel(0, 0), kShine);
    EXPECT_EQ(pixel(39, 39), kShadow);
    EXPECT_EQ(pixel(20, 20), kBackground);
}

// At the corners the top and left lines win: the bottom line starts at x = 1 and the right line at
// y = 1.
TEST_F(DrawTest, TheBottomAndRightLinesStartOnePixelIn)
{
    Ddraw draw(canvas.get());
    draw.BorderSize(1);
    draw.borderUp(canvas.get(), 0, 0, 40, 40);
    EXPECT_EQ(pixel(0, 39), kShine) << "the corner belongs to the left line";
    EXPECT_EQ(pixel(39, 0), kShine) << "the corner belongs to the top line";
    EXPECT_EQ(pixel(1, 39), kShadow);
    EXPECT_EQ(pixel(39, 1), kShadow);
}

// At size 2 the fill covers 2..37 and leaves ring 1 (y = 1) in shine2. A down fill uses the
// selected colour instead of the background.
TEST_F(DrawTest, FillsCoverTheInsideAndNeverMore)
{
    Ddraw draw(canvas.get());
    draw.BorderSize(2);
    draw.borderUpFill(canvas.get(), 0, 0, 40, 40);
    EXPECT_EQ(pixel(2, 2), kBackground);
    EXPECT_EQ(pixel(37, 37), kBackground);
    EXPECT_EQ(pixel(20, 1), kShine2);
    draw.borderDownFill(canvas.get(), 0, 0, 40, 40);
    EXPECT_EQ(pixel(20, 20), kSelected);

    clear();
    // A 3x3 box has nothing inside a 2-pixel border on each side, so the fill must not spill
    // anywhere.
    draw.borderUpFill(canvas.get(), 10, 10, 3, 3);      // smaller than its border
    EXPECT_EQ(pixel(30, 30), kWhite) << "an empty inside floods nothing";
    EXPECT_EQ(pixel(59, 59), kWhite);

    clear();
    draw.BorderSize(0);
    draw.borderUpFill(canvas.get(), 0, 0, 40, 40);
    EXPECT_EQ(pixel(0, 0), kBackground) << "without a border the fill covers the box";
}

// The outline adds a pixel: a real size of 1 + 1 = 2. It takes depth 0, which pushes the shine and
// shadow lines to depths 1 and 38.
TEST_F(DrawTest, TheBlackOutlineComesFirstAndShiftsTheLevels)
{
    BLACKBORDER = 1;
    Ddraw draw(canvas.get());
    draw.BorderSize(1);
    EXPECT_EQ(draw.RealSize(), 2);
    draw.borderUp(canvas.get(), 0, 0, 40, 40);
    EXPECT_EQ(pixel(20, 0), kBlack);
    EXPECT_EQ(pixel(39, 20), kBlack);
    EXPECT_EQ(pixel(20, 1), kShine);
    EXPECT_EQ(pixel(20, 38), kShadow);
}

// The real size is the border plus one for the focus frame (unless NOKEY) plus one for the black
// outline. For example {2, key, 0, 1} gives 2 + 1 + 1 = 4, and size 0 with the outline gives 1.
TEST_F(DrawTest, SizesCountTheFocusFrameAndTheOutline)
{
    struct Case {
        int size;
        bool key;
        short nokey, blackborder;
        int real;
    } cases[] = {
        {2, false, 0, 0, 2}, {2, true, 0, 0, 3}, {2, true, 1, 0, 2}, {2, true, 0, 1, 4}, {0, false, 0, 1, 1},
    };
    for (const Case &c : cases) {
        NOKEY = c.nokey;
        BLACKBORDER = c.blackborder;
        Ddraw draw(canvas.get());
        draw.BorderSize(c.size);
        if (c.key)
            draw.KeyBorder();
        EXPECT_EQ(draw.RealSize(), c.real) << c.size << c.key << c.nokey << c.blackborder;
    }
    NOKEY = BLACKBORDER = 0;
    Ddraw draw(canvas.get());
    draw.BorderSize(3);
    draw.KeyBorder();
    // Setting drawflags to 1 drops the focus frame from the count: 3, not 4.
    canvas->drawflags = 1;
    EXPECT_EQ(draw.RealSize(), 3) << "a gadget drawn without its focus border";
    canvas->drawflags = 0;
    // The test expects a negative size to return 3 and leave a real size of 0.
    EXPECT_EQ(draw.BorderSize(-5), 3);
    EXPECT_EQ(draw.RealSize(), 0);
}

TEST_F(DrawTest, TheBordersizeResourceOverridesOnlyTheFirstCall)
{
    // The resource path is program name, window name, then gadget name. Here "demo.main.sized"
    // matches the gadget placed next.
    setResource("demo.main.sized.bordersize", "3");
    std::unique_ptr<Canvas> sized(place(new Canvas("sized"), 0, 0, 10, 10));
    Ddraw draw(sized.get());
    // The first call returns the size it was given but keeps the resource's 3. The second call,
    // with 2, is taken as it is.
    EXPECT_EQ(draw.BorderSize(1), 1);
    EXPECT_EQ(draw.RealSize(), 3);
    draw.BorderSize(2);
    EXPECT_EQ(draw.RealSize(), 2);

    setResource("demo.main.negative.bordersize", "-4");
    std::unique_ptr<Canvas> negative(place(new Canvas("negative"), 20, 0, 10, 10));
    // No BorderSize call is made here, so the -4 comes from the resource alone and must be
    // clamped.
    Ddraw clamped(negative.get());
    EXPECT_EQ(clamped.RealSize(), 0) << "never a negative border";
}

TEST_F(DrawTest, TheFocusMarkIsSolidOrDashedAndUnmarkedInTheParentsColour)
{
    Ddraw draw(canvas.get());
    draw.KeyBorder();
    draw.bordermark(canvas.get(), 0, 0, 40, 40);
    // The solid mark covers the top edge from its first pixel, and the bottom-right corner too.
    for (int x : {0, 1, 2, 3, 4, 5})
        EXPECT_EQ(pixel(x, 0), kBlack) << x;
    EXPECT_EQ(pixel(39, 39), kBlack);

    clear();
    draw.StripesMark();
    draw.bordermark(canvas.get(), 0, 0, 40, 40);
    std::vector<bool> dashes;
    for (int x = 0; x < 10; x++)
        dashes.push_back(pixel(x, 0) == kBlack);
    // Stripes read as two pixels on, then three off, along the top edge.
    EXPECT_EQ(dashes, (std::vector<bool>{1, 1, 0, 0, 0, 1, 1, 0, 0, 0}));

    draw.SolidMark();
    draw.bordermark(canvas.get(), 0, 0, 40, 40);
    draw.borderunmark(canvas.get(), 0, 0, 40, 40);
    // Unmarking paints over the mark with the background of the window the gadget lives in, not
    // the gadget's own colour.
    EXPECT_EQ(pixel(20, 0), window->col_background()) << "the colour of the window it lives in";

    clear();
    // Both the global NOKEY and the gadget's NoKeyBorder suppress the mark, so the left edge stays
    // as cleared.
    NOKEY = 1;
    draw.bordermark(canvas.get(), 0, 0, 40, 40);
    EXPECT_EQ(pixel(0, 20), kWhite);
    NOKEY = 0;
    draw.NoKeyBorder();
    draw.bordermark(canvas.get(), 0, 0, 40, 40);
    EXPECT_EQ(pixel(0, 20), kWhite);
}

TEST_F(DrawTest, TheTextResourceChangesWhatIsDrawnAndMeasured)
{
    setResource("demo.main.labelled.text", "Replaced");
    std::unique_ptr<Canvas> labelled(place(new Canvas("labelled"), 0, 0, 100, 30));
    XFontStruct *font = XLoadQueryFont(d, "6x13");
    ASSERT_NE(font, nullptr);
    Ddraw draw(labelled.get());
    // The text resource replaces the label, so measuring "ab" on "labelled" gives the width of the
    // 8 characters of "Replaced". The canvas has no such resource and measures "ab" itself.
    EXPECT_EQ(draw.textlength(labelled.get(), "ab", font), XTextWidth(font, "Replaced", 8));
    EXPECT_EQ(draw.textlength(canvas.get(), "ab", font), XTextWidth(font, "ab", 2));
    EXPECT_EQ(draw.textheight(canvas.get(), "ab", font), font->ascent + font->descent);
    XFontStruct *own = canvas->gg_font();
    // bordertext draws with the font it is given, then must put the gadget's own font back.
    draw.bordertext(canvas.get(), 0, 0, 60, 20, "ab", 0, font);
    EXPECT_EQ(canvas->gg_font(), own) << "the gadget's font is restored";
    XFreeFont(d, font);
}
