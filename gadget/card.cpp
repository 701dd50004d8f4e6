/* card: tabbed pages.  The tabs and the page frame are drawn through Ddraw,
 * the tab labels are gfx_text objects; the pages are groups joined into
 * one shadow ring (group.cpp), created in the card's window below the tabs.
 * Clicks and keys arrive from the dispatcher (gadget_events.cpp). */
#include <ketrel/card.h>

#include "core/bounds_internal.h"
#include "gadget/group_p.h"
#include "gadget/holder_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>
#include <ketrel/group.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

// Room around a label inside its tab.
constexpr int kTabPadding = 10;
// The selected tab stands this much higher than the others.
constexpr int kRaise = 2;
// Gap between the tabs and the page.
constexpr int kPageGap = 4;

}  // namespace

struct cardtab {
    group *page = nullptr;
    gfx_text label;
    int x1 = 0, y1 = 0, y2 = 0, x2 = 0;     // left, top, bottom, right; set at each drawing

    cardtab() { label.Adjust(ALIGN_CENTRED); }

    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

class pcard final : public kt_internal::gadgetHolder {
public:
    explicit pcard(card *o) : owner(o), focus(0) {}
    ~pcard() { forgetPages(); }
    pcard(const pcard &) = delete;
    pcard &operator=(const pcard &) = delete;

    card *owner;
    unsigned focus : 1;             // the card has the keyboard focus and shows the mark
    int count = 0;
    int capacity = 0;
    int selected = 0;               // the page shown
    int cursor = 0;                 // the tab with the focus mark
    // Each tab on the heap: its label is a registered object, which the
    // registry tracks by address, so growing the table must not move it.
    std::vector<std::unique_ptr<cardtab>> tabs;
    int left = 0, right = 0, bottom = 0;
    int tabheight = 0;

    group *first() const { return count ? tabs[0]->page : nullptr; }
    cardtab &tab(int i) { return *tabs[static_cast<size_t>(i)]; }

    // Clamped while still wide, so that a huge resource value selects the
    // last page instead of wrapping.
    int clampIndex(long n) const
    {
        if (n >= count)
            n = count - 1;
        return n < 0 ? 0 : static_cast<int>(n);
    }

    void append(const char *label, group *page);
    void forgetPages();
    void gadgetGone(gadget *g) override;
    void readSelectedResource();
    void showSelected();

    void layoutTabs();
    void drawTab(int i, int x, int y, int w, int h);
    void mark(int i, bool on);
    void moveCursor(int i);
    int select();
    int tabAt(int x, int y) const;
};

/* ---- pages ---- */

void pcard::append(const char *label, group *page)
{
    if (!page)
        return;
    if (count == capacity) {
        try {
            tabs.reserve(static_cast<size_t>(capacity) + 10);
        } catch (const std::bad_alloc &) {
            warn_printf("Can't add card page\n", owner);
            return;
        }
        capacity += 10;
    }
    std::unique_ptr<cardtab> t(new (std::nothrow) cardtab);
    if (!t) {
        warn_printf("Can't add card page\n", owner);
        return;
    }
    t->page = page;
    t->label.Text(label);
    t->label.ParentClass(owner);
    page->ParentClass(owner);
    if (count)
        first()->AddShadow(page);
    tabs.push_back(std::move(t));
    kt_internal::holdGadget(page, this);
    count++;
    owner->limits_valid = 0;
}

// The ring is dissolved as well: pages that are added again must not find
// their old links, or the new ring would never lead back to its first page.
void pcard::forgetPages()
{
    for (auto &t : tabs) {
        kt_internal::releaseGadget(t->page, this);
        pgroup::of(t->page)->unlinkFromRing();
    }
    tabs.clear();
    tabs.shrink_to_fit();
    count = 0;
    capacity = 0;
}

// A page destroyed before the card loses its tab; it has left the ring
// already.  Pages usually go last first.
void pcard::gadgetGone(gadget *g)
{
    for (int i = count; i-- > 0;) {
        if (tab(i).page != g)
            continue;
        tabs.erase(tabs.begin() + i);
        count--;
        if (selected > i || selected >= count)
            selected = selected > 0 ? selected - 1 : 0;
        if (cursor > i || cursor >= count)
            cursor = cursor > 0 ? cursor - 1 : 0;
        owner->limits_valid = 0;
        return;
    }
}

void pcard::readSelectedResource()
{
    const char *value = owner->GetResource("selected");
    if (!value)
        return;
    selected = cursor = clampIndex(kt_internal::boundedInt(value));
    if (owner->win)
        owner->GExpose(nullptr);
}

void pcard::showSelected()
{
    if (count)
        tab(selected).page->Show();
}

/* ---- drawing ---- */

void pcard::layoutTabs()
{
    int x = 0;
    for (auto &t : tabs) {
        t->x1 = x;
        t->y1 = kRaise;
        t->y2 = tabheight;
        t->x2 = x + t->label.width(owner) + kTabPadding;
        x = t->x2;
    }
}

void pcard::drawTab(int i, int x, int y, int w, int h)
{
    cardtab &t = tab(i);
    owner->borderUpFill(owner, x, y, w + 1, h);
    if (owner->locked) {
        t.label.draw_locked(owner, x, y, w, h);
        owner->borderlocked(owner, x, y, w + 1, h, 0);
    } else {
        t.label.draw_normal(owner, x, y, w, h);
    }
}

void pcard::mark(int i, bool on)
{
    if (i < 0 || i >= count || !owner->win)
        return;
    const int R = owner->RealSize();
    cardtab &t = tab(i);
    const int x = t.x1 + R + 1, y = t.y1 + R + 1;
    const int w = t.x2 - t.x1 - 2 * R - 2, h = t.y2 - t.y1 - 2 * R - 2;
    owner->KeyBorder();
    if (on)
        owner->bordermark(owner, x, y, w, h);
    else
        owner->borderunmark(owner, x, y, w, h);
    owner->NoKeyBorder();
}

void pcard::moveCursor(int i)
{
    if (focus)
        mark(cursor, false);
    cursor = i;
    if (focus)
        mark(cursor, true);
}

// The cursor tab becomes the selected one and its page is shown.
int pcard::select()
{
    if (!count)
        return 0;
    mark(cursor, false);
    selected = cursor;
    showSelected();
    owner->GExpose(nullptr);
    return GR_SELECTED | GR_NOTIFY;
}

int pcard::tabAt(int x, int y) const
{
    for (int i = 0; i < count; i++)
        if (tabs[static_cast<size_t>(i)]->contains(x, y))
            return i;
    return -1;
}

/* ---- card ---- */

card::card() : Ddraw(this), card_private(new (std::nothrow) pcard(this))
{
    if (!card_private)
        outOfMemory("card");
    Name("card");
    BorderSize(2);
    NoKeyBorder();
    StripesMark();
}

card::~card()
{
    if (win)
        Free();
    delete card_private;
}

void card::Add(const char *label, group *page) { card_private->append(label, page); }

void card::Add(const char *label, group &page) { card_private->append(label, &page); }

void card::Selected(int n)
{
    pcard *p = card_private;
    p->selected = p->cursor = p->clampIndex(n);
    if (!win)
        return;
    GExpose(nullptr);
    p->showSelected();
}

int card::Selected() { return card_private->selected; }

void card::GSetLimits()
{
    pcard *p = card_private;
    const int R = RealSize();
    int minw = 0, maxw = 0, minh = 0, maxh = 0;
    if (group *page = p->first()) {
        page->GSetLimits();
        minw = page->minwidth;
        maxw = page->maxwidth;
        minh = page->minheight;
        maxh = page->maxheight;
    }
    int tabs = 0, labelheight = 0;
    for (auto &t : p->tabs) {
        tabs += t->label.width(this) + kTabPadding + R;
        labelheight = std::max(labelheight, t->label.height(this));
    }
    p->tabheight = labelheight + kTabPadding + R;
    minw = std::max(minw, tabs);
    p->left = p->right = p->bottom = 2 * R + 4;

    const int extraH = kPageGap + p->bottom + p->tabheight;
    const int extraW = p->left + p->right;
    minheight = minh + extraH;
    if (!kt_internal::unlimited(maxh))
        maxh += extraH;
    minwidth = minw + extraW;
    if (!kt_internal::unlimited(maxw))
        maxw += extraW;
    maxwidth = std::max(maxw, minwidth);
    maxheight = std::max(maxh, minheight);
    limits_valid = 1;
}

int card::Create()
{
    if (win)
        return 1;
    pcard *p = card_private;
    gadget::Background(col_background());
    p->selected = p->cursor = p->clampIndex(p->selected);
    p->readSelectedResource();
    // Also without the resource: a page chosen before creation must be
    // the one mapped.
    p->showSelected();
    if (!gadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    group *page = p->first();
    if (!page)
        return 1;
    if (!limits_valid)
        GSetLimits();
    const int w = width - p->left - p->right;
    const int h = height - p->tabheight - p->bottom - kPageGap;
    // A zero-sized group ends the program; a card squeezed below its
    // minimum keeps a sliver of page instead.
    page->Create(win, p->left, p->tabheight + kPageGap, std::max(1, w), std::max(1, h));
    return 1;
}

void card::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    pcard *p = card_private;
    gadget::Resize(w, h);
    if (group *page = p->first())
        page->Resize(std::max(1, w - p->left - p->right), std::max(1, h - p->tabheight - p->bottom - kPageGap));
}

void card::Free()
{
    pcard *p = card_private;
    if (group *page = p->first())
        page->Free();
    gadget::Free();
    p->forgetPages();
    p->focus = 0;
}

void card::GExpose(XEvent *)
{
    pcard *p = card_private;
    if (!win)
        return;
    const int R = RealSize(), T = p->tabheight;
    p->layoutTabs();
    const int tabsWidth = p->count ? p->tab(p->count - 1).x2 : 0;

    Display *d = display();
    XSetForeground(d, gc, col_background());
    XFillRectangle(d, win, gc, 0, 0, static_cast<unsigned>(tabsWidth + 1), kRaise);

    for (int i = p->count - 1; i >= 0; i--) {
        cardtab &t = p->tab(i);
        p->drawTab(i, t.x1, kRaise, t.x2 - t.x1, T - kRaise);
    }
    if (p->count) {
        cardtab &s = p->tab(p->selected);
        p->drawTab(p->selected, s.x1, 0, s.x2 - s.x1, T);
    }
    borderUp(this, 0, T - R, width, height - T + R);
    if (p->count) {
        cardtab &s = p->tab(p->selected);
        const int openWidth = s.x2 - s.x1 + 1 - 2 * R;
        if (openWidth > 0 && R > 0) {
            XSetForeground(d, gc, col_background());
            XFillRectangle(d, win, gc, s.x1 + R, T - R, static_cast<unsigned>(openWidth),
                           static_cast<unsigned>(R));
        }
    }
    if (p->focus)
        p->mark(p->cursor, true);
}

/* ---- events ---- */

int card::GActivate(XEvent *ev, int type)
{
    pcard *p = card_private;
    if (!ev)
        return 0;
    if (type == GT_MOUSE && ev->type == ButtonPress) {
        ActivateKey();
        int i = p->tabAt(ev->xbutton.x, ev->xbutton.y);
        if (i < 0)
            return 0;
        p->moveCursor(i);
        return GR_ACCEPTED;
    }
    if (type != GT_KEY || ev->type != KeyPress)
        return 0;
    int handled = DefaultKeyHandler(ev);
    if (handled == DK_RETURN)
        return GR_ACCEPTED;
    if (handled != DK_UNUSED)
        return 0;
    char text[8];
    KeySym key = NoSymbol;
    XLookupString(&ev->xkey, text, sizeof text, &key, nullptr);
    if (key == XK_Left && p->cursor > 0)
        p->moveCursor(p->cursor - 1);
    else if (key == XK_Right && p->cursor < p->count - 1)
        p->moveCursor(p->cursor + 1);
    return 0;
}

int card::GSelected(XEvent *ev, int type, int)
{
    pcard *p = card_private;
    if (type == GT_KEY)
        return p->select();
    if (type != GT_MOUSE || !ev || ev->type != ButtonRelease || p->cursor >= p->count)
        return 0;
    if (!p->tab(p->cursor).contains(ev->xbutton.x, ev->xbutton.y))
        return 0;
    return p->select();
}

void card::GActionPress(int, int, int, int, unsigned, int, int type)
{
    pcard *p = card_private;
    if (type != GT_FOCUS)
        return;
    p->focus = 1;
    p->mark(p->cursor, true);
}

void card::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    pcard *p = card_private;
    if (type != GT_FOCUS)
        return;
    p->mark(p->cursor, false);
    p->focus = 0;
}

/* ---- lock and block ---- */

// The pages keep their own state: a locked card still lets its pages'
// controls work.
void card::Lock() { gadget::Lock(); }

void card::Unlock() { gadget::Unlock(); }

void card::Block(int n)
{
    gadget::Block(n);
    if (group *page = card_private->first())
        page->Block(n);
}

void card::Unblock(int n)
{
    if (group *page = card_private->first())
        page->Unblock(n);
    gadget::Unblock(n);
}
