/* Value links: propagation between gadgets through readers, writers and
 * converters, the application's Set and Get, removal, and what a deleted
 * gadget or link leaves behind.  No display is needed: the linked gadgets
 * are plain gadgets that keep their value in a field. */
#include <gtest/gtest.h>

#include <ketrel/gadget.h>
#include "gadget/gadget_p.h"
#include <ketrel/message.h>
#include <ketrel/message_tools.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Names of the holders written, in order, across one test.
std::vector<std::string> written;

// Joins the logged names with single spaces and clears the log, so each check sees only the writes
// made since the previous one.
std::string writeLog()
{
    std::string out;
    for (const std::string &name : written)
        out += (out.empty() ? "" : " ") + name;
    written.clear();
    return out;
}

// Holds its value in a plain field. Only SetValue logs a write, so the tests can set value
// directly without it showing as propagation.
class Number : public gadget {
public:
    explicit Number(const char *n = "number") : label(n) {}
    int Value() { return value; }
    void SetValue(int v)
    {
        value = v;
        written.push_back(label);
    }
    std::string label;
    int value = 0;
};

class Text : public gadget {
public:
    // The limit defaults to 40, the buffer length that addText gives the text reader.
    explicit Text(const char *n = "text", int lim = 40) : label(n), limit(lim) {}
    // Writes at most `limit` characters and the NUL, as a reader's buffer
    // of that length allows.
    void GetText(char *buffer) { snprintf(buffer, static_cast<size_t>(limit) + 1, "%s", text.c_str()); }
    // Takes a non-const char * to match the member type that textSet is cast to.
    void SetText(char *t)
    {
        text = t;
        written.push_back(label);
    }
    std::string label;
    int limit;
    std::string text;
};

// Passes values through unchanged and counts its own destruction.
class CountedConv : public msg_conv {
public:
    // The counter lives outside the converter, so its count can be read after the link has deleted
    // the converter.
    explicit CountedConv(int *c) : destroyed(c) {}
    ~CountedConv() override { ++*destroyed; }
    // Returns the same pointer it was given, so values pass through unchanged.
    void *conv(void *value) override { return value; }
    int *destroyed;
};

class EmptyReader : public msg_get {
public:
    // Has no holder and no member; get always returns null, a reader that has no value to offer.
    EmptyReader() : msg_get(nullptr, nullptr) {}
    void *get() override { return nullptr; }
};

// The adapters take members of callable, so each member function is cast to that type once here.
auto numberGet = static_cast<int (callable::*)()>(&Number::Value);
auto numberSet = static_cast<void (callable::*)(int)>(&Number::SetValue);
auto textGet = static_cast<void (callable::*)(char *)>(&Text::GetText);
auto textSet = static_cast<void (callable::*)(char *)>(&Text::SetText);

// Records go in the order gadget, reader, reader converter, writer, writer converter. A number
// reader needs no converter; setconv, when given, converts incoming values before the writer sees
// them.
void addNumber(message &link, Number &g, bool reader = true, bool writer = true, msg_conv *setconv = nullptr)
{
    link.Add(g, reader ? new msgget_int(&g, numberGet) : nullptr, nullptr,
             writer ? new msgset_int(&g, numberSet) : nullptr, setconv);
}

// A text gadget that shares a number: read through char2int, written
// through int2char.
void addText(message &link, Text &g)
{
    // The text is read into a 40-character buffer and turned into a number, and a number on its
    // way in is formatted as text.
    link.Add(&g, new msgget_char(&g, textGet, 40), new msgconv_char2int, new msgset_char(&g, textSet),
             new msgconv_int2char);
}

// The gadget's private part records the link it belongs to; this is null when there is none.
message *linkOf(gadget &g) { return pgadget::of(&g)->valueLink(); }

class ValueLink : public ::testing::Test {
protected:
    // The write log is global, so each test starts it empty.
    void SetUp() override { written.clear(); }
};

/* ---- converters and adapters ---- */

TEST(ValueLinkConverters, IntToTextFormatsTheNumberInDecimal)
{
    struct Case {
        int value;
        const char *text;
    } cases[] = {{42, "42"}, {0, "0"}, {-7, "-7"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    msgconv_int2char conv;
    for (const Case &c : cases) {
        int v = c.value;
        // The result is a char * holding the decimal text; INT_MIN shows that the full range is
        // formatted.
        EXPECT_STREQ(static_cast<char *>(conv.conv(&v)), c.text) << c.value;
    }
    // A null value converts to null.
    EXPECT_EQ(conv.conv(nullptr), nullptr);
}

// Every char2int converter shares one result, so a text without a number
// yields whatever any converter read last.
TEST(ValueLinkConverters, TextToIntReadsALeadingNumberElseKeepsTheSharedPreviousOne)
{
    struct Case {
        const char *text;
        int value;
    } cases[] = {
        {"17", 17},          {"abc", 17},      {"", 17},
        {"  -5 apples", -5}, {"+3", 3},        {"x9", 3},
        {"99999999999", INT_MAX},              {"-99999999999", INT_MIN},
    };
    msgconv_char2int first, second;
    int n = 0;
    for (const Case &c : cases) {
        // Even cases go to first and odd cases to second. "abc", read by second, yields the 17
        // that first read; "x9" yields the 3 that first read from "+3". The overflow cases show
        // that out-of-range numbers clamp to INT_MAX and INT_MIN.
        msgconv_char2int &conv = (n++ % 2) ? second : first;
        void *result = conv.conv(const_cast<char *>(c.text));
        ASSERT_NE(result, nullptr) << c.text;
        EXPECT_EQ(*static_cast<int *>(result), c.value) << c.text;
    }
    EXPECT_EQ(first.conv(nullptr), nullptr);
}

TEST(ValueLinkAdapters, UnsignedMembersConvertToAndFromTheIntValue)
{
    struct Holder : callable {
        unsigned Get() { return value; }
        void Set(unsigned v) { value = v; }
        unsigned value = 4000000000u;
    } h;
    msgget_int get(&h, static_cast<unsigned (callable::*)()>(&Holder::Get));
    // The unsigned 4000000000 comes back as the int with the same bits.
    EXPECT_EQ(*static_cast<int *>(get.get()), static_cast<int>(4000000000u));

    msgset_int set(&h, static_cast<void (callable::*)(unsigned)>(&Holder::Set));
    int minusOne = -1;
    // -1 is written as the unsigned 0xffffffff.
    set.set(&minusOne);
    EXPECT_EQ(h.value, 0xffffffffu);
    // A null value leaves the member untouched.
    set.set(nullptr);
    EXPECT_EQ(h.value, 0xffffffffu);
}

TEST(ValueLinkAdapters, TextReaderHandsTheMemberALengthPlusOneBuffer)
{
    struct Case {
        int len;
        const char *text;
        const char *read;
    } cases[] = {{5, "hello", "hello"}, {3, "ab", "ab"}, {0, "", ""}, {-3, "", ""}};
    for (const Case &c : cases) {
        // A negative length is given to the holder as 0. The holder writes at most len characters,
        // so its output fits the reader's len + 1 buffer.
        Text holder("t", c.len < 0 ? 0 : c.len);
        holder.text = c.text;
        msgget_char get(&holder, textGet, c.len);
        EXPECT_STREQ(static_cast<char *>(get.get()), c.read) << c.len;
    }
}

TEST(ValueLinkAdapters, TextReaderWhoseMemberWritesNothingGivesAnEmptyText)
{
    struct Quiet : callable {
        void Get(char *buffer) { if (speak) snprintf(buffer, 6, "%s", "hello"); }
        bool speak = true;
    } q;
    // Quiet writes 5 characters and the NUL, which fits a length-5 reader exactly.
    msgget_char get(&q, static_cast<void (callable::*)(char *)>(&Quiet::Get), 5);
    EXPECT_STREQ(static_cast<char *>(get.get()), "hello");
    q.speak = false;
    // The buffer is emptied before each call, so the earlier "hello" does not survive a call that
    // writes nothing.
    EXPECT_STREQ(static_cast<char *>(get.get()), "");
}

/* ---- propagation ---- */

TEST_F(ValueLink, NumberAndTextGadgetsShareTheValueBothWays)
{
    Number a("a");
    Text b("b");
    message link;
    addNumber(link, a);
    addText(link, b);
    EXPECT_EQ(linkOf(a), &link);
    EXPECT_EQ(linkOf(b), &link);

    a.value = 42;
    link.Msg(&a, 1);
    // a's 42 reaches b through int2char.
    EXPECT_EQ(b.text, "42");
    // Only b is written: the gadget that started the message is not written back.
    EXPECT_EQ(writeLog(), "b");

    b.text = "17";
    link.Msg(&b, 2);
    // b's text is read through char2int and written to a as 17.
    EXPECT_EQ(a.value, 17);
    EXPECT_EQ(writeLog(), "a");
}

TEST_F(ValueLink, TextWithoutANumberPropagatesThePreviouslyConvertedNumber)
{
    Number a("a");
    Text b("b");
    message link;
    addNumber(link, a);
    addText(link, b);

    b.text = "17";
    link.Msg(&b, 2);
    a.value = 5;
    b.text = "abc";
    link.Msg(&b, 2);
    // "abc" holds no number, so char2int yields the 17 it converted before, not a's current 5.
    EXPECT_EQ(a.value, 17);
}

// Records: a (reader and writer), r (reader only), w (writer only),
// n (neither); u is in no link.
TEST_F(ValueLink, OnlyReadersStartAndOnlyWritersReceiveInListOrder)
{
    Number a("a"), r("r"), w("w"), n("n"), u("u");
    message link;
    addNumber(link, w, false, true);
    addNumber(link, a);
    addNumber(link, r, true, false);
    addNumber(link, n, false, false);
    a.value = 1;
    r.value = 2;

    struct Case {
        Number *source;
        const char *written;
    } cases[] = {{&a, "w"}, {&r, "w a"}, {&w, ""}, {&n, ""}, {&u, ""}};
    for (const Case &c : cases) {
        link.Msg(c.source, 1);
        EXPECT_EQ(writeLog(), c.written) << "from " << c.source->label;
    }
    // The last propagation, from r, left both writers at 2.
    EXPECT_EQ(w.value, 2);
    EXPECT_EQ(a.value, 2);
}

TEST_F(ValueLink, ReaderWithoutAValueStopsThePropagation)
{
    Number a("a"), b("b");
    message link;
    link.Add(a, new EmptyReader, nullptr, nullptr, nullptr);
    addNumber(link, b);
    // The reader returns null, so nothing is written; a null Set is likewise ignored.
    link.Msg(&a, 1);
    link.Set(static_cast<void *>(nullptr));
    EXPECT_EQ(writeLog(), "");
}

/* ---- the application's side ---- */

TEST_F(ValueLink, SetWritesEveryWriterThroughItsConverter)
{
    Number a("a");
    Text b("b");
    message numbers;
    addNumber(numbers, a);
    addText(numbers, b);
    // The int Set writes a directly and b through int2char, in list order.
    numbers.Set(5);
    EXPECT_EQ(a.value, 5);
    EXPECT_EQ(b.text, "5");
    EXPECT_EQ(writeLog(), "a b");

    // A text link: plain text writers and a number written through char2int.
    Text c("c");
    Number d("d");
    message texts;
    // A text writer with no converter takes the text as it is.
    texts.Add(c, nullptr, nullptr, new msgset_char(&c, textSet), nullptr);
    // This number writer has char2int as its writer converter, so the text "23" arrives as 23.
    addNumber(texts, d, true, true, new msgconv_char2int);
    texts.Set("23");
    EXPECT_EQ(c.text, "23");
    EXPECT_EQ(d.value, 23);
}

TEST_F(ValueLink, GetReadsTheFirstRecordWithAReaderThroughItsConverter)
{
    message link;
    // An empty link has nothing to read.
    EXPECT_EQ(link.Get(), nullptr);

    Number writerOnly("w");
    addNumber(link, writerOnly, false, true);
    // A record with only a writer is skipped by Get.
    EXPECT_EQ(link.Get(), nullptr);

    Text t("t");
    Number later("later");
    t.text = "31";
    later.value = 99;
    addText(link, t);
    addNumber(link, later);
    // t is the first record with a reader, so Get returns its "31" through char2int; later's 99 is
    // never read.
    void *value = link.Get();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*static_cast<int *>(value), 31);
}

/* ---- removal and deletion ---- */

TEST_F(ValueLink, RemovedGadgetNeitherStartsNorReceivesAndLosesItsAdapters)
{
    Number a("a"), b("b"), c("c");
    int destroyed = 0;
    {
        message link;
        addNumber(link, a);
        addNumber(link, b, true, true, new CountedConv(&destroyed));
        addNumber(link, c, true, true, new CountedConv(&destroyed));
        a.value = 1;
        b.value = 2;

        // Remove clears b's recorded link and deletes its converter at once: destroyed becomes 1.
        link.Remove(b);
        EXPECT_EQ(linkOf(b), nullptr);
        EXPECT_EQ(linkOf(a), &link);
        EXPECT_EQ(destroyed, 1);

        // A removed gadget starts nothing, and it is not written when a starts a message or when
        // Set runs.
        link.Msg(&b, 1);
        EXPECT_EQ(writeLog(), "");
        link.Msg(&a, 1);
        EXPECT_EQ(writeLog(), "c");
        link.Set(3);
        EXPECT_EQ(writeLog(), "a c");
        EXPECT_EQ(b.value, 2);

        Number stranger("stranger");
        // Removing a gadget that is not in the link changes nothing.
        link.Remove(&stranger);
        link.Set(4);
        EXPECT_EQ(writeLog(), "a c");
    }
    // Destroying the link deletes c's converter, which makes the count 2.
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ValueLink, DeletedLinkClearsOnlyTheGadgetsThatStillUseIt)
{
    Number a("a"), b("b");
    message second;
    {
        message first;
        addNumber(first, a);
        addNumber(first, b);
        addNumber(second, b);
        first.Remove(b);
        // Once b has left first, the link recorded for it is second.
        EXPECT_EQ(linkOf(b), &second);
    }
    // first's destruction clears a's link but leaves b's pointing at second.
    EXPECT_EQ(linkOf(a), nullptr);
    EXPECT_EQ(linkOf(b), &second);
}

// Under the sanitiser a record left behind is a use after free; without it,
// the counts show that nothing was written through it.
TEST_F(ValueLink, DeletedGadgetLeavesEveryLinkItWasIn)
{
    Number a("a");
    int destroyed = 0;
    message first, second;
    addNumber(first, a);
    auto b = std::make_unique<Number>("b");
    addNumber(first, *b, true, true, new CountedConv(&destroyed));
    addNumber(second, *b, true, true, new CountedConv(&destroyed));
    // Deleting b removes its record from both links and deletes both converters.
    b.reset();
    EXPECT_EQ(destroyed, 2);

    a.value = 8;
    first.Msg(&a, 1);
    first.Set(9);
    second.Set(10);
    // first.Msg from a writes nothing now that b is gone. first.Set writes only a, and second.Set
    // writes no one.
    EXPECT_EQ(writeLog(), "a");
    // With b gone, second has no reader left, so Get returns null.
    EXPECT_EQ(second.Get(), nullptr);
}

TEST_F(ValueLink, ReleasingTheWindowKeepsTheGadgetLinked)
{
    Number a("a"), b("b");
    message link;
    addNumber(link, a);
    addNumber(link, b);
    // Free releases only the window; the gadget stays in the link and still sends its value.
    a.Free();
    a.value = 6;
    link.Msg(&a, 1);
    EXPECT_EQ(b.value, 6);
    EXPECT_EQ(linkOf(a), &link);
}

}  // namespace
