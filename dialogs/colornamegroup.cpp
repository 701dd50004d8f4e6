/* colornamegroup: reads the colour database file into a list of entries
 * sorted without regard to case, shows them as the rows of a listview and
 * paints the chosen colour into a graphic.  The list's selection callback is
 * the one place where a chosen row becomes the current colour. */
#include <ketrel/colornamegroup.h>

#include "core/files_internal.h"
#include "core/latin1_internal.h"
#include "dialogs/colornamegroup_p.h"

#include <ketrel/callable.h>
#include <ketrel/dlist.h>
#include <ketrel/eprintf.h>
#include <ketrel/graphic.h>
#include <ketrel/listview.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kNameSize = 50;       // a name and its terminator
constexpr int kLineSize = 100;      // one line of the file with its terminator
constexpr int kFileBuffer = 1000;
constexpr int kPreviewWidth = 40;
constexpr int kPreviewHeight = 80;

// The old place of the database first, then where current systems keep it.
const char *const systemFiles[] = {"/usr/lib/X11/rgb.txt", "/usr/share/X11/rgb.txt", "/etc/X11/rgb.txt",
                                   nullptr};
const char *const *searchPath = systemFiles;

void copyName(char (&to)[kNameSize], const char *from)
{
    const size_t length = from ? strnlen(from, sizeof to - 1) : 0;
    memcpy(to, from ? from : "", length);
    to[length] = '\0';
}

struct colorentry : node {
    char text[kNameSize];
};

// The name of one database line, or null for a comment, an empty line or a
// line without a letter.  The name runs from the first letter to the end
// of the line; its line feed (and a carriage return) are not part of it.
char *nameOfLine(char *line)
{
    if (line[0] == '!' || line[0] == '\n' || line[0] == '\0')
        return nullptr;
    char *start = line;
    while (*start && !isalpha(static_cast<unsigned char>(*start)))
        start++;
    if (!*start)
        return nullptr;
    start[strcspn(start, "\r\n")] = '\0';
    return start;
}

// Only a regular file counts: anything else under one of the names (a FIFO
// would stop Create for good) is skipped with a warning, like a missing file.
FILE *openDatabase()
{
    for (const char *const *path = searchPath; *path; path++) {
        if (FILE *f = kt_internal::fopenRegularFile(*path))
            return f;
    }
    return nullptr;
}

}  // namespace

void colornamegroup_searchpath(const char *const *paths)
{
    searchPath = paths ? paths : systemFiles;
}

class pcolornamegroup : public callable {
public:
    explicit pcolornamegroup(colornamegroup *o) : owner(o)
    {
        names.Name("names");
        names.ParentClass(o);
        names.ShowSelected();
        names.Callback(this, static_cast<void (callable::*)(gadget *, int)>(&pcolornamegroup::chosen));
        preview.Name("preview");
        preview.ParentClass(o);
        preview.Size(kPreviewWidth, kPreviewHeight);
    }
    ~pcolornamegroup() { releasePixel(); }

    void addMembers()
    {
        owner->Add(names);
        owner->Add(preview);
    }
    void readNames();
    void forgetNames();
    void fillList();
    void chosen(gadget *, int);
    void selectCurrent();
    void show(const char *name);
    void releasePixel();

    colornamegroup *owner;
    listview names;
    graphic preview;
    dlist entries;
    std::vector<std::unique_ptr<colorentry>> store;   // owns what entries links
    char current[kNameSize] = "";
    unsigned long pixel = 0;
    bool haspixel = false;
};

// Sorting the whole file at once keeps the reading linear in the lines
// (plus the sort); a stable sort keeps equal names in file order, as
// inserting one by one in alphabetical order would.
void pcolornamegroup::readNames()
{
    FILE *f = openDatabase();
    if (!f) {
        warn_printf("no colour database file found: the list of colour names stays empty", owner);
        return;
    }
    char buffer[kFileBuffer];
    setvbuf(f, buffer, _IOFBF, sizeof buffer);
    char line[kLineSize];
    bool continuation = false;
    while (fgets(line, sizeof line, f)) {
        // The rest of an overlong line is dropped, never read as a line of its own.
        const bool whole = strchr(line, '\n') || feof(f);
        const bool skip = continuation;
        continuation = !whole;
        if (skip)
            continue;
        const char *name = nameOfLine(line);
        if (!name)
            continue;
        std::unique_ptr<colorentry> e(new (std::nothrow) colorentry);
        if (!e)
            outOfMemory("colornamegroup");
        copyName(e->text, name);
        e->name = e->text;
        store.push_back(std::move(e));
    }
    fclose(f);
    std::stable_sort(store.begin(), store.end(), [](const std::unique_ptr<colorentry> &a,
                                                    const std::unique_ptr<colorentry> &b) {
        return kt_internal::compareFolded(a->text, b->text) < 0;
    });
    for (auto &e : store)
        entries.AddTail(e.get());
}

void pcolornamegroup::forgetNames()
{
    while (entries.RemHead() != nullptr) {
    }
    store.clear();
    names.RemoveAll();
}

void pcolornamegroup::fillList()
{
    for (auto &e : store)
        names.AddAtEnd(e->text, e.get());
    selectCurrent();
}

// Selects and shows the current name's row when the list holds it.
void pcolornamegroup::selectCurrent()
{
    if (!current[0])
        return;
    node *n = entries.FindText(current);
    if (!n)
        return;
    names.Selected(entries.Find(n));
    show(current);
}

void pcolornamegroup::chosen(gadget *, int)
{
    const int row = names.Selected();
    if (row < 1)
        return;
    if (auto *e = static_cast<colorentry *>(names.GetData(row)))
        show(e->text);
}

// The new pixel is taken before the old one is given back, so that the
// preview never loses its colour to a reallocation in between.
void pcolornamegroup::show(const char *name)
{
    copyName(current, name);
    const unsigned long old = pixel;
    const bool hadpixel = haspixel;
    pixel = owner->AllocColor(current);
    haspixel = true;
    preview.Foreground(static_cast<int>(pixel));
    preview.Clear();
    preview.Draw();
    if (hadpixel)
        owner->FreeColor(old);
}

void pcolornamegroup::releasePixel()
{
    if (haspixel)
        owner->FreeColor(pixel);
    haspixel = false;
    pixel = 0;
}

colornamegroup::colornamegroup() : colornamegroup_private(new (std::nothrow) pcolornamegroup(this))
{
    if (!colornamegroup_private)
        outOfMemory("colornamegroup");
    Name("colornamegroup");
    Horiz();
    colornamegroup_private->addMembers();
}

colornamegroup::~colornamegroup()
{
    if (win)
        Free();
    delete colornamegroup_private;
}

int colornamegroup::Create()
{
    if (win)
        return 1;
    pcolornamegroup *p = colornamegroup_private;
    p->forgetNames();
    p->readNames();
    if (!bordergroup::Create())
        return 0;
    p->fillList();
    return 1;
}

void colornamegroup::Free()
{
    pcolornamegroup *p = colornamegroup_private;
    p->releasePixel();
    bordergroup::Free();
    // A group that empties its members at Free needs them again before the
    // next layout.
    if (group_free_clear)
        p->addMembers();
    p->forgetNames();
}

int colornamegroup::GActivate(XEvent *, int) { return 0; }

char *colornamegroup::GetColor() { return colornamegroup_private->current; }

void colornamegroup::SetColor(const char *name)
{
    pcolornamegroup *p = colornamegroup_private;
    copyName(p->current, name);
    p->selectCurrent();
}
