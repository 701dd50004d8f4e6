/* The clock's dial geometry and a way to draw the hands for a chosen time,
 * so that the face can be checked for a known time without waiting for the
 * wall clock. */
#ifndef KETREL_XCLOCK_P_H
#define KETREL_XCLOCK_P_H

#include <ctime>

class xclock;

namespace kt_internal {

struct ClockPoint {
    int x, y;
};

// Offset from the centre for angle `degrees` (screen coordinates: -90 is
// twelve o'clock, growing angles turn clockwise) on the x radius `rx` and
// the y radius `ry`; `crazy` selects the distorted dial.
ClockPoint clockPoint(double degrees, int rx, int ry, bool crazy);

// Draws the hands of a created clock for time `t`, as a tick would.
void clockDrawHands(xclock &clock, time_t t);

// The time whose hands are on the face, 0 when none are.
time_t clockLastDrawn(xclock &clock);

}  // namespace kt_internal

#endif
