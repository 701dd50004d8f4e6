/* XPM pictures: copied through their mask and cut to the box in each look,
 * their size, replacing the data, bad data, what destruction gives back to
 * the server, and the program object's built-in logo. */
#include "gfx_fixture.h"

#include "core/KTprogram_internal.h"
#include "core/xerrors_internal.h"
#include <ketrel/gfx_xpm.h>

#include <string>
#include <vector>

namespace {

const int kPW = 48, kPH = 47;

// A picture of 48 by 47: five transparent rows on top, red on the left
// half and blue on the right below them, and a transparent 4 by 4 hole.
bool transparent(int x, int y) { return y < 5 || (x >= 30 && x < 34 && y >= 20 && y < 24); }
unsigned long colourAt(int x, int y) { return transparent(x, y) ? kBack : x < 24 ? 0xff0000 : 0x0000ff; }

struct xpmdata {
    std::vector<std::string> lines;
    std::vector<const char *> pointers;

    explicit xpmdata(std::vector<std::string> l) : lines(std::move(l))
    {
        for (const std::string &s : lines)
            pointers.push_back(s.c_str());
    }
    const char *const *data() const { return pointers.data(); }
};

xpmdata twoColours()
{
    std::vector<std::string> l = {"48 47 3 1", "  c None", "a c #FF0000", "b c #0000FF"};
    for (int y = 0; y < kPH; y++) {
        std::string row;
        for (int x = 0; x < kPW; x++)
            row += transparent(x, y) ? ' ' : x < 24 ? 'a' : 'b';
        l.push_back(row);
    }
    return xpmdata(l);
}

xpmdata allGreen()
{
    std::vector<std::string> l = {"48 47 1 1", "g c #00FF00"};
    for (int y = 0; y < kPH; y++)
        l.push_back(std::string(kPW, 'g'));
    return xpmdata(l);
}

}  // namespace

class GfxXpmTest : public GfxTest {
protected:
    // The picture's top-left cw by ch corner at ox, oy on the background.
    Pixels expected(int ox, int oy, int cw, int ch)
    {
        Pixels p;
        p.w = kW;
        p.h = kH;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                bool in = x >= ox && x < ox + cw && y >= oy && y < oy + ch;
                p.px.push_back(in ? colourAt(x - ox, y - oy) : kBack);
            }
        return p;
    }

    xpmdata picture = twoColours();
    xpmdata green = allGreen();
};

TEST_F(GfxXpmTest, EachLookCopiesThePictureThroughItsMaskCutToTheBox)
{
    gfx_xpm xpm(picture.data());
    EXPECT_EQ(xpm.width(canvas.get()), kPW);
    EXPECT_EQ(xpm.height(canvas.get()), kPH);
    struct {
        const char *what;
        void (gfx_object::*draw)(gadget *, int, int, int, int);
        int x, y, w, h;
        int ox, oy, cw, ch;     // where the picture lands and how much of it
    } cases[] = {
        {"normal, roomy box", &gfx_object::draw_normal, 5, 5, 100, 90, 5, 5, 48, 47},
        {"normal, narrow box", &gfx_object::draw_normal, 10, 10, 30, 60, 10, 10, 30, 47},
        {"normal, low box", &gfx_object::draw_normal, 10, 10, 60, 20, 10, 10, 48, 20},
        {"selected, narrow box", &gfx_object::draw_selected, 10, 10, 30, 60, 12, 12, 28, 45},
        {"selected, roomy box", &gfx_object::draw_selected, 5, 5, 100, 90, 7, 7, 46, 45},
        {"locked", &gfx_object::draw_locked, 10, 10, 30, 60, 10, 10, 30, 47},
        {"selected and locked", &gfx_object::draw_selectedlocked, 10, 10, 30, 60, 12, 12, 28, 45},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        (xpm.*c.draw)(canvas.get(), c.x, c.y, c.w, c.h);
        EXPECT_TRUE(grab() == expected(c.ox, c.oy, c.cw, c.ch));
    }
    // The clip mask is not left on the gadget's GC: a fill covers all.
    clear();
    XSetForeground(d, canvas->gg_gc(), 0xffffff);
    XFillRectangle(d, canvas->gg_win(), canvas->gg_gc(), 0, 0, kW, kH);
    EXPECT_EQ(grab().histogram().size(), 1u);
}

TEST_F(GfxXpmTest, BoxesWithoutRoomDrawNothing)
{
    gfx_xpm xpm(picture.data());
    struct {
        void (gfx_object::*draw)(gadget *, int, int, int, int);
        int w, h;
    } cases[] = {
        {&gfx_object::draw_normal, 0, 30},  {&gfx_object::draw_normal, 30, -4},
        {&gfx_object::draw_selected, 2, 30}, {&gfx_object::draw_selected, 30, 1},
        {&gfx_object::draw_selected, -5, -5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " by " + std::to_string(c.h));
        clear();
        (xpm.*c.draw)(canvas.get(), 40, 30, c.w, c.h);
        EXPECT_TRUE(grab().ink().empty());
    }
}

TEST_F(GfxXpmTest, WithoutPictureItMeasuresOneByOneAndDrawsNothing)
{
    const char *const bad[] = {"not a picture"};
    for (const char *const *data : {static_cast<const char *const *>(nullptr), bad}) {
        gfx_xpm xpm(data);
        EXPECT_EQ(xpm.width(canvas.get()), 1);
        EXPECT_EQ(xpm.height(canvas.get()), 1);
        EXPECT_EQ(xpm.pixmap(), 0u);
        EXPECT_EQ(xpm.shadowmap(), 0u);
        xpm.draw_normal(canvas.get(), 0, 0, kW, kH);
        xpm.draw_selected(canvas.get(), 0, 0, kW, kH);
        EXPECT_TRUE(grab().ink().empty());

        // Tried again at the next use: good data now makes the picture.
        xpm.Xpm(picture.data());
        EXPECT_NE(xpm.pixmap(), 0u);
        EXPECT_EQ(xpm.width(canvas.get()), kPW);
    }
}

TEST_F(GfxXpmTest, NewDataAfterThePictureWasMadeKeepsTheFirstPicture)
{
    gfx_xpm xpm(picture.data());
    xpm.draw_normal(canvas.get(), 0, 0, kW, kH);
    Pixmap first = xpm.pixmap();
    xpm.Xpm(green.data());
    EXPECT_EQ(xpm.pixmap(), first);
    clear();
    xpm.draw_normal(canvas.get(), 0, 0, kW, kH);
    EXPECT_TRUE(grab() == expected(0, 0, kPW, kPH));
}

TEST_F(GfxXpmTest, APictureWithoutTransparencyHasNoMaskAndCoversItsBox)
{
    gfx_xpm xpm(green.data());
    EXPECT_EQ(xpm.shadowmap(), 0u);
    xpm.draw_normal(canvas.get(), 10, 10, 20, 20);
    Pixels p = grab();
    EXPECT_EQ(p.histogram()[0x00ff00], 400);
    EXPECT_EQ(p.at(9, 10), kBack);
    EXPECT_EQ(p.at(30, 30), kBack);
}

TEST_F(GfxXpmTest, DestructionFreesPixmapAndMaskOnce)
{
    auto xpm = std::make_unique<gfx_xpm>(picture.data());
    Pixmap pm = xpm->pixmap(), mask = xpm->shadowmap();
    ASSERT_NE(pm, 0u);
    ASSERT_NE(mask, 0u);
    EXPECT_TRUE(pixmapExists(pm));
    EXPECT_TRUE(pixmapExists(mask));
    xpm.reset();
    EXPECT_FALSE(pixmapExists(pm));
    EXPECT_FALSE(pixmapExists(mask));
}

TEST_F(GfxXpmTest, StyleHasNoEffectOnDrawing)
{
    gfx_xpm xpm(picture.data());
    xpm.Adjust(7);
    xpm.draw_normal(canvas.get(), 0, 0, kW, kH);
    EXPECT_TRUE(grab() == expected(0, 0, kPW, kPH));
    EXPECT_STREQ(xpm.Name(), "gfx_xpm");
}

namespace {

// Two colours that can be had and a third whose name means nothing: libXpm
// gives the first two back before it fails.
const char *const kUnknownColour[] = {"3 1 3 1", "a c #FF0000", "b c #0000FF", "c c no-such-colour", "abc"};
const char *const kNotXpm[] = {"not a picture"};
const char *const kShortRow[] = {"4 1 1 1", "a c #FF0000", "aa"};

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

}  // namespace

// Every use tries a failed picture again; none of them may free a colour
// the picture does not hold, and only the first one says it failed.
TEST_F(GfxXpmTest, AFailedPictureIsReportedOnceAndFreesNoColourItDidNotTake)
{
    const struct {
        const char *what;
        const char *const *data;
        const char *reason;
    } cases[] = {
        {"a colour that cannot be had", kUnknownColour, "XpmColorFailed"},
        {"no XPM data", kNotXpm, "XpmFileInvalid"},
        {"a row shorter than announced", kShortRow, "XpmFileInvalid"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        kt_test::StderrCapture capture;
        kt_internal::XErrorTrap trap(d);
        {
            gfx_xpm xpm(c.data);
            for (int use = 0; use < 3; use++) {
                EXPECT_EQ(xpm.pixmap(), 0u);
                EXPECT_EQ(xpm.width(canvas.get()), 1);
                xpm.draw_normal(canvas.get(), 0, 0, kW, kH);
            }
            EXPECT_FALSE(trap.failed());
        }
        EXPECT_FALSE(trap.failed()) << "destruction";
        std::string text = capture.text();
        EXPECT_EQ(count(text, "Can't make XPM picture (" + std::string(c.reason) + ")"), 1u) << text;
        EXPECT_EQ(count(text, "X protocol error"), 0u) << text;
    }
}

TEST_F(GfxXpmTest, NewDataThatFailsIsReportedAgain)
{
    kt_test::StderrCapture capture;
    gfx_xpm xpm(kNotXpm);
    xpm.pixmap();
    xpm.pixmap();
    xpm.Xpm(kShortRow);
    xpm.pixmap();
    EXPECT_EQ(count(capture.text(), "Can't make XPM picture"), 2u);
}

/* ---- the program object's logo ---- */

TEST(ProgramLogo, TheLogoTagsBuildAnXpmPictureOfTheLibraryLogoBelowTheProgram)
{
    kt_test::TempHome home;
    for (unsigned tag : {KTP_KETRELLOGO, KTP_BUILTINLOGO}) {
        SCOPED_TRACE(tag);
        // The first tag takes no value, the second one value, which is ignored.
        KTprogram *program = tag == KTP_KETRELLOGO
                                 ? new KTprogram("/usr/bin/demo", KTP_KETRELLOGO, KTP_AUTHOR, "someone", 0)
                                 : new KTprogram("/usr/bin/demo", KTP_BUILTINLOGO, static_cast<void *>(nullptr), KTP_AUTHOR, "someone", 0);
        ASSERT_NE(thisProgram, nullptr);
        EXPECT_STREQ(thisProgram->author, "someone");
        gfx_object *logo = thisProgram->logo;
        ASSERT_NE(logo, nullptr);
        EXPECT_STREQ(logo->Name(), "Ketrel_logo");
        EXPECT_TRUE(logo->IsClassType("gfx_xpm"));
        EXPECT_EQ(logo->ParentClass(), program);
        EXPECT_STREQ(logo->FullName(), "demo.Ketrel_logo");

        ASSERT_EQ(program->Init(kt_test::displayName()), 1);
        EXPECT_EQ(logo->width(nullptr), 48);
        EXPECT_EQ(logo->height(nullptr), 47);
        auto *xpm = dynamic_cast<gfx_xpm *>(logo);
        ASSERT_NE(xpm, nullptr);
        EXPECT_NE(xpm->shadowmap(), 0u) << "the logo has transparent pixels";

        // The program object leaves its built-in logo to the application.
        delete logo;
        delete program;
    }
}

/* ---- colours on a screen with a colour map to share ---- */

namespace {

// How many more cells the colour map could give, counted by taking them
// one at a time and handing them back.
int freeCells(Display *d, Colormap cmap)
{
    std::vector<unsigned long> taken;
    unsigned long pixel;
    while (taken.size() < 256 && XAllocColorCells(d, cmap, False, nullptr, 0, &pixel, 1))
        taken.push_back(pixel);
    if (!taken.empty())
        XFreeColors(d, cmap, taken.data(), static_cast<int>(taken.size()), 0);
    XSync(d, False);
    return static_cast<int>(taken.size());
}

}  // namespace

TEST(GfxXpmColours, ThePicturesColoursAreTakenFromTheMapAndGivenBackOnceWithIt)
{
    kt_test::TempHome home;
    kt_test::XServer server("640x480x8");
    ASSERT_FALSE(server.name().empty());
    // A private map in black and white holds no colour near red or blue,
    // so the picture must take cells of its own rather than share close ones.
    auto *program = new KTprogram("demo", 0);
    std::string name = server.name();
    char *argv[] = {const_cast<char *>("demo"), const_cast<char *>("-display"), &name[0],
                    const_cast<char *>("-blackwhite"), const_cast<char *>("-privatecolor"), nullptr};
    int argc = 5;
    ASSERT_EQ(program->Init(argc, argv), 1);
    Display *d = program->display();
    ASSERT_EQ(DefaultVisual(d, DefaultScreen(d))->c_class, PseudoColor);
    Colormap cmap = program->Cmap();
    ASSERT_NE(cmap, DefaultColormap(d, DefaultScreen(d)));
    kt_internal::XErrorTrap trap(d);

    xpmdata picture = twoColours();
    int before = freeCells(d, cmap);
    {
        gfx_xpm xpm(picture.data());
        ASSERT_NE(xpm.pixmap(), 0u);
        EXPECT_EQ(freeCells(d, cmap), before - 2) << "red and blue";
    }
    EXPECT_EQ(freeCells(d, cmap), before);
    EXPECT_FALSE(trap.failed()) << "no colour freed twice";

    // A picture that fails after taking two cells gives both back, once.
    {
        kt_test::StderrCapture quiet;
        gfx_xpm xpm(kUnknownColour);
        EXPECT_EQ(xpm.pixmap(), 0u);
        EXPECT_EQ(freeCells(d, cmap), before);
        EXPECT_EQ(xpm.pixmap(), 0u);
    }
    EXPECT_EQ(freeCells(d, cmap), before);
    EXPECT_FALSE(trap.failed()) << "no colour freed twice";
    delete program;
}
