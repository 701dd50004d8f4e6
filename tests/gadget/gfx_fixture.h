/* The setting of the graphic-object tests: the gadget fixture's program and
 * window, one created gadget to draw on (pinned font 6x13, a background no
 * pen of the palette has), and its pixels read back from the server. */
#ifndef KT_TESTS_GFX_FIXTURE_H
#define KT_TESTS_GFX_FIXTURE_H

#include "gadget_fixture.h"

#include "core/xerrors_internal.h"

#include <X11/Xutil.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// On the 24-bit TrueColor test server a pixel is 0xRRGGBB.
constexpr unsigned long kBack = 0x123456;

struct Pixels {
    int w = 0, h = 0;
    std::vector<unsigned long> px;

    unsigned long at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
    bool operator==(const Pixels &o) const { return w == o.w && h == o.h && px == o.px; }
    // How many pixels have each colour.
    std::map<unsigned long, int> histogram() const
    {
        std::map<unsigned long, int> count;
        for (unsigned long p : px)
            count[p]++;
        return count;
    }
    // The pixels that differ from the background, as "x,y" pairs in
    // reading order: a readable failure message.
    std::vector<std::pair<int, int>> ink() const
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (at(x, y) != kBack)
                    out.emplace_back(x, y);
        return out;
    }
};

class GfxTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        if (HasFatalFailure())
            return;
        canvas.reset(new gadget);
        canvas->Name("canvas");
        canvas->Background(kBack);
        place(canvas.get(), 0, 0, kW, kH);
        ASSERT_NE(canvas->Font("6x13"), nullptr);
        XSync(d, False);
        drawingErrors.emplace(d);
    }
    void TearDown() override
    {
        // Every drawing request of a test must have been accepted.
        if (drawingErrors) {
            EXPECT_FALSE(drawingErrors->failed());
        }
        drawingErrors.reset();
        canvas.reset();
        GadgetTest::TearDown();
    }

    Pixels grab()
    {
        XSync(d, False);
        Pixels p;
        p.w = kW;
        p.h = kH;
        XImage *image = XGetImage(d, canvas->gg_win(), 0, 0, kW, kH, AllPlanes, ZPixmap);
        if (!image)
            return p;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                p.px.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return p;
    }
    // Whether the server still knows the pixmap.
    bool pixmapExists(Pixmap pm)
    {
        Window root;
        int x, y;
        unsigned w, h, bw, depth;
        kt_internal::QuietXErrors quiet(d);
        XGetGeometry(d, pm, &root, &x, &y, &w, &h, &bw, &depth);
        return !quiet.failed();
    }
    void clear()
    {
        XClearWindow(d, canvas->gg_win());
        XSync(d, False);
    }

    static constexpr int kW = 160, kH = 100;
    std::unique_ptr<gadget> canvas;
    // Counts the errors of every request the case sends after the setting.
    std::optional<kt_internal::XErrorTrap> drawingErrors;
};

#endif
