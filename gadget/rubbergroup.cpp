/* rubbergroup: the splitter.  The members are child windows of its window,
 * sized and placed by prubbergroup::SetSize; the knobs are plain gadgets
 * that forward their events here, so the dispatcher (gadget_events.cpp)
 * calls the splitter's handlers with the knob as pathchild.  The drag line
 * is drawn with XOR across the member windows; the settings menu comes from
 * the menu layer as a ContextMenu (newContextMenu). */
#include <ketrel/rubbergroup.h>
#include "core/bounds_internal.h"
#include "gadget/contextmenu_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/holder_internal.h"
#include "gadget/rubbergroup_p.h"

#include <ketrel/eprintf.h>
#include <ketrel/win_list.h>

#include <X11/cursorfont.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

using kt_internal::SplitSpan;

namespace {

constexpr int kGap = 8;                 // between neighbours
constexpr int kKnob = 6;                // the knob's side
constexpr int kKnobInset = 4;           // from the cross-axis edge
constexpr int kLineBefore = 5;          // the first separator line, before the next member
constexpr int kFarEdgeRoom = 3;         // left free after the last member once a boundary moved
constexpr int kMaxPasses = 100;
constexpr int kLoopingPasses = 96;
constexpr int kStartupWidths = 1;       // the menu item's identifier
constexpr unsigned kKnobMode = GM_COMPRESSEXPOSE | GM_LASTMOTION | GM_MOTION | GM_BUTTON3 | GM_BUTTON1;
constexpr unsigned kSplitterMode = GM_COMPRESSEXPOSE | GM_LASTMOTION | GM_MOTION | GM_BUTTON3;
constexpr unsigned char kRaised = 0x01, kLowered = 0x02;

}  // namespace

namespace kt_internal {

int splitterClampPasses(std::vector<SplitSpan> &spans)
{
    const int n = static_cast<int>(spans.size());
    enum { kNone, kAddExcess, kSubtractDeficit } correction = kNone;
    int excess = 0, deficit = 0, lowered = 0, raised = 0;
    int passes = 0;
    for (SplitSpan &s : spans)
        s.clamp = 0;
    while (passes < kMaxPasses) {
        passes++;
        if (correction != kNone) {
            const bool adding = correction == kAddExcess;
            const int share = adding ? excess / (n - lowered) : deficit / (n - raised);
            for (SplitSpan &s : spans) {
                if (adding && !(s.clamp & kLowered))
                    s.size += share;
                else if (!adding && !(s.clamp & kRaised))
                    s.size -= share;
                s.clamp = 0;
            }
        }
        excess = deficit = lowered = raised = 0;
        for (SplitSpan &s : spans) {
            if (s.size < s.minimum) {
                deficit += s.minimum - s.size;
                s.size = s.minimum;
                s.clamp = kRaised;
                raised++;
            } else if (s.size > s.maximum) {
                excess += s.size - s.maximum;
                s.size = s.maximum;
                s.clamp = kLowered;
                lowered++;
            }
        }
        if (lowered + raised == 0)
            break;
        correction = lowered > raised ? kAddExcess : kSubtractDeficit;
        // Every member already stands at the limit the correction would
        // push it past: nobody can take it.
        if ((correction == kAddExcess && lowered == n) || (correction == kSubtractDeficit && raised == n))
            break;
    }
    return passes;
}

}  // namespace kt_internal

struct rubberentry {
    gadget *member = nullptr;
    std::unique_ptr<gadget> knob;   // in the gap after the member
    int pos = 0;
    int size = 1;
    int knobmin = 0;                // drag-line range of the knob in front of this member
    int knobmax = 0;
};

// The members are the application's: held, so that one destroyed before
// the splitter leaves it.
class prubbergroup final : public kt_internal::gadgetHolder {
public:
    explicit prubbergroup(rubbergroup *o) : owner(o) {}
    ~prubbergroup()
    {
        for (rubberentry &e : entries)
            kt_internal::releaseGadget(e.member, this);
        if (menu)
            delete menu->menuGadget();
    }
    prubbergroup(const prubbergroup &) = delete;
    prubbergroup &operator=(const prubbergroup &) = delete;

    enum : unsigned char { HORIZ = 0x01, MOVED = 0x04 };

    rubbergroup *owner;
    int capacity = 0;
    std::vector<rubberentry> entries;
    unsigned char flags = 0;
    int dragline = 0;
    GC xorgc = nullptr;
    kt_internal::ContextMenu *menu = nullptr;   // from the menu layer; owned
    int dragknob = 0;               // k of the knob being dragged, 0 for none
    // The drag line as it is on the screen, so that exactly that is erased
    // even when the splitter changed size meanwhile.
    bool lineshown = false;
    int lineat = 0;
    int linelength = 0;

    int count() const { return static_cast<int>(entries.size()); }
    bool horiz() const { return flags & HORIZ; }
    int mainSize() const { return horiz() ? owner->width : owner->height; }
    int crossSize() const { return horiz() ? owner->height : owner->width; }
    int mainMin(gadget *g) const { return horiz() ? g->minwidth : g->minheight; }
    int mainMax(gadget *g) const { return horiz() ? g->maxwidth : g->maxheight; }
    int crossMin(gadget *g) const { return horiz() ? g->minheight : g->minwidth; }
    int crossMax(gadget *g) const { return horiz() ? g->maxheight : g->maxwidth; }

    void append(gadget *g);
    void gadgetGone(gadget *g) override;
    void ensureMenu();
    bool menuOpen() const { return menu && menu->menuOpen(); }
    gadget *menuGadget() const { return menu->menuGadget(); }
    int openMenu(XEvent *ev);
    int knobIndex(gadget *child) const;

    void SetSize(int how);
    void shareSizes(int how);
    void clampSizes();
    void placeMembers(bool creating);
    void knobRanges();

    void makeDragGC();
    void xorLine(int at, int length);
    void draw();
    void hideLine();
    void cancelDrag();
    void drawSeparators();
    void redrawAfterSizing();
};

/* ---- members and the menu ---- */

void prubbergroup::append(gadget *g)
{
    if (!g || g == owner)
        return;
    if (count() == capacity) {
        try {
            entries.reserve(static_cast<size_t>(capacity) + 10);
        } catch (const std::bad_alloc &) {
            return;
        }
        capacity += 10;
    }
    g->ParentClass(owner);
    // Refused (and reported) when g holds the splitter: it would lay out
    // itself.
    if (g->ParentClass() != owner)
        return;
    entries.emplace_back();
    entries.back().member = g;
    kt_internal::holdGadget(g, this);
}

// A member destroyed first leaves the splitter with the knob after it; the
// knobs left stand for the gaps between the members left, so they are
// numbered again and the last member has none.  The next sizing places the
// rest.
void prubbergroup::gadgetGone(gadget *g)
{
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i].member != g)
            continue;
        cancelDrag();
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        if (!entries.empty())
            entries.back().knob.reset();
        for (size_t k = 0; k < entries.size(); k++)
            if (entries[k].knob)
                entries[k].knob->userdata = static_cast<intptr_t>(k + 1);
        owner->limits_valid = 0;
        return;
    }
}

void prubbergroup::ensureMenu()
{
    if (!menu)
        menu = kt_internal::newContextMenu(owner);
}

int prubbergroup::openMenu(XEvent *ev)
{
    if (!menu)
        return 0;
    int x, y;
    GetPositionOnRoot(owner->display(), ev->xbutton.window, x, y);
    menu->openMenu(x + ev->xbutton.x, y + ev->xbutton.y);
    return GR_ACCEPTED;
}

// The k a knob stands for (its userdata), or 0 when `child` is none of
// this splitter's knobs.
int prubbergroup::knobIndex(gadget *child) const
{
    if (!child)
        return 0;
    const intptr_t k = child->userdata;
    if (k < 1 || k >= count() || entries[static_cast<size_t>(k - 1)].knob.get() != child)
        return 0;
    return static_cast<int>(k);
}

/* ---- sizing ---- */

void prubbergroup::SetSize(int how)
{
    if (entries.empty())
        return;
    shareSizes(how);
    clampSizes();
    int pos = 0;
    for (rubberentry &e : entries) {
        e.pos = pos;
        pos += e.size + kGap;
    }
    placeMembers(how == 2);
    knobRanges();
}

// Equal shares until the user moved a boundary; after that a change of the
// splitter's size goes to the last member.
void prubbergroup::shareSizes(int how)
{
    const int n = count();
    const int L = mainSize();
    if (how > 0 || (how == 0 && !(flags & MOVED))) {
        const int share = (L - kGap * (n - 1)) / n;
        for (rubberentry &e : entries)
            e.size = share;
    } else if (how == 0) {
        int used = 0;
        for (int i = 0; i < n - 1; i++)
            used += entries[static_cast<size_t>(i)].size + kGap;
        entries.back().size = L - used - kFarEdgeRoom;
    }
}

void prubbergroup::clampSizes()
{
    std::vector<SplitSpan> spans;
    spans.reserve(entries.size());
    for (rubberentry &e : entries)
        spans.push_back({e.size, mainMin(e.member), mainMax(e.member), 0});
    if (kt_internal::splitterClampPasses(spans) >= kLoopingPasses)
        warn_printf("Calculation looping, breaking\n", owner);
    for (size_t i = 0; i < spans.size(); i++)
        entries[i].size = spans[i].size;
}

// Members without a window (added after Create, or refused by the server)
// are left alone: their own Move and Resize may not expect that.
void prubbergroup::placeMembers(bool creating)
{
    const int T = crossSize();
    for (rubberentry &e : entries) {
        gadget *m = e.member;
        // A window has at least one pixel, also in a splitter squeezed
        // below its minimum.
        const int along = std::max(e.size, 1);
        const int across = std::max(std::min(T, crossMax(m)), 1);
        const int knobAt = e.pos + e.size;
        const int mx = horiz() ? e.pos : 0, my = horiz() ? 0 : e.pos;
        const int mw = horiz() ? along : across, mh = horiz() ? across : along;
        const int kx = horiz() ? knobAt : kKnobInset, ky = horiz() ? kKnobInset : knobAt;
        if (creating) {
            m->Dimensions(owner->win, mx, my, mw, mh);
            if (e.knob)
                e.knob->Dimensions(owner->win, kx, ky, kKnob, kKnob);
            continue;
        }
        if (m->win) {
            m->Move(mx, my);
            m->Resize(mw, mh);
        }
        if (e.knob)
            e.knob->Move(kx, ky);
    }
}

// A drag line at knobmin leaves the member before the knob at its minimum,
// one at knobmax the member after it.
void prubbergroup::knobRanges()
{
    for (size_t k = 1; k < entries.size(); k++) {
        rubberentry &before = entries[k - 1], &e = entries[k];
        e.knobmin = before.pos + mainMin(before.member) + 3;
        e.knobmax = e.pos + e.size - mainMin(e.member) - kLineBefore;
    }
}

/* ---- drawing ---- */

void prubbergroup::makeDragGC()
{
    XGCValues v;
    v.function = GXxor;
    v.plane_mask = owner->whitepixel ^ owner->blackpixel;
    v.foreground = ~0UL;
    v.subwindow_mode = IncludeInferiors;
    xorgc = XCreateGC(owner->display(), owner->win, GCFunction | GCPlaneMask | GCForeground | GCSubwindowMode, &v);
}

void prubbergroup::xorLine(int at, int length)
{
    Display *d = owner->display();
    for (int i = 0; i < 2; i++) {
        if (horiz())
            XDrawLine(d, owner->win, xorgc, at + i, 0, at + i, length);
        else
            XDrawLine(d, owner->win, xorgc, 0, at + i, length, at + i);
    }
}

void prubbergroup::draw()
{
    if (lineshown || !xorgc || !owner->win)
        return;
    lineat = dragline;
    linelength = crossSize();
    xorLine(lineat, linelength);
    lineshown = true;
}

// XOR drawn twice restores the pixels.
void prubbergroup::hideLine()
{
    if (!lineshown)
        return;
    lineshown = false;
    if (xorgc && owner->win)
        xorLine(lineat, linelength);
}

// The line goes and the knob stands up again; the release that follows
// then moves nothing.
void prubbergroup::cancelDrag()
{
    hideLine();
    if (!dragknob)
        return;
    gadget *knob = entries[static_cast<size_t>(dragknob - 1)].knob.get();
    dragknob = 0;
    if (knob && knob->win)
        owner->borderUpFill(knob, 0, 0, kKnob, kKnob);
}

void prubbergroup::drawSeparators()
{
    if (!owner->win)
        return;
    Display *d = owner->display();
    const int T = crossSize();
    const unsigned long pens[2] = {owner->col_shadow2(), owner->col_shine2()};
    for (size_t k = 1; k < entries.size(); k++) {
        for (int i = 0; i < 2; i++) {
            const int at = entries[k].pos - kLineBefore + i;
            XSetForeground(d, owner->gc, pens[i]);
            if (horiz())
                XDrawLine(d, owner->win, owner->gc, at, 0, at, T);
            else
                XDrawLine(d, owner->win, owner->gc, 0, at, T, at);
        }
    }
}

// The separators moved with the members: the old ones are wiped.  Every
// window inside is exposed again as well: on servers that keep the
// contents of windows (backing store), windows that move after the drag
// line was drawn across them can keep showing stale pixels until they draw
// themselves anew.  Only the process's own gadget table is walked.
void prubbergroup::redrawAfterSizing()
{
    if (!owner->win)
        return;
    Display *d = owner->display();
    XClearWindow(d, owner->win);
    drawSeparators();
    for (ggs *r = NextGG(nullptr, 0); r; r = NextGG(r, 0))
        if (r->gg != owner && kt_internal::gadgetWindowInside(d, r->win, owner->win))
            XClearArea(d, r->win, 0, 0, 0, 0, True);
}

/* ---- rubbergroup ---- */

rubbergroup::rubbergroup() : Ddraw(this), rubbergroup_private(new (std::nothrow) prubbergroup(this))
{
    if (!rubbergroup_private)
        outOfMemory("rubbergroup");
    Name("rubbergroup");
    BorderSize(2);
    rubbergroup_private->ensureMenu();
}

rubbergroup::~rubbergroup()
{
    if (win)
        Free();
    delete rubbergroup_private;
}

void rubbergroup::Add(gadget *g) { rubbergroup_private->append(g); }

void rubbergroup::Add(gadget &g) { rubbergroup_private->append(&g); }

void rubbergroup::Horiz() { rubbergroup_private->flags |= prubbergroup::HORIZ; }

void rubbergroup::Vert() { rubbergroup_private->flags &= ~prubbergroup::HORIZ; }

// Only minima: the maxima and the label column stay unlimited and empty.
void rubbergroup::GSetLimits()
{
    prubbergroup *p = rubbergroup_private;
    int along = 9 * p->count(), across = 0;
    for (rubberentry &e : p->entries) {
        e.member->GSetLimits();
        along += p->mainMin(e.member);
        across = std::max(across, p->crossMin(e.member));
    }
    (p->horiz() ? minwidth : minheight) = along;
    (p->horiz() ? minheight : minwidth) = across;
}

int rubbergroup::Create()
{
    if (win)
        return 1;
    prubbergroup *p = rubbergroup_private;
    gadget::Background(col_background());
    if (!gadget::Create())
        return 0;
    p->makeDragGC();
    for (size_t i = 0; i + 1 < p->entries.size(); i++) {
        gadget *knob = new (std::nothrow) gadget;
        if (!knob)
            continue;
        knob->Name("moveknob");
        knob->ParentClass(this);
        p->entries[i].knob.reset(knob);
    }
    p->SetSize(2);
    for (size_t i = 0; i < p->entries.size(); i++) {
        rubberentry &e = p->entries[i];
        e.member->Create();
        if (gadget *knob = e.knob.get()) {
            knob->SendEventTo(this);
            knob->Background(col_background());
            knob->Create();
            knob->userdata = static_cast<intptr_t>(i + 1);
            knob->Mode(kKnobMode);
            knob->MCursor(p->horiz() ? XC_sb_h_double_arrow : XC_sb_v_double_arrow);
        }
    }
    Mode(kSplitterMode);
    // A splitter built before the menus were there gets its menu now.
    p->ensureMenu();
    if (p->menu) {
        p->menu->addHeadline("Settings");
        p->menu->addCommand("set startup widths", kStartupWidths);
        p->menuGadget()->SendEventTo(this);
        p->menu->createMenu(parentwin);
    }
    return 1;
}

void rubbergroup::Free()
{
    prubbergroup *p = rubbergroup_private;
    p->cancelDrag();
    for (rubberentry &e : p->entries) {
        if (e.knob) {
            e.knob->Free();
            e.knob.reset();
        }
        e.member->Free();
    }
    if (p->xorgc) {
        XFreeGC(display(), p->xorgc);
        p->xorgc = nullptr;
    }
    if (p->menu)
        p->menu->freeMenu();
    gadget::Free();
}

void rubbergroup::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    gadget::Resize(w, h);
    rubbergroup_private->SetSize(0);
}

void rubbergroup::GExpose(XEvent *ev)
{
    prubbergroup *p = rubbergroup_private;
    if (p->knobIndex(pathchild))
        borderUp(pathchild, 0, 0, kKnob, kKnob);
    else if (pathchild)
        pathchild->GExpose(ev);
    else
        p->drawSeparators();
}

/* ---- events ---- */

int rubbergroup::GActivate(XEvent *ev, int type)
{
    prubbergroup *p = rubbergroup_private;
    if (p->menuOpen())
        return p->menuGadget()->GActivate(ev, type) & GR_ACCEPTED;
    // One drag at a time: a second button pressed meanwhile is ignored,
    // and its release ends the drag.
    if (type != GT_MOUSE || !ev || ev->type != ButtonPress || p->dragknob)
        return 0;
    if (ev->xbutton.button == Button3)
        return p->openMenu(ev);
    const int k = p->knobIndex(pathchild);
    if (!k)
        return 0;
    borderDownFill(pathchild, 0, 0, kKnob, kKnob);
    p->dragknob = k;
    p->dragline = p->entries[static_cast<size_t>(k)].pos - kLineBefore;
    p->draw();
    return GR_ACCEPTED;
}

int rubbergroup::GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button)
{
    prubbergroup *p = rubbergroup_private;
    if (p->menuOpen())
        return p->menuGadget()->GMouseMove(x, y, xroot, yroot, state, button);
    const int k = p->knobIndex(pathchild);
    if (!k || k != p->dragknob)
        return 0;
    const rubberentry &e = p->entries[static_cast<size_t>(k)];
    p->hideLine();
    // The knob sits kGap before member k: this is the pointer's place in
    // the splitter's window.
    p->dragline = (p->horiz() ? x : y) + e.pos - kGap;
    p->dragline = std::min(p->dragline, e.knobmax);
    p->dragline = std::max(p->dragline, e.knobmin);
    p->draw();
    return 0;
}

int rubbergroup::GSelected(XEvent *ev, int type, int inside)
{
    prubbergroup *p = rubbergroup_private;
    if (p->menuOpen()) {
        if ((p->menuGadget()->GSelected(ev, type, inside) & GR_SELECTED) && p->menu->chosenItem() == kStartupWidths) {
            p->SetSize(1);
            p->redrawAfterSizing();
        }
        return 0;
    }
    const int k = p->knobIndex(pathchild);
    if (!k || k != p->dragknob)
        return 0;
    gadget *knob = pathchild;
    p->hideLine();
    p->dragknob = 0;
    p->flags |= prubbergroup::MOVED;
    const int d = p->dragline + kLineBefore - p->entries[static_cast<size_t>(k)].pos;
    p->entries[static_cast<size_t>(k)].size -= d;
    p->entries[static_cast<size_t>(k - 1)].size += d;
    p->SetSize(-1);
    p->redrawAfterSizing();
    borderUpFill(knob, 0, 0, kKnob, kKnob);
    return GR_SELECTED;
}

void rubbergroup::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    prubbergroup *p = rubbergroup_private;
    if (p->menuOpen())
        p->menuGadget()->GActionPress(x, y, xroot, yroot, state, button, type);
}

void rubbergroup::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    prubbergroup *p = rubbergroup_private;
    if (p->menuOpen())
        p->menuGadget()->GActionRelease(x, y, xroot, yroot, state, button, type);
}

/* ---- lock and block ---- */

// The members keep their own state: a locked splitter cannot be dragged,
// but what it holds still works.  A drag under way ends without effect.
void rubbergroup::Lock()
{
    rubbergroup_private->cancelDrag();
    for (rubberentry &e : rubbergroup_private->entries)
        if (e.knob)
            e.knob->Lock();
    gadget::Lock();
}

void rubbergroup::Unlock()
{
    for (rubberentry &e : rubbergroup_private->entries)
        if (e.knob)
            e.knob->Unlock();
    gadget::Unlock();
}

void rubbergroup::Block(int n)
{
    for (rubberentry &e : rubbergroup_private->entries) {
        e.member->Block(n);
        if (e.knob)
            e.knob->Block(n);
    }
    gadget::Block(n);
}

void rubbergroup::Unblock(int n)
{
    for (rubberentry &e : rubbergroup_private->entries) {
        e.member->Unblock(n);
        if (e.knob)
            e.knob->Unblock(n);
    }
    gadget::Unblock(n);
}
