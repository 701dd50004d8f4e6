/* The library's one X error handler.  Protocol errors are reported through
 * the plain error report and never end the process; operations that must
 * know whether their requests failed ask, after the server's next answer. */
#ifndef KETREL_CORE_XERRORS_H
#define KETREL_CORE_XERRORS_H

#include <X11/Xlib.h>

namespace kt_internal {

// Installs the handler; called when the display opens.
void installXErrorHandler();

// Says whether any request failed since the last call (and forgets it);
// waits for the server only when requests were sent after the last answer.
bool xRequestFailed(Display *d);

// Whether a request from serial `first` on (NextRequest before it was sent)
// failed; waits as xRequestFailed does.  Needs no earlier call to forget
// the failures of other requests.
bool xRequestFailedSince(Display *d, unsigned long first);

// Errors of connection d are dropped without a word: a helper thread's own
// connection, whose errors must neither reach the report nor race with the
// loop's flag.  One such connection at a time; 0 forgets it.
void ignoreXErrorsOf(Display *d);

// While one of these lives, errors are only recorded, not reported: for
// walks over other clients' windows, which may vanish at any moment.
class QuietXErrors {
public:
    QuietXErrors();
    ~QuietXErrors();
    QuietXErrors(const QuietXErrors &) = delete;
    QuietXErrors &operator=(const QuietXErrors &) = delete;
};

}  // namespace kt_internal

#endif
