/* The radio group of knob toggles: builds one selknob per label of a
 * null-terminated list, hands them to mxgadget, which lays them out in its
 * inner group and keeps one pressed, and destroys them again in Free. */
#include "selknob.h"

#include "eprintf.h"

#include <memory>
#include <new>
#include <vector>

class pmxknob {
public:
    explicit pmxknob(mxknob *o) : owner(o) {}

    mxknob *owner;
    int count = 0;
    const char *const *labels = nullptr;        // the caller's
    std::unique_ptr<selknob[]> buttons;       // destroyed last to first
    std::vector<selgadget *> itemlist;          // null-terminated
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
    int n = 0;
    while (labels && labels[n])
        n++;
    p->labels = labels;
    p->count = n;
    p->buttons = std::make_unique<selknob[]>(static_cast<size_t>(n));
    p->itemlist.assign(static_cast<size_t>(n) + 1, nullptr);
    for (int k = 0; k < n; k++) {
        selknob &b = p->buttons[static_cast<size_t>(k)];
        b.Text(labels[k]);
        b.CopyFont(this);
        p->itemlist[static_cast<size_t>(k)] = &b;
    }
    mxgadget::Items(p->itemlist.data());
}

void mxknob::Free()
{
    pmxknob *p = mxknob_private;
    mxgadget::Free();
    if (p->count > 0) {
        p->itemlist.clear();
        p->buttons.reset();
        p->count = 0;
    }
}
