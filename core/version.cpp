/* The library's version, as the program object's version check and the
 * about boxes report it. */
#include <ketrel/version.h>

int LibMajor() { return 1; }
int LibMinor() { return 2; }
int LibPatch() { return 0; }
int LibCompile() { return 7114; }

char *LibVersion()
{
    static char version[] = "1.2.0";
    return version;
}

char *LibDate()
{
    static char date[] = "Sep 28 2001";
    return date;
}
