/* What the layers above need of a group beyond its public class. */
#ifndef KETREL_GADGET_GROUP_INTERNAL_H
#define KETREL_GADGET_GROUP_INTERNAL_H

class group;

namespace kt_internal {

// Takes a page out of the shadow ring it is in; alone, it is its own ring
// again.  For containers that made the ring and dissolve it.
void unlinkFromRing(group *page);

}  // namespace kt_internal

#endif
