/* The PRIMARY selection: what the dispatcher, the loop and the controls
 * that own or read a selection need of the selection unit. */
#ifndef KETREL_GADGET_SELECTION_INTERNAL_H
#define KETREL_GADGET_SELECTION_INTERNAL_H

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>

class gadget;

namespace kt_internal {

// The PRIMARY selection events of a gadget that owns the selection; the
// selection unit supplies them.  Returns the dispatcher's result.
int selectionEvent(gadget *g, XEvent *ev);

// Answers another client's request for PRIMARY: STRING gets the `len`
// bytes of `text` in the property the request names, UTF8_STRING the same
// text in UTF-8, TARGETS the list of these three; text larger than one
// property change of the server's plain request size goes in pieces.
// Any other target, no text, or a requestor that is gone already, is
// refused: the reply names no property.  The answers in pieces that wait
// for their requestors hold one copy of each text they send, and are at
// most kMostPendingAnswers: a new one gives the oldest up.
void answerSelectionRequest(Display *d, const XSelectionRequestEvent &request, const char *text, int len);
constexpr size_t kMostPendingAnswers = 32;

// The gadget of this process that owns PRIMARY, other than `self`, learns
// now that it loses it: the server tells a client nothing when it takes a
// selection from itself.
void tellPreviousSelectionOwner(Display *d, Window self);

// Reads one more slice of every answer of another client that is still
// coming in, and ends the reads and sendings in pieces whose other side
// let their time pass; true while any answer can be read on without
// waiting for its owner.  The loop calls it between events, so that a
// long answer never keeps the loop from its other work.
bool continueSelectionReads();

// Whether an answer in pieces waits for the other side, which the loop
// then wakes for at every tick, so that a silent side is given up in time.
bool selectionWaiting();

// A property change of a window watched for the pieces of an answer, in
// either direction; true when it was one (the event is used up).
bool selectionPropertyChange(const XPropertyEvent &change);

// Whether the window is watched for property changes for such an answer:
// a gadget's window then adds them to its event mask.
bool selectionWatchesWindow(Window w);

// While a chunk of an answer is handed to a gadget's GClipHandler: the read
// it belongs to (0 at any other time) and whether it is the read's last
// chunk, so that a gadget may take the text as a whole.  A read that ends
// without a last chunk handed on (the owner withdrew its answer, the
// gadget was locked or asked again) brought no whole text.
struct SelectionChunk {
    unsigned read = 0;
    bool last = false;
};
SelectionChunk selectionChunk();

// The clock that times the reads, and the waits for pieces, against their
// bound, and the slices a long read is served in (null: the steady clock).
// For tests.
void selectionReadClock(std::chrono::steady_clock::time_point (*now)());

// The answers of ours that requestors take in pieces: how many wait for
// their requestors, and the bytes of text they hold, each copy counted
// once.  For tests.
struct SelectionSendings {
    size_t answers = 0;
    size_t bytes = 0;
};
SelectionSendings selectionSendings();

// The bounds of one read: bytes (0: the default of 16 MB; taken down to
// whole chunks of 32768), milliseconds of waiting for the server (below 0:
// the default of 10 seconds), which also bound each wait for a piece, and
// milliseconds in all from the answer's arrival (below 0: the default of
// 60 seconds).  For tests.
void selectionReadLimits(size_t bytes, int ms, int wholeMs = -1);

}  // namespace kt_internal

#endif
