/* Help bubbles driven by ticks (HandleEvent with no event) and real pointer
 * moves: the delays before opening and closing, the short delay after
 * moving on, closing on input, texts inherited from the gadget around, the
 * plain box and the shaped speech bubble with its tail and shadow. */
#include "gadget_fixture.h"

#include "core/KTprogram_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/helpgadget_p.h"
#include <ketrel/ketrel_config.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr int kNever = -1;     // what ticksUntil says for never

class HelpTest : public GadgetTest {
protected:
    void SetUp() override
    {
        saved = defaults;
        GadgetTest::SetUp();
        kt_internal::resetHelpBubble();
        kt_internal::setShapeQuery(nullptr);
        defaults.help_wait = 20;
        defaults.help_shown = 80;
        defaults.help_bubbles = 0;
        strcpy(defaults.font[7], "6x13");
        font = XLoadQueryFont(d, "6x13");
        ASSERT_NE(font, nullptr);
        pointAt(600, 600);
    }
    void TearDown() override
    {
        kt_internal::resetHelpBubble();
        kt_internal::setShapeQuery(nullptr);
        dropGadgets();
        if (font)
            XFreeFont(d, font);
        GadgetTest::TearDown();
        defaults = saved;
    }

    // A gadget with a help text, below the window or inside another gadget.
    Probe *helped(const char *text, int x, int y, int w = 60, int h = 30, gadget *in = nullptr)
    {
        auto *g = new Probe("helped");
        owned.emplace_back(g);
        if (text)
            g->HelpText(text);
        if (!in)
            return place(g, x, y, w, h);
        g->ParentClass(in);
        g->Dimensions(in->gg_win(), x, y, w, h);
        EXPECT_EQ(g->Create(), 1);
        return g;
    }

    // Inner gadgets first: their windows go with the outer one's.
    void dropGadgets()
    {
        while (!owned.empty())
            owned.pop_back();
    }

    // The events the pointer's move caused reach the dispatcher.
    void pointAt(int x, int y)
    {
        kt_test::movePointer(d, x, y);
        kt_test::drain();
    }
    // Moves the pointer to (dx, dy) inside g; returns that root position.
    void pointInto(gadget *g, int dx = 5, int dy = 5)
    {
        int rx, ry;
        GetPositionOnRoot(d, g->gg_win(), rx, ry);
        pointAt(rx + dx, ry + dy);
    }
    bool shown()
    {
        Window w = kt_internal::helpWindow()->window();
        XWindowAttributes a;
        return kt_internal::helpBubbleState().helpopen == 1 && w && XGetWindowAttributes(d, w, &a) &&
               a.map_state == IsViewable;
    }
    // Ticks until the condition holds; the number of ticks, or kNever after
    // `limit` ticks.
    int ticksUntil(const std::function<bool()> &condition, int limit = 300)
    {
        return kt_test::ticksUntil(condition, limit);
    }
    int ticksUntilShown(int limit = 300) { return ticksUntil([&] { return shown(); }, limit); }
    int ticksUntilClosed(int limit = 300) { return ticksUntil([&] { return !shown(); }, limit); }
    XWindowAttributes bubble()
    {
        XWindowAttributes a{};
        XGetWindowAttributes(d, kt_internal::helpWindow()->window(), &a);
        return a;
    }
    int textWidth(const char *text) { return XTextWidth(font, text, static_cast<int>(strlen(text))); }
    int textHeight() { return font->ascent + font->descent; }

    defaultstruct saved;
    XFontStruct *font = nullptr;
    std::vector<std::unique_ptr<Probe>> owned;
};

/* ---- when bubbles open and close ---- */

TEST_F(HelpTest, BubblesOpenAndCloseAfterTheConfiguredNumberOfTicks)
{
    struct Case {
        const char *what;
        int wait, shown;
        int firstOpen;      // the first bubble waits the compiled delay of 20 ticks
        int stays;          // ticks shown before closing: one past help_shown
        int nextOpen;       // after the pointer comes back
    };
    const Case cases[] = {
        {"defaults", 20, 80, 20, 81, 20},
        {"short delays", 5, 10, 20, 11, 5},
        {"kept until the pointer moves on", 20, 0, 20, kNever, kNever},
        {"switched off", 0, 80, kNever, kNever, kNever},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kt_internal::resetHelpBubble();
        dropGadgets();
        defaults.help_wait = c.wait;
        defaults.help_shown = c.shown;
        Probe *g = helped("Some help", 10, 20);

        pointInto(g);
        ASSERT_EQ(ticksUntilShown(), c.firstOpen);
        if (c.firstOpen == kNever)
            continue;
        ASSERT_EQ(ticksUntilClosed(), c.stays);
        if (c.stays == kNever)
            continue;
        // Closed by time: no new bubble while the pointer stays.
        EXPECT_EQ(ticksUntilShown(), kNever);
        EXPECT_EQ(kt_internal::helpBubbleState().helpopen, 2);

        pointAt(600, 600);
        pointInto(g);
        EXPECT_EQ(ticksUntilShown(), c.nextOpen);
    }
}

TEST_F(HelpTest, MovingOnToANeighbourOpensItsBubbleAfterTheShortDelay)
{
    Probe *a = helped("A", 10, 20);
    Probe *b = helped("The neighbour's longer text", 70, 20);
    pointInto(a);
    ASSERT_EQ(ticksUntilShown(), 20);
    EXPECT_EQ(bubble().width, textWidth("A") + 4);

    pointInto(b);
    EXPECT_FALSE(shown());
    EXPECT_EQ(ticksUntilShown(), 6);
    EXPECT_EQ(bubble().width, textWidth("The neighbour's longer text") + 4);
}

TEST_F(HelpTest, InputClosesTheBubbleUntilThePointerEntersAgain)
{
    struct Case {
        const char *what;
        std::function<void(Display *)> input;
    };
    const Case cases[] = {
        {"a key", [](Display *d) {
             kt_test::pressKey(d, XK_a);
             kt_test::releaseKey(d, XK_a);
         }},
        {"a button", [](Display *d) { kt_test::click(d, 1); }},
        // Motion reaches only gadgets that ask for it; entering moves too, so
        // the gadget asks only while the bubble is shown.
        {"motion over the gadget", [this](Display *) {
             gadget *g = owned.back().get();
             g->SetEvents(PointerMotionMask);
             pointInto(g, 9, 9);
             g->SetEvents(0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kt_internal::resetHelpBubble();
        dropGadgets();
        Probe *g = helped("Close me", 10, 20);
        pointInto(g);
        ASSERT_EQ(ticksUntilShown(), 20);

        c.input(d);
        kt_test::drain();
        EXPECT_FALSE(shown());
        EXPECT_EQ(kt_internal::currenthelp, nullptr);
        EXPECT_EQ(ticksUntilShown(100), kNever);

        // Closed by input, not by moving on: the full delay again.
        pointAt(600, 600);
        pointInto(g);
        EXPECT_EQ(ticksUntilShown(), 20);
    }
}

TEST_F(HelpTest, AGadgetWithoutTextShowsTheTextOfTheGadgetAroundIt)
{
    const char *groupText = "The group's help";
    Probe *group = helped(groupText, 10, 20, 200, 100);
    Probe *plain = helped(nullptr, 10, 10, 60, 30, group);
    Probe *silenced = helped("", 100, 10, 60, 30, group);
    Probe *own = helped("Own", 10, 60, 60, 30, group);
    struct Case {
        const char *what;
        gadget *under;
        const char *text;   // null: no bubble
    };
    const Case cases[] = {
        {"no text of its own", plain, groupText},
        {"an empty text", silenced, nullptr},
        {"a text of its own", own, "Own"},
        {"the group itself", group, groupText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pointAt(600, 600);
        pointInto(c.under, 7, 9);
        int px = 0, py = 0, rx, ry;
        GetPositionOnRoot(d, c.under->gg_win(), rx, ry);
        px = rx + 7;
        py = ry + 9;
        if (!c.text) {
            EXPECT_EQ(ticksUntilShown(), kNever);
            continue;
        }
        ASSERT_NE(ticksUntilShown(), kNever);
        XWindowAttributes a = bubble();
        EXPECT_EQ(a.width, textWidth(c.text) + 4);
        // The bubble belongs to the gadget under the pointer.
        EXPECT_EQ(kt_internal::currenthelp, c.under);
        EXPECT_EQ(a.x, px + 15);
        EXPECT_EQ(a.y, py + 4);
    }
}

/* ---- the two kinds of bubble ---- */

TEST_F(HelpTest, APlainBoxSitsBelowRightOfThePointerAtTheSizeOfItsText)
{
    struct Case {
        const char *what;
        int bubbles;
        bool shapeExtension;
        int warnings;       // "no shape extension on this display", once per process
    };
    const Case cases[] = {
        {"boxes chosen", 0, true, 0},
        {"bubbles chosen, a server without shapes", 1, false, 1},
    };
    const char *text = "Plain box text";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kt_internal::resetHelpBubble();
        dropGadgets();
        if (!c.shapeExtension)
            kt_internal::setShapeQuery([](Display *) { return false; });
        defaults.help_bubbles = c.bubbles;
        Probe *g = helped(text, 30, 40);
        kt_test::StderrCapture err;
        for (int round = 0; round < 2; round++) {
            pointAt(600, 600);
            pointInto(g, 7, 9);
            ASSERT_NE(ticksUntilShown(), kNever);
            int rx, ry;
            GetPositionOnRoot(d, g->gg_win(), rx, ry);
            XWindowAttributes a = bubble();
            EXPECT_EQ(a.x, rx + 7 + 15);
            EXPECT_EQ(a.y, ry + 9 + 4);
            EXPECT_EQ(a.width, textWidth(text) + 4);
            EXPECT_EQ(a.height, textHeight() + 4);
            EXPECT_EQ(a.border_width, 1);
            EXPECT_TRUE(a.override_redirect);
            int count = 0, ordering = 0;
            XRectangle *rects =
                XShapeGetRectangles(d, kt_internal::helpWindow()->window(), ShapeBounding, &count, &ordering);
            EXPECT_EQ(count, 1);    // unshaped: the window's own rectangle
            if (rects)
                XFree(rects);

            // Drawn: the corner mark in black on the bubble's pale yellow.
            gadget *drawn = kt_internal::helpBubbleGadget();
            XImage *image = XGetImage(d, drawn->gg_win(), 0, 0, a.width, a.height, AllPlanes, ZPixmap);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(XGetPixel(image, 0, 0), drawn->blackpixel);
            EXPECT_EQ(XGetPixel(image, 10, 1), drawn->blackpixel);
            EXPECT_EQ(XGetPixel(image, a.width - 1, a.height - 1), 0xFAFAC8UL);
            XDestroyImage(image);
        }
        std::string warnings = err.text();
        int found = 0;
        for (size_t at = 0; (at = warnings.find("no shape extension on this display", at)) != std::string::npos; at++)
            found++;
        EXPECT_EQ(found, c.warnings);
    }
}

class ShapedBubble {
public:
    ShapedBubble(Display *d, Window w) : rects(XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering)) {}
    ~ShapedBubble()
    {
        if (rects)
            XFree(rects);
    }
    bool contains(int x, int y) const
    {
        for (int i = 0; i < count; i++)
            if (x >= rects[i].x && x < rects[i].x + rects[i].width && y >= rects[i].y &&
                y < rects[i].y + rects[i].height)
                return true;
        return false;
    }
    int count = 0, ordering = 0;
    XRectangle *rects;
};

TEST_F(HelpTest, AShapedBubbleStandsAboveTheGadgetWithItsTailAndShadow)
{
    defaults.help_bubbles = 1;
    const char *text = "A speech bubble";
    const int w = textWidth(text) + 4;      // the body
    const int h = textHeight() + 4 + 20;    // body and tail
    Probe *g = helped(text, 100, 140, 80, 30);
    int rx, ry;
    GetPositionOnRoot(d, g->gg_win(), rx, ry);

    pointInto(g, 40, 20);
    ASSERT_EQ(ticksUntilShown(), 20);
    XWindowAttributes a = bubble();
    EXPECT_EQ(a.width, w + 5);
    EXPECT_EQ(a.height, h);
    EXPECT_EQ(a.border_width, 0);
    EXPECT_EQ(a.x, rx + 80 - w - 6);
    EXPECT_EQ(a.y, ry - h + 6);

    ShapedBubble shape(d, kt_internal::helpWindow()->window());
    ASSERT_GT(shape.count, 0);
    EXPECT_TRUE(shape.contains(w / 2, 2));          // the body
    EXPECT_FALSE(shape.contains(0, 0));             // its cut corner
    EXPECT_TRUE(shape.contains(w - 10, h - 15));    // the tail, at the right end
    EXPECT_FALSE(shape.contains(w - 30, h - 15));
    // The shadow on the right: a checkerboard from row 5 down.
    EXPECT_FALSE(shape.contains(w + 2, 2));
    EXPECT_NE(shape.contains(w + 1, 10), shape.contains(w + 2, 10));
    EXPECT_NE(shape.contains(w + 1, 10), shape.contains(w + 1, 11));
}

TEST_F(HelpTest, AShapedBubbleStaysOnTheScreenAndOffThePointer)
{
    defaults.help_bubbles = 1;
    const char *text = "A rather long text for a narrow gadget";
    const int w = textWidth(text) + 4;
    const int h = textHeight() + 4 + 20;
    enum Place { AboveGadget, AbovePointer, BelowPointer };
    struct Case {
        const char *what;
        int x, y, width;        // the gadget in the window
        int dy;                 // the pointer below the gadget's top
        Place place;
    };
    const Case cases[] = {
        {"pointer high in the gadget: above the pointer", 200, 150, 60, 2, AbovePointer},
        {"left edge: pushed right, the tail moves back", 0, 150, 20, 20, AboveGadget},
        {"top edge: below the pointer", 100, 0, 60, 5, BelowPointer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kt_internal::resetHelpBubble();
        dropGadgets();
        Probe *g = helped(text, c.x, c.y, c.width, 30);
        int rx, ry;
        GetPositionOnRoot(d, g->gg_win(), rx, ry);
        pointAt(600, 600);
        pointInto(g, 3, c.dy);
        int px = rx + 3, py = ry + c.dy;
        ASSERT_EQ(ticksUntilShown(), 20);
        XWindowAttributes a = bubble();
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        // The pointer stays outside, or the bubble would close at once.
        EXPECT_FALSE(px >= a.x && px < a.x + a.width && py >= a.y && py < a.y + a.height);

        EXPECT_EQ(a.y, c.place == AboveGadget ? ry - h + 6 : c.place == AbovePointer ? py - h - 2 : py + 4);

        int wanted = rx + c.width - w - 6;
        int shift = wanted < 0 ? -wanted : 0;
        EXPECT_EQ(a.x, wanted + shift);
        ShapedBubble shape(d, kt_internal::helpWindow()->window());
        EXPECT_TRUE(shape.contains(w - shift - 10, h - 15));
        if (shift > 20) {
            EXPECT_FALSE(shape.contains(w - 10, h - 15));
        }
    }
}

/* ---- the objects ---- */

TEST_F(HelpTest, TheBubbleAndTheKeyGadgetLiveBelowTheServiceObject)
{
    Ketrel *helpwin = kt_internal::helpWindow();
    EXPECT_EQ(helpwin->ParentClass(), kt_internal::serviceobjs());
    EXPECT_STREQ(helpwin->FullName(), "demo.internals.helpwindow");
    EXPECT_STREQ(kt_internal::helpBubbleGadget()->FullName(), "demo.internals.helpwindow.helpgadget");
    EXPECT_EQ(kt_internal::dummyGadget()->ParentClass(), helpwin);
}

}  // namespace
