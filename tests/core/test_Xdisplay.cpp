/* The shared connection: start-up from the command line, sharing and
 * closing, the input method, and the library's X error handler. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/Xdisplay.h>
#include "core/Xdisplay_p.h"
#include "core/startup_internal.h"
#include "core/xerrors_internal.h"
#include <ketrel/ketrel_config.h>
#include "kt_test.h"
#include <ketrel/resource.h>
#include <ketrel/tools.h>
#include <ketrel/Xwindows.h>

#include <X11/Xatom.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {


class Connection : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = kt_test::displayName();
        // The chosen input style outlives the connection, as in a program
        // that closes and opens again: each test starts as a new process.
        best_style = 0;
    }
    void TearDown() override
    {
        // Deleting the program object, the last display object, ends the session.
        delete kt_internal::programObject();
        EXPECT_EQ(G_display, nullptr);
        EXPECT_EQ(g_anzahl, 0);
    }
    std::string server;
    kt_test::TempHome home;
};

}  // namespace

TEST_F(Connection, OnlyTheFirstDisplayOptionIsTaken)
{
    kt_test::CommandLine line({"/usr/bin/demo", "-Display", server, "-x", "-display", ":4711"});
    Xdisplay display;
    ASSERT_EQ(display.Init(line.argc, line.argv.data()), 1);
    EXPECT_EQ(line.args(), (std::vector<std::string>{"/usr/bin/demo", "-x", "-display", ":4711"}));
    EXPECT_NE(G_display, nullptr);
    EXPECT_EQ(display.display(), G_display);
    EXPECT_STREQ(display.DisplayName(), DisplayString(G_display));
    EXPECT_EQ(display.rootwindow(), DefaultRootWindow(G_display));
    EXPECT_STREQ(prgname, "demo");
    EXPECT_STREQ(kt_internal::programObject()->Name(), "demo");
}

TEST_F(Connection, ADisplayOptionWithoutNameFallsBackToDISPLAY)
{
    kt_test::CommandLine line({"demo", "-objdebug", "-display"});
    Xdisplay display;
    ASSERT_EQ(display.Init(line.argc, line.argv.data()), 1);
    EXPECT_EQ(line.args(), std::vector<std::string>{"demo"});
    EXPECT_EQ(std::string(DisplayString(G_display)), server);
    OBJDEBUGMODE = 0;
}

TEST_F(Connection, LaterDisplayObjectsShareTheConnectionUntilTheLastCloses)
{
    kt_test::CommandLine line({"demo"});
    Xdisplay *first = new Xdisplay(line.argc, line.argv.data());
    Display *connection = G_display;
    int objects = g_anzahl;   // the display object and the program object
    Xdisplay *second = new Xdisplay(line.argc, line.argv.data());
    EXPECT_EQ(G_display, connection);
    EXPECT_EQ(g_anzahl, objects + 1);
    Xdisplay *named = new Xdisplay(server.c_str());
    EXPECT_EQ(named->display(), connection);

    delete first;
    delete second;
    delete named;
    EXPECT_EQ(G_display, connection) << "the program object still holds it";
}

TEST_F(Connection, TheInputMethodOffersTheFirstStyleNeedingNoCallbacks)
{
    Xdisplay display;
    ASSERT_EQ(display.Init(server.c_str()), 1);
    ASSERT_NE(xim, nullptr);
    EXPECT_EQ(best_style, static_cast<XIMStyle>(XIMPreeditNone | XIMStatusNone));
}

TEST_F(Connection, WithInternationalKeysOffNoInputMethodIsOpened)
{
    EXPECT_EXIT(
        {
            defaults.intlkey = 0;
            Xdisplay display;
            int ok = display.Init(server.c_str());
            exit(ok == 1 && !xim && best_style == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Connection, ADisplayThatCannotBeOpened)
{
    Xdisplay display;
    EXPECT_EQ(display.Init(":4711"), 0);
    EXPECT_EQ(G_display, nullptr);
    EXPECT_EXIT(Xdisplay(":4711"), testing::ExitedWithCode(1), "Can't open display :4711");
    kt_test::CommandLine line({"demo", "-display", ":4711"});
    EXPECT_EXIT(Xdisplay(line.argc, line.argv.data()), testing::ExitedWithCode(1), "");
}

TEST(InputStyle, PreferenceBetweenTwoStyles)
{
    struct Case {
        XIMStyle a, b, chosen;
    } cases[] = {
        {0, 0x408, 0x408},
        {0x810, 0, 0x810},
        {0x810, 0x810 | 0x2000, 0x810},   // same preedit and status bits
        {0x402, 0x408, 0x402},            // a uses preedit callbacks
        {0x408, 0x402, 0x402},
        {0x201, 0x401, 0x201},            // a uses status callbacks
        {0x401, 0x201, 0x201},
        {0x810, 0x408, 0x408},            // neither: the second
    };
    for (const Case &c : cases)
        EXPECT_EQ(pXdisplay::ChooseBetterStyle(c.a, c.b), c.chosen) << std::hex << c.a << " " << c.b;
}

TEST_F(Connection, ProtocolErrorsAreReportedAndTheProgramGoesOn)
{
    Xdisplay display;
    ASSERT_EQ(display.Init(server.c_str()), 1);
    kt_test::StderrCapture capture;
    {
        kt_internal::XErrorTrap trap(G_display);
        XMapWindow(G_display, 0x7fffff);
        EXPECT_TRUE(trap.failed());
        EXPECT_FALSE(trap.failed()) << "a failure is told once";
    }
    std::string report = capture.text();
    EXPECT_EQ(report.rfind("Error:\nX protocol error: BadWindow", 0), 0u) << report;

    kt_test::StderrCapture quietly;
    {
        kt_internal::QuietXErrors quiet(G_display);
        XMapWindow(G_display, 0x7fffff);
        EXPECT_TRUE(quiet.failed());
    }
    EXPECT_EQ(quietly.text(), "");
}

// An error belongs to the innermost trap of its connection that sent the
// failed request; one sent before every trap belongs to none of them.
TEST_F(Connection, AnErrorIsCountedByTheTrapThatSentItsRequest)
{
    Xdisplay display;
    ASSERT_EQ(display.Init(server.c_str()), 1);
    Display *d = G_display;
    auto fail = [d] { XMapWindow(d, 0x7fffff); };
    kt_test::StderrCapture capture;

    fail();                                     // before any trap, unanswered
    kt_internal::XErrorTrap outer(d);
    {
        kt_internal::QuietXErrors inner(d);
        fail();
        EXPECT_TRUE(inner.failed());
    }
    EXPECT_FALSE(outer.failed()) << "neither the earlier request nor the inner trap's is the outer's";
    fail();
    {
        kt_internal::QuietXErrors inner(d);
        XNoOp(d);
        EXPECT_FALSE(inner.failed()) << "the outer trap's request is not the inner's";
    }
    EXPECT_TRUE(outer.failed());

    // Quiet means the inner trap's error alone: the two others are reported.
    std::string report = capture.text();
    size_t reports = 0;
    for (size_t at = report.find("X protocol error"); at != std::string::npos;
         at = report.find("X protocol error", at + 1))
        reports++;
    EXPECT_EQ(reports, 2u) << report;
}

TEST_F(Connection, AnErrorNobodyAskedAboutEndsWithItsConnection)
{
    unsigned long failed;
    {
        Xdisplay first;
        ASSERT_EQ(first.Init(server.c_str()), 1);
        kt_internal::QuietXErrors quiet(G_display);
        failed = NextRequest(G_display);
        XMapWindow(G_display, 0x7fffff);
        XSync(G_display, False);
    }
    ASSERT_EQ(G_display, nullptr);
    Xdisplay second;
    ASSERT_EQ(second.Init(server.c_str()), 1);
    while (NextRequest(G_display) <= failed)
        XNoOp(G_display);
    EXPECT_FALSE(kt_internal::xRequestFailedAt(G_display, failed)) << "the new connection's request of that number";
}

namespace {

void writeText(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fputs(text.c_str(), f);
    fclose(f);
}

}  // namespace

TEST_F(Connection, TheSessionReadsTheUserFileOfThisDisplayFirst)
{
    writeText(home.path() + "/.Ketrel_demo", "help_wait=5\n");
    writeText(home.path() + "/.Ketrel_demo_" + server, "help_wait=77\n");
    kt_test::CommandLine line({"demo"});
    Xdisplay display;
    ASSERT_EQ(display.Init(line.argc, line.argv.data()), 1);
    EXPECT_EQ(defaults.help_wait, 77);
}

TEST_F(Connection, TheSessionMergesTheServersResources)
{
    // The resources xrdb would load, on the root window of the private server.
    Display *other = kt_test::openDisplay();
    Atom manager = XInternAtom(other, "RESOURCE_MANAGER", False);
    const char text[] = "demo.fromserver:\tyes\n";
    XChangeProperty(other, DefaultRootWindow(other), manager, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(text), sizeof text - 1);
    XSync(other, False);

    kt_test::CommandLine line({"demo"});
    Xdisplay display;
    ASSERT_EQ(display.Init(line.argc, line.argv.data()), 1);
    EXPECT_STREQ(getResource("demo.fromserver", nullptr), "yes");

    XDeleteProperty(other, DefaultRootWindow(other), manager);
    XCloseDisplay(other);
}

// Xlib reads the user's defaults files itself, with a plain blocking open,
// whenever something asks it for a default (the cursor library does at
// every pixmap and cursor made, the first window's icon among them) and
// the connection has no database of its own.
TEST_F(Connection, FifosAsTheUsersDefaultsFilesStopNeitherTheSessionNorTheFirstWindow)
{
    for (const std::string &name : {std::string("/.Xdefaults"), std::string("/.Xdefaults-") + kt_gethostname()})
        ASSERT_EQ(mkfifo((home.path() + name).c_str(), 0600), 0) << name;
    kt_test::StderrCapture warnings;
    int result = kt_test::runInChild([&] {
        unsetenv("XENVIRONMENT");
        kt_test::CommandLine line({"demo"});
        Xdisplay display;
        if (display.Init(line.argc, line.argv.data()) != 1)
            return 2;
        Xwindows window;
        if (window.Create() != 1)
            return 3;
        window.Open();
        XSync(window.display(), False);
        return 0;
    });
    EXPECT_EQ(result, 0) << "-1: start-up hung on a FIFO";
    warnings.text();
}
