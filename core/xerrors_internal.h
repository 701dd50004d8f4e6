/* The library's one X error handler.  Protocol errors are reported through
 * the plain error report and never end the process; operations that must
 * know whether their requests failed ask, after the server's next answer. */
#ifndef KETREL_CORE_XERRORS_INTERNAL_H
#define KETREL_CORE_XERRORS_INTERNAL_H

#include <X11/Xlib.h>

namespace kt_internal {

// Installs the handler and forgets the errors of an earlier connection;
// called when the display opens.
void installXErrorHandler();

// Says whether any request failed since the last call (and forgets it);
// waits for the server only when requests were sent after the last answer.
bool xRequestFailed(Display *d);

// Whether the one request of `serial` failed.  Waits for the server only
// when nothing at or after that request has been answered yet, so a check
// made after a later request's reply costs no round trip.
bool xRequestFailedAt(Display *d, unsigned long serial);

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
