/* Framed and margin groups: their borders in the layout, and on the private
 * server the etched frame's pixels, the title in its gap (font pinned to
 * 6x13: 13 pixels high, 6 a character), the locked title, a title changed
 * after creation, and members inside a margin. */
#include "gadget_fixture.h"

#include <ketrel/bordergroup.h>
#include <ketrel/spacegroup.h>

#include <X11/Xutil.h>

#include <set>
#include <vector>

namespace {

// Returns the distinct pixel values in a rectangle of the window. It returns an empty set when the
// image cannot be read.
std::set<unsigned long> coloursIn(Display *d, Window w, int x, int y, int width, int height)
{
    std::set<unsigned long> out;
    XImage *image = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
    for (int row = 0; image && row < height; row++)
        for (int col = 0; col < width; col++)
            out.insert(XGetPixel(image, col, row));
    if (image)
        XDestroyImage(image);
    return out;
}

}  // namespace

TEST(FramedGroups, BordersMakeRoomForTheFrameAndTheMargin)
{
    gadget a, b;
    bordergroup frame;
    frame.Add(&a)->Add(&b);
    frame.GSetLimits();
    // With no title, the groove and margin take 4 on every side. The minimum size is the members'
    // 1 wide and 2 high, as the test expects, plus 8.
    EXPECT_EQ(frame.border_left, 4);
    EXPECT_EQ(frame.border_top, 4) << "without a title";
    EXPECT_EQ(frame.minWidth(), 1 + 8);
    EXPECT_EQ(frame.minHeight(), 2 + 8);
    EXPECT_STREQ(frame.Class(), "group");
    EXPECT_STREQ(frame.Name(), "bordergroup");

    gadget c;
    spacegroup margin;
    margin.Border(10);
    margin.Add(&c);
    margin.GSetLimits();
    // A margin of 10 on each side: 1 + 20 = 21.
    EXPECT_EQ(margin.minWidth(), 21);
    EXPECT_EQ(margin.border_bottom, 10);
    EXPECT_STREQ(margin.Name(), "spacegroup");
}

class FrameTest : public GadgetTest {
protected:
    // Frees the frame and its member windows before the fixture deletes the window and the
    // program.
    void TearDown() override
    {
        frame.Free();
        GadgetTest::TearDown();
    }
    void create(const char *title)
    {
        // The font is pinned before Title so that the title's height is 13.
        ASSERT_NE(frame.Font("6x13"), nullptr);
        frame.Title(title);
        frame.Add(&inside);
        frame.ParentClass(window);
        ASSERT_NE(frame.Create(window->window(), 10, 10, W, H), 0);
        // GExpose is called directly and then synced, so the frame is drawn before its pixels are
        // read.
        frame.GExpose(nullptr);
        XSync(d, False);
    }
    // Coordinates are inside the frame's own window.
    unsigned long at(int x, int y) { return kt_test::pixel(d, frame.gg_win(), x, y); }

    static constexpr int W = 120, H = 80;
    Probe inside{"inside"};
    bordergroup frame;
};

TEST_F(FrameTest, TheFrameIsAnEtchedGrooveWithTheTitleInAGapOfItsTopEdge)
{
    create("Ti");
    // T is the title height 13 plus 2. The groove runs at a = 7, the middle of the top border. The
    // gap is the title's width plus 4, centred: half = (2*6 + 4)/2 = 8.
    const int T = 15, a = T / 2, half = (12 + 4) / 2;
    ASSERT_EQ(frame.border_top, T) << "title height 13 plus 2";
    EXPECT_EQ(inside.x, 4);
    EXPECT_EQ(inside.y, T);

    const unsigned long shadow = frame.col_shadow2(), shine = frame.col_shine2(), back = frame.Background();
    struct Point {
        const char *what;
        int x, y;
        unsigned long colour;
    } points[] = {
        {"dark outline, left", 1, 40, shadow},
        {"dark outline, right", W - 3, 40, shadow},
        {"dark outline, top", 10, a + 1, shadow},
        {"dark outline, bottom", 30, H - 3, shadow},
        {"light line inside the top", 10, a + 2, shine},
        {"light line inside the left", 2, 40, shine},
        {"light line outside the right", W - 2, 40, shine},
        {"light line outside the bottom", 30, H - 2, shine},
        {"gap in the top edge, left end", W / 2 - half, a + 1, back},
        {"gap in the top edge, right end", W / 2 + half, a + 2, back},
        {"above the frame", 10, 2, back},
    };
    for (const Point &p : points)
        EXPECT_EQ(at(p.x, p.y), p.colour) << p.what;
    // Any pixel in the text colour inside the gap proves the title was drawn there.
    EXPECT_EQ(coloursIn(d, frame.gg_win(), W / 2 - half, 1, 2 * half, T).count(frame.col_text()), 1u)
        << "the title is drawn in the gap";
}

TEST_F(FrameTest, ALockedFrameDrawsItsTitleLocked)
{
    create("Ti");
    frame.Lock();
    frame.GExpose(nullptr);
    XSync(d, False);
    // The rectangle covers the title's gap: 16 wide around the centre, 15 high.
    auto colours = coloursIn(d, frame.gg_win(), W / 2 - 8, 1, 16, 15);
    // Locked, the title shows no text colour and shadow2 instead. The lock also reaches the member
    // inside.
    EXPECT_EQ(colours.count(frame.col_text()), 0u);
    EXPECT_EQ(colours.count(frame.col_shadow2()), 1u);
    EXPECT_EQ(inside.gg_locked(), 1);
    frame.Unlock();
}

TEST_F(FrameTest, ANewTitleIsDrawnAtOnceAndMovesNothing)
{
    create("Ti");
    XWindowAttributes before;
    XGetWindowAttributes(d, inside.gg_win(), &before);
    frame.Title("A longer title");      // 14 characters: 84 + 4
    XSync(d, False);
    // The new title is 14 characters: 84 + 4 = 88 wide, so half = 44. The point one pixel inside
    // the gap's left end, on the dark line's row, must now show the background.
    const int a = 15 / 2, half = 88 / 2;
    EXPECT_EQ(at(W / 2 - half + 1, a + 1), frame.Background()) << "the gap follows the new title";
    EXPECT_EQ(frame.border_top, 15) << "the top border stays until the group is measured again";
    // The member's position and width are unchanged, so changing the title moved nothing.
    XWindowAttributes after;
    XGetWindowAttributes(d, inside.gg_win(), &after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, before.width);
}

TEST_F(FrameTest, WithoutATitleTheFrameIsClosed)
{
    create(nullptr);
    EXPECT_EQ(frame.border_top, 4);
    // With no title and a top border of 4, the groove is unbroken above the centre: dark at y = 1,
    // light at y = 2.
    EXPECT_EQ(at(W / 2, 1), frame.col_shadow2());
    EXPECT_EQ(at(W / 2, 2), frame.col_shine2());
}

TEST_F(GadgetTest, MembersOfASpaceGroupSitInsideItsMargin)
{
    Probe p("p");
    spacegroup margin;
    margin.Border(10);
    margin.Add(&p);
    margin.ParentClass(window);
    ASSERT_NE(margin.Create(window->window(), 0, 0, 100, 80), 0);
    XSync(d, False);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, p.gg_win(), &a));
    // A margin of 10 on a 100x80 group puts the member at 10,10 and makes it 80x60.
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 10);
    EXPECT_EQ(a.width, 80);
    EXPECT_EQ(a.height, 60);
    margin.Free();
}
