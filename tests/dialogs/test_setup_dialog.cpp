/* The settings dialog: the help menu opens it over a program's window, it
 * shows the configuration record, saves the chosen scope's file for the
 * typed reader, reports what failed, loads other scopes without changing
 * where a save goes, and deletes itself safely when any of its own
 * controls closes it.  The names it builds for files are checked apart. */
#include <gtest/gtest.h>

#include "dialogs/deferred_delete_p.h"
#include "dialogs/easy_dialog_p.h"
#include "dialogs/file_dialog_p.h"
#include "gadget/labels_internal.h"
#include "dialogs/setup_dialog_p.h"
#include "lists/multilistview_p.h"

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/config.h>
#include <ketrel/dirview.h>
#include <ketrel/group.h>
#include <ketrel/ketrel_config.h>
#include "kt_test.h"
#include <ketrel/menu.h>
#include "menu/appwindow_internal.h"
#include "core/object_internal.h"
#include "core/resource_internal.h"
#include "core/Xcolors_p.h"

#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

/* ---- names ---- */

TEST(SetupDialogNames, EachScopeHasItsFileAndNoPartAddsADirectory)
{
    // Each case maps a scope and the program and display names to a bare file name: scope 0 joins
    // both (Ketrel_demo_:0.0), 1 keeps only the program, 2 only the display, 3 neither. The "../x"
    // case shows that every '/' turns into '_', so "../x" with "/tmp/.X11-unix/X0" gives
    // "Ketrel_.._x__tmp_.X11-unix_X0" and no part of it names a directory. Null names at scope 1
    // give "Ketrel_".
    struct Case {
        int scope;
        const char *program, *display, *file;
    } cases[] = {
        {0, "demo", ":0.0", "Ketrel_demo_:0.0"},
        {1, "demo", ":0.0", "Ketrel_demo"},
        {2, "demo", ":0.0", "Ketrel_:0.0"},
        {3, "demo", ":0.0", "Ketrel"},
        {0, "../x", "/tmp/.X11-unix/X0", "Ketrel_.._x__tmp_.X11-unix_X0"},
        {1, nullptr, nullptr, "Ketrel_"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kt_internal::setupScopeFileName(c.scope, c.program, c.display), c.file) << c.scope;
}

// Splitting is checked in both directions: the program and display read out of a name, and, for
// names marked written, the name rebuilt from those parts.
TEST(SetupDialogNames, AChosenFileNameFillsTheProgramAndDisplayInputs)
{
    // `written`: a name the manager's writer makes, which must come back
    // from what was read out of it.
    struct Case {
        // A leading dot marks the user's file; a global (system) name has none. Where the program
        // itself holds underscores, the display is the part after the underscore that starts a
        // ':'-bearing tail, so ".Ketrel_a_b_c_host:0.0" gives "a_b_c" and "host:0.0", and
        // ".Ketrel_a_b", with no ':', is all program.
        const char *file;
        bool global;
        const char *program, *display;
        // False where the split parts rebuild to a different name: ".Ketrel_" splits to two empty
        // parts that rebuild to ".Ketrel", and ".Ketrel__:0" splits to "" and ":0", which rebuild
        // to ".Ketrel_:0".
        bool written;
    } cases[] = {
        {".Ketrel_prog_:0.0", false, "prog", ":0.0", true},
        {".Ketrel_prog", false, "prog", "", true},
        {".Ketrel_:1", false, "", ":1", true},
        {".Ketrel", false, "", "", true},
        {".Ketrel_", false, "", "", false},
        {".Ketrel_prog_:1", false, "prog", ":1", true},
        {".Ketrel_a_b", false, "a_b", "", true},
        {".Ketrel_my_app", false, "my_app", "", true},
        {".Ketrel_my_app_:0", false, "my_app", ":0", true},
        {".Ketrel_a_b_c_host:0.0", false, "a_b_c", "host:0.0", true},
        {".Ketrel_prog__:0", false, "prog_", ":0", true},
        {".Ketrel_prog_::1:0", false, "prog", "::1:0", true},
        {".Ketrel__:0", false, "", ":0", false},
        {"Ketrel_prog", true, "prog", "", true},
        {"Ketrel_my_app", true, "my_app", "", true},
        {"Ketrel", true, "", "", true},
        {"other", false, "", "", false},
    };
    // A name that is not a settings name at all, such as "other", yields empty parts and is never
    // rebuilt.
    for (const Case &c : cases) {
        kt_internal::settingsname n = kt_internal::splitSettingsName(c.file, c.global);
        EXPECT_EQ(n.program, c.program) << c.file;
        EXPECT_EQ(n.display, c.display) << c.file;
        std::string path;
        if (c.written) {
            // An empty directory makes the built path equal to the bare file name, so it can be
            // compared with the case's name as it stands.
            EXPECT_TRUE(kt_internal::settingsFilePath("", c.global, c.program, c.display, path));
            EXPECT_EQ(path, c.file);
        }
    }
}

// With the directory "/h/", the user's scope adds a leading dot and the global scope does not; any
// name that holds '/', "..", or a display that starts with '.' is refused and leaves the result
// unchecked.
TEST(SetupDialogNames, NewNamesArePlainSettingsFilesInTheListedDirectory)
{
    struct Case {
        bool global;
        const char *program, *display;
        bool made;
        const char *path;
    } cases[] = {
        {false, "", "", true, "/h/.Ketrel"},
        {false, "prog", ":0.0", true, "/h/.Ketrel_prog_:0.0"},
        {false, "", ":0", true, "/h/.Ketrel_:0"},
        {true, "prog", "", true, "/h/Ketrel_prog"},
        {false, "a/b", "", false, ""},
        {false, "..", "", false, ""},
        {false, "x..y", "", false, ""},
        {false, "", ".hidden", false, ""},
        {false, "prog", "host/:0", false, ""},
    };
    // The test checks the returned flag for every case, and checks the path only for names that
    // were made.
    for (const Case &c : cases) {
        std::string path;
        EXPECT_EQ(kt_internal::settingsFilePath("/h/", c.global, c.program, c.display, path), c.made)
            << c.program << " " << c.display;
        if (c.made) {
            EXPECT_EQ(path, c.path);
        }
    }
    // A path beyond the manager's limit is refused, never cut to another.
    std::string path, longdir = "/" + std::string(490, 'd') + "/";
    // "/" plus 490 'd's plus "/" plus ".Ketrel_program" is over 500 characters, and the call must
    // report failure rather than produce a shortened path.
    EXPECT_FALSE(kt_internal::settingsFilePath(longdir.c_str(), false, "program", "", path));
}

// Both files start with different contents, so a rename that replaced the target would show up as
// the target's text changing.
TEST(SetupDialogNames, RenamingNeverReplacesAnExistingFile)
{
    kt_test::TempHome home;
    const std::string from = home.path() + "/.Ketrel_a", to = home.path() + "/.Ketrel";
    std::ofstream(from) << "doubleclickdelay=100\n";
    std::ofstream(to) << "doubleclickdelay=200\n";
    // The rename is refused while the target exists, and both files keep their own lines.
    EXPECT_FALSE(kt_internal::renameNoReplace(from.c_str(), to.c_str()));
    EXPECT_EQ(kt_test::readFile(to), "doubleclickdelay=200\n");
    EXPECT_EQ(kt_test::readFile(from), "doubleclickdelay=100\n");
    // Once the target is gone, the same rename succeeds: the target holds the source's text and
    // the source name no longer exists.
    unlink(to.c_str());
    EXPECT_TRUE(kt_internal::renameNoReplace(from.c_str(), to.c_str()));
    EXPECT_EQ(kt_test::readFile(to), "doubleclickdelay=100\n");
    EXPECT_NE(access(from.c_str(), F_OK), 0);
}

/* ---- the dialog in a program ---- */

namespace {

// A plain gadget that asks for at least 300 by 100 pixels, so the program's window has a body
// under its menu bar.
class Filler : public gadget {
public:
    void GSetLimits() override
    {
        // Both minimums are set before the base class's GSetLimits is called.
        minwidth = 300;
        minheight = 100;
        gadget::GSetLimits();
    }
};

// Each test gets a created program window named "main" with a one-entry File menu, and its own
// temporary home directory.
class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kt_test::displayName();
        // The whole configuration record is copied here and copied back in TearDown, because tests
        // write into the shared defaults.
        saved = defaults;
        // Every font entry is set to "fixed", the X server's usual font alias, so the window does
        // not rely on whatever fonts the saved record named.
        for (char *font : defaults.font)
            strcpy(font, "fixed");
        // "demo" is the program name that later turns up in the file names and status texts, such
        // as "Saved Ketrel_demo".
        program = new KTprogram("demo", 0);
        window = new appwindow;
        window->Name("main");
        ASSERT_EQ(window->Init(line.argc, line.argv.data()), 1);
        d = window->display();
        content.Add(filler);
        bar.AddMenu("File");
        bar.Add("Quit", "q", 1);
        window->SetMenu(bar);
        window->SetGroup(content);
        ASSERT_EQ(window->Create(), 1);
        // XSync waits until the server has handled the window's creation before any test sends it
        // input.
        XSync(d, False);
    }
    void TearDown() override
    {
        // The message-box observer is cleared first, so a box that opens while tearing down is not
        // answered through a lambda that captured this fixture.
        kt_internal::setMessageBoxObserver(nullptr);
        // Objects queued for deferred deletion are deleted here, while the window and program they
        // may sit under still exist.
        kt_internal::deletePendingNow();
        window->Close();
        delete window;
        delete program;
        // The record is restored last, after every object that might read it is gone.
        defaults = saved;
    }

    // The program's loop, which also hands the events that reach the
    // window level (a close request) to the application windows.
    static bool serveUntil(const std::function<bool()> &condition)
    {
        // Each round runs one tick of the application windows' event handling before testing the
        // condition; the result is false if the wait gave up first.
        return kt_test::waitUntil([&] {
            appwindow::TickEvent();
            return condition();
        });
    }

    // F12 in the program's window: the help menu's settings entry.
    setup_dialog *openFromHelpMenu()
    {
        // The pointer is parked far from the window and focus is set outright, so the F12 press
        // reaches the program's window whatever the pointer is over.
        kt_test::movePointer(d, 1200, 1000);
        XSetInputFocus(d, window->window(), RevertToPointerRoot, CurrentTime);
        kt_test::type(d, XK_F12);
        setup_dialog *dialog = nullptr;
        // The dialog counts as open only once it is found by name, has its window, and that window
        // is mapped on the server.
        bool open = serveUntil([&] {
            dialog = dynamic_cast<setup_dialog *>(FindObject(".setup_dialog"));
            return dialog && psetup_dialog::of(dialog)->window &&
                   kt_test::mapped(d, psetup_dialog::of(dialog)->window->window());
        });
        EXPECT_TRUE(open);
        // A null return lets each test stop with ASSERT_NE rather than run on with no dialog.
        return open ? dialog : nullptr;
    }

public:
    template <class T>
    T *control(setup_dialog *dialog, const char *name)
    {
        // The control is looked up by the dialog's full name plus the given path; a wrong type
        // makes dynamic_cast return null, and the failure names the path.
        T *g = dynamic_cast<T *>(FindObject(dialog->FullName(), name));
        EXPECT_NE(g, nullptr) << name;
        return g;
    }

    void clickOn(gadget *g)
    {
        // Clicks go to the middle of the control with button 1.
        kt_test::pointAtMiddle(g);
        kt_test::click(d, 1);
    }

    // Keys for the dialog's window, wherever the pointer is.
    void typeInDialog(setup_dialog *dialog, unsigned long keysym, const std::vector<unsigned long> &mods = {})
    {
        kt_test::movePointer(d, 1200, 1000);
        // Focus goes straight to the dialog's own window, because the pointer is parked away from
        // it.
        XSetInputFocus(d, psetup_dialog::of(dialog)->window->window(), RevertToPointerRoot, CurrentTime);
        kt_test::type(d, keysym, mods);
    }

protected:
    bool serveUntilGone()
    {
        // The dialog counts as gone once no object named ".setup_dialog" can be found.
        return serveUntil([] { return FindObject(".setup_dialog") == nullptr; });
    }

    // The status text is read straight from the dialog's private data, because the tests compare
    // it exactly.
    std::string status(setup_dialog *dialog) { return psetup_dialog::of(dialog)->status; }

    std::string file(const char *name) { return home.path() + "/" + name; }

    // What the typed reader finds in the file, read through the record's
    // key table like the program's start does.
    defaultstruct readBack(const std::string &path)
    {
        // The config reader writes into the global defaults, so the live record is kept aside, the
        // file is read, its result is copied out, and the live record is put back.
        defaultstruct live = defaults, read;
        config reader(path.c_str());
        reader.SetItems(def_o);
        // A return of 0 from Read counts as success; anything else fails the test and names the
        // path.
        EXPECT_EQ(reader.Read(), 0) << path;
        read = defaults;
        defaults = live;
        return read;
    }

    // Declared first, so the temporary home is made before the other members and is removed after
    // them.
    kt_test::TempHome home;
    defaultstruct saved;
    // The command line holds only the program's name, "demo".
    kt_test::CommandLine line{{"demo"}};
    KTprogram *program = nullptr;
    appwindow *window = nullptr;
    Display *d = nullptr;
    Filler filler;
    group content;
    menu bar;
};

}  // namespace

TEST_F(SetupDialogTest, TheHelpMenuOpensItShowingTheRecordAndASecondOneIsInert)
{
    defaults.help_wait = 15;
    defaults.help_shown = 0;
    defaults.help_bubbles = 0;
    defaults.doubleclickdelay = 450;
    defaults.scroller_emboss = 2;
    defaults.listview_multibutton = 1;
    defaults.popupline = 0;
    strcpy(defaults.basecolor, "red");
    strcpy(defaults.font[3], "6x13");
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    // The dialog is made a child of the menu bar whose help entry opened it.
    EXPECT_EQ(dialog->ParentClass(), &bar);

    EXPECT_EQ(control<slider>(dialog, ".helpgroup.opendelay")->Value(), 15);
    EXPECT_EQ(control<slider>(dialog, ".helpgroup.closedelay")->Value(), 0);
    // A help_bubbles of 0 shows as the second entry, index 1, of the bubble-mode choice, so the
    // choice does not hold the record's raw value.
    EXPECT_EQ(control<choice>(dialog, ".helpgroup.bubblemode")->Selected(), 1);
    EXPECT_EQ(control<slider>(dialog, ".clickgroup.clickdelay")->Value(), 450);
    EXPECT_EQ(control<mxknob>(dialog, ".scrollergroup.scrollermode")->Selected(), 2);
    EXPECT_EQ(control<choice>(dialog, ".listsgroup.multichoice3")->Selected(), 1);
    EXPECT_EQ(control<checkbox>(dialog, ".popupgroup.popupline")->State(), 0);
    char text[100];
    control<input>(dialog, ".mixgroup.basecolorgroup.basecolor")->Input(text, sizeof text);
    EXPECT_STREQ(text, "red");
    control<input>(dialog, ".maingroup.optscard.allfonts.fontsgroup.font_3")->Input(text, sizeof text);
    EXPECT_STREQ(text, "6x13");
    // Index 1 is the program scope, the same scope 1 the names test maps to "Ketrel_demo"; the
    // failed load in the next check names that file.
    EXPECT_EQ(control<choice>(dialog, ".maingroup.savemode")->Selected(), 1);
    EXPECT_EQ(status(dialog), "Can't load Ketrel_demo") << "the home directory holds no settings";
    // The manager's file controls stay locked until a file in the list is chosen.
    EXPECT_NE(control<gadget>(dialog, ".managergroup.mcontrolgroup")->gg_locked(), 0);

    // While one dialog is open, another is named "setup_dialog_dummy" and its Start returns 0.
    setup_dialog second;
    EXPECT_STREQ(second.Name(), "setup_dialog_dummy");
    EXPECT_EQ(second.Start(window), 0);
}

TEST_F(SetupDialogTest, SaveWritesTheChosenScopesFileForTheTypedReader)
{
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    control<slider>(dialog, ".clickgroup.clickdelay")->Value(321);
    control<input>(dialog, ".mixgroup.basecolorgroup.basecolor")->Default("#336699");
    control<input>(dialog, ".fontsgroup.font_5")->Default("-misc-fixed-bold-r-normal--13-*-*-*-*-*-*-*");
    control<mxknob>(dialog, ".scrollergroup.slidermode")->Selected(1);
    control<choice>(dialog, ".listsgroup.multichoice1")->Selected(2);
    // A whole copy of the record is taken, so the memcmp below catches a change to any field, not
    // just the edited ones.
    const defaultstruct before = defaults;

    clickOn(control<gadget>(dialog, ".savegroup.but_save"));
    ASSERT_TRUE(serveUntil([&] { return status(dialog) == "Saved Ketrel_demo"; }))
        << status(dialog);
    EXPECT_EQ(memcmp(&before, &defaults, sizeof defaults), 0) << "saving never changes the running program";
    // The written file starts with the generated-file header line; rfind(..., 0) only matches at
    // the very start of the file.
    EXPECT_EQ(kt_test::readFile(file(".Ketrel_demo")).rfind("## This is a generated file", 0), 0u);

    defaultstruct read = readBack(file(".Ketrel_demo"));
    EXPECT_EQ(read.doubleclickdelay, 321);
    EXPECT_STREQ(read.basecolor, "#336699");
    EXPECT_STREQ(read.font[5], "-misc-fixed-bold-r-normal--13-*-*-*-*-*-*-*");
    // Choosing entry 1 of the slider mode control comes back as slider_emboss 1, and entry 2 of
    // multichoice1 comes back as listview_multikey 2.
    EXPECT_EQ(read.slider_emboss, 1);
    EXPECT_EQ(read.listview_multikey, 2);
    // A field the dialog was never asked to change is written with the running value.
    EXPECT_EQ(read.help_wait, defaults.help_wait);
}

TEST_F(SetupDialogTest, LoadingAScopeFromTheMenuLeavesTheScopeASaveGoesTo)
{
    // The general user file, scope 3, holds values that differ from the running ones, so a load
    // from it shows up in the controls.
    std::ofstream(file(".Ketrel")) << "doubleclickdelay=222\nhelp_wait=7\n";
    const std::string general = kt_test::readFile(file(".Ketrel"));
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    choice *savemode = control<choice>(dialog, ".maingroup.savemode");
    slider *clickdelay = control<slider>(dialog, ".clickgroup.clickdelay");

    // Alt+4 picks the fourth scope, index 3, whose file is ".Ketrel", as the "Loaded Ketrel"
    // status shows.
    typeInDialog(dialog, XK_4, {XK_Alt_L});
    ASSERT_TRUE(serveUntil([&] { return status(dialog) == "Loaded Ketrel"; })) << status(dialog);
    EXPECT_EQ(clickdelay->Value(), 222);
    EXPECT_EQ(control<slider>(dialog, ".helpgroup.opendelay")->Value(), 7);
    // Loading another scope leaves the save scope at the program's file.
    EXPECT_EQ(savemode->Selected(), 1);

    clickOn(control<gadget>(dialog, ".savegroup.but_save"));
    ASSERT_TRUE(serveUntil([&] { return status(dialog) == "Saved Ketrel_demo"; }));
    EXPECT_EQ(readBack(file(".Ketrel_demo")).doubleclickdelay, 222);
    // The save writes the loaded 222 into Ketrel_demo and leaves the general file's text exactly
    // as it was.
    EXPECT_EQ(kt_test::readFile(file(".Ketrel")), general);
}

TEST_F(SetupDialogTest, FromFileReadsTheFileAFileDialogOffers)
{
    std::ofstream(file(".Ketrel_mine")) << "doubleclickdelay=333\n";
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    const std::string before = status(dialog);
    // Cancel must leave the status as it was; confirming must load the typed file and report its
    // full path.
    struct Case {
        bool confirm;
        const char *status;
    } cases[] = {
        {false, ""},
        {true, "/.Ketrel_mine"},
    };
    for (const Case &c : cases) {
        int shown = 0;
        kt_internal::setFileDialogObserver([&](file_dialog *chooser) {
            // Only the first file dialog of each round is answered; any later call returns without
            // acting.
            if (shown++)
                return;
            pfile_dialog *q = pfile_dialog::of(chooser);
            q->filenameinput.Default(".Ketrel_mine");
            clickOn(c.confirm ? static_cast<gadget *>(&q->okbutton) : &q->cancelbutton);
        });
        typeInDialog(dialog, XK_l, {XK_Control_L});
        // The round ends once the file dialog has been answered and the settings window is no
        // longer blocked by it.
        ASSERT_TRUE(serveUntil([&] { return shown > 0 && !kt_internal::isBlocked(psetup_dialog::of(dialog)->window); }));
        kt_internal::setFileDialogObserver(nullptr);
        if (c.confirm) {
            EXPECT_EQ(status(dialog), "Loaded " + home.path() + c.status);
            EXPECT_EQ(control<slider>(dialog, ".clickgroup.clickdelay")->Value(), 333);
        } else {
            EXPECT_EQ(status(dialog), before) << "a cancelled file dialog reads nothing";
        }
    }
}

TEST_F(SetupDialogTest, ALongProgramNameShortensTheLabelsButNeverTheFileName)
{
    std::string longname(200, 'p');
    // The object restores the global program name when the test ends, even if an ASSERT stops the
    // test early.
    struct Restore {
        char *before = prgname;
        ~Restore() { prgname = before; }
    } restore;
    prgname = &longname[0];
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    psetup_dialog *p = psetup_dialog::of(dialog);
    // Every scope label fits its fixed-size buffer with room for the ending null.
    for (const char *label : p->scopelabels)
        EXPECT_LT(strlen(label), sizeof p->scopelabels[0]);
    // The program-scope label, index 1, is the first sizeof(buffer) - 1 characters of the
    // 200-character name.
    EXPECT_EQ(std::string(p->scopelabels[1]), longname.substr(0, sizeof p->scopelabels[0] - 1));
    clickOn(control<gadget>(dialog, ".savegroup.but_save"));
    // The status and the file on disk use the full 200-character name, so only the labels are
    // shortened.
    EXPECT_TRUE(serveUntil([&] { return status(dialog) == "Saved Ketrel_" + longname; })) << status(dialog);
    EXPECT_EQ(access(file((".Ketrel_" + longname).c_str()).c_str(), F_OK), 0);
}

TEST_F(SetupDialogTest, AFailedSaveKeepsWhatWasThereAndSaysSo)
{
    // Something the save cannot replace stands under the file's name.
    ASSERT_EQ(mkdir(file(".Ketrel_demo").c_str(), 0700), 0);
    // A directory with a file inside stands where the save wants to put ".Ketrel_demo".
    std::ofstream(file(".Ketrel_demo") + "/kept") << "x";
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    clickOn(control<gadget>(dialog, ".savegroup.but_save"));
    ASSERT_TRUE(serveUntil([&] { return status(dialog) == "Can't save Ketrel_demo"; }))
        << status(dialog);
    // The failed save leaves the directory and its file untouched.
    EXPECT_EQ(kt_test::readFile(file(".Ketrel_demo") + "/kept"), "x");

    // Without a home directory there is no user's file to write.
    unsetenv("HOME");
    clickOn(control<gadget>(dialog, ".savegroup.but_save"));
    EXPECT_TRUE(serveUntil([&] { return status(dialog) == "Can't save Ketrel_demo"; }));
    // HOME is put back with setenv after an EXPECT, not an ASSERT, so it is restored even when the
    // check above fails.
    setenv("HOME", home.path().c_str(), 1);
}

TEST_F(SetupDialogTest, AnOpenDelayOfZeroLocksTheCloseDelayAndTheBubbleKind)
{
    defaults.help_wait = 1;
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    slider *opendelay = control<slider>(dialog, ".helpgroup.opendelay");
    gadget *closedelay = control<gadget>(dialog, ".helpgroup.closedelay");
    gadget *bubblemode = control<gadget>(dialog, ".helpgroup.bubblemode");
    EXPECT_EQ(closedelay->gg_locked(), 0);
    // The open-delay slider takes key focus, so the Left and Right keys below step its value from
    // 1 to 0 and back.
    opendelay->ActivateKey();
    typeInDialog(dialog, XK_Left);
    // At an open delay of 0 the close delay locks, and both it and the bubble kind unlock again at
    // 1.
    ASSERT_TRUE(serveUntil([&] { return opendelay->Value() == 0 && closedelay->gg_locked(); }));
    EXPECT_NE(bubblemode->gg_locked(), 0);
    typeInDialog(dialog, XK_Right);
    ASSERT_TRUE(serveUntil([&] { return opendelay->Value() == 1 && !closedelay->gg_locked(); }));
    EXPECT_EQ(bubblemode->gg_locked(), 0);
}

TEST_F(SetupDialogTest, UndoAndTheColourChooserFillTheirInputs)
{
    strcpy(defaults.font[3], "6x13");
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    input *font = control<input>(dialog, ".fontsgroup.font_3");
    // The font input is changed away from what was loaded, so the undo button has something to
    // bring back.
    font->Default("7x14");
    clickOn(control<gadget>(dialog, ".fontsgroup.old_3"));
    char text[100] = "";
    ASSERT_TRUE(serveUntil([&] {
        font->Input(text, sizeof text);
        return strcmp(text, "6x13") == 0;
    })) << "undo brings back what was loaded: " << text;

    // Page 1 of the options card holds the base-colour input and its chooser button; the test
    // waits for the button to be mapped before clicking on it.
    control<card>(dialog, ".maingroup.optscard")->Selected(1);
    gadget *popbutton = control<gadget>(dialog, ".basecolorgroup.basecolorpopupbutton");
    colornamegroup *color = control<colornamegroup>(dialog, ".colorpopupgroup.color");
    ASSERT_TRUE(serveUntil([&] { return popbutton->gg_win() && kt_test::mapped(d, popbutton->gg_win()); }));
    clickOn(popbutton);
    ASSERT_TRUE(serveUntil([&] { return color->gg_win() && kt_test::mapped(d, color->gg_win()); }));
    // The colour is set in the chooser, and only the "use" button copies it into the base-colour
    // input.
    color->SetColor("red");
    clickOn(control<gadget>(dialog, ".colorpopupgroup.use"));
    input *basecolor = control<input>(dialog, ".basecolorgroup.basecolor");
    ASSERT_TRUE(serveUntil([&] {
        basecolor->Input(text, sizeof text);
        return strcmp(text, "red") == 0;
    })) << text;

}

TEST_F(SetupDialogTest, ABaseColourLongerThanTheRecordIsSavedAsTheSameColour)
{
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    psetup_dialog *p = psetup_dialog::of(dialog);
    control<card>(dialog, ".maingroup.optscard")->Selected(1);
    input *basecolor = control<input>(dialog, ".basecolorgroup.basecolor");
    gadget *popbutton = control<gadget>(dialog, ".basecolorgroup.basecolorpopupbutton");
    colornamegroup *color = control<colornamegroup>(dialog, ".colorpopupgroup.color");
    ASSERT_TRUE(serveUntil([&] { return basecolor->gg_win() && kt_test::mapped(d, basecolor->gg_win()); }));
    // XParseColor gives 16-bit channels; shifting right by 8 keeps the high byte, so 0xFAFA
    // becomes 0xFA, and colours are compared by value, not by spelling.
    auto rgb = [this](const char *name) {
        XColor c{};
        EXPECT_TRUE(XParseColor(d, DefaultColormap(d, DefaultScreen(d)), name, &c)) << name;
        return std::vector<int>{c.red >> 8, c.green >> 8, c.blue >> 8};
    };
    auto shown = [basecolor] {
        char text[100] = "";
        basecolor->Input(text, sizeof text);
        return std::string(text);
    };
    struct Case {
        const char *name;
        // The spaced name comes from the chooser, and the one-word spelling of the same colour is
        // typed in.
        bool typed;     // else chosen in the colour chooser
    } cases[] = {
        {"light goldenrod yellow", false},
        {"LightGoldenrodYellow", true},
    };
    for (const Case &c : cases) {
        if (c.typed) {
            // The input is emptied first, so the typed text is the whole value.
            basecolor->Default("");
            XSetInputFocus(d, p->window->window(), RevertToPointerRoot, CurrentTime);
            clickOn(basecolor);
            ASSERT_TRUE(kt_test::typeText(d, c.name));
        } else {
            clickOn(popbutton);
            ASSERT_TRUE(serveUntil([&] { return color->gg_win() && kt_test::mapped(d, color->gg_win()); }));
            color->SetColor(c.name);
            clickOn(control<gadget>(dialog, ".colorpopupgroup.use"));
        }
        ASSERT_TRUE(serveUntil([&] { return shown() == c.name; })) << shown();
        // The status is cleared so that the wait below sees this round's "Saved", not the one left
        // from the last round.
        p->status.clear();
        clickOn(control<gadget>(dialog, ".savegroup.but_save"));
        ASSERT_TRUE(serveUntil([&] { return status(dialog) == "Saved Ketrel_demo"; })) << status(dialog);

        const defaultstruct read = readBack(file(".Ketrel_demo"));
        // The name written to the file may be spelled differently from the one shown, so the check
        // compares colour values.
        EXPECT_EQ(rgb(read.basecolor), rgb(c.name)) << read.basecolor;
        // The next start takes the same colour as its base.
        const palette_record before = kt_internal::sharedPalette();
        kt_internal::readGlobalConfig(nullptr);
        const palette_record &next = kt_internal::sharedPalette();
        EXPECT_EQ((std::vector<int>{next.red >> 8, next.green >> 8, next.blue >> 8}), rgb(c.name)) << c.name;
        // The old base colour is put back, so the next case and later tests start from the same
        // palette.
        program->SetBase(before.red, before.green, before.blue);
    }
}

TEST_F(SetupDialogTest, ItsOwnControlsCloseItAndItGoesWithoutHarm)
{
    struct Way {
        const char *name;
        std::function<void(SetupDialogTest *, setup_dialog *)> close;
    } ways[] = {
        {"the close button",
         [](SetupDialogTest *t, setup_dialog *dialog) {
             // The button acts on a click once it has seen the pointer
             // come in: under load the click can otherwise be served first.
             gadget *close = t->control<gadget>(dialog, ".savegroup.but_close");
             kt_test::pointAtMiddle(close);
             serveUntil([close] { return close->inside != 0; });
             t->clickOn(close);
         }},
        {"Escape",
         [](SetupDialogTest *t, setup_dialog *dialog) { t->typeInDialog(dialog, XK_Escape); }},
        {"the window manager",
         [](SetupDialogTest *, setup_dialog *dialog) {
             // The close request is sent the way a window manager would send it, and XFlush pushes
             // it to the server at once.
             appwindow *w = psetup_dialog::of(dialog)->window;
             kt_internal::sendCloseRequest(w);
             XFlush(w->display());
         }},
    };
    for (const Way &way : ways) {
        setup_dialog *dialog = openFromHelpMenu();
        ASSERT_NE(dialog, nullptr) << way.name;
        // The window and its size on the root window are noted before closing, to check afterwards
        // that the window is gone and the stored geometry kept that size.
        Window top = psetup_dialog::of(dialog)->window->window();
        kt_test::Box box = kt_test::rootBox(d, top);
        way.close(this, dialog);
        EXPECT_TRUE(serveUntilGone()) << way.name;
        std::vector<Window> tops = kt_test::children(d, DefaultRootWindow(d));
        EXPECT_EQ(std::find(tops.begin(), tops.end(), top), tops.end()) << way.name;
        // A probe object named "settings_dialog_window" reads the stored geometry resource, which
        // must start with the closed window's "WxH+".
        Ketrel probe("settings_dialog_window");
        const char *geometry = probe.GetResource("geometry");
        ASSERT_NE(geometry, nullptr) << way.name;
        EXPECT_EQ(std::string(geometry).rfind(std::to_string(box.w) + "x" + std::to_string(box.h) + "+", 0), 0u)
            << geometry;
    }
}

TEST_F(SetupDialogTest, ClosedPartlyOffTheScreenItReopensWhereItWas)
{
    // The window's place as XGetGeometry gives it: its outer corner.
    auto outer = [this](Window w) {
        Window root;
        int x, y;
        unsigned width, height, border, depth;
        XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth);
        return kt_test::Box{x, y, static_cast<int>(width), static_cast<int>(height)};
    };
    struct Place {
        int x, y;
    } places[] = {{-40, 30}, {25, -15}, {-60, -20}};
    for (const Place &at : places) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        setup_dialog *dialog = openFromHelpMenu();
        ASSERT_NE(dialog, nullptr);
        Window top = psetup_dialog::of(dialog)->window->window();
        // XSync makes sure the move has reached the server before its geometry is read back.
        XMoveWindow(d, top, at.x, at.y);
        XSync(d, False);
        kt_test::Box before = outer(top);
        typeInDialog(dialog, XK_Escape);
        ASSERT_TRUE(serveUntilGone());
        Ketrel probe("settings_dialog_window");
        const char *geometry = probe.GetResource("geometry");
        ASSERT_NE(geometry, nullptr);
        int w = 0, h = 0, x = 0, y = 0;
        // The %d after each '+' takes a sign as well, so "400x300+-40+30" gives -40 and 30, and a
        // negative offset keeps its sign.
        ASSERT_EQ(sscanf(geometry, "%dx%d+%d+%d", &w, &h, &x, &y), 4) << "each offset keeps its sign behind the '+': "
                                                                       << geometry;
        EXPECT_EQ(w, before.w);
        EXPECT_EQ(h, before.h);
        // Only the signs are compared, because the stored offsets describe the window's outer
        // corner, not the position handed to XMoveWindow.
        EXPECT_EQ(x < 0, at.x < 0) << geometry;
        EXPECT_EQ(y < 0, at.y < 0) << geometry;

        // The dialog is opened again and must come back with its outer corner and size at exactly
        // the stored values.
        dialog = openFromHelpMenu();
        ASSERT_NE(dialog, nullptr);
        kt_test::Box after = outer(psetup_dialog::of(dialog)->window->window());
        EXPECT_EQ(after.x, x) << geometry;
        EXPECT_EQ(after.y, y) << geometry;
        EXPECT_EQ(after.w, w);
        EXPECT_EQ(after.h, h);
        typeInDialog(dialog, XK_Escape);
        ASSERT_TRUE(serveUntilGone());
    }
}

TEST_F(SetupDialogTest, CloseAndUseHandsTheValuesToTheRunningProgram)
{
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    control<slider>(dialog, ".clickgroup.clickdelay")->Value(654);
    control<choice>(dialog, ".inputmodegroup.inputmode")->Selected(2);
    // Ctrl+W closes the dialog and hands its values to the running program, unlike the save, which
    // leaves the record as it is.
    typeInDialog(dialog, XK_w, {XK_Control_L});
    ASSERT_TRUE(serveUntilGone());
    EXPECT_EQ(defaults.doubleclickdelay, 654);
    EXPECT_EQ(defaults.inputmode, 2);
}

TEST_F(SetupDialogTest, DeletingItLeavesAnotherObjectOfTheSameNameAlone)
{
    // The dialog is made and started directly, not through the help menu.
    setup_dialog *dialog = new setup_dialog;
    ASSERT_EQ(dialog->Start(window), 1);
    // A twin with the same full name, with something below it.
    Ketrel *twin = new Ketrel("setup_dialog");
    Ketrel *below = new Ketrel("maingroup");
    below->ParentClass(twin);
    ASSERT_STREQ(twin->FullName(), dialog->FullName());
    delete dialog;
    // Deleting the dialog must leave both the twin and the object below it registered.
    EXPECT_TRUE(kt_internal::isRegistered(below));
    EXPECT_TRUE(kt_internal::isRegistered(twin));
    // The child is deleted before its parent.
    delete below;
    delete twin;
}

TEST_F(SetupDialogTest, SystemWideSavesAskFirstAndWriteTheSystemDirectorysFile)
{
    // The test is skipped unless run as the superuser.
    if (getuid() != 0)
        GTEST_SKIP() << "only the superuser writes the system's settings";
    // A system directory is made inside the temporary home and set for the test, then set back at
    // the end.
    const std::string system = home.path() + "/system/";
    ASSERT_EQ(mkdir(system.c_str(), 0755), 0);
    const std::string before = kt_internal::systemDirectory();
    kt_internal::setSystemDirectory(system.c_str());
    setup_dialog *dialog = openFromHelpMenu();
    ASSERT_NE(dialog, nullptr);
    psetup_dialog *p = psetup_dialog::of(dialog);
    control<slider>(dialog, ".clickgroup.clickdelay")->Value(808);

    struct Case {
        int how;
        int answer;             // 1 "Yes", 2 "No"
        const char *file, *question, *status;
    } cases[] = {
        {1, 2, "Ketrel_demo", "Write Ketrel system config\nfor demo?", ""},
        {1, 1, "Ketrel_demo", "Write Ketrel system config\nfor demo?", "Saved Ketrel_demo"},
        {2, 1, "Ketrel", "Write Ketrel system config file?", "Saved Ketrel"},
    };
    for (const Case &c : cases) {
        std::string asked;
        kt_internal::setMessageBoxObserver([&](easy_dialog *box) {
            peasy_dialog *q = peasy_dialog::of(box);
            asked = q->messagetext;
            // The observer records the question and clicks the chosen button; buttons are counted
            // from 1 in the cases and from 0 in the array.
            clickOn(q->buttons[static_cast<size_t>(c.answer - 1)].get());
        });
        p->status.clear();
        // Here 1 saves the program-wide system file, asked with the program's name, and 2 saves
        // the general one; a "No" leaves the status empty and writes no file.
        p->writeconf(c.how);
        EXPECT_EQ(asked, c.question);
        EXPECT_EQ(p->status, c.status);
        if (c.answer == 1)
            EXPECT_EQ(readBack(system + c.file).doubleclickdelay, 808) << c.file;
        else
            EXPECT_NE(access((system + c.file).c_str(), F_OK), 0) << "No writes nothing";
    }
    kt_internal::setSystemDirectory(before.c_str());
}

/* ---- the settings-file manager ---- */

namespace {

// The manager's card is opened over a home that holds four settings files plus one file that is
// not a settings file.
class ManagerTest : public SetupDialogTest {
protected:
    void SetUp() override
    {
        SetupDialogTest::SetUp();
        // Each file gets a click delay of 100 plus the length of its name: ".Ketrel" 107,
        // ".Ketrel_:1" 110, ".Ketrel_prog" 112, ".Ketrel_prog_:0.0" 117.
        for (const char *name : {".Ketrel", ".Ketrel_prog", ".Ketrel_prog_:0.0", ".Ketrel_:1"})
            std::ofstream(file(name)) << "doubleclickdelay=" << 100 + strlen(name) << "\n";
        // "unrelated" is not a settings name, so the list shows 4 rows, not 5.
        std::ofstream(file("unrelated")) << "x";
        dialog = openFromHelpMenu();
        ASSERT_NE(dialog, nullptr);
        list = control<dirview>(dialog, ".managergroup.fileslist");
        controls = control<gadget>(dialog, ".managergroup.mcontrolgroup");
        prgname = control<input>(dialog, ".mcontrolgroup.prgname");
        dspname = control<input>(dialog, ".mcontrolgroup.dspname");
        kt_internal::setMessageBoxObserver([this](easy_dialog *box) {
            peasy_dialog *q = peasy_dialog::of(box);
            questions.push_back(q->messagetext);
            // Each box is answered with the next queued button number; with none queued, the last
            // button is clicked.
            size_t answer = answers.empty() ? q->buttons.size() : static_cast<size_t>(answers.front());
            if (!answers.empty())
                answers.erase(answers.begin());
            clickOn(q->buttons[answer - 1].get());
        });
        // Ctrl+M: the menu's way to the manager's card.
        typeInDialog(dialog, XK_m, {XK_Control_L});
        // The list must be mapped and hold all four files before any test begins.
        ASSERT_TRUE(serveUntil([&] { return kt_test::mapped(d, list->gg_win()) && listed() == 4; }))
            << listed();
    }

    int listed() { return list->Count(); }
    // Rows are counted from 1; a return of 0 means the name is not listed.
    int rowOf(const char *name)
    {
        for (int r = 1; r <= list->Count(); ++r)
            if (strcmp(static_cast<dirfile *>(list->GetData(r))->name, name) == 0)
                return r;
        return 0;
    }
    void choose(const char *name)
    {
        int row = rowOf(name);
        ASSERT_GT(row, 0) << name;
        gadget &field = pmultilistview::of(list)->columns[0]->field;
        int pitch = list->gg_font()->ascent + list->gg_font()->descent;
        // A row's y inside the first column is (row - Top()) * pitch + pitch/2; with a 13-pixel
        // pitch, row 3 and Top 1 give 2*13 + 6 = 32.
        kt_test::pointAt(&field, 20, (row - list->Top()) * pitch + pitch / 2);
        kt_test::click(d, 1);
        // A choice is finished only once the row is selected and the controls have unlocked.
        ASSERT_TRUE(serveUntil([&] { return list->Selected() == row && !controls->gg_locked(); })) << name;
    }
    std::string text(input *in)
    {
        char buffer[100];
        in->Input(buffer, sizeof buffer);
        return buffer;
    }
    void press(const char *name)
    {
        clickOn(control<gadget>(dialog, name));
        // After an action, the controls lock again and the list rereads; the wait ends once the
        // count equals expectedCount.
        ASSERT_TRUE(serveUntil([&] { return controls->gg_locked() && !reading(); })) << name;
    }
    // A test must set expectedCount to the count the action will leave before pressing.
    bool reading() { return listed() != static_cast<int>(expectedCount); }
    bool exists(const char *name) { return access(file(name).c_str(), F_OK) == 0; }

    setup_dialog *dialog = nullptr;
    dirview *list = nullptr;
    gadget *controls = nullptr;
    input *prgname = nullptr, *dspname = nullptr;
    std::vector<std::string> questions;
    std::vector<int> answers;
    size_t expectedCount = 4;
};

}  // namespace

TEST_F(ManagerTest, ChoosingAFileFillsInItsProgramAndDisplay)
{
    EXPECT_NE(controls->gg_locked(), 0) << "locked until a file is chosen";
    struct Case {
        const char *file, *program, *display;
    } cases[] = {
        {".Ketrel_prog_:0.0", "prog", ":0.0"},
        {".Ketrel", "", ""},
        {".Ketrel_:1", "", ":1"},
        {".Ketrel_prog", "prog", ""},
    };
    for (const Case &c : cases) {
        choose(c.file);
        EXPECT_EQ(text(prgname), c.program) << c.file;
        EXPECT_EQ(text(dspname), c.display) << c.file;
    }
}

TEST_F(ManagerTest, ReadLoadsTheChosenFile)
{
    choose(".Ketrel_prog");
    clickOn(control<gadget>(dialog, ".mcontrolgroup.read"));
    const std::string path = home.path() + "/.Ketrel_prog";
    ASSERT_TRUE(serveUntil([&] { return status(dialog) == "Loaded " + path; })) << status(dialog);
    // The click delay 112 is 100 plus the 12 characters of ".Ketrel_prog".
    EXPECT_EQ(control<slider>(dialog, ".clickgroup.clickdelay")->Value(), 100 + 12);
}

TEST_F(ManagerTest, RenameNeverReplacesAFileAndKeepsNamesInTheDirectory)
{
    const std::string general = kt_test::readFile(file(".Ketrel"));
    struct Case {
        const char *program;
        bool renamed;
        const char *result;
    } cases[] = {
        {"", false, ".Ketrel"},             // the user's general file exists
        {"../x", false, ""},
        {"other", true, ".Ketrel_other"},
    };
    // The renaming case comes last, so ".Ketrel_prog" still exists for the two refused cases
    // before it.
    const char *from = ".Ketrel_prog";
    for (const Case &c : cases) {
        questions.clear();
        choose(from);
        // With an empty program and display, the new name would be ".Ketrel", which already
        // exists, so the rename is refused.
        prgname->Default(c.program);
        dspname->Default("");
        press(".mcontrolgroup.rename");
        if (c.renamed) {
            EXPECT_TRUE(questions.empty()) << c.program;
            EXPECT_TRUE(exists(c.result));
            EXPECT_FALSE(exists(from));
        } else {
            EXPECT_EQ(questions, std::vector<std::string>{"Can't rename file!"}) << c.program;
            EXPECT_TRUE(exists(from));
        }
    }
    // The general file keeps its text through every case.
    EXPECT_EQ(kt_test::readFile(file(".Ketrel")), general);
}

TEST_F(ManagerTest, RenameWithNothingEditedLeavesAProgramWithUnderscoresItsSettings)
{
    char name[] = "my_app";
    struct Restore {
        char *before = ::prgname;
        ~Restore() { ::prgname = before; }
    } restore;
    ::prgname = name;
    choice *savemode = control<choice>(dialog, ".maingroup.savemode");
    const std::string display = psetup_dialog::of(dialog)->displayname;
    struct Case {
        int scope;
        std::string saved, display;
    } cases[] = {
        {1, "Ketrel_my_app", ""},
        {0, "Ketrel_my_app_" + display, display},
    };
    for (const Case &c : cases) {
        savemode->Selected(c.scope);
        control<slider>(dialog, ".clickgroup.clickdelay")->Value(400 + c.scope);
        clickOn(control<gadget>(dialog, ".savegroup.but_save"));
        ASSERT_TRUE(serveUntil([&] { return status(dialog) == "Saved " + c.saved; })) << status(dialog);
        const std::string listed = "." + c.saved, content = kt_test::readFile(file(listed.c_str()));
        // Each save adds one file to the list, so the count the list must reach goes up by one.
        expectedCount++;
        ASSERT_TRUE(serveUntil([&] { return rowOf(listed.c_str()) > 0 && !reading(); })) << listed;

        choose(listed.c_str());
        EXPECT_EQ(text(prgname), "my_app") << listed;
        EXPECT_EQ(text(dspname), c.display) << listed;
        questions.clear();
        press(".mcontrolgroup.rename");
        // Renaming a file to its own unchanged name asks no question and leaves its content as it
        // was.
        EXPECT_EQ(questions, std::vector<std::string>{}) << "the file's own name is no failure";
        EXPECT_EQ(kt_test::readFile(file(listed.c_str())), content) << listed;
        EXPECT_EQ(readBack(file(listed.c_str())).doubleclickdelay, 400 + c.scope);
        // No file appears under a name built from only the part after the underscore.
        EXPECT_FALSE(exists(".Ketrel_app"));
        EXPECT_FALSE(exists((".Ketrel_app_" + display).c_str()));
    }
}

TEST_F(ManagerTest, LinkToSelectedMakesASymbolicLinkUnderTheNewName)
{
    choose(".Ketrel_prog");
    prgname->Default("linked");
    // The new link adds a fifth row.
    expectedCount = 5;
    press(".mcontrolgroup.symlink");
    char target[512] = "";
    // The link's target is the full path of the chosen file, not just its bare name.
    ASSERT_GT(readlink(file(".Ketrel_linked").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), file(".Ketrel_prog"));
    // An existing name is never replaced.
    choose(".Ketrel_prog");
    // The display input still holds the empty display of ".Ketrel_prog", so an empty program asks
    // for ".Ketrel", which exists.
    prgname->Default("");
    questions.clear();
    press(".mcontrolgroup.symlink");
    EXPECT_EQ(questions, std::vector<std::string>{"Can't create link!"});
}

TEST_F(ManagerTest, RemoveAsksForEveryFileAndFollowsTheAnswers)
{
    const char *const files[] = {".Ketrel", ".Ketrel_:1", ".Ketrel_prog"};
    struct Case {
        // Case one answers No, Yes, No, so only ".Ketrel_:1" goes; abort stops after the first
        // question with nothing removed; Yes then "all" removes all three after two questions.
        std::vector<int> answers;       // 1 Yes, 2 all, 3 abort, 4 No
        size_t asked;
        std::vector<bool> left;
    } cases[] = {
        {{4, 1, 4}, 3, {true, false, true}},
        {{3}, 1, {true, true, true}},
        {{1, 2}, 2, {false, false, false}},
    };
    for (const Case &c : cases) {
        // The three files are made again for each case, and the list is reread before marking.
        for (const char *name : files)
            std::ofstream(file(name)) << "x\n";
        expectedCount = 4;
        list->RereadDir();
        ASSERT_TRUE(serveUntil([&] { return !reading(); }));
        choose(files[0]);
        for (const char *name : files)
            list->MarkItem(rowOf(name));
        answers = c.answers;
        questions.clear();
        size_t left = 0;
        for (bool l : c.left)
            left += l;
        // ".Ketrel_prog_:0.0" is never marked, so the list ends with it plus the files kept; case
        // one keeps 2 and ends with 3 rows.
        expectedCount = 1 + left;
        press(".mcontrolgroup.remove");
        ASSERT_EQ(questions.size(), c.asked);
        // The path is written so that the box shows it as it is.
        EXPECT_EQ(questions[0], "Really delete file\n\n'" + kt_internal::literalLabel(file(files[0])) + "' ?");
        for (size_t i = 0; i < 3; i++)
            EXPECT_EQ(exists(files[i]), c.left[i]) << files[i];
    }
}

TEST_F(ManagerTest, TheSuperuserSwitchesTheListToTheSystemsFiles)
{
    if (getuid() != 0)
        GTEST_SKIP() << "the Root menu is the superuser's";
    const std::string system = home.path() + "/system/";
    ASSERT_EQ(mkdir(system.c_str(), 0755), 0);
    std::ofstream(system + "Ketrel_prog") << "x\n";
    std::ofstream(system + "Ketrel") << "x\n";
    const std::string before = kt_internal::systemDirectory();
    kt_internal::setSystemDirectory(system.c_str());

    // F6 switches the list to the system directory's files, which carry no leading dot.
    typeInDialog(dialog, XK_F6);
    expectedCount = 2;
    ASSERT_TRUE(serveUntil([&] { return rowOf("Ketrel_prog") > 0 && !reading(); })) << listed();
    EXPECT_NE(controls->gg_locked(), 0) << "a mode switch locks the controls";
    choose("Ketrel_prog");
    EXPECT_EQ(text(prgname), "prog");
    // A system-wide file has no display, so its display input stays locked.
    EXPECT_NE(dspname->gg_locked(), 0) << "system-wide files are for every display";

    // F5 switches back to the user's files, and there the display input unlocks and shows the
    // chosen file's ":0.0".
    typeInDialog(dialog, XK_F5);
    expectedCount = 4;
    ASSERT_TRUE(serveUntil([&] { return rowOf(".Ketrel_prog") > 0 && !reading(); })) << listed();
    choose(".Ketrel_prog_:0.0");
    EXPECT_EQ(dspname->gg_locked(), 0);
    EXPECT_EQ(text(dspname), ":0.0");
    kt_internal::setSystemDirectory(before.c_str());
}
