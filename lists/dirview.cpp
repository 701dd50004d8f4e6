/* The directory view: a two-column multilistview filled from one directory.
 * SetDir opens the directory; a tick then reads it in short slices, each
 * merged, sorted, into the rows in one pass, for as long as no X event
 * waits, so that a large directory is listed without waiting for ticks yet
 * neither blocks the input nor costs a walk of the list per entry.
 * Nothing listed is ever opened: entries are only stat()ed. */
#include <ketrel/dirview.h>
#include "dirview_p.h"
#include "multilistview_p.h"

#include <ketrel/eprintf.h>
#include "gadget/gadget_internal.h"
#include <ketrel/gfx_builtin.h>
#include <ketrel/input.h>
#include <ketrel/tools.h>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

using namespace kt_internal::dirview_options;

// A slice is short, so that input waits little for the next check; the
// least reading keeps a slice from only listing once the rows are many.
constexpr long kSliceMicroseconds = 20000;
constexpr long kLeastReading = 5000;
long sliceMicroseconds = kSliceMicroseconds;
bool readUntilNextTick = true;
constexpr size_t kMaxUserName = 20;
constexpr mode_t kExecuteBits = S_IXUSR | S_IXGRP | S_IXOTH;

long microsecondsSince(const timeval &start)
{
    timeval now;
    gettimeofday(&now, nullptr);
    return (now.tv_sec - start.tv_sec) * 1000000L + (now.tv_usec - start.tv_usec);
}

void copyBounded(char *buffer, int size, const char *text)
{
    if (!buffer || size <= 0)
        return;
    snprintf(buffer, static_cast<size_t>(size), "%s", text ? text : "");
}

bool isDir(const dirfile *f) { return S_ISDIR(f->status.st_mode); }

bool isParent(const char *name) { return strcmp(name, "..") == 0; }

// A name that would break the one-line rows and the linked input (a
// newline, a tab, an escape sequence) is not listed.
bool hasControlCharacter(const char *name)
{
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; ++c)
        if (*c < 0x20 || *c == 0x7f)
            return true;
    return false;
}

constexpr size_t kRecordBlock = 256 * 1024;

}  // namespace

/* ---- the records ---- */

// Records are carved from large blocks that are mapped with their pages
// present, and go together when the view forgets its entries: one fault
// and one heap block per entry would cost more than reading the entry.
void *pdirview::recordSpace(size_t bytes)
{
    bytes = (bytes + alignof(dirfile) - 1) & ~(alignof(dirfile) - 1);
    if (static_cast<size_t>(blockEnd - blockAt) < bytes) {
        const size_t size = std::max(bytes, kRecordBlock);
        void *block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
        blocks.emplace_back(block, size);
        blockAt = static_cast<char *>(block);
        blockEnd = blockAt + size;
    }
    void *at = blockAt;
    blockAt += bytes;
    return at;
}

// The record and its name in one piece; node::name points at the name.
dirfile *pdirview::makeRecord(const char *name)
{
    const size_t len = strlen(name) + 1;
    void *space = recordSpace(sizeof(dirfile) + len);
    if (!space)
        return nullptr;
    dirfile *f = new (space) dirfile;
    f->name = static_cast<char *>(space) + sizeof(dirfile);
    memcpy(f->name, name, len);
    return f;
}

// The space of the record made last is taken back at once; any other
// stays until the view forgets all records.
void pdirview::freeRecord(dirfile *f)
{
    const size_t bytes = (sizeof(dirfile) + strlen(f->name) + 1 + alignof(dirfile) - 1) & ~(alignof(dirfile) - 1);
    f->~dirfile();
    if (reinterpret_cast<char *>(f) + bytes == blockAt)
        blockAt = reinterpret_cast<char *>(f);
}

void pdirview::freeRecords()
{
    for (const auto &block : blocks)
        munmap(block.first, block.second);
    blocks.clear();
    blockAt = blockEnd = nullptr;
}

/* ---- path arithmetic ---- */

namespace kt_internal {

std::string expandHome(const std::string &path)
{
    if (path.empty() || path[0] != '~')
        return path;
    const size_t slash = path.find('/');
    const size_t end = slash == std::string::npos ? path.size() : slash;
    const std::string user = path.substr(1, end - 1);
    const char *home = nullptr;
    if (user.empty()) {
        home = getenv("HOME");
    } else if (user.size() <= kMaxUserName) {
        if (const passwd *pw = getpwnam(user.c_str()))
            home = pw->pw_dir;
    }
    if (!home)
        return path;
    return home + path.substr(end);
}

std::string normaliseDir(const std::string &path)
{
    if (path.empty())
        return path;
    const bool absolute = path[0] == '/';
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t next = path.find('/', at);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(at, next - at);
        at = next + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);      // a relative path cannot climb lexically
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string out = absolute ? "/" : "";
    for (const std::string &part : parts)
        out += part + "/";
    return out.empty() ? "./" : out;
}

void dirviewSlice(long microseconds, bool untilNextTick)
{
    sliceMicroseconds = microseconds >= 0 ? microseconds : kSliceMicroseconds;
    readUntilNextTick = untilNextTick;
}

bool dirfileBefore(const dirfile *a, const dirfile *b, bool dirsFirst)
{
    const bool ap = isParent(a->name), bp = isParent(b->name);
    if (ap || bp)
        return ap && !bp;
    if (dirsFirst && isDir(a) != isDir(b))
        return isDir(a);
    return strcasecmp(a->name, b->name) < 0;
}

}  // namespace kt_internal

/* ---- the private part ---- */

pdirview::~pdirview()
{
    closeDir();
    forgetAll();
}

// The only place that closes the directory, so it is closed exactly once
// whatever ends the reading.
void pdirview::closeDir()
{
    if (open) {
        closedir(open);
        open = nullptr;
    }
    std::vector<lvnode *>().swap(spare);    // only the reading merges
    kt_internal::tickIdle(owner, true);
}

void pdirview::forgetAll()
{
    for (dirfile *f : slice)
        freeRecord(f);
    slice.clear();
    order.clear();
    listingTime = 0;
    owner->multilistview::RemoveAll();
    while (node *n = entries.RemHead())
        static_cast<dirfile *>(n)->~dirfile();
    freeRecords();
}

bool pdirview::wanted(const char *name, const struct stat &st) const
{
    if (S_ISDIR(st.st_mode))
        return options & kListDirs;
    if (!S_ISREG(st.st_mode))
        return false;   // devices, pipes and sockets are never listed
    return (options & kListFiles) && glob_string(name, pattern.c_str(), !(options & kShowPeriod));
}

// One entry of the directory: filtered, stat()ed, and kept for the slice.
void pdirview::offer(const char *name)
{
    if (strcmp(name, ".") == 0 || hasControlCharacter(name))
        return;
    if (name[0] == '.' && !isParent(name) && !(options & kShowPeriod) && !glob_string(name, pattern.c_str(), 1))
        return;
    dirfile *f = makeRecord(name);
    if (!f)
        return;
    if (!status(name, f) || !wanted(name, f->status)) {
        freeRecord(f);
        return;
    }
    slice.push_back(f);
}

// Both statuses of an entry; only a symbolic link needs the second call,
// anything else is its own target.  Relative to the open directory, so
// that the kernel does not walk the directory's path again for each entry.
bool pdirview::status(const char *name, dirfile *f) const
{
    if (!open) {
        const std::string path = directory + name;
        return lstat(path.c_str(), &f->linkstatus) == 0 && stat(path.c_str(), &f->status) == 0;
    }
    const int at = dirfd(open);
    if (fstatat(at, name, &f->linkstatus, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISLNK(f->linkstatus.st_mode)) {
        f->status = f->linkstatus;
        return true;
    }
    return fstatat(at, name, &f->status, 0) == 0;
}

// Slices one after the other while the view is shown, no X event waits
// (XPending also sends what the last listing drew) and the next tick is not
// due: input is served between two slices, the other gadgets' ticks and the
// application's descriptors at their pace, and the reading goes on at the
// next tick.
void pdirview::readOn()
{
    readSlice();
    if (!owner->gg_win())
        return;
    Display *d = owner->display();
    while (open && !XPending(d) && !(readUntilNextTick && kt_internal::nextTickDue()))
        readSlice();
}

// A slice reads for at most its time, listing included: the entries are
// listed together at its end, so the reading leaves room for what the last
// listing took (a listing costs more as the rows grow).  Each slice reads
// on until it has an entry to list, however many it skips and however long
// that takes, so that every slice shows progress while entries are left.
void pdirview::readSlice()
{
    if (!open)
        return;
    timeval start;
    gettimeofday(&start, nullptr);
    const long least = std::min(kLeastReading, sliceMicroseconds);
    const long reading = sliceMicroseconds - std::min(listingTime, sliceMicroseconds - least);
    do {
        const dirent *e = readdir(open);
        if (!e) {
            closeDir();     // the end, or a directory that went away
            break;
        }
        if (!isParent(e->d_name))
            offer(e->d_name);
    } while (slice.empty() || microsecondsSince(start) < reading);
    timeval listed;
    gettimeofday(&listed, nullptr);
    listSlice();
    listingTime = microsecondsSince(listed);
}

// The rows in order, for binary searches.  Rebuilt when anyone but the
// reading changed the rows (the list counts every change).
void pdirview::syncOrder(pmultilistview *p)
{
    if (p->generation == seen)
        return;
    order.clear();
    for (node *n = p->rows.head; n->next; n = n->next)
        order.push_back(static_cast<lvnode *>(n));
}

// Sorts the slice and merges it into the rows and the records: each entry's
// place is a binary search in the rows' order, the rows are linked in where
// they belong, and the order is copied once.  A walk of the rows per entry
// or per slice would make a large directory quadratic, or slow each tick.
// The list redraws once, from the first new row.
void pdirview::listSlice()
{
    if (slice.empty())
        return;
    const bool dirsFirst = options & kDirsFirst;
    std::stable_sort(slice.begin(), slice.end(), [dirsFirst](const dirfile *a, const dirfile *b) {
        return kt_internal::dirfileBefore(a, b, dirsFirst);
    });
    // Equal names go after those already listed, as one insert at a time would.
    auto placedBefore = [dirsFirst](const dirfile *f, const lvnode *row) {
        const dirfile *there = static_cast<const dirfile *>(row->data);
        return there && kt_internal::dirfileBefore(f, there, dirsFirst);
    };

    pmultilistview *p = pmultilistview::of(owner);
    syncOrder(p);
    // The merge goes into the spare vector, which keeps its storage from
    // slice to slice: a fresh one per slice would be mapped and faulted in
    // anew each time, which costs more than the merge itself.
    std::vector<lvnode *> &merged = spare;
    merged.clear();
    const size_t need = order.size() + slice.size();
    if (merged.capacity() < need)
        merged.reserve(std::max(need, 2 * merged.capacity()));
    size_t from = 0;
    int first = 0;
    for (dirfile *f : slice) {
        const size_t at = std::upper_bound(order.begin() + from, order.end(), f, placedBefore) - order.begin();
        merged.insert(merged.end(), order.begin() + from, order.begin() + at);
        from = at;
        char size[32] = "";
        if (S_ISREG(f->status.st_mode))
            snprintf(size, sizeof size, "%lld", static_cast<long long>(f->status.st_size));
        const char *texts[] = {f->name, size};
        lvnode *row = p->buildRow(texts, p->columncount, p->namecolumn, f);
        if (!row) {
            freeRecord(f);
            continue;
        }
        dirfile *anchor = nullptr;
        if (at < order.size()) {
            p->rows.Insert(row, order[at]);
            anchor = static_cast<dirfile *>(order[at]->data);
        } else {
            p->rows.AddTail(row);
        }
        if (anchor)
            entries.Insert(f, anchor);
        else
            entries.AddTail(f);
        merged.push_back(row);
        if (!first)
            first = static_cast<int>(merged.size());   // the walk only moves forward
    }
    merged.insert(merged.end(), order.begin() + from, order.end());
    order.swap(merged);
    slice.clear();
    if (first)
        p->rowsChanged(first);
    seen = p->generation;
}

dirfile *pdirview::record(int row)
{
    return static_cast<dirfile *>(owner->GetData(row));
}

void pdirview::enter(const char *name)
{
    std::string to = directory;
    if (isParent(name)) {
        if (to.size() > 1) {
            to.pop_back();
            to.erase(to.rfind('/') + 1);
        }
    } else {
        to += name;
    }
    owner->SetDir(to.c_str());
}

/* ---- construction ---- */

namespace {

void dirColumns(dirview *view, bool titled)
{
    column_spec specs[2];
    specs[0].hookfunction = dirhook;
    specs[1].alignment = 2;
    if (titled) {
        specs[0].flags = LV_CONTENTWIDTH | LV_NAME | LV_TITLE | LV_HOOK | LV_SELECTABLE | LV_WEIGHT;
        specs[0].weight = 80;
        specs[0].title = "Filename";
        specs[1].flags = LV_TITLE | LV_ALIGNMENT | LV_SELECTABLE | LV_WEIGHT;
        specs[1].weight = 100;
        specs[1].title = "Size";
    } else {
        specs[0].flags = LV_NAME | LV_HOOK | LV_SELECTABLE | LV_WEIGHT;
        specs[0].weight = 100;
        specs[1].flags = LV_ALIGNMENT | LV_SELECTABLE | LV_WIDTH;
        specs[1].width = 50;
    }
    view->Columns(2, specs);
}

}  // namespace

dirview::dirview() : dirview_private(new (std::nothrow) pdirview(this))
{
    if (!dirview_private)
        outOfMemory("dirview");
    Name("dirview");
    dirColumns(this, true);
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd))
        dirview_private->directory = cwd;
}

dirview::dirview(const char *directory) : dirview_private(new (std::nothrow) pdirview(this))
{
    if (!dirview_private)
        outOfMemory("dirview");
    Name("dirview");
    dirColumns(this, false);
    if (directory)
        dirview_private->directory = directory;
}

dirview::~dirview()
{
    delete dirview_private;
}

int dirview::Create()
{
    ShowSelected();
    if (!multilistview::Create())
        return 0;
    Mode(gg_mode() | GM_TICKFOCUSED | GM_TICKALWAYS);
    RereadDir();
    return 1;
}

// Without windows the view is not ticked: the reading stops here and starts
// again when the view is created.
void dirview::Free()
{
    dirview_private->closeDir();
    multilistview::Free();
}

/* ---- directory, pattern and filters ---- */

int dirview::SetDir(const char *directory)
{
    pdirview *p = dirview_private;
    const std::string dir = kt_internal::normaliseDir(kt_internal::expandHome(directory ? directory : ""));
    if (dir.empty() || dir.size() > kt_internal::kDirviewMaxDir)
        return 1;   // a cut path would name another directory
    p->closeDir();
    p->directory = dir;
    p->forgetAll();
    if (p->linked)
        p->linked->Default(dir.c_str());
    if (dir != "/") {
        p->offer("..");
        p->listSlice();
    }
    p->open = opendir(dir.c_str());
    if (!p->open)
        return 1;
    kt_internal::tickIdle(this, false);
    return 0;
}

int dirview::RereadDir() { return SetDir(std::string(dirview_private->directory).c_str()); }

void dirview::SetPattern(const char *pattern)
{
    std::string text = pattern ? pattern : "";
    if (text.size() > kt_internal::kDirviewMaxPattern)
        text.resize(kt_internal::kDirviewMaxPattern);
    dirview_private->pattern = text;
    RereadDir();
}

void dirview::ShowPeriod() { dirview_private->options |= kShowPeriod; }
void dirview::NoPeriod() { dirview_private->options &= ~kShowPeriod; }
void dirview::DirsFirst() { dirview_private->options |= kDirsFirst; }
void dirview::DirsNormal() { dirview_private->options &= ~kDirsFirst; }
void dirview::DirsOnly() { dirview_private->options = (dirview_private->options | kListDirs) & ~kListFiles; }
void dirview::FilesOnly() { dirview_private->options = (dirview_private->options | kListFiles) & ~kListDirs; }
void dirview::DirsFiles() { dirview_private->options |= kListDirs | kListFiles; }

void dirview::DirSelector()
{
    dirview_private->options = (dirview_private->options | kListDirs | kDirSelector) & ~kListFiles;
}

void dirview::FileSelector()
{
    dirview_private->options = (dirview_private->options | kListDirs | kListFiles) & ~kDirSelector;
}

void dirview::ApplyInput(input &in) { dirview_private->linked = &in; }
void dirview::ApplyInput(input *in) { dirview_private->linked = in; }

/* ---- what the application reads ---- */

void dirview::GetDir(char *buffer, int size) { copyBounded(buffer, size, dirview_private->directory.c_str()); }

void dirview::GetFile(char *buffer, int size)
{
    const dirfile *f = dirview_private->record(Selected());
    copyBounded(buffer, size, f && !isDir(f) ? f->name : "");
}

int dirview::FindNextMarked(int row, char *buffer, int size)
{
    for (int r = multilistview::FindNextMarked(row); r; r = multilistview::FindNextMarked(r)) {
        const dirfile *f = dirview_private->record(r);
        if (f && !isDir(f)) {
            copyBounded(buffer, size, f->name);
            return r;
        }
    }
    copyBounded(buffer, size, "");
    return 0;
}

int dirview::IsSelectedMarked() { return IsMarked(Selected()); }

/* ---- handlers ---- */

int dirview::GActivate(XEvent *ev, int type)
{
    if (type != GT_TICK)
        return multilistview::GActivate(ev, type);
    dirview_private->readOn();
    // A held button (auto-scrolling) wants the list's own tick as well.
    if (active != 0 && active != GA_FOCUS)
        return multilistview::GActivate(ev, type);
    return 0;
}

int dirview::GSelected(XEvent *ev, int type, int inside)
{
    if (!multilistview::GSelected(ev, type, inside))
        return 0;
    pdirview *p = dirview_private;
    const dirfile *f = p->record(Selected());
    if (!f)
        return 0;
    if (!isDir(f))
        return GR_SELECTED | GR_NOTIFY;
    if (active & GA_DOUBLECLICK)
        p->enter(std::string(f->name).c_str());
    return p->options & kDirSelector ? GR_SELECTED | GR_NOTIFY : GR_NOTIFY;
}

/* ---- the name column's icons ---- */

namespace {

// Built at first use and destroyed at exit; they need no display until
// they draw.
gfx_object &fileIcon()
{
    static gfx_file icon;
    return icon;
}

gfx_object &dirIcon()
{
    static gfx_dir icon;
    return icon;
}

gfx_object &commandIcon()
{
    static gfx_command icon;
    return icon;
}

void drawLinkMark(hook_data *h)
{
    gadget *g = h->field;
    Display *d = g->display();
    const Window w = g->gg_win();
    const GC gc = g->gg_gc();
    const int x = h->x, y = h->y, rh = h->height;
    XSetForeground(d, gc, h->list->col_shadow());
    XFillRectangle(d, w, gc, x + 3, y + rh - 7, 7, 7);
    XSetForeground(d, gc, g->whitepixel);
    XFillRectangle(d, w, gc, x + 4, y + rh - 6, 5, 5);
    XSetForeground(d, gc, g->blackpixel);
    XDrawLine(d, w, gc, x + 5, y + rh - 5, x + 5, y + rh - 3);
    XDrawLine(d, w, gc, x + 5, y + rh - 3, x + 7, y + rh - 3);
}

}  // namespace

int dirhook(hook_data *h)
{
    if (!h || h->column != 1)
        return 0;
    const dirfile *f = static_cast<const dirfile *>(h->rowdata);
    if (!f || !h->field)
        return 0;
    gfx_object &icon = isDir(f) ? dirIcon() : (f->status.st_mode & kExecuteBits) ? commandIcon() : fileIcon();
    const int ascent = h->field->gg_font() ? h->field->gg_font()->ascent : h->height;
    if (h->state & LV_STATE_SELECTED)
        icon.draw_selected(h->field, h->x, h->y + 1, h->height, ascent);
    else
        icon.draw_normal(h->field, h->x, h->y + 1, h->height, ascent);
    if (S_ISLNK(f->linkstatus.st_mode))
        drawLinkMark(h);
    return -(h->height + 2);
}
