/* X resources and library options: options taken out of argv, the priority
 * of the nine resource sources, the per-host file, the saved run-time
 * resources and the repair of a missing HOME or USER.  The databases are
 * process-wide and cannot be reset, so every test uses keys of its own. */
#include <gtest/gtest.h>

#include <ketrel/object.h>
#include "core/resource_internal.h"
#include <ketrel/ketrel_config.h>
#include "kt_test.h"
#include <ketrel/resource.h>
#include <ketrel/tools.h>

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A null-terminated argument vector as main() receives it.
class Args {
public:
    // Each string is copied into `store`, and `pointers` takes the address of its first character,
    // so the vector looks like main()'s argv. `store` is filled once here and never resized, so
    // those addresses stay valid for the object's life.
    Args(std::initializer_list<std::string> args) : store(args)
    {
        for (std::string &s : store)
            pointers.push_back(&s[0]);
        // The trailing null lets terminated() check that the parser moved the terminator down when
        // it dropped arguments.
        pointers.push_back(nullptr);
        // argc counts the strings and not the null. It is public because the parsers are handed it
        // and lower it; left() and terminated() read the lowered value.
        argc = static_cast<int>(store.size());
    }
    Args(const Args &) = delete;   // the pointers point into `store`
    Args &operator=(const Args &) = delete;
    char **argv() { return pointers.data(); }
    // Builds strings from the first argc pointers only, which are the arguments the parser kept,
    // in the order it left them. The terminator is never dereferenced.
    std::vector<std::string> left() const
    {
        return std::vector<std::string>(pointers.begin(), pointers.begin() + argc);
    }
    // True when the slot right after the kept arguments is null, as main()'s argv has.
    bool terminated() const { return pointers[argc] == nullptr; }
    int argc;

private:
    std::vector<std::string> store;
    std::vector<char *> pointers;
};

void writeFile(const std::string &path, const std::string &text)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anything reads it. Any previous contents are replaced.
    std::ofstream(path) << text;
}

std::string valueOf(const char *name)
{
    // A null class is passed. "(none)" stands for an absent resource so EXPECT_EQ can compare
    // plain strings.
    const char *value = getResource(name, nullptr);
    return value ? value : "(none)";
}

// The names in a directory, "." and ".." left out.
std::vector<std::string> entries(const std::string &dir)
{
    std::vector<std::string> names;
    // A missing or unreadable directory gives an empty list.
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The chained assignment clears all four globals that argvparser sets, so each case starts from
// zero.
void resetFlags() { BLACKBORDER = NOKEY = OBJDEBUGMODE = doanimlogo = 0; }

// A resource name of `count` components, the last one `last`.
std::string nameOf(int count, const char *last)
{
    std::string name;
    // The loop adds count - 1 prefixes, so the name has exactly count components. Example:
    // nameOf(3, "x") gives "deep.deep.x".
    for (int i = 1; i < count; i++)
        name += "deep.";
    return name + last;
}

/* ---- options ---- */

struct OptionCase {
    // The label shown by SCOPED_TRACE when a case fails.
    const char *what;
    // Args cannot be copied, so each case's argument vector is built in place from its braced
    // list.
    Args in;
    // The arguments expected to remain, in order, after parsing.
    std::vector<std::string> out;
    // The values the four global flags must hold afterwards.
    short blackborder, nokey, objdebug, exportanim;
};

TEST(Options, LibraryOptionsAreTakenOutOfTheArguments)
{
    // In the fourth case the first element is the program name and is never parsed, even when it
    // spells "-nokey". In the last case only a lower-case "-xrm" followed by a value is taken, and
    // the value goes with it. "-XRM" and a final "-xrm" with nothing after it both stay.
    OptionCase cases[] = {
        {"each flag in any case, every occurrence",
         {"prog", "-NoKey", "a", "-nokey", "-BLACKBORDER", "b", "-ObjDebug", "-exportAnim"},
         {"prog", "a", "b"}, 1, 1, 1, 1},
        {"an option last on the line", {"prog", "x", "-blackborder"}, {"prog", "x"}, 1, 0, 0, 0},
        {"options one after another", {"prog", "-nokey", "-nokey", "-nokey"}, {"prog"}, 0, 1, 0, 0},
        {"the program name and look-alikes stay",
         {"-nokey", "-nokeys", "nokey", "-no", "--nokey"},
         {"-nokey", "-nokeys", "nokey", "-no", "--nokey"}, 0, 0, 0, 0},
        {"-xrfile last removes only itself", {"prog", "a", "-xrfile"}, {"prog", "a"}, 0, 0, 0, 0},
        {"a missing -xrf file is skipped", {"prog", "-XRF", "/nonexistent/kt.res", "b"},
         {"prog", "b"}, 0, 0, 0, 0},
        {"-xrm takes its line; abbreviations and other spellings stay",
         {"prog", "-xrm", "opt.xrm: 1", "-x", "5", "-", "-xr", "y", "-XRM", "z", "-xrm"},
         {"prog", "-x", "5", "-", "-xr", "y", "-XRM", "z", "-xrm"}, 0, 0, 0, 0},
    };
    for (OptionCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are globals and a flag is only ever set, so earlier cases would otherwise leak
        // into later ones.
        resetFlags();
        argvparser(c.in.argc, c.in.argv());
        EXPECT_EQ(c.in.left(), c.out);
        EXPECT_TRUE(c.in.terminated());
        EXPECT_EQ(BLACKBORDER, c.blackborder);
        EXPECT_EQ(NOKEY, c.nokey);
        EXPECT_EQ(OBJDEBUGMODE, c.objdebug);
        EXPECT_EQ(doanimlogo, c.exportanim);
    }
    // Clears the flags again so tests that run later do not see the last case's values.
    resetFlags();
}

TEST(Options, ResourceFilesAreMergedInCommandLineOrder)
{
    kt_test::TempHome home;
    std::string a = home.path() + "/a", b = home.path() + "/b";
    writeFile(a, "xrforder.both: a\nxrforder.onlya: a\n");
    writeFile(b, "xrforder.both: b\n");
    Args args{"prog", "-xrf", a, "keep", "-Xrfile", b};
    // parseArgv removes both file options together with their paths, and merges the files in the
    // order they appear. So b's "both" replaces a's, while "onlya", which b lacks, survives from
    // a.
    parseArgv(args.argc, args.argv());
    EXPECT_EQ(args.left(), (std::vector<std::string>{"prog", "keep"}));
    EXPECT_EQ(valueOf("xrforder.both"), "b");
    EXPECT_EQ(valueOf("xrforder.onlya"), "a");
}

/* ---- the session's merge ---- */

// A temporary HOME with the library's other directories beside it, the
// program named "app", and XENVIRONMENT and writerunresource restored
// afterwards.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library's directories and globals are saved first, then pointed into the temporary
        // home, so a merge reads only files the test itself writes.
        systemDirBefore = kt_internal::systemDirectory();
        appDefaultsBefore = kt_internal::appDefaultsDirectory();
        kt_internal::setSystemDirectory(dir("system").c_str());
        kt_internal::setAppDefaultsDirectory(dir("app-defaults").c_str());
        prgnameBefore = prgname;
        // prgname is set to a member array, which lives as long as the fixture. The per-program
        // files are therefore named "app" in app-defaults and "Xresource_app" in the system
        // directory.
        prgname = programName;
        const char *env = getenv("XENVIRONMENT");
        // The flag is kept apart from the value so TearDown can tell an unset XENVIRONMENT from an
        // empty one.
        hadEnvironment = env != nullptr;
        environmentBefore = env ? env : "";
        writeBefore = defaults.writerunresource;
    }
    void TearDown() override
    {
        kt_internal::setSystemDirectory(systemDirBefore.c_str());
        kt_internal::setAppDefaultsDirectory(appDefaultsBefore.c_str());
        prgname = prgnameBefore;
        if (hadEnvironment)
            setenv("XENVIRONMENT", environmentBefore.c_str(), 1);
        else
            unsetenv("XENVIRONMENT");
        defaults.writerunresource = writeBefore;
    }

    std::string dir(const char *name)
    {
        // mkdir's result is ignored, so calling dir() again for a directory SetUp already made
        // just returns the same path.
        std::string path = home.path() + "/" + name;
        mkdir(path.c_str(), 0700);
        return path;
    }
    // Only builds the path; unlike dir(), it creates nothing.
    std::string inHome(const char *name) { return home.path() + "/" + name; }

    kt_test::TempHome home;

private:
    // prgname takes a char *, so a writable array is needed; four chars hold "app" and its
    // terminator.
    char programName[4] = "app";
    std::string systemDirBefore, appDefaultsBefore, environmentBefore;
    char *prgnameBefore = nullptr;
    bool hadEnvironment = false;
    int writeBefore = 0;
};

// Xrm splits names into fixed lists of 100 components; a longer name or
// class must find and store nothing rather than run past them.
TEST(Queries, NamesWithMoreComponentsThanXrmTakesFindAndStoreNothing)
{
    // The loose binding matches any name whose last component is "deepest", so only the component
    // count decides whether a lookup finds it.
    setResource("*deepest", "found");
    struct Case {
        const char *what;
        std::string name;
        std::string cls;        // empty: the default class "Ketrel." + name
        const char *value;
    };
    // The default class prefixes "Ketrel.", which adds one component. A 100-component name thus
    // gets a 101-component class and finds nothing, while the same name with an explicit
    // 100-component class still matches.
    const Case cases[] = {
        {"99 components and the default class", nameOf(99, "deepest"), "", "found"},
        {"100 components make a default class of 101", nameOf(100, "deepest"), "", nullptr},
        {"100 components with a class of 100", nameOf(100, "deepest"), nameOf(100, "Deepest"), "found"},
        {"101 components", nameOf(101, "deepest"), nameOf(101, "Deepest"), nullptr},
        {"thousands of components", nameOf(5000, "deepest"), "", nullptr},
        {"a class of thousands of components", "deepest", nameOf(5000, "Deepest"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const char *value = getResource(c.name.c_str(), c.cls.empty() ? nullptr : c.cls.c_str());
        EXPECT_STREQ(value, c.value);
    }

    const std::string longest = nameOf(100, "stored");
    // A name at the 100-component limit can be stored and read back.
    setResource(longest.c_str(), "kept");
    EXPECT_STREQ(getResource(longest.c_str(), longest.c_str()), "kept");
    const std::string tooLong = nameOf(5000, "stored");
    setResource(tooLong.c_str(), "lost");
    // Storing a 5000-component name must neither crash nor disturb the entry already stored; it is
    // the 100-component name that is queried afterwards.
    EXPECT_STREQ(getResource(longest.c_str(), longest.c_str()), "kept");
}

TEST_F(Session, EachSourceOverridesEveryOneBelowIt)
{
    // Source j holds the keys prio.k<j> .. prio.k8, each with its own name,
    // so prio.k<i> must come from source i whatever lies below it.
    const char *names[] = {"xrf", "fallback", "appdefaults", "system", "xdefaults",
                           "server", "environment", "runtime", "xrm"};
    constexpr int count = 9;
    // This lambda shadows the directory-listing helper inside this test. Example: entries(6) gives
    // the lines prio.k6, prio.k7 and prio.k8, each with the value "environment". So prio.k4 is
    // held by sources 0 to 4, and only "xdefaults", source 4, may win it.
    auto entries = [&](int j) {
        std::string text;
        for (int i = j; i < count; i++)
            text += "prio.k" + std::to_string(i) + ": " + names[j] + "\n";
        return text;
    };
    // Sources 0, 2, 3, 4, 6 and 7 come from files. Source 1 (the fallback) and source 5 (the
    // server) are passed to the merge as strings, and source 8 comes from "-xrm".
    writeFile(home.path() + "/xrf", entries(0));
    writeFile(dir("app-defaults") + "/app", entries(2));
    writeFile(dir("system") + "/Xresource_app", entries(3));
    writeFile(inHome(".Xdefaults"), entries(4));
    writeFile(home.path() + "/environment", entries(6));
    setenv("XENVIRONMENT", (home.path() + "/environment").c_str(), 1);
    writeFile(inHome(".Xresources_Ketrel"), entries(7));

    Args args{"prog", "-xrf", home.path() + "/xrf", "-xrm", "prio.k8: xrm"};
    parseArgv(args.argc, args.argv());
    // Both options and their arguments are removed, leaving only the program name.
    ASSERT_EQ(args.argc, 1);

    // A second session merges everything again: "-xrm" still ends on top.
    for (int session = 1; session <= 2; session++) {
        kt_internal::mergeResourceSources(entries(1).c_str(), entries(5).c_str());
        for (int i = 0; i < count; i++) {
            std::string key = "prio.k" + std::to_string(i);
            EXPECT_EQ(valueOf(key.c_str()), names[i]) << key << ", session " << session;
        }
    }
}

TEST_F(Session, XenvironmentNamesTheFileElseTheHostFileIsRead)
{
    // The per-host file is ".Xdefaults-" followed by the host name. It is read only while
    // XENVIRONMENT is unset.
    std::string hostFile = inHome(".Xdefaults-") + kt_gethostname();
    writeFile(hostFile, "hostsel.fromhost: host\n");
    writeFile(inHome("env"), "hostsel.fromenv: env\n");

    setenv("XENVIRONMENT", inHome("env").c_str(), 1);
    kt_internal::mergeResourceSources(nullptr, nullptr);
    EXPECT_EQ(valueOf("hostsel.fromenv"), "env");
    // With XENVIRONMENT set, the host file is not merged at all.
    EXPECT_EQ(valueOf("hostsel.fromhost"), "(none)");

    unsetenv("XENVIRONMENT");
    kt_internal::mergeResourceSources(nullptr, nullptr);
    // "fromenv" is not checked again because the databases keep earlier values.
    EXPECT_EQ(valueOf("hostsel.fromhost"), "host");
}

// Reads `name` from a resource file as Xrm sees it.
std::string valueInFile(const std::string &path, const char *name)
{
    // Reads the file afresh with Xrm, apart from the library's in-memory databases, so it shows
    // exactly what was written to disk. The name doubles as its class. A missing file gives a null
    // database and "(none)".
    XrmDatabase db = XrmGetFileDatabase(path.c_str());
    char *type = nullptr;
    XrmValue value;
    std::string result = "(none)";
    if (db && XrmGetResource(db, name, name, &type, &value))
        result = value.addr;
    if (db)
        XrmDestroyDatabase(db);
    return result;
}

TEST_F(Session, RunTimeResourcesAreSavedWithTheEntriesTheFileHadAtStartUp)
{
    const std::string runFile = inHome(".Xresources_Ketrel");
    writeFile(runFile, "runtime.old: kept\nruntime.both: file\n");
    writeFile(inHome(".Xdefaults"), "runtime.other: defaults\n");
    // A value stored before the merge outranks the same key read from the run-time file.
    setResource("runtime.both", "stored before the session");
    kt_internal::mergeResourceSources(nullptr, nullptr);
    setResource("runtime.new", "stored");

    EXPECT_EQ(valueOf("runtime.old"), "kept");
    EXPECT_EQ(valueOf("runtime.both"), "stored before the session");
    EXPECT_EQ(valueOf("runtime.new"), "stored");

    // With saving switched off, writeObjectDatabase must not write the new key.
    defaults.writerunresource = 0;
    writeObjectDatabase();
    EXPECT_EQ(valueInFile(runFile, "runtime.new"), "(none)") << "written although switched off";

    defaults.writerunresource = 1;
    writeObjectDatabase();
    EXPECT_EQ(valueInFile(runFile, "runtime.old"), "kept");
    EXPECT_EQ(valueInFile(runFile, "runtime.both"), "stored before the session");
    EXPECT_EQ(valueInFile(runFile, "runtime.new"), "stored");
    // Only run-time resources are saved; the key read from .Xdefaults must not reach the file.
    EXPECT_EQ(valueInFile(runFile, "runtime.other"), "(none)") << "other sources are not saved";
}

TEST_F(Session, ASaveWritesOnlyWhenSomethingWasStoredSinceTheLast)
{
    const std::string runFile = inHome(".Xresources_Ketrel");
    defaults.writerunresource = 1;
    setResource("once.first", "1");
    kt_internal::saveRunTimeResources();
    EXPECT_EQ(valueInFile(runFile, "once.first"), "1");

    // A second end of the program with nothing new leaves the file alone.
    writeFile(runFile, "once.marker: untouched\n");
    kt_internal::saveRunTimeResources();
    EXPECT_EQ(valueInFile(runFile, "once.marker"), "untouched");

    setResource("once.second", "2");
    kt_internal::saveRunTimeResources();
    // Something new was stored, so the file is rewritten from the stored resources; the marker is
    // gone and the first key is still there.
    EXPECT_EQ(valueInFile(runFile, "once.marker"), "(none)");
    EXPECT_EQ(valueInFile(runFile, "once.first"), "1");
    EXPECT_EQ(valueInFile(runFile, "once.second"), "2");
}

TEST_F(Session, AFailedSaveKeepsThePreviousFileAndTheNextSaveTriesAgain)
{
    const std::string runFile = inHome(".Xresources_Ketrel");
    const std::string previous = "failed.old: kept\n";
    writeFile(runFile, previous);
    defaults.writerunresource = 1;
    setResource("failed.big", std::string(500, 'x').c_str());
    // The limits apply only inside the child. SIGXFSZ is ignored so that writing past the 100-byte
    // limit fails with an error instead of killing the child. The 500-byte value guarantees the
    // first save fails.
    int result = kt_test::runInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        kt_internal::saveRunTimeResources();
        // Returns 1 if the failed save changed the previous file in any way.
        if (kt_test::readFile(runFile) != previous)
            return 1;
        limit.rlim_cur = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        // The limit is lifted and nothing new is stored, so this save is written only if the
        // earlier failure left the save still pending.
        kt_internal::saveRunTimeResources();
        return 0;
    });
    EXPECT_EQ(result, 0) << "the failed write harmed the previous file";
    EXPECT_EQ(valueInFile(runFile, "failed.big"), std::string(500, 'x')) << "not tried again";
    // Lists the home directory to make sure no file named ".Xresources_Ketrel." plus a suffix was
    // left behind.
    for (const std::string &name : entries(home.path()))
        EXPECT_EQ(name.find(".Xresources_Ketrel."), std::string::npos) << "temporary file left: " << name;
}

TEST_F(Session, SavedValuesReadBackUnchanged)
{
    // The values cover leading blanks and a tab, newlines, backslashes, control characters, UTF-8
    // and an empty string. Each must survive being written and then parsed again by Xrm.
    const std::pair<const char *, std::string> stored[] = {
        {"saved.plain", "plain words"},
        {"saved.leading", "  two leading blanks"},
        {"saved.tab", "\tleading tab"},
        {"saved.lines", "one\ntwo\n"},
        {"saved.backslashes", "a\\b\\"},
        {"saved.control", "bell\a and escape\x1b"},
        {"saved.utf8", "gr\xc3\xbcn"},
        {"saved.empty", ""},
        {"*saved.loose", "any program"},
    };
    for (auto &s : stored)
        setResource(s.first, s.second.c_str());
    const std::string path = inHome("saved");
    writeObjectDatabase(path.c_str());
    for (auto &s : stored) {
        // A loose key is queried under a concrete name. Example: "*saved.loose" becomes
        // "prog.saved.loose".
        std::string name = s.first[0] == '*' ? std::string("prog.") + (s.first + 1) : s.first;
        EXPECT_EQ(valueInFile(path, name.c_str()), s.second) << s.first;
    }
}

TEST_F(Session, CarriageReturnsEndingLinesAreNotPartOfValues)
{
    // Only one carriage return before a line feed is dropped, so "a\r\r\n" keeps "a\r", and one
    // inside a value stays. A backslash before CR LF joins the two lines into "onetwo". A CR at
    // the very end of the file is dropped too.
    writeFile(inHome("crlf"), "crlf.colour: #4060a0\r\n"
                              "crlf.flag: True\r\n"
                              "crlf.two: a\r\r\n"
                              "crlf.inner: a\rb\r\n"
                              "crlf.joined: one\\\r\ntwo\r\n"
                              "crlf.last: end\r");
    setenv("XENVIRONMENT", inHome("crlf").c_str(), 1);
    // The fallback text held in memory is handled the same way as files.
    kt_internal::mergeResourceSources("crlf.fallback: text\r\n", nullptr);
    const std::pair<const char *, const char *> expected[] = {
        {"crlf.colour", "#4060a0"}, {"crlf.flag", "True"},      {"crlf.two", "a\r"},
        {"crlf.inner", "a\rb"},     {"crlf.joined", "onetwo"}, {"crlf.last", "end"},
        {"crlf.fallback", "text"},
    };
    for (auto &e : expected)
        EXPECT_EQ(valueOf(e.first), e.second) << e.first;
}

TEST_F(Session, IncludeLinesAreFollowedRelativeToTheirFile)
{
    const std::string files = dir("files") + "/";
    mkdir((files + "sub").c_str(), 0700);
    // Later lines override earlier ones: inc.b ends as "after" even though the included part set
    // it. An include written with blanks around '#' is still followed, a missing file is skipped,
    // and "#define" adds nothing.
    writeFile(files + "main", "inc.a: main\n"
                              "inc.b: main\n"
                              "#include \"part\"\n"
                              "inc.b: after\n"
                              "  # include \"sub/deeper\"\n"
                              "#include \"missing\"\n"
                              "#define nothing\n");
    // The part includes itself; the merge must end instead of following that forever.
    writeFile(files + "part", "inc.a: part\ninc.b: part\ninc.c: part\n#include \"part\"\n");
    // "../other" is resolved from sub/, where this file lives, not from the main file's directory.
    writeFile(files + "sub/deeper", "inc.d: deeper\n#include \"../other\"\n");
    writeFile(files + "other", "inc.e: other\n");
    setenv("XENVIRONMENT", (files + "main").c_str(), 1);
    kt_test::StderrCapture errors;
    kt_internal::mergeResourceSources(nullptr, nullptr);
    const std::pair<const char *, const char *> expected[] = {
        {"inc.a", "part"}, {"inc.b", "after"}, {"inc.c", "part"}, {"inc.d", "deeper"}, {"inc.e", "other"},
    };
    for (auto &e : expected)
        EXPECT_EQ(valueOf(e.first), e.second) << e.first;
    EXPECT_EQ(errors.text(), "") << "a missing file is skipped silently";
}

TEST_F(Session, AnythingButARegularFileIsSkippedWithOneWarningEach)
{
    // Every file the merge reads, and a file an include line names, is a
    // FIFO without a writer or a link to a device without end.
    std::vector<std::string> planted = {
        inHome("xrf"), inHome("included"), dir("app-defaults") + "/app", dir("system") + "/Xresource_app",
        inHome(".Xdefaults"), inHome("environment"), inHome(".Xresources_Ketrel"),
    };
    for (const std::string &p : planted)
        ASSERT_EQ(p == planted[3] ? symlink("/dev/zero", p.c_str()) : mkfifo(p.c_str(), 0600), 0) << p;
    setenv("XENVIRONMENT", inHome("environment").c_str(), 1);
    const std::string fallback = "#include \"" + inHome("included") + "\"\nplanted.fallback: read\n";

    kt_test::StderrCapture errors;
    // The merge runs in a child, so what it stores stays out of this process's databases.
    int result = kt_test::runInChild([&] {
        Args args{"prog", "-xrf", inHome("xrf")};
        parseArgv(args.argc, args.argv());
        kt_internal::mergeResourceSources(fallback.c_str(), "planted.server: read\n");
        // The fallback and server strings are passed in memory and must still be merged, although
        // the fallback's include names a FIFO.
        return valueOf("planted.fallback") == "read" && valueOf("planted.server") == "read" ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "the merge stopped, or lost the sources in memory";
    std::string text = errors.text();
    for (const std::string &p : planted)
        EXPECT_NE(text.find(p + "\n"), std::string::npos) << p;
    size_t warnings = 0;
    // Counts every "Warning" by searching again from one character past the last hit; there must
    // be exactly one per planted path.
    for (size_t at = text.find("Warning"); at != std::string::npos; at = text.find("Warning", at + 1))
        warnings++;
    EXPECT_EQ(warnings, planted.size()) << text;
}

/* ---- environment repair ---- */

struct RepairCase {
    const char *what;
    bool home, user;   // present before the session starts
};

// Compared character for character with the child's output, so the spelling is kept as it stands.
const char *const homeWarning =
    "Warning in class :\nThis is not a posix conforming system,\n"
    "environement HOME is missing and set by Ketrel now!\n";
const char *const userWarning =
    "Warning in class :\nThis is not a posix conforming system,\n"
    "environement USER is missing and set by Ketrel now!\n";

// Runs initResource in a child that has become the unprivileged user
// 65534, so a repaired HOME never leads to a real user's files.  Returns
// what the child wrote to stderr, followed by its HOME and USER.
std::string sessionStartAsNobody(const RepairCase &c)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 2);
        unsetenv("XENVIRONMENT");
        prgname = nullptr;   // no per-program system files either
        if (!c.home)
            unsetenv("HOME");
        if (!c.user)
            unsetenv("USER");
        else
            setenv("USER", "someone", 1);
        // The group is dropped before the user, since after setuid the process could no longer
        // call setgid. Exit code 2 turns a failure into "child failed".
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        initResource(nullptr);
        const char *home = getenv("HOME"), *user = getenv("USER");
        fprintf(stderr, "HOME=%s\nUSER=%s\n", home ? home : "(unset)", user ? user : "(unset)");
        // _exit leaves without running atexit handlers or static destructors.
        _exit(0);
    }
    // The parent closes its write end; otherwise the read loop would never see end of file.
    close(fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // An abnormal end or a non-zero exit prefixes the text so the mismatch is visible in the
    // failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed: " + text;
    return text;
}

TEST(Environment, MissingHomeOrUserIsRepairedWithAWarning)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "becoming another user needs root";
    const passwd *pw = getpwuid(65534);
    ASSERT_NE(pw, nullptr);
    // A missing HOME or USER is expected to be repaired from user 65534's passwd entry. Example:
    // for "USER missing", expected is the USER warning, then the temporary home, then this name.
    const std::string nobodyHome = pw->pw_dir, nobodyName = pw->pw_name;
    kt_test::TempHome home;   // the HOME a child keeps when it has one

    RepairCase cases[] = {
        {"both present", true, true},
        {"HOME missing", false, true},
        {"USER missing", true, false},
        {"both missing", false, false},
    };
    for (const RepairCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected = std::string(c.home ? "" : homeWarning) + (c.user ? "" : userWarning) +
                               "HOME=" + (c.home ? home.path() : nobodyHome) + "\n" +
                               "USER=" + (c.user ? "someone" : nobodyName) + "\n";
        EXPECT_EQ(sessionStartAsNobody(c), expected);
    }
}

}  // namespace
