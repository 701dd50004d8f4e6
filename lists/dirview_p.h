/* The directory view's path arithmetic, kept apart from the view so that it
 * is checked without a display: home expansion (dirview_internal.h) and
 * lexical normalisation of a directory path, and the order of the rows. */
#ifndef KETREL_DIRVIEW_P_H
#define KETREL_DIRVIEW_P_H

#include <ketrel/dirview.h>
#include "lists/dirview_internal.h"

#include <dirent.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class input;
class pmultilistview;

namespace kt_internal {

// The longest directory path the view accepts (it keeps it in a 400-byte
// field), and the longest pattern.
constexpr size_t kDirviewMaxDir = 399;
constexpr size_t kDirviewMaxPattern = 99;

// The option byte.
namespace dirview_options {
constexpr int kDirsFirst = 0x01;
constexpr int kShowPeriod = 0x02;
constexpr int kListDirs = 0x04;
constexpr int kListFiles = 0x08;
constexpr int kDirSelector = 0x10;
}  // namespace dirview_options

// "//" collapses, "." components go, ".." removes the component before it
// (dropped at the root; kept at the start of a relative path), and the
// result ends with "/".  An empty path stays empty.
std::string normaliseDir(const std::string &path);

// The time a slice of the reading may take, in microseconds (0: spent
// before the first entry is read, so that each slice lists one entry;
// negative: the view's own), and whether a tick stops reading when the
// next tick is due; for tests that count slices and ticks.
void dirviewSlice(long microseconds, bool untilNextTick = true);

// Where records and keys are carved from: large blocks mapped with their
// pages present, given back together.  One fault and one heap block per
// entry would cost more than reading the entry.
class dirarena {
public:
    dirarena() = default;
    ~dirarena() { release(); }
    dirarena(const dirarena &) = delete;
    dirarena &operator=(const dirarena &) = delete;

    // `bytes` at pointer alignment, or null when memory ran out.
    void *take(size_t bytes);
    // The piece taken last goes back at once; any other stays until release().
    void giveBack(void *piece, size_t bytes);
    void release();

    static constexpr size_t kFirstBlock = 64 * 1024;
    static constexpr size_t kLargestBlock = 2 * 1024 * 1024;

private:
    static void *mapBlock(size_t size);

    std::vector<std::pair<void *, size_t>> blocks;
    char *at = nullptr;
    char *end = nullptr;
    size_t nextBlock = kFirstBlock;
};

// An entry's place in the order, made once when it is read: its class
// (0: "..", 1: a directory while directories go first, 2: any other entry)
// and its name with Latin-1 letters folded to lower case (see
// latin1_internal.h), in big-endian 8-byte words
// padded with NULs, so that comparing two entries compares a few integers.
// The row that shows the entry follows it.
struct dirkey {
    lvnode *row;
    uint32_t words;
    uint8_t kind;

    uint64_t *folded() { return reinterpret_cast<uint64_t *>(this + 1); }
    const uint64_t *folded() const { return reinterpret_cast<const uint64_t *>(this + 1); }
};
static_assert(sizeof(dirkey) % alignof(uint64_t) == 0, "the folded words follow the key");

// Whether a is listed before b: by class, then by folded name; false for
// names equal but for case.
inline bool keyBefore(const dirkey *a, const dirkey *b)
{
    if (a->kind != b->kind)
        return a->kind < b->kind;
    const uint64_t *x = a->folded(), *y = b->folded();
    for (uint32_t i = 0, n = a->words < b->words ? a->words : b->words; i < n; ++i)
        if (x[i] != y[i])
            return x[i] < y[i];
    return false;   // the shorter one's last word holds its end: both ended
}

// The listed entries' keys in the rows' order, as a tree of counted nodes:
// an entry finds its place and the key after it in steps that grow with the
// logarithm of the rows, and nothing else moves.
class dirorder {
public:
    dirorder() = default;
    ~dirorder() { clear(); }
    dirorder(const dirorder &) = delete;
    dirorder &operator=(const dirorder &) = delete;

    // Puts `key` after every key not after it, as one insert at a time
    // into a sorted list would; returns the key now following it (null at
    // the end), or null with `placed` false when memory ran out.
    const dirkey *insert(dirkey *key, bool &placed);
    // How many keys are not after `key`: where it would go.
    size_t placeOf(const dirkey *key) const;
    // The keys, already in order, replace the content; false when memory
    // ran out (the order is then empty).
    bool assign(const std::vector<dirkey *> &keys);
    void clear();

    struct Node;
    struct Inner;

private:
    Node *root = nullptr;
    size_t count = 0;
};

}  // namespace kt_internal

/* The view's state; the reading is in progress while `open` is set. */
class pdirview {
public:
    explicit pdirview(dirview *o) : owner(o) {}
    ~pdirview();

    static pdirview *of(dirview *view) { return view->dirview_private; }

    // A record as the view makes it: the public record and its key.
    struct dirrecord : dirfile {
        kt_internal::dirkey *key = nullptr;
    };

    dirview *owner;
    dlist entries;                      // the records, in the rows' order
    int options = kt_internal::dirview_options::kListDirs | kt_internal::dirview_options::kListFiles;
    std::string directory;
    std::string pattern = "*";
    DIR *open = nullptr;
    input *linked = nullptr;
    std::vector<dirrecord *> slice;     // read in this slice, not yet listed
    kt_internal::dirorder order;        // the listed entries' keys, in the rows' order
    unsigned seen = ~0u;                // the list's change count that `order` reflects
    bool unordered = false;             // `order` holds rows out of the sort order or without a record
    bool dirsFirst = false;             // the order of this reading
    long listingTime = 0;               // microseconds the last slice took to list
    kt_internal::dirarena records;
    kt_internal::dirarena keys;

    dirrecord *makeRecord(const char *name, size_t length);
    kt_internal::dirkey *makeKey(const dirrecord *f, size_t length);
    void freeRecord(dirrecord *f);
    void closeDir();
    void forgetOrder();
    void forgetAll();
    void startOrder();
    void offer(const char *name);
    bool wanted(const char *name, const struct stat &st) const;
    bool status(const char *name, dirfile *f) const;
    void readOn();
    void readSlice();
    void syncOrder(pmultilistview *p);
    void listSlice();
    int movedBy(lvnode *n, int nr, int first, const std::vector<dirrecord *> &listed) const;
    static std::string pathOf(const char *path);
    bool show(const std::string &dir, DIR *handle);
    void enter(const char *name);
    dirfile *record(int row);
};

#endif
