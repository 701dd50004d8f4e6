/* Check boxes: the fixed size and the box unit taken from the font, the
 * state flipped by clicks, drags, Return and the label's shortcut and read
 * back from the server, the "state" preset, and when a redraw clears the
 * window. */
#include "toggle_fixture.h"

#include <ketrel/checkbox.h>
#include <ketrel/resource.h>

#include <memory>

namespace {

// Shared by every check box made here. make sets it back to zero after GSetLimits, so a test
// counts only the callbacks that come after a box is set up.
int callbacks = 0;
void countCallback(gadget *, int) { callbacks++; }

class CheckboxTest : public ToggleTest {
protected:
    // A state of -1 leaves the box's own state alone. Every box reports ID 9 and is placed at its
    // minimum size, which is also its maximum.
    checkbox *make(const char *name, const char *label, int x = 10, int state = -1)
    {
        checkbox *c = new checkbox;
        c->Name(name);
        c->Text(label);
        c->Font("6x13");
        c->ID(9);
        c->Callback(countCallback);
        // The state is set before GSetLimits, so the preset test can show that a "state" resource
        // wins over it.
        if (state >= 0)
            c->State(state);
        c->GSetLimits();
        callbacks = 0;
        return place(c, x, 20, c->gg_minwidth(), c->gg_minheight());
    }
    // Side of the box for the pinned font: textheight("text") / 2 - 2, times 2, plus 4.
    int unit(gadget *g) { return (g->gg_font()->ascent + g->gg_font()->descent) / 2 - 2; }
    // The sunken fill in the middle of the box shows the state.
    unsigned long inside(checkbox *c) { return pixel(c, 1 + unit(c) + 2, 1 + unit(c) + 2); }
};

}  // namespace

TEST_F(CheckboxTest, StateIsOnlyEverZeroOrOne)
{
    checkbox c;
    struct Case {
        int given, expected;
    } cases[] = {{1, 1}, {2, 0}, {1, 1}, {-1, 0}, {0, 0}};
    // The cases reuse one box, so each value replaces the last one. After 1, giving 2 reads back
    // 0, not 1: only exactly 1 counts as set.
    for (const Case &k : cases) {
        c.State(k.given);
        EXPECT_EQ(c.State(), k.expected) << k.given;
    }
}

TEST_F(CheckboxTest, FixedSizeFromTheLabelAndTheFont)
{
    std::unique_ptr<checkbox> c(make("opt", "_Verbose"));
    XFontStruct *font = c->gg_font();
    // The width is measured without the underscore: "_Verbose" counts as the 7 letters of
    // "Verbose".
    int th = font->ascent + font->descent, tw = XTextWidth(font, "Verbose", 7);
    EXPECT_EQ(c->gg_minwidth(), tw + th + 8);
    EXPECT_EQ(c->gg_maxwidth(), tw + th + 8) << "never grows";
    EXPECT_EQ(c->gg_minheight(), th + 2);
    EXPECT_EQ(c->gg_maxheight(), th + 2);
    EXPECT_EQ(c->gg_mode(), GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    EXPECT_EQ(c->GetKeyHandler(), 2);

    // A box with no Text is measured with its own textlength and textheight of the empty string.
    std::unique_ptr<checkbox> none(new checkbox);
    none->Font("6x13");
    none->GSetLimits();
    XFontStruct *nf = none->gg_font();
    EXPECT_EQ(none->gg_minwidth(), none->textlength(none.get(), "", nf) + none->textheight(none.get(), "", nf) + 8)
        << "no label measures as empty text";
}

TEST_F(CheckboxTest, TheBoxSitsAtTheLeftAndTheLabelAfterIt)
{
    std::unique_ptr<checkbox> c(make("opt", "Wide label", 10, 1));
    drain();
    // With unit 4, side is 12 and the label starts at 2s + 8 = 16, which leaves four empty columns
    // after the box.
    int s = unit(c.get()), side = 2 * s + 4;
    // The graphic draws its bevel two pixels inside the square it is given.
    EXPECT_NE(pixel(c.get(), 3, 3), kBackground) << "box edge";
    EXPECT_NE(pixel(c.get(), side - 1, side - 1), kBackground) << "opposite box edge";
    EXPECT_EQ(pixel(c.get(), side, side), kBackground) << "nothing beyond the box";
    // Some label ink lies right of x = 2s + 8 and none between box and label.
    bool ink = false;
    for (int x = 2 * s + 8; x < c->gg_width() && !ink; x++)
        for (int y = 0; y < c->gg_height() && !ink; y++)
            ink = pixel(c.get(), x, y) != kBackground;
    EXPECT_TRUE(ink);
    // The gap is checked only on the middle row.
    for (int x = side; x < 2 * s + 8; x++)
        EXPECT_EQ(pixel(c.get(), x, c->gg_height() / 2), kBackground) << x;
}

TEST_F(CheckboxTest, PressFlipsAtOnceDraggingOutFlipsBackAndReleaseKeeps)
{
    std::unique_ptr<checkbox> c(make("opt", "Option"));
    drain();
    unsigned long off = inside(c.get());
    pointAt(c.get());
    kt_test::pressButton(d, 1);
    drain();
    EXPECT_EQ(c->State(), 1);
    unsigned long on = inside(c.get());
    EXPECT_NE(on, off) << "the box is redrawn at the press";
    // A press flips the state, leaving flips it back, and coming back in flips it again. The state
    // is read at once after each move.
    pointAt(c.get(), 300);
    EXPECT_EQ(c->State(), 0);
    EXPECT_EQ(inside(c.get()), off);
    pointAt(c.get());
    EXPECT_EQ(c->State(), 1);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{9});
    EXPECT_EQ(c->State(), 1);
    EXPECT_EQ(inside(c.get()), on);
    EXPECT_EQ(keyactive, c.get()) << "a click takes the focus";

    // The pointer is still on the box here. The press flips to 0, and leaving flips back to 1
    // before the release, so the earlier state stands. The callback fires only on the one reported
    // selection, which makes the total 1.
    kt_test::pressButton(d, 1);
    drain();
    pointAt(c.get(), 300);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{}) << "released outside: nothing reported";
    EXPECT_EQ(c->State(), 1) << "kept as before the press";
    EXPECT_EQ(callbacks, 1);
}

TEST_F(CheckboxTest, ReturnAndTheShortcutFlipAndReport)
{
    std::unique_ptr<checkbox> c(make("opt", "_Option"));
    std::unique_ptr<checkbox> other(make("plain", "Plain", 150));
    drain();
    c->ActivateKey();
    drain();
    key(XK_Return);
    EXPECT_EQ(drain(), std::vector<int>{9});
    EXPECT_EQ(c->State(), 1);
    // The focus moves to the other box, but "o" still reaches the first box through its label's
    // underscore.
    other->ActivateKey();
    drain();
    key(XK_o);
    EXPECT_EQ(drain(), std::vector<int>{9});
    EXPECT_EQ(c->State(), 0);
    key(XK_p);
    EXPECT_EQ(drain(), std::vector<int>{}) << "a label without underscore binds no letter";
    EXPECT_EQ(other->State(), 0);
    EXPECT_EQ(callbacks, 2);
}

TEST_F(CheckboxTest, ThePresetIsAppliedAfterTheProgramsState)
{
    setResource("demo.main.up.state", "RELEASED");
    setResource("demo.main.down.state", "PRESSED");
    setResource("demo.main.lower.state", "pressed");
    struct Case {
        const char *name;
        int before;
        int expected;
    } cases[] = {{"plain", 1, 1}, {"up", 1, 0}, {"down", 0, 1}, {"lower", -1, 0}};
    std::vector<std::unique_ptr<checkbox>> made;
    int x = 0;
    for (const Case &k : cases)
        made.emplace_back(make(k.name, k.name, x += 70, k.before));
    drain();
    // "up" is expected to end unset and "plain" set, so their fills serve as the reference colours
    // for off and on.
    unsigned long off = inside(made[1].get()), on = inside(made[0].get());
    EXPECT_NE(on, off);
    for (size_t i = 0; i < made.size(); i++) {
        EXPECT_EQ(made[i]->State(), cases[i].expected) << cases[i].name;
        EXPECT_EQ(inside(made[i].get()), cases[i].expected ? on : off) << cases[i].name;
    }
    EXPECT_EQ(callbacks, 0);
}

TEST_F(CheckboxTest, OnlyAnExposureOrLeavingTheLockedLookClearsTheWindow)
{
    std::unique_ptr<checkbox> c(make("opt", "Option"));
    drain();
    int spot = c->gg_width() - 2;   // right of the label, inside the focus frame: drawing leaves it alone
    mark(c.get(), spot, 1);
    // A redraw by expose and one from State both leave the colour that mark painted.
    c->GExpose(nullptr);
    c->State(1);
    EXPECT_EQ(pixel(c.get(), spot, 1), 0x123456u) << "programmatic redraws do not clear";
    // The lock is drawn, then removed. Only the first redraw after Unlock clears the window back
    // to the background, and the next one does not.
    c->Lock();
    drain();
    mark(c.get(), spot, 1);
    c->Unlock();
    c->GExpose(nullptr);
    EXPECT_EQ(pixel(c.get(), spot, 1), kBackground) << "the first redraw after unlocking clears";
    mark(c.get(), spot, 1);
    c->GExpose(nullptr);
    EXPECT_EQ(pixel(c.get(), spot, 1), 0x123456u);
}

TEST_F(CheckboxTest, TheCheckMarkResourceIsLookedUpUnderTheCheckBox)
{
    // The resource path goes through the box's name and then gfx_checkbox. Only "marked" gets the
    // check mark, which is drawn on the background instead of the sunken fill.
    setResource("demo.main.marked.gfx_checkbox.check", "True");
    std::unique_ptr<checkbox> plain(make("plain", "Plain", 10, 1));
    std::unique_ptr<checkbox> marked(make("marked", "Marked", 100, 1));
    drain();
    // Near the inner corner of the box: the sunken fill, or the background
    // that a check mark is drawn on.
    int corner = 2 * unit(plain.get()) + 1;
    EXPECT_NE(pixel(plain.get(), corner, corner), kBackground);
    EXPECT_EQ(pixel(marked.get(), corner, corner), kBackground);
}
