/* The directory view's path arithmetic, kept apart from the view so that it
 * is checked without a display: home expansion and lexical normalisation of
 * a directory path, and the order of the rows. */
#ifndef KETREL_DIRVIEW_P_H
#define KETREL_DIRVIEW_P_H

#include <ketrel/dirview.h>

#include <dirent.h>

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

// A leading "~" (followed by "/" or the end) becomes $HOME, a leading
// "~user" that user's home directory; without HOME, or for an unknown user
// or a name longer than 20 characters, the path stays as given.
std::string expandHome(const std::string &path);

// "//" collapses, "." components go, ".." removes the component before it
// (dropped at the root; kept at the start of a relative path), and the
// result ends with "/".  An empty path stays empty.
std::string normaliseDir(const std::string &path);

// The time a slice of the reading may take, in microseconds (0: spent
// before the first entry is read, so that each slice lists one entry;
// negative: the view's own), and whether a tick stops reading when the
// next tick is due; for tests that count slices and ticks.
void dirviewSlice(long microseconds, bool untilNextTick = true);

// Whether record a is listed before record b: ".." first, then with
// `dirsFirst` the directories, each group in case-insensitive name order.
bool dirfileBefore(const dirfile *a, const dirfile *b, bool dirsFirst);

}  // namespace kt_internal

/* The view's state; the reading is in progress while `open` is set. */
class pdirview {
public:
    explicit pdirview(dirview *o) : owner(o) {}
    ~pdirview();

    static pdirview *of(dirview *view) { return view->dirview_private; }

    dirview *owner;
    dlist entries;                      // the records, in the rows' order
    int options = kt_internal::dirview_options::kListDirs | kt_internal::dirview_options::kListFiles;
    std::string directory;
    std::string pattern = "*";
    DIR *open = nullptr;
    input *linked = nullptr;
    std::vector<dirfile *> slice;       // read in this slice, not yet listed
    std::vector<lvnode *> order;        // the rows, in order
    std::vector<lvnode *> spare;        // where the next merge of a slice goes
    unsigned seen = ~0u;                // the list's change count that `order` reflects
    long listingTime = 0;               // microseconds the last slice took to list

    // Blocks the records are carved from, and the free end of the last.
    std::vector<std::pair<void *, size_t>> blocks;
    char *blockAt = nullptr;
    char *blockEnd = nullptr;

    void *recordSpace(size_t bytes);
    dirfile *makeRecord(const char *name);
    void freeRecord(dirfile *f);
    void freeRecords();
    void closeDir();
    void forgetAll();
    void offer(const char *name);
    bool wanted(const char *name, const struct stat &st) const;
    bool status(const char *name, dirfile *f) const;
    void readOn();
    void readSlice();
    void syncOrder(pmultilistview *p);
    void listSlice();
    void enter(const char *name);
    dirfile *record(int row);
};

#endif
