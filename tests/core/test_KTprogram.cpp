/* The program object: its name, tag list, credits, version check, and its
 * place at the root of full names. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/ketrel_config.h>
#include "core/KTprogram_internal.h"
#include "core/startup_internal.h"
#include "kt_test.h"
#include <ketrel/version.h>

#include <string>

// The name is the last non-empty component of the path, with trailing and doubled slashes ignored
// and '-' turned into '_' (so "./my-prog" gives "my_prog"). With no parent, the full name equals
// the name, and the program answers to each of its fixed class types as well as to its own name.
TEST(Program, IsNamedAfterTheLastComponentOfItsPath)
{
    struct Case {
        const char *path, *name;
    } cases[] = {
        {"/usr/local/bin/demo", "demo"},
        {"demo/", "demo"},
        {"demo", "demo"},
        {"./my-prog", "my_prog"},
        {"/opt//x//", "x"},
    };
    for (const Case &c : cases) {
        KTprogram program(c.path, 0);
        EXPECT_STREQ(program.Name(), c.name) << c.path;
        EXPECT_STREQ(program.FullName(), c.name);
        for (const char *type : {"Xdisplay", "Xcolors", "Ketrel_program", c.name})
            EXPECT_TRUE(program.IsClassType(type)) << type;
    }
}

TEST(Program, RootsFullNamesAndCarriesTheServiceObject)
{
    // An object made before the program exists has no root. Its full name gains the program's name
    // only while the program lives: "early" becomes "demo.early" and then "early" again.
    Ketrel *before = new Ketrel("early");
    {
        KTprogram program("/bin/demo", 0);
        EXPECT_EQ(kt_internal::programObject(), &program);
        EXPECT_STREQ(before->FullName(), "demo.early");
        EXPECT_STREQ(kt_internal::serviceobjs()->FullName(), "demo.internals");
        Ketrel child("child");
        EXPECT_STREQ(child.FullName(), "demo.child");
    }
    // Destroying the program clears both thisProgram and the internal program object, so objects
    // made afterwards are named without a prefix.
    EXPECT_EQ(thisProgram, nullptr);
    EXPECT_EQ(kt_internal::programObject(), nullptr);
    EXPECT_STREQ(before->FullName(), "early");
    Ketrel after("after");
    EXPECT_STREQ(after.FullName(), "after");
    delete before;
}

// The display's start-up points prgname at the program object's name, and
// the resource files are found by it later: it must never outlive the name.
TEST(Program, ThePrognameFollowsRenamesAndGoesWithTheProgram)
{
    // prgname is a global that the program's destruction sets to null, so the test saves it here
    // and restores it at the end.
    char *before = prgname;
    {
        KTprogram program("/bin/demo", 0);
        prgname = program.Name();
        const std::string longer(200, 'n');   // beyond any short-string storage
        for (const char *name : {longer.c_str(), "short", "s"}) {
            // After each rename, prgname must point at the new text. This is checked for a long
            // name first and then for shorter ones, so a name that shrinks is covered too.
            program.Name(name);
            ASSERT_NE(prgname, nullptr) << name;
            EXPECT_STREQ(prgname, name);
        }
        Ketrel other("other");
        prgname = program.Name();
        other.Name(longer.c_str());     // another object's rename leaves it alone
        EXPECT_EQ(prgname, program.Name());
    }
    EXPECT_EQ(prgname, nullptr);
    prgname = before;
}

TEST(Program, ReadsEveryTagOfItsList)
{
    const char *author = "Me", *rights = "(c)", *version = "3.1", *subtitle = "sub", *address = "street",
               *email = "me@x", *www = "site", *words = "hello", *html = "<b>hi</b>", *fallback = "*x: 1";
    // Tags are read as tag and value pairs until a 0 tag. An unknown tag such as 0x80000099u is
    // skipped together with its value, so the tags after it are still read.
    KTprogram program("demo", KTP_AUTHOR, author, KTP_RIGHTS, rights, KTP_VERSION, version,
                      KTP_SUBTITLE, subtitle, KTP_ADDRESS, address, KTP_EMAIL, email, KTP_WWW, www,
                      KTP_WORDS, words, KTP_HTMLWORDS, html, KTP_FALLBACK, fallback,
                      0x80000099u, "skipped with its value", KTP_CREDITSLAYOUT, 0, 0);
    pKTprogram *p = thisProgram;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->owner, &program);
    EXPECT_EQ(p->program, &program);
    // EXPECT_EQ compares the addresses, so each stored string must be the very pointer passed in.
    EXPECT_EQ(p->author, author);
    EXPECT_EQ(p->rights, rights);
    EXPECT_EQ(p->version, version);
    EXPECT_EQ(p->subtitle, subtitle);
    EXPECT_EQ(p->address, address);
    EXPECT_EQ(p->email, email);
    EXPECT_EQ(p->www, www);
    EXPECT_EQ(p->words, words);
    EXPECT_EQ(p->htmlwords, html);
    EXPECT_EQ(p->fallback, fallback);
    EXPECT_EQ(p->flags, 1);
    EXPECT_EQ(p->credits, nullptr);
}

TEST(Program, TheBuiltInLogoTagTakesNoValue)
{
    // KTP_KETRELLOGO is followed directly by the next tag. If it consumed a value, KTP_AUTHOR
    // would be swallowed and the author would not read "Me".
    KTprogram program("demo", KTP_KETRELLOGO, KTP_AUTHOR, "Me", 0);
    ASSERT_NE(thisProgram, nullptr);
    EXPECT_STREQ(thisProgram->author, "Me");
}

TEST(Program, CreditTagsStartANewPersonWhenAFieldRepeats)
{
    // A credit field that the current person already has starts a new person. The second name
    // opens B, and B's second work opens a third, nameless entry, giving three credits in list
    // order.
    KTprogram program("demo", KTP_CREDITNAME, "A", KTP_CREDITEMAIL, "a@x", KTP_CREDITNAME, "B",
                      KTP_CREDITWORK, "docs", KTP_CREDITWORK, "tests", 0);
    pKTprogram *p = thisProgram;
    ASSERT_EQ(p->ncredits, 3);
    credit *a = p->credits, *b = a->next, *c = b->next;
    EXPECT_STREQ(a->name, "A");
    EXPECT_STREQ(a->email, "a@x");
    EXPECT_EQ(a->contribution, nullptr);
    EXPECT_STREQ(b->name, "B");
    EXPECT_STREQ(b->contribution, "docs");
    EXPECT_EQ(b->email, nullptr);
    EXPECT_EQ(c->name, nullptr);
    EXPECT_STREQ(c->contribution, "tests");
    EXPECT_EQ(c->next, nullptr);
}

TEST(Program, ASecondProgramObjectIsReportedAndBecomesCurrent)
{
    // The second constructor writes a fatal message naming the first program's class path, but it
    // does not end the process. It becomes the current program and moves the internals object
    // under its own name.
    KTprogram first("demo", 0);
    kt_test::StderrCapture capture;
    KTprogram *second = new KTprogram("other", 0);
    EXPECT_EQ(capture.text(), "Fatal in class demo.Xcolors:\nDuplicate KTprogram class!\n\n");
    EXPECT_EQ(kt_internal::programObject(), second);
    EXPECT_STREQ(kt_internal::serviceobjs()->FullName(), "other.internals");
    delete second;
}

TEST(Program, VersionFunctionsReportThisLibrary)
{
    EXPECT_EQ(LibMajor(), 1);
    EXPECT_EQ(LibMinor(), 2);
    EXPECT_EQ(LibPatch(), 0);
    EXPECT_EQ(LibCompile(), 7114);
    EXPECT_STREQ(LibVersion(), "1.2.0");
    EXPECT_STREQ(LibDate(), "Sep 28 2001");
}

TEST(Program, RequiredVersionsUpToThisOnePass)
{
    // A requirement passes when it is not newer than 1.2.0. Shorter forms such as "1.2" or "1" are
    // accepted as well.
    for (const char *required : {"1.2.0", "1.1.9", "1.2", "1", "0.9.9"}) {
        KTprogram program("demo", KTP_REQUIRES, required, 0);
        EXPECT_STREQ(program.Name(), "demo") << required;
    }
}

namespace {

// The exact text as a regular expression.
std::string literally(const std::string &text)
{
    // Each regular-expression metacharacter is escaped with a backslash and the result is anchored
    // at both ends. For example, "1.2" becomes "^1\.2$", so the dot matches only a dot.
    std::string out = "^";
    for (char c : text) {
        if (std::string("\\.^$|()[]{}*+?").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out + "$";
}

}  // namespace

TEST(Program, ANewerRequiredVersionEndsTheProgram)
{
    // Each requirement is newer than 1.2.0 in a different part: minor, major or patch. EXPECT_EXIT
    // runs the constructor in a child process, so its exit with code 1 and its message are checked
    // without ending the test run.
    for (const char *required : {"1.3", "2.0.0", "1.2.1"}) {
        std::string message = "Sorry!\nThis program required Ketrel " + std::string(required) +
                              "!\nYou only have 1.2.0 (1.2.0 - 7114, Sep 28 2001).\n\n";
        EXPECT_EXIT(KTprogram("demo", KTP_REQUIRES, required, 0), testing::ExitedWithCode(1),
                    literally(message))
            << required;
    }
}
