/* The bounds of every integer that comes from outside the library. */
#ifndef KETREL_CORE_BOUNDS_INTERNAL_H
#define KETREL_CORE_BOUNDS_INTERNAL_H

namespace kt_internal {

// The bounds of every integer the library reads from outside the program
// (resources, options, files).  They lie far beyond any screen position or
// size (X coordinates are 16-bit), count, delay or weight, yet the sum of
// a thousand such numbers, or one of them times a thousand, still fits in
// an int, so no later arithmetic on them can overflow.
constexpr int kExternalIntLimit = 1000000;

// The decimal number at the start of `text` (blanks and a sign allowed, as
// strtol reads it), clamped to [lo, hi]; false, with `value` unchanged,
// when `text` does not start with a number.
bool readBoundedInt(const char *text, int &value, int lo = -kExternalIntLimit, int hi = kExternalIntLimit);

// A size, position, count or spacing that an application hands the
// library, bounded as the integers read from outside are: a value at a
// bound behaves as that bound, and nothing computed from a few of them can
// overflow.  A sum that may still exceed an int is done in 64 bits and
// bounded again.
constexpr int boundedArgument(long long v)
{
    return v < -kExternalIntLimit ? -kExternalIntLimit : v > kExternalIntLimit ? kExternalIntLimit : static_cast<int>(v);
}

// Both of a pair (a size or a position) bounded in place.
inline void boundArguments(int &a, int &b)
{
    a = boundedArgument(a);
    b = boundedArgument(b);
}

// What the protocol can carry: window sizes are 16-bit unsigned and at
// least 1, positions 16-bit signed, and sizes are kept to the positions'
// range so that a window's far edge stays addressable.  A larger value
// would be cut to its low bits and land somewhere else entirely.
constexpr int serverSize(int v) { return v < 1 ? 1 : v > 32767 ? 32767 : v; }
constexpr int serverPosition(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// As readBoundedInt, but like atoi: a text without a number gives 0 (or
// the bound nearest to it).
int boundedInt(const char *text, int lo = -kExternalIntLimit, int hi = kExternalIntLimit);

}  // namespace kt_internal

#endif
