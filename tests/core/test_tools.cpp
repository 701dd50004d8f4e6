/* Small utilities: wildcard matching (one table of patterns), the host
 * name, the microsecond sleep and the built-in logo's XPM data. */
#include <gtest/gtest.h>

#include <ketrel/tools.h>

#include <X11/xpm.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Pattern and text live in heap blocks of exactly their size, so a read
// past either terminator shows up under the address sanitiser.
int match(const std::string &pattern, const std::string &text, int dotspecial)
{
    auto copy = [](const std::string &s) {
        std::unique_ptr<char[]> block(new char[s.size() + 1]);
        memcpy(block.get(), s.c_str(), s.size() + 1);
        return block;
    };
    auto p = copy(pattern), t = copy(text);
    return glob_match(p.get(), t.get(), dotspecial);
}

struct GlobCase {
    const char *pattern;
    const char *text;
    int dotspecial;
    int expected;
};

const GlobCase globCases[] = {
    // plain characters and the ends of pattern and text
    {"", "", 0, 1},
    {"", "a", 0, 0},
    {"abc", "abc", 0, 1},
    {"abc", "ab", 0, 0},
    {"ab", "abc", 0, 0},
    {"abc", "abC", 0, 0},
    // "?"
    {"a?c", "abc", 0, 1},
    {"?", "", 0, 0},
    {"??", "a", 0, 0},
    {"?x", ".x", 1, 0},
    {"?x", ".x", 0, 1},
    {"a?", "a.", 1, 1},          // only a leading dot is special
    // "*"
    {"*", "", 0, 1},
    {"*", "anything", 0, 1},
    {"*.c", "x.c", 1, 1},
    {"*.c", ".x.c", 1, 0},
    {"*.c", ".x.c", 0, 1},
    {".*", ".profile", 1, 1},    // a literal leading dot is fine
    {"**", ".x", 1, 0},
    {"**", ".x", 0, 1},
    {"*.tar.gz", "a.b.tar.gz", 0, 1},
    {"a*b*c", "aXbYc", 0, 1},
    {"a*b*c", "aXcYb", 0, 0},
    {"*a", "aaa", 0, 1},
    {"*?c", "ac", 0, 1},
    {"*??", "a", 0, 0},
    {"*[0-9]", "file7", 0, 1},
    {"*[0-9]", "file", 0, 0},
    {"x*", "x", 0, 1},
    // sets and ranges
    {"[abc]", "b", 0, 1},
    {"[abc]", "d", 0, 0},
    {"[a-c]x", "bx", 0, 1},
    {"[a-c]x", "dx", 0, 0},
    {"[!a-c]x", "dx", 0, 1},
    {"[!a-c]x", "bx", 0, 0},
    {"[a-cx-z]", "y", 0, 1},
    {"[abc]", "", 0, 0},
    {"[\\]]x", "]x", 0, 1},
    {"[a\\-z]", "-", 0, 1},
    {"[a\\-z]", "b", 0, 0},
    {"[.]x", ".x", 1, 1},        // sets do not protect a leading dot
    // ranges compare signed characters: this one holds nothing above 'a'
    {"[a-\xe9]", "z", 0, 0},
    {"[\xe0-\xef]", "\xe4", 0, 1},
    // unterminated sets never match, not even inverted
    {"[abc", "a", 0, 0},
    {"[abc", "x", 0, 0},
    {"[!abc", "x", 0, 0},
    {"[a-", "a", 0, 0},
    // backslash
    {"a\\*", "a*", 0, 1},
    {"a\\*", "ab", 0, 0},
    {"\\?", "?", 0, 1},
    {"\\?", "x", 0, 0},
    {"*\\*", "ab*", 0, 1},
    {"*\\*", "abc", 0, 0},
    // a backslash with nothing after it stands for itself
    {"a\\", "a\\", 0, 1},
    {"a\\", "a", 0, 0},
    {"*\\", "ab\\", 0, 1},
    {"[\\", "\\", 0, 0},
    {"[a-\\", "b", 0, 0},
    {"[a\\", "a", 0, 0},
};

TEST(Glob, MatchesTheTableOfPatterns)
{
    for (const GlobCase &c : globCases)
        EXPECT_EQ(match(c.pattern, c.text, c.dotspecial), c.expected)
            << "pattern \"" << c.pattern << "\" text \"" << c.text << "\" dotspecial "
            << c.dotspecial;
}

TEST(Glob, GlobStringTakesTheTextFirst)
{
    EXPECT_EQ(glob_string("x.c", "*.c", 1), 1);
    EXPECT_EQ(glob_string("*.c", "x.c", 1), 0);
}

TEST(Glob, ManyStarsFailQuicklyOnALongText)
{
    // Plain backtracking needs about 300^10 steps here.
    std::string text(300, 'a');
    EXPECT_EQ(glob_match("*a*a*a*a*a*a*a*a*a*a*b", text.c_str(), 0), 0);
    EXPECT_EQ(glob_match("*a*a*a*a*a*a*a*a*a*a*", text.c_str(), 0), 1);
}

TEST(HostName, IsTheNodeName)
{
    char expected[256] = "";
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    EXPECT_STREQ(kt_gethostname(), expected);
}

TEST(Sleep, WaitsAtLeastTheGivenTime)
{
    auto start = std::chrono::steady_clock::now();
    go_sleep(20000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(20000));
}

TEST(Logo, IsValidXpmOf48By47PixelsIn24Colours)
{
    XpmImage image{};
    XpmInfo info{};
    ASSERT_EQ(XpmCreateXpmImageFromData(const_cast<char **>(Ketrel_logo), &image, &info),
              XpmSuccess);
    EXPECT_EQ(image.width, 48u);
    EXPECT_EQ(image.height, 47u);
    EXPECT_EQ(image.ncolors, 24u);
    EXPECT_EQ(image.cpp, 1u);
    XpmFreeXpmImage(&image);
    XpmFreeXpmInfo(&info);
}

}  // namespace
