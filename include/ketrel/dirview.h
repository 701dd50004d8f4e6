/* dirview: the directory browser, a two-column list (name with a file-type
 * icon, size) of the entries of one directory.  The directory is read on
 * the event loop's ticks, in short slices for as long as no X event waits
 * and the next tick is not due, so a large directory never keeps input
 * waiting; the rows stay sorted by name while they arrive, without regard
 * to the case of letters (Latin-1 letters included).  A double click (or
 * Return) on a directory enters it; one that cannot be read (no
 * permission, or gone since it was listed) rings the bell instead, and the
 * view stays as it was.  Selecting a file reports the view.
 *
 * Never listed, whatever the filters: ".", devices, pipes and sockets,
 * symbolic links that lead nowhere or into a loop (what they point at
 * cannot be read), and names holding a control character (a byte below
 * 0x20, or 0x7f), which would break the one-line rows and the linked
 * input. */
#ifndef KETREL_DIRVIEW_H
#define KETREL_DIRVIEW_H

#include "kt_export.h"

#include "multilistview.h"

#include <sys/stat.h>

class input;
class pdirview;

// One listed entry: GetData(row) of a dirview gives it.  node::name is the
// entry's name (NUL-terminated, in the same heap block).  The records belong
// to the view: a callback handed to lv_remove must not free them.
struct KT_API dirfile : node {
    struct stat status;         // stat: follows symbolic links
    struct stat linkstatus;     // lstat: the entry itself
};

class KT_API dirview : public multilistview {
public:
    // Titled columns "Filename" and "Size"; starts in the working directory.
    dirview();
    // Untitled columns with a narrow size column; starts in `directory`.
    explicit dirview(const char *directory);
    ~dirview() override;

    int Create() override;
    void Free() override;

    // 0 when the directory could be opened and its reading has begun, 1
    // when not (the list then holds at most the ".." row).  A path that would
    // not fit the view's 400-character directory is refused with 1 and the
    // view stays where it was.
    int SetDir(const char *directory);
    int RereadDir();
    // A wildcard pattern for the files listed (at most 100 characters);
    // rereads the directory.
    void SetPattern(const char *pattern);

    // Filters; each takes effect at the next SetDir.
    void ShowPeriod();
    void NoPeriod();
    void DirsFirst();
    void DirsNormal();
    void DirsOnly();
    void FilesOnly();
    void DirsFiles();
    void DirSelector();
    void FileSelector();

    // The input whose default text shows the directory after every SetDir.
    void ApplyInput(input &in);
    void ApplyInput(input *in);

    // The directory, with a trailing "/" (at most size - 1 characters).
    void GetDir(char *buffer, int size);
    // The name of the reported row when it is not a directory, else "".
    void GetFile(char *buffer, int size);
    using multilistview::FindNextMarked;
    // The next marked row after `row` that is not a directory, its name into
    // the buffer; 0 (and "") when there is none.  Rows count from 1; a walk
    // starts with 0.
    int FindNextMarked(int row, char *buffer, int size);
    // -1 when the selected row is marked, 0 when it is not.
    int IsSelectedMarked();

    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;

private:
    friend class pdirview;
    pdirview *dirview_private;
};

// The draw hook of a dirview's name column: the file-type icon, with a
// mark over its corner for a symbolic link.
KT_API int dirhook(hook_data *data);

#endif
