/* The value links' part of forgetting a deleted gadget (message.cpp); the
 * gadget's destructor calls it. */
#ifndef KETREL_GADGET_MESSAGE_P_H
#define KETREL_GADGET_MESSAGE_P_H

class gadget;

namespace kt_internal {

// Takes every record of g out of every value link, destroying the records'
// adapters, so that no later Msg or Set writes through a dead gadget.
void forgetValueLinks(gadget *g);

}  // namespace kt_internal

#endif
