/* The one-line text entry: its text buffer, editing operations, modes,
 * key handling and life cycle.  The inner field gadget shows the text and
 * forwards all its events here (SendEventTo); drawing, mouse marking and
 * the PRIMARY selection traffic are in input_draw.cpp, which shares the
 * private part declared in input_p.h. */
#include <ketrel/input.h>
#include "input_p.h"

#include "core/bounds_internal.h"
#include "controls/editkeys_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>
#include <ketrel/ketrel_config.h>
#include "core/Xwindows_internal.h"
#include "gadget/labels_internal.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

using kt_internal::kSunCopy;
using kt_internal::kSunCut;
using kt_internal::kSunPaste;
// Default character limit for a new entry; both buffers are made one byte longer so a full text
// still has room for its terminating NUL.
constexpr int kDefaultMaximum = 64;

// One binding from a key to an editing action; several keys can share an action, such as Left,
// keypad Left and Ctrl+B.
struct KeyRule {
    KeySym sym;
    bool control;       // only with Control held and Alt not held
    InputKey action;
};

// actionFor searches this table from the top and returns the first entry whose key and control
// flag both match. The same KeySym can therefore carry different actions with and without Control.
const KeyRule kKeyRules[] = {
    {XK_Left, false, InputKey::Left},       {XK_KP_Left, false, InputKey::Left},
    {XK_b, true, InputKey::Left},           {XK_Right, false, InputKey::Right},
    {XK_KP_Right, false, InputKey::Right},  {XK_f, true, InputKey::Right},
    {XK_Home, false, InputKey::Home},       {XK_KP_Home, false, InputKey::Home},
    {XK_a, true, InputKey::Home},           {XK_End, false, InputKey::End},
    {XK_KP_End, false, InputKey::End},      {XK_e, true, InputKey::End},
    {XK_BackSpace, false, InputKey::BackSpace}, {XK_d, true, InputKey::BackSpace},
    {XK_Delete, false, InputKey::Delete},   {XK_KP_Delete, false, InputKey::Delete},
    {XK_Return, false, InputKey::Return},   {XK_KP_Enter, false, InputKey::Return},
    {XK_F20, false, InputKey::Cut},         {kSunCut, false, InputKey::Cut},
    {XK_x, true, InputKey::Cut},            {XK_F16, false, InputKey::Copy},
    {kSunCopy, false, InputKey::Copy},      {XK_F18, false, InputKey::Paste},
    {kSunPaste, false, InputKey::Paste},    {XK_v, true, InputKey::Paste},
    {XK_Insert, true, InputKey::Paste},     {XK_u, true, InputKey::Clear},
};

// Returns Unbound when no entry matches both the KeySym and the control flag exactly. Those keys
// go on to otherKey as typing or window keys.
InputKey actionFor(KeySym sym, bool control)
{
    for (const KeyRule &rule : kKeyRules)
        if (rule.sym == sym && rule.control == control)
            return rule.action;
    return InputKey::Unbound;
}

}  // namespace

/* ---- the field ---- */

ptinput::~ptinput() = default;

/* ---- pinput: the buffer and its editing ---- */

pinput::pinput(input *o) : owner(o), field()
{
    // Zero-filled, so strlen gives a length of 0 until text is set.
    text.assign(kDefaultMaximum + 1, '\0');
    markedtext.assign(kDefaultMaximum + 1, '\0');
    maximum = kDefaultMaximum;
    displaystart = text.data();
}

// The length is recounted up to the first NUL, so text written straight into the buffer (Default,
// Clear, MaxChars) is picked up by the next call.
void pinput::refreshLength() { length = static_cast<int>(strlen(text.data())); }

// Keeps cursor and firstvisible within 0..length. It also rebuilds displaystart, because MaxChars
// swaps in a new buffer and a pointer into the old one would then be stale.
void pinput::clampCursor()
{
    cursor = std::clamp(cursor, 0, length);
    firstvisible = std::clamp(firstvisible, 0, length);
    displaystart = text.data() + firstvisible;
}

void pinput::bell() { XBell(owner->display(), kt_internal::kRefusalBellVolume); }

// Typed characters, pasted text and text put in place of the mark go in
// here, as typing them one by one would: codes below 32 are left out, and
// all but digits in integer mode; the first byte that goes in replaces the
// mark, and what does not fit is dropped.  The text behind the cursor moves
// once for all of them.
void pinput::insertTyped(const char *s, int n)
{
    // A byte is accepted if it is 32 or above; in integer mode it must also be an ASCII digit.
    auto takes = [this](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return u > 31 && (!(flags & kInteger) || (u >= '0' && u <= '9'));
    };
    // Leading bytes that would be refused are skipped first. If none is accepted the call returns
    // here, and an existing mark stays untouched.
    int first = 0;
    while (first < n && !takes(s[first]))
        ++first;
    if (first == n)
        return;
    if (hasMark())
        deleteMark();
    // The room is counted after the mark is gone. For example, with maximum 64, length 60 and
    // "abcdef" typed, count ends at 4 and "ef" is dropped.
    int count = 0;
    for (int i = first; i < n && count < maximum - length; ++i)
        count += takes(s[i]);
    if (count <= 0)
        return;
    char *t = text.data();
    memmove(t + cursor + count, t + cursor, static_cast<size_t>(length - cursor));
    // A second pass over the same input copies the accepted bytes until exactly count have gone
    // in.
    for (int i = first, at = cursor; at < cursor + count; ++i)
        if (takes(s[i]))
            t[at++] = s[i];
    cursor += count;
    length += count;
    t[length] = '\0';
}

// The ends may come in either order and may lie outside the text, so they are sorted and clamped
// first. The memmove also carries the terminator. For example, "hello" marked 1..3 becomes "hlo",
// and a cursor at 4 moves to 2.
void pinput::deleteMark()
{
    int lo = std::min(markfrom, markto), hi = std::max(markfrom, markto);
    lo = std::clamp(lo, 0, length);
    hi = std::clamp(hi, 0, length);
    int size = hi - lo;
    char *t = text.data();
    memmove(t + lo, t + hi, static_cast<size_t>(length - hi + 1));
    length -= size;
    // Also right for a cursor the program placed before or inside the range.
    if (cursor > hi)
        cursor -= size;
    else if (cursor > lo)
        cursor = lo;
    // Setting markto to -1 is how every path in this file clears the mark.
    markto = -1;
    clampCursor();
}

// Requires cursor > 0, which handleKey checks; the move includes the terminator.
void pinput::deleteBefore()
{
    char *t = text.data();
    memmove(t + cursor - 1, t + cursor, static_cast<size_t>(length - cursor + 1));
    --cursor;
    --length;
}

// Requires cursor < length, which handleKey checks. The length - cursor bytes moved end with the
// terminator.
void pinput::deleteAt()
{
    char *t = text.data();
    memmove(t + cursor, t + cursor + 1, static_cast<size_t>(length - cursor));
    --length;
}

// Extends the mark with Shift. If an existing mark has the side being moved (markfrom for
// Left/Home, markto for Right/End) at the old cursor, that side follows the cursor. Otherwise a
// new mark spans the old and new cursor. For example, cursor 5 and Shift+Left with no mark gives
// markfrom 4, markto 5.
void pinput::shiftRule(bool fromSide, int before)
{
    if (fromSide) {
        if (hasMark() && markfrom == before) {
            markfrom = cursor;
        } else {
            markfrom = cursor;
            markto = before;
        }
    } else {
        if (hasMark() && markto == before) {
            markto = cursor;
        } else {
            markto = cursor;
            markfrom = before;
        }
    }
    offerSelection();
}

void pinput::moveCursor(InputKey action, bool shift)
{
    int before = cursor;
    bool fromSide = action == InputKey::Left || action == InputKey::Home;
    switch (action) {
    case InputKey::Left: cursor = std::max(cursor - 1, 0); break;
    case InputKey::Right: cursor = std::min(cursor + 1, length); break;
    case InputKey::Home: cursor = 0; break;
    // Only End reaches this branch, because handleKey calls moveCursor just for the four movement
    // actions.
    default: cursor = length; break;
    }
    if (shift)
        shiftRule(fromSide, before);
    else
        markto = -1;
}

int pinput::handleKey(XEvent *ev)
{
    int status = 0;
    int n = owner->LookupString(ev, keytext, sizeof keytext - 1, keysym, status);
    n = std::clamp(n, 0, static_cast<int>(sizeof keytext) - 1);
    keytext[n] = '\0';
    // The program may have changed the text since the last key, so length and cursor are brought
    // up to date before any editing.
    refreshLength();
    clampCursor();

    unsigned state = ev->xkey.state;
    // Control counts only without Alt, so Ctrl+Alt combinations never match the control bindings.
    bool control = (state & ControlMask) && !(state & Mod1Mask);
    bool shift = state & ShiftMask;
    KeySym lower = keysym;
    // With Control held, an upper-case letter from Shift is lowered, so Ctrl+Shift+X still finds
    // the Ctrl+x rule.
    if (control && keysym >= XK_A && keysym <= XK_Z)
        lower = keysym - XK_A + XK_a;
    InputKey action = actionFor(lower, control);
    // A Control combination without its own binding falls back to the plain key, so Ctrl+Left
    // still moves the cursor.
    if (action == InputKey::Unbound && control)
        action = actionFor(keysym, false);
    int result = GR_ACCEPTED;
    switch (action) {
    case InputKey::Left:
    case InputKey::Right:
    case InputKey::Home:
    case InputKey::End: moveCursor(action, shift); break;
    case InputKey::BackSpace:
    case InputKey::Delete:
        if (hasMark()) {
            deleteMark();
            // GR_NOTIFY is added only when the content changes; a refused deletion rings the bell
            // and stays at GR_ACCEPTED.
            result = GR_ACCEPTED | GR_NOTIFY;
        } else if (action == InputKey::BackSpace && cursor > 0) {
            deleteBefore();
            result = GR_ACCEPTED | GR_NOTIFY;
        } else if (action == InputKey::Delete && cursor < length) {
            deleteAt();
            result = GR_ACCEPTED | GR_NOTIFY;
        } else {
            bell();
        }
        break;
    case InputKey::Return:
        // The key is passed on to the window's handler; GSelected later ends the entry for Return
        // and keypad Enter.
        markto = -1;
        owner->DefaultKeyHandler(ev);
        break;
    case InputKey::Cut:
        // Only deletes. The marked text is already copied into markedtext and handed to ClipTo by
        // offerSelection when a mark is made, which is also why Copy has nothing to do.
        if (hasMark())
            deleteMark();
        break;
    case InputKey::Copy: break;
    // Only asks for the selection; the text arrives later through GClipHandler and receive.
    case InputKey::Paste: owner->ClipRequest(); break;
    case InputKey::Clear:
        text[0] = '\0';
        length = cursor = firstvisible = 0;
        markto = -1;
        break;
    case InputKey::Unbound:
        result = otherKey(ev, n, shift);
        // The focus has left the field, so the redraw is skipped and 0 is returned.
        if (result < 0)
            return 0;
        break;
    }
    redraw(Redraw::whole);
    return result;
}

// Typing, Shift+Insert and keys handed to the window: -1 when the focus moved.
int pinput::otherKey(XEvent *ev, int n, bool shift)
{
    unsigned state = ev->xkey.state;
    unsigned char c = static_cast<unsigned char>(keytext[0]);
    // Printable single bytes only: DEL and anything typed with Control or Alt go on to the checks
    // below.
    if (n == 1 && c > 31 && c != 127 && !(state & (ControlMask | Mod1Mask))) {
        // A full buffer still takes a typed character while there is a mark, because insertTyped
        // deletes the mark first.
        if (length < maximum || hasMark()) {
            insertTyped(keytext, 1);
            return GR_ACCEPTED | GR_NOTIFY;
        }
        bell();
        return GR_ACCEPTED;
    }
    if (keysym == XK_Insert && shift) {
        owner->ClipRequest();
        return GR_ACCEPTED;
    }
    // For a one-byte key the Alt bit is cleared from the event before the window's handler sees
    // it.
    if (n == 1)
        ev->xkey.state &= ~Mod1Mask;
    if (owner->DefaultKeyHandler(ev) == DK_FOCUSMOVED)
        return -1;
    return GR_ACCEPTED;
}

/* ---- input ---- */

input::input() : Ddraw(this), input_private(new (std::nothrow) pinput(this))
{
    // The private part is allocated with nothrow, so a failure gives a null pointer here instead
    // of an exception.
    if (!input_private)
        outOfMemory("input");
    Name("input");
    input_private->field.Name("inputfield");
    input_private->field.ParentClass(this);
}

input::~input()
{
    // Free runs only while a window exists.
    if (gg_win())
        Free();
    delete input_private;
}

void input::Text(const char *label)
{
    input_private->label = label;
    kt_internal::bindLabelShortcut(this, label);
}

void input::AlwaysMode()
{
    // Click mode is set only when defaults.inputmode is 0; Create later forces it on for mode 1
    // and off for mode 2.
    if (defaults.inputmode == 0)
        input_private->flags |= pinput::kClick;
}

void input::IntegerMode() { input_private->flags |= pinput::kInteger; }

void input::InvisibleMode() { input_private->flags |= pinput::kInvisible; }

// A negative n, or the current maximum, leaves both buffers as they are, but the view still
// scrolls back to the start and the cursor is clamped.
int input::MaxChars(int n)
{
    pinput *p = input_private;
    if (n >= 0 && n != p->maximum) {
        // Both buffers are replaced together, so the maximum never outgrows either.
        std::vector<char> text(static_cast<size_t>(n) + 1, '\0');
        std::vector<char> marked(static_cast<size_t>(n) + 1, '\0');
        // At most n bytes are copied, and the extra zero byte ends the text. For example, "abcdef"
        // with MaxChars(3) becomes "abc", length 3.
        strncpy(text.data(), p->text.data(), static_cast<size_t>(n));
        p->text.swap(text);
        p->markedtext.swap(marked);
        p->maximum = n;
        p->refreshLength();
        p->markto = -1;
    }
    p->firstvisible = 0;
    p->clampCursor();
    return p->maximum;
}

void input::Default(const char *text)
{
    pinput *p = input_private;
    // A null text sets an empty entry, and a longer one is cut at maximum characters.
    strncpy(p->text.data(), text ? text : "", static_cast<size_t>(p->maximum));
    p->text[p->maximum] = '\0';
    p->refreshLength();
    p->firstvisible = 0;
    p->markto = -1;
    p->clampCursor();
    if (gg_win())
        p->redraw(pinput::Redraw::whole);
}

// The buffer must hold maximum + 1 bytes.
void input::Input(char *buffer) { Input(buffer, input_private->maximum + 1); }

void input::Input(char *buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    strncpy(buffer, input_private->text.data(), static_cast<size_t>(size - 1));
    buffer[size - 1] = '\0';
}

void input::Cursor(int position)
{
    pinput *p = input_private;
    p->refreshLength();
    // The unsigned comparison catches negatives too: -1 becomes a huge value and is set to length.
    if (static_cast<unsigned>(position) > static_cast<unsigned>(p->length))
        position = p->length;
    if (gg_win()) {
        // The cursor line is erased at its old place before the cursor moves, so no stale line
        // stays on screen.
        p->redraw(pinput::Redraw::eraseCursor);
        p->cursor = position;
        p->redraw(pinput::Redraw::whole);
    } else {
        p->cursor = position;
    }
}

int input::Cursor() { return input_private->cursor; }

void input::MarkTo(int position)
{
    pinput *p = input_private;
    p->markfrom = p->cursor;
    Cursor(position);
    // The mark runs from the old cursor to the clamped new one.
    p->markto = p->cursor;
    if (gg_win()) {
        p->offerSelection();
        p->redraw(pinput::Redraw::whole);
    }
}

int input::MarkSize()
{
    pinput *p = input_private;
    // Counts characters between the ends whichever order they are in; 0 when there is no mark.
    return p->hasMark() ? std::abs(p->markto - p->markfrom) : 0;
}

void input::MarkedText(char *buffer) { MarkedText(buffer, input_private->maximum + 1); }

void input::MarkedText(char *buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    strncpy(buffer, input_private->markedtext.data(), static_cast<size_t>(size - 1));
    buffer[size - 1] = '\0';
}

// Replaces the marked range with `text` (inserted where the range began, as
// if typed); without a mark the text is inserted at the cursor.
void input::ReplaceMarkedText(const char *text)
{
    pinput *p = input_private;
    p->refreshLength();
    p->clampCursor();
    if (p->hasMark())
        p->deleteMark();
    if (text)
        p->insertTyped(text, static_cast<int>(std::min<size_t>(strlen(text), std::numeric_limits<int>::max())));
    if (gg_win())
        p->redraw(pinput::Redraw::whole);
}

void input::GSetLimits()
{
    pinput *p = input_private;
    const char *label = p->label ? p->label : "";
    p->labelwidth = textlength(this, label, gg_font());
    size_t chars = strlen(label);
    // The average width comes from the label, or half of "MM" with no label. For example, a label
    // 40 pixels wide with 8 characters gives 5, so minwidth is 25 + 40 + 12 = 77.
    int average = chars ? p->labelwidth / static_cast<int>(chars) : textlength(this, "MM", gg_font()) / 2;
    minwidth = 5 * average + p->labelwidth + 12;
    minheight = maxheight = textheight(this, label, gg_font()) + 10;
    if (p->label)
        before_x = p->labelwidth + 9;
    limits_valid = 1;
}

int input::Create()
{
    // A second Create on an existing window succeeds without doing anything.
    if (win)
        return 1;
    pinput *p = input_private;
    Background(col_background());
    BorderSize(2);
    KeyBorder();
    if (defaults.inputmode == 1)
        p->flags |= pinput::kClick;
    else if (defaults.inputmode == 2)
        p->flags &= ~pinput::kClick;
    if (!gadget::Create())
        return 0;
    if (!limits_valid) {
        // Without a GSetLimits pass, the label width is measured here so that before_x and fieldX
        // are right.
        p->labelwidth = textlength(this, p->label ? p->label : "", gg_font());
        if (p->label)
            before_x = p->labelwidth + 7;
    }
    Mode(GM_COMPRESSEXPOSE | GM_SELECTION | GM_FOCUS);
    int r = RealSize();
    // The field sits inside the border of size r, to the right of any label.
    p->field.Dimensions(gg_win(), p->fieldX(), r + 1, p->fieldWidth(), gg_height() - 2 * r - 1);
    p->field.Background(gg_locked() ? col_background() : col_markbackground());
    p->field.CopyFont(this);
    // If the field cannot be made, the entry's own window is freed as well, and Create reports
    // failure.
    if (!p->field.Create()) {
        gadget::Free();
        return 0;
    }
    bool click = p->flags & pinput::kClick;
    // In click mode the field shows an arrow until it has focus; GActionPress switches it to the
    // text cursor.
    p->field.MCursor(click ? XC_top_left_arrow : XC_xterm);
    const unsigned fieldMode = GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_TICKFOCUSED | GM_FOCUS | GM_HOVER | GM_MOTION |
                               GM_BUTTON2 | GM_BUTTON1;
    p->field.Mode(click ? fieldMode | GM_LASTMOTION : fieldMode);
    // From here on the field's events come to this gadget's protocol methods.
    p->field.SendEventTo(this);
    return 1;
}

void input::Resize(int width, int height)
{
    kt_internal::boundArguments(width, height);
    pinput *p = input_private;
    gadget::Resize(width, height);
    // The field is resized only after it exists; before Create, Dimensions there sets its size.
    if (p->field.gg_win())
        p->field.Resize(p->fieldWidth(), height - 2 * RealSize() - 1);
}

void input::Lock()
{
    // Lock, Unlock, Block and Unblock each act on both the gadget and its inner field.
    gadget::Lock();
    input_private->field.Lock();
}

void input::Unlock()
{
    gadget::Unlock();
    input_private->field.Unlock();
}

void input::Block(int n)
{
    gadget::Block(n);
    input_private->field.Block(n);
}

void input::Unblock(int n)
{
    gadget::Unblock(n);
    input_private->field.Unblock(n);
}

void input::Free()
{
    // PRIMARY is given up while the window still exists; the field is freed before the gadget that
    // contains it.
    input_private->releaseSelection();
    if (input_private->field.gg_win())
        input_private->field.Free();
    gadget::Free();
}

/* ---- focus and keys ---- */

int input::GActivate(XEvent *ev, int type)
{
    pinput *p = input_private;
    switch (type) {
    case GT_MOUSE: return p->press(ev);
    case GT_CROSSING:
        // Without click mode, entering the gadget gives the field the keyboard; locked entries and
        // click mode ignore crossings.
        if (gg_locked() || (p->flags & pinput::kClick))
            return 0;
        p->field.ActivateKey();
        return GR_ACCEPTED;
    // Keys are handled only while the field has focus.
    case GT_KEY: return (p->flags & pinput::kFocused) ? p->handleKey(ev) : 0;
    // Ticks drive cursor blinking and the scrolling of a mark dragged beyond the field.
    case GT_TICK: p->tick(); return 0;
    default: return 0;
    }
}

void input::GActionPress(int, int, int, int, unsigned, int, int type)
{
    pinput *p = input_private;
    if (!(type & GT_FOCUS))
        return;
    // Focus that lands on the gadget itself is passed on to the field.
    if (pathchild != &p->field) {
        p->field.ActivateKey();
        return;
    }
    p->flags |= pinput::kFocused;
    p->drawFocusMark();
    if (p->flags & pinput::kClick)
        p->field.MCursor(XC_xterm);
    p->redraw(pinput::Redraw::whole);
}

void input::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    pinput *p = input_private;
    // Only losing focus from the field clears the focused state.
    if (!(type & GT_FOCUS) || pathchild != &p->field)
        return;
    p->flags &= ~pinput::kFocused;
    p->drawFocusMark();
    if (p->flags & pinput::kClick)
        p->field.MCursor(XC_top_left_arrow);
    p->redraw(pinput::Redraw::whole);
}

int input::GSelected(XEvent *, int type, int)
{
    pinput *p = input_private;
    if (type == GT_MOUSE)
        return p->release();
    // Return or keypad Enter, seen in handleKey, clears the mark, gives up the keyboard and
    // reports the entry as selected.
    if (type == GT_KEY && (p->keysym == XK_Return || p->keysym == XK_KP_Enter)) {
        p->markto = -1;
        p->field.DeactivateKey();
        return GR_SELECTED;
    }
    return 0;
}
