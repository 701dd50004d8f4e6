/* The end-user configuration record: compiled defaults, the key table as a
 * file (order, lines, every key reaching its field), the six-path search at
 * start-up (first file wins, no merging) and the base colour's reset. */
#include <gtest/gtest.h>

#include "core/resource_internal.h"
#include <ketrel/ketrel_config.h>
#include "kt_test.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kHeader = "## This is a generated file, Do not edit!\n";

void writeText(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fputs(text.c_str(), f);
    fclose(f);
}

// Every test starts from the compiled record, with a temporary HOME and
// system directory and the program name "demo".
class Record : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = defaults;
        char tmpl[] = "/tmp/kt_sysdir.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        sys = std::string(tmpl) + "/";
        kt_internal::setSystemDirectory(sys.c_str());
        home = fakeHome.path() + "/";
        prgname = program;
    }
    void TearDown() override
    {
        defaults = saved;
        prgname = nullptr;
        std::string cmd = "rm -rf '" + sys + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        kt_internal::setSystemDirectory("/usr/lib/X11/Ketrel/");
    }

    // The six places of the search, in order, for the display ":7.0".
    std::vector<std::string> searchPaths() const
    {
        return {home + ".Ketrel_demo_:7.0", home + ".Ketrel_demo", home + ".Ketrel_:7.0",
                home + ".Ketrel",           sys + "Ketrel_demo",   sys + "Ketrel"};
    }

    defaultstruct saved;
    kt_test::TempHome fakeHome;
    std::string home;
    std::string sys;
    char program[5] = "demo";
};

const char *const kFonts[8] = {
    "-*-*-*-*-*-*-10-*-*-*-*-*-*-*",
    "-*-helvetica-medium-r-*-*-11-*-*-*-*-*-*-*",
    "-*-helvetica-medium-r-*-*-10-*-*-*-*-*-*-*",
    "-*-courier-medium-r-*-*-12-*-*-*-M-*-*-*",
    "-*-helvetica-medium-r-*-*-8-*-*-*-*-*-*-*",
    "-*-helvetica-bold-r-*-*-17-*-*-*-*-*-*-*",
    "-*-helvetica-medium-r-*-*-12-*-*-*-*-*-*-*",
    "-*-helvetica-medium-r-*-*-12-*-*-*-*-*-*-*",
};

void expectDefaultFonts(const defaultstruct &d)
{
    for (int slot = 0; slot < 8; slot++)
        EXPECT_STREQ(d.font[slot], kFonts[slot]) << "font slot " << slot;
}

// The file that the compiled record writes: every key in table order, the
// empty base colour left out.
const std::string kDefaultFile = kHeader +
    "font_gadget=-*-helvetica-medium-r-*-*-11-*-*-*-*-*-*-*\n"
    "font_group=-*-helvetica-medium-r-*-*-10-*-*-*-*-*-*-*\n"
    "font_fixed=-*-courier-medium-r-*-*-12-*-*-*-M-*-*-*\n"
    "font_small=-*-helvetica-medium-r-*-*-8-*-*-*-*-*-*-*\n"
    "font_big=-*-helvetica-bold-r-*-*-17-*-*-*-*-*-*-*\n"
    "font_menu=-*-helvetica-medium-r-*-*-12-*-*-*-*-*-*-*\n"
    "font_help=-*-helvetica-medium-r-*-*-12-*-*-*-*-*-*-*\n"
    "nopopupmove=false\n"
    "help_wait=20\n"
    "help_shown=80\n"
    "help_bubbles=true\n"
    "scroller_emboss=normal\n"
    "slider_emboss=normal\n"
    "scroller_buttonstogether=false\n"
    "doubleclickdelay=700\n"
    "listview_multikey=shift\n"
    "listview_multiblockkey=control\n"
    "listview_multibutton=button2\n"
    "menunewstyle=false\n"
    "popupline=true\n"
    "popuplight=true\n"
    "writerunresource=false\n"
    "intlkey=true\n"
    "new3D=true\n"
    "inputmode=program\n";

TEST_F(Record, TheCompiledRecordWritesEveryKeyInTableOrder)
{
    EXPECT_STREQ(defaults.basecolor, "");
    expectDefaultFonts(defaults);
    config cfg("Ketrel");
    cfg.SetItems(def_o);
    ASSERT_EQ(cfg.Write(), 0);
    EXPECT_EQ(kt_test::readFile(home + ".Ketrel"), kDefaultFile);
}

TEST_F(Record, EveryKeyReachesItsOwnField)
{
    // A record with no default value anywhere, written and read back.
    defaultstruct changed = defaults;
    strcpy(changed.basecolor, "#4060a0");
    for (int slot = 1; slot < 8; slot++)
        snprintf(changed.font[slot], sizeof changed.font[slot], "font-%d", slot);
    int *fields[] = {&changed.nopopupmove,       &changed.help_bubbles,
                     &changed.scroller_buttonstogether, &changed.menunewstyle,
                     &changed.popupline,          &changed.popuplight,
                     &changed.writerunresource,   &changed.intlkey,
                     &changed.new3D};
    for (int *flag : fields)
        *flag = !*flag;
    changed.help_wait = 3;
    changed.help_shown = 4;
    changed.doubleclickdelay = 250;
    changed.scroller_emboss = 2;
    changed.slider_emboss = 1;
    changed.listview_multikey = 2;
    changed.listview_multiblockkey = 0;
    changed.listview_multibutton = 1;
    changed.inputmode = 2;

    defaults = changed;
    config out("Ketrel");
    out.SetItems(def_o);
    ASSERT_EQ(out.Write(), 0);

    defaults = saved;
    kt_internal::readGlobalConfig(nullptr);
    EXPECT_EQ(memcmp(&defaults, &changed, sizeof defaults), 0);
    EXPECT_STREQ(defaults.font[0], kFonts[0]) << "slot 0 has no key";
}

TEST_F(Record, TheFirstFileOfTheSearchWins)
{
    std::vector<std::string> paths = searchPaths();
    for (size_t first = 0; first < paths.size(); first++) {
        for (size_t n = first; n < paths.size(); n++)
            writeText(paths[n], "help_wait=" + std::to_string(n + 1) + "\n");
        defaults = saved;
        kt_internal::readGlobalConfig(":7.0");
        EXPECT_EQ(defaults.help_wait, static_cast<int>(first + 1)) << paths[first];
        unlink(paths[first].c_str());
    }
}

TEST_F(Record, FilesAreNeverMerged)
{
    std::vector<std::string> paths = searchPaths();
    writeText(paths[1], "help_shown=5\n");
    writeText(paths[3], "help_wait=3\nhelp_shown=6\n");
    kt_internal::readGlobalConfig(":7.0");
    EXPECT_EQ(defaults.help_shown, 5);
    EXPECT_EQ(defaults.help_wait, 20);
}

TEST_F(Record, MissingProgramOrDisplayNarrowsTheSearch)
{
    std::vector<std::string> paths = searchPaths();
    struct Case {
        const char *what;
        bool program;
        const char *display;
        std::vector<int> present;   // indexes into the search order
        int read;                   // index of the file read, -1 none
    } cases[] = {
        {"no display: the display files are not candidates", true, nullptr, {0, 1}, 1},
        {"no display", true, nullptr, {0, 2, 3}, 3},
        {"another display", true, ":8", {0, 2, 4}, 4},
        {"no program: only the system file", false, ":7.0", {0, 1, 2, 3, 4, 5}, 5},
        {"no program and no system file", false, ":7.0", {0, 1, 2, 3, 4}, -1},
        {"no file at all", true, ":7.0", {}, -1},
    };
    for (const Case &c : cases) {
        for (int n : c.present)
            writeText(paths[n], "help_wait=" + std::to_string(n) + "\n");
        defaults = saved;
        prgname = c.program ? program : nullptr;
        kt_internal::readGlobalConfig(c.display);
        EXPECT_EQ(defaults.help_wait, c.read < 0 ? 20 : c.read) << c.what;
        for (int n : c.present)
            unlink(paths[n].c_str());
    }
}

TEST_F(Record, ASlashInTheDisplayStringAddsNoDirectory)
{
    ASSERT_EQ(mkdir((home + ".Ketrel_demo_host").c_str(), 0755), 0);
    writeText(home + ".Ketrel_demo_host/unix:0", "help_wait=1\n");
    writeText(home + ".Ketrel_demo_host_unix:0", "help_wait=2\n");
    kt_internal::readGlobalConfig("host/unix:0");
    EXPECT_EQ(defaults.help_wait, 2);
}

TEST_F(Record, TheBaseColourComesOnlyFromAFile)
{
    struct Case {
        const char *file;   // null: no file
        const char *basecolor;
    } cases[] = {
        {"basecolor=#4060a0\n", "#4060a0"},
        {"basecolor=#4060a0\r\n", "#4060a0"},    // a file with CR LF line ends
        {"basecolor=abcdefghijklmnopqrstuvwxyz1234\n", "abcdefghijklmnopqrs"},   // 30 keep 19
        {"help_wait=5\n", ""},
        {nullptr, ""},
    };
    for (const Case &c : cases) {
        if (c.file)
            writeText(home + ".Ketrel_demo", c.file);
        defaults = saved;
        strcpy(defaults.basecolor, "red");   // set by the application before start-up
        read_global_config(nullptr);
        EXPECT_STREQ(defaults.basecolor, c.basecolor) << (c.file ? c.file : "no file");
        expectDefaultFonts(defaults);
        unlink((home + ".Ketrel_demo").c_str());
    }
}

TEST_F(Record, ABaseColourTooLongForTheFieldIsStoredAsTheSameColour)
{
    Display *d = kt_test::openDisplay();
    ASSERT_NE(d, nullptr);
    // The colour the server gives a text, in the form a long name is stored
    // in; empty when the server does not know it.
    auto hex = [d](const char *text) {
        XColor c;
        if (!XParseColor(d, DefaultColormap(d, DefaultScreen(d)), text, &c))
            return std::string();
        char out[8];
        snprintf(out, sizeof out, "#%02x%02x%02x", c.red >> 8, c.green >> 8, c.blue >> 8);
        return std::string(out);
    };
    const std::string unknown = "no such colour in any database";
    struct Case {
        const char *name;
        Display *server;
        std::string stored;
    } cases[] = {
        {"light goldenrod yellow", d, hex("light goldenrod yellow")},
        {"LightGoldenrodYellow", d, hex("LightGoldenrodYellow")},
        {"medium spring green", d, "medium spring green"},     // 19 characters fit
        {"red", d, "red"},
        {"#4060a0", d, "#4060a0"},
        {"+20-10+00", d, "+20-10+00"},
        {"", d, ""},
        {unknown.c_str(), d, unknown.substr(0, 19)},
        {"LightGoldenrodYellow", nullptr, "LightGoldenrodYello"},  // no server to ask
    };
    ASSERT_FALSE(hex("LightGoldenrodYellow").empty()) << "the server knows the long names";
    for (const Case &c : cases) {
        memset(defaults.basecolor, 'x', sizeof defaults.basecolor);
        kt_internal::storeBaseColor(defaults, c.name, c.server);
        EXPECT_EQ(std::string(defaults.basecolor), c.stored) << c.name;
        if (c.server && !hex(c.name).empty()) {
            EXPECT_EQ(hex(defaults.basecolor), hex(c.name)) << c.name;
        }
    }
    XCloseDisplay(d);
}

TEST_F(Record, AFifoInTheHomeDirectoryGivesWayToTheNextFileOfTheSearch)
{
    ASSERT_EQ(mkfifo((home + ".Ketrel").c_str(), 0600), 0);
    writeText(sys + "Ketrel_demo", "help_wait=7\n");
    kt_test::StderrCapture errors;
    EXPECT_EQ(kt_test::runInChild([] {
                  read_global_config(nullptr);
                  return defaults.help_wait;
              }),
              7);
    EXPECT_NE(errors.text().find(home + ".Ketrel"), std::string::npos);
}

TEST_F(Record, EnumerationWordsMatchInAnyCaseAndUnknownWordsGiveTheFirst)
{
    writeText(home + ".Ketrel", "scroller_emboss=IRIX\ninputmode=keyboard\nslider_emboss=pos\n"
                                "listview_multibutton=None\n");
    defaults.inputmode = 2;
    read_global_config(nullptr);
    EXPECT_EQ(defaults.scroller_emboss, 1);
    EXPECT_EQ(defaults.inputmode, 0);
    EXPECT_EQ(defaults.slider_emboss, 2);
    EXPECT_EQ(defaults.listview_multibutton, 2);
}

}  // namespace
