/* The radio group of toggle buttons: builds one selbutton per label of a
 * null-terminated list, hands them to mxgadget, which stacks them in its
 * inner group and keeps one pressed, and destroys them again in Free. */
#include <ketrel/selbutton.h>

#include "controls/mx_items_p.h"
#include <ketrel/eprintf.h>

#include <new>

class pmxbutton : public labelleditems<selbutton> {
public:
    explicit pmxbutton(mxbutton *o) : owner(o) {}

    mxbutton *owner;
};

mxbutton::mxbutton() : mxbutton_private(new (std::nothrow) pmxbutton(this))
{
    if (!mxbutton_private)
        outOfMemory("mxbutton");
    Name("mxbutton");
}

// Free also without a window: buttons given by Items to a radio group that
// was never created are still ours to destroy.
mxbutton::~mxbutton()
{
    Free();
    delete mxbutton_private;
}

void mxbutton::Items(const char *const *labels)
{
    pmxbutton *p = mxbutton_private;
    // A second list replaces the first instead of leaving its toggles
    // behind in the inner group.
    if (p->count > 0)
        Free();
    mxgadget::Items(p->build(this, labels));
}

void mxbutton::Free()
{
    mxgadget::Free();
    mxbutton_private->release();
}
