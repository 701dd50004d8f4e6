/* Shared by the menu tests: the loop served until a menu or window reached
 * the state a test waits for, with the identifiers it reported, and the
 * fonts pinned to "fixed" (6x13), so that every menu line is 13 + 6 = 19
 * pixels high. */
#ifndef KT_TESTS_MENU_FIXTURE_H
#define KT_TESTS_MENU_FIXTURE_H

#include "../gadget/gadget_fixture.h"

#include <ketrel/ketrel_config.h>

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

using kt_test::Box;
using kt_test::drain;
using kt_test::mapped;
using kt_test::rootBox;
using kt_test::type;

// Serves the loop until `done` holds, then hands over what is still queued;
// the identifiers reported meanwhile.  A state never reached fails the test.
inline Ids until(const std::function<bool()> &done)
{
    kt_test::Served served = kt_test::serveUntil(done);
    EXPECT_TRUE(served.done) << "the awaited state never came";
    Ids rest = drain();
    served.ids.insert(served.ids.end(), rest.begin(), rest.end());
    return served.ids;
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
        drain();
    }
};

}  // namespace menutest

#endif
