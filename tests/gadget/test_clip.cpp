/* The PRIMARY selection against real clients: text offered with ClipTo as
 * xclip and xsel read it, text they offer arriving in 32768-byte chunks,
 * ownership lost to them and between two gadgets; and what a hostile or
 * careless client can send: answers of other types, incremental transfers,
 * answers that keep growing while they are read, requests without a
 * property or from vanished windows, answers nobody asked for. */
#include "gadget_fixture.h"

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
        }
        return gadget::GClipHandler(kind, data, len);
    }
    int losses = 0;
    std::vector<int> chunks;
    std::string text;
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
            XEvent reply;
            memset(&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = ev.xselectionrequest.requestor;
            reply.xselection.selection = ev.xselectionrequest.selection;
            reply.xselection.target = ev.xselectionrequest.target;
            reply.xselection.property = ev.xselectionrequest.property;
            reply.xselection.time = ev.xselectionrequest.time;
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

TEST_F(ClipTest, OfferedTextIsWhatOtherClientsPrint)
{
    struct Case {
        const char *what;
        std::vector<std::string> reader;
        size_t size;
    };
    const Case cases[] = {
        {"xclip, its own choice of target", {"xclip", "-o", "-selection", "primary"}, 26},
        {"xclip asking for STRING", {"xclip", "-o", "-selection", "primary", "-target", "STRING"}, 26},
        {"xclip, 100,000 bytes", {"xclip", "-o", "-selection", "primary", "-target", "STRING"}, 100000},
        {"xsel, 100,000 bytes", {"xsel", "-o", "-p"}, 100000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = pattern(c.size);
        offer(text);
        EXPECT_EQ(owner(), paster->gg_win());
        Tool reader(c.reader);
        ASSERT_TRUE(kt_test::serveUntil([&] { return reader.finished(); }));
        EXPECT_EQ(reader.output.size(), text.size());
        EXPECT_TRUE(reader.output == text);
    }
}

TEST_F(ClipTest, TextOfferedByOtherClientsArrivesInChunksAndTheLossIsReported)
{
    const std::vector<int> inChunks = {32768, 32768, 32768, 1696};
    const char *utf8Warning = "Do you know why another program sends UTF8_STRING\nwhile I requested STRING?\n";
    struct Case {
        const char *what;
        std::vector<std::string> writer;
        size_t size;
        std::vector<int> chunks;    // none: nothing arrives
        const char *warning;
    };
    const Case cases[] = {
        {"xclip, its own choice of type", {"xclip", "-i", "-selection", "primary", "-quiet"}, 100000, inChunks,
         utf8Warning},
        {"xclip offering STRING", {"xclip", "-i", "-selection", "primary", "-target", "STRING", "-quiet"}, 100000,
         inChunks, ""},
        {"xsel, text that fits one request", {"xsel", "-i", "-p", "-n"}, 3000, {3000}, ""},
        // xsel sends more than 4000 bytes incrementally, which is refused.
        {"xsel, an incremental transfer", {"xsel", "-i", "-p", "-n"}, 100000, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = pattern(c.size);
        offer("mine");
        paster->losses = 0;
        paster->chunks.clear();
        paster->text.clear();

        Tool writer(c.writer, text);
        ASSERT_TRUE(kt_test::serveUntil([&] { return owner() != paster->gg_win() && owner() != None; }));
        ASSERT_TRUE(kt_test::serveUntil([&] { return paster->losses > 0; }));
        EXPECT_EQ(paster->losses, 1);

        // The answer has been read when the gadget deletes it.
        OtherClient watcher;
        XSelectInput(watcher.d, paster->gg_win(), PropertyChangeMask);
        XSync(watcher.d, False);
        kt_test::StderrCapture err;
        paster->ClipRequest();
        kt_test::Served read = kt_test::serveUntil([&] {
            XEvent ev;
            return XCheckTypedWindowEvent(watcher.d, paster->gg_win(), PropertyNotify, &ev) &&
                   ev.xproperty.state == PropertyDelete;
        });
        std::string warning = err.text();
        ASSERT_TRUE(read);
        EXPECT_EQ(paster->chunks, c.chunks);
        if (!c.chunks.empty()) {
            EXPECT_TRUE(paster->text == text);
        }
        EXPECT_EQ(warning, c.warning);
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
    const Case cases[] = {
        {"STRING", "STRING", 8, big, nullptr, big, ""},
        {"UTF8_STRING for STRING", "UTF8_STRING", 8, "caf\xc3\xa9", nullptr, "caf\xc3\xa9",
         "Do you know why another program sends UTF8_STRING\nwhile I requested STRING?\n"},
        {"another target named", "STRING", 8, "text", "TEXT", "text",
         "Do you know why another program sends TEXT\nwhile I requested STRING?\n"},
        {"an atom that does not exist", "STRING", 8, "odd", "", "odd",
         "Do you know why another program sends an unknown atom\nwhile I requested STRING?\n"},
        {"an incremental transfer", "INCR", 32, std::string("\x40\x0d\x03\x00", 4), nullptr, "", ""},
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

/* ---- owners that never stop ---- */

namespace {

constexpr size_t kMegabyte = 1024 * 1024;
// The time bound of a read whose other bound is under test: one that never
// runs out first, however slowly a loaded machine reads.
constexpr int kNoTimeBound = std::numeric_limits<int>::max();
const Stream kLetters = {"STRING", "abcdefghijklmnopqrstuvwxyz"};
const Stream kEuros = {"UTF8_STRING", "\xe2\x82\xac"};      // three bytes a character

}  // namespace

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
        size_t delivered;
    };
    const Case cases[] = {
        {"at 16 MB", kLetters, 17 * kMegabyte, 0, kNoTimeBound, 16 * kMegabyte},
        {"when the time is up: the first chunk", kLetters, kMegabyte, 0, 0, 32768},
        {"UTF-8 when the time is up: whole characters", kEuros, kMegabyte, 0, 0, 32766},
        {"UTF-8 at the size: whole characters", kEuros, 2 * kMegabyte, kMegabyte, kNoTimeBound, kMegabyte - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kt_internal::selectionReadLimits(c.bytes, c.ms);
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
        const std::string cut = "The selection was cut after " + std::to_string(c.delivered) + " bytes: ";
        const size_t at = report.find(cut);
        EXPECT_NE(at, std::string::npos) << report;
        EXPECT_EQ(report.find("cut after", at + cut.size()), std::string::npos) << "reported once";
        EXPECT_EQ(paster->text.size(), c.delivered);
        EXPECT_TRUE(paster->text == c.stream.bytes(0, c.delivered)) << "the beginning of the text";
    }
    kt_internal::selectionReadLimits(0, -1);
}

namespace {

// The clock of the time bound in the next test: it moves only when the
// test moves it.
std::chrono::steady_clock::time_point fakeNow;
std::chrono::steady_clock::time_point fakeClock() { return fakeNow; }

}  // namespace

// The time bound of a read is for an owner that is slow to answer: the time
// the receiving gadget takes over each chunk does not count.
TEST_F(ClipTest, TheTimeAGadgetTakesOverTheChunksDoesNotCutTheRead)
{
    struct Slow : public Paster {
        Slow() : Paster("slow") {}
        int GClipHandler(int kind, char *data, int len) override
        {
            fakeNow += std::chrono::seconds(1);
            return Paster::GClipHandler(kind, data, len);
        }
    };
    Slow *slow = place(new Slow, 100, 20);
    std::unique_ptr<Slow> keep(slow);
    kt_internal::selectionReadClock(fakeClock);
    kt_internal::selectionReadLimits(0, 10000);
    GrowingOwner owner(kLetters, kMegabyte, kMegabyte);
    ASSERT_TRUE(owner.owning);
    kt_test::StderrCapture err;
    slow->ClipRequest();
    const bool ended = readUntil([&] { return !slow->chunks.empty() && !kt_internal::continueSelectionReads(); });
    const std::string report = err.text();
    kt_internal::selectionReadClock(nullptr);
    kt_internal::selectionReadLimits(0, -1);
    ASSERT_TRUE(ended);
    EXPECT_EQ(slow->chunks.size(), kMegabyte / 32768);
    EXPECT_TRUE(slow->text == kLetters.bytes(0, kMegabyte));
    EXPECT_EQ(report, "");
}

// While a long answer comes in, other windows are still redrawn.
TEST_F(ClipTest, TheLoopServesOtherEventsWhileALongAnswerIsRead)
{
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
    Witness witness(paster);
    place(&witness, 100, 20);
    kt_test::drain();
    witness.chunksAtExpose = -1;
    kt_internal::selectionReadLimits(0, kNoTimeBound);

    GrowingOwner owner(kLetters, 17 * kMegabyte, 20 * kMegabyte);
    ASSERT_TRUE(owner.owning);
    OtherClient other;
    paster->ClipRequest();
    // Each pass of UpdateEvent reads a slice at most beyond the events.
    ASSERT_TRUE(kt_test::serveUntil([&] { return !paster->chunks.empty(); }, kt_test::kLongWaitMs));
    XClearArea(other.d, witness.gg_win(), 0, 0, 0, 0, True);
    XSync(other.d, False);
    ASSERT_TRUE(readUntil([&] { return paster->text.size() == 16 * kMegabyte; }));
    kt_internal::selectionReadLimits(0, -1);
    ASSERT_GE(witness.chunksAtExpose, 1) << "redrawn";
    EXPECT_LT(witness.chunksAtExpose, static_cast<int>(paster->chunks.size()))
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
    const std::string text = "offered text";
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
        {"another target", other.atom("TARGETS"), into, None, ""},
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
