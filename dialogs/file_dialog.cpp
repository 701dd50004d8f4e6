/* file_dialog: the modal file selector.  Start lays out a directory list
 * (dirview) with pattern, directory and file inputs and a button row in an
 * application window of its own, blocks the other application windows and
 * runs the application windows' loop until the user confirms or cancels;
 * a file about to be replaced is confirmed in a message box
 * (easy_dialog.cpp) opened from inside that loop. */
#include <ketrel/file_dialog.h>

#include "dialogs/file_dialog_p.h"

#include "core/Xwindows_internal.h"
#include "core/object_internal.h"
#include "gadget/holder_internal.h"
#include "gadget/labels_internal.h"
#include "lists/dirview_internal.h"
#include <ketrel/easy_dialog.h>
#include <ketrel/eprintf.h>
#include "menu/appwindow_internal.h"
#include <ketrel/resource.h>
#include <ketrel/win_list.h>

#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <sys/stat.h>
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

constexpr int kPatternChars = 30;
constexpr int kDirectoryChars = 400;
constexpr int kFileChars = 255;
// Room for a directory as the list gives it, with its terminator.
constexpr int kDirectorySize = kDirectoryChars + 1;
constexpr int kGroupDistance = 5;
constexpr int kRuleSpace = 4;
// The window is this many percent larger than the layout needs.
constexpr int kExtraSizePercent = 60;
constexpr int kBeepVolume = 30;
constexpr int kBeepMillis = 120;
constexpr const char *kGeometryResource = "*file_dialog_window.geometry";
constexpr const char *kReplaceButtons = "Save over|Select other|Leave";
// The answers of the replace question, by button.
constexpr int kSaveOver = 1;
constexpr int kLeave = 3;

kt_internal::FileDialogObserver &observer()
{
    static kt_internal::FileDialogObserver waiting;
    return waiting;
}

// A path split after its last '/': the directory part keeps that '/', and
// is empty when there is none; the name is what follows.
struct PathParts {
    std::string directory;
    std::string name;
};

PathParts splitAtLastSlash(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool isDirectory(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A symbolic link's target as text, "?" when it cannot be read.
std::string linkTarget(const std::string &path)
{
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
    if (n < 0)
        return "?";
    return std::string(target.data(), static_cast<size_t>(n));
}

}  // namespace

void kt_internal::setFileDialogObserver(FileDialogObserver waiting) { observer() = std::move(waiting); }

pfile_dialog::pfile_dialog(file_dialog *o) : owner(o), window("file_dialog_window")
{
    window.ParentClass(owner);
    maingroup.Name("maingroup");
    maingroup.Vert();
    maingroup.YDistance(kGroupDistance);
    buttongroup.Name("buttongroup");
    buttongroup.Horiz();
    buttongroup.XDistance(kGroupDistance);
    filelist.Name("filelist");
    filelist.ApplyInput(dirnameinput);
    patterninput.Name("patterninput");
    patterninput.MaxChars(kPatternChars);
    patterninput.Default("*");
    dirnameinput.Name("dirnameinput");
    dirnameinput.MaxChars(kDirectoryChars);
    filenameinput.Name("filenameinput");
    filenameinput.MaxChars(kFileChars);
    rule.Horiz();
    rule.Space(kRuleSpace);
    okbutton.Name("okbutton");
    cancelbutton.Name("cancelbutton");
    homebutton.Name("homebutton");
    parentbutton.Name("parentbutton");
}

/* ---- building the dialog ---- */

void pfile_dialog::layOut()
{
    filelist.Font(FONT_FIXED);
    filelist.DirsFirst();
    filelist.ID(ID_LIST);
    maingroup.Add(filelist);
    patterninput.Text(label_pattern);
    patterninput.ID(ID_PATTERN);
    maingroup.Add(patterninput);
    dirnameinput.Text(label_directory);
    dirnameinput.ID(ID_DIRECTORY);
    maingroup.Add(dirnameinput);
    if (!(flags & DIRSELECTOR)) {
        filenameinput.Text(label_file);
        filenameinput.ID(ID_FILE);
        maingroup.Add(filenameinput);
    }
    if (inserted)
        maingroup.Add(inserted, "");
    maingroup.Add(rule);
    const struct {
        button *b;
        const char *text;
        int id;
    } buttons[] = {
        {&okbutton, text_ok, ID_OK},
        {&parentbutton, text_parent, ID_PARENT},
        {&homebutton, text_home, ID_HOME},
        {&cancelbutton, text_cancel, ID_CANCEL},
    };
    for (const auto &entry : buttons) {
        entry.b->Text(entry.text);
        entry.b->ID(entry.id);
        buttongroup.Add(entry.b);
    }
    maingroup.Add(buttongroup);
}

// Over the parent's rectangle on the root, when the parent has a window.
bool pfile_dialog::openWindow(Xwindows *parent)
{
    const bool overParent = parent && parent->window();
    int x = 0, y = 0, w = 0, h = 0;
    if (overParent) {
        GetPositionOnRoot(parent->display(), parent->window(), x, y);
        parent->Size(w, h);
    }
    window.InitSize(x, y, kExtraSizePercent);
    if (!window.Init())
        return false;
    if (overParent)
        window.TransientFor(parent);
    window.SetGroup(maingroup);
    if (overParent)
        window.Adjust(x, y, w, h, ALIGN_CENTRED);
    return window.Create() != 0;
}

bool pfile_dialog::isOwnGadget(gadget *g)
{
    const gadget *own[] = {&filelist,  &patterninput, &dirnameinput, &filenameinput,
                           &okbutton,  &cancelbutton, &homebutton,   &parentbutton};
    return g && std::find(std::begin(own), std::end(own), g) != std::end(own);
}

// The loop of the application windows until the user confirms or cancels.
// Only the dialog's own gadgets answer: those of an inserted group, or of a
// window that stays usable while modal dialogs run, report to the caller's
// callbacks and are no answer here.  Nor is another window's close
// request, which `others` keeps for the caller's loop.
int pfile_dialog::waitForResult(Xwindows *parent, kt_internal::CloseRequestsHandedOn &others)
{
    for (;;) {
        int result = 0;
        switch (appwindow::NextEvent()) {
        case AW_SELECTED:
            if (isOwnGadget(gadget::LastSelected()))
                result = answer(appwindow::ID(), parent);
            break;
        case AW_CLOSEREQUEST:
            if (window.CloseMe())
                result = CANCELLED;
            else
                others.keep();
            break;
        case AW_NOWINDOW:
            // Nothing can take input any more: the dialog's window is gone.
            if (!window.window())
                result = CANCELLED;
            break;
        default:
            break;
        }
        if (result)
            return result;
        if (observer())
            observer()(owner);
    }
}

int pfile_dialog::answer(int id, Xwindows *parent)
{
    switch (id) {
    case ID_LIST:
        filenameinput.Default(selectedName().c_str());
        if (!(flags & DIRSELECTOR) && appwindow::DoubleClick())
            return checkEntry(parent);
        return 0;
    case ID_PATTERN:
        applyPattern();
        return 0;
    case ID_DIRECTORY:
        applyDirectory();
        return 0;
    case ID_FILE:
    case ID_OK: {
        window.MCursor(XC_watch);
        const int result = takeName() ? checkEntry(parent) : 0;
        window.MCursor(MC_NORMAL);
        if (!result && id == ID_OK)
            applyPattern();
        return result;
    }
    case ID_CANCEL:
        return CANCELLED;
    case ID_HOME:
        if (const char *home = getenv("HOME"))
            changeDir(home);
        return 0;
    case ID_PARENT: {
        std::vector<char> dir(kDirectorySize);
        dirnameinput.Input(dir.data(), kDirectorySize);
        std::string up = dir.data();
        // A directory typed without its trailing '/' still names its parent.
        if (up.empty() || up.back() != '/')
            up += '/';
        changeDir(fromDirectoryInput(up + ".."));
        return 0;
    }
    default:
        return 0;
    }
}

// The name of the row selected in the list, whatever its kind (in the
// directory selector it names a directory); empty when none is: a
// directory just entered has no row selected.
std::string pfile_dialog::selectedName()
{
    const int row = filelist.Selected();
    const auto *entry = row > 0 ? static_cast<const dirfile *>(filelist.GetData(row)) : nullptr;
    if (!entry || !entry->name)
        return "";
    return std::string(entry->name, strnlen(entry->name, kDirectoryChars));
}

std::string pfile_dialog::listDir()
{
    char dir[kDirectorySize];
    filelist.GetDir(dir, sizeof dir);
    return dir;
}

// A path the user typed, as the list takes it: from the root when it
// begins with '/', from a home directory when it begins with "~" or
// "~user" (as SetDir expands it), else from the list's directory, not from
// the program's working directory, which the user does not see.  A '~'
// that names no home directory begins an ordinary name.  Empty stays
// empty.
std::string pfile_dialog::fromList(const std::string &typed)
{
    if (typed.empty() || typed[0] == '/')
        return typed;
    if (typed[0] == '~') {
        const std::string home = kt_internal::expandHome(typed);
        if (home != typed)
            return home;
    }
    return listDir() + typed;
}

// A path in the directory input, which shows the list's directory as the
// list names it.  A relative one leads from the list's directory; but
// while that is itself relative (the program set it so), the input shows
// it from the program's working directory, and a relative path there
// leads from there as well, so that the shown text still names the list's
// directory and Parent its parent.
std::string pfile_dialog::fromDirectoryInput(const std::string &typed)
{
    const std::string list = listDir();
    return list.empty() || list[0] == '/' ? fromList(typed) : typed;
}

std::string pfile_dialog::fileName()
{
    std::vector<char> name(kFileChars + 1);
    filenameinput.Input(name.data(), kFileChars + 1);
    return name.data();
}

void pfile_dialog::applyPattern()
{
    char pattern[kPatternChars + 1];
    patterninput.Input(pattern, sizeof pattern);
    filelist.SetPattern(pattern[0] ? pattern : "*");
}

void pfile_dialog::applyDirectory()
{
    std::vector<char> typed(kDirectorySize);
    dirnameinput.Input(typed.data(), kDirectorySize);
    changeDir(fromDirectoryInput(typed.data()));
}

// A directory that cannot be read leaves the list where it was, with a
// beep.  The previous directory is kept whole, however long it is.
bool pfile_dialog::changeDir(const std::string &dir)
{
    const std::string previous = listDir();
    if (filelist.SetDir(dir.c_str()) == 0)
        return true;
    window.Beep(kBeepVolume, kBeepMillis);
    filelist.SetDir(previous.c_str());
    return false;
}

// The name Ok and Return check.  The directory selector has no file
// input: its name is the row selected in the listed directory, and none
// when no row is, which chooses the directory itself; a name left from
// before the list moved, or from the file mode, never counts.  Elsewhere a
// typed name that is a directory is entered, as with its trailing '/'; a
// name typed with a '/' names its directory too, which the name is checked
// in: the part up to the last '/' moves the list (see fromList) and the
// rest stays as the name.  A directory that cannot be entered leaves the
// list and the typed text as they were: false.
bool pfile_dialog::takeName()
{
    if (flags & DIRSELECTOR) {
        filenameinput.Default(selectedName().c_str());
        return true;
    }
    std::string typed = fileName();
    if (!typed.empty() && typed.back() != '/' && isDirectory(fromList(typed)))
        typed += '/';
    const PathParts parts = splitAtLastSlash(typed);
    if (parts.directory.empty())
        return true;
    if (!changeDir(fromList(parts.directory)))
        return false;
    filenameinput.Default(parts.name.c_str());
    return true;
}

// Load mode takes any name.  Save mode asks before a file that exists is
// replaced; it looks at the name itself (lstat), so that a symbolic link
// is reported as one rather than followed into another directory, and a
// name whose state cannot be read (no permission) is never taken blindly.
int pfile_dialog::checkEntry(Xwindows *parent)
{
    const std::string name = fileName();
    // An empty name would make the path the directory itself: what the
    // directory selector chooses then, and no file.
    if (name.empty())
        return flags & DIRSELECTOR ? CONFIRMED : 0;
    // A directory chosen is no file that saving would replace.
    if (!(flags & SAVEMODE) || (flags & DIRSELECTOR))
        return CONFIRMED;
    const std::string path = listDir() + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return CONFIRMED;
        window.Beep(kBeepVolume, kBeepMillis);
        return 0;
    }
    return confirmReplace(parent, path);
}

int pfile_dialog::confirmReplace(Xwindows *parent, const std::string &path)
{
    // The names are shown as they are, whatever markup characters they hold.
    const std::string name = kt_internal::literalLabel(fileName());
    struct stat st;
    std::string message = "File '" + name + "' already\nexists!";
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        message = "File '" + name + "' already\nexists as a link to\n'" + kt_internal::literalLabel(linkTarget(path)) +
                  "'!";
    // The caller's window may have gone while the dialog was shown.
    Xwindows *over = parent && kt_internal::isRegistered(parent) && parent->window() ? parent : &window;
    easy_dialog box;
    box.Text(message.c_str());
    box.Options(kReplaceButtons);
    switch (box.Start(over)) {
    case kSaveOver:
        return CONFIRMED;
    case kLeave:
        return CANCELLED;
    default:
        return 0;
    }
}

void pfile_dialog::storeGeometry()
{
    const std::string geometry = kt_internal::geometryToStore(&window);
    if (!geometry.empty())
        setResource(kGeometryResource, geometry.c_str());
}

// Takes apart what Start built, so that the next start builds it anew.
// The groups are emptied whatever the application set for freed groups.
void pfile_dialog::dismantle()
{
    const int keep = group_free_clear;
    group_free_clear = 1;
    window.Close();
    maingroup.Free();
    buttongroup.Free();
    group_free_clear = keep;
    kt_internal::keepGadget(inserted, static_cast<group *>(nullptr), this);
}

/* ---- the public object ---- */

file_dialog::file_dialog() : file_dialog_private(new (std::nothrow) pfile_dialog(this))
{
    if (!file_dialog_private)
        outOfMemory("file_dialog");
    Name("file_dialog");
}

file_dialog::~file_dialog() { delete file_dialog_private; }

bool file_dialog::Start(Xwindows *parent)
{
    pfile_dialog *p = file_dialog_private;
    p->layOut();
    if (!p->openWindow(parent)) {
        p->dismantle();
        return false;
    }
    // Only what this dialog blocked is given back: a dialog opened from
    // another modal dialog leaves that dialog's blocking in place.
    std::vector<appwindow *> blocked = kt_internal::blockOthers(&p->window, 0);
    kt_internal::CloseRequestsHandedOn others;
    p->cancelbutton.ApplyXKey(XK_Escape, 0);
    p->filelist.ActivateKey();
    if (observer())
        observer()(this);
    int result = p->waitForResult(parent, others);
    kt_internal::unblockThese(blocked, 0);
    // The directory selector's name is the row selected where the list was
    // left, however the dialog ended.
    if (p->flags & pfile_dialog::DIRSELECTOR)
        p->takeName();
    p->storeGeometry();
    p->window.Close();
    if (!(p->flags & pfile_dialog::DIRSELECTOR) && p->fileName().empty())
        result = pfile_dialog::NONAME;
    p->dismantle();
    return result == pfile_dialog::CONFIRMED;
}

bool file_dialog::Start(Xwindows &parent) { return Start(&parent); }

void file_dialog::LoadMode() { file_dialog_private->flags &= ~pfile_dialog::SAVEMODE; }

void file_dialog::SaveMode() { file_dialog_private->flags |= pfile_dialog::SAVEMODE; }

void file_dialog::DirSelector()
{
    file_dialog_private->flags |= pfile_dialog::DIRSELECTOR;
    file_dialog_private->filelist.DirSelector();
}

void file_dialog::FileSelector()
{
    file_dialog_private->flags &= ~pfile_dialog::DIRSELECTOR;
    file_dialog_private->filelist.FileSelector();
}

void file_dialog::ShowPeriod() { file_dialog_private->filelist.ShowPeriod(); }

void file_dialog::NoPeriod() { file_dialog_private->filelist.NoPeriod(); }

void file_dialog::MultiSelect() { file_dialog_private->filelist.MultiSelect(); }

void file_dialog::SingleSelect() { file_dialog_private->filelist.SingleSelect(); }

void file_dialog::SetDir(const char *directory) { file_dialog_private->filelist.SetDir(directory ? directory : ""); }

void file_dialog::GetDir(char *buffer, int size) { file_dialog_private->filelist.GetDir(buffer, size); }

void file_dialog::SetPattern(const char *pattern)
{
    const char *text = pattern ? pattern : "*";
    file_dialog_private->filelist.SetPattern(text);
    file_dialog_private->patterninput.Default(text);
}

void file_dialog::SetFile(const char *path)
{
    pfile_dialog *p = file_dialog_private;
    const std::string whole = path ? path : "";
    if (p->flags & pfile_dialog::DIRSELECTOR) {
        p->filelist.SetDir(whole.c_str());
        return;
    }
    const PathParts parts = splitAtLastSlash(whole);
    p->filenameinput.Default(parts.name.c_str());
    if (!parts.directory.empty())
        p->filelist.SetDir(parts.directory.c_str());
}

void file_dialog::GetFile(char *buffer, int size) { file_dialog_private->filenameinput.Input(buffer, size); }

int file_dialog::NextMarkedFile(int row, char *buffer, int size)
{
    return file_dialog_private->filelist.FindNextMarked(row, buffer, size);
}

int file_dialog::IsSelectedMarked() { return file_dialog_private->filelist.IsSelectedMarked(); }

void file_dialog::Text_Ok(const char *text) { file_dialog_private->text_ok = text ? text : "_Ok"; }

void file_dialog::Text_Cancel(const char *text) { file_dialog_private->text_cancel = text ? text : "_Cancel"; }

void file_dialog::InsertGroup(group *g)
{
    kt_internal::keepGadget(file_dialog_private->inserted, g, file_dialog_private);
}

void file_dialog::InsertGroup(group &g) { InsertGroup(&g); }
