/* The library's version, as the program object's version check and the
 * about boxes report it. */
#include <ketrel/version.h>

// The numbers come from the build (project() in CMakeLists.txt), the one
// place the version is written.
#if !defined(KETREL_VERSION_MAJOR) || !defined(KETREL_VERSION_MINOR) || !defined(KETREL_VERSION_PATCH) || \
    !defined(KETREL_VERSION_TEXT)
#error "the build gives the library's version (KETREL_VERSION_*)"
#endif

int LibMajor() { return KETREL_VERSION_MAJOR; }
int LibMinor() { return KETREL_VERSION_MINOR; }
int LibPatch() { return KETREL_VERSION_PATCH; }
int LibCompile() { return 7114; }

char *LibVersion()
{
    static char version[] = KETREL_VERSION_TEXT;
    return version;
}

char *LibDate()
{
    static char date[] = "Sep 28 2001";
    return date;
}
