/* The PRIMARY selection against real clients: text offered with ClipTo as
 * xclip and xsel read it, in one property or in pieces, text they offer
 * arriving in 32768-byte chunks, in one property or in pieces, UTF-8
 * turned into Latin-1, ownership lost to them and between two gadgets; and
 * what a hostile or careless client can send: answers of other types,
 * answers that keep growing while they are read, owners that fall silent,
 * requests without a property or from vanished windows, answers nobody
 * asked for. */
#include "gadget_fixture.h"
#include "loop_sleeps.h"

#include "gadget/gadget_p.h"
#include "gadget/selection_internal.h"
#include "selection_owner.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace {

// Records what the selection brings: losses of ownership and text chunks.
class Paster : public Probe {
public:
    explicit Paster(const char *name = "paster") : Probe(name) { Mode(GM_SELECTION); }
    int GClipHandler(int kind, char *data, int len) override
    {
        if (kind == 1)
            losses++;
        if (kind == 2) {
            chunks.push_back(len);
            text.append(data, static_cast<size_t>(len));
            if (kt_internal::selectionChunk().last)
                ends++;
        }
        return gadget::GClipHandler(kind, data, len);
    }
    void forget()
    {
        chunks.clear();
        text.clear();
        ends = 0;
    }
    int losses = 0;
    std::vector<int> chunks;
    std::string text;
    int ends = 0;           // chunks handed on as the end of their read
};

// An xclip or xsel run: the given input on its standard input, its standard
// output collected.  A run that outlives its test is ended.
class Tool {
public:
    Tool(const std::vector<std::string> &args, const std::string &input = "")
    {
        int in[2], out[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            for (int fd = 3; fd < 256; fd++)
                close(fd);
            std::vector<char *> argv;
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        output_fd = out[0];
        fcntl(output_fd, F_SETFL, O_NONBLOCK);
        for (size_t done = 0; done < input.size();) {
            ssize_t n = write(in[1], input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(in[1]);
    }
    ~Tool()
    {
        if (pid > 0 && !finished()) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        close(output_fd);
    }
    // Collects what it printed so far; true once it has ended.
    bool finished()
    {
        bool ended = pid > 0 && waitpid(pid, &status, WNOHANG) == pid;
        // Read after the check: what the tool wrote just before it ended is
        // in the pipe by then.
        char buffer[65536];
        ssize_t n;
        while ((n = read(output_fd, buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<size_t>(n));
        if (ended)
            pid = -1;
        return pid < 0;
    }
    std::string output;
    int status = -1;

private:
    pid_t pid = -1;
    int output_fd = -1;
};

// Another client on its own connection: it owns PRIMARY and answers each
// request as the test says, or sends what it likes.
class OtherClient {
public:
    OtherClient()
        : d(kt_test::openDisplay()),
          w(XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0))
    {
    }
    ~OtherClient()
    {
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    }
    Atom atom(const char *name) { return XInternAtom(d, name, False); }
    void own()
    {
        XSetSelectionOwner(d, XA_PRIMARY, w, CurrentTime);
        XSync(d, False);
    }
    // Answers the requests that arrived; the answer fills in the reply.
    void serve(const std::function<void(const XSelectionRequestEvent &, XSelectionEvent &)> &answer)
    {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type != SelectionRequest)
                continue;
            XEvent reply = replyTo(ev.xselectionrequest);
            answer(ev.xselectionrequest, reply.xselection);
            XSendEvent(d, reply.xselection.requestor, False, 0, &reply);
            XSync(d, False);
            served++;
        }
    }
    // Waits for the next SelectionNotify to this client's window.
    bool answer(XSelectionEvent &out)
    {
        XEvent ev;
        if (!XCheckTypedWindowEvent(d, w, SelectionNotify, &ev))
            return false;
        out = ev.xselection;
        return true;
    }
    std::string property(Window on, Atom name)
    {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char *data = nullptr;
        std::string text;
        if (XGetWindowProperty(d, on, name, 0, 1 << 20, False, AnyPropertyType, &type, &format, &items, &after,
                               &data) == Success &&
            data) {
            text.assign(reinterpret_cast<char *>(data), items);
            XFree(data);
        }
        return text;
    }

    Display *d;
    Window w;
    int served = 0;
};

std::string pattern(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; i++)
        s += static_cast<char>('a' + i % 26);
    return s;
}

class ClipTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        paster = place(new Paster);
    }
    void TearDown() override
    {
        delete paster;
        GadgetTest::TearDown();
    }

    // Runs the loop a tick at a time, which reads long answers without a
    // pause, until the condition holds (or the long wait passed).
    bool readUntil(const std::function<bool()> &condition)
    {
        return kt_test::waitUntil(
            [&] {
                gadget::TickEvent(nullptr);
                return condition();
            },
            kt_test::kLongWaitMs);
    }
    // Everything the other client sent has reached the loop and was handled.
    void settle(OtherClient &other)
    {
        XSync(other.d, False);
        kt_test::serve();
    }
    // Offers the text; synced, so that other clients see the new owner.
    void offer(const std::string &text)
    {
        paster->ClipTo(text.c_str(), static_cast<int>(text.size()));
        XSync(d, False);
    }
    Window owner() { return XGetSelectionOwner(d, XA_PRIMARY); }
    bool propertyOnPaster()
    {
        Atom type = None;
        int format;
        unsigned long items, after;
        unsigned char *data = nullptr;
        XGetWindowProperty(d, paster->gg_win(), pgadget::of(paster)->clipAtom(), 0, 1, False, AnyPropertyType, &type,
                           &format, &items, &after, &data);
        if (data)
            XFree(data);
        return type != None;
    }

    Paster *paster = nullptr;
};

/* ---- with the real tools ---- */

// Latin-1 text: each letter of `unit` over and over, up to n bytes.
std::string repeated(const std::string &unit, size_t n)
{
    std::string s;
    s.reserve(n);
    while (s.size() < n)
        s += unit[s.size() % unit.size()];
    return s;
}

TEST_F(ClipTest, OfferedTextIsWhatOtherClientsPrint)
{
    const std::vector<std::string> xclipOwnChoice = {"xclip", "-o", "-selection", "primary"};
    const std::vector<std::string> xclipString = {"xclip", "-o", "-selection", "primary", "-target", "STRING"};
    const std::vector<std::string> xsel = {"xsel", "-o", "-p"};
    // Larger than one property change of the server's plain request size.
    const size_t large = 5190000;
    struct Case {
        const char *what;
        std::vector<std::string> reader;
        std::string offered;
        std::string printed;    // empty: the offered text
    };
    const Case cases[] = {
        {"xclip, its own choice of target: UTF-8", xclipOwnChoice, "caf\xe9 \xff", "caf\xc3\xa9 \xc3\xbf"},
        {"xclip asking for STRING", xclipString, "caf\xe9 \xff", ""},
        {"xclip asking for TARGETS", {"xclip", "-o", "-selection", "primary", "-target", "TARGETS"}, "text",
         "TARGETS\nSTRING\nUTF8_STRING\n"},
        {"xclip, 100,000 bytes", xclipString, pattern(100000), ""},
        {"xsel, 100,000 bytes", xsel, pattern(100000), ""},
        {"xclip, 5.19 MB in pieces", xclipString, pattern(large), ""},
        {"xsel, 5.19 MB in pieces", xsel, pattern(large), ""},
        {"xclip, UTF-8 in pieces", xclipOwnChoice, repeated("\xe9", 300000), repeated("\xc3\xa9", 600000)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        offer(c.offered);
        EXPECT_EQ(owner(), paster->gg_win());
        Tool reader(c.reader);
        ASSERT_TRUE(kt_test::serveUntil([&] { return reader.finished(); }, kt_test::kLongWaitMs));
        const std::string &printed = c.printed.empty() ? c.offered : c.printed;
        EXPECT_EQ(reader.output.size(), printed.size());
        EXPECT_TRUE(reader.output == printed);
    }
}

TEST_F(ClipTest, TextOfferedByOtherClientsArrivesInChunksAndTheLossIsReported)
{
    const std::vector<int> inChunks = {32768, 32768, 32768, 1696};
    const std::vector<std::string> xclipOwnChoice = {"xclip", "-i", "-selection", "primary", "-quiet"};
    // xsel sends more than 4000 bytes in pieces.
    const std::vector<std::string> xsel = {"xsel", "-i", "-p", "-n"};
    struct Case {
        const char *what;
        std::vector<std::string> writer;
        std::string offered;
        std::string delivered;  // empty: the offered text
        std::vector<int> chunks;
    };
    const Case cases[] = {
        {"xclip, its own choice of type", xclipOwnChoice, pattern(100000), "", inChunks},
        {"xclip offering STRING", {"xclip", "-i", "-selection", "primary", "-target", "STRING", "-quiet"},
         pattern(100000), "", inChunks},
        {"xclip, UTF-8 beyond Latin-1", xclipOwnChoice, "caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 ", {5}},
        {"xsel, text that fits one request", xsel, pattern(4000), "", {4000}},
        {"xsel, one byte more: in pieces", xsel, pattern(4001), "", {4001}},
        {"xsel, 100,000 bytes in pieces", xsel, pattern(100000), "", inChunks},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        offer("mine");
        paster->losses = 0;
        paster->forget();

        Tool writer(c.writer, c.offered);
        ASSERT_TRUE(kt_test::serveUntil([&] { return owner() != paster->gg_win() && owner() != None; }));
        ASSERT_TRUE(kt_test::serveUntil([&] { return paster->losses > 0; }));
        EXPECT_EQ(paster->losses, 1);

        kt_test::StderrCapture err;
        paster->ClipRequest();
        kt_test::Served read = kt_test::serveUntil([&] { return paster->ends > 0; });
        std::string warning = err.text();
        ASSERT_TRUE(read);
        EXPECT_EQ(paster->chunks, c.chunks);
        EXPECT_EQ(paster->ends, 1);
        EXPECT_TRUE(paster->text == (c.delivered.empty() ? c.offered : c.delivered));
        EXPECT_EQ(warning, "");
        EXPECT_FALSE(propertyOnPaster());
    }
}

/* ---- between gadgets of the program ---- */

TEST_F(ClipTest, TakingTheSelectionTellsTheOtherGadgetAtOnceAndGivingItUpLeavesNoOwner)
{
    Paster *second = place(new Paster("second"), 100, 20);
    std::unique_ptr<Paster> keep(second);
    OtherClient other;

    paster->ClipTo("first", 5);
    second->ClipTo("second", 6);
    ASSERT_TRUE(kt_test::serveUntil([&] { return paster->losses > 0; }));
    EXPECT_EQ(paster->losses, 1);
    EXPECT_EQ(second->losses, 0);
    EXPECT_EQ(XGetSelectionOwner(other.d, XA_PRIMARY), second->gg_win());

    second->ClipTo(nullptr, 0);
    XSync(d, False);
    EXPECT_EQ(XGetSelectionOwner(other.d, XA_PRIMARY), static_cast<Window>(None));
    ASSERT_TRUE(kt_test::serveUntil([&] { return second->losses > 0; }));
    EXPECT_EQ(paster->losses, 1);

    // A gadget without the selection mode takes no part.
    Probe plain("plain");
    place(&plain, 200, 20);
    plain.ClipTo("plain", 5);
    EXPECT_EQ(XGetSelectionOwner(other.d, XA_PRIMARY), static_cast<Window>(None));
}

/* ---- answers of other clients ---- */

TEST_F(ClipTest, OnlyEightBitTextIsTakenFromAnAnswerAndNothingHangs)
{
    struct Case {
        const char *what;
        const char *type;       // property type; null: the owner refuses
        int format;
        std::string data;
        const char *target;     // target named in the answer; null: the requested one
        std::string delivered;
        const char *warning;
    };
    const std::string big = pattern(40000);
    const std::string a32767(32767, 'a');
    const Case cases[] = {
        {"STRING", "STRING", 8, big, nullptr, big, ""},
        {"UTF8_STRING for STRING: Latin-1", "UTF8_STRING", 8, "caf\xc3\xa9 \xe2\x82\xac", nullptr, "caf\xe9 ", ""},
        {"UTF-8 at the edges of Latin-1", "UTF8_STRING", 8, "\xc2\x80\xc3\xbf\xc4\x80\xf0\x9f\x98\x80!", nullptr,
         "\x80\xff!", ""},
        {"bytes that are no UTF-8",
         "UTF8_STRING",
         8,
         "a\xff\xc3(b"           // no lead byte; a character broken off
         "\xed\xa0\x80" "c"     // a surrogate
         "\xc0\xaf" "d"          // an overlong form
         "\xf4\x90\x80\x80" "e" // beyond U+10FFFF
         "\xc3",                 // begun at the end
         nullptr,
         "a(bcde",
         ""},
        {"UTF-8 split between two chunks", "UTF8_STRING", 8, a32767 + "\xc3\xa9", nullptr, a32767 + "\xe9", ""},
        {"another target named", "STRING", 8, "text", "TEXT", "text",
         "Do you know why another program sends TEXT\nwhile I requested STRING?\n"},
        {"an atom that does not exist", "STRING", 8, "odd", "", "odd",
         "Do you know why another program sends an unknown atom\nwhile I requested STRING?\n"},
        {"numbers", "INTEGER", 32, std::string(8, '\x01'), nullptr, "", ""},
        {"16-bit text", "STRING", 16, "abcd", nullptr, "", ""},
        {"a refusal", nullptr, 8, "", nullptr, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        paster->text.clear();
        paster->chunks.clear();
        OtherClient other;
        other.own();
        kt_test::StderrCapture err;
        paster->ClipRequest();
        ASSERT_TRUE(kt_test::serveUntil([&] {
            other.serve([&](const XSelectionRequestEvent &request, XSelectionEvent &reply) {
                EXPECT_EQ(request.target, XA_STRING);
                if (!c.type) {
                    reply.property = None;
                    return;
                }
                // Xlib takes 32-bit items from an array of long.
                std::vector<long> longs(c.data.size() / 4, 0x40000);
                const unsigned char *bytes = c.format == 32 ? reinterpret_cast<const unsigned char *>(longs.data())
                                                            : reinterpret_cast<const unsigned char *>(c.data.data());
                int units = static_cast<int>(c.data.size()) / (c.format / 8);
                XChangeProperty(other.d, request.requestor, request.property, other.atom(c.type), c.format,
                                PropModeReplace, bytes, units);
                if (c.target)
                    reply.target = *c.target ? other.atom(c.target) : static_cast<Atom>(0x7ffffff0);
            });
            return other.served > 0;
        }));
        settle(other);
        EXPECT_EQ(err.text(), c.warning);
        EXPECT_TRUE(paster->text == c.delivered);
        EXPECT_FALSE(propertyOnPaster());
    }
}

/* ---- answers in pieces ---- */

namespace {

constexpr size_t kMegabyte = 1024 * 1024;
// The time bounds of a read whose other bound is under test: ones that
// never run out first, however slowly a loaded machine reads.
constexpr int kNoTimeBound = std::numeric_limits<int>::max();
const Stream kLetters = {"STRING", "abcdefghijklmnopqrstuvwxyz"};
// Two characters in three bytes of UTF-8, and the same in Latin-1.
const Stream kAccents = {"UTF8_STRING", "a\xc3\xa9"};
const Stream kAccentsInLatin1 = {"STRING", "a\xe9"};

}  // namespace

namespace {

// An owner that sends its answer in the given pieces, each when the
// requestor deleted the one before, and then the empty piece that ends
// it; with `silentAfter` pieces sent it falls silent.
class PieceOwner : public OtherClient {
public:
    PieceOwner(const char *type, std::vector<std::string> pieces,
               size_t silentAfter = std::numeric_limits<size_t>::max())
        : type(atom(type)), pieces(std::move(pieces)), silentAfter(silentAfter)
    {
        own();
    }
    // Serves what arrived: the request, and the deletions that ask for
    // the next piece.
    void serve()
    {
        XSync(d, False);
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == SelectionRequest && !started) {
                request = ev.xselectionrequest;
                announce();
            } else if (ev.type == PropertyNotify && started && ev.xproperty.window == request.requestor &&
                       ev.xproperty.atom == request.property && ev.xproperty.state == PropertyDelete) {
                if (sent < silentAfter && sent <= pieces.size())
                    send(sent < pieces.size() ? pieces[sent] : std::string());
            }
        }
    }
    size_t sent = 0;        // pieces, the empty one included

private:
    void announce()
    {
        started = true;
        XSelectInput(d, request.requestor, PropertyChangeMask);
        long size = 0;
        for (const std::string &p : pieces)
            size += static_cast<long>(p.size());
        XChangeProperty(d, request.requestor, request.property, atom("INCR"), 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&size), 1);
        XEvent reply = replyTo(request);
        XSendEvent(d, request.requestor, False, 0, &reply);
        XSync(d, False);
    }
    void send(const std::string &piece)
    {
        XChangeProperty(d, request.requestor, request.property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(piece.data()), static_cast<int>(piece.size()));
        XSync(d, False);
        sent++;
    }

    Atom type;
    std::vector<std::string> pieces;
    size_t silentAfter;
    bool started = false;
    XSelectionRequestEvent request{};
};

// The clock of the time bounds in the tests that move it themselves.
std::chrono::steady_clock::time_point fakeNow;
std::chrono::steady_clock::time_point fakeClock() { return fakeNow; }

// Reads and sendings timed by that clock, each wait bounded by `ms`, while
// it lives; then the steady clock and the default bounds again, however
// the test ended.
struct FakeReadTime {
    explicit FakeReadTime(int ms)
    {
        kt_internal::selectionReadClock(fakeClock);
        kt_internal::selectionReadLimits(0, ms);
    }
    ~FakeReadTime()
    {
        kt_internal::selectionReadClock(nullptr);
        kt_internal::selectionReadLimits(0, -1);
    }
};

}  // namespace

// Pieces are handed on as the chunks of a direct answer would be, with
// UTF-8 characters that a piece splits made whole; the read ends with the
// empty piece and clears it away, and a read cut at its size clears away
// what the owner still sends.
TEST_F(ClipTest, AnAnswerInPiecesArrivesAsADirectOneWould)
{
    const std::string text = pattern(100000);
    struct Case {
        const char *what;
        const char *type;
        std::vector<std::string> pieces;
        size_t bytes;           // the size a read may take; 0: the default
        std::string delivered;
        std::vector<int> chunks;
        const char *report;
    };
    const Case cases[] = {
        {"three pieces", "STRING", {text.substr(0, 40000), text.substr(40000, 40000), text.substr(80000)}, 0, text,
         {32768, 32768, 32768, 1696}, ""},
        {"a piece larger than a chunk", "STRING", {text.substr(0, 70000)}, 0, text.substr(0, 70000),
         {32768, 32768, 4464}, ""},
        {"UTF-8 split between pieces", "UTF8_STRING", {"ab\xc3", "\xa9" "cd\xe2\x82", "\xac" "e"}, 0,
         "ab\xe9" "cde", {6}, ""},
        {"nothing", "STRING", {}, 0, "", {}, ""},
        {"cut at the size", "STRING", {text.substr(0, 40000), text.substr(40000, 40000)}, 65536,
         text.substr(0, 65536), {32768, 32768},
         "The selection was cut after 65536 bytes: it is larger than one paste takes.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        paster->forget();
        kt_internal::selectionReadLimits(c.bytes, kNoTimeBound, kNoTimeBound);
        PieceOwner other(c.type, c.pieces);
        kt_test::StderrCapture err;
        paster->ClipRequest();
        const bool ended = readUntil([&] {
            other.serve();
            return other.sent == c.pieces.size() + 1 && !propertyOnPaster();
        });
        const std::string report = err.text();
        kt_internal::selectionReadLimits(0, -1);
        ASSERT_TRUE(ended);
        EXPECT_EQ(paster->chunks, c.chunks);
        EXPECT_TRUE(paster->text == c.delivered);
        EXPECT_EQ(paster->ends, c.delivered.empty() ? 0 : 1);
        EXPECT_EQ(report, c.report);
        EXPECT_FALSE(kt_internal::selectionWaiting()) << "nothing more is waited for";
    }
}

// An owner that falls silent in the middle is given up when the time of a
// read has passed since its last piece, and not before: what arrived is
// handed on, its end marked, and the property is cleared away.
TEST_F(ClipTest, AnOwnerThatFallsSilentInTheMiddleIsGivenUpInTime)
{
    const std::string text = pattern(80000);
    kt_internal::selectionReadClock(fakeClock);
    kt_internal::selectionReadLimits(0, 10000);
    PieceOwner other("STRING", {text.substr(0, 40000), text.substr(40000)}, 2);
    kt_test::StderrCapture err;
    paster->ClipRequest();
    // Both pieces taken: the owner was asked for the third.
    ASSERT_TRUE(readUntil([&] {
        other.serve();
        return other.sent == 2 && !propertyOnPaster();
    }));
    fakeNow += std::chrono::milliseconds(9999);
    for (int pass = 0; pass < 3; pass++)
        gadget::TickEvent(nullptr);
    EXPECT_EQ(paster->ends, 0) << "still waited for";
    EXPECT_EQ(paster->text.size(), 65536u) << "a chunk is kept back until the next one or the end";

    fakeNow += std::chrono::milliseconds(1);
    const bool ended = readUntil([&] { return paster->ends > 0; });
    const std::string report = err.text();
    kt_internal::selectionReadClock(nullptr);
    kt_internal::selectionReadLimits(0, -1);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(paster->text == text);
    EXPECT_EQ(paster->chunks, (std::vector<int>{32768, 32768, 14464}));
    EXPECT_EQ(report, "The selection was cut after 80000 bytes: its owner sent nothing more for 10000 ms.\n");
    EXPECT_FALSE(propertyOnPaster());
    EXPECT_FALSE(kt_internal::selectionWaiting());
}

// While an owner's next piece is waited for, the loop waiting for events
// wakes in time to give a silent owner up, though nothing needs a tick;
// then it sleeps without timeout again.
TEST_F(ClipTest, TheLoopWakesToGiveASilentOwnerUp)
{
    kt_internal::selectionReadClock(fakeClock);
    kt_internal::selectionReadLimits(0, 10000);
    PieceOwner other("STRING", {"begun"}, 1);
    paster->ClipRequest();
    ASSERT_TRUE(readUntil([&] {
        other.serve();
        return other.sent == 1 && !propertyOnPaster();
    }));
    ASSERT_FALSE(kt_internal::ticksWanted());
    bool moved = false;
    const Sleeps s = sleepsOfNextEvent(d, window->window(), [&] {
        if (!moved)
            fakeNow += std::chrono::milliseconds(10000);
        moved = true;
        return paster->ends > 0;
    });
    kt_internal::selectionReadClock(nullptr);
    kt_internal::selectionReadLimits(0, -1);
    EXPECT_TRUE(s.held) << "given up inside the wait";
    ASSERT_GE(s.timed.size(), 2u);
    EXPECT_TRUE(s.timed.front()) << "the sleep while waiting was timed";
    EXPECT_FALSE(s.timed.back()) << "once given up, the loop sleeps without timeout";
    EXPECT_TRUE(paster->text == "begun");
}

// An owner that sends its answer in pieces of one byte, each in time,
// for ever: the paste is cut once its whole time has passed since the
// answer came, what arrived is handed on with its end marked and the cut
// reported, and what the owner still sends is cleared away.
TEST_F(ClipTest, APasteOfTinyPiecesThatNeverEndsIsCutAtItsWholeTime)
{
    FakeReadTime fake(10000);
    const std::string text = pattern(200);
    std::vector<std::string> pieces;
    for (char c : text)
        pieces.emplace_back(1, c);
    PieceOwner other("STRING", pieces);
    kt_test::StderrCapture err;
    paster->ClipRequest();
    // Each piece taken, the owner lets 5 seconds pass before the next; the
    // program sees the time before the next piece comes.
    for (size_t taken = 0; paster->ends == 0 && taken < pieces.size();) {
        ASSERT_TRUE(readUntil([&] {
            if (other.sent == taken)
                other.serve();
            return other.sent > taken && !propertyOnPaster();
        }));
        taken = other.sent;
        fakeNow += std::chrono::milliseconds(5000);
        kt_internal::continueSelectionReads();
    }
    const std::string report = err.text();
    // The twelfth piece came 55 seconds after the answer, and the time was
    // up before the thirteenth.
    ASSERT_EQ(paster->ends, 1);
    EXPECT_EQ(paster->text, text.substr(0, 12));
    EXPECT_EQ(report, "The selection was cut after 12 bytes: its owner took longer than 60000 ms in all.\n");

    // The rest is cleared away until the owner has had its time.
    const size_t sent = other.sent;
    ASSERT_TRUE(readUntil([&] {
        if (other.sent <= sent + 2 && !propertyOnPaster())
            other.serve();
        return other.sent > sent + 2 && !propertyOnPaster();
    }));
    fakeNow += std::chrono::milliseconds(10000);
    ASSERT_TRUE(readUntil([&] { return !kt_internal::selectionWaiting(); }));
    EXPECT_EQ(paster->text, text.substr(0, 12)) << "nothing more delivered";
    EXPECT_FALSE(propertyOnPaster());
}

// Between two gadgets of the program a text beyond what one request of
// the server's takes goes in pieces both ways through the one window;
// afterwards the reader's window selects the events of its mode again,
// and nothing is waited for.
TEST_F(ClipTest, ALargeTextGoesInPiecesBetweenGadgetsOfTheProgram)
{
    Paster *reader = place(new Paster("reader"), 100, 20);
    std::unique_ptr<Paster> keep(reader);
    XWindowAttributes before;
    XGetWindowAttributes(d, reader->gg_win(), &before);
    const long units = XExtendedMaxRequestSize(d) ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d);
    const std::string text = repeated("caf\xe9 ", static_cast<size_t>(units) * 4 + 16);
    kt_internal::selectionReadLimits(text.size() + 32768, kNoTimeBound, kNoTimeBound);
    offer(text);
    reader->ClipRequest();
    const bool ended = readUntil([&] { return reader->ends > 0; });
    kt_internal::selectionReadLimits(0, -1);
    ASSERT_TRUE(ended);
    EXPECT_EQ(reader->text.size(), text.size());
    EXPECT_TRUE(reader->text == text);
    EXPECT_EQ(reader->chunks.size(), (text.size() + 32767) / 32768);
    XWindowAttributes after;
    XGetWindowAttributes(d, reader->gg_win(), &after);
    EXPECT_EQ(after.your_event_mask, before.your_event_mask);
    EXPECT_FALSE(kt_internal::selectionWaiting());
}

// A requestor that takes our text in pieces and then stops taking them is
// given up when the time of a read has passed since its last piece: its
// window is no longer watched, and the program serves others.
TEST_F(ClipTest, ARequestorThatStopsTakingPiecesIsGivenUp)
{
    kt_internal::selectionReadClock(fakeClock);
    kt_internal::selectionReadLimits(0, 10000);
    const std::string text = pattern(1000000);
    offer(text);
    OtherClient other;
    Atom into = other.atom("OTHER_PROPERTY");
    XConvertSelection(other.d, XA_PRIMARY, XA_STRING, into, other.w, CurrentTime);
    XSelectionEvent answer{};
    ASSERT_TRUE(readUntil([&] {
        XSync(other.d, False);
        return other.answer(answer);
    }));
    ASSERT_EQ(answer.property, into);
    // The first piece asked for and taken, then no more.
    XDeleteProperty(other.d, other.w, into);
    XSync(other.d, False);
    ASSERT_TRUE(readUntil([&] {
        Atom type = None;
        int format;
        unsigned long items = 0, left = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(other.d, other.w, into, 0, 0, False, AnyPropertyType, &type, &format, &items, &left,
                           &data);
        if (data)
            XFree(data);
        return type == XA_STRING && left > 0;
    }));
    XWindowAttributes watched;
    XGetWindowAttributes(other.d, other.w, &watched);
    EXPECT_TRUE(watched.all_event_masks & PropertyChangeMask);
    fakeNow += std::chrono::milliseconds(10000);
    ASSERT_TRUE(readUntil([&] { return !kt_internal::selectionWaiting(); }));
    kt_internal::selectionReadClock(nullptr);
    kt_internal::selectionReadLimits(0, -1);
    XWindowAttributes given;
    XGetWindowAttributes(other.d, other.w, &given);
    EXPECT_FALSE(given.all_event_masks & PropertyChangeMask);

    Tool reader({"xclip", "-o", "-selection", "primary", "-target", "STRING"});
    ASSERT_TRUE(kt_test::serveUntil([&] { return reader.finished(); }, kt_test::kLongWaitMs));
    EXPECT_TRUE(reader.output == text);
}

// Requestors that ask for a long text, which goes in pieces, and never
// take it: however many they are, the answers waiting for them hold one
// copy of the text and of its UTF-8 form, and only the newest of them
// wait.  The oldest are given up, their windows watched no more, their
// pieces never sent, while the newest still gets the whole text.
TEST_F(ClipTest, AnswersNobodyTakesShareOneCopyOfTheTextAndTheOldestAreGivenUp)
{
    FakeReadTime fake(10000);
    const std::string text = repeated("caf\xe9 ", 600000);
    const std::string utf8 = repeated("caf\xc3\xa9 ", 720000);
    offer(text);
    OtherClient other;
    const Atom utf8Target = other.atom("UTF8_STRING");
    constexpr int kRequests = 200;
    std::vector<Atom> into(kRequests);
    for (int i = 0; i < kRequests; i++)
        into[i] = other.atom(("KETREL_TEST_ANSWER_" + std::to_string(i)).c_str());
    // The property's type and bytes as the requestor sees them.
    auto read = [&](Window w, Atom property, std::string &bytes) {
        Atom type = None;
        int format;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(other.d, w, property, 0, 1 << 20, False, AnyPropertyType, &type, &format, &items,
                           &after, &data);
        bytes.assign(data ? reinterpret_cast<char *>(data) : "", data ? items : 0);
        if (data)
            XFree(data);
        return type;
    };
    auto watched = [&](Window w) {
        XWindowAttributes a;
        XGetWindowAttributes(other.d, w, &a);
        return (a.all_event_masks & PropertyChangeMask) != 0;
    };

    struct Case {
        const char *what;
        Atom even, odd;         // the targets of even and odd requests
        size_t most;            // bytes the answers may hold
    };
    const Case cases[] = {
        {"STRING", XA_STRING, XA_STRING, text.size()},
        {"UTF8_STRING", utf8Target, utf8Target, text.size() + utf8.size()},
        {"both", utf8Target, XA_STRING, text.size() + utf8.size()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto target = [&](int i) { return i % 2 ? c.odd : c.even; };
        // One request from a first window, then many from a second.
        const Window first = other.w;
        const Window second = XCreateSimpleWindow(other.d, DefaultRootWindow(other.d), 0, 0, 1, 1, 0, 0, 0);
        const Atom firstInto = other.atom("KETREL_TEST_FIRST");
        XConvertSelection(other.d, XA_PRIMARY, XA_STRING, firstInto, first, CurrentTime);
        for (int i = 0; i < kRequests; i++)
            XConvertSelection(other.d, XA_PRIMARY, target(i), into[i], second, CurrentTime);
        int answered = 0;
        ASSERT_TRUE(readUntil([&] {
            XSync(other.d, False);
            XEvent ev;
            while (XCheckTypedEvent(other.d, SelectionNotify, &ev))
                answered++;
            return answered == kRequests + 1;
        }));

        const kt_internal::SelectionSendings held = kt_internal::selectionSendings();
        EXPECT_EQ(held.answers, kt_internal::kMostPendingAnswers);
        EXPECT_LE(held.bytes, c.most);
        EXPECT_FALSE(watched(first)) << "the oldest given up";

        // The oldest and the newest ask for their first piece; when the
        // newest has it, the oldest's asking was seen too.
        const int newest = kRequests - 1;
        const Atom type = target(newest);
        XDeleteProperty(other.d, second, into[0]);
        XDeleteProperty(other.d, second, into[newest]);
        std::string piece, got;
        ASSERT_TRUE(readUntil([&] {
            XSync(other.d, False);
            return read(second, into[newest], piece) == type;
        }));
        EXPECT_EQ(read(second, into[0], piece), static_cast<Atom>(None)) << "no piece for the oldest";
        // The newest takes its pieces up to the empty one.
        for (;;) {
            ASSERT_TRUE(readUntil([&] {
                XSync(other.d, False);
                return read(second, into[newest], piece) == type;
            }));
            XDeleteProperty(other.d, second, into[newest]);
            XSync(other.d, False);
            if (piece.empty())
                break;
            got += piece;
        }
        EXPECT_TRUE(got == (type == XA_STRING ? text : utf8));

        // The rest is given up in time; nothing is held or watched then.
        fakeNow += std::chrono::milliseconds(10000);
        ASSERT_TRUE(readUntil([&] { return !kt_internal::selectionWaiting(); }));
        EXPECT_EQ(kt_internal::selectionSendings().bytes, 0u);
        EXPECT_FALSE(watched(second));
        XDestroyWindow(other.d, second);
    }
}

/* ---- owners that never stop ---- */

// The owner answers with more than one read takes and keeps adding to its
// answer meanwhile: the read ends at its size or its time, and what arrived
// is the beginning of the text, UTF-8 cut at a whole character; the cut is
// reported once, so that nobody takes the beginning for the whole.
TEST_F(ClipTest, AnAnswerThatKeepsGrowingIsCutAtTheBoundsOfARead)
{
    struct Case {
        const char *what;
        const Stream &stream;
        size_t prefill;
        size_t bytes;           // the size a read may take; 0: the default
        int ms;                 // the time a read may take
        const Stream &delivered;
        size_t size;            // of what is delivered
    };
    const Case cases[] = {
        {"at 16 MB", kLetters, 17 * kMegabyte, 0, kNoTimeBound, kLetters, 16 * kMegabyte},
        {"when the time is up: the first chunk", kLetters, kMegabyte, 0, 0, kLetters, 32768},
        // 32768 bytes: 10922 times the three, and "a" and half an "e".
        {"UTF-8 when the time is up: whole characters", kAccents, kMegabyte, 0, 0, kAccentsInLatin1, 21845},
        {"UTF-8 at the size: whole characters", kAccents, 2 * kMegabyte, kMegabyte, kNoTimeBound, kAccentsInLatin1,
         kMegabyte / 3 * 2 + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kt_internal::selectionReadLimits(c.bytes, c.ms, kNoTimeBound);
        paster->chunks.clear();
        paster->text.clear();
        GrowingOwner owner(c.stream, c.prefill, c.prefill + 4 * kMegabyte);
        ASSERT_TRUE(owner.owning);

        OtherClient watcher;
        XSelectInput(watcher.d, paster->gg_win(), PropertyChangeMask);
        XSync(watcher.d, False);
        kt_test::StderrCapture err;
        paster->ClipRequest();
        bool ended = readUntil([&] {
            XEvent ev;
            while (XCheckTypedWindowEvent(watcher.d, paster->gg_win(), PropertyNotify, &ev))
                if (ev.xproperty.state == PropertyDelete)
                    return true;
            return false;
        });
        const std::string report = err.text();
        ASSERT_TRUE(ended);
        const std::string cut = "The selection was cut after " + std::to_string(c.size) + " bytes: ";
        const size_t at = report.find(cut);
        EXPECT_NE(at, std::string::npos) << report;
        EXPECT_EQ(report.find("cut after", at + cut.size()), std::string::npos) << "reported once";
        EXPECT_EQ(paster->text.size(), c.size);
        EXPECT_TRUE(paster->text == c.delivered.bytes(0, c.size)) << "the beginning of the text";
    }
    kt_internal::selectionReadLimits(0, -1);
}

// The time bounds of a read are for an owner that is slow to answer: the
// time the receiving gadget takes over each chunk does not count, though
// it adds up to more than a whole paste may take.
TEST_F(ClipTest, TheTimeAGadgetTakesOverTheChunksDoesNotCutTheRead)
{
    // Each chunk takes its receiver 9 seconds: less than an owner may let
    // pass between two pieces.
    struct Slow : public Paster {
        Slow() : Paster("slow") {}
        int GClipHandler(int kind, char *data, int len) override
        {
            fakeNow += std::chrono::seconds(9);
            return Paster::GClipHandler(kind, data, len);
        }
    };
    Slow *slow = place(new Slow, 100, 20);
    std::unique_ptr<Slow> keep(slow);
    FakeReadTime fake(10000);
    kt_test::StderrCapture err;
    bool ended = false;
    {
        GrowingOwner owner(kLetters, kMegabyte, kMegabyte);
        EXPECT_TRUE(owner.owning);
        slow->ClipRequest();
        ended = readUntil([&] { return !slow->chunks.empty() && !kt_internal::continueSelectionReads(); });
    }
    EXPECT_TRUE(ended) << "a direct answer";
    EXPECT_EQ(slow->chunks.size(), kMegabyte / 32768);
    EXPECT_TRUE(slow->text == kLetters.bytes(0, kMegabyte));

    // Pieces one byte longer than a chunk: each hands one chunk on.
    slow->forget();
    const std::string text = pattern(8 * 32769);
    std::vector<std::string> pieces;
    for (size_t at = 0; at < text.size(); at += 32769)
        pieces.push_back(text.substr(at, 32769));
    PieceOwner other("STRING", pieces);
    slow->ClipRequest();
    ended = readUntil([&] {
        other.serve();
        return slow->ends > 0;
    });
    const std::string report = err.text();
    EXPECT_TRUE(ended) << "an answer in pieces";
    EXPECT_TRUE(slow->text == text);
    EXPECT_EQ(report, "");
}

// While a long answer comes in, other windows are still redrawn.
TEST_F(ClipTest, TheLoopServesOtherEventsWhileALongAnswerIsRead)
{
    // A receiver that takes its time over each chunk, as one that lays the
    // text out would (on the tests' clock, which only it moves): a slice of
    // the read then holds its fewest chunks, however fast the machine reads
    // the rest.
    struct Leisurely : public Paster {
        Leisurely() : Paster("leisurely") {}
        int GClipHandler(int kind, char *data, int len) override
        {
            fakeNow += std::chrono::milliseconds(5);
            return Paster::GClipHandler(kind, data, len);
        }
    };
    struct Witness : public Probe {
        explicit Witness(Paster *p) : Probe("witness"), paster(p) {}
        void GExpose(XEvent *ev) override
        {
            if (ev)
                chunksAtExpose = static_cast<int>(paster->chunks.size());
        }
        Paster *paster;
        int chunksAtExpose = -1;
    };
    Leisurely *reader = place(new Leisurely, 200, 20);
    std::unique_ptr<Leisurely> keep(reader);
    Witness witness(reader);
    place(&witness, 100, 20);
    kt_test::drain();
    witness.chunksAtExpose = -1;
    FakeReadTime clock(kNoTimeBound);
    kt_internal::selectionReadLimits(0, kNoTimeBound, kNoTimeBound);

    GrowingOwner owner(kLetters, 17 * kMegabyte, 20 * kMegabyte);
    ASSERT_TRUE(owner.owning);
    OtherClient other;
    reader->ClipRequest();
    // Each pass reads a few slices at most beyond the events.
    ASSERT_TRUE(kt_test::serveUntil([&] { return !reader->chunks.empty(); }, kt_test::kLongWaitMs));
    XClearArea(other.d, witness.gg_win(), 0, 0, 0, 0, True);
    XSync(other.d, False);
    ASSERT_TRUE(readUntil([&] { return reader->text.size() == 16 * kMegabyte; }));
    ASSERT_GE(witness.chunksAtExpose, 1) << "redrawn";
    EXPECT_LT(witness.chunksAtExpose, static_cast<int>(reader->chunks.size()))
        << "redrawn only after the whole answer was read";
}

// The handler of the first chunk frees or deletes its gadget: the rest of
// the answer is never read into it.
TEST_F(ClipTest, AGadgetFreedOrDeletedByItsHandlerEndsItsRead)
{
    struct Quitter : public Paster {
        Quitter(bool del, int &seen) : Paster("quitter"), deletes(del), chunksSeen(seen) {}
        int GClipHandler(int kind, char *, int) override
        {
            if (kind != 2)
                return 0;
            chunksSeen++;
            if (deletes)
                delete this;
            else
                Free();
            return 0;
        }
        bool deletes;
        int &chunksSeen;
    };
    for (bool deletes : {false, true}) {
        SCOPED_TRACE(deletes ? "deleted" : "freed");
        int seen = 0;
        auto *quitter = place(new Quitter(deletes, seen), 100, 20);
        GrowingOwner owner(kLetters, 2 * kMegabyte, 3 * kMegabyte);
        ASSERT_TRUE(owner.owning);
        quitter->ClipRequest();
        ASSERT_TRUE(readUntil([&] { return seen > 0 && !kt_internal::continueSelectionReads(); }));
        EXPECT_EQ(seen, 1);
        if (!deletes)
            delete quitter;
    }
}

/* ---- what other clients may send unasked ---- */

TEST_F(ClipTest, RequestsAreAnsweredWhateverTheyName)
{
    const std::string text = "offered caf\xe9";
    offer(text);
    OtherClient other;
    Atom into = other.atom("OTHER_PROPERTY");
    struct Case {
        const char *what;
        Atom target, property;
        Atom expected;          // the property named in the answer
        std::string stored;
    };
    const Case cases[] = {
        {"STRING into a property", XA_STRING, into, into, text},
        {"STRING without a property", XA_STRING, None, XA_STRING, text},
        {"UTF8_STRING", other.atom("UTF8_STRING"), into, into, "offered caf\xc3\xa9"},
        {"another target", other.atom("TEXT"), into, None, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        XDeleteProperty(other.d, other.w, c.expected ? c.expected : into);
        XConvertSelection(other.d, XA_PRIMARY, c.target, c.property, other.w, CurrentTime);
        XSelectionEvent answer{};
        ASSERT_TRUE(kt_test::serveUntil([&] {
            XSync(other.d, False);
            return other.answer(answer);
        }));
        EXPECT_EQ(answer.property, c.expected);
        EXPECT_EQ(answer.target, c.target);
        if (c.expected) {
            EXPECT_TRUE(other.property(other.w, c.expected) == c.stored);
        }
    }
}

TEST_F(ClipTest, HostileEventsNeitherEndNorFoolTheProgram)
{
    offer("still here");
    OtherClient other;
    kt_test::StderrCapture err;

    // A request from a window that is gone before the answer.
    Window gone = XCreateSimpleWindow(other.d, other.w, 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(other.d, XA_PRIMARY, XA_STRING, other.atom("GONE"), gone, CurrentTime);
    XDestroyWindow(other.d, gone);
    // Made-up requests: a window and atoms that do not exist.
    XEvent request;
    memset(&request, 0, sizeof request);
    request.xselectionrequest.type = SelectionRequest;
    request.xselectionrequest.owner = paster->gg_win();
    request.xselectionrequest.requestor = 0x3fffff0;
    request.xselectionrequest.selection = XA_PRIMARY;
    request.xselectionrequest.target = XA_STRING;
    request.xselectionrequest.property = 0x7fffff0;
    XSendEvent(other.d, paster->gg_win(), False, 0, &request);
    request.xselectionrequest.requestor = other.w;
    XSendEvent(other.d, paster->gg_win(), False, 0, &request);
    // A made-up loss of the selection.
    XEvent clear;
    memset(&clear, 0, sizeof clear);
    clear.xselectionclear.type = SelectionClear;
    clear.xselectionclear.window = paster->gg_win();
    clear.xselectionclear.selection = XA_PRIMARY;
    XSendEvent(other.d, paster->gg_win(), False, 0, &clear);
    settle(other);
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(paster->losses, 0);
    EXPECT_EQ(owner(), paster->gg_win());
    // The request that named an atom that does not exist was answered: None.
    XSync(other.d, False);
    std::vector<Atom> answered;
    for (XSelectionEvent any; other.answer(any);)
        answered.push_back(any.property);
    EXPECT_EQ(answered, std::vector<Atom>{None});

    // With nothing offered the requestor still hears: the answer is None.
    paster->ClipTo(nullptr, 0);
    request.xselectionrequest.property = other.atom("NOTHING");
    XSendEvent(other.d, paster->gg_win(), False, 0, &request);
    XSelectionEvent answer{};
    ASSERT_TRUE(kt_test::serveUntil([&] {
        XSync(other.d, False);
        XSelectionEvent any;
        while (other.answer(any))
            answer = any;
        return answer.requestor == other.w;
    }));
    EXPECT_EQ(answer.property, static_cast<Atom>(None));

    // And the program still serves real clients.
    offer("still here");
    Tool reader({"xclip", "-o", "-selection", "primary", "-target", "STRING"});
    ASSERT_TRUE(kt_test::serveUntil([&] { return reader.finished(); }));
    EXPECT_EQ(reader.output, "still here");
}

TEST_F(ClipTest, TextNobodyAskedForIsNotTaken)
{
    OtherClient other;
    Atom clipatom = pgadget::of(paster)->clipAtom();
    auto announce = [&](Atom property) {
        const char injected[] = "rm -rf ~\n";
        XChangeProperty(other.d, paster->gg_win(), clipatom, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(injected), sizeof injected - 1);
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xselection.type = SelectionNotify;
        ev.xselection.requestor = paster->gg_win();
        ev.xselection.selection = XA_PRIMARY;
        ev.xselection.target = XA_STRING;
        ev.xselection.property = property;
        XSendEvent(other.d, paster->gg_win(), False, 0, &ev);
        settle(other);
    };

    // Unasked.
    announce(clipatom);
    EXPECT_TRUE(paster->chunks.empty());

    // Asked, but the answer names another property of the window.
    other.own();
    paster->ClipRequest();
    announce(other.atom("SOMEWHERE_ELSE"));
    EXPECT_TRUE(paster->chunks.empty());

    // A locked gadget that asked takes nothing, and the answer is cleared away.
    paster->Lock();
    announce(clipatom);
    EXPECT_TRUE(paster->chunks.empty());
    EXPECT_FALSE(propertyOnPaster());

    // The request was answered: a second answer is unasked again.
    paster->Unlock();
    announce(clipatom);
    EXPECT_TRUE(paster->chunks.empty());
}

}  // namespace
