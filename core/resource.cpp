/* X resource databases and the library's general options.  resBase answers
 * every query; runBase collects the saved run-time file plus what the
 * program stores while it runs and is what gets written back; resCommand
 * holds the "-xrm" lines.  All three are plain Xrm databases, usable before
 * any display is open; the display's session start calls initResource. */
#include <ketrel/resource.h>

#include <ketrel/object.h>
#include "core/files_internal.h"
#include "core/resource_internal.h"
#include "core/resource_key_p.h"
#include <ketrel/eprintf.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/tools.h>

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <vector>

short BLACKBORDER = 0;
short NOKEY = 0;
short doanimlogo = 0;

namespace kt_internal {

// Counts the changes of resBase, so that what was found in it before can
// tell whether it still holds.
unsigned resourceChanges = 1;

}  // namespace kt_internal

namespace {

XrmDatabase resBase = nullptr;
XrmDatabase runBase = nullptr;
XrmDatabase resCommand = nullptr;
// Whether runBase holds stores that no save has written yet.
bool runBaseChanged = false;

std::string appDefaultsDir = "/usr/lib/X11/app-defaults/";

// The shared result buffer of every query; values are cut to 999 bytes.
char resultBuffer[1000];

void ensureXrm()
{
    static bool initialised = false;
    if (!initialised) {
        XrmInitialize();
        initialised = true;
    }
}

/* ---- merging ---- */

Bool copyEntry(XrmDatabase *, XrmBindingList bindings, XrmQuarkList quarks,
               XrmRepresentation *type, XrmValue *value, XPointer closure)
{
    XrmQPutResource(reinterpret_cast<XrmDatabase *>(closure), bindings, quarks, *type, value);
    return False;   // go on with the next entry
}

// A new database with the entries of `db`.  XrmMergeDatabases consumes its
// source, and runBase and resCommand must survive being merged.
XrmDatabase copyOf(XrmDatabase db)
{
    XrmDatabase copy = nullptr;
    if (db) {
        XrmQuark any[] = {NULLQUARK};
        XrmEnumerateDatabase(db, any, any, XrmEnumAllLevels, copyEntry,
                             reinterpret_cast<XPointer>(&copy));
    }
    return copy;
}

// Later merges override equal entries of earlier ones; missing sources are
// skipped silently.
void mergeIntoResBase(XrmDatabase db)
{
    if (db) {
        XrmMergeDatabases(db, &resBase);
        kt_internal::resourceChanges++;
    }
}

/* ---- reading resource text ----
 * Xrm itself would open the files it reads, and the files their "#include"
 * lines name, with a plain blocking open: a FIFO under one of those names
 * would stop the program for good.  So every file is read here, through
 * the library's regular-file check, include lines are followed here too,
 * and Xrm only ever parses text in memory that holds no include line. */

// Nested includes stop at this depth, and one source reads at most this
// many files in all, so that files including each other cannot make a
// source endless.
constexpr int kIncludeDepth = 16;
constexpr int kIncludeFiles = 256;

struct IncludeBudget {
    int filesLeft = kIncludeFiles;
};

XrmDatabase parseResourceText(const std::string &text, const std::string &base, int depth,
                              IncludeBudget &budget);

// Files written on other systems end their lines with CR LF; the CR is part
// of the line end, never of a value.
std::string withoutCarriageReturns(const std::string &text)
{
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] != '\r' || (i + 1 < text.size() && text[i + 1] != '\n'))
            plain += text[i];
    return plain;
}

// The directory part of a file name, with its '/', or "" for a bare name.
std::string directoryOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

XrmDatabase readResourceFile(const std::string &path, int depth, IncludeBudget &budget)
{
    std::string text;
    if (budget.filesLeft <= 0 || !kt_internal::readRegularFile(path.c_str(), text))
        return nullptr;
    budget.filesLeft--;
    return parseResourceText(text, directoryOf(path), depth, budget);
}

bool isBlankChar(char c) { return c == ' ' || c == '\t'; }

// Whether a resource line goes on in the next one: it ends in an odd number
// of backslashes.
bool continues(const std::string &text, size_t lineStart, size_t lineEnd)
{
    size_t n = 0;
    while (lineEnd > lineStart + n && text[lineEnd - 1 - n] == '\\')
        n++;
    return n % 2 == 1;
}

// The file that the directive line `line` ("#include \"name\"") names, or
// "" when it is no include directive.
std::string includedName(const std::string &line)
{
    size_t at = 0;
    while (at < line.size() && isBlankChar(line[at]))
        at++;
    if (at >= line.size() || line[at] != '#')
        return "";
    at++;
    while (at < line.size() && isBlankChar(line[at]))
        at++;
    if (line.compare(at, 7, "include") != 0)
        return "";
    at += 7;
    while (at < line.size() && isBlankChar(line[at]))
        at++;
    if (at >= line.size() || line[at] != '"')
        return "";
    size_t close = line.find('"', at + 1);
    if (close == std::string::npos || close == at + 1)
        return "";
    return line.substr(at + 1, close - at - 1);
}

void mergeInto(XrmDatabase &target, XrmDatabase source)
{
    if (source)
        XrmMergeDatabases(source, &target);
}

void mergeText(XrmDatabase &target, const std::string &text)
{
    if (!text.empty())
        mergeInto(target, XrmGetStringDatabase(text.c_str()));
}

// A database from resource text.  The text between directive lines goes to
// Xrm as it is; an include directive merges the named file at its place,
// a relative name counting from `base` (the including file's directory).
XrmDatabase parseResourceText(const std::string &raw, const std::string &base, int depth,
                              IncludeBudget &budget)
{
    const std::string text = withoutCarriageReturns(raw);
    XrmDatabase db = nullptr;
    std::string segment;
    bool continued = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        size_t first = line.find_first_not_of(" \t");
        bool directive = first != std::string::npos && line[first] == '#';
        std::string include = directive ? includedName(line) : "";
        if (directive && !continued) {
            mergeText(db, segment);
            segment.clear();
            if (!include.empty() && depth < kIncludeDepth)
                mergeInto(db, readResourceFile(include[0] == '/' ? include : base + include, depth + 1,
                                               budget));
        } else if (include.empty()) {
            // A continued value keeps a line starting with '#', unless it
            // reads as an include, which Xrm might take for one.
            segment.append(line).push_back('\n');
        }
        // Comment and directive lines never go on in the next line.
        bool comment = first != std::string::npos && line[first] == '!';
        if (continued)
            continued = continues(text, start, end);
        else
            continued = !directive && !comment && continues(text, start, end);
        start = end + 1;
    }
    mergeText(db, segment);
    return db;
}

XrmDatabase databaseFromFile(const std::string &path)
{
    IncludeBudget budget;
    return readResourceFile(path, 0, budget);
}

// Text that is no file (the program's fallback, the server's resources):
// relative includes count from the working directory.
XrmDatabase databaseFromText(const char *text)
{
    IncludeBudget budget;
    return text ? parseResourceText(text, "", 0, budget) : nullptr;
}

void mergeFile(const std::string &path) { mergeIntoResBase(databaseFromFile(path)); }

void mergeString(const char *resources) { mergeIntoResBase(databaseFromText(resources)); }

// The saved run-time file joins runBase: what the program stored before
// the session keeps precedence over the file's older entries.
void loadRunTimeFile(const std::string &path)
{
    XrmDatabase saved = databaseFromFile(path);
    if (!saved)
        return;
    if (runBase)
        XrmMergeDatabases(runBase, &saved);
    runBase = saved;
}

/* ---- the session environment ---- */

struct RepairedVariable {
    const char *name;
    const char *warning;
    const char *(*fromPasswd)(const passwd *);
};

const RepairedVariable repairedVariables[] = {
    {"HOME", "This is not a posix conforming system,\nenvironement HOME is missing and set by Ketrel now!",
     [](const passwd *pw) -> const char * { return pw->pw_dir; }},
    {"USER", "This is not a posix conforming system,\nenvironement USER is missing and set by Ketrel now!",
     [](const passwd *pw) -> const char * { return pw->pw_name; }},
};

// Every later file path is built from HOME, and programs expect USER.
void repairEnvironment(Ketrel *report)
{
    for (const RepairedVariable &v : repairedVariables) {
        if (getenv(v.name))
            continue;
        if (const passwd *pw = getpwuid(getuid())) {
            if (const char *value = v.fromPasswd(pw))
                setenv(v.name, value, 1);
        }
        warn_printf(v.warning, report);
    }
}

/* ---- options ---- */

struct LibraryFlag {
    const char *option;
    short *flag;
};

const LibraryFlag libraryFlags[] = {
    {"-exportanim", &doanimlogo},
    {"-blackborder", &BLACKBORDER},
    {"-nokey", &NOKEY},
    {"-objdebug", &OBJDEBUGMODE},
};

short *libraryFlag(const char *arg)
{
    for (const LibraryFlag &f : libraryFlags)
        if (strcasecmp(arg, f.option) == 0)
            return f.flag;
    return nullptr;
}

bool isResourceFileOption(const char *arg)
{
    return strcasecmp(arg, "-xrfile") == 0 || strcasecmp(arg, "-xrf") == 0;
}

// HOME, or null when it is unset or empty: an empty HOME would put the
// user's files at the root of the file system.
const char *homeDirectory()
{
    const char *home = getenv("HOME");
    return home && *home ? home : nullptr;
}

void removeArg(int &argc, char **argv, int i)
{
    remarg(argc, argv, i);
    argc--;
}

}  // namespace

/* ---- command line ---- */

void remarg(int argc, char **argv, int i)
{
    if (!argv || i < 0 || i >= argc)
        return;
    for (int j = i; j < argc - 1; j++)
        argv[j] = argv[j + 1];
    argv[argc - 1] = nullptr;
}

void argvparser(int &argc, char **argv)
{
    for (int i = 1; i < argc;) {
        short *flag = argv[i] ? libraryFlag(argv[i]) : nullptr;
        if (!flag) {
            i++;
            continue;
        }
        *flag = 1;
        removeArg(argc, argv, i);
    }
    parseArgv(argc, argv);
}

void parseArgv(int &argc, char **argv)
{
    ensureXrm();
    for (int i = 1; i < argc;) {
        if (!argv[i] || !isResourceFileOption(argv[i])) {
            i++;
            continue;
        }
        removeArg(argc, argv, i);
        if (i < argc) {
            if (argv[i])
                mergeFile(argv[i]);
            removeArg(argc, argv, i);
        }
    }
    // Only the exact "-xrm" is taken: XrmParseCommand would also take any
    // abbreviation of it ("-", "-x", "-xr") together with the argument
    // after it, eating the application's own arguments.  A "-xrm" without
    // a line after it stays, as XrmParseCommand leaves it.
    for (int i = 1; i + 1 < argc;) {
        if (!argv[i] || strcmp(argv[i], "-xrm") != 0) {
            i++;
            continue;
        }
        if (argv[i + 1])
            XrmPutLineResource(&resCommand, argv[i + 1]);
        removeArg(argc, argv, i);
        removeArg(argc, argv, i);
    }
}

/* ---- the session ---- */

namespace kt_internal {

const char *appDefaultsDirectory() { return appDefaultsDir.c_str(); }

void setAppDefaultsDirectory(const char *dir)
{
    appDefaultsDir = dir ? dir : "";
    if (appDefaultsDir.empty() || appDefaultsDir.back() != '/')
        appDefaultsDir += '/';
}

void mergeResourceSources(const char *fallback, const char *server)
{
    ensureXrm();
    const char *home = homeDirectory();
    // The "-xrf" files are already in resBase, below everything else.
    mergeString(fallback);
    if (prgname) {
        mergeFile(std::string(appDefaultsDirectory()) + prgname);
        mergeFile(std::string(systemDirectory()) + "Xresource_" + prgname);
    }
    if (home)
        mergeFile(std::string(home) + "/.Xdefaults");
    mergeString(server);
    if (const char *environment = getenv("XENVIRONMENT"))
        mergeFile(environment);
    else if (home)
        mergeFile(std::string(home) + "/.Xdefaults-" + kt_gethostname());
    if (home)
        loadRunTimeFile(std::string(home) + "/.Xresources_Ketrel");
    mergeIntoResBase(copyOf(runBase));
    mergeIntoResBase(copyOf(resCommand));
}

// resBase, once it exists, stays the same database for the whole run: the
// merges and stores go into it in place.  So the connection sees every
// later merge and store without being told again.
void shareResourceDatabase(Display *d)
{
    ensureXrm();
    if (!resBase)
        resBase = XrmGetStringDatabase("");
    XrmSetDatabase(d, resBase);
}

void unshareResourceDatabase(Display *d) { XrmSetDatabase(d, nullptr); }

void resetResourcesForTests()
{
    for (XrmDatabase *db : {&resBase, &runBase, &resCommand}) {
        if (*db)
            XrmDestroyDatabase(*db);
        *db = nullptr;
    }
    runBaseChanged = false;
    resourceChanges++;      // what was found before no longer holds
}

}  // namespace kt_internal

void initResource(Xdisplay *d)
{
    kt_internal::saveRunTimeResourcesAtExit();
    repairEnvironment(kt_internal::displayObject(d));
    kt_internal::mergeResourceSources(kt_internal::programFallback(),
                                      kt_internal::serverResources(d));
}

/* ---- queries and stores ---- */

namespace {

// The components Xrm makes of a name: it splits at '.' and '*', drops
// empty components but keeps an empty last one.
bool fitsXrm(const char *name)
{
    int components = 1;
    bool empty = true;
    for (const char *c = name; *c; c++) {
        if (*c == '.' || *c == '*') {
            if (!empty && ++components > kt_internal::kXrmMaxComponents)
                return false;
            empty = true;
        } else {
            empty = false;
        }
    }
    return true;
}

// The found value into the shared result buffer.
char *resultOf(const XrmValue &value)
{
    size_t size = value.addr ? value.size : 0;
    // Xrm counts the terminating NUL of string values in their size.
    if (size > 0 && value.addr[size - 1] == 0)
        size--;
    if (size > sizeof(resultBuffer) - 1)
        size = sizeof(resultBuffer) - 1;
    memcpy(resultBuffer, value.addr, size);
    resultBuffer[size] = 0;
    return resultBuffer;
}

}  // namespace

char *getResource(const char *name, const char *cls)
{
    ensureXrm();
    if (!name || !resBase)
        return nullptr;
    std::string classname = cls ? cls : std::string("Ketrel.") + name;
    if (!fitsXrm(name) || !fitsXrm(classname.c_str()))
        return nullptr;
    char *type = nullptr;
    XrmValue value;
    if (!XrmGetResource(resBase, name, classname.c_str(), &type, &value))
        return nullptr;
    return resultOf(value);
}

namespace kt_internal {

namespace {

bool isBinding(char c) { return c == '.' || c == '*'; }

XrmQuark quarkOf(const char *text, size_t length)
{
    char small[128];
    if (length < sizeof small) {
        memcpy(small, text, length);
        small[length] = 0;
        return XrmStringToQuark(small);
    }
    return XrmStringToQuark(std::string(text, length).c_str());
}

}  // namespace

void ResourceKey::append(const char *piece)
{
    ensureXrm();
    const char *start = piece ? piece : "";
    const char *at = start;
    for (;; at++) {
        if (*at && !isBinding(*at))
            continue;
        if (at > start) {
            if (count < kMaxQuarks)
                quarks[count++] = quarkOf(start, static_cast<size_t>(at - start));
            else
                tooLong = true;
        }
        emptyLast = at == start;
        if (!*at)
            break;
        start = at + 1;
    }
}

void ResourceKey::append(const ResourceKey &tail)
{
    for (int i = 0; i < tail.count; i++) {
        if (count < kMaxQuarks)
            quarks[count++] = tail.quarks[i];
        else
            tooLong = true;
    }
    tooLong = tooLong || tail.tooLong;
    emptyLast = tail.emptyLast;
}

void ResourceKey::appendComponent(XrmQuark component)
{
    if (count < kMaxQuarks)
        quarks[count++] = component;
    else
        tooLong = true;
    emptyLast = false;
}

void ResourceKey::reset(const Mark &m)
{
    count = m.count;
    emptyLast = m.emptyLast;
    tooLong = m.tooLong;
}

char *getResource(const ResourceKey &key)
{
    ensureXrm();
    int n = key.count + (key.emptyLast ? 1 : 0);
    if (!resBase || key.tooLong || n > ResourceKey::kMaxQuarks)
        return nullptr;
    static const XrmQuark ketrelClass = XrmPermStringToQuark("Ketrel");
    XrmQuark names[ResourceKey::kMaxQuarks + 1];
    XrmQuark classes[ResourceKey::kMaxQuarks + 2];
    n = 0;
    classes[0] = ketrelClass;
    for (; n < key.count; n++)
        names[n] = classes[n + 1] = key.quarks[n];
    // Xrm keeps an empty last component of a name.
    if (key.emptyLast) {
        names[n] = classes[n + 1] = XrmStringToQuark("");
        n++;
    }
    names[n] = classes[n + 1] = NULLQUARK;
    XrmRepresentation type;
    XrmValue value;
    if (!XrmQGetResource(resBase, names, classes, &type, &value))
        return nullptr;
    return resultOf(value);
}

XrmQuark ResourceKey::nextClass() const
{
    static const XrmQuark ketrelClass = XrmPermStringToQuark("Ketrel");
    return count == 0 ? ketrelClass : quarks[count - 1];
}

namespace {

// The last components of the entries of resBase as of one generation.
struct Endings {
    unsigned generation = 0;
    std::unordered_set<XrmQuark> quarks;
    // Those that end an entry other than "*" and the component alone.
    std::unordered_set<XrmQuark> bound;
    bool any = false;       // an entry ends in '?'
};

Endings &endings()
{
    static Endings *kept = new Endings;
    return *kept;
}

// Notes the entry of `bindings` and `quarks` (ended by NULLQUARK).
void noteEnding(Endings &e, const XrmBinding *bindings, const XrmQuark *quarks)
{
    static const XrmQuark anyComponent = XrmPermStringToQuark("?");
    int count = 0;
    XrmQuark last = NULLQUARK;
    for (; quarks[count] != NULLQUARK; count++)
        last = quarks[count];
    if (last == anyComponent) {
        e.any = true;
    } else if (last != NULLQUARK) {
        e.quarks.insert(last);
        if (count > 1 || bindings[0] != XrmBindLoosely)
            e.bound.insert(last);
    }
}

Bool noteEntry(XrmDatabase *, XrmBindingList bindings, XrmQuarkList quarks, XrmRepresentation *, XrmValue *,
               XPointer closure)
{
    noteEnding(*reinterpret_cast<Endings *>(closure), bindings, quarks);
    return False;   // go on with the next entry
}

// A store adds its name's last component without going through the whole
// database again, so that stores between lookups cost no more than they
// add.
void noteStored(const char *name)
{
    Endings &e = endings();
    if (e.generation + 1 != kt_internal::resourceChanges)
        return;     // not current before the store: made anew when asked
    size_t length = strlen(name);
    std::vector<XrmBinding> bindings(length + 2);
    std::vector<XrmQuark> quarks(length + 2);
    XrmStringToBindingQuarkList(name, bindings.data(), quarks.data());
    noteEnding(e, bindings.data(), quarks.data());
    e.generation = kt_internal::resourceChanges;
}

Endings &currentEndings()
{
    Endings &e = endings();
    if (e.generation != kt_internal::resourceChanges) {
        e.quarks.clear();
        e.bound.clear();
        e.any = false;
        if (resBase) {
            XrmQuark all[] = {NULLQUARK};
            XrmEnumerateDatabase(resBase, all, all, XrmEnumAllLevels, noteEntry, reinterpret_cast<XPointer>(&e));
        }
        e.generation = kt_internal::resourceChanges;
    }
    return e;
}

}  // namespace

bool someEntryEndsWith(XrmQuark last)
{
    Endings &e = currentEndings();
    return e.any || e.quarks.count(last) != 0;
}

bool onlyLooseEntryEndsWith(XrmQuark last)
{
    Endings &e = currentEndings();
    return !e.any && e.quarks.count(last) != 0 && e.bound.count(last) == 0;
}

char *looseEntryValue(XrmQuark last)
{
    if (!resBase)
        return nullptr;
    XrmQuark names[] = {last, NULLQUARK};
    XrmRepresentation type;
    XrmValue value;
    if (!XrmQGetResource(resBase, names, names, &type, &value))
        return nullptr;
    return resultOf(value);
}

XrmQuark singleComponent(const char *res)
{
    if (!res || !*res)
        return NULLQUARK;
    // The same few dozen names are asked for over and over; Xrm's own
    // table takes a lock and a longer hash per call, so recent answers
    // are kept in a small table of their own.
    struct Recent {
        char text[24];
        XrmQuark quark;
    };
    static Recent recent[256];
    // Most callers pass a literal, so the address alone finds the slot
    // without hashing the text; the text is still compared, since a buffer
    // may hold another name by now.
    struct ByAddress {
        const char *at;
        const Recent *answer;
    };
    // Literals lie packed in one section: a multiplicative hash spreads
    // their addresses over the slots, which the low bits alone would not.
    static ByAddress byAddress[512];
    const uint64_t address = reinterpret_cast<uintptr_t>(res);
    ByAddress &known = byAddress[(address * 0x9E3779B97F4A7C15ull) >> 55];
    if (known.at == res && strcmp(known.answer->text, res) == 0)
        return known.answer->quark;
    unsigned hash = 2166136261u;
    size_t length = 0;
    for (; res[length]; length++) {
        if (isBinding(res[length]))
            return NULLQUARK;
        hash = (hash ^ static_cast<unsigned char>(res[length])) * 16777619u;
    }
    Recent *slot = length < sizeof recent[0].text ? &recent[(hash ^ hash >> 8 ^ hash >> 16) % 256] : nullptr;
    if (slot && slot->quark && memcmp(slot->text, res, length + 1) == 0) {
        known = {res, slot};
        return slot->quark;
    }
    ensureXrm();
    XrmQuark quark = XrmStringToQuark(res);
    if (slot) {
        memcpy(slot->text, res, length + 1);
        slot->quark = quark;
        known = {res, slot};
    }
    return quark;
}

}  // namespace kt_internal

void setResource(const char *name, const char *value)
{
    ensureXrm();
    if (!name || !value || !fitsXrm(name))
        return;
    XrmPutStringResource(&resBase, name, value);
    kt_internal::resourceChanges++;
    kt_internal::noteStored(name);
    XrmPutStringResource(&runBase, name, value);
    runBaseChanged = true;
}

/* ---- saving ---- */

namespace {

// The process that started the session: a child forked from it that ends
// with exit() must not save the parent's resources a second time.
pid_t sessionProcess = 0;

// One entry as a resource line: the name with its bindings, and the value
// escaped so that Xrm reads it back unchanged (leading blanks, line feeds,
// backslashes and control characters).
Bool writeEntry(XrmDatabase *, XrmBindingList bindings, XrmQuarkList quarks, XrmRepresentation *,
                XrmValue *value, XPointer closure)
{
    std::string line;
    for (int i = 0; quarks[i] != NULLQUARK; i++) {
        if (bindings[i] == XrmBindLoosely)
            line += '*';
        else if (i > 0)
            line += '.';
        line += XrmQuarkToString(quarks[i]);
    }
    line += ":\t";
    const char *s = value->addr ? value->addr : "";
    size_t size = value->addr ? value->size : 0;
    if (size > 0 && s[size - 1] == '\0')
        size--;
    if (size > 0 && (s[0] == ' ' || s[0] == '\t'))
        line += '\\';
    for (size_t i = 0; i < size; i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\\') {
            line += "\\\\";
        } else if ((c < ' ' && c != '\t') || (c >= 0x7f && c < 0xa0)) {
            char octal[8];
            snprintf(octal, sizeof octal, "\\%03o", c);
            line += octal;
        } else {
            line += static_cast<char>(c);
        }
    }
    line += '\n';
    FILE *f = reinterpret_cast<FILE *>(closure);
    // True ends the enumeration: the first failed write ends it.
    return fwrite(line.data(), 1, line.size(), f) != line.size() ? True : False;
}

// Writes runBase through the library's temporary-file writer, every write
// checked, so that a failed write leaves the previous file as it was.
bool writeRunBase(const char *path)
{
    if (!runBase || !path)
        return false;
    return kt_internal::replaceFile(path, [](const char *, FILE *f) {
        XrmQuark any[] = {NULLQUARK};
        return !XrmEnumerateDatabase(runBase, any, any, XrmEnumAllLevels, writeEntry,
                                     reinterpret_cast<XPointer>(f));
    });
}

// The program's end, reached by exit() or a return from main.
void saveAtExit()
{
    if (getpid() == sessionProcess)
        kt_internal::saveRunTimeResources();
}

}  // namespace

namespace kt_internal {

void saveRunTimeResources()
{
    if (runBaseChanged)
        writeObjectDatabase();
}

void saveRunTimeResourcesAtExit()
{
    static bool registered = false;
    sessionProcess = getpid();
    if (!registered)
        registered = atexit(saveAtExit) == 0;
}

}  // namespace kt_internal

void writeObjectDatabase()
{
    const char *home = homeDirectory();
    if (!defaults.writerunresource || !home)
        return;
    if (writeRunBase((std::string(home) + "/.Xresources_Ketrel").c_str()))
        runBaseChanged = false;
}

void writeObjectDatabase(const char *path) { writeRunBase(path); }
