/* Shared by the menu tests: the loop served for a while with the
 * identifiers it reported, keys typed through XTest, root geometry of
 * windows, and the fonts pinned to "fixed" (6x13), so that every menu line
 * is 13 + 6 = 19 pixels high. */
#ifndef KT_TESTS_MENU_FIXTURE_H
#define KT_TESTS_MENU_FIXTURE_H

#include "../gadget/gadget_fixture.h"

#include "ketrel_config.h"

#include <X11/Xlib.h>

#include <cstring>
#include <functional>
#include <vector>

namespace menutest {

using Ids = std::vector<int>;

constexpr int kLine = 19;           // a line of the fixed font in a menu
constexpr int kTop = 2;             // the list's top margin

// Every configuration font becomes "fixed"; gadgets made afterwards use it.
inline void fixedFonts()
{
    for (char *font : defaults.font)
        strcpy(font, "fixed");
}

// Serves the gadget loop for `ms` milliseconds, or until `done` holds;
// the identifiers it reported.
inline Ids pump(int ms = 150, const std::function<bool()> &done = nullptr)
{
    if (!done)
        return kt_test::pump(ms);
    Ids ids;
    kt_test::waitUntil(
        [&] {
            if (int id = gadget::TickEvent(nullptr); id > 0)
                ids.push_back(id);
            return done();
        },
        ms);
    return ids;
}

// One key with its modifiers held, pressed and released.
inline void type(Display *d, unsigned long key, const std::vector<unsigned long> &modifiers = {})
{
    for (unsigned long m : modifiers)
        kt_test::pressKey(d, m);
    kt_test::pressKey(d, key);
    kt_test::releaseKey(d, key);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        kt_test::releaseKey(d, *m);
}

// Root geometry of a window.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

inline Box rootBox(Display *d, Window w)
{
    Box b;
    Window root, child;
    unsigned width, height, border, depth;
    int x, y;
    if (!w || !XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth))
        return b;
    XTranslateCoordinates(d, w, root, 0, 0, &b.x, &b.y, &child);
    b.w = static_cast<int>(width);
    b.h = static_cast<int>(height);
    return b;
}

inline bool mapped(Display *d, Window w)
{
    XWindowAttributes a;
    return w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// The gadget tests' window "main", with the X keyboard focus, for menus
// that live in it.
class WindowTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        fixedFonts();
        window->Event(KeyPressMask | FocusChangeMask);
        // Keys go to the focus window while the pointer is outside it.
        kt_test::movePointer(d, 1200, 1000);
        XSetInputFocus(d, window->window(), RevertToPointerRoot, CurrentTime);
        pump(100);
    }
};

}  // namespace menutest

#endif
