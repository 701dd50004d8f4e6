/* X resource databases.  resBase answers every query; runBase collects
 * what the program stores while it runs and is what gets written back.
 * Both are plain Xrm databases, usable before any display is open. */
#include "resource.h"

#include "core/intern.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstring>
#include <string>

namespace {

XrmDatabase resBase = nullptr;
XrmDatabase runBase = nullptr;

// The shared result buffer of every query; values are cut to 999 bytes.
char resultBuffer[1000];

void ensureXrm()
{
    static bool initialised = false;
    if (!initialised) {
        XrmInitialize();
        initialised = true;
    }
}

}  // namespace

char *getResource(const char *name, const char *cls)
{
    ensureXrm();
    std::string classname = cls ? cls : std::string("Ketrel.") + name;
    char *type = nullptr;
    XrmValue value;
    if (!resBase || !XrmGetResource(resBase, name, classname.c_str(), &type, &value))
        return nullptr;
    size_t size = value.addr ? value.size : 0;
    // Xrm counts the terminating NUL of string values in their size.
    if (size > 0 && value.addr[size - 1] == 0)
        size--;
    if (size > sizeof(resultBuffer) - 1)
        size = sizeof(resultBuffer) - 1;
    memcpy(resultBuffer, value.addr, size);
    resultBuffer[size] = 0;
    return resultBuffer;
}

void setResource(const char *name, const char *value)
{
    ensureXrm();
    XrmPutStringResource(&resBase, name, value);
    XrmPutStringResource(&runBase, name, value);
}

void writeObjectDatabase(const char *path)
{
    if (!runBase)
        return;
    kt_internal::replaceFile(path, [](const char *tmppath, FILE *) {
        XrmPutFileDatabase(runBase, tmppath);
        return true;
    });
}
