/* KTprogram: the program object with its tag list and the required-version
 * check.  Constructing it makes it the root of full names and moves the
 * library's service object "internals" below it. */
#include <ketrel/KTprogram.h>

#include "core/KTprogram_internal.h"
#include "core/resource_internal.h"
#include "core/startup_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/version.h>

#include <X11/Xresource.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

pKTprogram *thisProgram = nullptr;

namespace {

kt_internal::LogoHooks logoHooks;

}  // namespace

namespace kt_internal {

Ketrel *serviceobjs()
{
    static Ketrel *internals = new Ketrel("internals");
    return internals;
}

const char *programFallback() { return thisProgram ? thisProgram->fallback : nullptr; }

LogoHooks setLogoHooks(const LogoHooks &hooks)
{
    return std::exchange(logoHooks, hooks);
}

}  // namespace kt_internal

namespace {

struct Version {
    long major = 0, minor = 0, patch = 0;
};

// "major.minor.patch"; missing parts count 0.
Version parseVersion(const char *text)
{
    Version v;
    long *parts[] = {&v.major, &v.minor, &v.patch};
    const char *at = text;
    for (long *part : parts) {
        if (!at || !*at)
            break;
        char *end = nullptr;
        *part = strtol(at, &end, 10);
        at = strchr(end, '.');
        if (at)
            at++;
    }
    return v;
}

void requireVersion(const char *required)
{
    Version need = parseVersion(required), have = parseVersion(LibVersion());
    bool sufficient = have.major > need.major ||
                      (have.major == need.major &&
                       (have.minor > need.minor || (have.minor == need.minor && have.patch >= need.patch)));
    if (sufficient)
        return;
    fprintf(stderr, "Sorry!\nThis program required Ketrel %s!\nYou only have %s (%d.%d.%d - %d, %s).\n\n",
            required ? required : "", LibVersion(), LibMajor(), LibMinor(), LibPatch(), LibCompile(),
            LibDate());
    exit(1);
}

gfx_object *makeBuiltinLogo(KTprogram *program) { return logoHooks.make ? logoHooks.make(program) : nullptr; }

// A credit tag fills its field of the current record; a new record starts
// when there is none yet or the field is already taken.
void addCredit(pKTprogram *p, unsigned int tag, const char *value)
{
    credit *current = p->credits;
    while (current && current->next)
        current = current->next;
    const char *credit::*field = tag == KTP_CREDITNAME   ? &credit::name
                                 : tag == KTP_CREDITWORK ? &credit::contribution
                                                         : &credit::email;
    if (!current || current->*field) {
        credit *fresh = new credit;
        if (current)
            current->next = fresh;
        else
            p->credits = fresh;
        p->ncredits++;
        current = fresh;
    }
    current->*field = value;
}

void readTags(pKTprogram *p, va_list ap)
{
    for (;;) {
        unsigned int tag = va_arg(ap, unsigned int);
        if (tag == 0)
            return;
        if (tag == KTP_KETRELLOGO) {    // the only tag without a value word
            p->logo = makeBuiltinLogo(p->owner);
            continue;
        }
        void *value = va_arg(ap, void *);
        const char *text = static_cast<const char *>(value);
        switch (tag) {
        case KTP_AUTHOR: p->author = text; break;
        case KTP_RIGHTS: p->rights = text; break;
        case KTP_VERSION: p->version = text; break;
        case KTP_SUBTITLE: p->subtitle = text; break;
        case KTP_ADDRESS: p->address = text; break;
        case KTP_EMAIL: p->email = text; break;
        case KTP_WWW: p->www = text; break;
        case KTP_WORDS: p->words = text; break;
        case KTP_HTMLWORDS: p->htmlwords = text; break;
        case KTP_LOGO: p->logo = static_cast<gfx_object *>(value); break;
        case KTP_FALLBACK: p->fallback = text; break;
        case KTP_BUILTINLOGO: p->logo = makeBuiltinLogo(p->owner); break;
        case KTP_REQUIRES: requireVersion(text); break;
        case KTP_CREDITSLAYOUT: p->flags |= 1; break;
        case KTP_CREDITNAME:
        case KTP_CREDITWORK:
        case KTP_CREDITEMAIL: addCredit(p, tag, text); break;
        default: break;                 // unknown tags skip one value
        }
    }
}

// The part of a path after its last '/', a '/' at the very end not counting.
std::string baseName(const char *path)
{
    std::string s = path ? path : "";
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

}  // namespace

KTprogram::KTprogram(const char *name, ...) : ktprogram_private(nullptr)
{
    if (thisProgram)
        fatal_printf("Duplicate KTprogram class!", this);
    Name("Ketrel_program");
    ktprogram_private = new (std::nothrow) pKTprogram(this);
    if (!ktprogram_private)
        outOfMemory("KTprogram");
    Name(baseName(name).c_str());
    ktprogram_private->program = this;

    va_list ap;
    va_start(ap, name);
    readTags(ktprogram_private, ap);
    va_end(ap);

    thisProgram = ktprogram_private;
    kt_internal::setProgramObject(this);
    kt_internal::serviceobjs()->ParentClass(this);
    XrmInitialize();
}

KTprogram::~KTprogram()
{
    // The program object going away ends the program's run, whatever the
    // library's own service objects keep open.
    kt_internal::saveRunTimeResources();
    while (credit *c = ktprogram_private->credits) {
        ktprogram_private->credits = c->next;
        delete c;
    }
    // prgname points into the name, which goes with the object.
    if (prgname && prgname == Name())
        prgname = nullptr;
    if (thisProgram == ktprogram_private) {
        thisProgram = nullptr;
        kt_internal::setProgramObject(nullptr);
    }
    delete ktprogram_private;
}
