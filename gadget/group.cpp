/* Group life around the layout: members (plain, labelled through a lefttext
 * wrapper, or subgroups the group makes itself), the windows of the group
 * and all its members created, moved and freed together, shadow rings whose
 * pages share one place with one page shown, and locking that reaches every
 * member.  The numbers come from group_limits.cpp and group_layout.cpp;
 * pending exposures after a resize go to the dispatcher (HandleEvent). */
#include <ketrel/group.h>

#include "core/bounds_internal.h"
#include "core/destroyed_windows_internal.h"
#include "core/eventqueue_internal.h"
#include "gadget/group_internal.h"
#include "gadget/labels_internal.h"
#include "gadget/group_p.h"
#include "gadget/holder_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>
#include <ketrel/lefttext.h>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

int group_free_clear = 1;

namespace {

[[noreturn]] void zeroSize(const char *message, Ketrel *obj)
{
    fatal_printf(message, obj);
    exit(10);
}

// Reads a window's size; false when the window does not exist.
bool windowSize(Display *d, Window w, int &width, int &height)
{
    XWindowAttributes a;
    if (!d || !XGetWindowAttributes(d, w, &a))
        return false;
    width = a.width;
    height = a.height;
    return true;
}

}  // namespace

/* ---- construction ---- */

group::group() : group_private(new (std::nothrow) pgroup(this))
{
    if (!group_private)
        outOfMemory("group");
    Font(FONT_GROUP);
    Name("group");
    SetKeyHandler(KH_NONE);
}

group::~group()
{
    // A page leaves its ring first, so that the other pages keep their
    // windows and no walk reaches this object again.
    group_private->unlinkFromRing();
    if (win)
        Free();
    delete group_private;
}

lefttext *groupmember::label() const { return labelled ? static_cast<lefttext *>(gg) : nullptr; }

pgroup::~pgroup() { releaseMembers(); }

// Lets go of every member, then deletes those the group made: released
// first, their destructors do not come back to change the table.
void pgroup::releaseMembers()
{
    for (groupmember &m : members)
        kt_internal::releaseGadget(m.gg, this);
    for (const labelledmember &l : labels)
        kt_internal::releaseGadget(l.labelled, this);
    for (groupmember &m : members) {
        if (m.own)
            delete m.gg;
        else if (lefttext *wrapper = m.label())
            delete wrapper;
    }
    members.clear();
    labels.clear();
    mode &= ~HASSUB;
}

// A member destroyed before the group leaves it, and a labelled gadget
// takes its label along: one call per holding.  Members usually go in the
// reverse order of their adding, so the table is searched from the back.
void pgroup::gadgetGone(gadget *g)
{
    // The labelled member that g is the wrapper of or is labelled by, if any.
    const labelledmember *label = nullptr;
    for (auto at = labels.end(); at != labels.begin();) {
        --at;
        if (at->wrapper == g || at->labelled == g) {
            label = at;
            break;
        }
    }
    gadget *member = label ? label->wrapper : g;
    for (size_t i = members.size(); i-- > 0;) {
        groupmember m = members[i];
        if (m.gg != member)
            continue;
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
        if (m.subgroup && std::none_of(members.begin(), members.end(), [](const groupmember &o) { return o.subgroup; }))
            mode &= ~HASSUB;
        if (label) {
            const labelledmember gone = *label;
            labels.eraseOne(gone);
            if (gone.wrapper == g) {
                kt_internal::releaseGadget(gone.labelled, this);
            } else {
                kt_internal::releaseGadget(gone.wrapper, this);
                delete m.label();
            }
        }
        break;
    }
    owner->limits_valid = 0;
}

char *group::Class()
{
    static char name[] = "group";
    return name;
}

// A group's window shows only its background.
void group::GExpose(XEvent *) {}

/* ---- members ---- */

bool pgroup::append(gadget *g)
{
    if (!g || g == owner)
        return false;
    if (count() == capacity) {
        try {
            members.reserve(static_cast<size_t>(capacity) + 10);
        } catch (const std::bad_alloc &) {
            return false;
        }
        capacity += 10;
    }
    g->ParentClass(owner);
    // Refused (and reported) when g is an ancestor of the group: a group
    // inside itself would be measured without end.
    if (g->ParentClass() != owner)
        return false;
    groupmember m;
    m.gg = g;
    kt_internal::holdGadget(g, this);
    // The class name first: it rules out most members for less than the cast.
    group *sub = strcmp(g->Class(), "group") == 0 ? dynamic_cast<group *>(g) : nullptr;
    if (sub) {
        m.subgroup = 1;
        m.own = (of(sub)->mode & CREATED) ? 1 : 0;
        mode |= HASSUB;
    }
    members.push_back(m);
    return true;
}

group *group::Add(gadget *g)
{
    group_private->append(g);
    return this;
}

group *group::Add(gadget &g) { return Add(&g); }

group *group::Add(gadget *g, const char *label)
{
    if (!g)
        return this;
    lefttext *wrapper = new (std::nothrow) lefttext;
    if (!wrapper)
        return Add(g);
    wrapper->Name(nullptr);
    wrapper->Text(label);
    // The group holds the labelled gadget before the wrapper does: holders
    // hear of a destroyed gadget newest first, so the wrapper has let go of
    // it by the time the group deletes the wrapper.
    kt_internal::holdGadget(g, group_private);
    wrapper->Gadget(g);
    kt_internal::bindLabelShortcut(g, label);
    // The wrapper's entry first: a member without one could not be told
    // apart from a plain member.
    bool listed = false;
    try {
        group_private->labels.push_back({wrapper, g});
        listed = true;
    } catch (const std::bad_alloc &) {
    }
    if (!listed || !group_private->append(wrapper)) {
        if (listed)
            group_private->labels.eraseOne({wrapper, g});
        kt_internal::releaseGadget(g, group_private);
        delete wrapper;
        return this;
    }
    group_private->members.back().labelled = 1;
    return this;
}

group *group::Add(gadget &g, const char *label) { return Add(&g, label); }

group *group::Add()
{
    group *sub = new (std::nothrow) group;
    if (!sub)
        return nullptr;
    pgroup::of(sub)->mode |= pgroup::CREATED;
    if (!group_private->append(sub)) {
        delete sub;
        return nullptr;
    }
    return sub;
}

/* ---- shadow rings ---- */

group *group::AddShadow(group *page)
{
    if (!page || page == this)
        return nullptr;
    pgroup *p = group_private;
    pgroup *pp = pgroup::of(page);
    // A page still in a ring (this one or another) leaves it first; joined
    // twice it would close a loop that the walks never leave.
    pp->unlinkFromRing();
    p->mode |= pgroup::SHADOW;
    pp->mode |= pgroup::SHADOW;
    pp->shown = p->shown;
    pp->next = p->next;
    p->next = page;
    page->ParentClass(ParentClass());
    return page;
}

group *group::AddShadow(group &page)
{
    group *joined = AddShadow(&page);
    return joined ? joined : this;
}

void pgroup::unlinkFromRing()
{
    if (next == owner) {
        mode &= ~SHADOW;
        shown = owner;
        return;
    }
    group *before = owner;
    while (of(before)->next != owner)
        before = of(before)->next;
    of(before)->next = next;
    group *rest = next;
    if (shown == owner) {
        group *page = rest;
        do {
            of(page)->shown = rest;
            page = of(page)->next;
        } while (page != rest);
        // A ring shows one page: the one that now stands for it.
        if (rest->win && (mode & SHOWN)) {
            XMapRaised(rest->display(), rest->win);
            of(rest)->mode |= SHOWN;
        }
    }
    if (of(rest)->next == rest) {
        of(rest)->mode &= ~SHADOW;
        of(rest)->shown = rest;
    }
    next = owner;
    shown = owner;
    mode &= ~SHADOW;
}

void kt_internal::unlinkFromRing(group *page) { pgroup::of(page)->unlinkFromRing(); }

void group::Show()
{
    pgroup *p = group_private;
    if (!p->inRing() || p->shown == this)
        return;
    if (win)
        XMapRaised(display(), win);
    p->mode |= pgroup::SHOWN;
    group *before = p->shown;
    if (before->win)
        XUnmapWindow(display(), before->win);
    pgroup::of(before)->mode &= ~pgroup::SHOWN;
    group *page = this;
    do {
        pgroup::of(page)->shown = this;
        page = pgroup::of(page)->next;
    } while (page != this);
}

/* ---- windows and geometry ---- */

void group::Dimensions(Window window, int nx, int ny, int w, int h)
{
    GSetLimits();
    group_private->ResizeG(w, h);
    group_private->intern_Position(nullptr, nx, ny);
    parentwin = window;
}

int group::Create(Window window, int nx, int ny, int w, int h)
{
    Dimensions(window, nx, ny, w, h);
    return Create();
}

int group::Create(Window window)
{
    group_private->mode |= pgroup::TOPGROUP;
    int w, h;
    if (!windowSize(display(), window, w, h))
        return 0;
    return Create(window, 0, 0, w, h);
}

int group::Create(Window window, int top, int bottom)
{
    group_private->mode |= pgroup::TOPGROUP;
    int w, h;
    if (!windowSize(display(), window, w, h))
        return 0;
    return Create(window, 0, top, w, h - top - bottom);
}

int group::Create()
{
    if (win)
        return static_cast<int>(win);
    pgroup *p = group_private;
    if (width == 0)
        zeroSize("Internal error, group width was calculated to zero!!\nTerminating", this);
    if (height == 0)
        zeroSize("Internal error, group height was calculated to zero!!\nTerminating", this);

    group *next = p->inRing() ? p->next : nullptr;
    if (next) {
        if (ParentClass() && !next->ParentClass())
            next->ParentClass(ParentClass());
        else if (next->ParentClass() && !ParentClass())
            ParentClass(next->ParentClass());
    }

    Window parent = parentwin;
    gadget::Background(col_background());
    if (!gadget::Create()) {
        warn_printf("Can't create group window\n", this);
    } else {
        Mode(gg_mode() | GM_COMPRESSEXPOSE);
        if (next && p->shown != this) {
            XUnmapWindow(display(), win);
            p->mode &= ~pgroup::SHOWN;
        } else {
            p->mode |= pgroup::SHOWN;
        }
        for (groupmember &m : p->members) {
            gadget *g = m.gg;
            g->parentwin = win;
            if (m.subgroup) {
                g->Create();
                continue;
            }
            if (g->width == 0)
                zeroSize("Internal error, gadget width of was calculated to zero!!\nTerminating", g);
            if (g->height == 0)
                zeroSize("Internal error, gadget height was calculated to zero!!\nTerminating", g);
            if (!g->Create())
                warn_printf("Can't create gadget\n", g);
        }
    }

    // Creating one page creates the whole ring.
    if (next && !next->win) {
        next->parentwin = parent;
        if (!next->Create())
            warn_printf("Can't create shadow group", next);
    }
    return static_cast<int>(win);
}

void group::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    if (w == width && h == height)
        return;
    width = w;
    height = h;
    group_private->ResizeG(w, h);
    group_private->intern_Position(nullptr, x, y);
    group_private->ResizeAll();
}

void group::Resize(int nx, int ny, int w, int h)
{
    if (nx == x && ny == y && w == width && h == height)
        return;
    width = w;
    height = h;
    group_private->ResizeG(w, h);
    group_private->intern_Position(nullptr, nx, ny);
    group_private->ResizeAll();
}

void group::Resize(Window window)
{
    int w, h;
    if (!windowSize(display(), window, w, h))
        return;
    group_private->ResizeG(w, h);
    group_private->intern_Position(nullptr, 0, 0);
    group_private->ResizeAll();
}

void group::Resize(Window window, int top, int bottom)
{
    int w, h;
    if (!windowSize(display(), window, w, h))
        return;
    group_private->ResizeG(w, h - top - bottom);
    group_private->intern_Position(nullptr, 0, top);
    group_private->ResizeAll();
}

void pgroup::ResizeAll()
{
    applyGeometry();
    handleExposures();
}

void pgroup::applyGeometry()
{
    group *page = owner;
    do {
        pgroup *pp = of(page);
        if (page->win) {
            page->gadget::Move(page->x, page->y);
            page->gadget::Resize(page->width, page->height);
            XFlush(page->display());
            for (int i = pp->count() - 1; i >= 0; i--) {
                groupmember &m = pp->members[i];
                gadget *g = m.gg;
                if (m.subgroup) {
                    of(static_cast<group *>(g))->applyGeometry();
                } else if (g->win) {
                    g->Move(g->x, g->y);
                    g->Resize(g->width, g->height);
                }
            }
        }
        page = pp->next;
    } while (page != owner);
}

namespace {

// How many exposures the groups of a tree take up after a resize: two per
// member and one for the group, for every group of the tree.
int exposureBudget(group *g)
{
    int budget = 0;
    group *page = g;
    do {
        pgroup *pp = pgroup::of(page);
        budget += 2 * pp->count() + 1;
        for (groupmember &m : pp->members)
            if (m.subgroup)
                budget += exposureBudget(static_cast<group *>(m.gg));
        page = pp->next;
    } while (page != g);
    return budget;
}

}  // namespace

// The new layout is drawn before the resize returns.  Exposures of windows
// that no gadget takes are kept aside and put back afterwards in their
// order: put back at once they would be taken again and stop the others.
void pgroup::handleExposures()
{
    const char *off = owner->GetResource("disableexpose");
    if (off && strcasecmp(off, "TRUE") == 0)
        return;
    Display *d = owner->display();
    if (!d || !owner->win)
        return;
    XSync(d, False);
    std::vector<XEvent> kept;
    const int budget = exposureBudget(owner);
    XEvent ev;
    for (int i = 0; i < budget && kt_internal::takeMaskEvent(d, ExposureMask, &ev); i++)
        if (gadget::HandleEvent(&ev) != HE_CONSUMED)
            kept.push_back(ev);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        kt_internal::putBackEvent(d, &*it);
}

/* ---- freeing ---- */

void group::Free()
{
    // Each member's window takes its queued events along, found by window
    // in the library's index of the queue rather than by walking it.
    group *page = this;
    do {
        pgroup::of(page)->freeOne();
        page = pgroup::of(page)->next;
    } while (page != this);
}

void pgroup::freeOne()
{
    mode &= ~BEFOREX;
    owner->before_x = 0;
    // The members' windows are inside the group's, destroyed last.
    kt_internal::WindowTreeGoes going(owner->display(), owner->win);
    for (groupmember &m : members)
        m.gg->Free();
    if (group_free_clear)
        releaseMembers();
    // Also without a window: the next creation measures the group afresh.
    owner->gadget::Free();
    mode &= ~SHOWN;
}

/* ---- locking ---- */

void group::Lock()
{
    group *page = this;
    do {
        for (groupmember &m : pgroup::of(page)->members)
            m.gg->Lock();
        page->gadget::Lock();
        page = pgroup::of(page)->next;
    } while (page != this);
}

void group::Unlock()
{
    group *page = this;
    do {
        for (groupmember &m : pgroup::of(page)->members)
            m.gg->Unlock();
        page->gadget::Unlock();
        page = pgroup::of(page)->next;
    } while (page != this);
}

void group::Block(int n)
{
    group *page = this;
    do {
        for (groupmember &m : pgroup::of(page)->members)
            m.gg->Block(n);
        page->gadget::Block(n);
        page = pgroup::of(page)->next;
    } while (page != this);
}

void group::Unblock(int n)
{
    group *page = this;
    do {
        for (groupmember &m : pgroup::of(page)->members)
            m.gg->Unblock(n);
        page->gadget::Unblock(n);
        page = pgroup::of(page)->next;
    } while (page != this);
}

/* ---- background ---- */

void group::Background(unsigned long pixel) { gadget::Background(pixel); }

void group::Background(const char *colour) { gadget::Background(AllocColor(colour)); }

void group::Background(unsigned short r, unsigned short g, unsigned short b)
{
    gadget::Background(AllocColor(r, g, b));
}
