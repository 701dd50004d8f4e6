/* The setting of the two-state control tests: one window on the private
 * server that takes keys, pixels read back from a gadget's window, real
 * pointer input aimed at a gadget, and the members of a radio group found
 * through its windows. */
#ifndef KT_TESTS_TOGGLE_FIXTURE_H
#define KT_TESTS_TOGGLE_FIXTURE_H

#include "../gadget/gadget_fixture.h"

#include "win_list.h"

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

    unsigned long pixel(gadget *g, int x, int y)
    {
        XSync(d, False);
        XImage *image = XGetImage(d, g->gg_win(), x, y, 1, 1, AllPlanes, ZPixmap);
        unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return p;
    }

    // Paints one pixel that only a clearing of the window removes.
    void mark(gadget *g, int x, int y)
    {
        XSetForeground(d, g->gg_gc(), 0x123456);
        XDrawPoint(d, g->gg_win(), g->gg_gc(), x, y);
        XSync(d, False);
    }

    std::vector<int> pump(int ms = 300) { return kt_test::pump(ms); }

    // The pointer to the middle of `g`, `dx` pixels further right.
    void pointAt(gadget *g, int dx = 0)
    {
        int x, y;
        GetPositionOnRoot(d, g->gg_win(), x, y);
        kt_test::movePointer(d, x + g->gg_width() / 2 + dx, y + g->gg_height() / 2);
        pump(100);
    }

    void key(unsigned long keysym)
    {
        kt_test::pressKey(d, keysym);
        kt_test::releaseKey(d, keysym);
    }

    // The gadgets inside the inner group of a radio group, in creation order.
    std::vector<gadget *> members(gadget *radio)
    {
        std::vector<gadget *> out;
        for (Window inner : children(radio->gg_win()))
            for (Window w : children(inner))
                if (ggs *r = FindGG(w, 0))
                    out.push_back(r->gg);
        return out;
    }

    std::vector<Window> children(Window w)
    {
        Window root, parent, *list = nullptr;
        unsigned n = 0;
        std::vector<Window> out;
        if (XQueryTree(d, w, &root, &parent, &list, &n)) {
            out.assign(list, list + n);
            if (list)
                XFree(list);
        }
        return out;
    }
};

#endif
