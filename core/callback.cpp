/* callback: dispatches on the form that was stored, so an old-form callback
 * with a null data pointer still receives that null first, and a member
 * callback without an object is never called. */
#include <ketrel/callback.h>

#include <cstdio>

int old_callway = 0;

namespace {

enum : int {
    OLDFORM = 1,
    FORM_PLAIN = 2,
    FORM_METHOD = 4,
    FORM_MASK = OLDFORM | FORM_PLAIN | FORM_METHOD,
};

const char oldFormWarning[] =
    "Warning:\nLooks like this program uses the old way to work with\n"
    "callback/callable object. Try to update this program or contact the author.\n"
    "(contact only if he/she is not part of the KT development team!)\n\n";

}  // namespace

callback::callback() : object(nullptr), flags(0) { function.plain = nullptr; }

callback::~callback() {}

void callback::set(kt_cbfunc f)
{
    function.plain = f;
    object = nullptr;
    flags = (flags & ~FORM_MASK) | (f ? FORM_PLAIN : 0);
}

void callback::set(callable *obj, kt_cbmethod m)
{
    function.method = m;
    object = obj;
    flags = (flags & ~FORM_MASK) | (m ? FORM_METHOD : 0);
}

void callback::set(void *data, kt_cbfunc f)
{
    if (old_callway < 10) {
        old_callway++;
        fputs(oldFormWarning, stderr);
    }
    function.plain = f;
    object = data;
    flags = (flags & ~FORM_MASK) | (f ? OLDFORM : 0);
}

void *callback::call(void *a, void *b, void *c, void *d)
{
    if (flags & OLDFORM)
        return function.plain(object, a, b, c);
    if (flags & FORM_PLAIN)
        return function.plain(a, b, c, d);
    if ((flags & FORM_METHOD) && object)
        return (static_cast<callable *>(object)->*function.method)(a, b, c, d);
    return nullptr;
}
