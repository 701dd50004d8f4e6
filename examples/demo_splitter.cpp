/* The demo's splitter page: a splitter holding a scrolled view of a canvas
 * larger than any screen and a column of buttons.  Drag the knob between
 * them to share the room differently, scroll the drawing with the bars or
 * the cursor keys, and press a button for another drawing. */
#include "demo.h"

#include <ketrel/ketrel.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 1600, kHeight = 1200, kCell = 100;

// The drawing: a grid with the coordinates of its crossings, rings around
// the centre, or diagonal stripes.
class drawing : public graphic {
public:
    enum Picture { GRID, RINGS, STRIPES };

    drawing()
    {
        Name("drawing");
        Size(kWidth, kHeight);
    }
    int Create() override
    {
        if (!graphic::Create())
            return 0;
        paint();
        return 1;
    }
    void Show(Picture p)
    {
        picture = p;
        paint();
        Draw();
    }

private:
    void paint()
    {
        Foreground(static_cast<int>(col_white()));
        Clear();
        Foreground(static_cast<int>(col_shadow()));
        switch (picture) {
        case GRID:
            for (int x = 0; x < kWidth; x += kCell)
                Line(x, 0, x, kHeight - 1);
            for (int y = 0; y < kHeight; y += kCell)
                Line(0, y, kWidth - 1, y);
            for (int x = 0; x < kWidth; x += kCell)
                for (int y = 0; y < kHeight; y += kCell) {
                    char label[24];
                    snprintf(label, sizeof label, "%d,%d", x, y);
                    DrawString(x + 4, y + FontAscent() + 4, label);
                }
            break;
        case RINGS:
            for (int r = 20; r < kWidth; r += 20)
                ring(r);
            break;
        case STRIPES:
            for (int d = -kHeight; d < kWidth; d += 24)
                for (int w = 0; w < 8; w++)
                    Line(d + w, 0, d + w + kHeight, kHeight);
            break;
        }
    }

    // A circle of radius r around the centre, as a polygon of short lines.
    void ring(int r)
    {
        constexpr int kSides = 90;
        const double step = 2 * 3.14159265358979 / kSides;
        int x0 = kWidth / 2 + r, y0 = kHeight / 2;
        for (int i = 1; i <= kSides; i++) {
            int x1 = kWidth / 2 + static_cast<int>(std::lround(r * std::cos(i * step)));
            int y1 = kHeight / 2 + static_cast<int>(std::lround(r * std::sin(i * step)));
            Line(x0, y0, x1, y1);
            x0 = x1;
            y0 = y1;
        }
    }

    Picture picture = GRID;
};

// The splitter asks for more room than its members need, so that the
// boundary can move already in a window of the smallest size.
class roomysplitter : public rubbergroup {
public:
    void GSetLimits() override
    {
        rubbergroup::GSetLimits();
        minwidth = std::max(minwidth, 560);
        minheight = std::max(minheight, 300);
    }
};

// The view keeps a useful part of the drawing in sight.
class drawingview : public visible {
public:
    void GSetLimits() override
    {
        visible::GSetLimits();
        minwidth = std::max(minwidth, 160);
        minheight = std::max(minheight, 120);
    }
};

struct Page : demo_page {
    Page()
    {
        page.Name("splitterpage");
        split.Name("split");
        split.Horiz();
        view.Name("view");
        view.Apply(picture);
        choices.Name("pictures");
        choices.Vert();
        const char *labels[] = {"_Grid", "_Rings", "_Stripes"};
        for (int i = 0; i < 3; i++) {
            buttons[i].Name(labels[i] + 1);
            buttons[i].Text(labels[i]);
            buttons[i].Callback(this, static_cast<void (callable::*)(gadget *, int)>(&Page::choose));
            choices.Add(buttons[i]);
        }
        split.Add(view);
        split.Add(choices);
        page.Add(split);
    }
    void choose(gadget *g, int)
    {
        for (int i = 0; i < 3; i++)
            if (g == &buttons[i])
                picture.Show(static_cast<drawing::Picture>(i));
    }

    roomysplitter split;
    drawingview view;
    drawing picture;
    group choices;
    button buttons[3];
};

}  // namespace

std::unique_ptr<demo_page> splitterPage() { return std::make_unique<Page>(); }
