/* The harness itself: the private server is reachable and serves the fixed
 * bitmap fonts that text and layout tests measure with. */
#include <gtest/gtest.h>

#include "kt_test.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

TEST(Harness, PrivateServerHasA24BitScreenAndTheBitmapFonts)
{
    Display *dpy = kt_test::openDisplay();
    ASSERT_NE(dpy, nullptr);
    EXPECT_STREQ(getenv("DISPLAY"), kt_test::displayName());
    EXPECT_EQ(DefaultDepth(dpy, DefaultScreen(dpy)), 24);

    XFontStruct *fixed = XLoadQueryFont(dpy, "6x13");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(XTextWidth(fixed, "abc", 3), 18);
    XFreeFont(dpy, fixed);
    XCloseDisplay(dpy);
}

TEST(Harness, TempHomeAndStderrCaptureRestoreWhatTheyChanged)
{
    std::string before = getenv("HOME") ? getenv("HOME") : "";
    std::string dir;
    {
        kt_test::TempHome home;
        dir = home.path();
        EXPECT_EQ(getenv("HOME"), dir);
        EXPECT_EQ(access(dir.c_str(), W_OK), 0);

        kt_test::StderrCapture capture;
        fprintf(stderr, "to the file %d\n", 7);
        EXPECT_EQ(capture.text(), "to the file 7\n");
    }
    EXPECT_NE(access(dir.c_str(), F_OK), 0);
    EXPECT_EQ(getenv("HOME") ? getenv("HOME") : "", before);
}

TEST(Harness, WaitUntilGivesUpAtTheDeadline)
{
    int polls = 0;
    EXPECT_TRUE(kt_test::waitUntil([&] { return ++polls == 3; }));
    EXPECT_FALSE(kt_test::waitUntil([] { return false; }, 50));
}
