/* The settings dialog's file manager: the settings files of the user (or,
 * for the superuser, of the system) in a directory list, and buttons that
 * read, delete, rename and link them.  New names are built from a program
 * and a display name and always stay plain settings-file names in the
 * listed directory; an existing file is never replaced. */
#include "dialogs/setup_dialog_p.h"

#include "easy_dialog.h"

#include "core/intern.h"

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

constexpr int kMenuRoot = 3;
constexpr int kRootListId = 3;

enum deleteanswer { DELETE_YES = 1, DELETE_ALL, DELETE_ABORT, DELETE_NO };

}  // namespace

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
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('_', start);
        if (end == std::string::npos)
            end = rest.size();
        std::string piece = rest.substr(start, end - start);
        if (!piece.empty())
            (piece.find(':') != std::string::npos ? result.display : result.program) = piece;
        start = end + 1;
    }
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

bool psetup_dialog::globalmode() { return false; }
void psetup_dialog::listFiles() {}
void psetup_dialog::lockManager() { w->mcontrolgroup.Lock(); }
void psetup_dialog::filelisthook(gadget *, int) {}
bool psetup_dialog::chooseFile(std::string &) { return false; }
