/* The typed key=value reader and writer.  Item descriptions ("B:key", "T80:key") are parsed
 * from the caller's table as each line is read or written; files are found
 * through the candidate paths below (the end-user search order comes from
 * ketrel_config.cpp's program name) and written only through
 * kt_internal::replaceFile, so a failed write keeps the previous file. */
#include <ketrel/config.h>

#include "core/bounds_internal.h"
#include "core/files_internal.h"
#include "core/resource_internal.h"
#include <ketrel/dlist.h>
#include <ketrel/eprintf.h>
#include <ketrel/ketrel_config.h>

#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kKeepUnknown = 1;          // pconfig::flags
constexpr size_t kLineMax = 799;         // longest line parsed
constexpr size_t kKeyMax = 99;           // longest key compared
constexpr size_t kOutLine = 200;         // output line, terminator included
const char kGlobalName[] = "load all Ketrel config";
const char kHeader[] = "## This is a generated file, Do not edit!\n";

// The output line of one item, shared by every config object.
char outline[kOutLine];

struct keptLine : node {
    explicit keptLine(std::string line) : text(std::move(line)) { name = &text[0]; }
    std::string text;
};

int asciiUpper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The end of the part of an item description before its key.
const char *specEnd(const char *spec)
{
    const char *colon = strchr(spec, ':');
    return colon ? colon : spec + strlen(spec);
}

char typeOf(const char *spec) { return static_cast<char>(asciiUpper(spec[0])); }

// The width of an S or T item (0: none), capped so it stays an array size.
size_t widthOf(const char *spec)
{
    size_t width = 0;
    for (const char *p = spec + 1; *p >= '0' && *p <= '9'; p++)
        width = width < 100000000 ? width * 10 + static_cast<size_t>(*p - '0') : width;
    return width;
}

// The comma-separated words of an E item.
std::vector<std::string> wordsOf(const char *spec)
{
    std::vector<std::string> words;
    std::string list(spec + 1, specEnd(spec));
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        words.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos)
            return words;
        start = comma + 1;
    }
}

// "HOME/" for building paths, or "" when HOME is unset or empty.
std::string homeSlash()
{
    const char *home = getenv("HOME");
    if (!home || !*home)
        return "";
    std::string dir = home;
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

// Reading treats a missing HOME as the root directory.
std::string readHome()
{
    std::string home = homeSlash();
    return home.empty() ? "/" : home;
}

// A name part built into a file name (display string, program name) must
// never add a directory level.
std::string fileSafe(const char *part)
{
    std::string safe = part;
    for (char &c : safe)
        if (c == '/')
            c = '_';
    return safe;
}

// One line without its line end; false at the end of the file.  A file
// written on another system ends its lines with CR LF: the CR belongs to
// the line end, not to the value.
bool readLine(FILE *f, std::string &line)
{
    line.clear();
    int c;
    while ((c = getc(f)) != EOF && c != '\n')
        line += static_cast<char>(c);
    bool any = c != EOF || !line.empty();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

// The file part of a name of the form "~/file" (HOME/file).
const char *tildeTail(const std::string &name)
{
    return name.c_str() + (name.size() > 1 && name[1] == '/' ? 2 : 1);
}

}  // namespace

class pconfig {
public:
    pconfig(config *o, const char *name) : owner(o), text(name ? name : "") {}
    ~pconfig() { discardUnknown(); }

    config *owner;
    std::string text;                    // the name given to the constructor
    const configopts *items = nullptr;
    dlist unknown;                       // kept lines, in file order
    std::string displaystring;           // empty: none
    int flags = 0;

    static pconfig *of(config *c) { return c->config_private; }

    char Opts(const char *spec) const;
    const char *T2S(const char *spec, const void *value, bool &fits) const;
    int S2T(const char *key, const char *text) const;
    const char *Command(const char *spec) const;
    bool printOpt(const configopts *item, FILE *f, int &pending) const;

    bool isCounter(const char *spec) const { return typeOf(spec) == 'I' && Opts(spec) == 'C'; }
    void clearFlagsAndCounters() const;
    std::vector<std::string> readPaths() const;
    std::vector<std::string> globalPaths() const;
    void readFile(FILE *f);
    void takeLine(const std::string &line);
    bool userPath(std::string &path) const;
    bool writeItems(FILE *f) const;
    bool writeUnknown(FILE *f);
    void discardUnknown();

private:
    void store(const configopts *item, const char *value) const;
};

// The option letter of an item description: the role letter of "-M" (C or V),
// 'O' for "-O", 0 when there is none.  E items carry no options, so a '-'
// in their word list is a word.
char pconfig::Opts(const char *spec) const
{
    if (!spec || !*spec || typeOf(spec) == 'E')
        return 0;
    const char *end = specEnd(spec);
    for (const char *p = spec + 1; p < end; p++) {
        if (*p != '-')
            continue;
        const char *q = p + 1;
        while (q < end && isBlank(*q))
            q++;
        if (q >= end)
            return 0;
        if (asciiUpper(*q) == 'O')
            return 'O';
        if (asciiUpper(*q) == 'M') {
            for (q++; q < end && isBlank(*q); q++) {
            }
            return q < end ? static_cast<char>(asciiUpper(*q)) : 0;
        }
    }
    return 0;
}

const char *pconfig::Command(const char *spec) const
{
    const char *colon = strchr(spec, ':');
    return colon ? colon + 1 : spec;
}

// The output line of one item ("key=value\n") in the shared buffer, or null
// when the item writes no line.  `fits` turns false when the line cannot be
// written faithfully: longer than the buffer, or a string with a line break
// that would read back as a second line.
const char *pconfig::T2S(const char *spec, const void *value, bool &fits) const
{
    fits = true;
    const char *key = Command(spec);
    int n = -1;
    const int *number = static_cast<const int *>(value);
    switch (typeOf(spec)) {
    case 'B':
        if (number)
            n = snprintf(outline, kOutLine, "%s=%s\n", key, *number ? "true" : "false");
        break;
    case 'E': {
        if (!number || *number < 0)
            break;
        std::vector<std::string> words = wordsOf(spec);
        size_t index = std::min(static_cast<size_t>(*number), words.size() - 1);
        n = snprintf(outline, kOutLine, "%s=%s\n", key, words[index].c_str());
        break;
    }
    case 'I':
        if (number)
            n = snprintf(outline, kOutLine, "%s=%d\n", key, *number);
        break;
    case 'S':
    case 'T': {
        const char *s = static_cast<const char *>(value);
        size_t width = widthOf(spec);
        size_t len = s ? strnlen(s, width ? width : kOutLine) : 0;
        if (typeOf(spec) == 'T' && len == 0)
            break;
        if (memchr(s ? s : "", '\n', len))
            fits = false;
        n = snprintf(outline, kOutLine, "%s=%.*s\n", key, static_cast<int>(len), s ? s : "");
        break;
    }
    case 'W':
        if (number && *number)
            n = snprintf(outline, kOutLine, "%s=\n", key);
        break;
    default:
        break;
    }
    if (n < 0)
        return nullptr;
    if (static_cast<size_t>(n) >= kOutLine)
        fits = false;
    return outline;
}

// Gives the text of one line to the item with the key; 1 when some item has
// the key.  A counter starts a run of vector elements with the same key;
// the n-th line of that key goes to the n-th element.
int pconfig::S2T(const char *key, const char *value) const
{
    bool found = false;
    int *counter = nullptr;
    int filled = 0;
    for (const configopts *item = items; item && item->spec; item++) {
        const char *spec = item->spec;
        if (!strchr("BEISTW", typeOf(spec)) || strcmp(Command(spec), key) != 0)
            continue;
        found = true;
        if (isCounter(spec)) {
            counter = static_cast<int *>(item->value);
            filled = 0;
            continue;
        }
        if (Opts(spec) == 'V' && counter) {
            if (filled < *counter) {
                filled++;
                continue;
            }
            store(item, value);
            ++*counter;
            break;
        }
        store(item, value);
        break;
    }
    return found ? 1 : 0;
}

void pconfig::store(const configopts *item, const char *value) const
{
    if (!item->value)
        return;
    int *number = static_cast<int *>(item->value);
    switch (typeOf(item->spec)) {
    case 'B':
        *number = strcasecmp(value, "true") == 0;
        break;
    case 'E': {
        std::vector<std::string> words = wordsOf(item->spec);
        *number = 0;
        for (size_t i = 0; i < words.size(); i++)
            if (strcasecmp(words[i].c_str(), value) == 0) {
                *number = static_cast<int>(i);
                break;
            }
        break;
    }
    case 'I':
        kt_internal::readBoundedInt(value, *number);
        break;
    case 'S':
    case 'T': {
        // Without a width the value is bounded by the line length instead.
        size_t width = widthOf(item->spec);
        size_t room = width ? width - 1 : kLineMax;
        size_t len = strnlen(value, room);
        char *dest = static_cast<char *>(item->value);
        memcpy(dest, value, len);
        dest[len] = '\0';
        break;
    }
    case 'W':
        *number = 1;
        break;
    default:
        break;
    }
}

void pconfig::clearFlagsAndCounters() const
{
    for (const configopts *item = items; item && item->spec; item++)
        if (item->value && (typeOf(item->spec) == 'W' || isCounter(item->spec)))
            *static_cast<int *>(item->value) = 0;
}

// The end-user search order: per program and display, per program, per
// display, then plain; in the home directory, then the system directory.
std::vector<std::string> pconfig::globalPaths() const
{
    std::vector<std::string> paths;
    std::string home = readHome();
    std::string system = kt_internal::systemDirectory();
    std::string display = displaystring.empty() ? "" : "_" + fileSafe(displaystring.c_str());
    if (prgname && *prgname) {
        std::string program = "Ketrel_" + fileSafe(prgname);
        if (!display.empty())
            paths.push_back(home + "." + program + display);
        paths.push_back(home + "." + program);
        if (!display.empty())
            paths.push_back(home + ".Ketrel" + display);
        paths.push_back(home + ".Ketrel");
        paths.push_back(system + program);
    }
    paths.push_back(system + "Ketrel");
    return paths;
}

std::vector<std::string> pconfig::readPaths() const
{
    if (text == kGlobalName)
        return globalPaths();
    if (text.find('/') != std::string::npos && text[0] != '~')
        return {text};
    std::string system = kt_internal::systemDirectory();
    if (!text.empty() && text[0] == '~')
        return {readHome() + tildeTail(text), system + text};
    return {readHome() + "." + text, system + text};
}

void pconfig::discardUnknown()
{
    while (node *n = unknown.RemHead())
        delete static_cast<keptLine *>(n);
}

void pconfig::takeLine(const std::string &line)
{
    std::string parsed = line.substr(0, kLineMax);
    size_t eq = parsed.find('=');
    std::string key = parsed.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : parsed.substr(eq + 1);
    key = key.substr(0, key.find_first_of(" \t")).substr(0, kKeyMax);
    if (!S2T(key.c_str(), value.c_str()) && (flags & kKeepUnknown))
        unknown.AddTail(new keptLine(line));
}

// A line longer than the parsed limit is parsed from its start only; its
// tail is never taken for a line of its own, and a kept line stays whole.
void pconfig::readFile(FILE *f)
{
    discardUnknown();
    std::string line;
    while (readLine(f, line))
        takeLine(line);
}

bool pconfig::userPath(std::string &path) const
{
    if (text.find('/') != std::string::npos && text[0] != '~') {
        path = text;
        return true;
    }
    std::string home = homeSlash();
    if (home.empty())
        return false;
    path = home + (!text.empty() && text[0] == '~' ? std::string(tildeTail(text)) : "." + text);
    if (!displaystring.empty())
        path += "_" + fileSafe(displaystring.c_str());
    return true;
}

// Writes one item as the file wants it; `pending` is the number of vector
// elements still expected after the last counter.
bool pconfig::printOpt(const configopts *item, FILE *f, int &pending) const
{
    const char *spec = item->spec;
    if (isCounter(spec)) {
        pending = item->value ? *static_cast<const int *>(item->value) : 0;
        return true;
    }
    char option = Opts(spec);
    if (option == 'O' && pending <= 0)
        return true;
    if (option == 'V')
        pending--;
    bool fits;
    const char *line = T2S(spec, item->value, fits);
    return fits && (!line || fputs(line, f) != EOF);
}

// Every write starts with no pending elements, so what a file holds never
// depends on what an earlier write left behind.
bool pconfig::writeItems(FILE *f) const
{
    int pending = 0;
    for (const configopts *item = items; item && item->spec; item++)
        if (!printOpt(item, f, pending))
            return false;
    return true;
}

bool pconfig::writeUnknown(FILE *f)
{
    for (node *n = unknown.head; n->next; n = n->next) {
        const std::string &line = static_cast<keptLine *>(n)->text;
        if (fwrite(line.data(), 1, line.size(), f) != line.size() || putc('\n', f) == EOF)
            return false;
    }
    return true;
}

namespace kt_internal {

void setConfigDisplayString(config *c, const char *display)
{
    pconfig *p = pconfig::of(c);
    p->displaystring = display ? display : "";
}

}  // namespace kt_internal

config::config(const char *name)
{
    config_private = new (std::nothrow) pconfig(this, name);
    if (!config_private)
        outOfMemory("config");
}

config::~config() { delete config_private; }

void config::SetItems(const configopts *table) { config_private->items = table; }

void config::LeaveUnknownLines() { config_private->flags |= kKeepUnknown; }

void config::SetDisplayConfig(Xdisplay *d)
{
    const char *display = d ? kt_internal::displayString(d) : nullptr;
    if (display)
        kt_internal::setConfigDisplayString(this, display);
}

void config::SetDisplayConfig(Xdisplay &d) { SetDisplayConfig(&d); }

int config::Read()
{
    pconfig *p = config_private;
    p->clearFlagsAndCounters();
    for (const std::string &path : p->readPaths()) {
        // Only regular files count as found; anything else under a
        // candidate's name is passed over for the next candidate.
        FILE *f = kt_internal::fopenRegularFile(path.c_str());
        if (!f)
            continue;
        p->readFile(f);
        fclose(f);
        return 0;
    }
    return 1;
}

int config::Write()
{
    pconfig *p = config_private;
    std::string path;
    if (!p->userPath(path))
        return 1;
    bool keep = p->flags & kKeepUnknown;
    bool written = kt_internal::replaceFile(path.c_str(), [p, keep](const char *, FILE *f) {
        bool ok = keep ? p->writeUnknown(f) : fputs(kHeader, f) != EOF;
        return ok && p->writeItems(f);
    });
    return written ? 0 : 1;
}

// The system directory is shared by every user, so the superuser's name
// must stay a plain file name inside it.
int config::RootWrite()
{
    pconfig *p = config_private;
    const std::string &name = p->text;
    if (getuid() != 0 || name.empty() || name[0] == '.' || name.find('/') != std::string::npos)
        return 1;
    std::string path = std::string(kt_internal::systemDirectory()) + name;
    bool written = kt_internal::replaceFile(path.c_str(), [p](const char *, FILE *f) {
        return fputs(kHeader, f) != EOF && p->writeItems(f);
    });
    return written ? 0 : 1;
}
