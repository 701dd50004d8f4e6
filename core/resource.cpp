/* X resource databases and the library's general options.  resBase answers
 * every query; runBase collects the saved run-time file plus what the
 * program stores while it runs and is what gets written back; resCommand
 * holds the "-xrm" lines.  All three are plain Xrm databases, usable before
 * any display is open; the display's session start calls initResource. */
#include "resource.h"

#include "Ketrel.h"
#include "core/intern.h"
#include "eprintf.h"
#include "ketrel_config.h"
#include "tools.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

short BLACKBORDER = 0;
short NOKEY = 0;
short doanimlogo = 0;

namespace {

XrmDatabase resBase = nullptr;
XrmDatabase runBase = nullptr;
XrmDatabase resCommand = nullptr;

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
    if (db)
        XrmMergeDatabases(db, &resBase);
}

void mergeFile(const std::string &path) { mergeIntoResBase(XrmGetFileDatabase(path.c_str())); }

void mergeString(const char *resources)
{
    if (resources)
        mergeIntoResBase(XrmGetStringDatabase(resources));
}

// The saved run-time file joins runBase: what the program stored before
// the session keeps precedence over the file's older entries.
void loadRunTimeFile(const std::string &path)
{
    XrmDatabase saved = XrmGetFileDatabase(path.c_str());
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

}  // namespace kt_internal

void initResource(Xdisplay *d)
{
    repairEnvironment(kt_internal::displayObject(d));
    kt_internal::mergeResourceSources(kt_internal::programFallback(),
                                      kt_internal::serverResources(d));
}

/* ---- queries and stores ---- */

char *getResource(const char *name, const char *cls)
{
    ensureXrm();
    if (!name || !resBase)
        return nullptr;
    std::string classname = cls ? cls : std::string("Ketrel.") + name;
    char *type = nullptr;
    XrmValue value;
    if (!XrmGetResource(resBase, name, classname.c_str(), &type, &value))
        return nullptr;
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

void setResource(const char *name, const char *value)
{
    ensureXrm();
    if (!name || !value)
        return;
    XrmPutStringResource(&resBase, name, value);
    XrmPutStringResource(&runBase, name, value);
}

/* ---- saving ---- */

void writeObjectDatabase()
{
    const char *home = homeDirectory();
    if (!defaults.writerunresource || !home)
        return;
    writeObjectDatabase((std::string(home) + "/.Xresources_Ketrel").c_str());
}

void writeObjectDatabase(const char *path)
{
    if (!runBase || !path)
        return;
    kt_internal::replaceFile(path, [](const char *tmppath, FILE *) {
        XrmPutFileDatabase(runBase, tmppath);
        return true;
    });
}
