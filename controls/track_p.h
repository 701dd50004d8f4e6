/* What the scroll bar (scroller.cpp) and the slider (slider.cpp) share: the
 * emboss styles of the configuration with the border each draws, the set-up
 * of the window and its modes, the keys that move the knob, and a hold of
 * the mouse button on the track: dragging the knob, or stepping towards
 * the pointer at the press and again on the ticks while held. */
#ifndef KETREL_CONTROLS_TRACK_P_H
#define KETREL_CONTROLS_TRACK_P_H

#include <ketrel/Ddraw.h>
#include <ketrel/gadget.h>

#include <functional>

namespace kt_internal {

// The "emboss" of the configuration.
enum TrackEmboss { kEmbossNormal = 0, kEmbossIrix = 1, kEmbossPOS = 2 };

// How the knob is drawn: only when it moved or changed its length, always,
// or always and lit, as under the pointer.
enum class KnobDraw { ifChanged = 0, always = 1, lit = 2 };

// Before the window is made: the background, and the border for the style.
void trackLook(gadget *g, Ddraw *d, int emboss);
// The window and the modes, with hover when the "hilight" resource is
// "True"; `highlight` tells which.  0 when the window could not be made.
int createTrack(gadget *g, bool &highlight);

// Horiz and Vert: the `horizontal` bit of `flags` set or cleared, and shown
// at once when the window exists.
void orientTrack(gadget *g, unsigned char &flags, unsigned char horizontal, bool on);

// The value a key asks for: Home the first, End the last, Left and Up one
// step back, Right and Down one step on.  False for any other key, which
// goes to the default key handler, and for an event that is no key press.
bool trackKeyTarget(gadget *g, XEvent *ev, int current, int first, int last, int step, int &target);

class TrackHold {
public:
    // Sets the control's value (clamped and drawn by the control).
    using Setter = std::function<void(int value)>;

    int graboffset = 0;         // where the pointer holds the dragged knob
    bool dragging = false;

    // A press at `at` along the track, where the knob lies from `knobstart`
    // for `knoblength` pixels and the pointer points at the value
    // `pointed`.  Button 2 moves the knob there and drags it by its middle.
    // Button 1 on the knob drags it where it was taken; elsewhere it moves
    // one `step` towards `pointed` and repeats that on the ticks, unless
    // the knob is there already, when it drags it from its start.
    void press(unsigned button, int at, int knobstart, int knoblength, int pointed, int current, int step,
               const Setter &set);
    // A tick while held: accepted at the first, then, after two silent
    // ticks, one step each tick while repeating.
    int tick(int current, int step, const Setter &set);
    void release();

private:
    static constexpr int kHoldTicks = 3;

    int countdown = 0;
    int repeating = 0;          // the direction of the repeated step; 0 none
};

}  // namespace kt_internal

#endif
