/* The settings dialog's file manager: the settings files of the user (or,
 * for the superuser, of the system) in a directory list, and buttons that
 * read, delete, rename and link them.  New names are built from a program
 * and a display name and always stay plain settings-file names in the
 * listed directory; an existing file is never replaced. */
#include "dialogs/setup_dialog_p.h"

#include <ketrel/easy_dialog.h>

#include "core/resource_internal.h"
#include "gadget/labels_internal.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The longest path the manager builds; a longer one is refused, never cut.
constexpr size_t kPathMax = 500;

const char kPrivatePrefix[] = ".Ketrel";
const char kGlobalPrefix[] = "Ketrel";

// A name part may not leave the directory or hide the file.
bool plainPart(const char *part)
{
    return part[0] != '.' && !strchr(part, '/') && !strstr(part, "..");
}

// The path is shown as it is, whatever markup characters it holds.
std::string question(const std::string &path)
{
    return "Really delete file\n\n'" + kt_internal::literalLabel(path) + "' ?";
}

int ask(appwindow *over, const char *text, const char *options)
{
    easy_dialog box;
    box.Text(text);
    box.Options(options);
    return box.Start(over);
}

constexpr int kMenuRoot = 3;
constexpr int kRootListId = 3;

enum deleteanswer { DELETE_YES = 1, DELETE_ALL, DELETE_ABORT, DELETE_NO };

}  // namespace

// A settings file is named by its prefix, then '_' and the program when
// there is one, then '_' and the display when there is one (settingsFilePath
// and the scope names build it so).  A program name may hold '_' itself, a
// display name always holds ':', so the display is the last '_'-separated
// part when that part holds ':', and everything before it is the program.
kt_internal::settingsname kt_internal::splitSettingsName(const char *file, bool global)
{
    settingsname result;
    const char *prefix = global ? kGlobalPrefix : kPrivatePrefix;
    const size_t len = strlen(prefix);
    if (!file || strncmp(file, prefix, len) != 0 || strlen(file) <= len)
        return result;
    std::string rest = file + len;
    if (rest[0] == '_')
        rest.erase(0, 1);
    const size_t last = rest.rfind('_');
    const size_t display = last == std::string::npos ? 0 : last + 1;
    if (rest.find(':', display) != std::string::npos) {
        result.display = rest.substr(display);
        rest.erase(last == std::string::npos ? 0 : last);
    }
    result.program = rest;
    return result;
}

bool kt_internal::settingsFilePath(const char *dir, bool global, const char *program, const char *display,
                                   std::string &path)
{
    program = program ? program : "";
    display = display ? display : "";
    if ((*program && !plainPart(program)) || (*display && !plainPart(display)))
        return false;
    std::string result = std::string(dir ? dir : "") + (global ? kGlobalPrefix : kPrivatePrefix);
    if (*program)
        result += std::string("_") + program;
    if (*display)
        result += std::string("_") + display;
    if (result.size() > kPathMax)
        return false;
    path = result;
    return true;
}

bool kt_internal::renameNoReplace(const char *from, const char *to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link refuses an existing name
    // just the same.
    if (link(from, to) != 0)
        return false;
    if (unlink(from) != 0) {
        unlink(to);
        return false;
    }
    return true;
}

/* ---- the list ---- */

// The superuser may switch the list to the system's files.
bool psetup_dialog::globalmode()
{
    return getuid() == 0 && bar && bar->Selected(kMenuRoot, kRootListId) == 1;
}

void psetup_dialog::listFiles()
{
    dirview &list = w->fileslist;
    if (globalmode()) {
        list.SetPattern("*");
        list.SetDir(kt_internal::systemDirectory());
    } else {
        list.SetPattern(".Ketrel*");
        if (const char *home = getenv("HOME"))
            list.SetDir(home);
        else
            list.RereadDir();
    }
}

void psetup_dialog::lockManager() { w->mcontrolgroup.Lock(); }

std::string psetup_dialog::listDir()
{
    char dir[kPathMax + 1];
    w->fileslist.GetDir(dir, sizeof dir);
    return dir;
}

std::string psetup_dialog::chosenFile()
{
    char file[kPathMax + 1];
    w->fileslist.GetFile(file, sizeof file);
    return file;
}

/* ---- the manager's controls ---- */

void psetup_dialog::chooseListed()
{
    setupwidgets &s = *w;
    s.mcontrolgroup.Unlock();
    const bool global = globalmode();
    kt_internal::settingsname parts = kt_internal::splitSettingsName(chosenFile().c_str(), global);
    s.prgname.Default(parts.program.c_str());
    s.dspname.Default(parts.display.c_str());
    // System-wide files are for every display.
    if (global)
        s.dspname.Lock();
    else
        s.dspname.Unlock();
}

void psetup_dialog::removeFiles()
{
    const std::string dir = listDir();
    std::vector<std::string> files;
    if (!w->fileslist.IsSelectedMarked()) {
        std::string current = chosenFile();
        if (!current.empty())
            files.push_back(current);
    }
    char name[kPathMax + 1];
    for (int row = w->fileslist.FindNextMarked(0, name, sizeof name); row > 0;
         row = w->fileslist.FindNextMarked(row, name, sizeof name))
        files.push_back(name);
    bool all = false;
    for (const std::string &file : files) {
        const std::string path = dir + file;
        if (path.size() > kPathMax)
            continue;
        int answer = all ? DELETE_YES : ask(window, question(path).c_str(), "Yes|all|abort|No");
        if (answer == DELETE_ABORT)
            break;
        if (answer == DELETE_ALL)
            all = true;
        if (answer == DELETE_YES || answer == DELETE_ALL)
            unlink(path.c_str());
    }
}

// The new name of "rename" and "link to selected"; false, with the user
// told, when the inputs make no plain settings-file name.
bool psetup_dialog::newName(std::string &path, const char *failure)
{
    char program[64], display[64];
    w->prgname.Input(program, sizeof program);
    w->dspname.Input(display, sizeof display);
    if (kt_internal::settingsFilePath(listDir().c_str(), globalmode(), program, display, path))
        return true;
    ask(window, failure, "Ok");
    return false;
}

void psetup_dialog::renameFile()
{
    const std::string from = listDir() + chosenFile();
    std::string to;
    if (!newName(to, "Can't rename file!"))
        return;
    // The name it already has: there is nothing to rename, and no other
    // file would be replaced.
    if (to == from)
        return;
    if (!kt_internal::renameNoReplace(from.c_str(), to.c_str()))
        ask(window, "Can't rename file!", "Ok");
}

void psetup_dialog::linkFile(bool hard)
{
    const std::string from = listDir() + chosenFile();
    std::string to;
    if (!newName(to, "Can't create link!"))
        return;
    int failed = hard ? link(from.c_str(), to.c_str()) : symlink(from.c_str(), to.c_str());
    if (failed)
        ask(window, "Can't create link!", "Ok");
}

void psetup_dialog::filelisthook(gadget *g, int)
{
    setupwidgets &s = *w;
    if (g == &s.fileslist) {
        chooseListed();
        return;
    }
    if (g == &s.read) {
        std::string path = listDir() + chosenFile();
        readconf(2, path.c_str());
        return;
    }
    if (g == &s.dspname_popup) {
        if (s.dspname_popup.PID() == 1)
            s.dspname.Default(displayname.c_str());
        return;
    }
    if (g == &s.prgname_popup) {
        if (s.prgname_popup.PID() == 1)
            s.prgname.Default(programname.c_str());
        return;
    }
    if (g == &s.remove)
        removeFiles();
    else if (g == &s.rename)
        renameFile();
    else if (g == &s.symlink)
        linkFile(strcmp(g->Name(), "link") == 0);
    else
        return;
    lockManager();
    listFiles();
}
