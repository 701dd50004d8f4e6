/* The canvas and the image on the private server: what the canvas pixmap
 * holds and when it reaches the window (Draw, exposure, locking), its fixed
 * limits, the safe answers without a canvas, and the image's limits and
 * drawing with and without its frame. */
#include "go_fixture.h"

#include "core/xerrors_internal.h"

#include <ketrel/gfx_builtin.h>
#include <ketrel/gfx_xpm.h>
#include <ketrel/graphic.h>
#include <ketrel/image.h>

#include <memory>

namespace {

// The maximum limit the gadgets report when they may stretch without bound.
constexpr int kUnlimited = 0xffffff;
// Compared directly with the pixel values that XGetPixel returns.
constexpr unsigned long kWhite = 0xffffff, kRed = 0xff0000, kBlue = 0x0000ff;
constexpr int kCw = 40, kCh = 30;   // canvas size; RS is 1

class CanvasTest : public GoTest {
protected:
    // Only sizes the canvas and computes its limits; the window and pixmap come with place.
    std::unique_ptr<graphic> make(int w = kCw, int h = kCh)
    {
        std::unique_ptr<graphic> g(new graphic);
        g->Size(w, h);
        g->GSetLimits();
        return g;
    }
    graphic *show(graphic *g)
    {
        // Places the canvas at exactly its fixed limits, so the window is the canvas plus its
        // border.
        place(g, 10, 20, g->gg_minwidth(), g->gg_minheight());
        drain();
        return g;
    }
    unsigned long inPixmap(graphic *g, int x, int y)
    {
        // Reads from the canvas pixmap, not the window. It returns ~0UL when no image can be read,
        // which matches none of the colours.
        XImage *im = XGetImage(d, g->pixmap(), x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long p = im ? XGetPixel(im, 0, 0) : ~0UL;
        if (im)
            XDestroyImage(im);
        return p;
    }
    // Wipes the window to its background without asking for exposure.
    void wipe(gadget *g)
    {
        XClearWindow(d, g->gg_win());
        // XClearWindow asks for no exposure; the sync makes the clear happen before the next pixel
        // is read.
        XSync(d, False);
    }
};

}  // namespace

TEST_F(CanvasTest, LimitsAreTheCanvasInsideItsBorder)
{
    std::unique_ptr<graphic> g = make();
    // The border adds one pixel on each side: 40 + 2 = 42 wide and 30 + 2 = 32 high.
    EXPECT_EQ(g->gg_minwidth(), kCw + 2);
    EXPECT_EQ(g->gg_maxwidth(), kCw + 2);
    EXPECT_EQ(g->gg_minheight(), kCh + 2);
    EXPECT_EQ(g->gg_maxheight(), kCh + 2);
}

TEST_F(CanvasTest, ANewCanvasIsWhiteAndClearFillsWithTheDrawingColour)
{
    std::unique_ptr<graphic> g = make();
    show(g.get());
    ASSERT_NE(g->pixmap(), 0u);
    ASSERT_NE(g->gc(), nullptr);
    for (auto [x, y] : {std::pair{0, 0}, {kCw - 1, kCh - 1}, {kCw / 2, kCh / 2}})
        EXPECT_EQ(inPixmap(g.get(), x, y), kWhite);
    g->Foreground(static_cast<int>(kRed));
    // Clear fills the whole pixmap with the current foreground, so the corners turn red.
    g->Clear();
    for (auto [x, y] : {std::pair{0, 0}, {kCw - 1, kCh - 1}})
        EXPECT_EQ(inPixmap(g.get(), x, y), kRed);
}

TEST_F(CanvasTest, DrawingReachesTheWindowOnlyThroughDrawExposureOrLocking)
{
    std::unique_ptr<graphic> g = make();
    show(g.get());
    // An exposure with no event copies the canvas into the window. Canvas point (0, 0) lands at
    // window pixel (1, 1), inside the border.
    g->GExpose(nullptr);
    ASSERT_EQ(pixel(g.get(), 1, 1), kWhite) << "the canvas starts inside the border";
    EXPECT_NE(pixel(g.get(), 0, 0), kWhite) << "the sunken border";

    g->Foreground(static_cast<int>(kBlue));
    g->FillRectangle(0, 0, 10, 10);
    // A canvas line at y 5 from x 20 appears in the window at y 6 from x 21.
    g->Line(20, 5, 30, 5);
    XSync(d, False);
    EXPECT_EQ(pixel(g.get(), 1, 1), kWhite) << "not shown before Draw";
    g->Draw();
    EXPECT_EQ(pixel(g.get(), 1, 1), kBlue);
    EXPECT_EQ(pixel(g.get(), 21, 6), kBlue) << "the line";
    // Window pixel (12, 12) is canvas point (11, 11), outside the 10 x 10 rectangle.
    EXPECT_EQ(pixel(g.get(), 12, 12), kWhite);

    // A real exposure from the server.
    wipe(g.get());
    ASSERT_EQ(pixel(g.get(), 1, 1), kBackground);
    // With exposures set to True, the server sends an Expose event, and drain dispatches it to the
    // canvas.
    XClearArea(d, g->gg_win(), 0, 0, 0, 0, True);
    drain();
    EXPECT_EQ(pixel(g.get(), 1, 1), kBlue);
    EXPECT_EQ(pixel(g.get(), 21, 6), kBlue);

    // Locking and unlocking redraw from the pixmap.
    for (bool lock : {true, false}) {
        SCOPED_TRACE(lock ? "lock" : "unlock");
        wipe(g.get());
        if (lock)
            g->Lock();
        else
            g->Unlock();
        XSync(d, False);
        EXPECT_EQ(pixel(g.get(), 1, 1), kBlue);
        EXPECT_NE(pixel(g.get(), 0, 0), kBackground);
    }
}

TEST_F(CanvasTest, StringsAreDrawnAndMeasuredInTheGadgetFont)
{
    std::unique_ptr<graphic> g = make(60, 20);
    ASSERT_NE(g->Font("6x13"), nullptr);
    // The 6x13 font is six pixels per character, so three characters measure 18.
    EXPECT_EQ(g->StringLength("abc"), 18);
    EXPECT_EQ(g->StringLength(""), 0);
    EXPECT_EQ(g->FontHeight(), 13);
    EXPECT_EQ(g->FontAscent(), 11);
    show(g.get());
    g->Foreground(0);
    // With the baseline at y 11, equal to the ascent, the glyphs start at the top row of the
    // pixmap.
    g->DrawString(0, 11, "WWW");
    XImage *im = XGetImage(d, g->pixmap(), 0, 0, 60, 20, AllPlanes, ZPixmap);
    ASSERT_NE(im, nullptr);
    // Finds the bounding box of the pixels drawn in colour 0, the value set by Foreground(0).
    int inkLeft = 60, inkRight = -1, inkTop = 20, inkBottom = -1;
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 60; x++)
            if (XGetPixel(im, x, y) == 0) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    XDestroyImage(im);
    EXPECT_GE(inkLeft, 0);
    EXPECT_LT(inkRight, 18) << "three characters of six pixels";
    EXPECT_LE(inkBottom, 11) << "baseline at y";
    EXPECT_GE(inkTop, 0);
    // The ink must reach at least the third character cell, which starts at x 12.
    EXPECT_GE(inkRight, 12);

    // A font set while shown reaches the canvas too.
    ASSERT_NE(g->Font("9x15"), nullptr);
    // In 9x15, three characters measure 3 x 9 = 27.
    EXPECT_EQ(g->StringLength("abc"), 27);
    g->Foreground(static_cast<int>(kWhite));
    // Clearing to white first removes the 6x13 ink, so any ink right of x 17 must come from the
    // wider font.
    g->Clear();
    g->Foreground(0);
    g->DrawString(0, 12, "WWW");
    im = XGetImage(d, g->pixmap(), 0, 0, 60, 20, AllPlanes, ZPixmap);
    ASSERT_NE(im, nullptr);
    int right = -1;
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 60; x++)
            if (XGetPixel(im, x, y) == 0)
                right = std::max(right, x);
    XDestroyImage(im);
    EXPECT_GE(right, 18);
}

TEST_F(CanvasTest, WithoutACanvasNothingIsDrawnAndNothingFails)
{
    const struct {
        const char *name;
        int w, h;
        // create calls Create after attaching to the window by hand, and freeAfter calls Free
        // afterwards.
        bool create, freeAfter;
    } cases[] = {
        {"before Create", kCw, kCh, false, false},
        {"after Free", kCw, kCh, true, true},
        {"no size: Create fails", 0, 0, true, false},
        {"negative height: Create fails", 10, -3, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Collects any X error raised while the case runs.
        kt_internal::XErrorTrap trap(d);
        graphic g;
        g.Size(c.w, c.h);
        g.GSetLimits();
        if (c.create) {
            g.ParentClass(window);
            g.Dimensions(window->window(), 10, 20, 50, 40);
            const bool sized = c.w > 0 && c.h > 0;
            // Create succeeds only with a positive width and height; otherwise it returns 0 and
            // destroys its window again.
            EXPECT_EQ(g.Create(), sized ? 1 : 0);
            if (!sized) {
                EXPECT_EQ(g.gg_win(), 0u) << "the window goes again";
            }
            if (c.freeAfter)
                g.Free();
        }
        EXPECT_EQ(g.pixmap(), 0u);
        EXPECT_EQ(g.gc(), nullptr);
        // Without a pixmap or GC every drawing call, including a null string, must do nothing
        // rather than send a request.
        g.Foreground(1);
        g.Line(0, 0, 5, 5);
        g.FillRectangle(0, 0, 5, 5);
        g.DrawString(0, 10, "x");
        g.DrawString(0, 10, nullptr);
        g.Clear();
        g.Draw();
        g.GExpose(nullptr);
        EXPECT_FALSE(trap.failed()) << "no request reached the server in error";
    }
}

TEST_F(CanvasTest, APixmapMadeAgainReplacesTheOldOne)
{
    std::unique_ptr<graphic> g = make();
    show(g.get());
    const Pixmap old = g->pixmap();
    g->Foreground(static_cast<int>(kRed));
    g->Clear();
    // A second CreatePixmap makes a fresh white pixmap, even though the old one was just cleared
    // to red.
    ASSERT_EQ(g->CreatePixmap(), 1);
    EXPECT_EQ(inPixmap(g.get(), 3, 3), kWhite);
    kt_internal::QuietXErrors trap(d);
    Window root;
    int x, y;
    unsigned w, h, bw, depth;
    // Asking for the geometry of the old pixmap raises an X error, which the quiet trap records.
    XGetGeometry(d, old, &root, &x, &y, &w, &h, &bw, &depth);
    EXPECT_TRUE(trap.failed()) << "the old pixmap is gone";
}

namespace {

// 4 x 3 pixels of one colour.
const char *const kSmallXpm[] = {
    "4 3 1 1",
    ". c #FF0000",
    "....",
    "....",
    "....",
};

class ImageTest : public GoTest {};

}  // namespace

TEST_F(ImageTest, LimitsComeFromTheObjectPlusTheFrame)
{
    const struct {
        const char *name;
        bool object;
        int w, h;
        bool frame;
        int minw, maxw, minh, maxh;
    } cases[] = {
        {"no object", false, 0, 0, true, 1, kUnlimited, 1, kUnlimited},
        {"object without size stretches", true, -1, -1, true, 1, kUnlimited, 1, kUnlimited},
        {"sized object with frame", true, 32, 20, true, 34, 34, 22, 22},
        {"sized object without frame", true, 32, 20, false, 32, 32, 20, 20},
        {"width only", true, 32, -1, true, 34, 34, 1, kUnlimited},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFace face(c.w, c.h);
        image im;
        if (c.object)
            im.Object(face);
        if (!c.frame)
            im.NoBorder();
        im.GSetLimits();
        EXPECT_EQ(im.gg_minwidth(), c.minw);
        EXPECT_EQ(im.gg_maxwidth(), c.maxw);
        EXPECT_EQ(im.gg_minheight(), c.minh);
        EXPECT_EQ(im.gg_maxheight(), c.maxh);
    }
}

TEST_F(ImageTest, AnXpmPictureIsShownInsideTheFrame)
{
    gfx_xpm pic(kSmallXpm);
    image im;
    im.Object(pic);
    im.GSetLimits();
    // The 4 x 3 picture plus a one-pixel frame on each side gives 6 x 5.
    EXPECT_EQ(im.gg_minwidth(), 6);
    EXPECT_EQ(im.gg_minheight(), 5);
    place(&im, 10, 20, 6, 5);
    drain();
    im.GExpose(nullptr);
    // Pixels (1, 1) to (4, 3) are the picture; (0, 0) and (5, 4) lie on the frame.
    EXPECT_EQ(pixel(&im, 1, 1), kRed);
    EXPECT_EQ(pixel(&im, 4, 3), kRed);
    EXPECT_NE(pixel(&im, 0, 0), kRed) << "the frame";
    EXPECT_NE(pixel(&im, 5, 4), kRed) << "the frame";
}

TEST_F(ImageTest, TheFrameChoiceDecidesTheBoxAndTheBorderSizeStaysFromCreation)
{
    RecordingFace face;
    image framed;
    framed.Object(face);
    place(&framed, 10, 20, 50, 30);
    drain();
    framed.GExpose(nullptr);
    // A 50 x 30 framed image gives its object the box inset by 1: 48 x 28.
    EXPECT_EQ(face.last, "normal 1 1 48 28");
    EXPECT_NE(pixel(&framed, 0, 0), kBackground) << "the sunken frame";

    // NoBorder after creation changes the box and stops the frame being drawn, but RealSize keeps
    // the value chosen at creation.
    framed.NoBorder();
    XClearWindow(d, framed.gg_win());
    framed.GExpose(nullptr);
    EXPECT_EQ(face.last, "normal 0 0 50 30");
    EXPECT_EQ(pixel(&framed, 0, 0), kBackground) << "no frame drawn any more";
    EXPECT_EQ(framed.RealSize(), 1) << "the border size chosen at creation";

    image bare;
    bare.NoBorder();
    place(&bare, 100, 20, 50, 30);
    // NoBorder before creation makes the border size 0.
    EXPECT_EQ(bare.RealSize(), 0);
}

TEST_F(ImageTest, ANewObjectIsShownAtOnceAndNoObjectLeavesOnlyTheFrame)
{
    RecordingFace first, second;
    image im;
    place(&im, 10, 20, 50, 30);
    drain();
    im.GExpose(nullptr);
    EXPECT_NE(pixel(&im, 0, 0), kBackground) << "the frame without an object";
    // Both the reference and the pointer overload of Object draw the new object at once, in the
    // framed box.
    im.Object(first);
    EXPECT_EQ(first.last, "normal 1 1 48 28");
    im.Object(&second);
    EXPECT_EQ(second.last, "normal 1 1 48 28");
    XEvent ev{};
    ev.type = NoExpose;
    second.last.clear();
    im.GExpose(&ev);
    EXPECT_EQ(second.last, "") << "NoExpose is ignored";
}
