/* Small utilities: wildcard matching for file filters, a microsecond sleep,
 * the host name for per-host resource files and the client-machine window
 * property, and the XPM data of the library logo (shown by the program
 * object and the library about box). */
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

/* ---- the library logo: a hovering kestrel in a round sky ---- */

const char *const Ketrel_logo[] = {
    "48 47 24 1",
    "  c None",
    ". c #1E2A3A",
    "+ c #7E9BB8",
    "a c #E4EFF8",
    "b c #D2E3F2",
    "c c #BFD7EC",
    "d c #ABCAE5",
    "e c #97BCDE",
    "f c #83AED6",
    "g c #70A0CE",
    "h c #5E92C5",
    "R c #B5592A",
    "r c #D47E42",
    "m c #8A4420",
    "D c #5A2C14",
    "k c #17120F",
    "G c #6C7F95",
    "L c #98A8BA",
    "S c #44505F",
    "w c #F6F2EA",
    "y c #E9B52E",
    "B c #E3C28C",
    "o c #2B313B",
    "C c #F2F7FC",
    "                                                ",
    "                   ..........                   ",
    "                ..++++++++++++..                ",
    "             ..+++aaaaaaaaaaaa+++..             ",
    "            .++aaaaaaaaaaaaaaaaaa++.            ",
    "          ..+aaaaaaaaaaaaaaaaaaaaaa+..          ",
    "         .++aaaaaaaaaaaaaaaaaaaaaaaa...         ",
    "        .+bbbbbbbbbbbbbbbbbbbbbbbbbbbb..        ",
    "       .+bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb..       ",
    "      .+bbbbbbbbbbbbbbbLLbbbbbbbbbbbbbbb..      ",
    "      .+bbbbbbbbbbbbbGLGGSSbbbbbbbbbbbbb..      ",
    "     .+kkbbbbbbbbbbbGGkGGkSSbbbbbbbbbbbkk..     ",
    "    ..kkkkkkrcccccccGGyGGyGScccccccrkkkkkk..    ",
    "    ..ckkkkkrrrcccccGwGGGGwScccccrrrkkkkkc..    ",
    "   ..ccckkkkRRrrrrccGoBGGBoSccrrrrRRkkkkccc..   ",
    "   ..cccckkkRDRRrrrccoBGGBoccrrrRRDRkkkcccc..   ",
    "   .cccccckkRRRDRRrrrcGyyScrrrRRDRRRkkcccccc.   ",
    "  ..ccccccckRRRRRRRRrRRSSmmrRRRRRRRRkccccccc..  ",
    "  ..ddddddddmmRRRRRDRRRrRmmRDRRRRRmmdddddddd..  ",
    "  .ddddddddddmmRRDRRRRrrRmmmRRDRRmmdddddddddd.  ",
    "  .dddddddddddmmmRRRRRDrRDmmRRRmmmddddddddddd.  ",
    " ..dddddddddddddmmRRRDrrRmDmRRmmddddddddddddd.. ",
    " ..dddddddddddddddmmRRrrRmmmmmddddddddddddddd.. ",
    " ..eeeeeeeeeeeeeeeeeRRrrRmmmeeeeeeeeeeeeeeeee.. ",
    " ..eeeeeeeeeeeeeeeeeRDrrRmDmeeeeeeeeeeeeeeeee.. ",
    " ..eeeeeeeeeeeeeeeeeRRrDDmmmeeeeeeeeeeeeeeeee.. ",
    "  .eeeeeeeeeeeeeeeeeeRrrRmmeeeeeeeeeeeeeeeeee.  ",
    "  .eeeeeeeeeeeeeeeeeeRRrRmmeeeeeeeeeeeeeeeeee.  ",
    "  ..eeeeeeeeeeeeeeeeeSRRRmSeeeeeeeeeeeeeeeee..  ",
    "  ..fffffffffffffffffSGGGGSfffffffffffffffff..  ",
    "   .ffffffffffCCCCfffGGGGGGfffffffffffffffff.   ",
    "   ..fffffCCCCCCCCCfSGGGGGGSfffffffffffffff..   ",
    "   ..ffCCCCCCCCCCCCfSGGGGGGSfffffffffffffff..   ",
    "    ..fCCCCCCCCCCCfSGGGGGGGGSfffffffffffff..    ",
    "    ..ffffCCCCfffffSGGGGGGGGSCCCCfffffffff..    ",
    "     ..ggggggggggggSGGGGGGGGSCCCCCCCCCCCg..     ",
    "      ..ggggggggggSkkkkkkkkkkSCCCCCCCCCC..      ",
    "      ..ggggggggggSkkkkkkkkkkSgggggggggg..      ",
    "       ..ggggggggggSwwwwwwwwSgggggggggg..       ",
    "        ..ggggggggggSwwwwwwSgggggggggg..        ",
    "         ...hhhhhhhhhhSSSShhhhhhhhhh...         ",
    "          ...hhhhhhhhhhhhhhhhhhhhhh...          ",
    "            ...hhhhhhhhhhhhhhhhhh...            ",
    "             .....hhhhhhhhhhhh.....             ",
    "                ................                ",
    "                   ..........                   ",
    "                                                "
};
