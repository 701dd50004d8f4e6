/* The output field: the output's own window draws the title and the sunken
 * frame through Ddraw; a child gadget (the field) shows the text, and two
 * go_buttons scroll it.  Field and buttons route their events here
 * (SendEventTo), so pathchild tells them apart.  The PRIMARY selection is
 * offered from the live mark, not from the shared cut buffer, through the
 * gadget layer's answer (gadget_clip.cpp). */
#include <ketrel/output.h>

#include "core/bounds_internal.h"
#include "core/textdraw_internal.h"
#include "gadget/member_events_internal.h"
#include "gadget/selection_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/go_button.h>
#include <ketrel/win_list.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>

namespace {

// The other-events mode is what brings SelectionClear and SelectionRequest to GActivate as
// GT_OTHER, where the mark is dropped or the request answered.
constexpr unsigned kMode = GM_COMPRESSEXPOSE | GM_OTHEREVENTS;
// The field reports button-1 motion to GMouseMove for dragging the mark, and ticks while pressed
// to GActivate, which keeps extending the mark while the pointer rests outside the field.
constexpr unsigned kFieldMode = GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_LASTMOTION | GM_MOTION | GM_BUTTON1;

}  // namespace

// The text field: a plain gadget with a Ddraw bound to it.
class ptoutput : public gadget, public Ddraw {
public:
    ptoutput() : Ddraw(this) {}
    // Frees only a window that exists, so a field that was never created, or was already freed by
    // output::Free, is left alone.
    ~ptoutput() override
    {
        if (gg_win())
            gadget::Free();
    }
};

// The output's hidden state: the title and text copies, the scroll offset into the text, and the
// character-indexed mark that is drawn inverted and offered as PRIMARY.
class poutput {
public:
    explicit poutput(output *o) : owner(o), leftarrow(ARROW_LEFT), rightarrow(ARROW_RIGHT) {}

    output *owner;
    ptoutput field;
    std::optional<std::string> title;
    int titlewidth = 0;
    // Unset means no text at all; taus then hides the buttons and draws nothing.
    std::optional<std::string> text;
    // Byte count of text, kept by Output and refreshed on each press in the field.
    int length = 0;
    // The faces are declared before the buttons, so they outlive them.
    gfx_arrow leftarrow, rightarrow;
    go_button leftbutton, rightbutton;
    // The scroll buttons handle their own events; the field is the output's.
    gadget *routed() { return kt_internal::routedMember(owner, {&leftbutton, &rightbutton}); }
    // Set by taus when the whole text is wider than the field; scrollBy does nothing while it is
    // 0.
    int overflow = 0;
    int offset = 0;         // first character shown
    int step = 0;           // acceleration of a held scroll button
    // Last pointer x over the field while button 1 is held; it may lie left of 0 or beyond the
    // field width.
    int dragx = 0;
    // Character indexes, in either order while dragging; markend == -1 means no mark, and equal
    // ends mean an empty one.
    int markstart = 0, markend = -1;

    bool hasTitle() const { return title.has_value(); }
    int measureTitle();
    int beforeX() const { return owner->before_x; }
    // With a title the field starts right of the title column: rs = 2, before_x = 50 gives x = 54;
    // without one, x = 4.
    int fieldX(int rs) const { return hasTitle() ? beforeX() + rs + 2 : rs + 2; }
    int fieldWidth(int w, int rs) const;
    void placeButtons();
    int widthFromOffset(int to);
    int charAt(int from, int x);
    void scrollBy(int n);
    void extendMark(int x);
    void taus(int noclear);
    void cutpaste(XEvent *ev);
    void answerRequest(const XSelectionRequestEvent &request);
    void setButtonsMapped(bool mapped);
};

/* ---- geometry ---- */

// Without a title the field is measured as one empty label line, as the
// one-line input measures its missing label, so that both line up.
int poutput::measureTitle()
{
    titlewidth = owner->textlength(owner, hasTitle() ? title->c_str() : "", owner->gg_font());
    return titlewidth;
}

// Never below one pixel: an X window cannot be empty.
int poutput::fieldWidth(int w, int rs) const
{
    // Example with a title: w = 200, before_x = 50, rs = 2 gives 200 - 50 - 4 - 5 = 141.
    return std::max(1, hasTitle() ? w - beforeX() - 2 * rs - 5 : w - 2 * rs - 5);
}

void poutput::placeButtons()
{
    int rs = owner->RealSize(), w = owner->gg_width(), h = owner->gg_height();
    // Both buttons sit at the right edge, stacked: w = 200, h = 24, rs = 2 puts them at x = 186,
    // the left one at y = 2, the right one at y = 2 + 11 = 13.
    leftbutton.Move(w - h / 2 - rs, rs);
    rightbutton.Move(w - h / 2 - rs, rs + (h - rs) / 2);
}

/* ---- the text ---- */

// Width of the characters from the scroll offset up to (not including) to.
int poutput::widthFromOffset(int to)
{
    // Indexes at or left of the scroll offset are off the field's left edge, so they count as x =
    // 0.
    if (to <= offset)
        return 0;
    return XTextWidth(field.gg_font(), text->c_str() + offset, to - offset);
}

// The first character from `from` on whose right edge is not left of x.
int poutput::charAt(int from, int x)
{
    int i = from;
    // Measures from the offset again for each candidate, so a click at x = 0 returns `from`
    // itself.
    while (i < length && widthFromOffset(i + 1) < x)
        i++;
    return i;
}

void poutput::scrollBy(int n)
{
    if (!overflow)
        return;
    // Keeps at least the last character shown; an empty text leaves offset at 0.
    offset = std::clamp(offset + n, 0, std::max(length - 1, 0));
}

// The mark follows the pointer at x; outside the field the text scrolls a
// character towards it first.
void poutput::extendMark(int x)
{
    // One character per call, so a pointer held outside scrolls one step per motion event or tick.
    if (x < 0)
        scrollBy(-1);
    else if (x > field.gg_width())
        scrollBy(1);
    // Clamped only here: the stored drag position stays outside, so ticks
    // keep scrolling while the pointer rests beyond the field.
    markend = charAt(offset, std::clamp(x, 0, owner->gg_width()));
    // Redraws with the new mark at once.
    taus(0);
}

void poutput::setButtonsMapped(bool mapped)
{
    // Buttons whose Create failed have no window and are skipped.
    Display *d = owner->display();
    for (go_button *b : {&leftbutton, &rightbutton})
        if (b->gg_win()) {
            if (mapped)
                XMapWindow(d, b->gg_win());
            else
                XUnmapWindow(d, b->gg_win());
        }
}

// Redraws the whole field: clears it unless noclear, draws the text from the offset, overlays the
// mark inverted, then shows the scroll buttons only while the text overflows.
void poutput::taus(int noclear)
{
    Display *d = owner->display();
    Window fw = field.gg_win();
    // Before Create or after Free nothing is drawn, and overflow and offset stay as they were.
    if (!fw)
        return;
    if (!noclear)
        XClearWindow(d, fw);
    if (!text) {
        // Nothing to scroll: the buttons would only move an offset
        // through no text.
        overflow = 0;
        offset = 0;
        setButtonsMapped(false);
        return;
    }
    XFontStruct *font = field.gg_font();
    const char *s = text->c_str();
    // Overflow is judged on the whole text, not on the part from the offset; a text that fits is
    // always shown from its start.
    if (XTextWidth(font, s, length) > field.gg_width()) {
        overflow = 1;
    } else {
        overflow = 0;
        offset = 0;
    }
    offset = std::min(offset, std::max(length - 1, 0));
    int direction, ascent, descent;
    XCharStruct overall;
    XTextExtents(font, s + offset, length - offset, &direction, &ascent, &descent, &overall);
    // Centres the line: field height 20, ascent 12, descent 3 gives a baseline at 12 + (20 - 15) /
    // 2 = 14.
    int y = ascent + (field.gg_height() - ascent - descent) / 2;
    GC gc = field.gg_gc();
    XSetForeground(d, gc, field.col_text());
    const int shown = field.gg_width();
    kt_internal::drawText(d, fw, gc, font, 0, y, s + offset, length - offset, false, 0, shown);

    // Only a non-empty mark is drawn; the part scrolled off the left is cut at the offset, and the
    // start x is measured from the offset.
    if (markend != -1 && markend != markstart) {
        int lo = std::max(std::min(markstart, markend), offset);
        int hi = std::min(std::max(markstart, markend), length);
        if (lo < hi) {
            // Colours swap for the inverted run; the background is restored afterwards and the
            // foreground is set afresh at the next redraw.
            XSetBackground(d, gc, field.col_text());
            XSetForeground(d, gc, field.col_background());
            kt_internal::drawText(d, fw, gc, font, widthFromOffset(lo), y, s + lo, hi - lo, true, 0, shown);
            XSetBackground(d, gc, field.col_background());
        }
    }
    setButtonsMapped(overflow);
}

/* ---- the PRIMARY selection ---- */

void poutput::cutpaste(XEvent *ev)
{
    // A mark of zero width (a click without a drag) is cleared rather than offered.
    if (markend == -1)
        return;
    if (markstart == markend) {
        markend = -1;
        return;
    }
    // Sorted so that markstart <= markend from here on.
    int lo = std::min(markstart, markend), hi = std::max(markstart, markend);
    markstart = lo;
    markend = hi;
    Display *d = owner->display();
    Window self = owner->gg_win();
    // The previous owner is told before PRIMARY is taken, with the button event's time, or
    // CurrentTime when no event is given.
    kt_internal::tellPreviousSelectionOwner(d, self);
    XSetSelectionOwner(d, XA_PRIMARY, self, ev ? ev->xbutton.time : CurrentTime);
}

// The marked text, or one NUL byte while nothing is marked.
void poutput::answerRequest(const XSelectionRequestEvent &request)
{
    // One NUL byte of length 1 is sent when there is no text or no mark.
    std::string data(1, '\0');
    if (text && markend != -1 && markend != markstart) {
        // Both ends are clamped to the text so the substring stays inside it.
        int lo = std::clamp(std::min(markstart, markend), 0, length);
        int hi = std::clamp(std::max(markstart, markend), 0, length);
        data = text->substr(lo, hi - lo);
    }
    kt_internal::answerSelectionRequest(owner->display(), request, data.data(), static_cast<int>(data.size()));
}

/* ---- output ---- */

output::output() : Ddraw(this), output_private(new (std::nothrow) poutput(this))
{
    poutput *p = output_private;
    if (!p)
        outOfMemory("output");
    Name("output");
    p->field.Name("outputfield");
    p->field.ParentClass(this);
    p->leftbutton.Name("leftbutton");
    p->rightbutton.Name("rightbutton");
    // The arrows are the buttons' faces; SendTicks makes a held button repeat GT_TICK, which
    // GActivate turns into accelerating scrolls.
    p->leftbutton.Object(p->leftarrow);
    p->rightbutton.Object(p->rightarrow);
    p->leftbutton.SendTicks();
    p->rightbutton.SendTicks();
}

output::~output()
{
    if (gg_win())
        Free();
    delete output_private;
}

// Stores a copy of the title; null removes it, and the layout follows at the next GSetLimits.
void output::Text(const char *title)
{
    if (title)
        output_private->title = title;
    else
        output_private->title.reset();
}

// Copies the text, drops any mark, scrolls back to the start and redraws at once if the field
// exists.
void output::Output(const char *text)
{
    poutput *p = output_private;
    if (text)
        p->text = text;
    else
        p->text.reset();
    p->length = p->text ? static_cast<int>(p->text->size()) : 0;
    p->markstart = 0;
    p->markend = -1;
    p->offset = 0;
    p->taus(0);
}

void output::GSetLimits()
{
    poutput *p = output_private;
    int tw = p->measureTitle();
    // c approximates one character's width: title "Name" at 32 pixels gives c = 8 and minwidth = 5
    // * 8 + 32 + 12 = 84; without a title, half the width of "MM".
    int c = p->hasTitle() && !p->title->empty() ? tw / static_cast<int>(p->title->size())
                                                 : textlength(this, "MM", gg_font()) / 2;
    int rs = RealSize();
    minwidth = 5 * c + tw + 12;
    // The height is fixed to one text line plus frame and padding.
    minheight = maxheight = textheight(this, p->hasTitle() ? p->title->c_str() : "", gg_font()) + 2 * rs + 8;
    if (p->hasTitle())
        before_x = tw + 9;
    limits_valid = 1;
}

int output::Create()
{
    if (win)
        return 1;
    poutput *p = output_private;
    Background(col_background());
    BorderSize(1);
    if (!gadget::Create())
        return 0;
    // Without GSetLimits the title column is still measured, so the field is not placed over the
    // title.
    if (!limits_valid) {
        int tw = p->measureTitle();
        if (p->hasTitle())
            before_x = tw + 7;
    }
    Mode(kMode);

    int rs = RealSize(), w = gg_width(), h = gg_height();
    // The field sits inside the sunken frame, one pixel lower than the frame inset, and never
    // below one pixel high.
    p->field.Dimensions(gg_win(), p->fieldX(rs), rs + 1, p->fieldWidth(w, rs), std::max(1, h - 2 * rs - 1));
    p->field.Background(col_background());
    p->field.CopyFont(this);
    // A field that cannot be created undoes the output's own window.
    if (!p->field.Create()) {
        gadget::Free();
        return 0;
    }
    p->field.Mode(kFieldMode);
    p->field.SendEventTo(this);

    p->leftbutton.ParentClass(this);
    p->rightbutton.ParentClass(this);
    p->leftarrow.ParentClass(&p->leftbutton);
    p->rightarrow.ParentClass(&p->rightbutton);
    // Each button is half the height wide and half of (h - rs) high; see placeButtons for a worked
    // example.
    int bx = w - h / 2 - rs, bw = std::max(1, h / 2), bh = std::max(1, (h - rs) / 2);
    p->leftbutton.Dimensions(gg_win(), bx, rs, bw, bh);
    p->rightbutton.Dimensions(gg_win(), bx, rs + (h - rs) / 2, bw, bh);
    // The buttons start unmapped; taus maps them once the text overflows, and skips any whose
    // Create failed.
    for (go_button *b : {&p->leftbutton, &p->rightbutton}) {
        b->drawflags |= DF_NOKEYBORDER;
        if (b->Create()) {
            b->SendEventTo(this);
            XUnmapWindow(display(), b->gg_win());
        }
    }
    return 1;
}

void output::Free()
{
    poutput *p = output_private;
    // PRIMARY is given up only while this window still owns it.
    if (gg_win() && XGetSelectionOwner(display(), XA_PRIMARY) == gg_win())
        XSetSelectionOwner(display(), XA_PRIMARY, None, CurrentTime);
    // The children are freed before the window that contains them.
    for (gadget *g : {static_cast<gadget *>(&p->field), static_cast<gadget *>(&p->leftbutton),
                      static_cast<gadget *>(&p->rightbutton)})
        if (g->gg_win())
            g->Free();
    gadget::Free();
}

void output::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    poutput *p = output_private;
    gadget::Resize(w, h);
    // Before Create only the output's own size changes.
    if (!p->field.gg_win())
        return;
    int rs = RealSize();
    p->field.Resize(p->fieldWidth(w, rs), std::max(1, h - 2 * rs - 1));
    p->placeButtons();
}

void output::Lock()
{
    // The field is locked with the output, so the locked overlay is drawn over the text in
    // GExpose.
    gadget::Lock();
    output_private->field.Lock();
}

void output::Unlock()
{
    gadget::Unlock();
    output_private->field.Unlock();
}

void output::Block(int n)
{
    gadget::Block(n);
    output_private->field.Block(n);
}

void output::Unblock(int n)
{
    gadget::Unblock(n);
    output_private->field.Unblock(n);
}

/* ---- events ---- */

void output::GExpose(XEvent *ev)
{
    poutput *p = output_private;
    // The output's own window: fills the field area, draws the sunken border right of the title
    // column, and the title right-aligned, ending 4 pixels before before_x.
    if (!pathchild) {
        if (!gg_win())
            return;
        int rs = RealSize(), w = gg_width(), h = gg_height(), bx = before_x;
        XSetForeground(display(), gg_gc(), p->field.col_background());
        XFillRectangle(display(), gg_win(), gg_gc(), p->hasTitle() ? rs + bx : rs, rs,
                       static_cast<unsigned>(std::max(1, w - bx - rs)), static_cast<unsigned>(std::max(1, h - rs)));
        int frame = p->hasTitle() ? bx : 0;
        borderDown(this, frame, 0, w - frame, h);
        if (p->hasTitle())
            bordertext(this, 0, 0, bx - 4, h, p->title->c_str(), ALIGN_RIGHT | ALIGN_VCENTRE, gg_font());
        return;
    }
    // Field exposes redraw the text and mark, then the locked overlay if the output is locked.
    if (pathchild == &p->field) {
        p->taus(0);
        if (gg_locked())
            borderlocked(&p->field, 0, 0, p->field.gg_width(), p->field.gg_height(), 1);
        return;
    }
    if (gadget *member = p->routed())
        member->GExpose(ev);
}

void output::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    if (gadget *member = output_private->routed())
        member->GActionPress(x, y, xroot, yroot, state, button, type);
}

void output::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    if (gadget *member = output_private->routed())
        member->GActionRelease(x, y, xroot, yroot, state, button, type);
}

int output::GActivate(XEvent *ev, int type)
{
    poutput *p = output_private;
    // Activations of a scroll button move the text: a click moves one character and resets the
    // step; each tick moves by the step and then grows it, so a held button moves 0, 1, 2, …
    // characters per tick.
    if (gadget *member = p->routed()) {
        int answer = member->GActivate(ev, type);
        if (!answer)
            return 0;
        int back = member == &p->leftbutton ? -1 : 1;
        if (type == GT_MOUSE) {
            p->step = 0;
            p->offset += back;
        } else if (type == GT_TICK) {
            p->offset += back * p->step++;
        } else {
            // Other activation types are passed back without scrolling.
            return answer;
        }
        p->offset = std::clamp(p->offset, 0, std::max(p->length - 1, 0));
        p->taus(0);
        return answer;
    }
    // Selection events for the output's window: losing PRIMARY unmarks the text, and requests get
    // the marked text; both are always accepted.
    if (type == GT_OTHER) {
        if (!ev)
            return GR_ACCEPTED;
        if (ev->type == SelectionClear && ev->xselectionclear.selection == XA_PRIMARY &&
            ev->xselectionclear.window == gg_win()) {
            p->markend = -1;
            p->taus(0);
        } else if (ev->type == SelectionRequest) {
            p->answerRequest(ev->xselectionrequest);
        }
        return GR_ACCEPTED;
    }
    // A press in the field starts a new mark at the character under the pointer; dragx is reset so
    // no tick scrolls until the pointer moves out.
    if (type == GT_MOUSE && p->text && ev && ev->type == ButtonPress) {
        p->length = static_cast<int>(p->text->size());
        p->dragx = 0;
        p->markstart = p->charAt(p->offset, ev->xbutton.x);
        p->markend = -1;
        p->taus(0);
        return GR_ACCEPTED;
    }
    if (type == GT_TICK && p->text) {
        // Ticks only act while the pointer is outside the field, scrolling and extending the mark
        // one character each.
        if (p->dragx >= 0 && p->dragx <= p->field.gg_width())
            return 0;
        p->extendMark(p->dragx);
    }
    return 0;
}

int output::GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button)
{
    poutput *p = output_private;
    if (gadget *member = p->routed())
        return member->GMouseMove(x, y, xroot, yroot, state, button);
    // Only a drag with button 1 changes the mark.
    if (button != 1 || !p->text)
        return 0;
    p->dragx = x;
    p->extendMark(x);
    return 0;
}

int output::GSelected(XEvent *ev, int type, int inside)
{
    poutput *p = output_private;
    if (gadget *member = p->routed())
        return member->GSelected(ev, type, inside);
    if (type != GT_MOUSE)
        return 0;
    // A double click marks the whole text before it is offered as PRIMARY; a drag has already been
    // drawn, so only the double click needs a redraw.
    bool doubleclick = p->field.gg_active() & GA_DOUBLECLICK;
    if (doubleclick && p->text) {
        p->markstart = 0;
        p->markend = p->length;
    }
    p->cutpaste(ev);
    if (doubleclick)
        p->taus(0);
    return 0;
}
