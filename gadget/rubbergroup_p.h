/* The splitter's seam: the clamping of the members' sizes as a plain
 * function, so that its arithmetic is checked without a display. */
#ifndef KETREL_GADGET_RUBBERGROUP_P_H
#define KETREL_GADGET_RUBBERGROUP_P_H

#include <vector>

namespace kt_internal {

// One member along the splitter's main axis.
struct SplitSpan {
    int size;
    int minimum;
    int maximum;
    unsigned char clamp;    // 0x01 raised to the minimum, 0x02 lowered to the maximum
};

// Brings the sizes within their limits, handing what one member lost or
// gained to the others, in at most 100 passes; returns the passes run.
// When no member is left to take a correction the passes end early and
// the space stays empty (or overfull).
int splitterClampPasses(std::vector<SplitSpan> &spans);

}  // namespace kt_internal

#endif
