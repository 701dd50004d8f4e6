/* The library's about box: its text, the choice of the animated logo, and
 * the help menu's entry that opens it over the window of the menu bar. */
#include <gtest/gtest.h>

#include "dialogs/about_Ketrel_p.h"
#include "dialogs/easy_dialog_p.h"

#include <ketrel/KTprogram.h>
#include <ketrel/about_Ketrel.h>
#include <ketrel/appwindow.h>
#include <ketrel/group.h>
#include <ketrel/ketrel_config.h>
#include "kt_test.h"
#include <ketrel/menu.h>
#include "menu/appwindow_internal.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>

// In these cases the local names ":0" and ":0.0" and a null name animate by default, while ":10.0"
// and a name with a host need the everywhere flag.
TEST(AboutKetrel, TheLogoIsAnimatedOnALocalDisplayOrWhenAskedEverywhere)
{
    struct Case {
        const char *display;
        bool everywhere;
        bool animated;
    } cases[] = {
        {":0", false, true},
        {":0.0", false, true},
        {":10.0", false, false},
        {"host:0.0", false, false},
        {"host:0.0", true, true},
        {nullptr, false, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kt_internal::animatedLogoWanted(c.display, c.everywhere), c.animated)
            << (c.display ? c.display : "(null)") << (c.everywhere ? " everywhere" : "");
}

// The system name sits in the parentheses before " Lib"; a name with format directives appears as
// written, and a null name leaves the field empty.
TEST(AboutKetrel, TheTextStartsWithTheVersionSystemAndBuild)
{
    struct Case {
        const char *sysname;
        std::string heading;
    } cases[] = {
        {"Linux", "Ketrel 1.2.0 (Linux Lib 1.2.0) - compilation 7114 (Sep 28 2001) 2.95.2\n\n"},
        {"%s%n", "Ketrel 1.2.0 (%s%n Lib 1.2.0) - compilation 7114 (Sep 28 2001) 2.95.2\n\n"},
        {nullptr, "Ketrel 1.2.0 ( Lib 1.2.0) - compilation 7114 (Sep 28 2001) 2.95.2\n\n"},
    };
    for (const Case &c : cases) {
        std::string text = kt_internal::aboutKetrelText(c.sysname);
        EXPECT_EQ(text.substr(0, c.heading.size()), c.heading);
        EXPECT_NE(text.find("{FONT_FIXED}"), std::string::npos) << "the contact address in the fixed font";
    }
    // A system name of any length is cut, never written past the line.
    std::string huge(1000, 'x');
    std::string text = kt_internal::aboutKetrelText(huge.c_str());
    // The first line ends before 256 characters even with a name of 1000.
    EXPECT_LT(text.find('\n'), 256u);
}

namespace {

// A gadget with a minimum size of 300 by 100, set before the base limits are computed, so the main
// window has content of a known size.
class Filler : public gadget {
public:
    void GSetLimits() override
    {
        minwidth = 300;
        minheight = 100;
        gadget::GSetLimits();
    }
};

}  // namespace

TEST(AboutKetrel, TheHelpMenusEntryShowsTheBoxOverTheBarsWindow)
{
    kt_test::displayName();
    kt_test::TempHome home;
    // Every default font is set to "fixed" before the window is built.
    for (char *font : defaults.font)
        strcpy(font, "fixed");
    KTprogram *program = new KTprogram("demo", 0);
    kt_test::CommandLine line{{"demo"}};
    {
        appwindow window("main");
        ASSERT_EQ(window.Init(line.argc, line.argv.data()), 1);
        Display *d = window.display();
        Filler filler;
        group content;
        content.Add(filler);
        menu bar;
        bar.AddMenu("File");
        bar.Add("Quit", "q", 1);
        window.SetMenu(bar);
        window.SetGroup(content);
        ASSERT_EQ(window.Create(), 1);
        XSync(d, False);

        int shown = 0;
        Ketrel *parent = nullptr;
        std::string text;
        size_t buttons = 0;
        bool animated = false, mainBlocked = false;
        Window transientFor = 0;
        // Runs while the box is open: records its parent, text, button count, whether the animated
        // logo has a window and whether the main window is blocked, then focuses the box and
        // presses Escape to close it.
        kt_internal::setMessageBoxObserver([&](easy_dialog *box) {
            shown++;
            peasy_dialog *p = peasy_dialog::of(box);
            parent = box->ParentClass();
            text = p->messagetext;
            buttons = p->buttons.size();
            animated = p->animlogo && p->animlogo->gg_win();
            mainBlocked = kt_internal::isBlocked(&window);
            XGetTransientForHint(d, p->window.window(), &transientFor);
            XSetInputFocus(d, p->window.window(), RevertToPointerRoot, CurrentTime);
            kt_test::type(d, XK_Escape);
        });
        kt_test::movePointer(d, 1200, 1000);
        XSetInputFocus(d, window.window(), RevertToPointerRoot, CurrentTime);
        // Shift+F12, sent to the main window, opens the about box through the help menu.
        kt_test::type(d, XK_F12, {XK_Shift_L});
        int reported = 0;
        // Pumps events until the observer has run; UpdateEvent returning 1 would mean an entry
        // reached the program.
        EXPECT_TRUE(kt_test::waitUntil([&] {
            if (appwindow::UpdateEvent() == 1)
                reported++;
            return shown > 0;
        }));
        kt_internal::setMessageBoxObserver(nullptr);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(reported, 0) << "the help menu's entries are not reported";
        EXPECT_EQ(parent, &bar);
        EXPECT_EQ(text.rfind("Ketrel 1.2.0 (", 0), 0u) << text;
        EXPECT_EQ(buttons, 1u);
        EXPECT_TRUE(animated) << "the test server's display is local";
        EXPECT_TRUE(mainBlocked);
        EXPECT_EQ(transientFor, window.window());
        // Once the box has closed, the main window must no longer be blocked.
        EXPECT_FALSE(kt_internal::isBlocked(&window));
        window.Close();
    }
    // The window's scope ends first, so the program is deleted only after the window is gone.
    delete program;
}
