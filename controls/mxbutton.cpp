/* The radio group of toggle buttons: builds one selbutton per label of a
 * null-terminated list, hands them to mxgadget, which stacks them in its
 * inner group and keeps one pressed, and destroys them again in Free. */
#include "selbutton.h"

#include "eprintf.h"

#include <memory>
#include <new>
#include <vector>

class pmxbutton {
public:
    explicit pmxbutton(mxbutton *o) : owner(o) {}

    mxbutton *owner;
    int count = 0;
    const char *const *labels = nullptr;        // the caller's
    std::unique_ptr<selbutton[]> buttons;       // destroyed last to first
    std::vector<selgadget *> itemlist;          // null-terminated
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
    // A second list replaces the first instead of leaving its buttons
    // behind in the inner group.
    if (p->count > 0)
        Free();
    int n = 0;
    while (labels && labels[n])
        n++;
    p->labels = labels;
    p->count = n;
    p->buttons = std::make_unique<selbutton[]>(static_cast<size_t>(n));
    p->itemlist.assign(static_cast<size_t>(n) + 1, nullptr);
    for (int k = 0; k < n; k++) {
        selbutton &b = p->buttons[static_cast<size_t>(k)];
        b.Text(labels[k]);
        b.CopyFont(this);
        p->itemlist[static_cast<size_t>(k)] = &b;
    }
    mxgadget::Items(p->itemlist.data());
}

void mxbutton::Free()
{
    pmxbutton *p = mxbutton_private;
    mxgadget::Free();
    if (p->count > 0) {
        p->itemlist.clear();
        p->buttons.reset();
        p->count = 0;
    }
}
