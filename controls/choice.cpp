/* The chooser: a raised field showing the current item, drawn through
 * Ddraw, and a popup menu of all items that it owns and opens over itself.
 * The menu's events are routed to the chooser, which hands them back to the
 * menu while it is open and takes the chosen identifier (item index + 1)
 * when it closes. */
#include <ketrel/choice.h>

#include "core/bounds_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>
#include "hilight_p.h"
#include <ketrel/popup.h>
#include <ketrel/win_list.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

class pchoice {
public:
    explicit pchoice(choice *o) : owner(o) {}

    choice *owner;
    popup menu;
    int count = 0;
    char **items = nullptr;     // the caller's
    int selected = 0;
    bool keyopened = false;     // the menu was opened by the key being handled

    // Room at the right for the bevelled box.
    static constexpr int kBoxRoom = 30;

    const char *cuttxts(int n) const;
    void buildMenu();
    void draw(int hover);
    void drawBox();
    void openMenu();
    int clamp(int n) const { return count > 0 ? std::clamp(n, 0, count - 1) : 0; }
};

namespace {

// The sub-menu an item belongs to: the text between ">" and the first "/",
// or null for a plain item.
const char *subMenuSlash(const char *item) { return item[0] == '>' ? std::strchr(item, '/') : nullptr; }

}  // namespace

const char *pchoice::cuttxts(int n) const
{
    // Nothing to show before the first item list, or for an empty one.
    if (!items || n < 0 || n >= count)
        return "";
    const char *item = items[n];
    const char *slash = subMenuSlash(item);
    return slash ? slash + 1 : item;
}

void pchoice::buildMenu()
{
    menu.Clear();
    bool subopen = false;
    std::string subname;
    for (int n = 0; n < count; n++) {
        const char *item = items[n];
        const char *slash = subMenuSlash(item);
        if (slash) {
            std::string name(item + 1, slash);
            if (!subopen) {
                menu.AddRuler();
                menu.AddSub(name.c_str());
            } else if (name != subname) {
                menu.EndSub();
                menu.AddSub(name.c_str());
            }
            subopen = true;
            subname = name;
            menu.Add(slash + 1, nullptr, n + 1);
            continue;
        }
        if (subopen) {
            menu.EndSub();
            // A plain item that looks like a sub-menu item keeps its
            // distance from the sub-menu heads above it.
            if (item[0] == '>')
                menu.AddRuler();
            subopen = false;
        }
        menu.Add(item, nullptr, n + 1);
    }
}

void pchoice::drawBox()
{
    choice *c = owner;
    Display *d = c->display();
    Window w = c->gg_win();
    GC gc = c->gg_gc();
    int W = c->gg_width(), H = c->gg_height();
    int mid = (H - 14) / 2;
    for (int i = 0; i < 2; i++) {
        int left = W - 25 + i, right = W - 10 - i, top = mid + 4 + i, bottom = mid + 10 - i;
        XSetForeground(d, gc, i == 0 ? c->col_shine() : c->col_shine2());
        XDrawLine(d, w, gc, left, top, right, top);
        XDrawLine(d, w, gc, left, top, left, bottom);
        XSetForeground(d, gc, i == 0 ? c->col_shadow() : c->col_shadow2());
        XDrawLine(d, w, gc, left, bottom, right, bottom);
        XDrawLine(d, w, gc, right, top, right, bottom);
    }
}

void pchoice::draw(int hover)
{
    choice *c = owner;
    int W = c->gg_width(), H = c->gg_height();
    if (hover)
        c->borderUpShineFill(c, 0, 0, W, H);
    else
        c->borderUpFill(c, 0, 0, W, H);
    gfx_text shown;
    shown.NoUnderlineText(cuttxts(selected));
    shown.Adjust(ALIGN_CENTRED);
    shown.draw_normal(c, 0, 0, W - kBoxRoom, H);
    drawBox();
    if (c->gg_locked()) {
        shown.draw_locked(c, 0, 0, W - kBoxRoom, H);
        c->borderlocked(c, 0, 0, W, H, 0);
    }
    if (c->gg_active() & GA_FOCUS)
        c->bordermark(c, 0, 0, W, H);
    else
        c->borderunmark(c, 0, 0, W, H);
}

// The current item opens over the field, the list at least as wide as the
// text area.
void pchoice::openMenu()
{
    int x, y;
    GetPositionOnRoot(owner->display(), owner->gg_win(), x, y);
    menu.OpenAt(x + 4, y, selected, owner->gg_width() - kBoxRoom);
}

choice::choice() : Ddraw(this), choice_private(new (std::nothrow) pchoice(this))
{
    if (!choice_private)
        outOfMemory("choice");
    Name("choice");
    choice_private->menu.ParentClass(this);
    SetKeyHandler(KH_SELECT);
}

choice::~choice()
{
    if (gg_win())
        Free();
    delete choice_private;
}

void choice::Items(char **items)
{
    pchoice *p = choice_private;
    p->items = items;
    p->count = 0;
    while (items && items[p->count])
        p->count++;
    p->buildMenu();
    p->selected = 0;
    if (gg_win())
        p->draw(0);
}

void choice::Selected(int n)
{
    choice_private->selected = choice_private->clamp(n);
    if (gg_win())
        choice_private->draw(0);
}

int choice::Selected() { return choice_private->selected; }

void choice::GSetLimits()
{
    pchoice *p = choice_private;
    XFontStruct *font = gg_font();
    minwidth = minheight = 0;
    if (p->count == 0) {
        minwidth = std::max(0, textlength(this, "MOMOMOMO", font) + 14);
        minheight = textheight(this, " ", font) + 10;
    }
    for (int n = 0; n < p->count; n++) {
        minwidth = std::max(minwidth, textlength(this, p->cuttxts(n), font) + 14);
        minheight = std::max(minheight, textheight(this, p->cuttxts(n), font) + 10);
    }
    minwidth += pchoice::kBoxRoom;
    maxheight = minheight;
    gadget::GSetLimits();
}

int choice::Create()
{
    if (win)
        return 1;
    pchoice *p = choice_private;
    Background(col_background());
    BorderSize(2);
    KeyBorder();
    if (const char *preset = GetResource("selected")) {
        int n = kt_internal::boundedInt(preset);
        if (n >= 0 && n < p->count)
            p->selected = n;
    }
    if (!gadget::Create())
        return 0;
    Mode(kt_internal::withHilight(GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1, kt_internal::hilightWanted(this)));
    p->menu.SendEventTo(this);
    p->menu.CopyFont(this);
    // The menu keeps its windows (and items) over Free, so a chooser created
    // again finds it made already.
    return p->menu.Create();
}

// The menu's windows stay: freeing the menu would delete its items.  A
// menu open when the chooser's window goes closes with it, letting go of
// the pointer: nothing would answer it any more.  The window goes first,
// so that the keys the menu gives back find nothing to draw on.
void choice::Free()
{
    gadget::Free();
    choice_private->menu.Close();
}

void choice::GExpose(XEvent *ev)
{
    if (pathchild)
        pathchild->GExpose(ev);
    else
        choice_private->draw(0);
}

int choice::GActivate(XEvent *ev, int type)
{
    pchoice *p = choice_private;
    p->keyopened = false;
    if (p->menu.PopupOpen())
        return (p->menu.GActivate(ev, type) & GR_ACCEPTED) ? GR_ACCEPTED : 0;
    if (type == GT_CROSSING) {
        p->draw(1);
        return GR_ACCEPTED;
    }
    if (type > GT_CROSSING) {
        if (type == GT_KEY && DefaultKeyHandler(ev) == DK_RETURN) {
            p->openMenu();
            p->keyopened = true;
            return GR_ACCEPTED;
        }
        return 0;
    }
    ActivateKey();
    if (p->count < 1)
        return 0;
    p->openMenu();
    return GR_ACCEPTED;
}

int choice::GSelected(XEvent *ev, int type, int inside)
{
    pchoice *p = choice_private;
    // The menu closes at any key it is asked to select with; the Return
    // that has just opened it is not meant for it.
    if (type == GT_KEY && p->keyopened) {
        p->keyopened = false;
        return 0;
    }
    if (p->menu.PopupOpen() && p->menu.GSelected(ev, type, inside)) {
        int id = p->menu.PID();
        if (id < 1)
            return 0;
        p->selected = p->clamp(id - 1);
        if (gg_win())
            p->draw(0);
        return GR_SELECTED | GR_NOTIFY;
    }
    if (type == GT_CROSSING)
        p->draw(0);
    return 0;
}

void choice::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    pchoice *p = choice_private;
    if (p->menu.PopupOpen())
        p->menu.GActionPress(x, y, xroot, yroot, state, button, type);
    else if (type & GT_FOCUS)
        bordermark(this, 0, 0, gg_width(), gg_height());
}

void choice::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    pchoice *p = choice_private;
    if (p->menu.PopupOpen())
        p->menu.GActionRelease(x, y, xroot, yroot, state, button, type);
    else if (type & GT_FOCUS)
        borderunmark(this, 0, 0, gg_width(), gg_height());
}

int choice::GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button)
{
    pchoice *p = choice_private;
    return p->menu.PopupOpen() ? (p->menu.GMouseMove(x, y, xroot, yroot, state, button) & GR_SELECTED) : 0;
}
