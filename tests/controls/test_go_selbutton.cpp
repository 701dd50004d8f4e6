/* Graphic toggle buttons: limits from the face, the mode, the state flipped
 * by clicks, drags and Return and read back from the server and the face,
 * values other than 0 and 1, and the focus mark. */
#include "go_fixture.h"

#include <ketrel/go_selbutton.h>
#include <ketrel/resource.h>

#include <memory>

namespace {

// Counts calls to countCallback across every button made through make; make sets it back to zero
// after building each button, so only clicks and keys made later are counted.
int callbacks = 0;
// Installed as the callback of each button that make builds, so a test can compare how often the
// program was told with the IDs that drain returns.
void countCallback(gadget *, int) { callbacks++; }

class GoSelbuttonTest : public GoTest {
protected:
    // Builds a toggle with ID 7, which is the number drain later reports, and with the face given.
    // GSetLimits runs before place, so the window is made from the final limits. The name is the
    // key for resources such as "demo.main.preset.state". The button is 20 down and 80 x 30 unless
    // the sizes are given; second buttons go at x 150 so they do not overlap. The caller owns the
    // result.
    go_selbutton *make(const char *name, gfx_object *face, int x = 10, int w = 80, int h = 30)
    {
        go_selbutton *b = new go_selbutton;
        b->Name(name);
        b->Font("6x13");
        b->ID(7);
        b->Callback(countCallback);
        b->Object(face);
        b->GSetLimits();
        callbacks = 0;
        return place(b, x, 20, w, h);
    }
    // The centre pixel shows the fill colour: kBackground when released and kSelected when
    // pressed.
    unsigned long fill(gadget *b) { return pixel(b, b->gg_width() / 2, b->gg_height() / 2); }
};

}  // namespace

TEST_F(GoSelbuttonTest, LimitsModeAndNoStatePreset)
{
    // fw and fh are the face size, with -1 for no size; fixed calls UseLimit and symmetric calls
    // Symmetric. The limits are the face plus 6 in each direction (20 x 10 gives 26 x 16), 8 x 8
    // with a sizeless face, and 0xffffff means unlimited.
    struct Case {
        int fw, fh;
        bool fixed, symmetric;
        int minw, minh, maxw, maxh;
    } cases[] = {
        {-1, -1, true, false, 8, 8, 0xffffff, 0xffffff},
        {20, 10, false, false, 26, 16, 0xffffff, 0xffffff},
        {20, 10, true, true, 26, 16, 26, 16},
    };
    // Each case uses a fresh button that is never placed, so only the limit arithmetic runs.
    for (const Case &c : cases) {
        RecordingFace face(c.fw, c.fh);
        go_selbutton b;
        b.Object(&face);
        if (c.fixed)
            b.UseLimit();
        if (c.symmetric)
            b.Symmetric();
        b.GSetLimits();
        SCOPED_TRACE(testing::Message() << c.fw << "x" << c.fh);
        EXPECT_EQ(b.gg_minwidth(), c.minw);
        EXPECT_EQ(b.gg_minheight(), c.minh);
        EXPECT_EQ(b.gg_maxwidth(), c.maxw);
        EXPECT_EQ(b.gg_maxheight(), c.maxh);
        // The minimum x aspect is 1 only when Symmetric was called.
        EXPECT_EQ(b.gg_minxaspect(), c.symmetric ? 1 : 0);
    }

    // The resource is set before creation so the button could read it; State staying 0 shows that
    // it does not.
    setResource("demo.main.preset.state", "PRESSED");
    RecordingFace face;
    std::unique_ptr<go_selbutton> b(make("preset", &face));
    drain();
    EXPECT_EQ(b->gg_mode(), GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    EXPECT_EQ(b->GetKeyHandler(), 2);
    EXPECT_EQ(b->State(), 0) << "the two-state resource is not read";
    EXPECT_EQ(face.adjust, -1) << "the face keeps its own alignment";
    // For an 80 x 30 button the face gets a box inset by 3 on each side: 80 - 6 = 74 and 30 - 6 =
    // 24.
    EXPECT_EQ(face.last, "normal 3 3 74 24");
}

TEST_F(GoSelbuttonTest, EachClickFlipsAtThePressAndReports)
{
    RecordingFace face;
    std::unique_ptr<go_selbutton> b(make("bold", &face));
    drain();
    EXPECT_EQ(fill(b.get()), kBackground);
    pointAt(b.get());
    // Two presses in a row: the first turns the toggle on and the second turns it off.
    for (int expected : {1, 0}) {
        kt_test::pressButton(d, 1);
        drain();
        EXPECT_EQ(b->State(), expected) << "flipped at the press";
        EXPECT_EQ(fill(b.get()), expected ? kSelected : kBackground);
        // rfind with position 0 matches only at the start, so this checks that the recorded look
        // begins with the expected name.
        EXPECT_EQ(face.last.rfind(expected ? "selected" : "normal", 0), 0u) << face.last;
        kt_test::releaseButton(d, 1);
        // Only the release reports, once, with the ID 7.
        EXPECT_EQ(drain(), std::vector<int>{7});
        EXPECT_EQ(b->State(), expected) << "kept after the release";
    }
    EXPECT_EQ(callbacks, 2);
    // A click also gives the button the keyboard focus.
    EXPECT_EQ(keyactive, b.get());
}

TEST_F(GoSelbuttonTest, DraggingOutUndoesThePressAndReleasingOutsideReportsNothing)
{
    RecordingFace face;
    std::unique_ptr<go_selbutton> b(make("bold", &face));
    drain();
    pointAt(b.get());
    kt_test::pressButton(d, 1);
    drain();
    ASSERT_EQ(b->State(), 1);
    // An offset of 200 puts the pointer outside the 80-wide button while the button is still held.
    pointAt(b.get(), 200);
    EXPECT_EQ(b->State(), 0);
    EXPECT_EQ(fill(b.get()), kBackground);
    pointAt(b.get());
    EXPECT_EQ(b->State(), 1) << "re-entering presses it again";
    pointAt(b.get(), 200);
    kt_test::releaseButton(d, 1);
    // A release outside reports no ID and leaves the press undone.
    EXPECT_EQ(drain(), std::vector<int>{});
    EXPECT_EQ(b->State(), 0);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(GoSelbuttonTest, ReturnFlipsTheFocusedToggleAtOnceAndReports)
{
    RecordingFace face;
    std::unique_ptr<go_selbutton> b(make("bold", &face));
    drain();
    b->ActivateKey();
    key(XK_Return);
    // Flushes the synthetic key to the server so that XNextEvent finds it in the queue.
    XSync(d, False);
    XEvent ev;
    int reported = 0;
    // Each event is handled by hand so that the return value of the KeyPress itself is seen. looks
    // is cleared before every event, so after the loop it holds only the drawing done for the key.
    do {
        XNextEvent(d, &ev);
        face.looks.clear();
        reported = gadget::HandleEvent(&ev);
    } while (ev.type != KeyPress);
    EXPECT_EQ(reported, 7);
    EXPECT_EQ(face.looks, std::vector<std::string>{"selected"}) << "drawn once in the new state: no key flash";
    EXPECT_EQ(b->State(), 1);
    EXPECT_EQ(fill(b.get()), kSelected);
}

TEST_F(GoSelbuttonTest, OnlyOneIsPressedAndOtherValuesAreKeptAsGiven)
{
    RecordingFace face;
    std::unique_ptr<go_selbutton> b(make("odd", &face));
    drain();
    struct Case {
        int given;
        bool pressed;
    } cases[] = {{1, true}, {5, false}, {-1, false}, {0, false}};
    for (const Case &c : cases) {
        b->State(c.given);
        EXPECT_EQ(b->State(), c.given);
        EXPECT_EQ(fill(b.get()), c.pressed ? kSelected : kBackground) << c.given << ", redrawn at once";
    }
    EXPECT_EQ(callbacks, 0) << "the program's own changes are not reported";

    b->State(5);
    b->ActivateKey();
    key(XK_Return);
    EXPECT_EQ(drain(), std::vector<int>{7});
    // The expected -4 equals 1 - 5, which for 0 and 1 swaps the two.
    EXPECT_EQ(b->State(), -4) << "a flip of 5";
    EXPECT_EQ(fill(b.get()), kBackground);
}

TEST_F(GoSelbuttonTest, ANewFaceShowsOnlyAtTheNextRedraw)
{
    RecordingFace first, second;
    std::unique_ptr<go_selbutton> b(make("swap", &first));
    drain();
    // The reference overload stores the new face without drawing with it.
    b->Object(second);
    EXPECT_TRUE(second.looks.empty());
    b->State(1);
    EXPECT_EQ(second.looks, std::vector<std::string>{"selected"});
}

TEST_F(GoSelbuttonTest, TheFocusMarkFollowsTheKeyboardFocus)
{
    RecordingFace face;
    std::unique_ptr<go_selbutton> b(make("one", &face));
    std::unique_ptr<go_selbutton> other(make("two", &face, 150));
    drain();
    // Pixel (0, 0) holds the focus mark, which is black only while the button has the keyboard
    // focus.
    EXPECT_NE(pixel(b.get(), 0, 0), kBlack);
    b->ActivateKey();
    EXPECT_EQ(pixel(b.get(), 0, 0), kBlack);
    b->State(1);
    EXPECT_EQ(pixel(b.get(), 0, 0), kBlack) << "kept by a redraw";
    other->ActivateKey();
    EXPECT_NE(pixel(b.get(), 0, 0), kBlack);
    EXPECT_EQ(pixel(other.get(), 0, 0), kBlack);
}

TEST_F(GoSelbuttonTest, ALockedToggleDrawsTheLockedFacesAndTheStippleOnlyWhenAsked)
{
    RecordingFace face;
    std::unique_ptr<go_selbutton> plain(make("plain", &face));
    std::unique_ptr<go_selbutton> overlaid(make("overlaid", &face, 150));
    overlaid->UseLocked();
    drain();
    // Both buttons share one face, so face.last shows whichever button was redrawn last.
    for (go_selbutton *g : {plain.get(), overlaid.get()}) {
        g->Lock();
        for (int state : {0, 1}) {
            g->State(state);
            EXPECT_EQ(face.last.rfind(state ? "selectedlocked" : "locked", 0), 0u) << face.last;
            int other = 0;
            // Scans row 6 inside the face for pixels that are neither the fill nor the selected
            // colour; only the button with UseLocked shows such stipple pixels.
            for (int x = 4; x < 76; x++) {
                unsigned long p = pixel(g, x, 6);
                other += p != kBackground && p != kSelected;
            }
            EXPECT_EQ(other > 0, g == overlaid.get()) << g->Name() << " state " << state;
        }
    }
}

TEST_F(GoSelbuttonTest, WithoutABorderThePressedLookIsFlat)
{
    go_selbutton *b = new go_selbutton;
    b->NoBorder();
    b->GSetLimits();
    // Without a face, the minimum width of 4 is left for the focus frame alone.
    EXPECT_EQ(b->gg_minwidth(), 4) << "no face; only the focus frame stays";
    std::unique_ptr<go_selbutton> flat(place(b, 10, 20, 80, 30));
    drain();
    flat->State(1);
    EXPECT_EQ(fill(flat.get()), kBackground);
}

TEST_F(GoSelbuttonTest, AFocusChangeWhileHeldDoesNotUndoTheClick)
{
    RecordingFace face;
    std::unique_ptr<go_selbutton> b(make("one", &face));
    std::unique_ptr<go_selbutton> other(make("two", &face, 150));
    drain();
    pointAt(b.get());
    kt_test::pressButton(d, 1);
    drain();
    ASSERT_EQ(keyactive, b.get());
    // Tab moves the focus to the other button while mouse button 1 is still held.
    key(XK_Tab);
    drain();
    EXPECT_EQ(keyactive, other.get());
    EXPECT_EQ(b->State(), 1);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(b->State(), 1) << "reported with the state the click gave it";
}
