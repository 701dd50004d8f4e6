/* The radio group: keeps exactly one of its two-state items pressed.  The
 * items forward their events here (SendEventTo), so every handler first
 * looks at pathchild, the item an event came through.  Normally the items
 * are laid out in an inner group inside the radio group's window, which
 * draws one focus frame around all of them; in the manage-only mode the
 * application places them and the radio group only manages their states. */
#include <ketrel/selgadget.h>

#include "core/bounds_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/group.h>
#include "gadget/limits_internal.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

class pmxgadget {
public:
    explicit pmxgadget(mxgadget *o) : owner(o) { inner.ParentClass(o); }

    mxgadget *owner;
    int count = 0;
    int selected = 0;
    int focusindex = 0;
    int focusstate = 0;             // 4 while the group or an item has the focus
    unsigned char flags = 0;
    std::vector<selgadget *> items;
    group inner;

    static constexpr unsigned char kManageOnly = 0x01;

    bool manageOnly() const { return flags & kManageOnly; }

    // The item at `i`, or null: the selected index may lie beyond a shorter
    // list given later, and no item exists before Items or after Free.
    selgadget *at(int i) const { return i >= 0 && i < count ? items[static_cast<size_t>(i)] : nullptr; }

    int indexOf(gadget *g) const
    {
        for (int i = 0; i < count; i++)
            if (items[static_cast<size_t>(i)] == g)
                return i;
        return -1;
    }

    void setState(int i, int state)
    {
        if (selgadget *item = at(i))
            item->State(state);
    }

    void select(int n)
    {
        setState(selected, 0);
        n = std::max(std::min(n, count - 1), 0);
        selected = focusindex = n;
        setState(selected, 1);
    }

    // The focus frame is drawn on the radio group's own window, so the
    // redraw must not be forwarded to the item the event came through.
    void redrawFrame()
    {
        gadget *child = owner->pathchild;
        owner->pathchild = nullptr;
        owner->GExpose(nullptr);
        owner->pathchild = child;
    }

    int inset() { return owner->RealSize(); }
};

mxgadget::mxgadget() : Ddraw(this), mxgadget_private(new (std::nothrow) pmxgadget(this))
{
    if (!mxgadget_private)
        outOfMemory("mxgadget");
    Name("mxgadget");
    BorderSize(0);
    KeyBorder();
}

mxgadget::~mxgadget()
{
    if (gg_win())
        Free();
    delete mxgadget_private;
}

/* ---- items and selection ---- */

void mxgadget::Items(selgadget **list)
{
    pmxgadget *p = mxgadget_private;
    int n = 0;
    while (list && list[n])
        n++;
    p->items.assign(list, list + n);
    p->count = n;
    for (int i = 0; i < n; i++) {
        selgadget *item = list[i];
        item->SendEventTo(this);
        item->ID(i);
        item->State(i == p->selected ? 1 : 0);
        if (!p->manageOnly())
            p->inner.Add(item);
    }
}

void mxgadget::Horiz() { mxgadget_private->inner.Horiz(); }

void mxgadget::ManageOnly() { mxgadget_private->flags |= pmxgadget::kManageOnly; }

void mxgadget::Selected(int n) { mxgadget_private->select(n); }

int mxgadget::Selected() { return mxgadget_private->selected; }

/* ---- layout and windows ---- */

void mxgadget::GSetLimits()
{
    pmxgadget *p = mxgadget_private;
    gadget::GSetLimits();
    if (p->manageOnly()) {
        minwidth = maxwidth = minheight = maxheight = 1;
        return;
    }
    group &g = p->inner;
    g.GSetLimits();
    int frame = 2 * p->inset();
    // An unlimited inner group keeps the radio group unlimited.
    auto grow = [frame](int v) { return std::min(v + frame, kt_internal::kUnlimited); };
    minwidth = grow(g.gg_minwidth());
    maxwidth = grow(g.gg_maxwidth());
    minheight = grow(g.gg_minheight());
    maxheight = grow(g.gg_maxheight());
}

int mxgadget::Create()
{
    if (win)
        return 1;
    pmxgadget *p = mxgadget_private;
    Background(col_background());
    p->inner.Background(col_background());
    if (const char *value = GetResource("selected")) {
        int n = kt_internal::boundedInt(value);
        if (n >= 0 && n < p->count)
            Selected(n);
    }
    if (!gadget::Create())
        return 0;
    Mode(GM_FOCUS);
    if (!p->manageOnly()) {
        // The group refuses a zero size; a radio group squeezed below its
        // frame still gets a one-pixel inner group.
        int r = p->inset();
        p->inner.Create(gg_win(), r, r, std::max(gg_width() - 2 * r, 1), std::max(gg_height() - 2 * r, 1));
    }
    return 1;
}

void mxgadget::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    pmxgadget *p = mxgadget_private;
    if (p->manageOnly())
        return;
    int r = p->inset();
    p->inner.Resize(std::max(w - 2 * r, 1), std::max(h - 2 * r, 1));
    gadget::Resize(w, h);
}

void mxgadget::Free()
{
    pmxgadget *p = mxgadget_private;
    if (p->count > 0) {
        if (!p->manageOnly()) {
            // The member list must be emptied whatever the application chose
            // for groups in general: the items may be destroyed next, and
            // Items adds them again.
            int keep = group_free_clear;
            group_free_clear = 1;
            p->inner.Free();
            group_free_clear = keep;
        }
        p->count = 0;
        p->items.clear();
    }
    gadget::Free();
}

/* ---- lock and busy ---- */

void mxgadget::Lock()
{
    pmxgadget *p = mxgadget_private;
    if (p->manageOnly())
        for (int i = 0; i < p->count; i++)
            p->at(i)->Lock();
    else
        p->inner.Lock();
    gadget::Lock();
}

void mxgadget::Unlock()
{
    pmxgadget *p = mxgadget_private;
    if (p->manageOnly())
        for (int i = 0; i < p->count; i++)
            p->at(i)->Unlock();
    else
        p->inner.Unlock();
    gadget::Unlock();
}

void mxgadget::Block(int n)
{
    if (!mxgadget_private->manageOnly())
        mxgadget_private->inner.Block(n);
    gadget::Block(n);
}

void mxgadget::Unblock(int n)
{
    if (!mxgadget_private->manageOnly())
        mxgadget_private->inner.Unblock(n);
    gadget::Unblock(n);
}

/* ---- handlers ---- */

void mxgadget::GExpose(XEvent *ev)
{
    pmxgadget *p = mxgadget_private;
    if (pathchild) {
        pathchild->GExpose(ev);
        return;
    }
    if (p->manageOnly())
        return;
    if (p->focusstate)
        bordermark(this, 0, 0, gg_width(), gg_height());
    else
        borderunmark(this, 0, 0, gg_width(), gg_height());
}

int mxgadget::GActivate(XEvent *ev, int type)
{
    pmxgadget *p = mxgadget_private;
    gadget *child = pathchild;
    if (type != GT_KEY) {
        int i = child ? p->indexOf(child) : -1;
        // A click on the item that is already selected changes nothing.
        if (i < 0 || p->at(i)->State() == 1)
            return 0;
        return p->at(i)->GActivate(ev, type) & GR_ACCEPTED;
    }

    if (ev && ev->type == KeyPress) {
        char text[5];
        KeySym key = NoSymbol;
        XLookupString(&ev->xkey, text, sizeof text, &key, nullptr);
        int step = 0;
        if (key == XK_Left || key == XK_Up)
            step = -1;
        else if (key == XK_Right || key == XK_Down)
            step = 1;
        if (step) {
            p->focusindex = std::max(std::min(p->focusindex + step, p->count - 1), 0);
            if (selgadget *item = p->at(p->focusindex))
                item->ActivateKey();
            return 0;
        }
    }
    if (DefaultKeyHandler(ev) == DK_RETURN && p->count > 0) {
        p->select(p->focusindex);
        return GR_ACCEPTED;
    }
    return 0;
}

int mxgadget::GSelected(XEvent *ev, int type, int inside)
{
    pmxgadget *p = mxgadget_private;
    gadget *child = pathchild;
    if (!child)
        return (type == GT_KEY || inside) ? GR_SELECTED | GR_NOTIFY : 0;
    if (type == GT_KEY)
        return GR_SELECTED | GR_NOTIFY;
    int i = p->indexOf(child);
    if (i < 0 || !p->at(i)->GSelected(ev, type, inside))
        return 0;
    if (i == p->selected)
        return 0;
    p->select(i);
    p->at(p->selected)->ActivateKey();
    return GR_SELECTED | GR_NOTIFY;
}

void mxgadget::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    pmxgadget *p = mxgadget_private;
    // Taking the focus below nests further handler calls that rewrite
    // pathchild, so it is read once here.
    gadget *child = pathchild;
    if (type & GT_FOCUS) {
        if (!p->focusstate) {
            if (!child) {
                if (selgadget *item = p->at(p->focusindex))
                    item->ActivateKey();
            } else if (int i = p->indexOf(child); i >= 0) {
                p->focusindex = i;
            }
        }
        p->focusstate = 4;
        pathchild = child;
        p->redrawFrame();
        if (child)
            child->GActionPress(x, y, xroot, yroot, state, button, type);
        return;
    }
    if (int i = child ? p->indexOf(child) : -1; i >= 0) {
        // The item under the held mouse button shows as the chosen one.
        p->setState(p->selected, 0);
        p->setState(i, 1);
    }
}

void mxgadget::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    pmxgadget *p = mxgadget_private;
    gadget *child = pathchild;
    if (type & GT_FOCUS) {
        p->focusstate = 0;
        p->redrawFrame();
        if (child)
            child->GActionRelease(x, y, xroot, yroot, state, button, type);
        return;
    }
    if (int i = child ? p->indexOf(child) : -1; i >= 0) {
        p->setState(i, 0);
        p->setState(p->selected, 1);
    }
}
