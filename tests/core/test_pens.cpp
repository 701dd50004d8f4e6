/* The shared pens: a pen draws in the colour it was asked for, also when
 * another colour shares its place among the recent ones, and it belongs to
 * the connection it was asked for on: once that connection changes, what
 * the previous one had is neither handed out nor drawn with. */
#include <gtest/gtest.h>

#include "core/pens_internal.h"
#include "kt_test.h"

#include <vector>

namespace {

int errors = 0;

int countError(Display *, XErrorEvent *)
{
    errors++;
    return 0;
}

// A 1 x 1 pixmap of d, drawn with pen(d, colour) and read back.
unsigned long drawnWith(Display *d, unsigned long colour)
{
    Pixmap p = XCreatePixmap(d, DefaultRootWindow(d), 1, 1, DefaultDepth(d, DefaultScreen(d)));
    XDrawPoint(d, p, kt_internal::pen(d, colour), 0, 0);
    XSync(d, False);
    const unsigned long shown = kt_test::pixel(d, p, 0, 0);
    XFreePixmap(d, p);
    return shown;
}

}  // namespace

TEST(Pens, EachColourDrawsInItsOwnColourOnTheConnectionItWasAskedFor)
{
    // Pairs that share a place among the recent pens (the same low bits
    // after folding), asked for in turn, and colours asked for again.
    const std::vector<unsigned long> colours = {0x000001, 0x000011, 0x000001, 0xff0000, 0x00ff10,
                                                0x0000ff, 0x00ff10, 0xff0000, 0x000011};
    XErrorHandler old = XSetErrorHandler(countError);
    errors = 0;
    Display *first = kt_test::openDisplay();
    ASSERT_NE(first, nullptr);
    for (unsigned long c : colours)
        EXPECT_EQ(drawnWith(first, c), c) << std::hex << c << " on the first connection";
    EXPECT_EQ(kt_internal::pen(first, 0x123456), kt_internal::pen(first, 0x123456)) << "one pen per colour";

    // A second connection: the first one's pens, recent ones included, are
    // not its own, and they go with the first connection.
    Display *second = kt_test::openDisplay();
    ASSERT_NE(second, nullptr);
    std::vector<GC> onSecond;
    for (unsigned long c : colours)
        onSecond.push_back(kt_internal::pen(second, c));
    kt_internal::freePens(first);
    XCloseDisplay(first);
    for (size_t i = 0; i < colours.size(); i++) {
        EXPECT_EQ(kt_internal::pen(second, colours[i]), onSecond[i]);
        EXPECT_EQ(drawnWith(second, colours[i]), colours[i]) << std::hex << colours[i] << " on the second connection";
    }
    EXPECT_EQ(errors, 0) << "no pen of the closed connection was drawn with";
    kt_internal::freePens(second);
    XCloseDisplay(second);
    XSetErrorHandler(old);
}
