/* The press, release and Return that every stand-alone toggle shares, walked
 * for each kind with real input: the check box, the knob toggle, the toggle
 * button and the graphic toggle flip at the press, flip back and forth while
 * the pointer leaves and re-enters, keep the state at the release, report
 * only a release inside, flip on Return, and keep a click that a focus
 * change interrupts. */
#include "toggle_fixture.h"

#include <ketrel/checkbox.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/go_selbutton.h>
#include <ketrel/selbutton.h>
#include <ketrel/selknob.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

int callbacks = 0;
void countCallback(gadget *, int) { callbacks++; }

struct Kind {
    const char *name;
    std::function<selgadget *(gfx_object *face)> make;
};

template <class T> T *labelled(const char *label)
{
    T *t = new T;
    t->Text(label);
    return t;
}

const Kind kKinds[] = {
    {"checkbox", [](gfx_object *) { return labelled<checkbox>("Bold"); }},
    {"selknob", [](gfx_object *) { return labelled<selknob>("Bold"); }},
    {"selbutton", [](gfx_object *) { return labelled<selbutton>("Bold"); }},
    {"go_selbutton",
     [](gfx_object *face) {
         go_selbutton *b = new go_selbutton;
         b->Object(face);
         return b;
     }},
};

class EveryToggleTest : public ToggleTest {
protected:
    // A toggle of the kind, ID 7, created at x; at least 80 x 30 pixels.
    std::unique_ptr<selgadget> make(const Kind &kind, int x = 10)
    {
        selgadget *g = kind.make(&face);
        g->Name("toggle");
        g->Font("6x13");
        g->ID(7);
        g->Callback(countCallback);
        g->GSetLimits();
        int w = std::max(g->gg_minwidth(), 80), h = std::max(g->gg_minheight(), 30);
        if (g->gg_maxwidth() < w)
            w = g->gg_maxwidth();
        if (g->gg_maxheight() < h)
            h = g->gg_maxheight();
        place(g, x, 20, w, h);
        callbacks = 0;
        drain();
        return std::unique_ptr<selgadget>(g);
    }

    gfx_arrow face;
};

}  // namespace

TEST_F(EveryToggleTest, FlipsAtThePressBackAndForthWhileDraggedAndReportsOnlyAReleaseInside)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<selgadget> t = make(kind);
        pointAt(t.get());
        kt_test::click(d, 1);
        EXPECT_EQ(drain(), std::vector<int>{7});
        EXPECT_EQ(t->State(), 1) << "a click flips it";
        EXPECT_EQ(keyactive, t.get()) << "and gives it the focus";

        kt_test::pressButton(d, 1);
        drain();
        EXPECT_EQ(t->State(), 0) << "flipped at the press";
        pointAt(t.get(), 300);
        EXPECT_EQ(t->State(), 1) << "leaving flips it back";
        pointAt(t.get());
        EXPECT_EQ(t->State(), 0) << "re-entering flips it again";
        pointAt(t.get(), 300);
        kt_test::releaseButton(d, 1);
        EXPECT_EQ(drain(), std::vector<int>{}) << "released outside";
        EXPECT_EQ(t->State(), 1);
        EXPECT_EQ(callbacks, 1);
    }
}

TEST_F(EveryToggleTest, ReturnFlipsTheFocusedToggleAndReportsEachTime)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<selgadget> t = make(kind);
        t->ActivateKey();
        ASSERT_EQ(keyactive, t.get());
        for (int expected : {1, 0}) {
            key(XK_Return);
            EXPECT_EQ(drain(), std::vector<int>{7});
            EXPECT_EQ(t->State(), expected);
        }
        EXPECT_EQ(callbacks, 2);
    }
}

TEST_F(EveryToggleTest, AFocusChangeWhileHeldDoesNotUndoTheClick)
{
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<selgadget> t = make(kind);
        std::unique_ptr<selgadget> other = make(kKinds[2], 250);
        pointAt(t.get());
        kt_test::pressButton(d, 1);
        drain();
        ASSERT_EQ(keyactive, t.get());
        key(XK_Tab);
        drain();
        EXPECT_EQ(keyactive, other.get());
        EXPECT_EQ(t->State(), 1);
        kt_test::releaseButton(d, 1);
        EXPECT_EQ(drain(), std::vector<int>{7});
        EXPECT_EQ(t->State(), 1) << "reported with the state the click gave it";
    }
}
