/* Objects that keep gadgets they do not own (a group its members, a window
 * its content).  C++ destroys objects in the reverse order of their
 * declaration, so a button declared after its group is gone before the
 * group: the gadget tells every holder as it goes, and the holder lets go
 * of it, so that nothing calls a destroyed gadget afterwards. */
#ifndef KETREL_GADGET_HOLDER_INTERNAL_H
#define KETREL_GADGET_HOLDER_INTERNAL_H

class gadget;

namespace kt_internal {

class gadgetHolder {
public:
    // g is being destroyed: forget one place where this holder keeps it
    // (the call comes once for every holding).  The holding is already
    // released; the call must not release it again.
    virtual void gadgetGone(gadget *g) = 0;

protected:
    ~gadgetHolder() = default;
};

// h keeps g from now on.  Each call is one holding, released by one call of
// releaseGadget; g being destroyed releases them all.
void holdGadget(gadget *g, gadgetHolder *h);
void releaseGadget(gadget *g, gadgetHolder *h);

// A holder's slot for one gadget: lets go of the gadget it held and holds
// g instead.
template <class T> void keepGadget(T *&slot, T *g, gadgetHolder *h)
{
    if (slot == g)
        return;
    releaseGadget(slot, h);
    slot = g;
    holdGadget(g, h);
}

}  // namespace kt_internal

#endif
