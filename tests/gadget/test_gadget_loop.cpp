/* The loop: the three entry modes, ticks, and descriptor watches on pipes;
 * and a value link driven by a real selection. */
#include "gadget_fixture.h"

#include "message.h"
#include "win_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void put(const char *text) { EXPECT_GT(write(fds[1], text, strlen(text)), 0); }
    void closeRead()
    {
        if (fds[0] >= 0)
            close(fds[0]);
        fds[0] = -1;
    }
    void closeWrite()
    {
        if (fds[1] >= 0)
            close(fds[1]);
        fds[1] = -1;
    }
    int in() const { return fds[0]; }
    int out() const { return fds[1]; }

private:
    int fds[2] = {-1, -1};
};

class Reader : public callable {
public:
    void readable(int fd)
    {
        char buffer[64];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
        calls++;
        if (removeSelf)
            gadget::RemoveFD(fd);
    }
    void writable(int) { writes++; }
    std::string got;
    int calls = 0, writes = 0;
    bool removeSelf = false;
};

using handler = void (callable::*)(int);

// A gadget ticked in every pass of the loop, counting its ticks.
class TickCounter : public Probe {
public:
    TickCounter() : Probe("counter") { Mode(GM_TICKALWAYS); }
    int GActivate(XEvent *ev, int type) override
    {
        if (type == GT_TICK)
            ticks++;
        return gadget::GActivate(ev, type);
    }
    int ticks = 0;
};

}  // namespace

TEST_F(GadgetTest, TickReturnsAfterExactlyOneTickAndUpdateNeverWaitsForOne)
{
    std::unique_ptr<TickCounter> counter(place(new TickCounter));
    kt_test::drain();
    for (int i = 0; i < 3; i++) {
        int before = counter->ticks;
        EXPECT_EQ(gadget::TickEvent(nullptr), -1);
        EXPECT_EQ(counter->ticks, before + 1);
    }
    // Right after a tick none is due, and an update returns without one.  A
    // loaded machine may let the next fall due in between: then it ticks, and
    // the pair is tried again.  An update that waited would tick every time.
    EXPECT_TRUE(kt_test::waitUntil([&] {
        gadget::TickEvent(nullptr);
        int before = counter->ticks;
        EXPECT_EQ(gadget::UpdateEvent(nullptr), -1);
        return counter->ticks == before;
    }));
}

TEST(Loop, ReadWatchesAreCalledWhileTheyAreReadable)
{
    Pipe p;
    Reader r;
    gadget::AddReadFD(p.in(), &r, static_cast<handler>(&Reader::readable));
    gadget::UpdateEvent(nullptr);
    EXPECT_EQ(r.calls, 0);
    p.put("abc");
    kt_test::waitUntil([&] {
        gadget::TickEvent(nullptr);
        return r.got == "abc";
    });
    EXPECT_EQ(r.got, "abc");
    int calls = r.calls;
    gadget::RemoveFD(p.in());
    p.put("def");
    gadget::TickEvent(nullptr);
    gadget::TickEvent(nullptr);
    EXPECT_EQ(r.calls, calls) << "removed watches are not served";
}

TEST(Loop, AWatchThatRemovesItselfIsNotCalledAgainButOthersAre)
{
    Pipe a, b;
    Reader first, second;
    first.removeSelf = true;
    gadget::AddReadFD(a.in(), &first, static_cast<handler>(&Reader::readable));
    gadget::AddReadFD(b.in(), &second, static_cast<handler>(&Reader::readable));
    a.put("1");
    b.put("2");
    kt_test::waitUntil([&] {
        gadget::TickEvent(nullptr);
        return second.calls > 0;
    });
    a.put("3");
    gadget::TickEvent(nullptr);
    gadget::TickEvent(nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.got, "2");
    gadget::RemoveFD(b.in());
}

TEST(Loop, OneRemoveEndsReadAndWriteWatchesAndTheDataFormWorks)
{
    Pipe p;
    Reader r;
    gadget::AddWriteFD(p.out(), &r, static_cast<handler>(&Reader::writable));
    static int oldCalls = 0;
    static void *oldData = nullptr;
    kt_test::StderrCapture quiet;
    gadget::AddWriteFD(p.out(), &r, reinterpret_cast<void (*)(void *, int)>(+[](void *data, int) {
                           oldCalls++;
                           oldData = data;
                       }));
    gadget::UpdateEvent(nullptr);
    EXPECT_EQ(r.writes, 1);
    EXPECT_EQ(oldCalls, 1);
    EXPECT_EQ(oldData, &r);
    gadget::RemoveFD(p.out());
    gadget::UpdateEvent(nullptr);
    EXPECT_EQ(r.writes, 1);
    EXPECT_EQ(oldCalls, 1);
}

TEST(Loop, AClosedWatchedDescriptorIsReportedAndDropped)
{
    Pipe p;
    Reader r;
    gadget::AddReadFD(p.in(), &r, static_cast<handler>(&Reader::readable));
    p.closeRead();
    kt_test::StderrCapture capture;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(gadget::TickEvent(nullptr), -1);
    // Reported once: a watch kept would fail every select() again.
    std::string text = capture.text();
    size_t at = text.find("was closed while watched");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.find("was closed while watched", at + 1), std::string::npos) << text;
    EXPECT_EQ(r.calls, 0);
}

TEST(Loop, DescriptorsSelectCannotWatchAreRefused)
{
    Reader r;
    kt_test::StderrCapture capture;
    gadget::AddReadFD(-1, &r, static_cast<handler>(&Reader::readable));
    gadget::AddReadFD(FD_SETSIZE, &r, static_cast<handler>(&Reader::readable));
    EXPECT_EQ(gadget::UpdateEvent(nullptr), -1);
    std::string text = capture.text();
    EXPECT_NE(text.find("outside the range"), std::string::npos);
}

namespace {

// A gadget holding a number or a text that reports selections with
// GR_NOTIFY so that its value link passes the value on.
class Holder : public Probe {
public:
    explicit Holder(const char *name) : Probe(name) { Mode(GM_BUTTON1); }
    int GSelected(XEvent *, int, int in) override { return in ? GR_SELECTED | GR_NOTIFY : 0; }
    int number() { return value; }
    void number(int v) { value = v; }
    void text(char *buffer) { snprintf(buffer, 11, "%s", words.c_str()); }
    void setText(char *t) { words = t; }
    int value = 0;
    std::string words;
};

}  // namespace

TEST_F(GadgetTest, ASelectionPassesTheValueThroughTheLink)
{
    std::unique_ptr<Holder> number(place(new Holder("number"), 10, 20));
    std::unique_ptr<Holder> text(place(new Holder("text"), 150, 20));
    message link;
    link.Add(number.get(), new msgget_int(number.get(), static_cast<int (callable::*)()>(&Holder::number)), nullptr,
             new msgset_int(number.get(), static_cast<void (callable::*)(int)>(&Holder::number)), nullptr);
    link.Add(text.get(),
             new msgget_char(text.get(), static_cast<void (callable::*)(char *)>(&Holder::text), 10),
             new msgconv_char2int,
             new msgset_char(text.get(), static_cast<void (callable::*)(char *)>(&Holder::setText)),
             new msgconv_int2char);

    auto clickOn = [&](gadget *g) {
        int x, y;
        GetPositionOnRoot(d, g->gg_win(), x, y);
        kt_test::movePointer(d, x + 5, y + 5);
        kt_test::click(d, 1);
        kt_test::serve();
    };
    number->value = 42;
    clickOn(number.get());
    EXPECT_EQ(text->words, "42");
    text->words = "17";
    clickOn(text.get());
    EXPECT_EQ(number->value, 17);
}
