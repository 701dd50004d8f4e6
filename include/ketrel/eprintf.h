/* The library's error reports on standard error, and its one exit for a
 * private part that cannot be allocated. */
#ifndef KETREL_EPRINTF_H
#define KETREL_EPRINTF_H

#include "kt_export.h"

class Ketrel;

KT_API int eprintf(const char *msg);
KT_API int error_printf(const char *msg, Ketrel *obj);
KT_API int warn_printf(const char *msg, Ketrel *obj);
KT_API int fatal_printf(const char *msg, Ketrel *obj);   // the program goes on
KT_API [[noreturn]] void outOfMemory(const char *cls);   // exit code 10

#endif
