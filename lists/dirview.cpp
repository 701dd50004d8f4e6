/* The directory view: a two-column multilistview filled from one directory.
 * SetDir opens the directory; a tick then reads it in short slices, each
 * listed, in order, at its end, for as long as no X event waits, so that a
 * large directory is listed without waiting for ticks yet neither blocks
 * the input nor costs a walk of the list per entry: each entry finds its
 * place in a tree of the rows' order (dirorder.cpp) and its row is linked
 * in there.  Nothing listed is ever opened: entries are only stat()ed. */
#include <ketrel/dirview.h>
#include "dirview_p.h"
#include "multilistview_p.h"

#include <ketrel/eprintf.h>
#include "core/Xwindows_internal.h"
#include "core/latin1_internal.h"
#include "gadget/loop_internal.h"
#include <ketrel/gfx_builtin.h>
#include <ketrel/input.h>
#include <ketrel/tools.h>

#include <dirent.h>
#include <endian.h>
#include <fcntl.h>
#include <pwd.h>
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

// A byte that would break the one-line rows and the linked input (a
// newline, a tab, an escape sequence): a name holding one is not listed.
bool isControlCharacter(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The size column's text: a file's size in decimal, as "%lld" writes it,
// at the end of a buffer of kSizeText bytes.
constexpr size_t kSizeText = 24;

const char *decimal(char (&buffer)[kSizeText], off_t size)
{
    char *at = buffer + kSizeText;
    *--at = '\0';
    unsigned long long v = size < 0 ? 0ULL - static_cast<unsigned long long>(size) : static_cast<unsigned long long>(size);
    do
        *--at = static_cast<char>('0' + v % 10);
    while (v /= 10);
    if (size < 0)
        *--at = '-';
    return at;
}

constexpr size_t kPieceAlign = alignof(dirfile);
static_assert(alignof(kt_internal::dirkey) <= kPieceAlign, "keys share the records' alignment");

}  // namespace

/* ---- the records ---- */

namespace kt_internal {

// A block of `size` bytes with its pages present, or null.  A block of
// the largest size is placed on a huge page's boundary and asked to use
// huge pages: touching the records of a large directory page by page would
// cost more than reading them.
void *dirarena::mapBlock(size_t size)
{
    if (size < kLargestBlock) {
        void *block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
    const size_t mapped = size + kLargestBlock;
    void *area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    char *start = static_cast<char *>(area);
    char *block = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(start) + kLargestBlock - 1) & ~(kLargestBlock - 1));
    if (block > start)
        munmap(start, static_cast<size_t>(block - start));
    if (block + size < start + mapped)
        munmap(block + size, static_cast<size_t>(start + mapped - (block + size)));
    madvise(block, size, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(block, size, MADV_POPULATE_WRITE);  // where the kernel knows it; else pages come on first use
#endif
    return block;
}

void *dirarena::take(size_t bytes)
{
    bytes = (bytes + kPieceAlign - 1) & ~(kPieceAlign - 1);
    if (static_cast<size_t>(end - at) < bytes) {
        // Blocks grow with the directory, so that a small one maps little.
        const size_t size = std::max(bytes, nextBlock);
        void *block = mapBlock(size);
        if (!block)
            return nullptr;
        nextBlock = std::min(2 * nextBlock, kLargestBlock);
        blocks.emplace_back(block, size);
        at = static_cast<char *>(block);
        end = at + size;
    }
    void *piece = at;
    at += bytes;
    return piece;
}

void dirarena::giveBack(void *piece, size_t bytes)
{
    bytes = (bytes + kPieceAlign - 1) & ~(kPieceAlign - 1);
    if (static_cast<char *>(piece) + bytes == at)
        at = static_cast<char *>(piece);
}

void dirarena::release()
{
    for (const auto &block : blocks)
        munmap(block.first, block.second);
    blocks.clear();
    at = end = nullptr;
    nextBlock = kFirstBlock;
}

}  // namespace kt_internal

// The record and its name in one piece; node::name points at the name.
pdirview::dirrecord *pdirview::makeRecord(const char *name, size_t length)
{
    void *space = records.take(sizeof(dirrecord) + length + 1);
    if (!space)
        return nullptr;
    dirrecord *f = new (space) dirrecord;
    f->name = static_cast<char *>(space) + sizeof(dirrecord);
    memcpy(f->name, name, length + 1);
    return f;
}

// The space of the record made last is taken back at once; any other
// stays until the view forgets all records.
void pdirview::freeRecord(dirrecord *f)
{
    const size_t bytes = sizeof(dirrecord) + strlen(f->name) + 1;
    f->~dirrecord();
    records.giveBack(f, bytes);
}

// The key of a record whose status is known: the folded bytes of the
// name, then at least one NUL, in whole words.
kt_internal::dirkey *pdirview::makeKey(const dirrecord *f, size_t length)
{
    const uint32_t words = static_cast<uint32_t>(length / 8 + 1);
    void *space = keys.take(sizeof(kt_internal::dirkey) + words * sizeof(uint64_t));
    if (!space)
        return nullptr;
    kt_internal::dirkey *k = new (space) kt_internal::dirkey;
    k->row = nullptr;
    k->words = words;
    k->kind = isParent(f->name) ? 0 : dirsFirst && isDir(f) ? 1 : 2;
    const unsigned char *name = reinterpret_cast<const unsigned char *>(f->name);
    uint64_t *w = k->folded();
    w[words - 1] = 0;
    unsigned char *bytes = reinterpret_cast<unsigned char *>(w);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = kt_internal::foldLatin1(name[i]);
    for (uint32_t i = 0; i < words; ++i)
        w[i] = be64toh(w[i]);
    return k;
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
    kt_internal::tickIdle(owner, true);
}

// Only a reading places rows: once it is over, its order and keys go.
void pdirview::forgetOrder()
{
    order.clear();
    keys.release();
    seen = ~0u;
}

void pdirview::forgetAll()
{
    for (dirrecord *f : slice)
        freeRecord(f);
    slice.clear();
    forgetOrder();
    listingTime = 0;
    owner->multilistview::RemoveAll();
    while (node *n = entries.RemHead())
        static_cast<dirrecord *>(n)->~dirrecord();
    records.release();
}

// A reading places its rows by the options it starts with.
void pdirview::startOrder() { dirsFirst = options & kDirsFirst; }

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
    size_t length = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; ++c, ++length)
        if (isControlCharacter(*c))
            return;
    if (strcmp(name, ".") == 0)
        return;
    if (name[0] == '.' && !isParent(name) && !(options & kShowPeriod) && !glob_string(name, pattern.c_str(), 1))
        return;
    dirrecord *f = makeRecord(name, length);
    if (!f)
        return;
    if (!status(name, f) || !wanted(name, f->status) || !(f->key = makeKey(f, length))) {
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
    if (!open)
        forgetOrder();
}

// The order of the rows as they are.  Made again, in one pass, when anyone
// but the reading changed the rows (the list counts every change): a row
// the application added, or a second row of one record, gets a key of its
// own that no entry goes before.
void pdirview::syncOrder(pmultilistview *p)
{
    if (p->generation == seen)
        return;
    std::vector<kt_internal::dirkey *> rows;
    rows.reserve(static_cast<size_t>(p->rows.count));
    for (node *n = p->rows.head; n->next; n = n->next)
        if (dirrecord *f = static_cast<dirrecord *>(static_cast<lvnode *>(n)->data))
            f->key->row = nullptr;
    unordered = false;
    for (node *n = p->rows.head; n->next; n = n->next) {
        lvnode *row = static_cast<lvnode *>(n);
        dirrecord *f = static_cast<dirrecord *>(row->data);
        kt_internal::dirkey *k = f ? f->key : nullptr;
        if (!k || k->row) {
            void *space = keys.take(sizeof(kt_internal::dirkey));
            if (!space)
                break;      // the order is then incomplete; the next slice tries again
            k = new (space) kt_internal::dirkey;
            k->words = 0;
            k->kind = 0;
            unordered = true;
        }
        k->row = row;
        if (!rows.empty() && kt_internal::keyBefore(k, rows.back()))
            unordered = true;   // the application moved rows
        rows.push_back(k);
    }
    if (rows.size() == static_cast<size_t>(p->rows.count) && order.assign(rows))
        seen = p->generation;
    else
        order.clear();
}

// The number of row n, which was `nr`, after the rows of `listed` went in
// from number `first` on: one more for each that went before it.
int pdirview::movedBy(lvnode *n, int nr, int first, const std::vector<dirrecord *> &listed) const
{
    if (!n || nr < first)
        return nr;
    const kt_internal::dirkey *k = static_cast<dirrecord *>(n->data)->key;
    for (const dirrecord *f : listed)
        if (kt_internal::keyBefore(f->key, k))
            ++nr;
    return nr;
}

// Lists the slice's entries in the order they were read: each goes after
// the rows not after it, as one insert at a time would, so that names equal
// but for case keep the order they were read in.  Its place and the row it
// goes before come from the order's tree; the row is linked in there and
// the record before that row's record.  The list redraws once, from the
// first new row, and the rows it follows get their new numbers by counting
// the new rows before them, so no step walks the rows.
void pdirview::listSlice()
{
    if (slice.empty())
        return;
    pmultilistview *p = pmultilistview::of(owner);
    syncOrder(p);
    if (seen != p->generation) {
        // No order to place rows by (memory ran out): they wait for the next slice.
        return;
    }

    // The rows, and the entry that goes first: the first read of the least.
    size_t kept = 0;
    dirrecord *least = nullptr;
    for (dirrecord *f : slice) {
        char size[kSizeText];
        const char *texts[] = {f->name, S_ISREG(f->status.st_mode) ? decimal(size, f->status.st_size) : ""};
        lvnode *row = p->buildRow(texts, p->columncount, p->namecolumn, f);
        if (!row)
            continue;   // the record stays unlisted until the view forgets all
        f->key->row = row;
        slice[kept++] = f;
        if (!least || kt_internal::keyBefore(f->key, least->key))
            least = f;
    }
    slice.resize(kept);
    if (!least)
        return;
    const int first = static_cast<int>(order.placeOf(least->key)) + 1;

    size_t listed = 0;
    for (dirrecord *f : slice) {
        bool placed = false;
        const kt_internal::dirkey *after = order.insert(f->key, placed);
        if (!placed) {
            p->freeRow(f->key->row);
            continue;
        }
        slice[listed++] = f;
        lvnode *row = f->key->row;
        if (after) {
            p->rows.Insert(row, after->row);
            if (dirfile *anchor = static_cast<dirfile *>(after->row->data))
                entries.Insert(f, anchor);
            else
                entries.AddTail(f);
        } else {
            p->rows.AddTail(row);
            entries.AddTail(f);
        }
    }
    slice.resize(listed);
    // The change the list counts when it shows this one; a draw hook that
    // changes the rows while they are drawn counts another, and the order
    // is then made again.
    const unsigned ours = p->generation + (listed ? 1 : 0);
    if (listed) {
        if (unordered) {
            // Where the order is not the rows' sort order, places do not
            // tell numbers: they are found again by walking, and the view
            // is redrawn from its top.
            p->rowsChanged(1);
        } else {
            const int topnow = p->topnode ? movedBy(p->topnode, p->top, first, slice) : 0;
            p->selected = movedBy(p->selnode, p->selected, first, slice);
            p->reported = movedBy(p->reportednode, p->reported, first, slice);
            p->keepTop(topnow);
            p->showChange(first);
        }
    }
    slice.clear();
    seen = ours;
}

dirfile *pdirview::record(int row)
{
    return static_cast<dirfile *>(owner->GetData(row));
}

// The directory a path names, as the view keeps it: home expanded,
// normalised, ending in '/'; empty for one that cannot be kept, being
// empty or too long to fit the field (a cut path would name another).
std::string pdirview::pathOf(const char *path)
{
    const std::string dir = kt_internal::normaliseDir(kt_internal::expandHome(path ? path : ""));
    return dir.size() > kt_internal::kDirviewMaxDir ? std::string() : dir;
}

// The view lists `dir`, read from `handle`; without one (it could not be
// opened) it holds at most the ".." row.
bool pdirview::show(const std::string &dir, DIR *handle)
{
    closeDir();
    directory = dir;
    forgetAll();
    if (linked)
        linked->Default(dir.c_str());
    startOrder();
    if (dir != "/") {
        offer("..");
        listSlice();
    }
    open = handle;
    if (!open)
        return false;
    kt_internal::tickIdle(owner, false);
    return true;
}

// A directory is entered only once it is open: one that cannot be read
// (no permission, or gone since it was listed) leaves the view as it was,
// rows and selection, and the bell tells the user why nothing happened.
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
    const std::string dir = pathOf(to.c_str());
    DIR *handle = dir.empty() ? nullptr : opendir(dir.c_str());
    if (!handle) {
        if (Display *d = owner->display())
            XBell(d, kt_internal::kRefusalBellVolume);
        return;
    }
    show(dir, handle);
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
    if (win)
        return 1;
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
    dirview_private->forgetOrder();
    multilistview::Free();
}

/* ---- directory, pattern and filters ---- */

int dirview::SetDir(const char *directory)
{
    const std::string dir = pdirview::pathOf(directory);
    if (dir.empty())
        return 1;
    return dirview_private->show(dir, opendir(dir.c_str())) ? 0 : 1;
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
