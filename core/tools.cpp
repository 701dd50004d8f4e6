/* Small utilities: wildcard matching for file filters, a microsecond sleep,
 * and the host name for per-host resource files and the client-machine
 * window property. */
#include <ketrel/tools.h>

#include <sys/utsname.h>
#include <unistd.h>

/* ---- wildcard matching ---- */

namespace {

// A star search that runs out of text can never succeed from a later start
// either, so Abort cuts the whole search short; this keeps patterns with
// many stars from taking time exponential in their number of stars.
enum class Match { No, Yes, Abort };

// Characters compare as signed 8-bit values, which matters only for ranges
// that cross from ASCII into the upper half.
using sch = signed char;

// Whether `c` is in the "[...]" set whose '[' lies just before `p`; `p`
// moves past the set.  A set cut off by the end of the pattern never
// matches, not even when inverted.
bool matchSet(const char *&p, char c)
{
    bool invert = false;
    if (*p == '!') {
        invert = true;
        p++;
    }
    bool hit = false;
    while (!hit) {
        char lo = *p;
        if (lo == 0)
            return false;
        p++;
        if (lo == ']')
            return invert;
        if (lo == '\\' && *p != 0)
            lo = *p++;
        char hi = lo;
        if (*p == '-') {
            p++;
            hi = *p;
            if (hi == '\\' && p[1] != 0)
                hi = *++p;
            if (hi == 0)
                return false;
            p++;
        }
        hit = sch(lo) <= sch(c) && sch(c) <= sch(hi);
    }
    // Skip the rest of the set up to its closing ']'.
    for (;;) {
        char s = *p;
        if (s == 0)
            return false;
        p++;
        if (s == ']')
            return !invert;
        if (s == '\\' && *p != 0)
            p++;
    }
}

Match matchHere(const char *p, const char *t, int dotspecial);

// The pattern after a '*' against the text from `t` onward.
Match matchAfterStar(const char *p, const char *t)
{
    for (;; p++) {
        if (*p == '?') {
            if (*t == 0)
                return Match::Abort;
            t++;
        } else if (*p != '*') {
            break;
        }
    }
    if (*p == 0)
        return Match::Yes;
    // The character the rest must start with; a trailing backslash stands
    // for itself.
    char first = (p[0] == '\\' && p[1] != 0) ? p[1] : p[0];
    for (; *t; t++) {
        if (*p == '[' || *t == first) {
            Match m = matchHere(p, t, 0);
            if (m != Match::No)
                return m;
        }
    }
    return Match::Abort;
}

Match matchHere(const char *p, const char *t, int dotspecial)
{
    const char *start = t;
    for (;;) {
        char c = *p++;
        switch (c) {
        case 0:
            return *t == 0 ? Match::Yes : Match::No;
        case '?':
            if (*t == 0 || (dotspecial && t == start && *t == '.'))
                return Match::No;
            t++;
            break;
        case '*':
            if (dotspecial && t == start && *t == '.')
                return Match::No;
            return matchAfterStar(p, t);
        case '[': {
            if (*t == 0)
                return Match::No;
            if (!matchSet(p, *t))
                return Match::No;
            t++;
            break;
        }
        case '\\':
            // A backslash at the very end has nothing to quote and matches
            // a backslash.
            if (*p != 0)
                c = *p++;
            [[fallthrough]];
        default:
            if (*t != c)
                return Match::No;
            t++;
            break;
        }
    }
}

}  // namespace

int glob_match(const char *pattern, const char *text, int dotspecial)
{
    if (!pattern || !text)
        return 0;
    return matchHere(pattern, text, dotspecial) == Match::Yes ? 1 : 0;
}

int glob_string(const char *text, const char *pattern, int dotspecial)
{
    return glob_match(pattern, text, dotspecial);
}

/* ---- system ---- */

void go_sleep(int usec)
{
    if (usec > 0)
        usleep(static_cast<useconds_t>(usec));
}

char *kt_gethostname()
{
    static struct utsname name;
    if (uname(&name) != 0)
        name.nodename[0] = 0;
    return name.nodename;
}
