/* The library's one X error handler.  Protocol errors are reported through
 * the plain error report and never end the process.  An operation that must
 * know whether its own requests failed sets a trap before it sends them: the
 * trap counts only errors of its connection whose request it sent, so an
 * error of an earlier request, or of another connection, is never taken for
 * the failure of the operation. */
#ifndef KETREL_CORE_XERRORS_INTERNAL_H
#define KETREL_CORE_XERRORS_INTERNAL_H

#include <X11/Xlib.h>

namespace kt_internal {

// Installs the handler and forgets the errors of an earlier connection;
// called when the display opens.
void installXErrorHandler();

// Whether the one request of `serial` failed.  Waits for the server only
// when nothing at or after that request has been answered yet, so a check
// made after a later request's reply costs no round trip.
bool xRequestFailedAt(Display *d, unsigned long serial);

// Errors of connection d are dropped without a word: a helper thread's own
// connection, whose errors must neither reach the report nor race with the
// loop's traps.  One such connection at a time; 0 forgets it.
void ignoreXErrorsOf(Display *d);

// Counts the errors of the requests sent on d from its construction on.
// Errors are still reported as usual.  Traps nest: an error belongs to the
// innermost trap of its connection whose requests include it.  Setting a
// trap costs no round trip; asking it waits for the server only when
// requests are still unanswered.  A trap on no display (0) never fails.
class XErrorTrap {
public:
    explicit XErrorTrap(Display *d) : XErrorTrap(d, false) {}
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap &) = delete;
    XErrorTrap &operator=(const XErrorTrap &) = delete;

    // Whether a request sent since the trap was set, or since the last
    // call, failed; the next call counts only requests sent after this one.
    bool failed();

protected:
    XErrorTrap(Display *d, bool quiet);
    Display *display;

private:
    friend int handleXError(Display *, XErrorEvent *);
    unsigned long first;      // serial of the first request counted
    bool quiet;
    bool seen = false;
    XErrorTrap *outer;
};

// A trap whose errors are only counted, never reported: for requests on
// other clients' windows and atoms, which may vanish at any moment.  Its
// requests are all answered before it ends, so none of their errors is
// reported after it.
class QuietXErrors : public XErrorTrap {
public:
    explicit QuietXErrors(Display *d) : XErrorTrap(d, true) {}
    ~QuietXErrors();
};

}  // namespace kt_internal

#endif
