/* Push buttons: limits from the label, the mode "hilight" chooses, the
 * looks read back from the server, and selection by the mouse. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/button.h>
#include <ketrel/resource.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <algorithm>
#include <memory>

namespace {

constexpr unsigned long kBackground = 0xa0a0a0, kSelected = 0x8f8f8f, kShineBackground = 0xc2c2c2;

class ButtonTest : public GadgetTest {
protected:
    button *make(const char *name, const char *label, int x = 10, int w = 80, int h = 30)
    {
        button *b = new button;
        b->Name(name);
        b->Text(label);
        b->Font("6x13");
        b->GSetLimits();
        return place(b, x, 20, w, h);
    }
    void pointAt(gadget *g, int dx = 0) { kt_test::pointAtMiddle(g, dx); }
};

using kt_test::drain;
using kt_test::pixel;

}  // namespace

TEST_F(ButtonTest, LimitsComeFromTheLabelWithoutItsShortcutMark)
{
    std::unique_ptr<button> b(make("cancel", "_Cancel"));
    XFontStruct *font = b->gg_font();
    EXPECT_EQ(b->gg_minwidth(), XTextWidth(font, "Cancel", 6) + 14);
    EXPECT_EQ(b->gg_minheight(), font->ascent + font->descent + 10);
    EXPECT_EQ(b->gg_maxheight(), 0xffffff);
    EXPECT_EQ(b->limits_valid, 1);

    fbutton f;
    f.Text("Fixed");
    f.Font("6x13");
    f.GSetLimits();
    EXPECT_EQ(f.gg_maxheight(), f.gg_minheight());
    EXPECT_EQ(f.gg_maxwidth(), 0xffffff);
    EXPECT_STREQ(f.Class(), "button");
    EXPECT_TRUE(f.IsClassType("fbutton"));
    EXPECT_TRUE(f.IsClassType("button"));
}

TEST_F(ButtonTest, HilightChoosesTheMode)
{
    setResource("demo.main.lit.hilight", "TRUE");
    setResource("demo.main.plain.hilight", "yes");
    std::unique_ptr<button> lit(make("lit", "Lit"));
    std::unique_ptr<button> plain(make("plain", "Plain", 100));
    std::unique_ptr<button> unset(make("unset", "Unset", 200));
    EXPECT_EQ(lit->gg_mode(), GM_LOCKENDSHOVER | GM_COMPRESSEXPOSE | GM_FOCUS | GM_HOVER | GM_BUTTON1);
    EXPECT_EQ(plain->gg_mode(), GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    EXPECT_EQ(unset->gg_mode(), GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    EXPECT_EQ(unset->GetKeyHandler(), 2) << "a shortcut selects a button";
}

TEST_F(ButtonTest, AClickDrawsPressedThenReleasedAndSelects)
{
    std::unique_ptr<button> ok(make("ok", "OK"));
    ok->ID(5);
    drain();
    EXPECT_EQ(pixel(ok.get(), 40, 6), kBackground) << "raised";
    pointAt(ok.get());
    drain();
    kt_test::pressButton(d, 1);
    drain();
    EXPECT_EQ(pixel(ok.get(), 40, 6), kSelected) << "pressed";
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{5});
    EXPECT_EQ(pixel(ok.get(), 40, 6), kBackground) << "released";
    EXPECT_EQ(keyactive, ok.get()) << "a click gives the button the focus";
}

// A label longer than the server takes in one request, on a button as wide
// as the label asks (as wide as a gadget can be: the label is centred in
// it): the program goes on, and the part of the button in sight shows the
// label's letters, as a short button with the same letters does.
TEST_F(ButtonTest, ALabelLongerThanOneRequestShowsItsStart)
{
    std::string label;
    for (int i = 0; i < 300000; i++)
        label += static_cast<char>('a' + i % 26);
    auto sized = [&](const std::string &text, int y) {
        button *b = new button;
        b->Text(text.c_str());
        b->Font("6x13");
        b->GSetLimits();
        return std::unique_ptr<button>(place(b, 0, y, b->gg_minwidth(), 30));
    };
    std::unique_ptr<button> longer = sized(label, 20), start = sized(label.substr(0, 40), 60);
    drain();
    const unsigned long face = kt_test::pixels(d, start->gg_win(), 2, 2, 1, 1)[0];
    auto ink = [&](button *b) {
        std::vector<unsigned long> row = kt_test::pixels(d, b->gg_win(), 4, 4, 100, 22);
        return std::count_if(row.begin(), row.end(), [&](unsigned long p) { return p != face; });
    };
    EXPECT_GT(ink(longer.get()), 0) << "the label's letters are drawn";
    EXPECT_GT(ink(start.get()), 0);
    // The connection survived the drawing: the server still answers.
    XWindowAttributes a;
    EXPECT_TRUE(XGetWindowAttributes(d, longer->gg_win(), &a));
}

// A label is drawn with the width its layout measured until the label,
// the button's font or its "text" resource changes; from then on the
// button shows what a button made that way from the start shows, in each
// of its looks.
TEST_F(ButtonTest, AChangeAfterTheLayoutIsDrawnAsAButtonMadeWithItDrawsIt)
{
    struct Case {
        const char *what;
        void (*change)(button *b);
        void (*asMade)(button *b);
    } cases[] = {
        {"label", [](button *b) { b->Text("Cancel"); }, [](button *b) { b->Text("Cancel"); }},
        {"font", [](button *b) { b->Font("9x15"); }, [](button *b) { b->Font("9x15"); }},
        {"configuration font", [](button *b) { b->Font(1); }, [](button *b) { b->Font(1); }},
        {"label with a shortcut", [](button *b) { b->Text("O_ther"); }, [](button *b) { b->Text("O_ther"); }},
        // Last: the resource stays for the rest of the run.
        {"text resource", [](button *) { setResource("demo.main.changed.text", "Apply"); },
         [](button *) { setResource("demo.main.made.text", "Apply"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<button> changed(make("changed", "OK"));
        drain();
        const std::vector<unsigned long> before = kt_test::pixels(d, changed->gg_win(), 0, 0, 80, 30);
        c.change(changed.get());

        button *b = new button;
        b->Name("made");
        b->Text("OK");
        b->Font("6x13");
        c.asMade(b);
        b->GSetLimits();
        std::unique_ptr<button> made(place(b, 100, 20, 80, 30));
        drain();
        changed->GExpose(nullptr);
        made->GExpose(nullptr);
        auto looks = [&](button *x) {
            std::vector<unsigned long> all = kt_test::pixels(d, x->gg_win(), 0, 0, 80, 30);
            x->GActionPress(0, 0, 0, 0, 0, 0, GT_MOUSE);
            std::vector<unsigned long> pressed = kt_test::pixels(d, x->gg_win(), 0, 0, 80, 30);
            x->Lock();
            x->GExpose(nullptr);
            std::vector<unsigned long> locked = kt_test::pixels(d, x->gg_win(), 0, 0, 80, 30);
            x->Unlock();
            all.insert(all.end(), pressed.begin(), pressed.end());
            all.insert(all.end(), locked.begin(), locked.end());
            return all;
        };
        const std::vector<unsigned long> shown = looks(changed.get());
        EXPECT_NE(std::vector<unsigned long>(shown.begin(), shown.begin() + 80 * 30), before) << "the change shows";
        EXPECT_TRUE(shown == looks(made.get()));
    }
}

TEST_F(ButtonTest, ReleasingOutsideDoesNotSelect)
{
    std::unique_ptr<button> ok(make("ok", "OK"));
    ok->ID(5);
    drain();
    pointAt(ok.get());
    drain();
    kt_test::pressButton(d, 1);
    drain();
    pointAt(ok.get(), 200);
    drain();
    EXPECT_EQ(pixel(ok.get(), 40, 6), kBackground) << "released look once the pointer left";
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{});
}

TEST_F(ButtonTest, OnlyAHilightButtonLightsUpUnderThePointer)
{
    setResource("demo.main.lit.hilight", "True");
    std::unique_ptr<button> lit(make("lit", "Lit"));
    std::unique_ptr<button> plain(make("plain", "Plain", 150));
    drain();
    pointAt(lit.get());
    drain();
    EXPECT_EQ(pixel(lit.get(), 40, 6), kShineBackground);
    pointAt(plain.get());
    drain();
    EXPECT_EQ(pixel(lit.get(), 40, 6), kBackground) << "leaving restores the raised look";
    EXPECT_EQ(pixel(plain.get(), 40, 6), kBackground);
}

TEST_F(ButtonTest, ALockedButtonShowsTheStippleAndIgnoresClicks)
{
    std::unique_ptr<button> ok(make("ok", "OK"));
    ok->ID(5);
    ok->Lock();
    drain();
    int background = 0, other = 0;
    for (int x = 4; x < 76; x++)
        (pixel(ok.get(), x, 6) == kBackground ? background : other)++;
    EXPECT_GT(other, 0) << "the stipple covers part of the inside";
    EXPECT_GT(background, 0);
    pointAt(ok.get());
    drain();
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{});
}

TEST_F(ButtonTest, ReturnFlashesTheFocusedButtonThenSelectsIt)
{
    std::unique_ptr<button> ok(make("ok", "OK"));
    ok->ID(5);
    // Keys go to the focus window, or to the gadget under the pointer in it.
    window->Event(KeyPressMask);
    XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
    drain();
    ok->ActivateKey();
    ASSERT_EQ(keyactive, ok.get());
    auto start = std::chrono::steady_clock::now();
    kt_test::pressKey(d, XK_Return);
    kt_test::releaseKey(d, XK_Return);
    EXPECT_EQ(drain(), std::vector<int>{5});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << "the flash";
    EXPECT_EQ(pixel(ok.get(), 40, 6), kBackground) << "raised again";
}

TEST_F(ButtonTest, TheLabelsShortcutSelectsWithoutTheFocus)
{
    std::unique_ptr<button> save(make("save", "_Save"));
    std::unique_ptr<button> other(make("other", "Other", 150));
    save->ID(8);
    other->ID(9);
    drain();
    other->ActivateKey();
    window->Event(KeyPressMask);
    XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
    drain();
    kt_test::pressKey(d, XK_s);
    kt_test::releaseKey(d, XK_s);
    EXPECT_EQ(drain(), std::vector<int>{8});
}

// The key a label binds is the letter it shows underlined, nothing else: a
// letter of a font tag or after an escaped underscore binds nothing.  Each
// case presses its key and then the shortcut of a second button, so that
// the second button's report marks when the first key was served.
TEST_F(ButtonTest, ALabelBindsOnlyTheLetterItDrawsUnderlined)
{
    struct Case {
        const char *label;
        unsigned long key;
        bool selects;
    } cases[] = {
        {"_Save", XK_s, true},     {"{FONT_BIG}Save", XK_b, false}, {"a\\_b", XK_b, false},
        {"{FONT_BIG}_Go", XK_g, true}, {"a_b_c", XK_c, true},     {"a_b_c", XK_b, false},
    };
    window->Event(KeyPressMask);
    XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
    std::unique_ptr<button> marker(make("marker", "_Zed", 150));
    marker->ID(9);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<button> tested(make("tested", c.label));
        tested->ID(8);
        kt_test::drain();
        for (unsigned long key : {c.key, static_cast<unsigned long>(XK_z)}) {
            kt_test::pressKey(d, key);
            kt_test::releaseKey(d, key);
        }
        std::vector<int> ids;
        ASSERT_TRUE(kt_test::waitUntil([&] {
            if (int id = gadget::TickEvent(nullptr); id > 0)
                ids.push_back(id);
            return !ids.empty() && ids.back() == 9;
        }));
        EXPECT_EQ(ids, c.selects ? std::vector<int>({8, 9}) : std::vector<int>{9});
    }
}
