/* The window table, the font cache and the window tools, also after the
 * program's own requests failed. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/Xdisplay.h>
#include <ketrel/Xwindows.h>
#include "core/Xwindows_internal.h"
#include "kt_test.h"
#include <ketrel/win_list.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Turns a number into a distinct gadget pointer so records can be told apart without building
// gadgets; the tests only store and compare these pointers, never follow them.
gadget *G(long n) { return reinterpret_cast<gadget *>(n); }

// Collects window ids by following nohash_NextGG from nullptr until it returns nullptr, which the
// tests below show to be creation order.
std::vector<Window> inOrder()
{
    std::vector<Window> order;
    for (ggs *r = nohash_NextGG(nullptr); r; r = nohash_NextGG(r))
        order.push_back(r->win);
    return order;
}

// Collects window ids by following NextGG from nullptr, which visits the records bucket by bucket.
std::vector<Window> inHashOrder()
{
    std::vector<Window> order;
    for (ggs *r = NextGG(nullptr, 0); r; r = NextGG(r, 0))
        order.push_back(r->win);
    return order;
}

// Allocates a record on the heap with the given window and gadget number and adds it to the table;
// the caller later passes the same pointer to Rem.
ggs *record(Window w, long g)
{
    ggs *r = new ggs;
    r->win = w;
    r->gg = G(g);
    Add(r);
    return r;
}

}  // namespace

TEST(WindowTable, BucketsAndCreationOrderStayConsistent)
{
    // Bucket numbers follow the window id modulo 25 here: 25 and 50 land in bucket 0, 3 and 28 in
    // bucket 3, and 7 in bucket 7.
    ggs *a = record(25, 1), *b = record(50, 2), *c = record(3, 3), *d = record(28, 4), *e = record(7, 5);
    EXPECT_EQ(a->bucket, 0);
    EXPECT_EQ(d->bucket, 3);
    EXPECT_EQ(FindGG(50, 0), b);
    EXPECT_EQ(FindGG(28, 0)->gg, G(4));
    // 75 also falls in bucket 0, so this lookup walks a chain that is not empty and still finds
    // nothing.
    EXPECT_EQ(FindGG(75, 0), nullptr);
    EXPECT_EQ(inOrder(), (std::vector<Window>{25, 50, 3, 28, 7}));
    // newest first within a bucket; empty buckets are skipped
    EXPECT_EQ(inHashOrder(), (std::vector<Window>{50, 25, 28, 3, 7}));

    // Removing the older record of bucket 0 must leave 50 in that bucket's chain and in the
    // creation list.
    Rem(a);
    EXPECT_EQ(FindGG(25, 0), nullptr);
    EXPECT_EQ(FindGG(50, 0), b);
    EXPECT_EQ(inOrder(), (std::vector<Window>{50, 3, 28, 7}));
    // With 28 gone, 3 is alone in bucket 3, and the hash walk goes from bucket 0 to bucket 3 to
    // bucket 7.
    Rem(d);
    EXPECT_EQ(FindGG(3, 0), c);
    EXPECT_EQ(inHashOrder(), (std::vector<Window>{50, 3, 7}));
    // nohash_PrevGG walks the creation list backwards: from nullptr it gives the newest record,
    // and from e it skips the removed d.
    EXPECT_EQ(nohash_PrevGG(nullptr), e);
    EXPECT_EQ(nohash_PrevGG(e), c);
    Rem(e);
    Rem(b);
    Rem(c);
    // With every record removed, both walks must start empty, so the later tests see an empty
    // table.
    EXPECT_EQ(nohash_NextGG(nullptr), nullptr);
    EXPECT_EQ(NextGG(nullptr, 0), nullptr);
}

TEST(WindowTable, HashDiagnosticJudgesTheFill)
{
    // Windows 1 to 25 take one bucket each, 25 going to bucket 0, so every bucket holds exactly
    // one record.
    std::vector<ggs *> records;
    for (Window w = 1; w <= 25; w++)
        records.push_back(record(w, 0));
    testing::internal::CaptureStdout();
    EXPECT_EQ(hashtest(), 1);
    std::string even = testing::internal::GetCapturedStdout();
    EXPECT_NE(even.find("Total items 25, Hash cells 25, Min fill 1, Max fill 1, Free cells 0 (0%)\n"
                        "Hash table is well used!\n"),
              std::string::npos)
        << even;

    // 100, 200 and 300 join 25 in bucket 0, a chain of four, while the report still shows no free
    // cells, so hashtest judges the fill bad and returns 0.
    for (Window w = 100; w <= 300; w += 100)
        records.push_back(record(w, 0));   // all in bucket 0
    testing::internal::CaptureStdout();
    EXPECT_EQ(hashtest(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Max fill 4, Free cells 0 (0%)\nHash table is bad used.\n"),
              std::string::npos);
    // Every record is removed again so the following tests start with an empty table.
    for (ggs *r : records)
        Rem(r);
}

TEST(WindowTable, GrowsWithTheWindowsAndKeepsFindingThemInBothOrders)
{
    // Window ids as a server hands them out to one client.
    std::vector<ggs *> records;
    // 3000 ascending even ids; since ids rise with creation, a sorted creation walk shows that
    // growing the table kept the creation list intact.
    for (long i = 0; i < 3000; i++)
        records.push_back(record(0x200000 + 2 * i, i));
    // Every seventh record is looked up after the growth to check that it is still found through
    // its bucket.
    for (long i = 0; i < 3000; i += 7)
        EXPECT_EQ(FindGG(0x200000 + 2 * i, 0), records[i]);
    // The odd id was never added and must not be found.
    EXPECT_EQ(FindGG(0x200001, 0), nullptr);
    std::vector<Window> created = inOrder();
    ASSERT_EQ(created.size(), 3000u);
    EXPECT_TRUE(std::is_sorted(created.begin(), created.end())) << "creation order survives the growth";
    // Sorting the bucket walk and comparing it with the creation list proves each record is
    // visited exactly once, none lost or repeated when records moved between buckets.
    std::vector<Window> hashed = inHashOrder();
    std::sort(hashed.begin(), hashed.end());
    EXPECT_EQ(hashed, created) << "the bucket walk visits every record once";

    testing::internal::CaptureStdout();
    EXPECT_EQ(hashtest(), 1) << "short chains: the table grew";
    std::string fill = testing::internal::GetCapturedStdout();
    // On failure the message shows the report from "Total" on.
    EXPECT_EQ(fill.find("Hash cells 25,"), std::string::npos) << fill.substr(fill.find("Total"));

    // Removing the even indexes takes out ids 0x200000, 0x200004 and so on; records[1] holds
    // 0x200002 and must survive.
    for (size_t i = 0; i < records.size(); i += 2)
        Rem(records[i]);
    EXPECT_EQ(FindGG(0x200000, 0), nullptr);
    EXPECT_EQ(FindGG(0x200002, 0), records[1]);
    EXPECT_EQ(inOrder().size(), 1500u);
    for (size_t i = 1; i < records.size(); i += 2)
        Rem(records[i]);
    EXPECT_EQ(nohash_NextGG(nullptr), nullptr);
    EXPECT_EQ(NextGG(nullptr, 0), nullptr);
    ggs *again = record(50, 1);
    EXPECT_EQ(again->bucket, 0) << "emptied, the table has 25 buckets again";
    Rem(again);
}

TEST(FontCache, FindsTheNewestEntryOfANameIgnoringCaseWithinItsBucket)
{
    // Fake font pointers that are never dereferenced; only their identity is compared.
    XFontStruct *first = reinterpret_cast<XFontStruct *>(0x10), *second = reinterpret_cast<XFontStruct *>(0x20);
    fontAdd("fixed", first);
    // Two entries under the same name: the lookup must return the one added later.
    fontAdd("fixed", second);
    EXPECT_EQ(FindFont("fixed"), second);
    // Names compare without regard to case, but only within one bucket:
    // "FIXED" hashes elsewhere, "aB" (2+97+66) lands where "Ab" (2+65+98) is.
    EXPECT_EQ(FindFont("FIXED"), nullptr);
    fontAdd("Ab", first);
    EXPECT_EQ(FindFont("aB"), first);
    EXPECT_EQ(FindFont("AB"), nullptr);
    EXPECT_EQ(FindFont("none"), nullptr);
    // FreeFonts is given no display because these entries are not real fonts; afterwards the cache
    // finds nothing.
    FreeFonts(nullptr);
    EXPECT_EQ(FindFont("fixed"), nullptr);
}

namespace {

// Each test gets a new program initialised on the test display and deletes it in TearDown; home, a
// member, is built before SetUp runs.
class Tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = new KTprogram("demo", 0);
        ASSERT_EQ(program->Init(kt_test::displayName()), 1);
        d = program->display();
    }
    void TearDown() override { delete program; }

    // Creates an unmapped 50 by 40 window with the given border and, when cls is given, sets a
    // class hint with instance "name" and that class, which FindWindowOnServer looks for.
    Window makeWindow(Window parent, int x, int y, int border, const char *cls = nullptr)
    {
        Window w = XCreateSimpleWindow(d, parent, x, y, 50, 40, border, 0, 0);
        if (cls) {
            XClassHint hint = {const_cast<char *>("name"), const_cast<char *>(cls)};
            XSetClassHint(d, w, &hint);
        }
        return w;
    }

    KTprogram *program = nullptr;
    Display *d = nullptr;
    kt_test::TempHome home;
};

}  // namespace

TEST_F(Tools, FindWindowOnServerReturnsTheOuterOfNestedMatches)
{
    Window root = DefaultRootWindow(d);
    Window plain = makeWindow(root, 0, 0, 0);
    Window outer = makeWindow(root, 0, 0, 0, "Swallowed");
    // The inner window has its parent's class; the search must return the outer one.
    makeWindow(outer, 0, 0, 0, "Swallowed");
    Window deep = makeWindow(makeWindow(plain, 0, 0, 0), 0, 0, 0, "Deep");
    XSync(d, False);
    EXPECT_EQ(FindWindowOnServer(d, "Swallowed"), outer);
    EXPECT_EQ(FindWindowOnServer(d, "Deep"), deep);
    // Classes compare with case, so the lowercase name finds nothing.
    EXPECT_EQ(FindWindowOnServer(d, "swallowed"), 0u);
    EXPECT_EQ(FindWindowOnServer(d, "Nothing"), 0u);
}

TEST_F(Tools, PositionsAndAncestry)
{
    Window root = DefaultRootWindow(d);
    Window top = makeWindow(root, 100, 50, 1);
    Window child = makeWindow(top, 5, 7, 2);
    XSync(d, False);

    int x, y;
    // The expected totals are 110 and 62: the top's origin and border plus the child's offset and
    // twice the child's border width.
    GetPositionOnRoot(d, child, x, y);
    EXPECT_EQ(x, 100 + 1 + 5 + 2 + 2);
    EXPECT_EQ(y, 50 + 1 + 7 + 2 + 2);
    GetPositionOnWindow(d, child, top, x, y);
    EXPECT_EQ(x, 5 + 2 + 2);
    EXPECT_EQ(y, 7 + 2 + 2);

    EXPECT_EQ(GetParentWindow(d, child), top);
    // The first argument is the descendant, a window counts as its own ancestor, and a zero window
    // on either side gives 0.
    EXPECT_EQ(IsParentWindow(d, child, child), 1);
    EXPECT_EQ(IsParentWindow(d, child, top), 1);
    EXPECT_EQ(IsParentWindow(d, child, root), 1);
    EXPECT_EQ(IsParentWindow(d, top, child), 0);
    EXPECT_EQ(IsParentWindow(d, 0, top), 0);
    EXPECT_EQ(IsParentWindow(d, top, 0), 0);

    // Without a window manager the top-level window is its own frame.
    WMPosition(d, child, x, y);
    // 101 and 51 are the top window's origin plus its border width of 1.
    EXPECT_EQ(x, 101);
    EXPECT_EQ(y, 51);
    x = y = 0;
    // From 0,0 the result is minus the child's offset and its border width.
    WMPositionTranslate(d, child, x, y);
    EXPECT_EQ(x, -(5 + 2));
    EXPECT_EQ(y, -(7 + 2));
    x = 5, y = 7;                     // already the window's own position
    WMPositionTranslate(d, child, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);

    int w, h;
    // The test server's screen is expected to be 1280 by 1024.
    DisplaySize(d, w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
}

TEST_F(Tools, WindowsThatAreGoneEndTheWalksQuietly)
{
    // The window is destroyed and synced first, so every walk below asks about an id that no
    // longer exists.
    Window gone = makeWindow(DefaultRootWindow(d), 0, 0, 0);
    XDestroyWindow(d, gone);
    XSync(d, False);
    kt_test::StderrCapture capture;
    // x and y start at 1 so the walks are seen to set them to 0.
    int x = 1, y = 1;
    EXPECT_EQ(GetParentWindow(d, gone), 0u);
    EXPECT_EQ(IsParentWindow(d, gone, DefaultRootWindow(d)), 0);
    WMPosition(d, gone, x, y);
    EXPECT_EQ(x, 0);
    GetPositionOnRoot(d, gone, x, y);
    EXPECT_EQ(y, 0);
    // None of these failed walks may write an error report.
    EXPECT_EQ(capture.text(), "");
}

TEST_F(Tools, FontsAreFreedWithTheSession)
{
    // The font is loaded from the server and not freed here; FreeFonts with the session's display
    // is left to take it.
    XFontStruct *font = XLoadQueryFont(d, "6x13");
    ASSERT_NE(font, nullptr);
    fontAdd("6x13", font);
    EXPECT_EQ(FindFont("6x13"), font);
    FreeFonts(d);
    EXPECT_EQ(FindFont("6x13"), nullptr);
}

namespace {

// The window tools that ask the server about a window quietly, each turned
// into a text that says what it answered.
struct Query {
    const char *name;
    // Asks one tool about the window and turns its answer into text, so answers before and after
    // an error compare as strings.
    std::function<std::string(Display *, Xwindows &)> ask;
};

std::string pair(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Entries match the expected answers by index: 0 is the parent, 1 the root's ancestry, 6 the
// search for class Quiet, 7 the stored geometry.
const Query kQueries[] = {
    {"GetParentWindow", [](Display *d, Xwindows &w) { return std::to_string(GetParentWindow(d, w.window())); }},
    {"IsParentWindow",
     [](Display *d, Xwindows &w) { return std::to_string(IsParentWindow(d, w.window(), DefaultRootWindow(d))); }},
    {"GetPositionOnRoot",
     [](Display *d, Xwindows &w) {
         int x, y;
         GetPositionOnRoot(d, w.window(), x, y);
         return pair(x, y);
     }},
    {"GetPositionOnWindow",
     [](Display *d, Xwindows &w) {
         int x, y;
         GetPositionOnWindow(d, w.window(), DefaultRootWindow(d), x, y);
         return pair(x, y);
     }},
    {"WMPosition",
     [](Display *d, Xwindows &w) {
         int x, y;
         WMPosition(d, w.window(), x, y);
         return pair(x, y);
     }},
    {"WMPositionTranslate",
     [](Display *d, Xwindows &w) {
         // x and y start at 0 so every call translates the same input.
         int x = 0, y = 0;
         WMPositionTranslate(d, w.window(), x, y);
         return pair(x, y);
     }},
    {"FindWindowOnServer", [](Display *d, Xwindows &) { return std::to_string(FindWindowOnServer(d, "Quiet")); }},
    {"the geometry stored at close", [](Display *, Xwindows &w) { return kt_internal::geometryToStore(&w); }},
};

// A request that fails with BadWindow: a window made and destroyed again.
void failOn(Display *d)
{
    // Mapping the destroyed id fails with BadWindow; nothing syncs here, so the caller decides
    // whether the error has arrived before the next query.
    Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, gone);
    XMapWindow(d, gone);
}

// Counts each BadWindow report, searching again one character past every hit.
size_t errorReports(const std::string &text)
{
    size_t n = 0;
    for (size_t at = text.find("X protocol error: BadWindow"); at != std::string::npos;
         at = text.find("X protocol error: BadWindow", at + 1))
        n++;
    return n;
}

// Runs once per window manager from everyManager; wm, used below, comes from the fixture.
class ProgramErrors : public kt_test::ManagerTest {};

}  // namespace

// A program's own failed request, on the library's connection or on one of
// its own, is reported like any X error and is never taken for the failure
// of a quiet query the library makes after it.
TEST_P(ProgramErrors, AreReportedOnceAndNeverAnswerTheLibrarysQueries)
{
    kt_test::TempHome home;
    KTprogram program("quiet", 0);
    ASSERT_EQ(program.Init(kt_test::displayName()), 1);
    Display *d = program.display();
    // A second connection, for errors that arrive outside the library's own connection.
    Display *own = kt_test::openDisplay();
    ASSERT_NE(own, nullptr);
    Xwindows w;
    w.Name("main");
    ASSERT_EQ(w.Create(0, 0, 200, 100), 1);
    // Class Quiet lets the FindWindowOnServer query find this window.
    XClassHint hint = {const_cast<char *>("quiet"), const_cast<char *>("Quiet")};
    XSetClassHint(d, w.window(), &hint);
    XMapWindow(d, w.window());
    ASSERT_TRUE(kt_test::waitUntil([&] { return shown(d, w.window()); }));

    // Baseline answers, taken before any error was made.
    std::vector<std::string> expected;
    for (const Query &q : kQueries)
        expected.push_back(q.ask(d, w));
    // With a manager the window may sit in a frame, so the root is checked as parent only without
    // one.
    if (!wm) {
        EXPECT_EQ(expected[0], std::to_string(DefaultRootWindow(d)));
    }
    EXPECT_EQ(expected[1], "1");
    EXPECT_EQ(expected[6], std::to_string(w.window()));
    EXPECT_NE(expected[7], "");

    // Three timings: the error already read before the query, the failing request still unanswered
    // so the query's own round trip meets its error, and an error on the other connection.
    struct Error {
        const char *what;
        std::function<void()> make;
    } errors[] = {
        {"answered before the query", [&] { failOn(d); XSync(d, False); }},
        {"still unanswered at the query", [&] { failOn(d); }},
        {"on the program's own connection", [&] { failOn(own); XSync(own, False); }},
    };
    // Every kind of error is paired with every query; each pair must leave the answer unchanged
    // and give exactly one report.
    for (const Error &e : errors)
        for (size_t i = 0; i < std::size(kQueries); i++) {
            SCOPED_TRACE(std::string(e.what) + ", then " + kQueries[i].name);
            kt_test::StderrCapture capture;
            e.make();
            EXPECT_EQ(kQueries[i].ask(d, w), expected[i]);
            // Syncing makes a still pending error arrive and be reported before the reports are
            // counted.
            XSync(d, False);
            EXPECT_EQ(errorReports(capture.text()), 1u);
        }
    XCloseDisplay(own);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ProgramErrors, kt_test::everyManager(), kt_test::managerName);
