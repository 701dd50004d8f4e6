/* Character references in HTML text: a named entity that the caller's table
 * knows, or a numeric reference to a printable Latin-1 character, stands
 * for that character; any other '&' is shown as written.  A reference ends
 * with its ';' right after the name or the digits, so it never reaches
 * beyond its word, and each '&' looks at a bounded number of bytes: a text
 * of nothing but '&'s is read in time linear in its length. */
#include "core/entities_internal.h"

#include <algorithm>
#include <cstring>

namespace kt_internal {

namespace {

// No entity name of either table comes near this; a longer one is no name.
constexpr std::size_t kLongestName = 31;

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int digitValue(char c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The control characters have nothing to show, and a zero byte would end
// the text.
bool printableLatin1(long code) { return (code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff); }

// "#N;" or "#xH;" from `p` (after the '&'): the code, or -1.
int numericReference(const char *p, const char *end, std::size_t &length)
{
    const char *const start = p;
    p++;    // '#'
    int base = 10;
    if (p < end && (*p == 'x' || *p == 'X')) {
        base = 16;
        p++;
    }
    const char *const digits = p;
    long code = 0;
    for (int d; p < end && p - digits < static_cast<long>(kLongestName) && (d = digitValue(*p, base)) >= 0; p++)
        code = std::min(code * base + d, 0x10000L);     // beyond Latin-1 either way
    if (p == digits || p >= end || *p != ';' || !printableLatin1(code))
        return -1;
    length = static_cast<std::size_t>(p + 1 - start) + 1;
    return static_cast<int>(code);
}

}  // namespace

int decodeEntity(const char *at, const char *end, EntityLookup lookup, std::size_t &length)
{
    length = 0;
    const char *name = at + 1;
    if (name >= end)
        return -1;
    if (*name == '#')
        return numericReference(name, end, length);
    const char *p = name;
    while (p < end && static_cast<std::size_t>(p - name) <= kLongestName && isLetterOrDigit(*p))
        p++;
    if (p == name || p >= end || *p != ';' || static_cast<std::size_t>(p - name) > kLongestName)
        return -1;
    const int code = lookup ? lookup(std::string_view(name, static_cast<std::size_t>(p - name))) : -1;
    if (code < 0)
        return -1;
    length = static_cast<std::size_t>(p + 1 - at);
    return code & 0xff;
}

std::size_t decodeEntities(const char *text, std::size_t length, EntityLookup lookup, char *out)
{
    const char *p = text, *const end = text + length;
    char *const start = out;
    while (p < end) {
        const char *amp = static_cast<const char *>(memchr(p, '&', static_cast<std::size_t>(end - p)));
        const char *plain = amp ? amp : end;
        memmove(out, p, static_cast<std::size_t>(plain - p));
        out += plain - p;
        p = plain;
        if (!amp)
            break;
        std::size_t taken;
        const int code = decodeEntity(amp, end, lookup, taken);
        if (code < 0) {
            *out++ = '&';
            p = amp + 1;
        } else {
            *out++ = static_cast<char>(code);
            p = amp + taken;
        }
    }
    return static_cast<std::size_t>(out - start);
}

}  // namespace kt_internal
