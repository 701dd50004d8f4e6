/* The size limits that gadgets give the layout (GSetLimits): the maximum
 * that means "no limit", for every layer that computes or reads limits. */
#ifndef KETREL_GADGET_LIMITS_INTERNAL_H
#define KETREL_GADGET_LIMITS_INTERNAL_H

namespace kt_internal {

// A maximum width or height this large means "no limit".  A gadget's
// maxwidth and maxheight start at it (the public header writes the number,
// which applications also set), and sums of limits are capped at it.
constexpr int kUnlimited = 0xffffff;

}  // namespace kt_internal

#endif
