/* Graphic push buttons: limits and the face box taken from the face, the
 * mode "hilight" chooses, the looks read back from the server and from the
 * face, auto-repeat on ticks while held, and the Return flash. */
#include "go_fixture.h"

#include <ketrel/go_button.h>
#include <ketrel/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// Reset by make after GSetLimits. It is compared against the number of nonzero reports.
int callbacks = 0;
void countCallback(gadget *, int) { callbacks++; }

// The same 0xffffff maximum that a button with no limit reports.
constexpr int kUnlimited = 0xffffff;

class GoButtonTest : public GoTest {
protected:
    // A null face leaves the button without one. Every button reports ID 5.
    go_button *make(const char *name, gfx_object *face, int x = 10, int w = 80, int h = 30)
    {
        go_button *b = new go_button;
        b->Name(name);
        b->Font("6x13");
        b->ID(5);
        b->Callback(countCallback);
        if (face)
            b->Object(face);
        b->GSetLimits();
        callbacks = 0;
        return place(b, x, 20, w, h);
    }
    // The middle of the button, where the faces of these tests draw nothing.
    unsigned long fill(go_button *b) { return pixel(b, b->gg_width() / 2, b->gg_height() / 2); }
};

using kt_test::ticks;

}  // namespace

TEST_F(GoButtonTest, LimitsComeFromTheFace)
{
    struct Case {
        int fw, fh;
        bool fixed, border;
        int minw, minh, maxw, maxh;
    } cases[] = {
        {-1, -1, false, true, 8, 8, kUnlimited, kUnlimited},   // 2*RS + 2 with RS 3
        {-1, -1, true, true, 8, 8, kUnlimited, kUnlimited},    // nothing to fix to
        {20, 10, false, true, 26, 16, kUnlimited, kUnlimited},
        {20, 10, true, true, 26, 16, 26, 16},
        {20, -1, true, true, 26, 8, 26, kUnlimited},
        {20, 10, false, false, 22, 12, kUnlimited, kUnlimited},    // RS 1: the focus frame stays
    };
    for (const Case &c : cases) {
        RecordingFace face(c.fw, c.fh);
        go_button b;
        b.Object(face);
        if (c.fixed)
            b.UseLimit();
        if (!c.border)
            b.NoBorder();
        b.GSetLimits();
        SCOPED_TRACE(testing::Message() << c.fw << "x" << c.fh << " fixed " << c.fixed << " border " << c.border);
        EXPECT_EQ(b.gg_minwidth(), c.minw);
        EXPECT_EQ(b.gg_minheight(), c.minh);
        EXPECT_EQ(b.gg_maxwidth(), c.maxw);
        EXPECT_EQ(b.gg_maxheight(), c.maxh);
        EXPECT_EQ(b.gg_minxaspect(), 0) << "no aspect given, none passed on";
        EXPECT_EQ(b.limits_valid, 1);
    }

    go_button none;
    none.GSetLimits();
    EXPECT_EQ(none.gg_minwidth(), 8) << "no face is a face without a size";
    EXPECT_EQ(none.gg_minheight(), 8);

    go_button aspect;
    // The aspect is passed on as given. After Symmetric the maximum x aspect becomes 1.
    aspect.Aspect(2, 1, 3, 1);
    aspect.GSetLimits();
    EXPECT_EQ(aspect.gg_minxaspect(), 2);
    EXPECT_EQ(aspect.gg_minyaspect(), 1);
    EXPECT_EQ(aspect.gg_maxxaspect(), 3);
    EXPECT_EQ(aspect.gg_maxyaspect(), 1);
    aspect.Symmetric();
    aspect.GSetLimits();
    EXPECT_EQ(aspect.gg_maxxaspect(), 1) << "symmetric keeps the button square";
}

TEST_F(GoButtonTest, TheFaceIsDrawnInsideTheBorderOrAsACentredSquare)
{
    RecordingFace arrow, icon(16, 16);
    std::unique_ptr<go_button> plain(make("plain", &arrow));
    // Drawn at the first exposure.
    auto drawnAs = [](RecordingFace &face, const std::string &look) {
        // Serves events until the face records the expected look, string "look x y w h".
        return kt_test::serveUntil([&] { return face.last == look; });
    };
    // An 80x30 button with a border draws its face 3 pixels in on each side: 74 = 80 - 6 and 24 =
    // 30 - 6.
    drawnAs(arrow, "normal 3 3 74 24");
    EXPECT_EQ(arrow.last, "normal 3 3 74 24");
    EXPECT_EQ(arrow.adjust, 5) << "centred by Create";

    // The font is loaded here only to learn the side of the square that Symmetric uses for a face
    // without a size.
    XFontStruct *font = XLoadQueryFont(d, "6x13");
    ASSERT_NE(font, nullptr);
    int side = font->ascent + font->descent;
    XFreeFont(d, font);

    RecordingFace square;
    go_button *b = new go_button;
    b->Font("6x13");
    b->Object(square);
    b->Symmetric();
    b->GSetLimits();
    std::unique_ptr<go_button> sym(place(b, 100, 20, 30, 30));
    // If side were 13, at would be (30 - 13) / 2 = 8.
    int at = (30 - side) / 2;
    drawnAs(square, "normal " + std::to_string(at) + " " + std::to_string(at) + " " + std::to_string(side) + " " +
                        std::to_string(side));
    EXPECT_EQ(square.last, "normal " + std::to_string(at) + " " + std::to_string(at) + " " + std::to_string(side) +
                               " " + std::to_string(side));

    // This button has no Font set. Its 16x16 face is drawn in the 3-pixel inset like a plain
    // button, not as a square.
    b = new go_button;
    b->Object(icon);
    b->Symmetric();
    b->GSetLimits();
    std::unique_ptr<go_button> sized(place(b, 150, 20, 30, 30));
    drawnAs(icon, "normal 3 3 24 24");
    EXPECT_EQ(icon.last, "normal 3 3 24 24") << "a face with a size clears the symmetric option";
}

TEST_F(GoButtonTest, HilightChoosesTheMode)
{
    setResource("demo.main.lit.hilight", "TRUE");
    // "yes" is not taken as true, so "plain" gets the same mode as "unset". Every case includes
    // GM_TICKPRESSED.
    setResource("demo.main.plain.hilight", "yes");
    RecordingFace face;
    struct Case {
        const char *name;
        unsigned mode;
    } cases[] = {
        {"lit", GM_LOCKENDSHOVER | GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_FOCUS | GM_HOVER | GM_BUTTON1},
        {"plain", GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_FOCUS | GM_BUTTON1},
        {"unset", GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_FOCUS | GM_BUTTON1},
    };
    int x = 0;
    for (const Case &c : cases) {
        std::unique_ptr<go_button> b(make(c.name, &face, x += 60, 40));
        EXPECT_EQ(b->gg_mode(), c.mode) << c.name;
        EXPECT_EQ(b->GetKeyHandler(), 2) << c.name;
    }
}

TEST_F(GoButtonTest, TicksReportFirstThenRepeatFromTheFifthWhileInside)
{
    RecordingFace face;
    std::unique_ptr<go_button> b(make("repeat", &face));
    struct Case {
        bool ticksOn;
        int inside;
        std::vector<int> results;
    } cases[] = {
        {true, 1, {GR_ACCEPTED, 0, 0, 0, GR_ACCEPTED, GR_ACCEPTED, GR_ACCEPTED, GR_ACCEPTED}},
        {true, 0, {GR_ACCEPTED, 0, 0, 0, 0, 0, 0, 0}},
        {false, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        if (c.ticksOn)
            b->SendTicks();
        else
            b->NoTicks();
        // inside is set directly, with no pointer, to choose which ticks count.
        b->GActivate(nullptr, GT_OTHER);   // any activation starts counting afresh
        b->inside = c.inside;
        std::vector<int> got;
        for (int i = 0; i < 8; i++)
            got.push_back(b->GActivate(nullptr, GT_TICK));
        EXPECT_EQ(got, c.results) << "ticks " << c.ticksOn << " inside " << c.inside;
    }
}

TEST_F(GoButtonTest, AHeldButtonSelectsOnItsTicksAndNotAgainOnRelease)
{
    RecordingFace face;
    std::unique_ptr<go_button> b(make("repeat", &face));
    b->SendTicks();
    std::unique_ptr<go_button> once(make("once", &face, 150));
    drain();
    struct Case {
        go_button *button;
        int held;       // ticks while the mouse button is down
        std::vector<int> whileHeld, onRelease;
    } cases[] = {
        {b.get(), 0, {}, {5}},
        {b.get(), 1, {5}, {}},
        {b.get(), 6, {5, 0, 0, 0, 5, 5}, {}},
        {once.get(), 3, {0, 0, 0}, {5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.button->Name() << " held " << c.held);
        pointAt(c.button);
        callbacks = 0;
        kt_test::pressButton(d, 1);
        EXPECT_EQ(drain(), std::vector<int>{});
        EXPECT_EQ(ticks(c.held), c.whileHeld);
        kt_test::releaseButton(d, 1);
        EXPECT_EQ(drain(), c.onRelease);
        // The callback count is the nonzero reports while held plus the release reports: 3 + 0 for
        // six held ticks.
        EXPECT_EQ(callbacks, static_cast<int>(c.whileHeld.size() - std::count(c.whileHeld.begin(),
                                                                             c.whileHeld.end(), 0) +
                                              c.onRelease.size()));
    }
}

TEST_F(GoButtonTest, ReleasingOutsideDoesNotSelect)
{
    RecordingFace face;
    std::unique_ptr<go_button> b(make("ok", &face));
    drain();
    pointAt(b.get());
    kt_test::pressButton(d, 1);
    drain();
    // rfind with position 0 only checks that the last look starts with "selected".
    EXPECT_EQ(face.last.rfind("selected", 0), 0u) << face.last;
    pointAt(b.get(), 200);
    EXPECT_EQ(face.last.rfind("normal", 0), 0u) << "drawn raised once the pointer left";
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{});
}

TEST_F(GoButtonTest, PressedLookIsSunkenWithABorderAndFlatWithout)
{
    RecordingFace face;
    std::unique_ptr<go_button> framed(make("framed", &face));
    go_button *b = new go_button;
    b->Name("flat");
    b->Object(face);
    b->NoBorder();
    b->GSetLimits();
    std::unique_ptr<go_button> flat(place(b, 150, 20, 80, 30));
    drain();
    for (go_button *g : {framed.get(), flat.get()}) {
        SCOPED_TRACE(g->Name());
        EXPECT_EQ(fill(g), kBackground);
        pointAt(g);
        kt_test::pressButton(d, 1);
        drain();
        // Only the framed button fills with the pressed colour. The button without a border keeps
        // its background while its face still shows pressed.
        EXPECT_EQ(fill(g), g == framed.get() ? kSelected : kBackground);
        EXPECT_EQ(face.last.rfind("selected", 0), 0u) << "the face shows pressed either way";
        kt_test::releaseButton(d, 1);
        drain();
        EXPECT_EQ(fill(g), kBackground);
    }
}

TEST_F(GoButtonTest, AHilightButtonLightsUpUnderThePointer)
{
    setResource("demo.main.lit.hilight", "True");
    RecordingFace face;
    std::unique_ptr<go_button> lit(make("lit", &face));
    drain();
    pointAt(lit.get());
    // The background lights up while the face itself is still drawn normal.
    EXPECT_EQ(fill(lit.get()), kShineBackground);
    EXPECT_EQ(face.last.rfind("normal", 0), 0u);
    pointAt(lit.get(), 200);
    EXPECT_EQ(fill(lit.get()), kBackground);
}

TEST_F(GoButtonTest, ALockedButtonDrawsTheLockedFaceAndTheStippleOnlyWhenAsked)
{
    RecordingFace face;
    std::unique_ptr<go_button> plain(make("plain", &face));
    std::unique_ptr<go_button> overlaid(make("overlaid", &face, 150));
    overlaid->UseLocked();
    drain();
    for (go_button *g : {plain.get(), overlaid.get()}) {
        g->Lock();
        g->GExpose(nullptr);
        EXPECT_EQ(face.last.rfind("locked", 0), 0u) << g->Name();
        int other = 0;
        for (int x = 4; x < 76; x++)
            other += pixel(g, x, 6) != kBackground;
        // Both buttons draw the locked face, but only the one given UseLocked adds the stipple
        // over it.
        EXPECT_EQ(other > 0, g == overlaid.get()) << g->Name();
    }
}

TEST_F(GoButtonTest, ReturnFlashesThenSelectsAndNoTickReportsUntilTheNextActivation)
{
    RecordingFace face;
    std::unique_ptr<go_button> b(make("ok", &face));
    b->SendTicks();
    drain();
    b->ActivateKey();
    // ActivateKey draws the focus mark, which is black at (0, 0).
    EXPECT_EQ(pixel(b.get(), 0, 0), kBlack) << "the focus mark";
    // Cleared so that only the looks drawn for Return are recorded.
    face.looks.clear();
    key(XK_Return);
    XEvent ev;
    int reported = 0;
    std::chrono::steady_clock::duration took{};
    // Events are handled one at a time until the KeyPress. Timing that call shows the flash pause
    // happens inside HandleEvent, which draws selected and then normal.
    do {
        XNextEvent(d, &ev);
        auto start = std::chrono::steady_clock::now();
        reported = gadget::HandleEvent(&ev);
        took = std::chrono::steady_clock::now() - start;
    } while (ev.type != KeyPress);
    EXPECT_EQ(reported, 5);
    EXPECT_GE(took, std::chrono::milliseconds(200)) << "the flash";
    EXPECT_EQ(face.looks, (std::vector<std::string>{"selected", "normal"}));
    EXPECT_EQ(fill(b.get()), kBackground);

    b->inside = 1;
    // Even inside, a tick after a key flash reports nothing. Only a new activation restarts the
    // count.
    EXPECT_EQ(b->GActivate(nullptr, GT_TICK), 0) << "after a key flash";
    b->GActivate(nullptr, GT_OTHER);
    EXPECT_EQ(b->GActivate(nullptr, GT_TICK), GR_ACCEPTED);
}

TEST_F(GoButtonTest, ANewFaceOnACreatedButtonIsDrawnAtOnceAndKeepsTheLimits)
{
    RecordingFace small(20, 10), big(40, 40);
    std::unique_ptr<go_button> b(make("swap", &small));
    drain();
    b->Object(big);
    // The new face is drawn once at once. The limits stay at 26x16 from the small face, without
    // being computed again for the 40x40 one.
    EXPECT_EQ(big.looks, std::vector<std::string>{"normal"});
    EXPECT_EQ(b->gg_minwidth(), 26);
    EXPECT_EQ(b->gg_minheight(), 16);
}

TEST_F(GoButtonTest, AButtonWithoutAFaceIsAnEmptyButton)
{
    std::unique_ptr<go_button> b(make("empty", nullptr));
    drain();
    EXPECT_EQ(fill(b.get()), kBackground);
    pointAt(b.get());
    kt_test::pressButton(d, 1);
    drain();
    // Without a face the button still shows the pressed fill and reports on release.
    EXPECT_EQ(fill(b.get()), kSelected);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{5});
}
