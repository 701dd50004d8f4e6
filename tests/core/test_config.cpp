/* config: reading and writing each item type, multi-valued items, kept
 * lines, the candidate paths of reading and writing, and writes that fail
 * (unwritable directory, full file-size limit, superuser-only system copy)
 * without harming the previous file. */
#include <gtest/gtest.h>

#include <ketrel/config.h>
#include "core/bounds_internal.h"
#include "core/resource_internal.h"
#include "kt_test.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kHeader = "## This is a generated file, Do not edit!\n";

void writeText(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fputs(text.c_str(), f);
    fclose(f);
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Runs `body` in a child process and returns its result (-1: the child did
// not end normally).
int inChild(const std::function<int()> &body)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// As inChild, but the child first becomes the unprivileged user 65534.
int asNobody(const std::function<int()> &body)
{
    return inChild([&] {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            return 99;
        return body();
    });
}

// A temporary HOME and a temporary system directory for every test.
class Config : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kt_sysdir.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        sys = std::string(tmpl) + "/";
        kt_internal::setSystemDirectory(sys.c_str());
        home = fakeHome.path() + "/";
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + sys + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        kt_internal::setSystemDirectory("/usr/lib/X11/Ketrel/");
    }

    kt_test::TempHome fakeHome;
    std::string home;
    std::string sys;
};

TEST_F(Config, EachTypeReadsItsValue)
{
    struct Case {
        const char *spec;
        const char *text;   // the part after "key="
        int before;
        int after;
    } cases[] = {
        {"B:key", "TRUE", 0, 1},
        {"b:key", "true", 0, 1},         // the type letter in any case
        {"B:key", "yes", 1, 0},
        {"B:key", "", 1, 0},
        {"Eshift,control,alt:key", "Control", 0, 1},
        {"Eshift,control,alt:key", "alt", 0, 2},
        {"Eshift,control,alt:key", "meta", 2, 0},
        {"Enormal,irix,pOS:key", "IRIX", 0, 1},
        {"Ea-b,c:key", "c", 0, 1},       // a '-' in a word list is no option
        {"I:key", "42", 0, 42},
        {"I:key", "-7", 0, -7},
        {"I:key", "12abc", 0, 12},
        {"I:key", "abc", 5, 5},          // no number: unchanged
        {"I:key", "", 5, 5},
        // numbers from a file are bounded, so no arithmetic on them overflows
        {"I:key", "99999999999", 0, kt_internal::kExternalIntLimit},
        {"I:key", "-2147483648", 0, -kt_internal::kExternalIntLimit},
        {"W:key", "anything", 0, 1},
        {"W:key", "", 0, 1},
        {"X:key", "1", 5, 5},            // unknown type: never read
    };
    for (const Case &c : cases) {
        writeText(home + ".types", std::string("key=") + c.text + "\n");
        int value = c.before;
        configopts table[] = {{c.spec, &value}, {nullptr, nullptr}};
        config cfg("types");
        cfg.SetItems(table);
        EXPECT_EQ(cfg.Read(), 0);
        EXPECT_EQ(value, c.after) << c.spec << " with " << c.text;
    }
}

TEST_F(Config, StringsAreCutToTheirWidthAndTerminated)
{
    const std::string longText(120, 'x');
    struct Case {
        const char *spec;
        std::string text;
        std::string after;
    } cases[] = {
        {"T80:key", longText, longText.substr(0, 79)},
        {"S5:key", "abcdefgh", "abcd"},
        {"S5:key", "abcd", "abcd"},
        {"S1:key", "abc", ""},
        {"S:key", longText, longText},   // without width: copied whole
        {"T20:key", "", ""},
        {"S20:key", " spaced = value", " spaced = value"},
    };
    for (const Case &c : cases) {
        writeText(home + ".strings", "key=" + c.text + "\n");
        char value[800];
        memset(value, '#', sizeof value);
        configopts table[] = {{c.spec, value}, {nullptr, nullptr}};
        config cfg("strings");
        cfg.SetItems(table);
        ASSERT_EQ(cfg.Read(), 0);
        EXPECT_EQ(std::string(value), c.after) << c.spec;
        EXPECT_EQ(value[c.after.size() + 1], '#') << c.spec << ": nothing beyond the terminator";
    }
}

TEST_F(Config, LinesSplitIntoKeyAndValue)
{
    char text[40];
    int flag;
    char longkey[100];
    const std::string key99(99, 'k');
    std::string longspec = "S100:" + key99;
    configopts table[] = {
        {"S40:key", text},
        {"B:flag", &flag},
        {longspec.c_str(), longkey},
        {nullptr, nullptr},
    };
    struct Case {
        std::string file;
        std::string text;   // "-": not set
        int flag;           // -1: not set
        std::string longkey;
    } cases[] = {
        {"key = v\n", " v", -1, "-"},                      // key cut at the blank
        {"key\tjunk=v\nflag=true", "v", 1, "-"},           // last line without newline
        {"key=a=b\n", "a=b", -1, "-"},                     // value after the first '='
        {"key\n", "", -1, "-"},                            // no '=': empty value
        {"Key=upper\n", "-", -1, "-"},                     // keys are case-sensitive
        {key99 + "xyz=long\n", "-", -1, "long"},           // key cut to 99
        // a CR before the line end belongs to the line end
        {"key=v\r\nflag=true\r\n", "v", 1, "-"},
        {"key=v\r\r\n", "v\r", -1, "-"},                   // only one CR
        {"key=a\rb\n", "a\rb", -1, "-"},                    // a CR inside stays
        {"flag=true\r", "-", 1, "-"},                       // last line without newline
        {"key\r\n", "", -1, "-"},                          // no '=' either
    };
    for (const Case &c : cases) {
        writeText(home + ".split", c.file);
        strcpy(text, "-");
        strcpy(longkey, "-");
        flag = -1;
        config cfg("split");
        cfg.SetItems(table);
        ASSERT_EQ(cfg.Read(), 0);
        EXPECT_EQ(std::string(text), c.text) << c.file;
        EXPECT_EQ(flag, c.flag) << c.file;
        EXPECT_EQ(std::string(longkey), c.longkey) << c.file;
    }
}

TEST_F(Config, TheTailOfAnOverlongLineSetsNothing)
{
    char text[800] = "";
    int flag = 0;
    configopts table[] = {{"S:key", text}, {"B:flag", &flag}, {nullptr, nullptr}};
    // The value runs past the 799-character line limit and its tail looks
    // like a line of its own.
    std::string line = "key=" + std::string(795, 'v') + "flag=true";
    writeText(home + ".overlong", line + "\n");
    config cfg("overlong");
    cfg.SetItems(table);
    ASSERT_EQ(cfg.Read(), 0);
    EXPECT_EQ(std::string(text), std::string(795, 'v'));
    EXPECT_EQ(flag, 0);
}

TEST_F(Config, AKeptOverlongLineIsWrittenBackWhole)
{
    int flag = 1;
    configopts table[] = {{"B:flag", &flag}, {nullptr, nullptr}};
    std::string unknown = "# " + std::string(797, 'c') + "flag=false";
    writeText(home + ".overlong", unknown + "\n");
    config cfg("overlong");
    cfg.SetItems(table);
    cfg.LeaveUnknownLines();
    ASSERT_EQ(cfg.Read(), 0);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(cfg.Write(), 0);
    EXPECT_EQ(kt_test::readFile(home + ".overlong"), unknown + "\nflag=true\n");
}

TEST_F(Config, EachTypeWritesItsLine)
{
    struct Case {
        const char *spec;
        int number;
        const char *text;
        const char *line;   // "" when no line is written
    } cases[] = {
        {"B:key", 1, nullptr, "key=true\n"},
        {"B:key", 0, nullptr, "key=false\n"},
        {"B:key", -3, nullptr, "key=true\n"},
        {"Eshift,control,alt:key", 1, nullptr, "key=control\n"},
        {"Eshift,control,alt:key", 7, nullptr, "key=alt\n"},   // past the end: last
        {"Eshift,control,alt:key", -1, nullptr, ""},           // negative: none
        {"I:key", -12, nullptr, "key=-12\n"},
        {"W:key", 1, nullptr, "key=\n"},
        {"W:key", 0, nullptr, ""},
        {"S20:key", 0, "", "key=\n"},                          // S always
        {"S20:key", 0, "text", "key=text\n"},
        {"T20:key", 0, "", ""},                                // T only when set
        {"T20:key", 0, "text", "key=text\n"},
        {"X:key", 1, nullptr, ""},
    };
    for (const Case &c : cases) {
        int number = c.number;
        char text[20] = "";
        if (c.text)
            strcpy(text, c.text);
        configopts table[] = {{c.spec, c.text ? static_cast<void *>(text) : &number},
                              {nullptr, nullptr}};
        config cfg("out");
        cfg.SetItems(table);
        ASSERT_EQ(cfg.Write(), 0) << c.spec;
        EXPECT_EQ(kt_test::readFile(home + ".out"), kHeader + c.line) << c.spec << " " << c.number;
    }
}

TEST_F(Config, WrittenValuesReadBackUnchanged)
{
    int b = 1, e = 2, i = -40, w = 1;
    char s[30] = "a value with = and  blanks";
    configopts table[] = {{"B:b", &b}, {"Ex,y,z:e", &e}, {"I:i", &i},
                          {"W:w", &w}, {"S30:s", s},     {nullptr, nullptr}};
    config out("roundtrip");
    out.SetItems(table);
    ASSERT_EQ(out.Write(), 0);

    b = e = i = w = 0;
    s[0] = '\0';
    config in("roundtrip");
    in.SetItems(table);
    ASSERT_EQ(in.Read(), 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(e, 2);
    EXPECT_EQ(i, -40);
    EXPECT_EQ(w, 1);
    EXPECT_STREQ(s, "a value with = and  blanks");
}

TEST_F(Config, EveryReadClearsPresenceFlagsAndCounters)
{
    int present = 1, counter = 4, plain = 6;
    configopts table[] = {{"W:present", &present}, {"I-MC:k", &counter}, {"I:plain", &plain},
                          {nullptr, nullptr}};
    writeText(home + ".flags", "other=1\n");
    config found("flags");
    found.SetItems(table);
    EXPECT_EQ(found.Read(), 0);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(plain, 6);

    present = counter = 1;
    config missing("no-such-file");
    missing.SetItems(table);
    EXPECT_EQ(missing.Read(), 1);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(plain, 6);
}

// Counter, three elements each led by an optional companion, a plain key.
struct MultiTable {
    int count = 0;
    char file[3][20] = {};
    int size[3] = {};
    int plain = 0;
    configopts table[9] = {
        {"I-MC:file", &count},
        {"I-O:size", &size[0]}, {"S20-MV:file", file[0]},
        {"I -O:size", &size[1]}, {"S20- M V:file", file[1]},   // blanks in options
        {"I-O:size", &size[2]}, {"S20-mv:file", file[2]},      // role letter in any case
        {"I:plain", &plain},
        {nullptr, nullptr},
    };
};

TEST_F(Config, TheNthLineOfAMultiValuedKeyFillsTheNthElement)
{
    struct Case {
        std::string file;
        int count;
        std::vector<std::string> files;
    } cases[] = {
        {"file=a\nplain=1\nfile=b\nfile=c\n", 3, {"a", "b", "c"}},
        {"file=a\n", 1, {"a", "", ""}},
        {"plain=1\n", 0, {"", "", ""}},
        {"file=a\nfile=b\nfile=c\nfile=d\n", 3, {"a", "b", "c"}},   // no fourth element
    };
    for (const Case &c : cases) {
        MultiTable t;
        t.count = 9;
        writeText(home + ".multi", c.file);
        config cfg("multi");
        cfg.SetItems(t.table);
        cfg.LeaveUnknownLines();
        ASSERT_EQ(cfg.Read(), 0);
        EXPECT_EQ(t.count, c.count) << c.file;
        for (int n = 0; n < 3; n++)
            EXPECT_EQ(std::string(t.file[n]), c.files[n]) << c.file << " element " << n;
        // a line that some item has is never kept, even with no element left
        ASSERT_EQ(cfg.Write(), 0);
        EXPECT_EQ(kt_test::readFile(home + ".multi").find("file=d"), std::string::npos);
    }
}

TEST_F(Config, OptionalItemsAreWrittenWhileElementsArePending)
{
    struct Case {
        int count;
        std::string expected;
    } cases[] = {
        {0, "file=a\nfile=b\nfile=c\nplain=0\n"},
        {1, "size=10\nfile=a\nfile=b\nfile=c\nplain=0\n"},
        {2, "size=10\nfile=a\nsize=11\nfile=b\nfile=c\nplain=0\n"},
        {3, "size=10\nfile=a\nsize=11\nfile=b\nsize=12\nfile=c\nplain=0\n"},
    };
    for (const Case &c : cases) {
        MultiTable t;
        t.count = c.count;
        strcpy(t.file[0], "a");
        strcpy(t.file[1], "b");
        strcpy(t.file[2], "c");
        t.size[0] = 10, t.size[1] = 11, t.size[2] = 12;
        config cfg("multi");
        cfg.SetItems(t.table);
        ASSERT_EQ(cfg.Write(), 0);
        EXPECT_EQ(kt_test::readFile(home + ".multi"), kHeader + c.expected) << c.count;
    }
}

TEST_F(Config, AWriteDoesNotInheritPendingElementsFromAnEarlierWrite)
{
    int count = 5;
    char element[4] = "a";
    configopts first[] = {{"I-MC:k", &count}, {"S4-MV:k", element}, {nullptr, nullptr}};
    config a("first");
    a.SetItems(first);
    ASSERT_EQ(a.Write(), 0);

    int extra = 7;
    configopts second[] = {{"I-O:extra", &extra}, {nullptr, nullptr}};
    config b("second");
    b.SetItems(second);
    ASSERT_EQ(b.Write(), 0);
    EXPECT_EQ(kt_test::readFile(home + ".second"), kHeader);
}

TEST_F(Config, KeptLinesComeFirstAndReplaceTheHeader)
{
    int flag = 0;
    configopts table[] = {{"B:flag", &flag}, {nullptr, nullptr}};
    writeText(home + ".keep", "# a comment\nflag=true\nunknown=value\n\n");

    config keeping("keep");
    keeping.SetItems(table);
    keeping.LeaveUnknownLines();
    ASSERT_EQ(keeping.Read(), 0);
    EXPECT_EQ(flag, 1);
    // reading again must not keep the lines twice
    ASSERT_EQ(keeping.Read(), 0);
    ASSERT_EQ(keeping.Write(), 0);
    EXPECT_EQ(kt_test::readFile(home + ".keep"), "# a comment\nunknown=value\n\nflag=true\n");

    config dropping("keep");
    dropping.SetItems(table);
    ASSERT_EQ(dropping.Read(), 0);
    ASSERT_EQ(dropping.Write(), 0);
    EXPECT_EQ(kt_test::readFile(home + ".keep"), kHeader + "flag=true\n");
}

TEST_F(Config, ReadTriesTheCandidatePathsInOrder)
{
    ASSERT_EQ(mkdir((sys + "~").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((home + "sub").c_str(), 0755), 0);
    struct Case {
        const char *name;
        std::vector<std::string> files;   // created, each holding its own index
        int read;                         // index of the file read, -1 none
    } cases[] = {
        {"app", {home + ".app", sys + "app"}, 0},
        {"app", {sys + "app"}, 0},
        {"app", {home + "app"}, -1},                       // no dot: not a candidate
        {"~/app", {home + "app", sys + "~/app"}, 0},
        {"~/app", {sys + "~/app"}, 0},
        {"~/app", {home + ".app"}, -1},
        {"/nowhere/app", {home + ".app", sys + "app"}, -1},  // a path: only itself
    };
    for (const Case &c : cases) {
        for (size_t n = 0; n < c.files.size(); n++)
            writeText(c.files[n], "which=" + std::to_string(n) + "\n");
        int which = -1;
        configopts table[] = {{"I:which", &which}, {nullptr, nullptr}};
        config cfg(c.name);
        cfg.SetItems(table);
        EXPECT_EQ(cfg.Read(), c.read < 0 ? 1 : 0) << c.name;
        EXPECT_EQ(which, c.read) << c.name;
        for (const std::string &f : c.files)
            unlink(f.c_str());
    }

    // a name with '/' is read as given
    writeText(home + "sub/app", "which=3\n");
    int which = -1;
    configopts table[] = {{"I:which", &which}, {nullptr, nullptr}};
    config path((home + "sub/app").c_str());
    path.SetItems(table);
    EXPECT_EQ(path.Read(), 0);
    EXPECT_EQ(which, 3);

    // a directory under the first name does not hide the system file
    ASSERT_EQ(mkdir((home + ".dir").c_str(), 0755), 0);
    writeText(sys + "dir", "which=4\n");
    config dir("dir");
    dir.SetItems(table);
    EXPECT_EQ(dir.Read(), 0);
    EXPECT_EQ(which, 4);
}

TEST_F(Config, AnythingButARegularFileIsSkippedWithOneWarning)
{
    // Each would stop a plain read for good: a FIFO without a writer, a
    // device that never ends; a directory reads as empty.
    struct Case {
        const char *what;
        std::function<int(const std::string &)> make;
    } cases[] = {
        {"a FIFO", [](const std::string &p) { return mkfifo(p.c_str(), 0600); }},
        {"a link to an endless device", [](const std::string &p) { return symlink("/dev/zero", p.c_str()); }},
        {"a directory", [](const std::string &p) { return mkdir(p.c_str(), 0700); }},
    };
    writeText(sys + "planted", "which=2\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = home + ".planted";
        ASSERT_EQ(c.make(path), 0);
        kt_test::StderrCapture errors;
        int result = kt_test::runInChild([] {
            int which = 0;
            configopts table[] = {{"I:which", &which}, {nullptr, nullptr}};
            config cfg("planted");
            cfg.SetItems(table);
            return cfg.Read() == 0 ? which : 100;
        });
        EXPECT_EQ(result, 2) << "the next candidate is read";
        std::string text = errors.text();
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_EQ(text.find("Warning"), text.rfind("Warning")) << "one warning: " << text;
        std::string cmd = "rm -rf '" + path + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
}

TEST_F(Config, WritePlacesTheUserFile)
{
    ASSERT_EQ(mkdir((home + "sub").c_str(), 0755), 0);
    struct Case {
        std::string name;
        const char *display;
        std::string path;
    } cases[] = {
        {"app", nullptr, home + ".app"},
        {"app", ":0.0", home + ".app_:0.0"},
        {"app", "host/x:1", home + ".app_host_x:1"},   // no directory from the display
        {"~/app", nullptr, home + "app"},
        {"~/app", ":2", home + "app_:2"},
        {home + "sub/app", ":3", home + "sub/app"},    // a path is written as given
    };
    int value = 1;
    configopts table[] = {{"I:value", &value}, {nullptr, nullptr}};
    for (const Case &c : cases) {
        config cfg(c.name.c_str());
        cfg.SetItems(table);
        kt_internal::setConfigDisplayString(&cfg, c.display);
        ASSERT_EQ(cfg.Write(), 0) << c.name;
        EXPECT_EQ(kt_test::readFile(c.path), kHeader + "value=1\n") << c.path;
        unlink(c.path.c_str());
    }
    std::vector<std::string> left = entries(fakeHome.path());
    EXPECT_EQ(left, std::vector<std::string>{"sub"});
}

TEST_F(Config, WriteWithoutHomeFails)
{
    int value = 1;
    configopts table[] = {{"I:value", &value}, {nullptr, nullptr}};
    unsetenv("HOME");
    config cfg("app");
    cfg.SetItems(table);
    EXPECT_EQ(cfg.Write(), 1);
    setenv("HOME", fakeHome.path().c_str(), 1);
}

TEST_F(Config, AFailedWriteKeepsThePreviousFile)
{
    const std::string previous = "previous=contents\n";
    char text[300];
    int value = 1;
    configopts table[] = {{"S300:text", text}, {"I:value", &value}, {nullptr, nullptr}};
    struct Case {
        const char *what;
        std::string text;
        std::function<int(config &)> write;
    } cases[] = {
        {"a line longer than the output line", std::string(250, 'x'),
         [](config &c) { return c.Write(); }},
        {"a value with a line break", "one\nvalue=2", [](config &c) { return c.Write(); }},
        {"a directory the user cannot write", "short",
         [this](config &c) {
             chmod(fakeHome.path().c_str(), 0755);
             return asNobody([&] { return c.Write(); });
         }},
        {"a file-size limit reached while writing", std::string(150, 'y'),
         [](config &c) {
             return inChild([&] {
                 signal(SIGXFSZ, SIG_IGN);
                 struct rlimit limit = {100, 100};
                 setrlimit(RLIMIT_FSIZE, &limit);
                 return c.Write();
             });
         }},
    };
    for (const Case &c : cases) {
        writeText(home + ".kept", previous);
        strcpy(text, c.text.c_str());
        config cfg("kept");
        cfg.SetItems(table);
        EXPECT_EQ(c.write(cfg), 1) << c.what;
        EXPECT_EQ(kt_test::readFile(home + ".kept"), previous) << c.what;
        EXPECT_EQ(entries(fakeHome.path()), std::vector<std::string>{".kept"})
            << c.what << ": no temporary file left";
    }
}

TEST_F(Config, RootWriteIsForTheSuperuserOnly)
{
    int value = 3;
    configopts table[] = {{"I:value", &value}, {nullptr, nullptr}};
    writeText(home + ".Ketrel", "# kept\nunknown=1\n");
    config cfg("Ketrel");
    cfg.SetItems(table);
    cfg.LeaveUnknownLines();
    kt_internal::setConfigDisplayString(&cfg, ":0");
    ASSERT_EQ(cfg.Read(), 0);

    EXPECT_EQ(asNobody([&] { return cfg.RootWrite(); }), 1);
    EXPECT_TRUE(entries(sys).empty());

    if (getuid() != 0)
        GTEST_SKIP() << "the superuser's write needs root";
    // no kept lines and no display string in the system copy
    ASSERT_EQ(cfg.RootWrite(), 0);
    EXPECT_EQ(kt_test::readFile(sys + "Ketrel"), kHeader + "value=3\n");
}

TEST_F(Config, RootWriteKeepsToTheSystemDirectory)
{
    if (getuid() != 0)
        GTEST_SKIP() << "the superuser's write needs root";
    int value = 3;
    configopts table[] = {{"I:value", &value}, {nullptr, nullptr}};
    for (const char *name : {"../escape", "sub/file", ".hidden", "..", "", "~/file"}) {
        config cfg(name);
        cfg.SetItems(table);
        EXPECT_EQ(cfg.RootWrite(), 1) << name;
    }
    EXPECT_TRUE(entries(sys).empty());
    std::string parent = sys.substr(0, sys.rfind('/', sys.size() - 2) + 1);
    EXPECT_FALSE(exists(parent + "escape"));

    // a failed system write leaves the previous system file
    writeText(sys + "Ketrel", "previous\n");
    char text[300];
    memset(text, 'x', 250);
    text[250] = '\0';
    configopts longline[] = {{"S300:text", text}, {nullptr, nullptr}};
    config cfg("Ketrel");
    cfg.SetItems(longline);
    EXPECT_EQ(cfg.RootWrite(), 1);
    EXPECT_EQ(kt_test::readFile(sys + "Ketrel"), "previous\n");
}

TEST_F(Config, WithoutAnOpenDisplayNoDisplayStringIsUsed)
{
    int value = 1;
    configopts table[] = {{"I:value", &value}, {nullptr, nullptr}};
    config cfg("app");
    cfg.SetItems(table);
    cfg.SetDisplayConfig(static_cast<Xdisplay *>(nullptr));
    ASSERT_EQ(cfg.Write(), 0);
    EXPECT_TRUE(exists(home + ".app"));
}

}  // namespace
