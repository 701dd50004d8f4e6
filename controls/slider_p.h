/* The slider's arithmetic: the knob's place for a value, the value a pointer
 * coordinate points at and the digits the knob text needs.  Plain functions
 * so that they are checked without a display; 64-bit intermediates keep wide
 * bounds from overflowing, and equal or reversed bounds never divide. */
#ifndef KETREL_SLIDER_P_H
#define KETREL_SLIDER_P_H

namespace kt_internal {

// Pixels from the track start for `value` on a travel of `travel` pixels.
int sliderKnobOffset(int travel, int value, int minimum, int maximum);

// The value whose knob starts at track coordinate `along`, not yet clamped;
// the minimum when the bounds or the travel leave nothing to choose.
int sliderValueAt(int along, int travel, int minimum, int maximum);

// Decimal digits of the bound with the larger magnitude (the minimum when
// both are as large), without the sign.
int sliderDigits(int minimum, int maximum);

}  // namespace kt_internal

#endif
