/* Error reports.  Messages often carry file names and user text, so they
 * are always printed through "%s", never used as a format. */
#include <ketrel/eprintf.h>

#include <ketrel/object.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A null object still gets its report, with an empty name.
const char *reportName(Ketrel *obj) { return obj ? obj->FullName() : ""; }

}  // namespace

int eprintf(const char *msg)
{
    return fprintf(stderr, "Error:\n%s\n", msg ? msg : "");
}

int error_printf(const char *msg, Ketrel *obj)
{
    return fprintf(stderr, "Error in class %s:\n%s\n", reportName(obj), msg ? msg : "");
}

int warn_printf(const char *msg, Ketrel *obj)
{
    return fprintf(stderr, "Warning in class %s:\n%s\n", reportName(obj), msg ? msg : "");
}

int fatal_printf(const char *msg, Ketrel *obj)
{
    return fprintf(stderr, "Fatal in class %s:\n%s\n\n", reportName(obj), msg ? msg : "");
}

void outOfMemory(const char *cls)
{
    fprintf(stderr,
            "Fatal error: Out of virtual memory,\nclass %s can't allocate private memory.\n"
            "Terminating.\n",
            cls ? cls : "");
    exit(10);
}
