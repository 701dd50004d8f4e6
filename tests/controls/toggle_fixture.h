/* The setting of the two-state control tests: one window on the private
 * server that takes keys, real pointer input aimed at a gadget, and the
 * members of a radio group found through its windows. */
#ifndef KT_TESTS_TOGGLE_FIXTURE_H
#define KT_TESTS_TOGGLE_FIXTURE_H

#include "../gadget/gadget_fixture.h"

#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <vector>

class ToggleTest : public GadgetTest {
protected:
    static constexpr unsigned long kBackground = 0xa0a0a0, kSelected = 0x8f8f8f;

    void SetUp() override
    {
        GadgetTest::SetUp();
        // Keys go to the focus window, or to the gadget under the pointer in it.
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
    }

    // Paints one pixel that only a clearing of the window removes.
    void mark(gadget *g, int x, int y)
    {
        XSetForeground(d, g->gg_gc(), 0x123456);
        XDrawPoint(d, g->gg_win(), g->gg_gc(), x, y);
        XSync(d, False);
    }

    // The pointer to the middle of `g`, `dx` pixels further right; what the
    // move caused is handled.
    void pointAt(gadget *g, int dx = 0)
    {
        kt_test::pointAtMiddle(g, dx);
        kt_test::drain();
    }

    void key(unsigned long keysym) { kt_test::type(d, keysym); }

    // The gadgets inside the inner group of a radio group, in creation order.
    std::vector<gadget *> members(gadget *radio)
    {
        std::vector<gadget *> out;
        for (Window inner : kt_test::children(d, radio->gg_win()))
            for (Window w : kt_test::children(d, inner))
                if (ggs *r = FindGG(w, 0))
                    out.push_back(r->gg);
        return out;
    }
};

using kt_test::drain;
using kt_test::pixel;

#endif
