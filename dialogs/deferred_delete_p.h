/* Deleting a dialog from one of its own callbacks would pull the button,
 * menu bar or window that is still running the callback away under the
 * dispatcher.  A dialog that closes itself hands itself over here instead,
 * and the event loop deletes it on its next pass, when no handler of the
 * dialog is running any more. */
#ifndef KETREL_DIALOGS_DEFERRED_DELETE_P_H
#define KETREL_DIALOGS_DEFERRED_DELETE_P_H

class Ketrel;

namespace kt_internal {

// `obj` (made with new) is deleted on the loop's next pass.
void deleteSoon(Ketrel *obj);

// An object that is deleted by other means first must call this from its
// destructor, so that the loop does not delete it a second time.
void forgetDeleteSoon(Ketrel *obj);

// Deletes at once what waits for the loop (a new dialog that must not
// find its closed predecessor, and the tests).
void deletePendingNow();

}  // namespace kt_internal

#endif
