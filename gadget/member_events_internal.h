/* Compound controls take over the events of the gadgets they are made of
 * (SendEventTo): the dispatcher calls the compound's handlers with
 * pathchild set to the member an event came through.  Members that are
 * controls in their own right (scroll bars, arrow buttons, sliders) keep
 * handling their events: the compound hands the handler call on to them
 * and deals with the rest itself, its own window and the members it draws. */
#ifndef KETREL_GADGET_MEMBER_EVENTS_INTERNAL_H
#define KETREL_GADGET_MEMBER_EVENTS_INTERNAL_H

#include <ketrel/gadget.h>

#include <initializer_list>

namespace kt_internal {

// The member to hand the current handler call on to: the one the event came
// through when it is among `routed`, else null.
inline gadget *routedMember(gadget *compound, std::initializer_list<gadget *> routed)
{
    gadget *member = compound->pathchild;
    if (!member)
        return nullptr;
    for (gadget *g : routed)
        if (g == member)
            return member;
    return nullptr;
}

}  // namespace kt_internal

#endif
