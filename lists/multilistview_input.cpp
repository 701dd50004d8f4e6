/* The multi-column list's interaction: the selection in its three modes,
 * marking rows with a modifier, a mouse button or by dragging (with
 * automatic scrolling on ticks), the keys with type-ahead on the name
 * column, double clicks, and what the handlers answer the dispatcher.
 * Events of the fields, scale buttons and scroll bar arrive here through
 * SendEventTo. */
#include <ketrel/multilistview.h>
#include "multilistview_p.h"

#include "core/dlist_internal.h"
#include "core/latin1_internal.h"
#include "gadget/member_events_internal.h"
#include <ketrel/ketrel_config.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>

namespace {

// Whether the pointer reached another row during the current press; one for
// all lists, as only one list can be pressed at a time.
int moved = 0;

// The modifier that a configuration value (shift, control, alt) names.
unsigned modifierMask(int setting)
{
    // Setting 0 is shift, 1 is control and 2 is alt; any other value gives 0, and a mask of 0
    // never matches the event state, so that modifier test then always fails.
    static const unsigned masks[] = {ShiftMask, ControlMask, Mod1Mask};
    return setting >= 0 && setting < 3 ? masks[setting] : 0;
}

// The button that toggles a mark (button2, button3, none).
unsigned markButton()
{
    // A setting outside 0 to 2 gives 0, which press treats as having no mark button.
    static const unsigned buttons[] = {Button2, Button3, 0};
    const int setting = defaults.listview_multibutton;
    return setting >= 0 && setting < 3 ? buttons[setting] : 0;
}

}  // namespace

/* ---- modes and the selection ---- */

void multilistview::ShowSelected() { multilistview_private->mode = 1; }
// In mode 2, Selected(row) only scrolls, Selected() answers the top row and key answers 0 whatever
// it did.
void multilistview::ReadOnly() { multilistview_private->mode = 2; }
void multilistview::MultiSelect() { multilistview_private->state |= pmultilistview::kMulti; }
void multilistview::DirectMulti() { multilistview_private->state |= pmultilistview::kDirectMulti; }

void multilistview::SingleSelect()
{
    // press checks kMulti before anything else, so clearing both flags turns off every way of
    // marking.
    multilistview_private->state &= ~(pmultilistview::kMulti | pmultilistview::kDirectMulti);
}

// In mode 0 the live selection is cleared on release, so the row remembered then in reported is
// what callers get; mode 1 keeps the live row, and mode 2 answers the top row.
int multilistview::Selected()
{
    pmultilistview *p = multilistview_private;
    switch (p->mode) {
    case 0:
        return p->reported;
    case 1:
        return p->selected;
    default:
        return p->top;
    }
}

// The column index of the last press on a selectable column, made one-based.
int multilistview::SelectedColumns() { return multilistview_private->clickedcolumn + 1; }

void multilistview::Selected(int row)
{
    pmultilistview *p = multilistview_private;
    const int count = kt_internal::nodeCount(p->rows);
    if (p->mode == 2) {
        Top(row);
        return;
    }
    // The row is clamped to 0..count, and 0 only clears the selection, leaving reported and the
    // scroll position as they are.
    row = std::max(std::min(row, count), 0);
    if (row > 0) {
        const int step = row > p->selected ? 1 : -1;
        lvnode *n = p->row(row);
        // Locked rows are skipped in the direction of travel from the current selection: with row
        // 2 selected, a request for locked row 4 lands on row 5 if that one is free.
        while (n && n->locked) {
            row += step;
            node *next = step > 0 ? n->next : n->prev;
            // A neighbour whose next or prev is null is a list sentinel, so the walk ran off the
            // end and the request is dropped.
            n = next && next->next && next->prev ? static_cast<lvnode *>(next) : nullptr;
        }
        if (!n)
            return;
        p->reported = row;
        p->reportednode = n;
        // Scrolls just enough to show the row: with top 1 and 10 visible rows, row 15 gives a new
        // top of 6.
        int newtop = p->top;
        if (row < newtop)
            newtop = row;
        else if (row > p->top + p->visible - 1)
            newtop = row - p->visible + 1;
        Top(newtop);
    }
    p->setSelected(row);
}

void pmultilistview::setSelected(int nr)
{
    lvnode *at = row(nr);
    // old is 0 when nothing was selected before, so drawSelectionChange has no previous row to
    // redraw.
    const int old = selnode ? selected : 0;
    selnode = at;
    selected = nr;
    drawSelectionChange(old);
}

// Gives every unlocked row from `from` to `to` (either direction) the mark
// value, each becoming the selected row in turn.
void pmultilistview::markRange(int from, int to, int value)
{
    // Both ends are included, so going from 5 to 3 handles rows 5, 4 and 3; locked rows are
    // neither marked nor selected.
    const int step = to >= from ? 1 : -1;
    for (int nr = from;; nr += step) {
        lvnode *n = row(nr);
        if (n && !n->locked) {
            setMark(n, value);
            setSelected(nr);
        }
        if (nr == to)
            break;
    }
}

int pmultilistview::rowAt(int y, bool limitToVisible)
{
    // A negative y counts as the first visible row; with pitch 16, top 3 and y 40 this gives row 2
    // + 3 = 5.
    int nr = (y < 0 ? 0 : y / pitch()) + top;
    // Clamping to the row count makes the result 0 for an empty list.
    nr = std::min(nr, kt_internal::nodeCount(rows));
    if (limitToVisible)
        nr = std::min(nr, top + visible - 1);
    return nr;
}

/* ---- pointer ---- */

int pmultilistview::press(XEvent *ev, gadget *child)
{
    // moved belongs to one press, so it starts again at each press, even one that is then ignored.
    moved = 0;
    owner->ActivateKey();
    if (!child || !ev || ev->type != ButtonPress)
        return 0;
    bool scale = false;
    const int c = columnIndex(child);
    if (c < 0)
        return 0;
    // columnOf reports whether the child is the column's scale button, and such a press starts a
    // column drag.
    columnOf(child, scale);
    if (scale)
        return dragPress(c);
    mlvcolumn &col = *columns[c];
    if (!(col.shape.flags & LV_SELECTABLE))
        return 0;
    // Limited to the visible rows, so a press below the last visible row picks that row.
    const int nr = rowAt(ev->xbutton.y, true);
    clickedcolumn = c;
    lvnode *n = row(nr);
    if (n && (state & kMulti)) {
        const unsigned mods = ev->xbutton.state;
        // The block key clears every mark, then marks from the selected row (or row 1 when none is
        // selected) to the clicked row; kMarkValue stays set so a drag goes on marking.
        if (mods & modifierMask(defaults.listview_multiblockkey)) {
            state |= kMarking | kMarkValue;
            // Stops at the tail sentinel, whose next is null.
            for (node *at = rows.head; at->next; at = at->next)
                setMark(static_cast<lvnode *>(at), false);
            const int from = selected ? selected : 1;
            const int lo = std::min(from, nr), hi = std::max(from, nr);
            for (int r = lo; r <= hi; ++r)
                if (lvnode *m = row(r); m && !m->locked)
                    setMark(m, true);
            drawAll();
        } else if (!(state & kDirectMulti) && !(mods & modifierMask(defaults.listview_multikey)) &&
                   (markButton() == 0 || ev->xbutton.button != markButton())) {
            // A plain click, without direct multi, the mark key or the mark button, leaves marks
            // alone, so a drag only moves the selection.
            state &= ~kMarking;
        } else {
            state |= kMarking;
            // Pressing a locked row starts marking with the value true but leaves that row
            // unchanged.
            if (n->locked) {
                state |= kMarkValue;
            } else {
                // The new mark value is kept in kMarkValue so that rows crossed while dragging get
                // the same value.
                const bool value = !n->marked;
                state = value ? (state | kMarkValue) : (state & ~kMarkValue);
                setMark(n, value);
                drawRow(nr);
            }
        }
    }
    // NOTIFY only when the selection changes; ACCEPTED whenever a row lies under the press, even a
    // locked one.
    int result = 0;
    if (n && !n->locked) {
        if (selected != nr)
            result |= GR_NOTIFY;
        setSelected(nr);
    }
    // Clears scroll requests left from an earlier drag so that ticks do not scroll before the
    // pointer leaves the rows.
    state &= ~(kScrollUp | kScrollDown);
    if (n)
        result |= GR_ACCEPTED;
    return result;
}

int pmultilistview::motion(int y)
{
    state &= ~(kScrollUp | kScrollDown);
    // Outside the rows the handler only sets a scroll direction; tickScroll then moves one row per
    // tick.
    if (y < 0) {
        state |= kScrollUp;
        return 0;
    }
    if (y > pitch() * visible) {
        state |= kScrollDown;
        return 0;
    }
    const int nr = rowAt(y, false);
    lvnode *n = row(nr);
    if (!n || n->locked)
        return 0;
    // Once set, moved stays set for the rest of the press, even if the pointer goes back.
    if (nr != selected)
        moved = 1;
    // Marking the whole range from the previous row means rows skipped by a fast motion are marked
    // too.
    if ((state & kMarking) && moved && selected)
        markRange(selected, nr, state & kMarkValue);
    const bool changed = nr != selected;
    setSelected(nr);
    return changed ? GR_NOTIFY : 0;
}

int pmultilistview::tickScroll()
{
    const int before = selected;
    const int count = kt_internal::nodeCount(rows);
    int target;
    if (state & kScrollUp) {
        // Scrolls one row while keeping the top between 1 and count - visible + 1, then picks the
        // first or last visible row as read after that call.
        owner->Top(std::max(top - 1, 1));
        target = std::max(top, 1);
    } else if (state & kScrollDown) {
        owner->Top(std::min(top + 1, std::max(count - visible + 1, 1)));
        target = std::min(top + visible - 1, count);
    } else {
        return 0;
    }
    // target is 0 only when the list is empty.
    if (target < 1)
        return 0;
    if ((state & kMarking) && before)
        markRange(before, target, state & kMarkValue);
    // Selected(row) skips locked rows and keeps the target in view.
    owner->Selected(target);
    return selected != before ? GR_NOTIFY : 0;
}

int pmultilistview::release(XEvent *ev)
{
    // In mode 0 the row is kept as reported and the live selection is cleared, so after the press
    // no row shows as selected.
    if (mode == 0) {
        reported = selected;
        reportednode = selnode;
        owner->Selected(0);
    }
    state &= ~kMarking;
    // Without a ButtonRelease event, the press counts as selecting only if the pointer moved.
    const int y = ev && ev->type == ButtonRelease ? ev->xbutton.y : -1;
    if (y < 0)
        return moved ? GR_SELECTED | GR_NOTIFY : 0;
    lvnode *n = row(rowAt(y, false));
    return (n && !n->locked) || moved ? GR_SELECTED | GR_NOTIFY : 0;
}

/* ---- keys ---- */

bool pmultilistview::typeAhead(char c)
{
    // Only the first character of a name is compared, after both sides are folded.
    const char want = kt_internal::foldLatin1(c);
    // The search starts after the selected row; if that row is the last one, its next is the tail
    // sentinel and the search starts at the head.
    node *start = selnode && selnode->next->next ? selnode->next : rows.head;
    auto search = [&](node *from, node *stop) -> lvnode * {
        for (node *at = from; at->next && at != stop; at = at->next) {
            lvnode *n = static_cast<lvnode *>(at);
            if (n->name && kt_internal::foldLatin1(n->name[0]) == want && !n->locked)
                return n;
        }
        return nullptr;
    };
    lvnode *found = search(start, nullptr);
    // The second pass wraps from the head up to the start, so with Apple, Banana, Avocado and
    // Apple selected, 'a' finds Avocado and then Apple again.
    if (!found)
        found = search(rows.head, start);
    if (!found)
        return false;
    owner->Selected(numberOf(found));
    return true;
}

int pmultilistview::key(XEvent *ev)
{
    // GA_DOUBLECLICK is cleared on every key, so only Return or Enter outside mode 0 leaves it
    // set.
    owner->active &= ~GA_DOUBLECLICK;
    // One byte more than LookupString may fill, so the buffer always ends with a zero.
    char buf[5] = {};
    KeySym sym = NoSymbol;
    int status = 0;
    const int len = owner->LookupString(ev, buf, sizeof buf - 1, sym, status);
    const unsigned mods = ev->xkey.state;
    const bool multi = state & kMulti;
    // Only the lower bound is clamped here; Selected(row) clamps to the row count.
    auto selectRow = [&](int r) { owner->Selected(std::max(r, 1)); };
    int result;
    switch (sym) {
    case XK_space:
    case XK_Select:
        result = 0;
        if (multi && selnode) {
            setMark(selnode, !selnode->marked);
            drawRow(selected);
            result = GR_NOTIFY;
        }
        break;
    case XK_Return:
    case XK_KP_Enter:
        // In mode 0, Return clears the live selection while the reported row stays; in other modes
        // it sets the owner's double-click flag.
        if (mode == 0)
            owner->Selected(0);
        else
            owner->active |= GA_DOUBLECLICK;
        result = GR_ACCEPTED;
        break;
    case XK_Home:
        selectRow(1);
        result = GR_SELECTED | GR_NOTIFY;
        break;
    case XK_End:
        selectRow(kt_internal::nodeCount(rows));
        result = GR_SELECTED | GR_NOTIFY;
        break;
    case XK_Up:
    case XK_Down:
        // With shift, the mark of the row being left is toggled before moving.
        if (multi && (mods & ShiftMask) && selnode) {
            setMark(selnode, !selnode->marked);
            drawRow(selected);
        }
        // owner->Selected() follows the mode, so in mode 2 the arrows and page keys scroll from
        // the top row.
        selectRow(owner->Selected() + (sym == XK_Up ? -1 : 1));
        result = GR_SELECTED | GR_NOTIFY;
        break;
    case XK_Prior:
        selectRow(owner->Selected() - visible);
        result = GR_SELECTED | GR_NOTIFY;
        break;
    case XK_Next:
        selectRow(owner->Selected() + visible);
        result = GR_SELECTED | GR_NOTIFY;
        break;
    default:
        result = 0;
        // Type-ahead needs the name column flag and no control or alt; a printable character is
        // used up even when nothing matches, while a control character goes on to the default
        // handler.
        if (len >= 1 && (state & kNameColumn) && !(mods & (ControlMask | Mod1Mask))) {
            if (typeAhead(buf[0]))
                result = GR_SELECTED | GR_NOTIFY;
            if (static_cast<unsigned char>(buf[0]) >= 32)
                break;
        }
        if (state & kNameColumn)
            ev->xkey.state &= ~Mod1Mask;
        owner->DefaultKeyHandler(ev);
        break;
    }
    if (mode == 2)
        return 0;
    // In mode 0 a moving key reports only NOTIFY, so it is not reported as a selection.
    if (mode == 0 && result == (GR_SELECTED | GR_NOTIFY))
        return GR_NOTIFY;
    return result;
}

/* ---- the handlers ---- */

gadget *pmultilistview::routed() { return kt_internal::routedMember(owner, {&bar}); }

// The rows follow what the scroll bar did with the event handed to it.
void pmultilistview::followBar()
{
    // The bar position counts from 0 and top from 1.
    if (bar.Position() != top - 1)
        owner->Top(bar.Position() + 1);
}

int multilistview::GActivate(XEvent *ev, int type)
{
    pmultilistview *p = multilistview_private;
    // Keys go to the rows even while another event is routed to the scroll bar.
    if (type == GT_KEY)
        return p->key(ev);
    if (gadget *bar = p->routed()) {
        const int answer = bar->GActivate(ev, type);
        p->followBar();
        // Of the bar's answer only the accepted bit is passed on.
        return answer & GR_ACCEPTED;
    }
    if (type == GT_MOUSE)
        return p->press(ev, pathchild);
    if (type == GT_TICK)
        return p->tickScroll();
    return 0;
}

int multilistview::GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button)
{
    pmultilistview *p = multilistview_private;
    if (gadget *bar = p->routed()) {
        bar->GMouseMove(x, y, xroot, yroot, state, button);
        p->followBar();
        return 0;
    }
    bool scale = false;
    // Motion counts only over a column's field or scale button.
    if (!pathchild || !p->columnOf(pathchild, scale))
        return 0;
    if (scale) {
        p->dragMotion(p->columnIndex(pathchild), x);
        return 0;
    }
    return p->motion(y);
}

int multilistview::GSelected(XEvent *ev, int type, int inside)
{
    pmultilistview *p = multilistview_private;
    if (type == GT_KEY) {
        p->state2 &= ~pmultilistview::kDoubleReported;
        // A key release reports a selection only when Selected() gives a row.
        return Selected() > 0 ? GR_SELECTED | GR_NOTIFY : 0;
    }
    if (gadget *bar = p->routed()) {
        bar->GSelected(ev, type, inside);
        p->followBar();
        return 0;
    }
    if (type != GT_MOUSE)
        return 0;
    // The first release after a double click is flagged as reported; a second release while the
    // flag is set clears GA_DOUBLECLICK.
    if (active & GA_DOUBLECLICK) {
        if (!(p->state2 & pmultilistview::kDoubleReported))
            p->state2 |= pmultilistview::kDoubleReported;
        else
            active &= ~GA_DOUBLECLICK;
    } else {
        p->state2 &= ~pmultilistview::kDoubleReported;
    }
    bool scale = false;
    // Releasing a scale button ends the column drag and reports nothing.
    if (pathchild && p->columnOf(pathchild, scale) && scale) {
        p->dragRelease(p->columnIndex(pathchild));
        return 0;
    }
    return p->release(ev);
}

void multilistview::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    pmultilistview *p = multilistview_private;
    // Focus changes set the focus flag and mark; other actions go to the scroll bar when an event
    // is routed to it.
    if (type == GT_FOCUS) {
        p->state |= pmultilistview::kFocus;
        p->focusMark(true);
        return;
    }
    if (gadget *bar = p->routed())
        bar->GActionPress(x, y, xroot, yroot, state, button, type);
}

void multilistview::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    pmultilistview *p = multilistview_private;
    if (type == GT_FOCUS) {
        p->state &= ~pmultilistview::kFocus;
        p->focusMark(false);
        // Losing focus in mode 0 clears the live selection.
        if (p->mode == 0)
            Selected(0);
        return;
    }
    if (gadget *bar = p->routed())
        bar->GActionRelease(x, y, xroot, yroot, state, button, type);
}
