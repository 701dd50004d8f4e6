/* The labelled gadget on the private server, with the label font pinned to
 * 6x13 (6 pixels a character, 13 a line): its label column, the wrapped
 * gadget's place beside it, columns shared through a group, the label's
 * vertical alignment, aspect gadgets, resizing, locking and creating after
 * Free without a gadget. */
#include "gadget_fixture.h"

#include <ketrel/group.h>
#include <ketrel/lefttext.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>

#include <memory>

namespace {

// A gadget with fixed limits, set per test.
class Sized : public gadget {
public:
    // The maxima default to 0xffffff, which the lefttext passes through unchanged as its own
    // maximum width.
    Sized(int minw, int minh, int maxw = 0xffffff, int maxh = 0xffffff)
        : mw(minw), mh(minh), xw(maxw), xh(maxh)
    {
        Name("sized");
    }
    // Copies the limits chosen by the test into the gadget's fields before the base class runs.
    // The one aspect pair serves as both minimum and maximum, so a nonzero ax, ay pins the ratio
    // exactly. With both at 0 the lefttext wraps the gadget directly, with no aspect group between
    // them.
    void GSetLimits() override
    {
        minwidth = mw;
        minheight = mh;
        maxwidth = xw;
        maxheight = xh;
        minxaspect = ax;
        minyaspect = ay;
        maxxaspect = ax;
        maxyaspect = ay;
        gadget::GSetLimits();
    }
    int mw, mh, xw, xh;
    int ax = 0, ay = 0;
};

struct Geometry {
    int x, y, w, h;
};

// Asks the server rather than the gadget, so the test checks the windows that were really made. A
// zero window or a failed query gives -1 in every field, so the comparisons fail instead of
// reading uninitialised attributes.
Geometry serverGeometry(Display *d, Window w)
{
    XWindowAttributes a;
    if (!w || !XGetWindowAttributes(d, w, &a))
        return {-1, -1, -1, -1};
    return {a.x, a.y, a.width, a.height};
}

// The rows of the box x, y, w, h of window `w` that hold a pixel other
// than `back`: first and last, -1 when none.
std::pair<int, int> inkRows(Display *d, Window w, int x, int y, int width, int height, unsigned long back)
{
    // Flushes pending drawing so the image shows what the label last drew.
    XSync(d, False);
    XImage *image = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
    int first = -1, last = -1;
    // A failed XGetImage leaves image null; the loop then never runs and the result stays {-1,
    // -1}.
    for (int row = 0; image && row < height; row++)
        for (int col = 0; col < width; col++)
            if (XGetPixel(image, col, row) != back) {
                if (first < 0)
                    first = row + y;
                last = row + y;
                // One differing pixel is enough to mark the row, so the rest of it is skipped.
                break;
            }
    if (image)
        XDestroyImage(image);
    return {first, last};
}

class LabelTest : public GadgetTest {
protected:
    // Placed directly in the top-level window and created.
    void create(lefttext &l, int w, int h)
    {
        // Every pixel count in these tests assumes the 6x13 font, so a font that fails to load
        // stops the test here.
        ASSERT_NE(l.Font("6x13"), nullptr);
        l.ParentClass(window);
        // The order matters: limits first, then the geometry from the parent, then Create, which
        // returns 1 on success.
        l.GSetLimits();
        l.Dimensions(window->window(), 0, 0, w, h);
        ASSERT_EQ(l.Create(), 1);
        XSync(d, False);
    }
};

}  // namespace

TEST_F(LabelTest, TheLabelTakesAColumnAndTheGadgetTheRest)
{
    Sized button(40, 20);
    lefttext l("Name", &button);        // 4 characters: 24 pixels
    create(l, 200, 30);
    // The column is the label width plus 4: "Name" is 24 pixels, so the wrapped gadget starts at
    // 28.
    EXPECT_EQ(l.gg_before_x(), 28);
    // The minimum width is the gadget's 40 plus the 28-pixel column. The maximum stays at the
    // gadget's 0xffffff, because the column is not added to it.
    EXPECT_EQ(l.gg_minwidth(), 40 + 28);
    EXPECT_EQ(l.gg_minheight(), 20);
    EXPECT_EQ(l.gg_maxwidth(), 0xffffff);
    Geometry g = serverGeometry(d, button.gg_win());
    EXPECT_EQ(g.x, 28);
    EXPECT_EQ(g.y, 0);
    // The gadget takes everything right of the column: 200 - 28 = 172.
    EXPECT_EQ(g.w, 200 - 28);
    // Create makes the wrapped gadget's window a child of the label's window and makes the
    // lefttext its parent class.
    EXPECT_EQ(GetParentWindow(d, button.gg_win()), l.gg_win());
    EXPECT_EQ(button.ParentClass(), &l);
    l.Free();
}

TEST_F(LabelTest, LabelledMembersOfAGroupShareOneColumn)
{
    Sized first(40, 20), second(60, 20, 100, 0xffffff);
    lefttext shortLabel("ab", &first), longLabel("abcdef", &second);   // 16 and 40
    shortLabel.Font("6x13");
    longLabel.Font("6x13");
    group g;
    g.Name("form");
    g.ParentClass(window);
    g.Add(&shortLabel)->Add(&longLabel);
    ASSERT_NE(g.Create(window->window(), 0, 0, 200, 60), 0);
    XSync(d, False);

    // The group takes the widest column, 36 + 4 = 40 for "abcdef", and hands it to every member.
    EXPECT_EQ(g.gg_before_x(), 40);
    EXPECT_EQ(shortLabel.gg_before_x(), 40);
    // The short label's own column is 16 + 4 = 20. It grows by the 20 it lacks, so its minimum is
    // 40 + 40 = 80.
    EXPECT_EQ(shortLabel.gg_minwidth(), 40 + 16 + 24) << "widened by the difference of the columns";
    // The longer label already owns the shared column, so its maximum is the gadget's 100 plus 40.
    EXPECT_EQ(longLabel.gg_maxwidth(), 100 + 40);
    EXPECT_EQ(serverGeometry(d, first.gg_win()).x, 40);
    EXPECT_EQ(serverGeometry(d, second.gg_win()).x, 40) << "the gadgets of a form start at the same x";
    // With this global flag at 0 the group keeps its members through Free. It is set back to 1 so
    // that later tests see the default.
    group_free_clear = 0;
    g.Free();
    group_free_clear = 1;
}

TEST_F(LabelTest, AHighLabelSetsTheHeightAndCanSitAtTheTop)
{
    Sized input(60, 15, 0xffffff, 15);
    lefttext l("a\nb", &input);         // two lines: 26 pixels
    l.Font("6x13");
    l.GSetLimits();
    // The two label lines are 26 pixels, taller than the input's maximum of 15, so the label fixes
    // both the minimum and the maximum height.
    EXPECT_EQ(l.gg_minheight(), 26);
    EXPECT_EQ(l.gg_maxheight(), 26);

    create(l, 200, 60);
    EXPECT_EQ(serverGeometry(d, input.gg_win()).h, 15) << "never taller than its maximum";
    const unsigned long back = l.Background();
    l.Top();
    // Scans one character's width of the column over its full 60 rows.
    auto top = inkRows(d, l.gg_win(), 0, 0, 6, 60, back);
    EXPECT_GE(top.first, 0);
    EXPECT_LT(top.first, 13) << "the first line is level with the input";
    EXPECT_LT(top.second, 26);
    l.Middle();
    auto middle = inkRows(d, l.gg_win(), 0, 0, 6, 60, back);
    // Middle centres the 26 label rows in 60, so the ink starts at row 17 or later.
    EXPECT_GE(middle.first, (60 - 26) / 2);
    EXPECT_LT(middle.second, (60 - 26) / 2 + 26);
    l.Bottom();
    auto bottom = inkRows(d, l.gg_win(), 0, 0, 6, 60, back);
    // Bottom puts the label in rows 34 to 59.
    EXPECT_GE(bottom.first, 60 - 26);

    l.Resize(200, 40);
    XSync(d, False);
    EXPECT_EQ(serverGeometry(d, input.gg_win()).h, 15) << "Resize lowers the inner height to its maximum";
    // "a\nb" is one character wide, so the column is 6 + 4 = 10.
    EXPECT_EQ(serverGeometry(d, input.gg_win()).w, 200 - 10);
    l.Free();
}

TEST_F(LabelTest, AnAspectGadgetIsLaidOutThroughOneAspectGroup)
{
    Sized square(20, 20);
    // A 1:1 aspect makes GSetLimits put the gadget inside an aspect group.
    square.ax = square.ay = 1;
    lefttext l("Sq", &square);          // column 16
    l.Font("6x13");
    l.GSetLimits();
    // The aspect group sits between the gadget and the lefttext: it is the gadget's parent, and
    // the lefttext is its parent.
    Ketrel *aspectGroup = square.ParentClass();
    ASSERT_NE(aspectGroup, &l);
    EXPECT_EQ(aspectGroup->ParentClass(), &l);
    // Measuring a second time must reuse the aspect group rather than nest another one.
    l.GSetLimits();
    EXPECT_EQ(square.ParentClass(), aspectGroup) << "one aspect group, however often measured";
    // The aspect group adds no part to the gadget's full name.
    EXPECT_EQ(square.FullName(), std::string(l.FullName()) + ".sized");

    create(l, 200, 100);
    Geometry g = serverGeometry(d, square.gg_win());
    // Right of the 20-pixel column the room is 180 x 100, and the square takes the full height.
    EXPECT_EQ(g.w, 100);
    EXPECT_EQ(g.h, 100);
    l.Resize(300, 80);
    XSync(d, False);
    g = serverGeometry(d, square.gg_win());
    // At 300 x 80 the room is 280 x 80, so the square is 80 on each side.
    EXPECT_EQ(g.w, 80) << "square after a resize too";
    EXPECT_EQ(g.h, 80);

    l.Lock();
    EXPECT_EQ(square.gg_locked(), 1) << "locking reaches the gadget inside the aspect group";
    l.Unlock();
    EXPECT_EQ(square.gg_locked(), 0);
    l.Free();
    // Free releases the window and makes the lefttext the gadget's parent class again, in place of
    // the aspect group.
    EXPECT_EQ(square.gg_win(), 0u);
    EXPECT_EQ(square.ParentClass(), &l);
}

TEST_F(LabelTest, TheConstructorFormsAgree)
{
    Sized a(30, 10), b(30, 10);
    lefttext whole("Label", &a);
    lefttext parts;
    parts.Text("Label");
    parts.Gadget(b);
    whole.Font("6x13");
    parts.Font("6x13");
    whole.GSetLimits();
    parts.GSetLimits();
    EXPECT_EQ(whole.gg_before_x(), parts.gg_before_x());
    EXPECT_EQ(whole.gg_minwidth(), parts.gg_minwidth());
    EXPECT_EQ(whole.gg_minheight(), parts.gg_minheight());
    EXPECT_EQ(b.ParentClass(), &parts);
    EXPECT_STREQ(parts.Name(), "lefttext");
}

TEST_F(LabelTest, TheLabelIsNeverDrawnLocked)
{
    Sized button(40, 20);
    lefttext l("Name", &button);
    create(l, 200, 30);
    // Middle redraws the label, so the pixels taken next show its drawn state.
    l.Middle();
    auto plain = kt_test::pixels(d, l.gg_win(), 0, 0, 28, 30);
    l.Lock();
    l.Middle();
    // The 28 x 30 column must be unchanged by locking, while the lock still reaches the button.
    EXPECT_EQ(kt_test::pixels(d, l.gg_win(), 0, 0, 28, 30), plain);
    EXPECT_EQ(button.gg_locked(), 1);
    l.Unlock();
    l.Free();
}

TEST_F(LabelTest, WithoutAGadgetCreationFailsHarmlessly)
{
    Sized button(40, 20);
    lefttext l("Name", &button);
    create(l, 200, 30);
    l.Free();
    EXPECT_EQ(button.gg_win(), 0u);
    // After Free the lefttext no longer holds a gadget, so Create returns 0 and makes no window.
    EXPECT_EQ(l.Create(), 0) << "a freed labelled gadget forgets its gadget";
    EXPECT_EQ(l.gg_win(), 0u);

    // A group that keeps its members meets this case after Free.
    Sized kept(40, 20);
    group g;
    g.Name("keeper");
    g.ParentClass(window);
    // Adding with a text gives the group a labelled member. Since the group keeps it through Free,
    // the second Create meets a lefttext without a gadget.
    g.Add(&kept, "_Kept");
    group_free_clear = 0;
    ASSERT_NE(g.Create(window->window(), 0, 0, 200, 40), 0);
    g.Free();
    // The capture holds stderr so the message can be checked.
    kt_test::StderrCapture capture;
    // The group's Create still succeeds; the failing member only prints its message.
    EXPECT_NE(g.Create(window->window(), 0, 0, 200, 40), 0);
    EXPECT_NE(capture.text().find("Can't create gadget"), std::string::npos);
    g.Free();
    group_free_clear = 1;
}
