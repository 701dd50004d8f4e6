/* Knob toggles and their radio group: the fixed size from the label, the knob
 * showing the state, which redraws clear the window and which draw over it
 * (a marked pixel in the label area tells), and the radio group built from
 * labels. */
#include "toggle_fixture.h"

#include <ketrel/selknob.h>

#include <memory>

namespace {

int callbacks = 0;
void countCallback(gadget *, int) { callbacks++; }

class SelknobTest : public ToggleTest {
protected:
    // Wider than its limits, so the label area has room for a marked pixel.
    selknob *make(const char *name, const char *label, int x = 10)
    {
        selknob *k = new selknob;
        k->Name(name);
        k->Text(label);
        k->Font("6x13");
        k->ID(3);
        k->Callback(countCallback);
        k->GSetLimits();
        callbacks = 0;
        place(k, x, 20, 120, k->gg_minheight());
        drain();
        return k;
    }
    // The middle of the knob: 6x13 gives a 15-pixel control and a knob
    // square from (1, 1) with 13-pixel sides.
    unsigned long knob(gadget *k) { return pixel(k, 7, 7); }
    static constexpr int kMarkX = 110, kMarkY = 2;
    bool marked(gadget *k) { return pixel(k, kMarkX, kMarkY) == 0x123456; }
};

}  // namespace

TEST_F(SelknobTest, TheSizeIsFixedByTheLabel)
{
    const char *labels[] = {"On", "_Shortcut", "A label of some length"};
    for (const char *label : labels) {
        selknob k;
        k.Text(label);
        k.Font("6x13");
        k.GSetLimits();
        std::string shown = label;
        if (!shown.empty() && shown[0] == '_')
            shown.erase(0, 1);
        XFontStruct *font = k.gg_font();
        int h = font->ascent + font->descent;
        int w = XTextWidth(font, shown.c_str(), static_cast<int>(shown.size())) + h + 8;
        EXPECT_EQ(k.gg_minwidth(), w) << label;
        EXPECT_EQ(k.gg_maxwidth(), w) << label;
        EXPECT_EQ(k.gg_minheight(), h + 2) << label;
        EXPECT_EQ(k.gg_maxheight(), h + 2) << label;
    }
    selknob fifty;
    fifty.Text("Fifty");    // a 6x13 label of 5 characters: 30 x 13
    fifty.Font("6x13");
    fifty.GSetLimits();
    EXPECT_EQ(fifty.gg_minwidth(), 30 + 13 + 8);
    EXPECT_EQ(fifty.gg_minheight(), 15);
}

TEST_F(SelknobTest, AClickFlipsTheKnobAndReports)
{
    std::unique_ptr<selknob> k(make("bold", "Bold"));
    EXPECT_EQ(k->gg_mode(), GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    EXPECT_EQ(k->GetKeyHandler(), 2);
    EXPECT_EQ(knob(k.get()), kBackground);
    pointAt(k.get());
    for (int expected : {1, 0}) {
        kt_test::click(d, 1);
        EXPECT_EQ(drain(), std::vector<int>{3});
        EXPECT_EQ(k->State(), expected);
        EXPECT_EQ(knob(k.get()), expected ? kSelected : kBackground);
    }
    EXPECT_EQ(callbacks, 2);
}

TEST_F(SelknobTest, ReturnRedrawsOnlyTheKnob)
{
    std::unique_ptr<selknob> k(make("bold", "Bold"));
    k->ActivateKey();
    drain();
    // A pixel of the label's text, painted over: redrawing the label would
    // paint it back.
    int textX = -1, textY = -1;
    for (int y = 2; y < k->gg_height() - 2 && textX < 0; y++)
        for (int x = 16; x < 60 && textX < 0; x++)
            if (pixel(k.get(), x, y) != kBackground)
                textX = x, textY = y;
    ASSERT_GE(textX, 0);
    mark(k.get(), textX, textY);
    mark(k.get(), kMarkX, kMarkY);
    key(XK_Return);
    EXPECT_EQ(drain(), std::vector<int>{3});
    EXPECT_EQ(k->State(), 1);
    EXPECT_EQ(knob(k.get()), kSelected);
    EXPECT_EQ(pixel(k.get(), textX, textY), 0x123456u) << "the label was not drawn again";

    XClearArea(d, k->gg_win(), 0, 0, 0, 0, True);
    drain();
    EXPECT_FALSE(marked(k.get())) << "an exposure clears first";
    EXPECT_EQ(knob(k.get()), kSelected);
}

TEST_F(SelknobTest, OnlyTheEndOfTheLockClearsTheWindow)
{
    std::unique_ptr<selknob> k(make("bold", "Bold"));
    mark(k.get(), kMarkX, kMarkY);
    k->Lock();
    drain();
    EXPECT_TRUE(marked(k.get())) << "the locked looks are drawn over the old contents";
    k->Unlock();
    drain();
    EXPECT_FALSE(marked(k.get())) << "unlocking clears once";

    mark(k.get(), kMarkX, kMarkY);
    k->State(1);
    EXPECT_EQ(knob(k.get()), kSelected) << "drawn at once";
    EXPECT_TRUE(marked(k.get())) << "a redraw without a change of the lock draws over";
    EXPECT_EQ(callbacks, 0);
}

TEST_F(SelknobTest, TheRadioGroupIsBuiltFromLabels)
{
    const char *const labels[] = {"_Left", "_Centre", "_Right", nullptr};
    mxknob m;
    m.Name("align");
    m.Font("6x13");
    m.Items(labels);
    m.Horiz();
    m.ID(12);
    m.GSetLimits();
    place(&m, 10, 10, m.gg_minwidth(), m.gg_minheight());
    drain();
    std::vector<gadget *> items = members(&m);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1]->y, items[0]->y) << "side by side";
    EXPECT_GT(items[1]->x, items[0]->x);
    EXPECT_EQ(knob(items[0]), kSelected);
    EXPECT_EQ(knob(items[2]), kBackground);

    key(XK_r);
    EXPECT_EQ(drain(), std::vector<int>{12});
    EXPECT_EQ(m.Selected(), 2);
    EXPECT_EQ(knob(items[0]), kBackground);
    EXPECT_EQ(knob(items[2]), kSelected);

    pointAt(items[1]);
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{12});
    EXPECT_EQ(m.Selected(), 1);

    m.Free();
    m.Items(labels);
    m.GSetLimits();
    place(&m, 10, 10, m.gg_minwidth(), m.gg_minheight());
    drain();
    EXPECT_EQ(members(&m).size(), 3u);
    EXPECT_EQ(knob(members(&m)[1]), kSelected) << "the selection outlives the rebuilding";
}
