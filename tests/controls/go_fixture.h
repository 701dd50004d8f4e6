/* The setting of the graphic button tests: a face that reports a chosen
 * size and records which look it was asked for and in which box. */
#ifndef KT_TESTS_GO_FIXTURE_H
#define KT_TESTS_GO_FIXTURE_H

#include "toggle_fixture.h"

#include <ketrel/gfx_object.h>

#include <string>
#include <vector>

class RecordingFace : public gfx_object {
public:
    explicit RecordingFace(int w = -1, int h = -1) : w(w), h(h) {}

    void Adjust(int a) override { adjust = a; }
    void draw_normal(gadget *, int x, int y, int bw, int bh) override { record("normal", x, y, bw, bh); }
    void draw_selected(gadget *, int x, int y, int bw, int bh) override { record("selected", x, y, bw, bh); }
    void draw_locked(gadget *, int x, int y, int bw, int bh) override { record("locked", x, y, bw, bh); }
    void draw_selectedlocked(gadget *, int x, int y, int bw, int bh) override
    {
        record("selectedlocked", x, y, bw, bh);
    }
    int width(gadget *) override { return w; }
    int height(gadget *) override { return h; }

    // "normal 3 3 74 24": the last look drawn and its box.
    std::string last;
    std::vector<std::string> looks;     // every look drawn, in order
    int adjust = -1;

private:
    void record(const char *look, int x, int y, int bw, int bh)
    {
        last = std::string(look) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(bw) + " " + std::to_string(bh);
        looks.push_back(look);
    }
    int w, h;
};

class GoTest : public ToggleTest {
protected:
    static constexpr unsigned long kBlack = 0x000000, kShineBackground = 0xc2c2c2;
};

#endif
