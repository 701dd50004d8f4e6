/* Toggle buttons on their own: limits and mode, the state flipped by clicks,
 * drags and Return and read back from the server, the "state" preset, and
 * a focus change while the mouse button is held. */
#include "toggle_fixture.h"

#include <ketrel/resource.h>
#include <ketrel/selbutton.h>

#include <memory>

namespace {

// Counts callback runs. make resets it last, so nothing from building a button is counted.
int callbacks = 0;
void countCallback(gadget *, int) { callbacks++; }

class SelbuttonTest : public ToggleTest {
protected:
    // A state of -1 leaves State uncalled. Limits are computed before place, and place returns the
    // button it was given.
    selbutton *make(const char *name, const char *label, int x = 10, int state = -1)
    {
        selbutton *b = new selbutton;
        b->Name(name);
        b->Text(label);
        b->Font("6x13");
        b->ID(7);
        b->Callback(countCallback);
        if (state >= 0)
            b->State(state);
        b->GSetLimits();
        callbacks = 0;
        return place(b, x, 20, 80, 30);
    }
    // A pixel inside the 80x30 face, clear of the label, so it shows the face colour for the
    // current state.
    unsigned long face(selbutton *b) { return pixel(b, 40, 6); }
};

}  // namespace

TEST_F(SelbuttonTest, LimitsModeAndKeyKind)
{
    std::unique_ptr<selbutton> b(make("bold", "_Bold"));
    XFontStruct *font = b->gg_font();
    // The underscore only marks the shortcut and is not measured: the width is the text width of
    // "Bold" plus 14, and the height is the font height plus 10.
    EXPECT_EQ(b->gg_minwidth(), XTextWidth(font, "Bold", 4) + 14);
    EXPECT_EQ(b->gg_minheight(), font->ascent + font->descent + 10);
    EXPECT_EQ(b->gg_maxwidth(), 0xffffff);
    EXPECT_EQ(b->gg_mode(), GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    EXPECT_EQ(b->GetKeyHandler(), 2);
}

TEST_F(SelbuttonTest, EachClickFlipsAtThePressAndReports)
{
    std::unique_ptr<selbutton> b(make("bold", "Bold"));
    drain();
    EXPECT_EQ(face(b.get()), kBackground);
    pointAt(b.get());
    // The first press sets the state to 1 and the second sets it back to 0. Only each release
    // reports 7 and runs the callback, which makes two callbacks in all.
    for (int expected : {1, 0}) {
        kt_test::pressButton(d, 1);
        drain();
        EXPECT_EQ(b->State(), expected) << "flipped at the press";
        EXPECT_EQ(face(b.get()), expected ? kSelected : kBackground);
        kt_test::releaseButton(d, 1);
        EXPECT_EQ(drain(), std::vector<int>{7});
        EXPECT_EQ(b->State(), expected) << "kept after the release";
    }
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(keyactive, b.get());
}

TEST_F(SelbuttonTest, DraggingOutUndoesThePressAndReleasingOutsideReportsNothing)
{
    std::unique_ptr<selbutton> b(make("bold", "Bold"));
    drain();
    pointAt(b.get());
    kt_test::pressButton(d, 1);
    drain();
    ASSERT_EQ(b->State(), 1);
    // x 200 lies outside the 80-wide button. Leaving while the button is held clears the state,
    // and coming back in sets it again.
    pointAt(b.get(), 200);
    EXPECT_EQ(b->State(), 0);
    EXPECT_EQ(face(b.get()), kBackground);
    pointAt(b.get());
    EXPECT_EQ(b->State(), 1) << "re-entering presses it again";
    pointAt(b.get(), 200);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{});
    EXPECT_EQ(b->State(), 0);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(SelbuttonTest, ReturnFlipsTheFocusedButtonAtOnceAndReports)
{
    // Counts its drawings and the pointer-style presses and releases that a
    // key flash would show.
    class Counting : public selbutton {
    public:
        // Counts exposures and any press or release that comes as a pointer or crossing action, so
        // a key flash would show up here.
        void GExpose(XEvent *ev) override
        {
            drawn++;
            selbutton::GExpose(ev);
        }
        void GActionPress(int x, int y, int xr, int yr, unsigned s, int b, int type) override
        {
            pressed += (type & (GT_MOUSE | GT_CROSSING)) != 0;
            selbutton::GActionPress(x, y, xr, yr, s, b, type);
        }
        void GActionRelease(int x, int y, int xr, int yr, unsigned s, int b, int type) override
        {
            pressed += (type & (GT_MOUSE | GT_CROSSING)) != 0;
            selbutton::GActionRelease(x, y, xr, yr, s, b, type);
        }
        int drawn = 0, pressed = 0;
    };
    std::unique_ptr<Counting> b(new Counting);
    b->Name("bold");
    b->Text("Bold");
    b->Font("6x13");
    b->ID(7);
    b->Callback(countCallback);
    b->GSetLimits();
    callbacks = 0;
    place(b.get(), 10, 20, 80, 30);
    drain();
    b->ActivateKey();
    key(XK_Return);
    XSync(d, False);
    XEvent ev;
    int reported = 0;
    // The counters are reset before every event, so after the loop they hold only what the key
    // press caused, and `reported` holds the ID returned for it.
    do {
        XNextEvent(d, &ev);
        b->drawn = b->pressed = 0;
        reported = gadget::HandleEvent(&ev);
    } while (ev.type != KeyPress);
    EXPECT_EQ(reported, 7);
    EXPECT_EQ(b->pressed, 0) << "no key flash";
    EXPECT_EQ(b->drawn, 1) << "drawn once, in the new state";
    EXPECT_EQ(b->State(), 1);
    EXPECT_EQ(face(b.get()), kSelected);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(SelbuttonTest, TheLabelsShortcutFlipsIt)
{
    std::unique_ptr<selbutton> b(make("bold", "_Bold"));
    std::unique_ptr<selbutton> other(make("other", "Other", 150));
    drain();
    other->ActivateKey();
    // The shortcut from "_Bold" reaches that button even while another one has the key focus.
    key(XK_b);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(b->State(), 1);
    EXPECT_EQ(other->State(), 0);
}

TEST_F(SelbuttonTest, StateSetByTheProgramOrPresetDrawsWithoutCallback)
{
    // The preset outranks a State() given before creation. The "lower" case shows that the
    // lowercase word is not read as pressed.
    setResource("demo.main.up.state", "RELEASED");
    setResource("demo.main.down.state", "PRESSED");
    setResource("demo.main.lower.state", "pressed");
    struct Case {
        const char *name;
        int before;     // State() given before Create, -1 none
        int expected;
    } cases[] = {
        {"plain", 1, 1},     // stored, drawn by the first exposure
        {"up", 1, 0},
        {"down", -1, 1},
        {"lower", -1, 0},    // only the exact word counts
    };
    std::vector<std::unique_ptr<selbutton>> made;
    int x = 0;
    for (const Case &c : cases)
        made.emplace_back(make(c.name, c.name, x += 60, c.before));
    drain();
    for (size_t i = 0; i < made.size(); i++) {
        EXPECT_EQ(made[i]->State(), cases[i].expected) << cases[i].name;
        EXPECT_EQ(pixel(made[i].get(), 30, 6), cases[i].expected ? kSelected : kBackground) << cases[i].name;
    }
    // No drain follows, so the new face must have been drawn by the setter itself.
    made[0]->State(0);
    EXPECT_EQ(pixel(made[0].get(), 30, 6), kBackground) << "redrawn at once";
    EXPECT_EQ(callbacks, 0);
}

TEST_F(SelbuttonTest, AFocusChangeWhileHeldDoesNotUndoTheClick)
{
    std::unique_ptr<selbutton> b(make("bold", "Bold"));
    std::unique_ptr<selbutton> other(make("other", "Other", 150));
    drain();
    pointAt(b.get());
    kt_test::pressButton(d, 1);
    drain();
    ASSERT_EQ(keyactive, b.get());
    // Tab moves the key focus to the other button while mouse button 1 is still held over the
    // first one.
    key(XK_Tab);
    drain();
    EXPECT_EQ(keyactive, other.get());
    EXPECT_EQ(b->State(), 1);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{7});
    EXPECT_EQ(b->State(), 1) << "reported with the state the click gave it";
}
