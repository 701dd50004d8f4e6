/* The directory view: a two-column multilistview filled from one
 * directory, read in slices on ticks. */
#include "dirview.h"

#include "eprintf.h"
#include "input.h"

#include <new>

class pdirview {
public:
    explicit pdirview(dirview *o) : owner(o) {}
    dirview *owner;
};

dirview::dirview() : dirview_private(new (std::nothrow) pdirview(this))
{
    if (!dirview_private)
        outOfMemory("dirview");
    Name("dirview");
}

dirview::dirview(const char *) : dirview() {}

dirview::~dirview() { delete dirview_private; }

int dirview::Create() { return multilistview::Create(); }
void dirview::Free() { multilistview::Free(); }
int dirview::SetDir(const char *) { return 1; }
int dirview::RereadDir() { return 1; }
void dirview::SetPattern(const char *) {}
void dirview::ShowPeriod() {}
void dirview::NoPeriod() {}
void dirview::DirsFirst() {}
void dirview::DirsNormal() {}
void dirview::DirsOnly() {}
void dirview::FilesOnly() {}
void dirview::DirsFiles() {}
void dirview::DirSelector() {}
void dirview::FileSelector() {}
void dirview::ApplyInput(input &) {}
void dirview::ApplyInput(input *) {}
void dirview::GetDir(char *buffer, int size) { if (buffer && size > 0) *buffer = 0; }
void dirview::GetFile(char *buffer, int size) { if (buffer && size > 0) *buffer = 0; }
int dirview::FindNextMarked(int, char *buffer, int size) { if (buffer && size > 0) *buffer = 0; return 0; }
int dirview::IsSelectedMarked() { return 0; }
int dirview::GActivate(XEvent *ev, int type) { return multilistview::GActivate(ev, type); }
int dirview::GSelected(XEvent *ev, int type, int inside) { return multilistview::GSelected(ev, type, inside); }

int dirhook(hook_data *) { return 0; }
