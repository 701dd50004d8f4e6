/* The directory view: what a prepared directory lists under each option and
 * pattern, in order and with sizes; path expansion; entries that must never
 * be listed or opened; the reading closing its directory exactly once; and,
 * on the private server, entering directories by double click and Return,
 * the linked input, the reports and the link mark. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/dirview.h>
#include <ketrel/input.h>
#include "lists/dirview_p.h"
#include "lists/multilistview_p.h"

#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using kt_test::drain;

namespace {

constexpr int kId = 31;

using Rows = std::vector<std::pair<std::string, std::string>>;   // name, size text

void writeFile(const std::string &path, const std::string &content, mode_t mode = 0644)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
}

// A directory with one of each kind of entry the view meets.
class Tree {
public:
    Tree()
    {
        char tmpl[] = "/tmp/kt_dirview.XXXXXX";
        if (!mkdtemp(tmpl))
            abort();
        root = tmpl;
        mkdir((root + "/b").c_str(), 0755);
        mkdir((root + "/b/inner").c_str(), 0755);
        mkdir((root + "/.hid").c_str(), 0755);
        writeFile(root + "/A", "abc");
        writeFile(root + "/c", "hello");
        writeFile(root + "/.profile", "x");
        writeFile(root + "/run.sh", "#!/bin/sh\n", 0755);
        writeFile(root + "/b/in.txt", "1234");
        symlink("A", (root + "/link").c_str());
        symlink("nowhere", (root + "/dangling").c_str());
        symlink("loop", (root + "/loop").c_str());
        mkfifo((root + "/pipe").c_str(), 0644);
        writeFile(root + "/bad\nname", "");
        writeFile(root + "/caf\xe9", "12");
        // Sparse: past what a 32-bit size can show.
        int fd = open((root + "/huge").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0 || ftruncate(fd, 3221225472LL) != 0)
            abort();
        close(fd);
    }
    ~Tree() { std::system(("rm -rf '" + root + "'").c_str()); }
    std::string root;
};

pdirview *privateOf(dirview &v) { return pdirview::of(&v); }
bool reading(dirview &v) { return privateOf(v)->open != nullptr; }

// Drives the reading without a display, through the tick handler, until
// the directory is closed; every tick reads at least one entry, so the
// bound is the number of entries.
void readAll(dirview &v, int bound = 100000)
{
    for (int i = 0; i < bound && reading(v); ++i)
        v.GActivate(nullptr, GT_TICK);
    ASSERT_FALSE(reading(v)) << "the reading ended";
}

Rows rowsOf(dirview &v)
{
    Rows rows;
    pmultilistview *p = pmultilistview::of(&v);
    for (int r = 1; r <= v.Count(); ++r) {
        lvnode *n = p->row(r);
        rows.emplace_back(n->texts[0], n->texts[1]);
        EXPECT_STREQ(static_cast<dirfile *>(v.GetData(r))->name, n->texts[0]) << "the row's data is its record";
    }
    return rows;
}

std::vector<std::string> namesOf(dirview &v)
{
    std::vector<std::string> names;
    for (auto &row : rowsOf(v))
        names.push_back(row.first);
    return names;
}

int openDescriptors()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

}  // namespace

/* ---- path arithmetic ---- */

TEST(DirviewPath, HomeExpansionAndNormalisation)
{
    const char *oldHome = getenv("HOME");
    const std::string saved = oldHome ? oldHome : "";
    const passwd *root = getpwnam("root");
    ASSERT_NE(root, nullptr);
    const std::string rootHome = root->pw_dir;

    struct Case {
        const char *path;
        const char *home;   // null: HOME unset
        std::string expected;
    } cases[] = {
        {"~/src//./lib/../", "/home/u", "/home/u/src/"},
        {"~", "/home/u", "/home/u/"},
        {"~", nullptr, "~/"},
        {"/a/b/c/../../d", "/home/u", "/a/d/"},
        {"/..", "/home/u", "/"},
        {"/../..//x/.", "/home/u", "/x/"},
        {"/tmp", "/home/u", "/tmp/"},
        {"~nosuchuser/x", "/home/u", "~nosuchuser/x/"},
        {"~root/x", "/home/u", rootHome + (rootHome == "/" ? "x/" : "/x/")},
        {"~abcdefghijklmnopqrstuvwxyz/x", "/home/u", "~abcdefghijklmnopqrstuvwxyz/x/"},
        {"../up/./here", "/home/u", "../up/here/"},
        {"", "/home/u", ""},
    };
    for (const Case &c : cases) {
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(kt_internal::normaliseDir(kt_internal::expandHome(c.path)), c.expected)
            << c.path << " with HOME " << (c.home ? c.home : "unset");
    }
    if (oldHome)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

/* ---- what is listed, without a display ---- */

TEST(DirviewListing, OptionsAndPatternDecideWhatIsListedInOrderWithSizes)
{
    Tree tree;
    struct Case {
        const char *what;
        std::function<void(dirview &)> setup;
        Rows expected;
    } cases[] = {
        {"default: directories and files, case-insensitive order", [](dirview &) {},
         {{"..", ""}, {"A", "3"}, {"b", ""}, {"c", "5"}, {"caf\xe9", "2"}, {"huge", "3221225472"},
          {"link", "3"}, {"run.sh", "10"}}},
        {"directories first", [](dirview &v) { v.DirsFirst(); },
         {{"..", ""}, {"b", ""}, {"A", "3"}, {"c", "5"}, {"caf\xe9", "2"}, {"huge", "3221225472"},
          {"link", "3"}, {"run.sh", "10"}}},
        {"files only: no \"..\"", [](dirview &v) { v.FilesOnly(); },
         {{"A", "3"}, {"c", "5"}, {"caf\xe9", "2"}, {"huge", "3221225472"}, {"link", "3"}, {"run.sh", "10"}}},
        {"directories only", [](dirview &v) { v.DirsOnly(); }, {{"..", ""}, {"b", ""}}},
        {"a directory selector lists no files", [](dirview &v) { v.DirSelector(); }, {{"..", ""}, {"b", ""}}},
        {"dot files shown", [](dirview &v) { v.ShowPeriod(); },
         {{"..", ""}, {".hid", ""}, {".profile", "1"}, {"A", "3"}, {"b", ""}, {"c", "5"}, {"caf\xe9", "2"},
          {"huge", "3221225472"}, {"link", "3"}, {"run.sh", "10"}}},
        {"the pattern .* lists dot files without ShowPeriod; directories ignore patterns",
         [](dirview &v) { v.SetPattern(".*"); }, {{"..", ""}, {".hid", ""}, {".profile", "1"}, {"b", ""}}},
        {"a pattern filters files only", [](dirview &v) { v.SetPattern("[ac]*"); },
         {{"..", ""}, {"b", ""}, {"c", "5"}, {"caf\xe9", "2"}}},
        {"NoPeriod, DirsNormal and FileSelector undo their opposites",
         [](dirview &v) {
             v.ShowPeriod();
             v.DirsFirst();
             v.DirSelector();
             v.NoPeriod();
             v.DirsNormal();
             v.FileSelector();
         },
         {{"..", ""}, {"A", "3"}, {"b", ""}, {"c", "5"}, {"caf\xe9", "2"}, {"huge", "3221225472"},
          {"link", "3"}, {"run.sh", "10"}}},
    };
    for (const Case &c : cases) {
        dirview view(tree.root.c_str());
        c.setup(view);
        EXPECT_EQ(view.SetDir(tree.root.c_str()), 0) << c.what;
        readAll(view);
        EXPECT_EQ(rowsOf(view), c.expected) << c.what;
    }
}

TEST(DirviewListing, Latin1NamesSortWithoutRegardToCase)
{
    char tmpl[] = "/tmp/kt_dirview.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    // E acute capital and small, and the signs and letters without a
    // partner: multiplication and division signs, sharp s, y diaeresis.
    const std::vector<std::string> sorted = {"..", "Zoo", "z\xe8" "bre", "\xd7", "\xdf", "\xe9" "cho", "\xc9p\xe9" "e",
                                             "\xf7", "\xff"};
    for (size_t i = 1; i < sorted.size(); ++i)
        writeFile(root + "/" + sorted[i], "");
    dirview view(root.c_str());
    EXPECT_EQ(view.SetDir(root.c_str()), 0);
    readAll(view);
    EXPECT_EQ(namesOf(view), sorted);
    std::system(("rm -rf '" + root + "'").c_str());
}

TEST(DirviewListing, RootHasNoParentRowAndMissingDirectoriesFail)
{
    dirview view("/");
    view.DirsOnly();
    ASSERT_EQ(view.SetDir("/"), 0);
    readAll(view);
    ASSERT_GT(view.Count(), 0);
    for (const std::string &name : namesOf(view))
        EXPECT_NE(name, "..");

    Tree tree;
    kt_test::TempHome home;
    setenv("HOME", tree.root.c_str(), 1);
    ASSERT_EQ(view.SetDir("~//b/../b/./"), 0);
    char expanded[512];
    view.GetDir(expanded, sizeof expanded);
    EXPECT_EQ(std::string(expanded), tree.root + "/b/") << "expanded and normalised";
    readAll(view);
    EXPECT_EQ(namesOf(view), (std::vector<std::string>{"..", "inner"}));

    EXPECT_EQ(view.SetDir((tree.root + "/missing").c_str()), 1);
    EXPECT_EQ(view.Count(), 0) << "not even \"..\": its status cannot be read";
    EXPECT_FALSE(reading(view));
    char dir[512];
    view.GetDir(dir, sizeof dir);
    EXPECT_EQ(std::string(dir), tree.root + "/missing/");
}

TEST(DirviewListing, OverlongPathsAreRefusedAndCopiesAreBounded)
{
    Tree tree;
    dirview view(tree.root.c_str());
    ASSERT_EQ(view.SetDir(tree.root.c_str()), 0);
    readAll(view);
    const Rows before = rowsOf(view);

    // Real directories, so that a cut path would name another existing one.
    std::string deep = tree.root;
    while (deep.size() < 420) {
        deep += "/dddddddddddddddddddddddddddddd";
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    EXPECT_EQ(view.SetDir(deep.c_str()), 1) << "refused, not cut";
    char dir[600];
    view.GetDir(dir, sizeof dir);
    EXPECT_EQ(std::string(dir), tree.root + "/") << "the view stays where it was";
    EXPECT_EQ(rowsOf(view), before);

    char small[4];
    view.GetDir(small, sizeof small);
    EXPECT_EQ(std::string(small), tree.root.substr(0, 3));
    view.GetDir(small, 0);      // writes nothing
    view.Selected(2);           // "A"
    view.GetFile(small, sizeof small);
    EXPECT_STREQ(small, "A");

    // A pattern longer than 99 characters is cut there.
    view.SetPattern(("c" + std::string(98, '*') + "zzz").c_str());
    readAll(view);
    EXPECT_EQ(namesOf(view), (std::vector<std::string>{"..", "b", "c", "caf\xe9", "dddddddddddddddddddddddddddddd"}));
}

TEST(DirviewListing, FileQueriesSkipDirectories)
{
    Tree tree;
    dirview view(tree.root.c_str());
    ASSERT_EQ(view.SetDir(tree.root.c_str()), 0);
    readAll(view);
    char name[64];
    view.Selected(3);   // "b", a directory
    view.GetFile(name, sizeof name);
    EXPECT_STREQ(name, "");
    view.Selected(4);
    view.GetFile(name, sizeof name);
    EXPECT_STREQ(name, "c");

    for (int r : {1, 2, 3, 6})
        view.MarkItem(r);
    EXPECT_EQ(view.IsSelectedMarked(), 0);
    view.Selected(6);
    EXPECT_EQ(view.IsSelectedMarked(), -1);
    std::vector<std::string> files;
    for (int r = view.FindNextMarked(0, name, sizeof name); r; r = view.FindNextMarked(r, name, sizeof name))
        files.push_back(name);
    EXPECT_EQ(files, (std::vector<std::string>{"A", "huge"})) << "the marked \"..\" and b are skipped";
    EXPECT_EQ(view.FindNextMarked(6, name, sizeof name), 0);
    EXPECT_EQ(view.multilistview::FindNextMarked(0), 1) << "the list's own form stays visible";
}

/* ---- reading ---- */

TEST(DirviewReading, LargeDirectoryArrivesSortedSliceBySlice)
{
    Tree tree;
    const std::string big = tree.root + "/big";
    ASSERT_EQ(mkdir(big.c_str(), 0755), 0);
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        // Mixed case and an order unrelated to the creation order.
        snprintf(name, sizeof name, "%c%05d", (i % 2) ? 'F' : 'f', (i * 7919) % kFiles);
        writeFile(big + "/" + name, "");
    }
    dirview view(big.c_str());
    view.DirsFirst();
    ASSERT_EQ(view.SetDir(big.c_str()), 0);
    EXPECT_EQ(view.Count(), 1) << "\"..\" at once, the entries on the ticks";
    int last = 1;
    bool removed = false;
    for (int i = 0; i <= kFiles && reading(view); ++i) {
        view.GActivate(nullptr, GT_TICK);
        EXPECT_GT(view.Count(), last) << "every slice lists at least one entry";
        if (!removed && view.Count() > 2) {
            view.Remove(2);     // the application changes the rows while they arrive
            removed = true;
        }
        last = view.Count();
        const std::vector<std::string> names = namesOf(view);
        for (size_t k = 2; k < names.size(); ++k)
            ASSERT_LT(strcasecmp(names[k - 1].c_str(), names[k].c_str()), 0) << "sorted after every slice";
    }
    EXPECT_FALSE(reading(view));
    EXPECT_EQ(view.Count(), kFiles);
}

namespace {

// The slice budget while it lives: `microseconds` a slice (0: the budget
// is spent before the first entry), no tick cut short by the clock.
struct SliceBudget {
    explicit SliceBudget(long microseconds) { kt_internal::dirviewSlice(microseconds, false); }
    ~SliceBudget() { kt_internal::dirviewSlice(-1); }
};

// The rows' nodes, first to last.
std::vector<lvnode *> rowNodes(dirview &v)
{
    std::vector<lvnode *> nodes;
    pmultilistview *p = pmultilistview::of(&v);
    for (node *n = p->rows.head; n->next; n = n->next)
        nodes.push_back(static_cast<lvnode *>(n));
    return nodes;
}

// The names of a directory in the order readdir() gives them, which is the
// order the view reads them in.
std::vector<std::string> readOrder(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d))
            names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace

// What a program sees after each slice: the rows it already had stay, the
// same nodes with the same records in the same order, the selected row
// stays selected; the new rows go where the order puts them, ".." first,
// directories first when asked, otherwise by name without regard to case,
// and names equal but for case in the order they were read.
TEST(DirviewReading, EachSliceKeepsTheRowsAndPlacesTheNewOnesInOrder)
{
    Tree tree;
    const std::string dir = tree.root + "/mixed";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    int expected = 1;   // ".."
    for (int i = 0; i < 400; ++i) {
        char name[32];
        // Long shared prefixes, names equal but for case, bytes above 127,
        // and directories among the files.
        snprintf(name, sizeof name, "%s%04d%s", (i % 3) ? "entry_with_a_long_prefix_" : "E", (i * 7919) % 400,
                 (i % 5 == 0) ? "\xe9" : "");
        const std::string path = dir + "/" + name;
        if (i % 7 == 0)
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        else
            writeFile(path, std::string(static_cast<size_t>(i % 4), 'x'));
        ++expected;
    }
    for (int i = 0; i < 40; ++i) {
        const std::string lower = dir + "/same" + std::to_string(i), upper = dir + "/SAME" + std::to_string(i);
        writeFile(lower, "");
        if (i % 2)
            ASSERT_EQ(mkdir(upper.c_str(), 0755), 0);
        else
            writeFile(upper, "");
        expected += 2;
    }
    std::vector<std::string> order = readOrder(dir);
    auto arrival = [&](const char *name) { return std::find(order.begin(), order.end(), name) - order.begin(); };

    struct Case {
        const char *what;
        bool dirsFirst;
        long slice;     // microseconds; 0: one entry a slice
    } cases[] = {
        {"one entry a slice", false, 0},
        {"one entry a slice, directories first", true, 0},
        {"long slices", false, 200000},
        {"long slices, directories first", true, 200000},
    };
    for (const Case &c : cases) {
        SliceBudget budget(c.slice);
        dirview view(dir.c_str());
        if (c.dirsFirst)
            view.DirsFirst();
        ASSERT_EQ(view.SetDir(dir.c_str()), 0) << c.what;
        auto before = [&](const dirfile *a, const dirfile *b) {
            const bool ap = strcmp(a->name, "..") == 0, bp = strcmp(b->name, "..") == 0;
            if (ap || bp)
                return ap && !bp;
            const bool ad = S_ISDIR(a->status.st_mode), bd = S_ISDIR(b->status.st_mode);
            if (c.dirsFirst && ad != bd)
                return ad;
            return strcasecmp(a->name, b->name) < 0;
        };
        std::vector<lvnode *> last = rowNodes(view);
        lvnode *selected = nullptr;
        bool removed = false;
        // Each tick reads at least one entry, or finds the end.
        for (size_t tick = 0; tick <= order.size() && reading(view); ++tick) {
            view.GActivate(nullptr, GT_TICK);
            const std::vector<lvnode *> rows = rowNodes(view);
            ASSERT_EQ(static_cast<int>(rows.size()), view.Count()) << c.what;
            // The old rows, in their old order.
            size_t at = 0;
            for (lvnode *n : rows)
                if (at < last.size() && n == last[at])
                    ++at;
            ASSERT_EQ(at, last.size()) << c.what << ": a row was lost or moved after tick " << tick;
            for (size_t i = 0; i < rows.size(); ++i) {
                const dirfile *f = static_cast<const dirfile *>(rows[i]->data);
                ASSERT_NE(f, nullptr) << c.what;
                ASSERT_STREQ(rows[i]->texts[0], f->name) << c.what;
                if (i == 0)
                    continue;
                const dirfile *e = static_cast<const dirfile *>(rows[i - 1]->data);
                ASSERT_FALSE(before(f, e)) << c.what << ": " << e->name << " before " << f->name;
                if (!before(e, f)) {
                    ASSERT_LT(arrival(e->name), arrival(f->name)) << c.what << ": equal names in read order";
                }
            }
            // Numbers counted from the first row, not through the list's
            // own idea of where its rows are.
            if (selected) {
                ASSERT_GE(view.Selected(), 1) << c.what;
                ASSERT_EQ(rows[static_cast<size_t>(view.Selected()) - 1], selected) << c.what << ": the selection stays";
            }
            ASSERT_EQ(rows[static_cast<size_t>(view.Top()) - 1], pmultilistview::of(&view)->topnode) << c.what;
            if (!selected && rows.size() > 10) {
                view.Selected(static_cast<int>(rows.size()) - 3);
                selected = rows[rows.size() - 4];
            } else if (selected && !removed && rows.size() > 20) {
                view.Remove(5);     // the application changes the rows while they arrive
                removed = true;
            }
            last = rowNodes(view);
        }
        EXPECT_FALSE(reading(view)) << c.what;
        EXPECT_EQ(view.Count(), expected - (removed ? 1 : 0)) << c.what;
    }
}

// However many entries a slice skips ("." and "..", hidden names, names the
// pattern rejects, kinds that are not listed), it lists one while any is
// left, even when its time is spent before it reads the first.
TEST(DirviewReading, EverySliceListsAnEntryWhileAnyIsLeft)
{
    Tree tree;
    const std::string dir = tree.root + "/sparse";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i);
        writeFile(dir + "/keep" + n + ".c", "");
        writeFile(dir + "/.hidden" + n, "");
        writeFile(dir + "/other" + n + ".h", "");
        ASSERT_EQ(mkdir((dir + "/sub" + n).c_str(), 0755), 0);
    }
    SliceBudget spent(0);
    struct Case {
        const char *what;
        std::function<void(dirview &)> setup;
        int listed;     // ".." included
    } cases[] = {
        {"hidden names", [](dirview &) {}, 1 + 90},
        {"a pattern", [](dirview &v) { v.SetPattern("*.c"); }, 1 + 60},
        {"files only", [](dirview &v) { v.FilesOnly(); }, 60},
        {"directories only", [](dirview &v) { v.DirsOnly(); }, 1 + 30},
        {"directories and a pattern", [](dirview &v) { v.SetPattern("keep2*"); }, 1 + 30 + 11},
    };
    for (const Case &c : cases) {
        dirview view(dir.c_str());
        c.setup(view);
        ASSERT_EQ(view.SetDir(dir.c_str()), 0) << c.what;
        int last = view.Count();
        for (int tick = 0; tick < 1000 && reading(view); ++tick) {
            view.GActivate(nullptr, GT_TICK);
            if (reading(view) || view.Count() < c.listed) {
                ASSERT_GT(view.Count(), last) << c.what << ": tick " << tick << " listed nothing";
            }
            last = view.Count();
        }
        EXPECT_FALSE(reading(view)) << c.what;
        EXPECT_EQ(view.Count(), c.listed) << c.what;
    }
}

TEST(DirviewReading, TheOpenDirectoryIsClosedOnceWhateverEndsTheReading)
{
    Tree tree;
    const int baseline = openDescriptors();
    struct Case {
        const char *what;
        std::function<void(dirview *&)> end;
    } cases[] = {
        {"SetDir elsewhere", [&](dirview *&v) { v->SetDir("/"); }},
        {"SetPattern", [](dirview *&v) { v->SetPattern("*.txt"); }},
        {"RereadDir", [](dirview *&v) { v->RereadDir(); }},
        {"SetDir of a missing directory", [&](dirview *&v) { v->SetDir((tree.root + "/none").c_str()); }},
        {"Free", [](dirview *&v) { v->Free(); }},
        {"deleting the view", [](dirview *&v) {
             delete v;
             v = nullptr;
         }},
    };
    for (const Case &c : cases) {
        dirview *view = new dirview(tree.root.c_str());
        ASSERT_EQ(view->SetDir(tree.root.c_str()), 0);
        ASSERT_TRUE(reading(*view));
        EXPECT_EQ(openDescriptors(), baseline + 1) << c.what;
        c.end(view);
        const int open = view && reading(*view) ? 1 : 0;
        EXPECT_EQ(openDescriptors(), baseline + open) << c.what;
        if (view) {
            readAll(*view);
            EXPECT_EQ(openDescriptors(), baseline) << c.what;
            delete view;
        }
        EXPECT_EQ(openDescriptors(), baseline) << c.what;
    }
}

TEST(DirviewReading, ADirectoryThatVanishesWhileReadEndsTheReading)
{
    Tree tree;
    const std::string gone = tree.root + "/gone";
    ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
    for (int i = 0; i < 200; ++i)
        writeFile(gone + "/f" + std::to_string(i), "");
    dirview view(gone.c_str());
    ASSERT_EQ(view.SetDir(gone.c_str()), 0);
    ASSERT_EQ(std::system(("rm -rf '" + gone + "'").c_str()), 0);
    readAll(view, 1000);
    EXPECT_EQ(namesOf(view), std::vector<std::string>{".."}) << "entries that vanished are not listed";
}

/* ---- on the private server ---- */

namespace {

class DirviewTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        XResizeWindow(d, window->window(), 420, 420);
        XSync(d, False);
    }
    void show(dirview &v, const std::string &dir)
    {
        v.ID(kId);
        ASSERT_EQ(v.SetDir(dir.c_str()), 0);
        v.GSetLimits();
        place(&v, 10, 40, 380, 300);
        drain();
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        drain();
        v.ActivateKey();
        drain();
        finish(v);
    }
    // The same, with `path` linked to the view and placed above it.
    void showLinked(dirview &v, input &path, const std::string &dir)
    {
        path.MaxChars(300);
        v.ApplyInput(path);
        place(&path, 10, 5, 380, 25);
        show(v, dir);
    }
    static std::string textOf(input &path)
    {
        char text[512];
        path.Input(text, sizeof text);
        return text;
    }
    // Waits, through the loop's own ticks, until the reading is done.
    void finish(dirview &v)
    {
        ASSERT_GE(kt_test::ticksUntil([&] { return !reading(v); }, 100000), 0);
    }
    std::string dirOf(dirview &v)
    {
        char buffer[512];
        v.GetDir(buffer, sizeof buffer);
        return buffer;
    }
    gadget &nameField(dirview &v) { return pmultilistview::of(&v)->columns[0]->field; }
    int pitch(dirview &v) { return v.gg_font()->ascent + v.gg_font()->descent; }
    int rowOf(dirview &v, const char *name)
    {
        for (int r = 1; r <= v.Count(); ++r)
            if (strcmp(static_cast<dirfile *>(v.GetData(r))->name, name) == 0)
                return r;
        return 0;
    }
    void pointAtRow(dirview &v, int row)
    {
        kt_test::pointAt(&nameField(v), 40, (row - v.Top()) * pitch(v) + pitch(v) / 2);
    }

    Tree tree;
};

}  // namespace

TEST_F(DirviewTest, DoubleClickEntersADirectoryAndTheLinkedInputFollows)
{
    dirview view;
    input path;
    showLinked(view, path, tree.root);
    EXPECT_EQ(textOf(path), tree.root + "/");

    const int b = rowOf(view, "b");
    ASSERT_GT(b, 0);
    pointAtRow(view, b);
    kt_test::doubleClick(d, 1);
    drain();
    EXPECT_EQ(dirOf(view), tree.root + "/b/");
    finish(view);
    EXPECT_EQ(namesOf(view), (std::vector<std::string>{"..", "in.txt", "inner"}));
    EXPECT_EQ(textOf(path), tree.root + "/b/");

    // Return on ".." counts as a double click and goes up.
    view.ActivateKey();
    drain();
    view.Selected(1);
    kt_test::type(d, XK_Return);
    drain();
    EXPECT_EQ(dirOf(view), tree.root + "/");
    EXPECT_EQ(textOf(path), tree.root + "/");
    finish(view);
    EXPECT_GT(rowOf(view, "A"), 0);
}

// A directory that cannot be read is not entered: the view keeps its
// directory, rows, selection and linked input, and rings the bell.  One
// removed after it was listed fails to open as one without permission
// does, for root too.
TEST_F(DirviewTest, ADirectoryThatCannotBeOpenedIsNotEntered)
{
    const char *ways[] = {"double click", "Return"};
    for (const std::string way : ways) {
        SCOPED_TRACE(way);
        ASSERT_EQ(mkdir((tree.root + "/gone").c_str(), 0755), 0);
        dirview view;
        input path;
        showLinked(view, path, tree.root);
        const std::vector<std::string> before = namesOf(view);
        const int gone = rowOf(view, "gone");
        ASSERT_GT(gone, 0);
        ASSERT_EQ(rmdir((tree.root + "/gone").c_str()), 0);
        kt_test::BellCounter bells;
        if (way == "double click") {
            pointAtRow(view, gone);
            kt_test::doubleClick(d, 1);
        } else {
            view.Selected(gone);
            kt_test::type(d, XK_Return);
        }
        drain();
        EXPECT_EQ(bells.rung(d), 1);
        EXPECT_EQ(dirOf(view), tree.root + "/");
        EXPECT_EQ(namesOf(view), before);
        EXPECT_EQ(view.Selected(), gone);
        EXPECT_EQ(textOf(path), tree.root + "/");
    }
}

TEST_F(DirviewTest, FilesReportTheViewDirectoriesOnlyInADirectorySelector)
{
    dirview view;
    show(view, tree.root);

    pointAtRow(view, rowOf(view, "c"));
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{kId}) << "a file reports";
    char name[64];
    view.GetFile(name, sizeof name);
    EXPECT_STREQ(name, "c");

    pointAtRow(view, rowOf(view, "b"));
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{}) << "a directory only notifies";
    EXPECT_EQ(dirOf(view), tree.root + "/") << "a single click does not enter it";

    view.DirSelector();
    ASSERT_EQ(view.RereadDir(), 0);
    finish(view);
    pointAtRow(view, rowOf(view, "b"));
    kt_test::click(d, 1);
    EXPECT_EQ(drain(), std::vector<int>{kId}) << "a directory selector reports directories";
    EXPECT_EQ(view.Selected(), rowOf(view, "b"));
}

TEST_F(DirviewTest, ASymbolicLinkGetsTheLinkMarkOverItsIcon)
{
    dirview view;
    show(view, tree.root);
    gadget &field = nameField(view);
    const int h = view.gg_font()->ascent + view.gg_font()->descent;
    auto mark = [&](const char *name) {
        const int y = (rowOf(view, name) - view.Top()) * pitch(view);
        return std::vector<unsigned long>{
            kt_test::pixel(&field, 3, y + h - 7),   // the shadow-coloured square's corner
            kt_test::pixel(&field, 7, y + h - 5),   // inside the white square
            kt_test::pixel(&field, 5, y + h - 4),   // the black hook
            kt_test::pixel(&field, 7, y + h - 3),
        };
    };
    const std::vector<unsigned long> expected{view.col_shadow() & 0xffffff, 0xffffff, 0, 0};
    EXPECT_EQ(mark("link"), expected);
    EXPECT_NE(mark("A"), expected) << "the file it points to has no mark";
    // The link shows the icon of what it points to: the file's, not the
    // command's, from its top left down to the mark.
    const int yl = (rowOf(view, "link") - view.Top()) * pitch(view);
    const int ya = (rowOf(view, "A") - view.Top()) * pitch(view);
    EXPECT_EQ(kt_test::pixels(d, field.gg_win(), 0, yl, h, h - 8), kt_test::pixels(d, field.gg_win(), 0, ya, h, h - 8));
}

namespace {

// Counts the ticks that found the reading in progress, and notes whether
// the reading was still going when a key press reached the view; on its
// first reading tick it may press a key, which then waits in the queue.
class CountingView : public dirview {
public:
    CountingView(const char *dir, Display *d, bool pressOnFirstTick) : dirview(dir), d(d), press(pressOnFirstTick) {}
    int GActivate(XEvent *ev, int type) override
    {
        if (type == GT_TICK && reading(*this)) {
            if (readingTicks++ == 0 && press) {
                kt_test::pressKey(d, XK_Down);
                kt_test::releaseKey(d, XK_Down);
            }
        } else if (type == GT_KEY && countAtKey < 0) {
            countAtKey = Count();
            readingAtKey = reading(*this);
        }
        return dirview::GActivate(ev, type);
    }
    Display *d;
    bool press;
    int readingTicks = 0;
    int countAtKey = -1;
    bool readingAtKey = false;
};

// One entry a slice while it lives, and no tick cut short by the clock, so
// that slices are counted, not timed.
struct OneEntrySlices {
    OneEntrySlices() { kt_internal::dirviewSlice(0, false); }
    ~OneEntrySlices() { kt_internal::dirviewSlice(-1); }
};

}  // namespace

TEST_F(DirviewTest, ReadingGoesOnWhileNoEventWaitsAndServesInputBetweenSlices)
{
    const std::string many = tree.root + "/many";
    ASSERT_EQ(mkdir(many.c_str(), 0755), 0);
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        writeFile(many + "/m" + std::to_string(i), "");
    OneEntrySlices slices;

    struct Case {
        const char *what;
        bool press;
    } cases[] = {{"nothing waits", false}, {"a key press waits", true}};
    for (const Case &c : cases) {
        CountingView view(many.c_str(), d, c.press);
        view.ID(kId);
        view.GSetLimits();
        place(&view, 10, 40, 380, 300);
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        drain();
        view.ActivateKey();
        drain();
        ASSERT_TRUE(reading(view)) << c.what << ": drains run no tick";

        ASSERT_GE(kt_test::ticksUntil([&] { return !reading(view); }, 4 * kFiles), 0) << c.what;
        EXPECT_EQ(view.Count(), kFiles + 1) << c.what;
        // Before, a tick read one slice: kFiles ticks.  A tick now reads
        // slice after slice until an event waits; one more tick resumes
        // after the key, and one spare for an event the server sends anyway.
        EXPECT_LE(view.readingTicks, c.press ? 3 : 2) << c.what;
        if (c.press) {
            EXPECT_TRUE(view.readingAtKey) << "the key is served between two slices, not after the reading";
            EXPECT_GT(view.countAtKey, 1) << "a slice was listed before the key";
            EXPECT_LT(view.countAtKey, kFiles + 1);
        } else {
            EXPECT_EQ(view.countAtKey, -1) << "no key was pressed";
        }
        view.Free();
    }
}
