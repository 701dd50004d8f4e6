/* The colour-name chooser: what it reads from a colour database file, what
 * it lists after creating and freeing, and how a set or clicked name becomes
 * the current colour and the preview's colour, on the private server. */
#include "../gadget/gadget_fixture.h"

#include "dialogs/colornamegroup_p.h"

#include <ketrel/object.h>
#include <ketrel/colornamegroup.h>
#include <ketrel/dlist.h>
#include <ketrel/graphic.h>
#include <ketrel/listview.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

using kt_test::drain;

namespace {

const std::string kLong(150, 'x');

// Comments, empty lines, a line without a letter, a duplicate, names with
// spaces and mixed case, and an overlong line whose tail must not come back
// as a name of its own.
const std::string kDatabase = "! a comment\n"
                              "\n"
                              "255 250 250\t\tsnow\n"
                              "248 248 255\t\tghost white\n"
                              "1 2 3\n"
                              "240 248 255\t\tAliceBlue\n"
                              "240 248 255\t\talice blue\n"
                              "255   0   0\t\tred\n"
                              "  0   0 255\t\tBlue\r\n"
                              "255   0   0\t\tred\n"
                              "  1   1   1\t\t" + kLong + " yellow\n"
                              "  0 255   0\t\tgreen";

class ColornamegroupTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        file = home.path() + "/rgb.txt";
        FILE *f = fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(kDatabase.c_str(), f);
        fclose(f);
        path[0] = missing.c_str();
        path[1] = file.c_str();
        colornamegroup_searchpath(path);
        XResizeWindow(d, window->window(), 400, 300);
        XSync(d, False);
    }
    void TearDown() override
    {
        delete chooser;
        colornamegroup_searchpath(nullptr);
        GadgetTest::TearDown();
    }
    void create()
    {
        chooser->GSetLimits();
        place(chooser, 0, 0, 300, 200);
        drain();
    }
    listview *names() { return dynamic_cast<listview *>(FindObject(".colornamegroup.names")); }
    graphic *preview() { return dynamic_cast<graphic *>(FindObject(".colornamegroup.preview")); }
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        for (int i = 1; i <= names()->Count(); i++)
            out.push_back(static_cast<node *>(names()->GetData(i))->name);
        return out;
    }
    unsigned long previewPixel()
    {
        // Inside the canvas, which keeps its size when the group gives the
        // preview more room.
        return kt_test::pixel(preview(), preview()->RealSize() + 20, preview()->RealSize() + 40);
    }
    int pitch() { return names()->gg_font()->ascent + names()->gg_font()->descent; }

    std::string file;
    std::string missing = "/nonexistent/rgb.txt";
    const char *path[3] = {nullptr, nullptr, nullptr};
    colornamegroup *chooser = new colornamegroup;
};

}  // namespace

TEST_F(ColornamegroupTest, ListsTheNamesOfTheFileInOrderWithoutRegardToCase)
{
    create();
    ASSERT_NE(names(), nullptr);
    const std::vector<std::string> expected = {"alice blue", "AliceBlue", "Blue",  "ghost white",
                                               "green",      "red",       "red",   "snow",
                                               kLong.substr(0, 49)};
    EXPECT_EQ(rows(), expected);
    EXPECT_STREQ(chooser->GetColor(), "");
}

TEST_F(ColornamegroupTest, CreatingAgainAfterFreeListsEveryNameOnce)
{
    create();
    const std::vector<std::string> first = rows();
    chooser->Free();
    EXPECT_EQ(names()->Count(), 0);
    create();
    EXPECT_EQ(rows(), first);
}

TEST_F(ColornamegroupTest, WithoutADatabaseTheListStaysEmptyAndSetColorOnlyNamesTheColour)
{
    path[1] = nullptr;
    kt_test::StderrCapture err;
    create();
    const std::string text = err.text();
    EXPECT_EQ(names()->Count(), 0);
    size_t warnings = 0;
    for (size_t at = text.find("Warning"); at != std::string::npos; at = text.find("Warning", at + 1))
        warnings++;
    EXPECT_EQ(warnings, 1u) << text;

    const unsigned long before = previewPixel();
    chooser->SetColor("red");
    drain();
    EXPECT_STREQ(chooser->GetColor(), "red");
    EXPECT_EQ(names()->Selected(), 0);
    EXPECT_EQ(previewPixel(), before);
}

TEST_F(ColornamegroupTest, SetColorSelectsTheRowAndPaintsThePreview)
{
    struct Case {
        const char *name;
        bool beforeCreate;      // set while there is no list yet
        int row;                // 0: not in the list
        unsigned long pixel;    // on the 24-bit screen
    };
    const Case cases[] = {
        {"snow", true, 8, 0xfffafa},
        {"ghost white", false, 4, 0xf8f8ff},
        {"Blue", false, 3, 0x0000ff},
        {"unknown", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chooser->SetColor(c.name);
        if (c.beforeCreate)
            create();
        drain();
        EXPECT_STREQ(chooser->GetColor(), c.name);
        if (c.row) {
            EXPECT_EQ(names()->Selected(), c.row);
            EXPECT_TRUE(kt_test::waitUntil([&] { return previewPixel() == c.pixel; }))
                << std::hex << previewPixel();
        }
    }
}

TEST_F(ColornamegroupTest, SetColorTakesAtMostFortyNineCharacters)
{
    create();
    const std::string longname(80, 'q');
    chooser->SetColor(longname.c_str());
    EXPECT_EQ(std::string(chooser->GetColor()), longname.substr(0, 49));
}

TEST_F(ColornamegroupTest, ClickingARowMakesItTheCurrentColour)
{
    create();
    window->Event(ButtonPressMask);
    const struct {
        int row;
        const char *name;
        unsigned long pixel;
    } clicks[] = {{6, "red", 0xff0000}, {5, "green", 0x00ff00}};
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.name);
        kt_test::pointAt(names(), names()->RealSize() + 10,
                         names()->RealSize() + 1 + (c.row - 1) * pitch() + pitch() / 2);
        kt_test::click(d, 1);
        EXPECT_TRUE(kt_test::serveUntil([&] { return std::string(chooser->GetColor()) == c.name; }).done);
        EXPECT_EQ(names()->Selected(), c.row);
        EXPECT_TRUE(kt_test::waitUntil([&] { return previewPixel() == c.pixel; }));
    }
}

// The chooser reads the database when it is created.  A FIFO without a
// writer in its place would stop Create for good: it is skipped with a
// warning and the search goes on.  The whole program runs in a child, so
// that a hang ends in a failure and no X connection is shared with it.
TEST(ColornameDatabase, AFifoInThePlaceOfTheDatabaseGivesWayToTheNextFile)
{
    kt_test::TempHome home;
    const std::string fifo = home.path() + "/fifo.txt", file = home.path() + "/rgb.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FILE *f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("255   0   0\t\tred\n", f);
    fclose(f);
    const char *path[] = {fifo.c_str(), file.c_str(), nullptr};
    colornamegroup_searchpath(path);
    const char *server = kt_test::displayName();

    kt_test::StderrCapture errors;
    int result = kt_test::runInChild([&] {
        KTprogram program("demo", 0);
        if (program.Init(server) != 1)
            return 2;
        Xwindows window;
        if (window.Create(0, 0, 300, 200) != 1)
            return 2;
        colornamegroup chooser;
        chooser.ParentClass(&window);
        chooser.GSetLimits();
        chooser.Dimensions(window.window(), 0, 0, 300, 200);
        if (chooser.Create() != 1)
            return 3;
        auto *names = dynamic_cast<listview *>(FindObject(".colornamegroup.names"));
        if (!names || names->Count() != 1 || std::string(static_cast<node *>(names->GetData(1))->name) != "red")
            return 4;
        chooser.Free();
        return 0;
    });
    colornamegroup_searchpath(nullptr);
    EXPECT_EQ(result, 0) << "-1: Create hung on the FIFO";
    EXPECT_NE(errors.text().find(fifo + "\n"), std::string::npos);
}
