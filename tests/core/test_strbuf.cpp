/* Ktl_strbuf: growth with 100 bytes of slack, replacing, direct writes. */
#include <gtest/gtest.h>

#include <ketrel/strbuf.h>

#include <cstring>
#include <string>

TEST(Strbuf, GrowsWithAHundredBytesOfSlack)
{
    Ktl_strbuf b;
    struct Step {
        int add, size, len;
    } steps[] = {
        {1, 101, 1},     // first append allocates 1 + 0 + 100
        {50, 101, 51},   // 50 + 51 + 1 < 101: no reallocation
        {60, 261, 111},  // 60 + 101 + 100
        {148, 261, 259}, // 148 + 111 + 1 < 261: still fits
    };
    std::string expected;
    for (const Step &s : steps) {
        std::string piece(s.add, 'a' + s.add % 26);
        char *copy = b += piece.c_str();
        expected += piece;
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy, b.text + b.len - s.add) << "returns the appended copy";
        EXPECT_EQ(b.len, s.len);
        EXPECT_EQ(b.size, s.size);
        EXPECT_EQ(std::string(b()), expected);
    }
    // one more character reaches len + 1 >= size and grows again
    b += "z";
    EXPECT_EQ(b.size, 261 + 1 + 100);
    EXPECT_EQ(b.len, 260);
}

TEST(Strbuf, EmptyBufferAndNullArguments)
{
    Ktl_strbuf b;
    EXPECT_STREQ(b(), "");
    EXPECT_EQ(b += nullptr, nullptr);
    EXPECT_EQ(b.replace(nullptr), nullptr);
    EXPECT_EQ(b.size, 0);

    b += "hello";
    char *text = b.replace(nullptr);
    EXPECT_EQ(text, b.text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(b.len, 0);
    EXPECT_STREQ(b.replace("new"), "new");
    EXPECT_STREQ(b + "er", "newer");
    b.clear();
    EXPECT_EQ(b.text, nullptr);
    EXPECT_EQ(b.size, 0);
    EXPECT_STREQ(b(), "");
}

TEST(Strbuf, RoomForDirectWritesThenUpdateAndResize)
{
    Ktl_strbuf b;
    b += "abc";
    int size = b.size;
    b(10);                      // smaller than the size: nothing changes
    EXPECT_EQ(b.size, size);
    EXPECT_STREQ(b(), "abc");

    char *room = b(500);        // at least the size: reallocated and emptied
    EXPECT_EQ(b.size, 501);
    EXPECT_EQ(b.len, 0);
    EXPECT_STREQ(room, "");
    memset(room, 'x', 500);
    room[500] = 0;
    b.update();
    EXPECT_EQ(b.len, 500);

    b.resize(3);
    EXPECT_STREQ(b(), "xxx");
    EXPECT_EQ(b.len, 3);
    b.resize(10);               // longer than the text: no change
    EXPECT_EQ(b.len, 3);
    b.resize(-4);               // negative counts as zero
    EXPECT_STREQ(b(), "");
    EXPECT_EQ(b.len, 0);
}
