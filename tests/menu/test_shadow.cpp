/* The drop shadow: made only when the resource asks for it, shaped into the
 * area under the target and a checkerboard band, following its target when
 * it moves and resizes, giving the target back to the root when destroyed,
 * and one warning per process on a server that cannot shape. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/Xshadow.h>
#include "menu/Xshadow_p.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <memory>
#include <string>

namespace {

// Returns 0 when the query fails. XQueryTree allocates the children list, so it is freed even
// though only the parent is used.
Window parentOf(Display *d, Window w)
{
    Window root, parent, *children = nullptr;
    unsigned n;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

// IsViewable holds only when the window and every ancestor are mapped, so a target mapped inside
// an unmapped shadow window reports false.
bool isViewable(Display *d, Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

struct Geometry {
    int x, y, w, h;
};

// Position relative to the parent, and the inside size.
Geometry geometryOf(Display *d, Window w)
{
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    return {a.x, a.y, a.width, a.height};
}

// Whether the pixel at (x, y) belongs to the window's bounding shape.
class Shape {
public:
    // XShapeGetRectangles returns a list the caller owns; the unique_ptr hands it to XFree. The
    // ordering is ignored because has() checks every rectangle.
    Shape(Display *d, Window w)
    {
        int ordering;
        XRectangle *r = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
        rects.reset(r);
    }
    // Each rectangle is half-open: a rectangle at x 0 with width 3 covers columns 0, 1 and 2,
    // never 3.
    bool has(int x, int y) const
    {
        for (int i = 0; i < count; i++) {
            const XRectangle &r = rects.get()[i];
            if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
                return true;
        }
        return false;
    }
    int count = 0;

private:
    // Releases the rectangle list with XFree, as Xlib allocated it, and skips a null list.
    struct Free {
        void operator()(XRectangle *r) const
        {
            if (r)
                XFree(r);
        }
    };
    std::unique_ptr<XRectangle, Free> rects;
};

// The shape a w x h target's shadow must have: everything under the target
// and its border, and every other pixel of the band from 8 pixels in.
bool expectedInShape(int w, int h, int x, int y)
{
    // For a 100x50 target the shadow is 108x58. Everything left of column 102 and above row 52 is
    // solid, which is the 100x50 target plus its 1-pixel border on each side.
    int sw = w + 8, sh = h + 8;
    if (x < sw - 6 && y < sh - 6)
        return true;
    // Outside the solid area, the band keeps only pixels at least 8 in from the left and top whose
    // coordinate sum is even. For example, (104, 10) is kept, (105, 10) is dropped, and (3, 55) is
    // dropped because x is below 8.
    return x >= 8 && y >= 8 && (x + y) % 2 == 0;
}

class ShadowTest : public GadgetTest {
protected:
    // The target is an override-redirect window at 40,30 sized 100x50. The shadow is not created
    // here, because each test must set its shadow resource before Create.
    void SetUp() override
    {
        GadgetTest::SetUp();
        target = std::make_unique<Xwindows>();
        target->Name("target");
        ASSERT_EQ(target->Create(40, 30, 100, 50), 1);
        target->OverrideRedirect();
        shadow = std::make_unique<Xshadow>();
        shadow->ParentClass(target.get());
    }
    // The shadow goes first, so the target still exists when the shadow is destroyed and hands it
    // back to the root. Resetting the shape query keeps a faked missing extension out of later
    // tests.
    void TearDown() override
    {
        shadow.reset();
        target.reset();
        kt_internal::setShadowShapeQuery(nullptr);
        GadgetTest::TearDown();
    }
    // XSync makes the server process the resize and shape requests before the geometry and shape
    // are queried. The scan covers a 2-pixel margin outside the window, so any rectangle that
    // reaches past the window counts as wrong.
    void checkShape(int w, int h)
    {
        XSync(d, False);
        Geometry g = geometryOf(d, shadow->window());
        ASSERT_EQ(g.w, w + 8);
        ASSERT_EQ(g.h, h + 8);
        Shape shape(d, shadow->window());
        ASSERT_GT(shape.count, 0);
        int wrong = 0;
        for (int y = -2; y < g.h + 2; y++)
            for (int x = -2; x < g.w + 2; x++) {
                bool inside = x >= 0 && y >= 0 && x < g.w && y < g.h;
                if (shape.has(x, y) != (inside && expectedInShape(w, h, x, y)))
                    wrong++;
            }
        EXPECT_EQ(wrong, 0) << "pixels off the expected shape for " << w << "x" << h;
    }

    std::unique_ptr<Xwindows> target;
    std::unique_ptr<Xshadow> shadow;
};

}  // namespace

TEST_F(ShadowTest, OnlyTheResourceValueTrueInAnyCaseMakesAShadowWindow)
{
    // Of these values, only "true" in any letter case makes a shadow window. Other spellings, and
    // no resource at all, leave the target as it was.
    struct Case {
        const char *value;      // null: no resource
        bool made;
    } cases[] = {{"true", true}, {"TRUE", true}, {"True", true}, {nullptr, false}, {"yes", false},
                 {"1", false}, {"truely", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        auto s = std::make_unique<Xshadow>();
        // Each case gets its own name from its index in the array, so a resource set for one
        // shadow cannot reach the next.
        s->Name(("s" + std::to_string(&c - cases)).c_str());
        s->ParentClass(target.get());
        if (c.value)
            s->SetResource("shadow", c.value);
        EXPECT_EQ(s->Create(target.get()), 1);
        EXPECT_EQ(s->window() != 0, c.made);
        // A made shadow takes the target in as its child. Either way, resetting the shadow leaves
        // the target on the root.
        EXPECT_EQ(parentOf(d, target->window()), c.made ? s->window() : DefaultRootWindow(d));
        s.reset();
        EXPECT_EQ(parentOf(d, target->window()), DefaultRootWindow(d));
    }
}

TEST_F(ShadowTest, WithoutAShadowWindowEveryCallActsOnTheTarget)
{
    // No shadow resource is set, so no window is made, and Resize, Move, OpenU and CloseU below go
    // straight to the target.
    ASSERT_EQ(shadow->Create(*target), 1);
    ASSERT_EQ(shadow->window(), 0u);
    shadow->Resize(70, 40);
    shadow->Move(120, 90);
    shadow->OpenU();
    XSync(d, False);
    EXPECT_TRUE(isViewable(d, target->window()));
    Geometry g = geometryOf(d, target->window());
    EXPECT_EQ(g.x, 120);
    EXPECT_EQ(g.y, 90);
    EXPECT_EQ(g.w, 70);
    EXPECT_EQ(g.h, 40);
    shadow->Move(5, 6, 30, 20);
    shadow->CloseU();
    XSync(d, False);
    g = geometryOf(d, target->window());
    EXPECT_EQ(g.x, 5);
    EXPECT_EQ(g.w, 30);
    EXPECT_FALSE(isViewable(d, target->window()));
}

TEST_F(ShadowTest, TheShadowIsShapedToTheTargetAndACheckerboardBandAtEverySize)
{
    shadow->SetResource("shadow", "true");
    ASSERT_EQ(shadow->Create(target.get()), 1);
    ASSERT_NE(shadow->window(), 0u);
    struct Case {
        int w, h;
    } sizes[] = {{100, 50}, {1, 1}, {7, 3}, {31, 64}};
    for (const Case &c : sizes) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        shadow->Resize(c.w, c.h);
        checkShape(c.w, c.h);
        // Inside the shadow, the target sits at the shadow's origin with the size asked for.
        Geometry g = geometryOf(d, target->window());
        EXPECT_EQ(g.x, 0);
        EXPECT_EQ(g.y, 0);
        EXPECT_EQ(g.w, c.w);
        EXPECT_EQ(g.h, c.h);
    }
}

TEST_F(ShadowTest, TheShadowFollowsItsTargetAndIsMappedAndRaisedWithIt)
{
    shadow->SetResource("shadow", "TRUE");
    ASSERT_EQ(shadow->Create(target.get()), 1);
    shadow->Resize(100, 50);
    shadow->Move(200, 150);
    shadow->OpenU();
    XSync(d, False);
    EXPECT_TRUE(isViewable(d, shadow->window()));
    EXPECT_TRUE(isViewable(d, target->window()));
    int tx, ty;
    target->Position(tx, ty);
    // The target's inside corner: its outer corner plus the 1-pixel border.
    EXPECT_EQ(tx, 200 + 2);
    EXPECT_EQ(ty, 150 + 2);

    shadow->Move(300, 100, 60, 40);
    checkShape(60, 40);
    Geometry g = geometryOf(d, shadow->window());
    EXPECT_EQ(g.x, 300);
    EXPECT_EQ(g.y, 100);
    EXPECT_EQ(geometryOf(d, target->window()).w, 60);

    // Closing the shadow unmaps the shadow window and the target together.
    shadow->CloseU();
    XSync(d, False);
    EXPECT_FALSE(isViewable(d, shadow->window()));
    EXPECT_FALSE(isViewable(d, target->window()));
}

TEST_F(ShadowTest, DestroyPutsTheTargetBackOntoTheRootWhereTheShadowWas)
{
    shadow->SetResource("shadow", "true");
    ASSERT_EQ(shadow->Create(target.get()), 1);
    shadow->Resize(100, 50);
    shadow->Move(250, 120);
    // The old id is kept so the test can check afterwards that the server no longer knows that
    // window.
    Window was = shadow->window();
    shadow->Destroy();
    XSync(d, False);
    EXPECT_EQ(shadow->window(), 0u);
    EXPECT_EQ(parentOf(d, target->window()), DefaultRootWindow(d));
    Geometry g = geometryOf(d, target->window());
    EXPECT_EQ(g.x, 250);
    EXPECT_EQ(g.y, 120);
    EXPECT_EQ(g.w, 100);
    XWindowAttributes a;
    // Querying the destroyed window raises an X error. The capture keeps its message off stderr,
    // and text() takes it.
    kt_test::StderrCapture quiet;
    EXPECT_FALSE(XGetWindowAttributes(d, was, &a));
    quiet.text();
    // The target is forgotten: later calls leave it alone.
    shadow->Move(0, 0);
    XSync(d, False);
    EXPECT_EQ(geometryOf(d, target->window()).x, 250);
}

// Shown, the shadow is still placed only by its own moves, whichever moved
// it last: the target lands where the shadow was at the end.
TEST_F(ShadowTest, DestroyAfterShowingPutsTheTargetWhereTheLastMoveLeftTheShadow)
{
    struct Case {
        const char *what;
        bool withSize;
        int x, y;
    };
    const Case cases[] = {{"place only", false, 260, 140}, {"place and size", true, 30, 210}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The same shadow object is created again in each case, after the previous case's Destroy.
        shadow->SetResource("shadow", "true");
        ASSERT_EQ(shadow->Create(target.get()), 1);
        shadow->Move(10, 10);
        shadow->OpenU();
        XSync(d, False);
        if (c.withSize)
            shadow->Move(c.x, c.y, 70, 40);
        else
            shadow->Move(c.x, c.y);
        shadow->Destroy();
        XSync(d, False);
        EXPECT_EQ(parentOf(d, target->window()), DefaultRootWindow(d));
        Geometry g = geometryOf(d, target->window());
        EXPECT_EQ(g.x, c.x);
        EXPECT_EQ(g.y, c.y);
    }
}

TEST_F(ShadowTest, WithoutTheShapeExtensionOneWarningAndUnshapedShadows)
{
    // The replaced query reports no shape extension on any display, and TearDown restores the
    // default query.
    kt_internal::setShadowShapeQuery([](Display *) { return false; });
    kt_test::StderrCapture capture;
    Xwindows second;
    second.Name("second");
    ASSERT_EQ(second.Create(10, 10, 40, 30), 1);
    Xshadow other;
    other.Name("other");
    for (Xshadow *s : {shadow.get(), &other}) {
        s->SetResource("shadow", "true");
        EXPECT_EQ(s->Create(s == &other ? &second : target.get()), 1);
        s->Resize(40, 30);
    }
    XSync(d, False);
    std::string text = capture.text();
    // Two shadows on two targets give exactly one warning, and it names the first shadow created.
    EXPECT_EQ(text, "Warning in class " + std::string(shadow->FullName()) +
                        ":\nno shape extension on this display\n");
    for (Xshadow *s : {shadow.get(), &other}) {
        int bounding, clip;
        int xb, yb, xc, yc;
        unsigned wb, hb, wc, hc;
        ASSERT_TRUE(XShapeQueryExtents(d, s->window(), &bounding, &xb, &yb, &wb, &hb, &clip, &xc, &yc, &wc, &hc));
        // No bounding shape is set on either shadow, yet each is still sized 8 pixels wider than
        // its 40-pixel target.
        EXPECT_FALSE(bounding);
        EXPECT_EQ(geometryOf(d, s->window()).w, 48);
    }
    other.Destroy();
}
