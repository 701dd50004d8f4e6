/* The scroll bar's arithmetic: knob geometry from the model and the position
 * a pointer coordinate points at.  Plain functions so that they are checked
 * without a display; 64-bit intermediates keep lists of millions of items
 * from overflowing. */
#ifndef KETREL_SCROLLER_P_H
#define KETREL_SCROLLER_P_H

namespace kt_internal {

struct ScrollKnob {
    int length;
    int offset;     // from the track start, without the arrow button before it
};

// The knob on a track of `track` pixels: proportional to visible / items,
// never shorter than 5 pixels, and filling the track when all is visible.
ScrollKnob scrollerKnob(int track, int items, int visible, int position);

// The position whose knob starts at track coordinate `along`; 0 when there
// is nothing to scroll or no room to move the knob.
int scrollerPositionAt(int along, int track, int length, int items, int visible);

}  // namespace kt_internal

#endif
