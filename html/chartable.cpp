/* CharTable: the named character entities and their Latin-1 codes, sorted
 * byte-wise for a binary search.  Names are case-sensitive.  Find tells an
 * unknown name apart, so that the text keeps it as written; Translate reads
 * it as a space. */
#include "html/html_parser_p.h"

#include <cstring>

// Find's binary search needs these rows in byte-wise order of their names; a row added out of
// order becomes unreachable.
const CharTable::row CharTable::translate[101] = {
    {"Aacute", 193}, {"Acirc", 194},  {"Aelig", 198},  {"Agrave", 192}, {"Aring", 197},  {"Atilde", 195},
    {"Auml", 196},   {"Ccedil", 199}, {"ETH", 208},    {"Eacute", 201}, {"Ecirc", 202},  {"Egrave", 200},
    {"Euml", 203},   {"Iacute", 205}, {"Icirc", 206},  {"Igrave", 204}, {"Iuml", 207},   {"Ntilde", 209},
    {"Oacute", 211}, {"Ocirc", 212},  {"Ograve", 210}, {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214},
    {"THORN", 222},  {"Uacute", 218}, {"Ucirc", 219},  {"Ugrave", 217}, {"Uuml", 220},   {"Yacute", 221},
    {"aacute", 225}, {"acirc", 226},  {"acute", 180},  {"aelig", 230},  {"agrave", 224}, {"amp", 38},
    {"aring", 229},  {"atilde", 227}, {"auml", 228},   {"brvbar", 166}, {"bsp", 32},     {"ccedil", 231},
    {"cedil", 184},  {"cent", 162},   {"copy", 169},   {"curren", 164}, {"deg", 176},    {"divide", 247},
    {"eacute", 233}, {"ecirc", 234},  {"egrave", 232}, {"eth", 240},    {"euml", 235},   {"frac12", 189},
    {"frac14", 188}, {"frac34", 190}, {"gt", 62},      {"iacute", 237}, {"icirc", 238},  {"iexcl", 161},
    {"igrave", 236}, {"iquest", 191}, {"iuml", 239},   {"laquo", 171},  {"lt", 60},      {"macr", 175},
    {"micro", 181},  {"middot", 183}, {"nbsp", 160},   {"not", 172},    {"ntilde", 241}, {"oacute", 243},
    {"ocirc", 244},  {"ograve", 242}, {"ordf", 170},   {"ordm", 186},   {"oslash", 248}, {"otilde", 245},
    {"ouml", 246},   {"para", 182},   {"plusmn", 177}, {"pound", 163},  {"quot", 34},    {"raquo", 187},
    {"reg", 174},    {"sect", 167},   {"shy", 173},    {"sup1", 185},   {"sup2", 178},   {"sup3", 179},
    {"szlig", 223},  {"thorn", 254},  {"times", 215},  {"uacute", 250}, {"ucirc", 251},  {"ugrave", 249},
    {"uml", 168},    {"uuml", 252},   {"yacute", 253}, {"yen", 165},    {"yuml", 255},
};

int CharTable::Find(std::string_view name)
{
    // 100 is the last index of the 101 rows, so the row count and this bound must change together.
    int low = 0, high = 100;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        // The comparison is byte-wise and case-sensitive: "Auml" and "auml" are different rows,
        // and "AMP" matches nothing.
        const int order = name.compare(translate[middle].name);
        if (order == 0)
            return translate[middle].code & 0xff;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

int CharTable::Translate(const char *name)
{
    // A null name yields 0, not the space that an unknown name yields.
    if (!name)
        return 0;
    if (*name == '&')
        name++;
    constexpr size_t kLongest = 19;
    // At most 19 bytes are read, so a long unterminated name stays bounded; no name in the table
    // comes near that length.
    size_t n = strnlen(name, kLongest);
    // For example, "&amp;" becomes "amp;" once the '&' is skipped, the ';' is dropped here, and
    // "amp" is found as 38.
    if (n && name[n - 1] == ';')
        n--;
    const int code = Find(std::string_view(name, n));
    // An unknown name such as "&foo;" becomes ' '.
    return code < 0 ? ' ' : code;
}
