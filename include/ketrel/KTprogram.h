/* KTprogram: the one program object of a process.  It carries the
 * application's identity for the about dialog, its fallback X resources and
 * the library version it needs; its name (the program's base name) roots
 * every full name. */
#ifndef KETREL_KTPROGRAM_H
#define KETREL_KTPROGRAM_H

#include "kt_export.h"

#include "Xcolors.h"

class pKTprogram;

// Tags of the program object's tag list (tag/value pairs ended by 0).
enum : unsigned int {
    KTP_AUTHOR = 0x80000001,
    KTP_RIGHTS = 0x80000002,
    KTP_VERSION = 0x80000003,
    KTP_SUBTITLE = 0x80000004,
    KTP_ADDRESS = 0x80000010,
    KTP_EMAIL = 0x80000011,
    KTP_WWW = 0x80000012,
    KTP_WORDS = 0x80000020,
    KTP_HTMLWORDS = 0x80000021,
    KTP_KETRELLOGO = 0x80000030,   // takes no value
    KTP_LOGO = 0x80000031,
    KTP_FALLBACK = 0x80000032,
    KTP_BUILTINLOGO = 0x80000033,  // value ignored
    KTP_REQUIRES = 0x80000034,     // "major.minor.patch"
    KTP_CREDITSLAYOUT = 0x80000040,
    KTP_CREDITNAME = 0x80000041,
    KTP_CREDITWORK = 0x80000042,
    KTP_CREDITEMAIL = 0x80000043,
};

class KT_API KTprogram : public Xcolors {
public:
    KTprogram(const char *name, ...);
    virtual ~KTprogram();

private:
    friend class pKTprogram;
    pKTprogram *ktprogram_private;
};

#endif
