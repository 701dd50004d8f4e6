/* The adapters of the value links (message.cpp): readers and writers that
 * call a member function of a callable, and the converters between integer
 * and text form.  A null value is "no value" and is never dereferenced. */
#include <ketrel/message_tools.h>

#include "core/anyhook_internal.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The shared results the integer adapters hand out.
int intresult = 0;
int convertedint = 0;

// Members of several signatures are stored as one member type and turned
// back into their own type before the call.
template <typename M>
msg_member generic(M m)
{
    return kt_internal::sameBits<msg_member>(m);
}

template <typename M>
M typed(msg_member m)
{
    return kt_internal::sameBits<M>(m);
}

}  // namespace

// GCC 12 at -O1 with the sanitizers reports the member-pointer temporaries
// of the calls below as possibly uninitialised; they are not.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

/* ---- readers ---- */

msg_get::msg_get(callable *obj, msg_member m) : object(obj), member(m) {}

msg_get::~msg_get() = default;

msgget_int::msgget_int(callable *obj, int (callable::*m)())
    : msg_get(obj, generic(m)), unsignedmember(false)
{
}

msgget_int::msgget_int(callable *obj, unsigned (callable::*m)())
    : msg_get(obj, generic(m)), unsignedmember(true)
{
}

void *msgget_int::get()
{
    if (!object || !member)
        return nullptr;
    if (unsignedmember) {
        auto read = typed<unsigned (callable::*)()>(member);
        intresult = static_cast<int>((object->*read)());
    } else {
        auto read = typed<int (callable::*)()>(member);
        intresult = (object->*read)();
    }
    return &intresult;
}

// A negative length leaves room for the terminator alone.
msgget_char::msgget_char(callable *obj, void (callable::*m)(char *), int len)
    : msg_get(obj, generic(m)), buffer(len > 0 ? static_cast<size_t>(len) + 1 : 1, '\0')
{
}

void *msgget_char::get()
{
    if (!object || !member)
        return nullptr;
    // A member that writes nothing leaves an empty text, not the last one;
    // and the last byte stays a terminator whatever the member wrote.
    buffer.front() = '\0';
    auto read = typed<void (callable::*)(char *)>(member);
    (object->*read)(buffer.data());
    buffer.back() = '\0';
    return buffer.data();
}

/* ---- writers ---- */

msg_set::msg_set(callable *obj, msg_member m) : object(obj), member(m) {}

msg_set::~msg_set() = default;

msgset_int::msgset_int(callable *obj, void (callable::*m)(int))
    : msg_set(obj, generic(m)), unsignedmember(false)
{
}

msgset_int::msgset_int(callable *obj, void (callable::*m)(unsigned))
    : msg_set(obj, generic(m)), unsignedmember(true)
{
}

void msgset_int::set(void *value)
{
    if (!value || !object || !member)
        return;
    int v = *static_cast<int *>(value);
    if (unsignedmember) {
        auto write = typed<void (callable::*)(unsigned)>(member);
        (object->*write)(static_cast<unsigned>(v));
    } else {
        auto write = typed<void (callable::*)(int)>(member);
        (object->*write)(v);
    }
}

msgset_char::msgset_char(callable *obj, void (callable::*m)(char *)) : msg_set(obj, generic(m)) {}

void msgset_char::set(void *value)
{
    if (!value || !object || !member)
        return;
    auto write = typed<void (callable::*)(char *)>(member);
    (object->*write)(static_cast<char *>(value));
}

/* ---- converters ---- */

msg_conv::msg_conv() = default;

msg_conv::~msg_conv() = default;

msgconv_int2char::msgconv_int2char() : text() {}

void *msgconv_int2char::conv(void *value)
{
    if (!value)
        return nullptr;
    snprintf(text, sizeof text, "%d", *static_cast<int *>(value));
    return text;
}

msgconv_char2int::msgconv_char2int() = default;

// strtol rather than sscanf: it reads the same forms, but an out-of-range
// number has a defined result, which is clamped to the int range.
void *msgconv_char2int::conv(void *value)
{
    if (!value)
        return nullptr;
    const char *text = static_cast<const char *>(value);
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text)
        return &convertedint;
    if (v > INT_MAX)
        v = INT_MAX;
    else if (v < INT_MIN)
        v = INT_MIN;
    convertedint = static_cast<int>(v);
    return &convertedint;
}
