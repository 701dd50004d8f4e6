/* popup: the pop-up menu gadget.  Its two override-redirect windows (the
 * list and the open sub-menu), the layout computed at every opening, the
 * clipping and scrolling of lists taller than the screen, the per-line
 * drawing through Ddraw, and the interaction while open: a pointer grab,
 * hit tests on presses, motion and releases, and the keys.  Events arrive
 * from the dispatcher (gadget_events.cpp), also for the context menus of
 * gadgets it opens with button 3; the items are in popup_items.cpp, the
 * menu as the gadgets reach it in context_popup.cpp and splitter_menu.cpp. */
#include "menu/popup_p.h"

#include "core/Xwindows_internal.h"
#include "core/dlist_internal.h"
#include "core/object_internal.h"
#include "gadget/contextmenu_internal.h"
#include "gadget/gfx_look_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>
#include <ketrel/key.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/win_list.h>

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <algorithm>
#include <new>

using kt_internal::itemAt;

namespace {

// Pixels left free between a cut-off list and the bottom of the screen; fitVertically subtracts it
// both when it decides whether a list must move up and when it sizes the visible part.
constexpr int kEdgeGap = 10;            // kept free below a list that is cut off
// Presses, releases and motion with a button held. Open adds plain pointer motion to the grab
// unless defaults.nopopupmove is set, so that the highlight can follow a pointer with no button
// down.
constexpr long kGrabMask = ButtonPressMask | ButtonReleaseMask | ButtonMotionMask;

// The root position of a pointer or key event.
bool rootPosition(XEvent *ev, int &x, int &y)
{
    // Answers false for a null event and for any type without root coordinates, leaving x and y
    // untouched; callers then ignore the event.
    if (!ev)
        return false;
    switch (ev->type) {
    case ButtonPress:
    case ButtonRelease:
        x = ev->xbutton.x_root;
        y = ev->xbutton.y_root;
        return true;
    case MotionNotify:
        x = ev->xmotion.x_root;
        y = ev->xmotion.y_root;
        return true;
    case EnterNotify:
    case LeaveNotify:
        x = ev->xcrossing.x_root;
        y = ev->xcrossing.y_root;
        return true;
    case KeyPress:
    case KeyRelease:
        x = ev->xkey.x_root;
        y = ev->xkey.y_root;
        return true;
    default:
        return false;
    }
}

// Unlike rootPosition, key events do not count here, so GSelected never compares a key's position
// with the position where the menu opened.
bool isPointerEvent(XEvent *ev)
{
    return ev && (ev->type == ButtonPress || ev->type == ButtonRelease || ev->type == MotionNotify ||
                  ev->type == EnterNotify || ev->type == LeaveNotify);
}

// The position (from 1) of the line holding list coordinate y, 0 none.
int lineAt(dlist &list, int y)
{
    // Positions count from 1, matching itemAt and the selected/subselected fields, where 0 means
    // no line. Both bounds are inclusive, so a boundary belongs to the upper line: with lines at y
    // 2 and 22 of height 20, y 22 gives 1.
    int pos = 1;
    for (node *n = list.head; n->next; n = n->next, pos++) {
        zeilen *z = static_cast<zeilen *>(n);
        if (y >= z->y && y <= z->y + z->lineheight)
            return pos;
    }
    return 0;
}

int tallestLine(dlist &list)
{
    // Used as the "one line" height for fitVertically (plus 4); an empty list gives 0.
    int tallest = 0;
    for (node *n = list.head; n->next; n = n->next)
        tallest = std::max(tallest, static_cast<zeilen *>(n)->lineheight);
    return tallest;
}

void drawHLine(gadget *g, unsigned long pixel, int x1, int x2, int y)
{
    XSetForeground(g->display(), g->gg_gc(), pixel);
    XDrawLine(g->display(), g->gg_win(), g->gg_gc(), x1, y, x2, y);
}

void fillBox(gadget *g, unsigned long pixel, int x, int y, int w, int h)
{
    // A zero or negative width or height draws nothing rather than reaching XFillRectangle, which
    // takes unsigned sizes.
    if (w <= 0 || h <= 0)
        return;
    XSetForeground(g->display(), g->gg_gc(), pixel);
    XFillRectangle(g->display(), g->gg_win(), g->gg_gc(), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
}

int underlinePosition(XFontStruct *font)
{
    unsigned long value;
    // Takes the font's XA_UNDERLINE_POSITION property, with 3 pixels as the fallback when there is
    // no font or no such property.
    if (font && XGetFontProperty(font, XA_UNDERLINE_POSITION, &value))
        return static_cast<int>(value);
    return 3;
}

// Which of a gfx_object's three draw calls drawIn uses for a line.
enum class Look { Normal, Selected, Locked };

// With the light look on, lines are drawn with a border of 1; the menu's
// own border stays as it was.
class LineBorder {
public:
    // saved keeps what BorderSize(1) answers, or -1 when the light look is off; the destructor
    // passes a kept value back to BorderSize, so the menu's own border returns when drawing of the
    // line ends, on every return path.
    explicit LineBorder(Ddraw *d) : d(d), saved(defaults.popuplight ? d->BorderSize(1) : -1) {}
    ~LineBorder()
    {
        if (saved >= 0)
            d->BorderSize(saved);
    }
    LineBorder(const LineBorder &) = delete;
    LineBorder &operator=(const LineBorder &) = delete;

private:
    Ddraw *d;
    int saved;
};

void drawIn(gfx_object *o, Look look, gadget *g, int x, int y, int w, int h)
{
    switch (look) {
    case Look::Normal:
        o->draw_normal(g, x, y, w, h);
        break;
    case Look::Selected:
        o->draw_selected(g, x, y, w, h);
        break;
    case Look::Locked:
        o->draw_locked(g, x, y, w, h);
        break;
    }
}

}  // namespace

bool kt_internal::fitVertically(int screenheight, int &top, int height, int oneline, int &visible)
{
    visible = height;
    if (screenheight >= top + height)
        return false;
    // Less than one line would be left: the list moves up instead.
    if (screenheight - top - kEdgeGap < oneline)
        top = std::max(0, screenheight - kEdgeGap - height);
    // Example for the move: top 750 leaves 8 pixels, under 24, so top becomes 768-10-200 = 558;
    // 558+200 fits, so the answer is false with visible 200. top never goes below 0, so a list
    // taller than the screen is still clipped.
    if (screenheight >= top + height)
        return false;
    visible = std::max(1, screenheight - top - kEdgeGap);
    return true;
}

/* ---- construction and creation ---- */

ppopup::ppopup(popup *o) : owner(o) {}

ppopup::~ppopup() = default;

// The private part is made with nothrow new, and outOfMemory is called when it fails. The sub
// gadget's parent is the sub-window, while both windows have the popup as their parent.
popup::popup() : Ddraw(this), popup_private(new (std::nothrow) ppopup(this))
{
    if (!popup_private)
        outOfMemory("popup");
    ppopup *p = popup_private;
    Name("popup");
    p->mainwindow.Name("popupwindow");
    p->mainwindow.ParentClass(this);
    p->subwindow.Name("popupsubwindow");
    p->subwindow.ParentClass(this);
    p->subgadget.Name("popupsubgadget");
    p->subgadget.ParentClass(&p->subwindow);
}

popup::~popup()
{
    // Close first, so that the grab and the focus are given back before the windows go; Free only
    // runs when the gadget was created.
    Close();
    if (gg_win())
        Free();
    Clear();
    delete popup_private;
}

char *popup::Class()
{
    static char name[] = "popup";
    return name;
}

namespace {

int makeMenuWindow(Xwindows &w, int width, int height)
{
    // An existing X window is reused; only the attributes are set again. Override-redirect keeps
    // the window manager from placing or decorating the menu, and save-under lets the server
    // restore what the menu covered.
    if (!w.window() && !w.Create(0, 0, width, height))
        return 0;
    w.Background(w.col_background());
    w.OverrideRedirect();
    w.SaveUnder();
    w.BorderWidth(0);
    return 1;
}

}  // namespace

int popup::Create()
{
    ppopup *p = popup_private;
    // A second Create succeeds without doing anything. The 100x40 and 10x10 sizes are
    // placeholders, since Open and openSub resize both windows to their layout each time.
    if (gg_win())
        return 1;
    if (!display())
        return 0;
    p->keys = GetKeyclass(ParentClass());
    if (!makeMenuWindow(p->mainwindow, 100, 40) || !makeMenuWindow(p->subwindow, 10, 10))
        return 0;

    Dimensions(p->mainwindow.window(), 0, 0, 10, 10);
    Background(col_background());
    BorderSize(2);
    gadget &sub = p->subgadget;
    sub.Dimensions(p->subwindow.window(), 0, 0, 10, 10);
    sub.Background(col_background());
    sub.CopyFont(this);
    // Events of the sub gadget are sent to the popup, so the sub-menu is handled by the same
    // GActivate, GMouseMove and GSelected as the main list.
    sub.SendEventTo(this);

    // The base gadget is created only after both windows exist, because Dimensions above binds it
    // to the main window.
    if (!gadget::Create())
        return 0;
    Mode(ppopup::kClosedMode);
    SetEvents(PointerMotionMask);
    MCursor(XC_arrow);
    // Shortcuts are bound once the key class of the parent is known; the result is that of
    // creating the sub gadget.
    p->bindShortcuts(p->items);
    return sub.Create();
}

void popup::Free()
{
    ppopup *p = popup_private;
    // Tears down in the reverse order of Create: the open state first, then the gadgets, then
    // their windows; the key class is dropped last.
    Close();
    p->subgadget.Free();
    gadget::Free();
    p->subwindow.Destroy();
    p->mainwindow.Destroy();
    Clear();
    p->keys = nullptr;
}

/* ---- the protocol that a menu ignores: it sizes itself when it opens ---- */

void popup::GActionPress(int, int, int, int, unsigned, int, int) {}
void popup::GActionRelease(int, int, int, int, unsigned, int, int) {}
void popup::GSetLimits() {}
void popup::Resize(int, int) {}
void popup::Lock() { gadget::Lock(); }
void popup::Unlock() { gadget::Unlock(); }

void popup::Block(int n)
{
    // The sub gadget is blocked with the popup and unblocked before it, so the two stay in step.
    gadget::Block(n);
    popup_private->subgadget.Block(n);
}

void popup::Unblock(int n)
{
    popup_private->subgadget.Unblock(n);
    gadget::Unblock(n);
}

/* ---- layout ---- */

gfx_object *ppopup::graphicOf(zeilen *z)
{
    // An item's own graphic comes first; otherwise the name in its "graphic" resource is looked
    // up, and an object that is not a gfx_object counts as none.
    if (z->graphic)
        return z->graphic;
    const char *name = z->text.GetResource("graphic");
    return name ? dynamic_cast<gfx_object *>(FindObject(name)) : nullptr;
}

// Lays out one list (top level or sub-menu) and returns its height.
int ppopup::layout(dlist &list, int &listwidth)
{
    gadget *g = owner;
    // y starts at 2 and the result adds 2 more, leaving room for the frame. Two text lines of
    // height 14 get lineheight 20 each, y 2 and 22, and the list is 44 high.
    int y = 2, widest = 0;
    for (node *n = list.head; n->next; n = n->next) {
        zeilen *z = static_cast<zeilen *>(n);
        if (z->isSeparator()) {
            z->width = 1;
            z->contentheight = -4;
        } else {
            z->width = z->text.width(g);
            z->contentheight = z->text.height(g);
            if (z->shown) {
                // A shown shortcut widens the line by its own width plus a 30-pixel gap, and the
                // line is as tall as the taller of text and shortcut.
                z->width += z->scut.width(g) + 30;
                z->contentheight = std::max(z->contentheight, z->scut.height(g));
            }
        }
        z->lineheight = z->contentheight + 6;
        if (gfx_object *graphic = graphicOf(z)) {
            int w = graphic->width(g);
            // A graphic that answers width -1 gets a square column of content height plus 2. With
            // defaults.popupline, lines without a graphic reserve the same column, so texts line
            // up.
            z->width += w == -1 ? z->contentheight + 2 : w;
        } else if (defaults.popupline) {
            z->width += z->contentheight + 2;
        }
        // A sub-menu head gets room for the arrow drawLine puts at the right edge.
        if (z->isHead())
            z->width += z->contentheight + 20;
        z->y = y;
        y += z->lineheight;
        widest = std::max(widest, z->width);
    }
    // widest is the widest line; four border sizes and 3 pixels are added for the frame and the
    // highlight's inset.
    listwidth = widest + 4 * owner->RealSize() + 3;
    return y + 2;
}

/* ---- drawing ---- */

void ppopup::drawLine(gadget *g, zeilen *z, bool highlighted)
{
    popup *o = owner;
    if (!g->gg_win() || !z)
        return;
    int W = g->gg_width();
    int b = o->RealSize();
    LineBorder light(o);
    int r = o->RealSize();
    gfx_object *graphic = graphicOf(z);
    int ch = z->contentheight, y = z->y, lh = z->lineheight;
    // c is the width of the graphic column, which headlines do not use; tx and tw are the text's
    // left edge and width inside the borders and that column.
    int c = z->isHeadline() ? 0 : (graphic || defaults.popupline) ? ch + 2 : 0;
    int tx = r + c + b + 1, tw = W - 2 * (b + 1 + r) - c;
    bool selectable = z->selectable();

    Look look;
    // An unhighlighted separator is only the two rules, shadow above and shine below; a
    // highlighted one falls through to the background fill.
    if (!highlighted && z->isSeparator()) {
        drawHLine(g, o->col_shadow2(), b, W - b, y);
        drawHLine(g, o->col_shine2(), r, W - r, y + 1);
        return;
    }
    if (highlighted && selectable) {
        o->borderDownFill(g, b, y, W - 2 * b, lh);
        // With the light look, a selected line keeps the normal drawing on the sunken fill;
        // otherwise the objects draw their selected look.
        look = defaults.popuplight ? Look::Normal : Look::Selected;
    } else {
        // Also under a highlighted locked line: an older highlight must go.
        fillBox(g, o->col_background(), b, y, W - 2 * b, lh);
        // Highlighted but not selectable lines, and unhighlighted lines that are neither
        // selectable nor headlines, get the locked look.
        look = !highlighted && (selectable || z->isHeadline()) ? Look::Normal : Look::Locked;
    }
    drawIn(&z->text, look, g, tx, y, tw, lh);
    if (z->shown)
        drawIn(&z->scut, look, g, tx, y, tw, lh);
    if (z->isHead())
        drawIn(kt_internal::poparrow(), look, g, W - ch - b - r - 2, y + 3, ch - 2, ch - 2);
    if (z->isHeadline() && !highlighted) {
        // A headline is underlined with a shine and a shadow line placed at the font's underline
        // position below the content.
        int under = y + ch + underlinePosition(g->gg_font());
        drawHLine(g, o->col_shine2(), b + 1, W - b - 1, under);
        drawHLine(g, o->col_shadow2(), b + 1, W - b - 1, under + 1);
    }
    if (graphic) {
        int gx = b + 1 + r, gy = y + 3, gs = ch - 2;
        // The graphic is drawn as a square of content height minus 2, checked or not by the item,
        // greyed when the line is not selectable and not highlighted.
        kt_internal::drawInLook(graphic, g, z->isChecked(), !highlighted && !selectable, gx, gy, gs, gs);
    }
}

void ppopup::drawList(gadget *g, dlist &list, int highlighted)
{
    if (!g->gg_win())
        return;
    // The whole frame and every line are drawn; pos counts from 1 so it can be compared with the
    // highlighted position.
    owner->borderUp(g, 0, 0, g->gg_width(), g->gg_height());
    int pos = 1;
    for (node *n = list.head; n->next; n = n->next, pos++)
        drawLine(g, static_cast<zeilen *>(n), pos == highlighted);
}

zeilen *ppopup::selectedItem() { return itemAt(items, selected); }

zeilen *ppopup::selectedSubItem()
{
    zeilen *head = selectedItem();
    // Only while the sub-menu is open; otherwise no sub-item counts as chosen, even when
    // subselected still holds a value.
    return head && subOpen() ? itemAt(head->sub, subselected) : nullptr;
}

// Only the lines whose highlight changed are drawn again.
void ppopup::paintChanges()
{
    Display *d = owner->display();
    // Each changed list redraws its old and its new highlighted line; itemAt with position 0 is
    // passed to drawLine, which returns on null. Raising keeps the menu above windows mapped
    // meanwhile.
    if (selected != prevselected) {
        drawLine(owner, itemAt(items, prevselected), false);
        drawLine(owner, itemAt(items, selected), true);
        if (mainwindow.window())
            XRaiseWindow(d, mainwindow.window());
    }
    zeilen *head = selectedItem();
    if (subOpen() && head && subselected != prevsubselected) {
        drawLine(&subgadget, itemAt(head->sub, prevsubselected), false);
        drawLine(&subgadget, itemAt(head->sub, subselected), true);
        if (subwindow.window())
            XRaiseWindow(d, subwindow.window());
    }
    // The prev fields now match, so a following call with no change draws nothing.
    prevselected = selected;
    prevsubselected = subselected;
}

void ppopup::repaint()
{
    if (isOpen())
        owner->GExpose(nullptr);
}

void popup::GExpose(XEvent *ev)
{
    ppopup *p = popup_private;
    if (!gg_win())
        return;
    // An expose through the sub gadget redraws only the sub-menu; repaint passes null and so
    // redraws both lists.
    bool throughSub = ev && pathchild == &p->subgadget;
    if (!throughSub)
        p->drawList(this, p->items, p->selected);
    if (zeilen *head = p->subOpen() ? p->selectedItem() : nullptr)
        p->drawList(&p->subgadget, head->sub, p->subselected);
}

/* ---- the sub-menu ---- */

// The highlighted sub-item stays when the whole menu closes: PID() reads it.
void ppopup::closeSub()
{
    if (subOpen()) {
        XUnmapWindow(owner->display(), subwindow.window());
        flags &= ~SUBOPEN;
    }
}

// The sub-menu is laid out again at every opening, and its scroll starts at 0 even when the last
// opening was clipped.
void ppopup::openSub(zeilen *head)
{
    int w;
    int h = layout(head->sub, w);
    subwidth = w;
    subwindow.Resize(w, h);
    subgadget.gadget::Resize(w, h);
    subgadget.Move(0, 0);
    int b = owner->RealSize();
    // The sub-menu starts where the head's arrow column begins, overlapping the main list, with
    // its top level with the head's line as currently scrolled.
    subx = x + width - head->contentheight - 2 * b;
    suby = head->y + y - scroll;
    flags &= ~SUBCLIPPED;
    subscroll = 0;

    int dw, dh;
    DisplaySize(owner->display(), dw, dh);
    if (kt_internal::fitVertically(dh, suby, h, tallestLine(head->sub) + 4, subvisheight)) {
        flags |= SUBCLIPPED;
        subwindow.Resize(w, subvisheight);
    }
    // When it would pass the right screen edge it moves to the left of the main list, overlapping
    // by the same amount; if that is off the left edge too, it sits against the right edge.
    if (dw < subx + w) {
        subx = x + head->contentheight + 2 * b - w;
        if (subx < 0)
            subx = dw - w;
    }
    subwindow.Move(subx, suby);
    kt_internal::windowMapping(&subwindow);
    XMapRaised(owner->display(), subwindow.window());
    flags |= SUBOPEN;
}

void ppopup::updateSub()
{
    // Called whenever the main highlight moves: any sub-menu closes, its selection is reset, and a
    // new one opens only for a head.
    closeSub();
    subselected = prevsubselected = 0;
    zeilen *z = selectedItem();
    if (z && z->isHead())
        openSub(z);
}

/* ---- hit test ---- */

// 0 a locked item (the highlight stays), 1 a sub-menu head, 2 no item,
// 3 an item that can be chosen.
int ppopup::hitTest(int xroot, int yroot)
{
    // The old highlight is saved first so that paintChanges redraws only what this test changes.
    prevselected = selected;
    prevsubselected = subselected;
    if (subOpen()) {
        zeilen *head = selectedItem();
        if (!head)
            return 0;
        // A locked head's sub-menu takes no hits; the pointer is then tested against the main list
        // only.
        if (!(head->kind & zeilen::LOCKED)) {
            int sx = xroot - subx, sy = yroot - suby + subscroll;
            // The x test is exclusive at both edges and the y test uses the visible height, so the
            // part of a clipped list that is scrolled away cannot be hit.
            bool over = sx > 0 && sx < subwidth && yroot >= suby && yroot < suby + subvisheight;
            if (int pos = over ? lineAt(head->sub, sy) : 0) {
                if (itemAt(head->sub, pos)->kind & zeilen::LOCKED)
                    return 0;
                subselected = pos;
                return 3;
            }
            // Leaving the sub-menu clears its highlight but keeps it open, and the main list is
            // tried next.
            subselected = 0;
        }
    }
    int tx = xroot - x, ty = yroot - y + scroll;
    bool over = tx > 0 && tx < width && yroot >= y && yroot < y + visheight;
    int pos = over ? lineAt(items, ty) : 0;
    if (!pos) {
        // With a sub-menu open, the head stays highlighted when the pointer is over neither list.
        if (!subOpen())
            selected = 0;
        return 2;
    }
    zeilen *z = itemAt(items, pos);
    // A locked head still opens its sub-menu; any other locked line leaves the highlight where it
    // was.
    if ((z->kind & zeilen::LOCKED) && !z->isHead())
        return 0;
    int before = selected;
    selected = pos;
    if (selected != before)
        updateSub();
    return z->isHead() ? 1 : 3;
}

/* ---- opening and closing ---- */

int popup::Open(int minwidth)
{
    ppopup *p = popup_private;
    Display *d = display();
    if (!gg_win() || !d)
        return GrabNotViewable;
    // Any earlier opening is ended first, so Open can be called on an open menu.
    Close();

    int listwidth;
    int listheight = p->layout(p->items, listwidth);
    // The list is never narrower than minwidth, the width a caller such as a menu bar asks for.
    p->width = std::max(listwidth, minwidth);
    p->mainwindow.Resize(p->width, listheight);
    gadget::Resize(p->width, listheight);
    Move(0, 0);
    p->flags &= ~(ppopup::CLIPPED | ppopup::SCROLLDOWN | ppopup::SCROLLUP);
    p->scroll = 0;

    int dw, dh;
    DisplaySize(d, dw, dh);
    if (kt_internal::fitVertically(dh, p->y, listheight, tallestLine(p->items) + 4, p->visheight)) {
        p->flags |= ppopup::CLIPPED;
        p->mainwindow.Resize(p->width, p->visheight);
    }
    // A menu too wide for the screen is pushed left, but never past x 0.
    if (dw < p->x + p->width)
        p->x = std::max(0, dw - p->width);
    p->mainwindow.Move(p->x, p->y);

    p->selected = p->prevselected = 0;
    p->subselected = p->prevsubselected = 0;
    Window root, child;
    int wx, wy;
    unsigned buttons;
    // The item under the pointer is highlighted at once, and that position is kept so GSelected
    // can ignore the release of the opening click; -1 marks no such position.
    if (XQueryPointer(d, rootwindow(), &root, &child, &p->openx, &p->openy, &wx, &wy, &buttons))
        p->hitTest(p->openx, p->openy);
    else
        p->openx = p->openy = -1;

    p->paintChanges();
    kt_internal::windowMapping(&p->mainwindow);
    XMapRaised(d, p->mainwindow.window());
    p->flags |= ppopup::OPEN;
    Mode(ppopup::kOpenMode);
    long mask = defaults.nopopupmove ? kGrabMask : kGrabMask | PointerMotionMask;
    // The result is GrabPointer's status; the menu is mapped and marked open even when the grab
    // fails.
    int status = GrabPointer(False, static_cast<unsigned>(mask), GrabModeAsync, GrabModeAsync, None, None);
    p->takeFocus();
    XFlush(d);
    return status;
}

int popup::Open(int x, int y, int minwidth)
{
    ppopup *p = popup_private;
    p->x = x;
    p->y = y;
    p->mainwindow.Move(x, y);
    return Open(minwidth);
}

int popup::OpenAt(int x, int y, int n, int minwidth)
{
    ppopup *p = popup_private;
    int listwidth;
    p->layout(p->items, listwidth);
    int top = y, i = 0;
    for (node *at = p->items.head; at->next; at = at->next, i++) {
        if (i == n) {
            p->x = x;
            p->y = std::max(top, 0);
            p->mainwindow.Move(p->x, p->y);
            break;
        }
        top -= static_cast<zeilen *>(at)->lineheight;
    }
    return Open(minwidth);
}

void popup::Close()
{
    // A closed menu holds no grab and no restriction level: ending them
    // again would end someone else's.
    if (popup_private->isOpen())
        popup_private->closeWindows();
}

void ppopup::closeWindows()
{
    // Order matters: the grab and mode go before the windows are unmapped, and the focus is given
    // back last, after the OPEN flag is cleared.
    owner->UngrabPointer();
    owner->Mode(kClosedMode);
    closeSub();
    XUnmapWindow(owner->display(), mainwindow.window());
    XFlush(owner->display());
    flags &= ~(OPEN | SCROLLDOWN | SCROLLUP);
    giveFocusBack();
}

// The dispatcher gives key presses to the gadget with the keyboard focus:
// while open, the menu takes it, and gives it back when it closes.
void ppopup::takeFocus()
{
    // The menu itself is never remembered, so giving the focus back cannot leave it with the menu.
    focusbefore = keyactive != owner ? keyactive : nullptr;
    owner->ActivateKey();
}

void ppopup::giveFocusBack()
{
    gadget *before = focusbefore;
    focusbefore = nullptr;
    if (keyactive != owner)
        return;     // an owner that forwards its keys to the menu took it back
    owner->DeactivateKey();
    // Only a gadget that is still registered gets the focus back, so one deleted while the menu
    // was open is not touched.
    if (before && kt_internal::isRegistered(before))
        before->ActivateKey();
}

// -1 while open, 0 otherwise.
int popup::PopupOpen() { return popup_private->isOpen() ? -1 : 0; }

int popup::PID()
{
    ppopup *p = popup_private;
    zeilen *z = p->selectedItem();
    if (!z)
        return 0;
    // For a head, the id is that of the remembered sub-item, which closeSub keeps; with none the
    // answer is 0.
    if (z->isHead()) {
        zeilen *sub = itemAt(z->sub, p->subselected);
        return sub ? sub->id : 0;
    }
    return z->id;
}

/* ---- keys, ticks and the pointer ---- */

void ppopup::scrollTo(bool insub, zeilen *z, bool down)
{
    // Only clipped lists scroll. Going up, the line is brought to 5 pixels below the top; going
    // down, its top is brought to the top, but no further than the list's end allows.
    if (!z || !(flags & (insub ? SUBCLIPPED : CLIPPED)))
        return;
    int &offset = insub ? subscroll : scroll;
    int visible = insub ? subvisheight : visheight;
    gadget &g = insub ? subgadget : *owner;
    if (!down && z->y < offset)
        offset = std::max(0, z->y - 5);
    else if (down && z->y + z->lineheight > offset + visible)
        offset = std::max(0, std::min(z->y, g.gg_height() - visible));
    // Scrolling moves the gadget up inside its window by the offset; the hit tests add the same
    // offset back.
    g.Move(0, -offset);
}

void ppopup::step(bool insub, bool down)
{
    zeilen *head = selectedItem();
    if (insub && !head)
        return;
    dlist &list = insub ? head->sub : items;
    int &current = insub ? subselected : selected;
    int n = kt_internal::nodeCount(list);
    int last = down ? n : 1;
    int pos = current;
    zeilen *z;
    for (;;) {
        // Positions are clamped to 1..n, so a step at an end stays there; locked lines are skipped
        // until one is free or the end is reached.
        pos = down ? std::min(pos + 1, n) : std::max(pos - 1, 1);
        z = itemAt(list, pos);
        scrollTo(insub, z, down);
        if (!(z->kind & zeilen::LOCKED) || pos == last)
            break;
    }
    // If only locked lines remain in that direction, the selection does not move.
    if (!(z->kind & zeilen::LOCKED))
        current = pos;
}

void ppopup::autoScroll(bool insub, bool down)
{
    zeilen *head = selectedItem();
    if (insub && !head)
        return;
    dlist &list = insub ? head->sub : items;
    int current = insub ? subselected : selected;
    // The scroll step is the height of the highlighted line, or of the first line when none is
    // highlighted.
    zeilen *z = itemAt(list, current ? current : 1);
    if (!z)
        return;
    int &offset = insub ? subscroll : scroll;
    int visible = insub ? subvisheight : visheight;
    gadget &g = insub ? subgadget : *owner;
    // Down stops where the list's end meets the window's bottom; both directions stop at 0.
    offset = down ? std::min(offset + z->lineheight, g.gg_height() - visible) : offset - z->lineheight;
    offset = std::max(offset, 0);
    g.Move(0, -offset);
}

namespace {

int keyResult(ppopup *p, KeySym key)
{
    bool empty = p->items.IsEmpty();
    switch (key) {
    case XK_Up:
    case XK_Down: {
        if (empty)
            return 0;
        p->flags &= ~(ppopup::SCROLLDOWN | ppopup::SCROLLUP);
        bool down = key == XK_Down;
        // Up and Down move in the main list until a sub-item is highlighted; a new main highlight
        // opens or closes sub-menus through updateSub.
        if (!p->subOpen() || !p->subselected) {
            int before = p->selected;
            p->step(false, down);
            if (p->selected != before)
                p->updateSub();
        } else {
            p->step(true, down);
        }
        return GR_NOTIFY;
    }
    case XK_Right: {
        if (empty)
            return 0;
        zeilen *head = p->selectedItem();
        // Right enters an open, unlocked sub-menu at its first unlocked line; the loop stops once
        // one is found.
        if (p->subOpen() && !p->subselected && head && !(head->kind & zeilen::LOCKED)) {
            int pos = 1;
            for (node *n = head->sub.head; n->next && !p->subselected; n = n->next, pos++)
                if (!(static_cast<zeilen *>(n)->kind & zeilen::LOCKED))
                    p->subselected = pos;
        }
        return GR_NOTIFY;
    }
    case XK_Left:
        if (empty)
            return 0;
        // Left returns to the main list; the sub-menu stays open with the head highlighted.
        p->subselected = 0;
        return GR_NOTIFY;
    case XK_Return:
    case XK_KP_Enter:
        // Return accepts only while something is highlighted, in the sub-menu or the main list.
        return (p->subOpen() && p->subselected) || p->selected ? GR_ACCEPTED : 0;
    case XK_Escape:
        // The first Escape only leaves the sub-menu; the next clears the main highlight and
        // accepts, so PID then finds no selected item.
        if (p->subselected) {
            p->subselected = 0;
            return 0;
        }
        p->selected = 0;
        return GR_ACCEPTED;
    default:
        return 0;
    }
}

}  // namespace

int popup::GActivate(XEvent *ev, int type)
{
    ppopup *p = popup_private;
    switch (type) {
    case GT_KEY: {
        if (!ev || ev->type != KeyPress)
            return 0;
        p->prevselected = p->selected;
        p->prevsubselected = p->subselected;
        // Index 0 is the unshifted keysym, so Shift does not change which key is seen.
        int result = keyResult(p, XLookupKeysym(&ev->xkey, 0));
        p->paintChanges();
        return result;
    }
    case GT_TICK:
        // While the pointer is held beyond a clipped list's edge, each tick scrolls one more line;
        // the open sub-menu takes precedence over the main list.
        if (p->flags & (ppopup::SCROLLDOWN | ppopup::SCROLLUP)) {
            bool down = p->flags & ppopup::SCROLLDOWN;
            if (p->subOpen() && (p->flags & ppopup::SUBCLIPPED))
                p->autoScroll(true, down);
            else if (p->flags & ppopup::CLIPPED)
                p->autoScroll(false, down);
        }
        return 0;
    case GT_MOUSE:
    case GT_OTHER: {
        int xr, yr;
        if (!p->isOpen() || !rootPosition(ev, xr, yr))
            return 0;
        int hit = p->hitTest(xr, yr);
        p->paintChanges();
        // A press on a head or a locked item is not taken: no release follows.
        return hit == 2 || hit == 3 ? GR_ACCEPTED | GR_NOTIFY : 0;
    }
    default:
        return 0;
    }
}

int popup::GMouseMove(int, int, int xroot, int yroot, unsigned, int)
{
    ppopup *p = popup_private;
    if (!p->isOpen())
        return 0;
    // The scroll flags are cleared on every motion, so ticks only scroll while the pointer stays
    // beyond an edge.
    p->flags &= ~(ppopup::SCROLLDOWN | ppopup::SCROLLUP);
    auto edgeScroll = [p, xroot, yroot](bool insub) {
        int left = insub ? p->subx : p->x, w = insub ? p->subwidth : p->width;
        int top = insub ? p->suby : p->y, visible = insub ? p->subvisheight : p->visheight;
        // Only a pointer within the list's columns scrolls it; above or below the visible part
        // sets a direction and scrolls one line at once.
        if (xroot < left || xroot >= left + w)
            return false;
        if (yroot >= top + visible)
            p->flags |= ppopup::SCROLLDOWN;
        else if (yroot < top)
            p->flags |= ppopup::SCROLLUP;
        else
            return false;
        p->autoScroll(insub, p->flags & ppopup::SCROLLDOWN);
        return true;
    };
    // The sub-menu is tried first; the main list scrolls only when the sub-menu did not.
    if (!(p->subOpen() && (p->flags & ppopup::SUBCLIPPED) && edgeScroll(true)) && (p->flags & ppopup::CLIPPED))
        edgeScroll(false);

    int before = p->selected, beforesub = p->subselected;
    p->hitTest(xroot, yroot);
    // GR_NOTIFY is answered only when the highlight in either list moved.
    bool changed = p->selected != before || p->subselected != beforesub;
    p->paintChanges();
    return changed ? GR_NOTIFY : 0;
}

int popup::GSelected(XEvent *ev, int type, int)
{
    ppopup *p = popup_private;
    if ((type != GT_MOUSE && type != GT_KEY && type != GT_OTHER) || !p->isOpen())
        return 0;
    int xr = 0, yr = 0;
    bool pointer = isPointerEvent(ev) && rootPosition(ev, xr, yr);
    // The release of the click that opened the menu does not choose; a key
    // pressed there acts.
    if (pointer && xr == p->openx && yr == p->openy) {
        p->openx = p->openy = -1;
        return 0;
    }
    int result = 0;
    if (type == GT_KEY) {
        result = p->selected ? GR_SELECTED | GR_NOTIFY : 0;
    } else if (pointer) {
        int hit = p->hitTest(xr, yr);
        // A release over a head chooses too, and PID then answers the head's sub-item, or 0.
        result = hit == 1 || hit == 3 ? GR_SELECTED | GR_NOTIFY : 0;
    }
    if (result == (GR_SELECTED | GR_NOTIFY)) {
        zeilen *z = p->selectedSubItem();
        if (!z)
            z = p->selectedItem();
        // When applyChoice refuses the item, the result becomes 0, so nothing is reported as
        // chosen.
        if (z && !ppopup::applyChoice(z))
            result = 0;
    }
    p->paintChanges();
    // Every call that gets this far closes the menu, whether or not something was chosen.
    p->closeWindows();
    return result;
}
