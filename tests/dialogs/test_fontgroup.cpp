/* The font chooser: how server font names become family entries, how the
 * names are read on ticks, and how a chosen or typed name maps onto the
 * choices, with the bitmap fonts of the private server behind names of the
 * tests' own, which the server lists first whatever fonts the machine has. */
#include "../gadget/gadget_fixture.h"

#include "dialogs/fontgroup_p.h"
#include "gadget/gadget_p.h"

#include <ketrel/fontgroup.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using kt_test::drain;

namespace {

// Builds a complete name with fixed fields around the chosen ones, for example ("aab", "mono",
// "bold", "o", "8") gives "-aab-mono-bold-o-normal--8-100-75-75-m-60-iso8859-1".
std::string fontName(const char *foundry, const char *family, const char *weight, const char *slant,
                     const char *size, const char *spacing = "m")
{
    return std::string("-") + foundry + "-" + family + "-" + weight + "-" + slant + "-normal--" + size +
           "-100-75-75-" + spacing + "-60-iso8859-1";
}

// A font that every server of the tests has (the 13-pixel "fixed"): what
// the tests' own names stand for.
constexpr const char *kAliasTarget = "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1";

// A directory of font aliases put at the head of the server's font path
// for the object's lifetime: the server lists its names before those of the
// directories behind it.
class AliasFonts {
public:
    // The parameter dir shadows the member of the same name, so the path entry is taken from
    // this->dir, the copy that lives as long as the object.
    AliasFonts(Display *d, const std::string &dir, const std::vector<std::string> &names) : d(d), dir(dir)
    {
        mkdir(dir.c_str(), 0755);
        // The directory itself holds no fonts: fonts.dir lists a count of zero, and every name in
        // fonts.alias maps onto kAliasTarget.
        std::ofstream(dir + "/fonts.dir") << "0\n";
        std::ofstream aliases(dir + "/fonts.alias");
        for (const std::string &n : names)
            aliases << n << ' ' << kAliasTarget << '\n';
        aliases.close();
        // The current path is saved before the directory is placed ahead of it; the XSync makes
        // the server take the new path before first() or a chooser asks for it.
        saved = fontPath();
        std::vector<char *> path = {&this->dir[0]};
        for (std::string &entry : saved)
            path.push_back(&entry[0]);
        XSetFontPath(d, path.data(), static_cast<int>(path.size()));
        XSync(d, False);
    }
    // Restores exactly the saved path, so an object made while another is active restores the path
    // with the other's directory still at its head.
    ~AliasFonts()
    {
        std::vector<char *> path;
        for (std::string &entry : saved)
            path.push_back(&entry[0]);
        XSetFontPath(d, path.data(), static_cast<int>(path.size()));
        XSync(d, False);
    }
    // Copies are disabled, since each object restores the server's path once, in its destructor.
    AliasFonts(const AliasFonts &) = delete;
    AliasFonts &operator=(const AliasFonts &) = delete;
    // Only the first dir.size() characters of the head entry are compared, so an entry the server
    // reports with extra characters after the directory still counts.
    bool first() const
    {
        const std::vector<std::string> path = fontPath();
        return !path.empty() && path[0].compare(0, dir.size(), dir) == 0;
    }

private:
    // The server's list is copied into strings before it is freed, so the result outlives the Xlib
    // allocation.
    std::vector<std::string> fontPath() const
    {
        int n = 0;
        char **list = XGetFontPath(d, &n);
        std::vector<std::string> path(list, list + n);
        if (list)
            XFreeFontPath(list);
        return path;
    }

    Display *d;
    std::string dir;
    std::vector<std::string> saved;
};

// The tests' own names: proportional families, enough names to fill the
// first thousand the server lists, then a fixed-width family.
constexpr int kProportionalFamilies = 110, kProportionalSizes = 10;

// A zero-padded three-digit index, for example 7 gives "prop007".
std::string proportionalFamily(int i)
{
    char family[16];
    snprintf(family, sizeof family, "prop%03d", i);
    return family;
}

std::vector<std::string> sizesOf(const fontfamily *f)
{
    return std::vector<std::string>(f->sizes, f->sizes + f->nsizes);
}

// The slant names form a null-terminated array, and the walk stops at the first null.
std::vector<std::string> slantNamesOf(const fontfamily *f)
{
    std::vector<std::string> out;
    for (char *const *s = f->slantnames; *s; s++)
        out.push_back(*s);
    return out;
}

std::vector<std::string> ownNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kProportionalFamilies; i++)
        for (int size = 10; size < 10 + kProportionalSizes; size++)
            names.push_back(
                fontName("aaa", proportionalFamily(i).c_str(), "medium", "r", std::to_string(size).c_str(), "p"));
    for (const char *weight : {"bold", "medium"})
        for (const char *slant : {"o", "r"})
            for (const char *size : {"8", "10", "13"})
                names.push_back(fontName("aab", "mono", weight, slant, size, "m"));
    return names;
}

class FontgroupTest : public GadgetTest {
protected:
    // The tests' own fonts are put at the head of the path before any chooser reads it; the window
    // is enlarged so the 580 by 380 placement fits inside it.
    void SetUp() override
    {
        GadgetTest::SetUp();
        own.reset(new AliasFonts(d, home.path() + "/fonts", ownNames()));
        ASSERT_TRUE(own->first());
        XResizeWindow(d, window->window(), 600, 400);
        XSync(d, False);
    }
    void TearDown() override
    {
        // The chooser is deleted before the font path is restored and before the base fixture
        // tears down.
        delete chooser;
        own.reset();
        GadgetTest::TearDown();
    }
    pfontgroup *p() { return pfontgroup::of(chooser); }
    // Looks the label up in bylabel and returns null when no family carries it.
    fontfamily *family(const char *label)
    {
        auto at = p()->bylabel.find(label);
        return at == p()->bylabel.end() ? nullptr : at->second;
    }
    // Limits are computed before placement, and the reports the placement raises are drained so
    // they do not reach a test's own drain.
    void create()
    {
        chooser->GSetLimits();
        place(chooser, 0, 0, 580, 380);
        drain();
    }
    void createAndRead()
    {
        create();
        // Ticks until the chooser has stopped reading, for at most 2000 ticks; a negative result
        // means reading never finished.
        ASSERT_GE(kt_test::ticksUntil([&] { return !p()->reading(); }, 2000), 0);
    }
    // Returns the 1-based row of the family with that label in the families list, or 0 when it has
    // no row.
    int rowOf(const char *label)
    {
        for (int row = 1; row <= p()->families.Count(); row++)
            if (strcmp(static_cast<fontfamily *>(p()->families.GetData(row))->label, label) == 0)
                return row;
        return 0;
    }

    fontgroup *chooser = new fontgroup;
    std::unique_ptr<AliasFonts> own;
};

}  // namespace

TEST(FontNameFields, KeepEmptyFieldsAndBoundEachField)
{
    // A complete name yields each field separately, and the spacing field is kept as one
    // character.
    const fontfields f = splitFontName("-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso10646-1");
    EXPECT_TRUE(f.complete);
    EXPECT_STREQ(f.foundry, "misc");
    EXPECT_STREQ(f.family, "fixed");
    EXPECT_STREQ(f.weight, "medium");
    EXPECT_STREQ(f.slant, "r");
    EXPECT_STREQ(f.pixelsize, "13");
    EXPECT_EQ(f.spacing, 'c');

    const std::string longfamily(80, 'f');
    // Over-long fields are cut to the struct's bounds: the 80-character family keeps its first 49
    // characters and the size "123456" keeps "1234".
    const fontfields bounded = splitFontName(fontName("x", longfamily.c_str(), "bold", "r", "123456").c_str());
    EXPECT_EQ(std::string(bounded.family), longfamily.substr(0, 49));
    EXPECT_STREQ(bounded.pixelsize, "1234");

    // A name with too few fields, no dashes or no text at all is marked as not complete.
    EXPECT_FALSE(splitFontName("-misc-fixed-medium-r").complete);
    EXPECT_FALSE(splitFontName("fixed").complete);
    EXPECT_FALSE(splitFontName("").complete);
}

TEST_F(FontgroupTest, NamesBecomeFamiliesPerFoundryWithSortedSizesAndNamedSlants)
{
    const std::vector<std::string> names = {
        fontName("adobe", "courier", "medium", "r", "10"),
        fontName("adobe", "courier", "bold", "I", "8"),
        fontName("adobe", "courier", "medium", "o", "12"),
        fontName("adobe", "courier", "medium", "r", "10"),
        fontName("adobe", "courier", "medium", "x", "14"),
        fontName("bitstream", "courier", "medium", "r", "10", "P"),
        fontName("adobe", "courier", "medium", "r", "0"),   // scalable
        fontName("adobe", "scalable", "medium", "r", "0"),
        "-adobe-short-medium-r",
    };
    // Names are fed straight to addName without reading the server: the duplicate name counts
    // once, size "0" is dropped as scalable so the family "scalable" gets no entry, and the short
    // name is not complete, leaving two families.
    for (const std::string &n : names)
        p()->addName(n.c_str());
    p()->sortFamilies();

    ASSERT_EQ(p()->store.size(), 2u);
    const fontfamily *adobe = family("courier (adobe)");
    const fontfamily *bitstream = family("courier (bitstream)");
    ASSERT_NE(adobe, nullptr);
    ASSERT_NE(bitstream, nullptr);
    // Sizes are sorted by value (8 before 10) while weights keep the order they were first seen;
    // the upper-case "I" is still named Italic.
    EXPECT_EQ(sizesOf(adobe), (std::vector<std::string>{"8", "10", "12", "14"}));
    EXPECT_EQ(std::vector<std::string>(adobe->weightlist, adobe->weightlist + adobe->nweights),
              (std::vector<std::string>{"medium", "bold"}));
    // An unnamed slant code ends the list of slants shown.
    EXPECT_EQ(slantNamesOf(adobe), (std::vector<std::string>{"Roman", "Italic", "Oblique"}));
    EXPECT_EQ(adobe->nslants, 4);
    EXPECT_EQ(adobe->roman, 0);
    EXPECT_EQ(adobe->spacing, 'm');
    // The "P" spacing is stored as 'p', and after sorting the adobe family heads the family list.
    EXPECT_EQ(bitstream->spacing, 'p');
    EXPECT_STREQ(p()->familylist.head->name, "courier (adobe)");
}

TEST_F(FontgroupTest, AFamilyKeepsAtMostEightWeightsSixSlantsAndEightySizes)
{
    // 100 names cycle through 12 weights (i mod 12) and 10 slants (i mod 10) with sizes 1 to 100,
    // to exceed each of the family's caps.
    for (int i = 1; i <= 100; i++) {
        const std::string n = std::to_string(i);
        const std::string slant = "s" + std::to_string(i % 10);
        p()->addName(fontName("f", "many", ("w" + std::to_string(i % 12)).c_str(), slant.c_str(), n.c_str()).c_str());
    }
    const fontfamily *f = family("many (f)");
    ASSERT_NE(f, nullptr);
    // Eight weights are kept with a null after them, six slants, and the first 80 sizes, which
    // sort from "1" to "80".
    EXPECT_EQ(f->nweights, 8);
    EXPECT_EQ(f->weightlist[8], nullptr);
    EXPECT_EQ(f->nslants, 6);
    EXPECT_EQ(f->nsizes, 80);
    EXPECT_STREQ(f->sizes[0], "1");
    EXPECT_STREQ(f->sizes[79], "80");
}

TEST_F(FontgroupTest, ReadsTheServersNamesInSlicesWhileTheListsAreBlocked)
{
    create();
    ASSERT_TRUE(p()->reading());
    // Each tick reads one slice of about a thirtieth of the listed names, at least one, for
    // example a count of 1200 gives 40 names per tick.
    const int slice = std::max(1, p()->count / 30);
    // The lists' group stays busy while reading, and is freed once reading ends with a row for
    // every stored family and no row selected.
    EXPECT_TRUE(pgadget::of(&p()->hgroup)->busy());
    EXPECT_EQ(p()->next, 0);
    kt_test::tick();
    EXPECT_EQ(p()->next, slice);

    ASSERT_GE(kt_test::ticksUntil([&] { return !p()->reading(); }, 2000), 0);
    EXPECT_FALSE(pgadget::of(&p()->hgroup)->busy());
    EXPECT_GT(p()->families.Count(), 0);
    EXPECT_EQ(p()->families.Count(), static_cast<int>(p()->store.size()));
    EXPECT_EQ(p()->families.Selected(), 0);
}

TEST_F(FontgroupTest, SetFontSelectsTheFamilySizeSlantAndWeightOfAListedFont)
{
    createAndRead();
    // The last weight and slant of a family with several sizes and only
    // named slants, typed in upper case.
    const fontfamily *f = nullptr;
    // Picks the family with several sizes and only named slants that has the most weight and slant
    // combinations.
    for (auto &e : p()->store)
        if (e->nsizes > 1 && slantNamesOf(e.get()).size() == static_cast<size_t>(e->nslants) &&
            (!f || e->nweights * e->nslants > f->nweights * f->nslants))
            f = e.get();
    ASSERT_NE(f, nullptr) << "the server lists no bitmap family with several sizes";
    std::string weight = f->weights[f->nweights - 1], slant = f->slants[f->nslants - 1];
    for (char &c : weight)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    for (char &c : slant)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // The typed name uses the upper-cased last weight and slant and the largest size, which is the
    // last one after sorting.
    const std::string typed = fontName(f->foundry, f->family, weight.c_str(), slant.c_str(), f->sizes[f->nsizes - 1]);

    chooser->SetFont(typed.c_str());
    EXPECT_EQ(std::string(chooser->GetFont()), typed);
    EXPECT_EQ(p()->families.Selected(), rowOf(f->label));
    // The size list is 1-based, so nsizes selects its last row, while slant and weight selections
    // count from 0.
    EXPECT_EQ(p()->sizes.Selected(), f->nsizes);
    EXPECT_EQ(p()->slant.Selected(), f->nslants - 1);
    EXPECT_EQ(p()->weight.Selected(), f->nweights - 1);

    // Choosing another size generates the name from the choices.
    p()->sizes.Selected(1);
    p()->sizes.CallCallback();
    // A name built from the choices uses the family's stored weight and slant spelling and "*" for
    // the fields the chooser does not set.
    const std::string expected = std::string("-") + f->foundry + "-" + f->family + "-" + f->weights[f->nweights - 1] +
                                 "-" + f->slants[f->nslants - 1] + "-*-*-" + f->sizes[0] + "-*-*-*-*-*-*-*";
    EXPECT_EQ(std::string(chooser->GetFont()), expected);

    // A scalable name or an unknown one leaves the choices alone.
    for (const std::string &other : {fontName(f->foundry, f->family, weight.c_str(), slant.c_str(), "0"),
                                     std::string("no such font")}) {
        SCOPED_TRACE(other);
        chooser->SetFont(other.c_str());
        EXPECT_EQ(std::string(chooser->GetFont()), other);
        EXPECT_EQ(p()->sizes.Selected(), 1);
    }
}

TEST_F(FontgroupTest, FixedSpacingLocksTheChoiceAndTheProportionalFamilies)
{
    createAndRead();
    int proportional = 0, fixed = 0;
    // Finds the first proportional row and the first fixed-width row of the families list.
    for (int row = 1; row <= p()->families.Count(); row++) {
        const char spacing = static_cast<fontfamily *>(p()->families.GetData(row))->spacing;
        if (spacing == 'p' && !proportional)
            proportional = row;
        if (spacing == 'm' && !fixed)
            fixed = row;
    }
    ASSERT_GT(proportional, 0);
    ASSERT_GT(fixed, 0);

    // Fixed spacing selects the spacing choice 2 and locks it; a fixed-width row can then be
    // selected, but selecting a proportional row is refused.
    chooser->Spacing_Fixed();
    EXPECT_EQ(p()->spacing.Selected(), 2);
    EXPECT_TRUE(p()->spacing.gg_locked());
    p()->families.Selected(fixed);
    EXPECT_EQ(p()->families.Selected(), fixed);
    p()->families.Selected(proportional);
    EXPECT_NE(p()->families.Selected(), proportional) << "a proportional family can still be chosen";

    // Lifting the restriction frees the choice; choosing "all" frees the rows.
    chooser->Spacing_All();
    EXPECT_FALSE(p()->spacing.gg_locked());
    p()->spacing.Selected(0);
    p()->spacing.CallCallback();
    p()->families.Selected(proportional);
    EXPECT_EQ(p()->families.Selected(), proportional);
}

TEST_F(FontgroupTest, CreatingAgainAfterFreeListsEveryFamilyOnce)
{
    createAndRead();
    const int families = p()->families.Count();
    // Free empties the families list, and reading again must give the same count, so no family is
    // listed twice.
    chooser->Free();
    EXPECT_EQ(p()->families.Count(), 0);
    createAndRead();
    EXPECT_EQ(p()->families.Count(), families);
}

TEST_F(FontgroupTest, ReadsEveryNameTheServerListsPastTheFirstThousand)
{
    createAndRead();
    // Each of the 110 proportional families must have been read with all 10 of its sizes and must
    // have a row.
    for (int i = 0; i < kProportionalFamilies; i++) {
        const std::string label = proportionalFamily(i) + " (aaa)";
        SCOPED_TRACE(label);
        const fontfamily *f = family(label.c_str());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->nsizes, kProportionalSizes);
        EXPECT_GT(rowOf(label.c_str()), 0);
    }
    const fontfamily *mono = family("mono (aab)");
    ASSERT_NE(mono, nullptr) << "the fixed-width family after the first thousand names is missing";
    EXPECT_EQ(mono->spacing, 'm');
    EXPECT_EQ(sizesOf(mono), (std::vector<std::string>{"8", "10", "13"}));
    EXPECT_EQ(mono->nweights, 2);
    EXPECT_EQ(mono->nslants, 2);
    EXPECT_GT(rowOf("mono (aab)"), 0);
    // The fonts of the directories behind the tests' own.
    EXPECT_NE(family("fixed (misc)"), nullptr);
}

TEST_F(FontgroupTest, ReadsAsManyNamesAsOneRequestOfTheProtocolLists)
{
    // More names than one request lists: the family listed shortly before
    // that limit is read, and the chooser finishes reading.
    std::vector<std::string> names;
    // Every "many" name differs by a number added to its last field, so all 65000 fall into one
    // family with one size.
    for (int i = 0; i < 65000; i++)
        names.push_back(fontName("aaa", "many", "medium", "r", "13", "p") + std::to_string(i + 100000));
    // The two "late" names come right after the 65000, followed by a thousand "beyond" names,
    // 66002 names in this directory alone.
    for (const char *size : {"10", "13"})
        names.push_back(fontName("aab", "late", "medium", "r", size, "p"));
    for (int i = 0; i < 1000; i++)
        names.push_back(fontName("aac", "beyond", "medium", "r", "13", "p") + std::to_string(i + 100000));
    // This directory goes ahead of the tests' own; it is removed at the end of the body, restoring
    // the path with the tests' own directory at its head, before TearDown removes that one too.
    AliasFonts many(d, home.path() + "/many", names);
    ASSERT_TRUE(many.first());

    createAndRead();
    ASSERT_NE(family("many (aaa)"), nullptr);
    const fontfamily *late = family("late (aab)");
    ASSERT_NE(late, nullptr) << "the names after the first thousand were not read";
    EXPECT_EQ(sizesOf(late), (std::vector<std::string>{"10", "13"}));
    EXPECT_GT(rowOf("late (aab)"), 0);
}
