/* Names and text the user sees, compared without regard to case.  The
 * library's text is Latin-1; the C library's case folding follows the
 * locale, which the library sets to "POSIX", where it folds ASCII only.
 * Keywords (resource values such as "True", option names, tags) are ASCII
 * by nature and keep the C library's comparison. */
#ifndef KETREL_CORE_LATIN1_INTERNAL_H
#define KETREL_CORE_LATIN1_INTERNAL_H

namespace kt_internal {

// The lower-case form of a Latin-1 byte: A to Z and the capitals 0xC0 to
// 0xDE move up by 0x20, except the multiplication sign 0xD7 (its partner
// 0xF7 is the division sign).  Every other byte stays as it is, the sharp
// s 0xDF and y with diaeresis 0xFF among them: neither has a capital of
// one byte.
constexpr unsigned char foldLatin1(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<unsigned char>(c + 0x20) : c;
}

constexpr char foldLatin1(char c)
{
    return static_cast<char>(foldLatin1(static_cast<unsigned char>(c)));
}

// strcasecmp with Latin-1 folding: below, at or above 0 as a sorts before,
// equal to or after b, comparing the folded bytes as unsigned.
inline int compareFolded(const char *a, const char *b)
{
    const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
    for (;; ++x, ++y) {
        const int diff = foldLatin1(*x) - foldLatin1(*y);
        if (diff != 0 || *x == 0)
            return diff;
    }
}

}  // namespace kt_internal

#endif
