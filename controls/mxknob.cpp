/* The radio group of knob toggles: builds one selknob per label of a
 * null-terminated list, hands them to mxgadget, which lays them out in its
 * inner group and keeps one pressed, and destroys them again in Free. */
#include <ketrel/selknob.h>

#include "controls/mx_items_p.h"
#include <ketrel/eprintf.h>

#include <new>

class pmxknob : public labelleditems<selknob> {
public:
    explicit pmxknob(mxknob *o) : owner(o) {}

    mxknob *owner;
};

mxknob::mxknob() : mxknob_private(new (std::nothrow) pmxknob(this))
{
    if (!mxknob_private)
        outOfMemory("mxknob");
    Name("mxknob");
}

// Free also without a window: knob toggles given by Items to a radio group
// that was never created are still ours to destroy.
mxknob::~mxknob()
{
    Free();
    delete mxknob_private;
}

void mxknob::Items(const char *const *labels)
{
    pmxknob *p = mxknob_private;
    // A second list replaces the first instead of leaving its toggles
    // behind in the inner group.
    if (p->count > 0)
        Free();
    mxgadget::Items(p->build(this, labels));
}

void mxknob::Free()
{
    mxgadget::Free();
    mxknob_private->release();
}
