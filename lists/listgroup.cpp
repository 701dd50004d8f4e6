/* listgroup: pages chosen from a list.  The titles are rows of an embedded
 * listview at the left, whose events the listgroup takes over (SendEventTo);
 * the pages are groups joined into one shadow ring (group.cpp), created in
 * the listgroup's window right of the list.  Works like the tabbed card
 * (card.cpp) with a list in place of the tabs. */
#include <ketrel/listgroup.h>

#include "core/bounds_internal.h"
#include "gadget/group_internal.h"
#include "gadget/holder_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>
#include <ketrel/group.h>
#include <ketrel/listview.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

// The list's width until the limits are computed.
constexpr int kDefaultListWidth = 100;
// The page records grow by this many at a time.
constexpr int kGrowth = 10;

}  // namespace

struct listpage {
    group *page = nullptr;
    gfx_text title;
};

class plistgroup final : public kt_internal::gadgetHolder {
public:
    explicit plistgroup(listgroup *o);
    ~plistgroup() { forgetPages(); }
    plistgroup(const plistgroup &) = delete;
    plistgroup &operator=(const plistgroup &) = delete;

    listgroup *owner;
    int count = 0;
    int capacity = 0;
    int selected = 0;
    int shown = 0;
    // Each record on the heap: its title is a registered object, which the
    // registry tracks by address, so growing the table must not move it.
    std::vector<std::unique_ptr<listpage>> pages;
    listview list;
    int listwidth = kDefaultListWidth;

    group *first() const { return count ? pages[0]->page : nullptr; }

    // Clamped while still wide, so that a huge resource value selects the
    // last page instead of wrapping.
    int clampIndex(long n) const
    {
        if (n >= count)
            n = count - 1;
        return n < 0 ? 0 : static_cast<int>(n);
    }

    void append(const char *title, group *page);
    void forgetPages();
    void gadgetGone(gadget *g) override;
    void show(int n);
};

plistgroup::plistgroup(listgroup *o) : owner(o)
{
    list.Name("groupslist");
    list.ParentClass(o);
}

void plistgroup::append(const char *title, group *page)
{
    if (!page)
        return;
    if (count == capacity) {
        try {
            pages.reserve(static_cast<size_t>(capacity) + kGrowth);
        } catch (const std::bad_alloc &) {
            return;
        }
        capacity += kGrowth;
    }
    std::unique_ptr<listpage> record(new (std::nothrow) listpage);
    if (!record)
        return;
    record->page = page;
    record->title.Text(title);
    page->ParentClass(owner);
    if (count)
        first()->AddShadow(page);
    pages.push_back(std::move(record));
    kt_internal::holdGadget(page, this);
    count++;
    list.AddAtEnd(title);
    owner->limits_valid = 0;
}

// The ring is dissolved as well: pages that are added again must not find
// their old links, or the new ring would hold a page twice or keep one that
// was not added again.
void plistgroup::forgetPages()
{
    for (auto &record : pages) {
        kt_internal::releaseGadget(record->page, this);
        kt_internal::unlinkFromRing(record->page);
    }
    pages.clear();
    pages.shrink_to_fit();
    count = 0;
    capacity = 0;
    list.RemoveAll();
}

// A page destroyed before the listgroup loses its record and its row; it
// has left the ring already.
void plistgroup::gadgetGone(gadget *g)
{
    for (int i = count; i-- > 0;) {
        if (pages[static_cast<size_t>(i)]->page != g)
            continue;
        pages.erase(pages.begin() + i);
        count--;
        list.Remove(i + 1);
        if (selected > i || selected >= count)
            selected = selected > 0 ? selected - 1 : 0;
        shown = selected;
        owner->limits_valid = 0;
        return;
    }
}

// Page n becomes the selected one: its group is shown and its row selected.
void plistgroup::show(int n)
{
    if (!count)
        return;
    selected = shown = clampIndex(n);
    pages[static_cast<size_t>(selected)]->page->Show();
    list.Selected(selected + 1);
}

/* ---- listgroup ---- */

listgroup::listgroup() : listgroup_private(new (std::nothrow) plistgroup(this))
{
    if (!listgroup_private)
        outOfMemory("listgroup");
    Name("listgroup");
}

listgroup::~listgroup()
{
    if (win)
        Free();
    delete listgroup_private;
}

void listgroup::Add(const char *title, group *page) { listgroup_private->append(title, page); }

void listgroup::Add(const char *title, group &page) { listgroup_private->append(title, &page); }

void listgroup::Selected(int page) { listgroup_private->show(page); }

int listgroup::Selected() { return listgroup_private->selected; }

void listgroup::GSetLimits()
{
    plistgroup *p = listgroup_private;
    p->listwidth = kDefaultListWidth;
    minwidth = minheight = 0;
    if (group *page = p->first()) {
        page->GSetLimits();
        minwidth = page->minwidth;
        maxwidth = page->maxwidth;
        minheight = page->minheight;
        maxheight = page->maxheight;
    }
    int titles = 0;
    for (auto &record : p->pages)
        titles = std::max(titles, record->title.width(&p->list));
    p->list.GSetLimits();
    p->listwidth = p->list.minwidth + titles;
    minwidth += p->listwidth;
    minheight = std::max(minheight, p->list.minheight);
    maxwidth = std::max(maxwidth, minwidth);
    maxheight = std::max(maxheight, minheight);
    limits_valid = 1;
}

int listgroup::Create()
{
    if (win)
        return 1;
    plistgroup *p = listgroup_private;
    gadget::Background(col_background());
    p->selected = p->shown = p->clampIndex(p->selected);
    if (const char *value = GetResource("selected"))
        p->selected = p->shown = p->clampIndex(kt_internal::boundedInt(value));
    // Also without the resource: a page chosen before the pages were
    // forgotten and added again must be the one mapped.
    p->show(p->selected);
    if (!limits_valid)
        GSetLimits();
    if (!gadget::Create())
        return 0;
    listview &list = p->list;
    list.Dimensions(win, 0, 0, p->listwidth, height);
    list.CopyFont(this);
    list.ShowSelected();
    if (!list.Create()) {
        gadget::Free();
        return 0;
    }
    list.SendEventTo(this);
    if (p->count)
        list.Selected(p->selected + 1);
    if (group *page = p->first())
        // A zero-sized group ends the program; a listgroup squeezed below
        // its minimum keeps a sliver of page instead.
        page->Create(win, p->listwidth, 0, std::max(1, width - p->listwidth), std::max(1, height));
    return 1;
}

void listgroup::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    plistgroup *p = listgroup_private;
    gadget::Resize(w, h);
    if (group *page = p->first())
        page->Resize(p->listwidth, 0, std::max(1, w - p->listwidth), std::max(1, h));
    p->list.Resize(p->listwidth, h);
}

void listgroup::Free()
{
    plistgroup *p = listgroup_private;
    p->list.Free();
    if (group *page = p->first())
        page->Free();
    gadget::Free();
    p->forgetPages();
}

// A click or key on a title shows its page; the list's result is the
// listgroup's, so such a choice reports the listgroup's selection.
int listgroup::GSelected(XEvent *ev, int type, int inside)
{
    plistgroup *p = listgroup_private;
    gadget *child = pathchild;
    if (!child)
        return 0;
    const int result = child->GSelected(ev, type, inside);
    if ((result & GR_SELECTED) && child == &p->list)
        p->show(p->list.Selected() - 1);
    return result;
}

void listgroup::Lock()
{
    gadget::Lock();
    listgroup_private->list.Lock();
}

void listgroup::Unlock()
{
    gadget::Unlock();
    listgroup_private->list.Unlock();
}

void listgroup::Block(int n)
{
    plistgroup *p = listgroup_private;
    gadget::Block(n);
    p->list.Block(n);
    if (group *page = p->first())
        page->Block(n);
}

void listgroup::Unblock(int n)
{
    plistgroup *p = listgroup_private;
    if (group *page = p->first())
        page->Unblock(n);
    p->list.Unblock(n);
    gadget::Unblock(n);
}
