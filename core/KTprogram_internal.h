/* Private part of the program object, read by the about dialog, and the
 * library's service object that parents its internal objects. */
#ifndef KETREL_CORE_KTPROGRAM_INTERNAL_H
#define KETREL_CORE_KTPROGRAM_INTERNAL_H

#include <ketrel/KTprogram.h>

class gfx_object;

struct credit {
    credit *next = nullptr;
    const char *name = nullptr;
    const char *contribution = nullptr;
    const char *email = nullptr;
};

class pKTprogram {
public:
    explicit pKTprogram(KTprogram *o) : owner(o) {}

    KTprogram *owner;
    KTprogram *program = nullptr;
    // The caller's strings, not copied.
    const char *author = nullptr;
    const char *subtitle = nullptr;
    const char *rights = nullptr;
    const char *version = nullptr;
    const char *address = nullptr;
    const char *email = nullptr;
    const char *www = nullptr;
    const char *words = nullptr;
    const char *htmlwords = nullptr;
    gfx_object *logo = nullptr;
    credit *credits = nullptr;
    int ncredits = 0;
    const char *fallback = nullptr;
    int flags = 0;                  // bit 0: credits layout flag
};

// The current program object's private part; null while there is none.
extern pKTprogram *thisProgram;

namespace kt_internal {

// The service object "internals": parent of the library's own objects,
// itself below the program object once there is one.
Ketrel *serviceobjs();

// `make` makes the library's own logo, a picture named "Ketrel_logo" below
// the program object, which never deletes it.  Pictures live in the gadget
// layer above, which fills this in at start-up (registerGadgetHooks,
// gadget_hooks.cpp, with makeLibraryLogo of gfx_xpm.cpp); unset, the logo
// tags leave the program without a logo.
struct LogoHooks {
    gfx_object *(*make)(KTprogram *program) = nullptr;
};
LogoHooks setLogoHooks(const LogoHooks &hooks);

}  // namespace kt_internal

#endif
