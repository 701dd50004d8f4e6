/* Colour palette and allocation: the shared palette and its base colour
 * (argument, options, configuration file), own palettes from "basecolor"
 * and "col_*" resources, inheritance, the reference-counted colour table,
 * and the screens other than TrueColor (StaticColor, StaticGray, a full
 * PseudoColor map) on servers of their own.  On the 24-bit TrueColor test
 * server a pixel is exactly 0xRRGGBB of the channels' high bytes. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/Xcolors.h>
#include "core/Xcolors_internal.h"
#include "core/Xcolors_p.h"
#include "core/resource_internal.h"
#include "kt_test.h"
#include <ketrel/resource.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using P = palette_record;
using Getter = unsigned long (Xcolors::*)();

struct slotcase {
    const char *name;
    Getter get;
    P::slot slot;
};

const slotcase kSlots[] = {
    {"background", &Xcolors::col_background, P::background},
    {"darkbackground", &Xcolors::col_darkbackground, P::darkbackground},
    {"markbackground", &Xcolors::col_markbackground, P::markbackground},
    {"shinebackground", &Xcolors::col_shinebackground, P::shinebackground},
    {"selected", &Xcolors::col_selected, P::selected},
    {"active", &Xcolors::col_active, P::active},
    {"shine", &Xcolors::col_shine, P::shine},
    {"shadow", &Xcolors::col_shadow, P::shadow},
    {"shine2", &Xcolors::col_shine2, P::shine2},
    {"shadow2", &Xcolors::col_shadow2, P::shadow2},
    {"text", &Xcolors::col_text, P::text},
    {"hitext", &Xcolors::col_hitext, P::hitext},
    {"selectedtext", &Xcolors::col_selectedtext, P::selectedtext},
    {"black", &Xcolors::col_black, P::black},
    {"white", &Xcolors::col_white, P::white},
};

// The palette of the grey base 0xA0A0 on a TrueColor screen, slot by slot.
const unsigned long kGreyPalette[P::kSlots] = {
    0xa0a0a0, 0x7e7e7e, 0xd37e7e, 0xc2c2c2, 0x8f8f8f, 0xe4e4a0, 0xffffff, 0x3a3a3a,
    0xd3d3d3, 0x6d6d6d, 0x000000, 0xffffff, 0x000000, 0x000000, 0xffffff,
};

// The black-and-white palette: 1 where the slot is white.
const bool kMonoWhite[P::kSlots] = {true,  true,  true,  true,  false, false, false, false,
                                    false, false, false, false, true,  false, true};

std::vector<unsigned long> paletteOf(Xcolors *o)
{
    std::vector<unsigned long> pixels;
    for (const slotcase &s : kSlots)
        pixels.push_back((o->*s.get)());
    return pixels;
}

// A writable argument vector like main's.
struct Args {
    explicit Args(std::vector<std::string> words)
    {
        text = std::move(words);
        text.insert(text.begin(), "demo");
        for (std::string &w : text)
            ptrs.push_back(&w[0]);
        ptrs.push_back(nullptr);
        argc = static_cast<int>(text.size());
    }
    std::vector<std::string> rest() const
    {
        return std::vector<std::string>(ptrs.begin() + 1, ptrs.begin() + argc);
    }
    std::vector<std::string> text;
    std::vector<char *> ptrs;
    int argc;
};

// An X server of this test's own with an 8-bit screen whose default visual
// is of class `visualClass` (Xvfb's -cc), for the branches the shared
// 24-bit TrueColor server cannot reach.
// A second server whose default visual has 8 bits of the given class.
struct EightBitServer : kt_test::XServer {
    explicit EightBitServer(int visualClass)
        : kt_test::XServer("320x200x8", {"-cc", std::to_string(visualClass)}, "/usr/share/fonts/X11/misc"),
          name(XServer::name())
    {
    }
    std::string name;   // empty when the server did not start
};

// Runs `body` in a child process: options such as "-blackwhite" stay set
// for the rest of a process, and another server's display must not meet
// the shared one.  The body's gtest failures are printed by the child; the
// parent sees its exit status.
void runIsolated(const std::function<void()> &body)
{
    ASSERT_EQ(nullptr, g_display()) << "a connection is open; the child would share it";
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the isolated part failed (its messages are above)";
}

// The pixel the server gives `rgb` on an own connection: on read-only
// visuals allocation is a pure function of the colour.
unsigned long serverPixel(Display *d, int r, int g, int b)
{
    XColor c = {};
    c.red = static_cast<unsigned short>(std::clamp(r, 0, 0xFFFF));
    c.green = static_cast<unsigned short>(std::clamp(g, 0, 0xFFFF));
    c.blue = static_cast<unsigned short>(std::clamp(b, 0, 0xFFFF));
    c.flags = DoRed | DoGreen | DoBlue;
    EXPECT_TRUE(XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &c));
    return c.pixel;
}

// Every test runs below a program object named demo; start() is the
// application's start-up with its command line.
class XcolorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server resets when its last client leaves and refuses
        // connections meanwhile; tests close and reopen the library's
        // connection, so one connection of their own stays open throughout.
        static Display *keepServerUp = kt_test::openDisplay();
        ASSERT_NE(nullptr, keepServerUp);
        // Palettes follow the resource database, which keeps what an
        // earlier test stored.
        kt_internal::resetResourcesForTests();
        program = new KTprogram("demo", 0);
    }
    void TearDown() override
    {
        objects.clear();
        delete program;
    }

    bool start(std::vector<std::string> words = {}, const char *basecolor = nullptr)
    {
        args = std::make_unique<Args>(std::move(words));
        return program->Init(args->argc, args->ptrs.data(), basecolor) == 1;
    }

    Xcolors *make(const std::string &name, Ketrel *parent = nullptr)
    {
        Xcolors *o = new Xcolors;
        objects.emplace_back(o);
        o->Name(name.c_str());
        if (parent)
            o->ParentClass(parent);
        return o;
    }

    kt_test::TempHome home;
    KTprogram *program = nullptr;
    std::unique_ptr<Args> args;
    std::vector<std::unique_ptr<Ketrel>> objects;
};

int npixels(Xcolors *o) { return pXcolors::of(o)->npixels(); }

/* ---- the shared palette ---- */

TEST_F(XcolorsTest, GreyBaseGivesThePaletteTableOnEveryObjectWithoutOwnPalette)
{
    ASSERT_TRUE(start());
    Xcolors *plain = make("plain");
    EXPECT_EQ(1, plain->ColMode());
    EXPECT_EQ(DefaultColormap(plain->display(), plain->screen()), plain->Cmap());
    for (Xcolors *o : {static_cast<Xcolors *>(program), plain})
        for (const slotcase &s : kSlots)
            EXPECT_EQ(kGreyPalette[s.slot], (o->*s.get)()) << std::hex << s.name << " of " << o->Name();
    EXPECT_EQ(0, npixels(plain));
}

struct basecase {
    std::vector<std::string> args;
    const char *basecolor;
    unsigned long background, darkbackground;
    std::vector<std::string> rest;
};

TEST_F(XcolorsTest, BaseColourComesFromTheArgumentAndTheBasecolorOption)
{
    const basecase cases[] = {
        {{}, "#4060a0", 0x4060a0, 0x1d3d7d, {}},
        {{"-basecolor", "#4060a0"}, nullptr, 0x4060a0, 0x1d3d7d, {}},
        {{"-BaseColor", "#4060a0", "file"}, "#102030", 0x4060a0, 0x1d3d7d, {"file"}},
        {{"-basecolor", "#4060a0", "-basecolor", "#806040"}, nullptr, 0x806040, 0x5d3d1d, {}},
        {{"-basecolor", "nosuchcolour"}, "#4060a0", 0x4060a0, 0x1d3d7d, {}},
        {{"file", "-basecolor"}, nullptr, 0xa0a0a0, 0x7e7e7e, {"file"}},
        {{}, "nosuchcolour", 0xa0a0a0, 0x7e7e7e, {}},
    };
    for (const basecase &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args) + " basecolor " + (c.basecolor ? c.basecolor : "null"));
        ASSERT_TRUE(start(c.args, c.basecolor));
        Xcolors *o = make("o");
        EXPECT_EQ(c.background, o->col_background());
        EXPECT_EQ(c.darkbackground, o->col_darkbackground());
        EXPECT_EQ(c.rest, args->rest());
        // The next case starts afresh: the last colour object ends the palette.
        objects.clear();
        delete program;
        program = new KTprogram("demo", 0);
    }
}

TEST_F(XcolorsTest, BaseColourOfTheConfigurationFileYieldsToTheArgument)
{
    std::ofstream(home.path() + "/.Ketrel") << "basecolor=#4060a0\n";
    ASSERT_TRUE(start());
    EXPECT_EQ(0x4060a0u, program->col_background());
    objects.clear();
    delete program;
    program = new KTprogram("demo", 0);
    ASSERT_TRUE(start({}, "#102030"));
    EXPECT_EQ(0x102030u, program->col_background());
}

TEST_F(XcolorsTest, ObjectsMadeAfterStartUpComputeRelativeColoursFromTheShownBase)
{
    ASSERT_TRUE(start({}, "#400060006000"));
    Xcolors *later = make("later");
    EXPECT_EQ(0x406060u, later->col_background());
    EXPECT_EQ(0x506050u, later->AllocColor("+10+00-10"));
    Xcolors *shifted = make("shifted");
    shifted->SetResource("basecolor", "+20+00+00");
    EXPECT_EQ(0x606060u, shifted->col_background());
}

/* ---- own palettes ---- */

struct owncase {
    const char *parentBase;     // null: no parent
    const char *base;
    unsigned long background, darkbackground;
};

TEST_F(XcolorsTest, BasecolorResourceMakesAnOwnPaletteAbsoluteOrRelativeToTheInheritedOne)
{
    ASSERT_TRUE(start());
    const owncase cases[] = {
        {"#800080008000", "+20+00-10", 0xa08070, 0x7d5d4d},
        {nullptr, "+20+00-10", 0xc0a090, 0x9e7e6e},
        {nullptr, "-ff-ff-ff", 0x000000, 0x000000},
        {nullptr, "+7f", 0xffa0a0, 0xdd7e7e},
        {nullptr, "+", 0xa0a0a0, 0x7e7e7e},
        {"#800080008000", "#102030", 0x102030, 0x00000d},
        {nullptr, "red", 0xff0000, 0xdd0000},
        {"#800080008000", "junk", 0xa0a0a0, 0x7e7e7e},
    };
    int n = 0;
    for (const owncase &c : cases) {
        SCOPED_TRACE(std::string(c.base) + (c.parentBase ? " under a parent" : ""));
        std::string id = std::to_string(n++);
        Xcolors *parent = nullptr;
        if (c.parentBase) {
            parent = make("parent" + id);
            parent->SetResource("basecolor", c.parentBase);
        }
        Xcolors *o = make("child" + id, parent);
        o->SetResource("basecolor", c.base);
        EXPECT_EQ(c.background, o->col_background());
        EXPECT_EQ(c.darkbackground, o->col_darkbackground());
        EXPECT_EQ(0u, o->col_text());
        EXPECT_EQ(0xffffffu, o->col_white());
    }
}

TEST_F(XcolorsTest, ColResourcesOverrideSinglePixels)
{
    ASSERT_TRUE(start());
    Xcolors *o = make("tinted");
    o->SetResource("col_shadow", "#123456");
    o->SetResource("col_text", "+10+10+10");
    o->SetResource("col_white", "nosuchcolour");
    std::vector<unsigned long> expected(std::begin(kGreyPalette), std::end(kGreyPalette));
    expected[P::shadow] = 0x123456;
    expected[P::text] = 0xb0b0b0;
    expected[P::white] = 0;   // an unparsable colour is black
    EXPECT_EQ(expected, paletteOf(o));
}

// Objects of one kind without palette resources share the answer that
// they have none; an entry stored afterwards, one that ends with the class
// an object's own name gives its resources, and a name of another kind are
// each seen by the next object's palette.
TEST_F(XcolorsTest, PalettesFollowTheResourceDatabaseAndTheObjectsNames)
{
    ASSERT_TRUE(start());
    struct Case {
        const char *first;          // made and coloured before the entry is stored
        const char *entry, *value;
        const char *second;         // made after it
        unsigned long shadow, text;
    } cases[] = {
        {"plain", nullptr, nullptr, "plain", 0x3a3a3a, 0x000000},
        {"plain", "demo*col_shadow", "#123456", "plain", 0x123456, 0x000000},
        {"plain", "demo*plain.col_text", "#010203", "plain", 0x123456, 0x010203},
        // Every resource of an object named "tone" has the class "tone".
        {"tone", "demo.tone.tone", "#102030", "tone", 0x102030, 0x102030},
        {"plain", nullptr, nullptr, "plain", 0x123456, 0x010203},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first) + ", " + (c.entry ? c.entry : "no entry") + ", " + c.second);
        make(c.first)->col_shadow();
        if (c.entry)
            setResource(c.entry, c.value);
        Xcolors *second = make(c.second);
        EXPECT_EQ(c.shadow, second->col_shadow());
        EXPECT_EQ(c.text, second->col_text());
    }
}

TEST_F(XcolorsTest, ObjectWithoutBasecolorUsesTheNearestColourAncestorsPixels)
{
    ASSERT_TRUE(start());
    Xcolors *top = make("top");
    top->SetResource("basecolor", "#4060a0");
    top->SetResource("col_active", "#010203");
    Ketrel *between = new Ketrel("between");   // not a colour object
    objects.emplace_back(between);
    between->ParentClass(top);
    Xcolors *child = make("child", between);
    Xcolors *grandchild = make("grandchild", child);

    std::vector<unsigned long> own = paletteOf(top);
    EXPECT_EQ(0x4060a0u, own[P::background]);
    EXPECT_EQ(0x010203u, own[P::active]);
    EXPECT_EQ(own, paletteOf(grandchild));
    EXPECT_EQ(own, paletteOf(child));
    EXPECT_EQ(0, npixels(child)) << "inherited pixels are not allocated again";
    EXPECT_EQ(0, npixels(grandchild));
}

// The colour object of an object is what dynamic_cast finds, asked once
// or again, for every class: also for a class with a plain object part
// beside its colour object, where it is the other part.
TEST_F(XcolorsTest, AnObjectsColourObjectIsWhatDynamicCastFindsForEveryClass)
{
    struct Plain : Ketrel {};
    struct Beside : Plain, Xcolors {};
    struct Derived : Xcolors {};
    Ketrel plain("plain");
    Xcolors colours;
    Derived derived;
    Beside beside;
    const struct {
        const char *what;
        Ketrel *object;
        Xcolors *found;
    } cases[] = {
        {"a plain object", &plain, nullptr},
        {"a colour object", &colours, &colours},
        {"a derived colour object", &derived, &derived},
        {"the plain part beside a colour object", static_cast<Plain *>(&beside), &beside},
        {"the colour object beside a plain part", static_cast<Xcolors *>(&beside), &beside},
    };
    for (int pass = 0; pass < 2; pass++) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (pass ? ", asked again" : ""));
            EXPECT_EQ(kt_internal::asColours(c.object), c.found);
        }
    }
}

// A palette is taken over as it is when the object first asks for a
// colour: later changes of the ancestor's pixels, or of the object's own,
// never reach the other one.  The shared palette is taken over the same way.
TEST_F(XcolorsTest, AnInheritedPaletteAndItsSourceChangeIndependently)
{
    ASSERT_TRUE(start());
    Xcolors *top = make("top");
    top->SetResource("basecolor", "#4060a0");
    Xcolors *child = make("child", top);
    Xcolors *sibling = make("sibling", top);
    Xcolors *loose = make("loose");
    Xcolors *other = make("other");
    std::vector<unsigned long> before = paletteOf(top);
    EXPECT_EQ(before, paletteOf(child));
    EXPECT_EQ(before, paletteOf(sibling));
    std::vector<unsigned long> grey = paletteOf(loose);
    EXPECT_EQ(grey, paletteOf(other));

    pXcolors::of(top)->set_col(P::shadow, "#123456");
    pXcolors::of(child)->set_col(P::text, "#654321");
    pXcolors::of(loose)->set_col(P::shine, "#abcdef");
    EXPECT_EQ(0x123456u, top->col_shadow());
    EXPECT_EQ(before[P::text], top->col_text());
    EXPECT_EQ(before[P::shadow], child->col_shadow());
    EXPECT_EQ(0x654321u, child->col_text());
    EXPECT_EQ(before, paletteOf(sibling));
    EXPECT_EQ(0xabcdefu, loose->col_shine());
    EXPECT_EQ(grey, paletteOf(other));
    EXPECT_EQ(grey[P::shine], kt_internal::sharedPalette().pixel[P::shine]);
}

TEST_F(XcolorsTest, DeletedParentLeavesTheSharedPalette)
{
    ASSERT_TRUE(start());
    Xcolors *parent = make("gone");
    parent->SetResource("basecolor", "#4060a0");
    Xcolors *child = make("orphan", parent);
    objects.erase(objects.begin());
    EXPECT_EQ(0xa0a0a0u, child->col_background());
}

TEST_F(XcolorsTest, ClosedObjectBuildsItsPaletteAgainWithLivePixels)
{
    ASSERT_TRUE(start());
    Xcolors *o = make("reopened");
    o->SetResource("basecolor", "#102030");
    ASSERT_EQ(0x102030u, o->col_background());
    EXPECT_EQ(1, kt_internal::colourReferences(0x102030));
    o->Close();
    EXPECT_EQ(0, kt_internal::colourReferences(0x102030));
    EXPECT_EQ(0, npixels(o));
    EXPECT_EQ(0x102030u, o->col_background());
    EXPECT_EQ(1, kt_internal::colourReferences(0x102030)) << "the pixel is allocated again";
}

/* ---- allocation and the colour table ---- */

TEST_F(XcolorsTest, ColourTextsGiveTheirPixelsAndUnparsableTextGivesBlack)
{
    ASSERT_TRUE(start({}, "#400060008000"));
    Xcolors *o = make("texts");
    const struct {
        const char *text;
        unsigned long pixel;
    } cases[] = {
        {"red", 0xff0000},       {"#00ff00", 0x00ff00}, {"rgb:12/34/56", 0x123456},
        {"+10-10+00", 0x505080}, {"-ff+ff+ff", 0x00ffff}, {"nosuchcolour", 0},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.pixel, o->AllocColor(c.text)) << c.text;
    EXPECT_EQ(5, npixels(o)) << "unparsable texts allocate nothing";
}

TEST_F(XcolorsTest, SharedColourStaysAllocatedUntilItsLastUserFreesIt)
{
    ASSERT_TRUE(start());
    Xcolors *a = make("a"), *b = make("b");
    unsigned long pixel = a->AllocColor(0x1234, 0x5678, 0x9abc);
    int entries = kt_internal::colourTableSize();
    EXPECT_EQ(pixel, b->AllocColor(0x1234, 0x5678, 0x9abc));
    EXPECT_EQ(entries, kt_internal::colourTableSize()) << "one entry for one RGB value";
    EXPECT_EQ(2, kt_internal::colourReferences(pixel));

    a->FreeColor(pixel);
    EXPECT_EQ(1, kt_internal::colourReferences(pixel));
    a->FreeColor(pixel);
    EXPECT_EQ(1, kt_internal::colourReferences(pixel)) << "a no longer holds it";
    b->FreeColor(pixel);
    EXPECT_EQ(0, kt_internal::colourReferences(pixel));
    EXPECT_EQ(entries - 1, kt_internal::colourTableSize());
}

// Most objects allocate no pixel of their own, or give back what they did:
// every object carries the list, so an empty one must hold no room.
TEST_F(XcolorsTest, AnEmptiedListOfAllocatedPixelsHoldsNoStorage)
{
    ASSERT_TRUE(start());
    const struct {
        const char *name;
        bool close;     // else each pixel is freed
    } cases[] = {{"freed", false}, {"closed", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Xcolors *o = make(c.name);
        EXPECT_EQ(0, pXcolors::of(o)->pixelcap()) << "a new object";
        unsigned long x = o->AllocColor(0x1111, 0x2222, 0x3333);
        unsigned long y = o->AllocColor(0x4444, 0x5555, 0x6666);
        ASSERT_EQ(2, npixels(o));
        if (c.close) {
            o->Close();
        } else {
            o->FreeColor(y);
            EXPECT_EQ((std::vector<unsigned long>{x}), pXcolors::of(o)->pixels);
            o->FreeColor(x);
        }
        EXPECT_EQ(0, npixels(o));
        EXPECT_EQ(0, pXcolors::of(o)->pixelcap());
    }
}

TEST_F(XcolorsTest, FreeColorRemovesExactlyOneEntryOfTheObjectsList)
{
    ASSERT_TRUE(start());
    Xcolors *o = make("list");
    unsigned long x = o->AllocColor(0x1111, 0x2222, 0x3333);
    unsigned long y = o->AllocColor(0x4444, 0x5555, 0x6666);
    o->AllocColor(0x1111, 0x2222, 0x3333);
    o->FreeColor(x);
    EXPECT_EQ((std::vector<unsigned long>{y, x}), pXcolors::of(o)->pixels);
    EXPECT_EQ(1, kt_internal::colourReferences(x));
    o->Close();
    EXPECT_EQ(0, kt_internal::colourReferences(x));
    EXPECT_EQ(0, kt_internal::colourReferences(y));
}

TEST_F(XcolorsTest, BeforeStartUpAllocationGivesTheSharedBlackAndNoOwnPalette)
{
    Xcolors *early = make("early");
    early->SetResource("basecolor", "#102030");
    EXPECT_EQ(0u, early->AllocColor(0x1234, 0x5678, 0x9abc));
    EXPECT_EQ(0u, early->col_background());
    EXPECT_EQ(0, npixels(early));
    ASSERT_TRUE(start());
    EXPECT_EQ(0x102030u, early->col_background()) << "the palette is built once a map exists";
}

/* ---- options and other screens, each in a process of its own ---- */

TEST_F(XcolorsTest, BlackwhiteGivesEveryObjectWithoutOwnPaletteBlackAndWhite)
{
    runIsolated([this] {
        ASSERT_TRUE(start({"-BlackWhite", "file", "-blackwhite"}));
        EXPECT_EQ(std::vector<std::string>{"file"}, args->rest());
        EXPECT_EQ(0, program->ColMode());
        Xcolors *o = make("mono");
        for (const slotcase &s : kSlots)
            EXPECT_EQ(kMonoWhite[s.slot] ? 0xffffffu : 0u, (o->*s.get)()) << s.name;
    });
}

TEST_F(XcolorsTest, PrivatecolorKeepsTheDefaultMapOnTrueColor)
{
    runIsolated([this] {
        ASSERT_TRUE(start({"-privatecolor"}));
        EXPECT_TRUE(args->rest().empty());
        EXPECT_EQ(DefaultColormap(program->display(), program->screen()), program->Cmap());
        EXPECT_EQ(0xa0a0a0u, program->col_background());
    });
}

TEST_F(XcolorsTest, PrivatecolorOnPseudoColorAllocatesInAMapOfItsOwnAndFreesIt)
{
    EightBitServer server(PseudoColor);
    ASSERT_FALSE(server.name.empty()) << "Xvfb did not start";
    runIsolated([this, &server] {
        ASSERT_TRUE(start({"-display", server.name, "-privatecolor"}));
        Display *d = program->display();
        Colormap own = program->Cmap();
        EXPECT_NE(DefaultColormap(d, program->screen()), own);
        XColor c = {};
        c.pixel = program->col_darkbackground();
        XQueryColor(d, own, &c);
        EXPECT_EQ(0x7e7e, c.red);
        EXPECT_EQ(0x7e7e, c.green);
        EXPECT_EQ(0x7e7e, c.blue);

        // With the connection kept open by a display object, the last
        // colour object frees the private map.
        Xdisplay keeper;
        delete program;
        program = nullptr;
        static bool badColour;
        badColour = false;
        XSetErrorHandler([](Display *, XErrorEvent *e) {
            badColour = e->error_code == BadColor;
            return 0;
        });
        XQueryColor(d, own, &c);
        XSync(d, False);
        EXPECT_TRUE(badColour);
    });
}

TEST_F(XcolorsTest, StaticColorSharedPaletteUsesItsOwnStepsAndOwnPalettesTheUsualOnes)
{
    EightBitServer server(StaticColor);
    ASSERT_FALSE(server.name.empty()) << "Xvfb did not start";
    runIsolated([this, &server] {
        ASSERT_TRUE(start({"-display", server.name}));
        Display *probe = XOpenDisplay(server.name.c_str());
        ASSERT_NE(nullptr, probe);
        const int g = 0xA0A0, k = -0x10000, w = 0x10000;
        const int column[P::kSlots][3] = {
            {0, 0, 0},       {-0x6666, -0x6666, -0x6666}, {0x5555, 0x5555, 0},
            {0x3333, 0x3333, 0x3333}, {-0x5555, -0x5555, -0x5555}, {0x5555, 0x5555, 0},
            {0x6666, 0x6666, 0x6666}, {-0x6666, -0x6666, -0x6666}, {0x6666, 0x6666, 0x6666},
            {-0x6666, -0x6666, -0x6666}, {k, k, k}, {w, w, w}, {w, w, w}, {k, k, k}, {w, w, w},
        };
        EXPECT_EQ(1, program->ColMode());
        std::vector<unsigned long> expected;
        for (const int *o : column)
            expected.push_back(serverPixel(probe, g + o[0], g + o[1], g + o[2]));
        EXPECT_EQ(expected, paletteOf(program));
        Xcolors *own = make("own");
        own->SetResource("basecolor", "#a0a0a0");
        EXPECT_EQ(serverPixel(probe, g - 0x2222, g - 0x2222, g - 0x2222), own->col_darkbackground());
        EXPECT_EQ(serverPixel(probe, 0, 0, 0), own->col_selectedtext());
        XCloseDisplay(probe);
    });
}

TEST_F(XcolorsTest, StaticGrayScreenGetsTheBlackAndWhitePalette)
{
    EightBitServer server(StaticGray);
    ASSERT_FALSE(server.name.empty()) << "Xvfb did not start";
    runIsolated([this, &server] {
        ASSERT_TRUE(start({"-display", server.name}));
        Display *d = program->display();
        EXPECT_EQ(0, program->ColMode());
        std::vector<unsigned long> expected;
        for (bool isWhite : kMonoWhite)
            expected.push_back(isWhite ? WhitePixel(d, 0) : BlackPixel(d, 0));
        EXPECT_EQ(expected, paletteOf(program));
    });
}

TEST_F(XcolorsTest, FullColourMapGivesTheClosestShareableColourElseBlackWithAWarning)
{
    EightBitServer server(PseudoColor);
    ASSERT_FALSE(server.name.empty()) << "Xvfb did not start";
    runIsolated([this, &server] {
        ASSERT_TRUE(start({"-display", server.name}));
        Display *other = XOpenDisplay(server.name.c_str());
        ASSERT_NE(nullptr, other);
        Colormap map = DefaultColormap(other, 0);
        // Two greys in cells of another client: 0x313131 shareable, 0x2f2f2f
        // writable, which nobody else can share.  Every other free cell
        // gets a red far from both.
        XColor shareable = {};
        shareable.red = shareable.green = shareable.blue = 0x3131;
        shareable.flags = DoRed | DoGreen | DoBlue;
        ASSERT_TRUE(XAllocColor(other, map, &shareable));
        XColor writable = {};
        ASSERT_TRUE(XAllocColorCells(other, map, False, nullptr, 0, &writable.pixel, 1));
        writable.red = writable.green = writable.blue = 0x2f2f;
        writable.flags = DoRed | DoGreen | DoBlue;
        XStoreColor(other, map, &writable);
        for (int i = 0; i < 256; i++) {
            XColor fill = {};
            fill.red = 0xFFFF;
            fill.green = static_cast<unsigned short>((i % 16) << 12);
            fill.blue = static_cast<unsigned short>((i / 16) << 12);
            fill.flags = DoRed | DoGreen | DoBlue;
            if (!XAllocColor(other, map, &fill))
                break;
        }
        XSync(other, False);

        Xcolors *o = make("full");
        // 0x323232 is closest to the shareable grey.
        EXPECT_EQ(shareable.pixel, o->AllocColor(0x3200, 0x3200, 0x3200));
        EXPECT_EQ(static_cast<long>(shareable.pixel), getclosecolor(o, 0x3200, 0x3200, 0x3200));
        // 0x2e2e2e is closest to the writable one, which cannot be had.
        EXPECT_EQ(-1, getclosecolor(o, 0x2e00, 0x2e00, 0x2e00));
        kt_test::StderrCapture err;
        EXPECT_EQ(program->col_black(), o->AllocColor(0x2e00, 0x2e00, 0x2e00));
        EXPECT_NE(std::string::npos, err.text().find("Can't get close color #2e2e2e"));
        XCloseDisplay(other);
    });
}

}  // namespace

TEST(TrueColourPixels, AreComputedExactlyAsTheServerWouldAllocateThem)
{
    Display *d = kt_test::openDisplay();
    ASSERT_NE(d, nullptr);
    Colormap map = DefaultColormap(d, DefaultScreen(d));
    unsigned short samples[] = {0, 1, 0x00ff, 0x0100, 0x7fff, 0x8000, 0xa0a0, 0xfeff, 0xffff};
    for (unsigned short r : samples)
        for (unsigned short b : samples) {
            XColor c = {};
            c.red = r;
            c.green = static_cast<unsigned short>(r ^ b);
            c.blue = b;
            unsigned long computed = 0;
            ASSERT_TRUE(kt_internal::trueColorPixel(d, map, c.red, c.green, c.blue, &computed));
            ASSERT_TRUE(XAllocColor(d, map, &c));
            EXPECT_EQ(computed, c.pixel) << std::hex << r << " " << b;
        }
    XCloseDisplay(d);

    // Five or six bits a primary round differently on the server: no shortcut.
    kt_test::XServer sixteen("320x200x16");
    ASSERT_FALSE(sixteen.name().empty());
    Display *other = XOpenDisplay(sixteen.name().c_str());
    ASSERT_NE(other, nullptr);
    unsigned long pixel;
    EXPECT_FALSE(kt_internal::trueColorPixel(other, DefaultColormap(other, 0), 0x8000, 0x8000, 0x8000, &pixel));
    XCloseDisplay(other);
}
