/* The multi-line text box's text model: line-feed-separated lines kept in
 * a gap buffer (gapbuffer.cpp) with the cursor, anchor and mark, tab
 * expansion, word breaking at a maximum line length, the editing
 * operations and the key table.  The windows, drawing, scrolling, mouse and
 * Edit menu are in textbox_draw.cpp, which shares the private part declared
 * in textbox_p.h. */
#include <ketrel/textbox.h>
#include "lists/textbox_p.h"

#include "core/Xwindows_internal.h"
#include "core/bounds_internal.h"
#include "controls/editkeys_internal.h"
#include <ketrel/eprintf.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kTabWidth = 4;
constexpr int kKeyBufferSize = 50;
using kt_internal::kSunCopy;
using kt_internal::kSunCut;
using kt_internal::kSunPaste;

enum class BoxKey { Unbound, Left, Right, Up, Down, Prior, Next, Home, End, Return, BackSpace, Delete, Tab, Paste, Cut, Copy };

struct KeyRule {
    KeySym sym;
    bool control;       // only with Control held
    BoxKey action;
};

// Control-key rules are the editing keys that a read-only box hands on.
const KeyRule kKeyRules[] = {
    {XK_Left, false, BoxKey::Left},         {XK_KP_Left, false, BoxKey::Left},
    {XK_Right, false, BoxKey::Right},       {XK_KP_Right, false, BoxKey::Right},
    {XK_Up, false, BoxKey::Up},             {XK_KP_Up, false, BoxKey::Up},
    {XK_Down, false, BoxKey::Down},         {XK_KP_Down, false, BoxKey::Down},
    {XK_Prior, false, BoxKey::Prior},       {XK_KP_Prior, false, BoxKey::Prior},
    {XK_Next, false, BoxKey::Next},         {XK_KP_Next, false, BoxKey::Next},
    {XK_Home, false, BoxKey::Home},         {XK_KP_Home, false, BoxKey::Home},
    {XK_a, true, BoxKey::Home},             {XK_End, false, BoxKey::End},
    {XK_KP_End, false, BoxKey::End},        {XK_e, true, BoxKey::End},
    {XK_Return, false, BoxKey::Return},     {XK_KP_Enter, false, BoxKey::Return},
    {XK_BackSpace, false, BoxKey::BackSpace},
    {XK_Delete, false, BoxKey::Delete},     {XK_KP_Delete, false, BoxKey::Delete},
    {XK_Tab, false, BoxKey::Tab},
    {XK_v, true, BoxKey::Paste},            {XK_F18, false, BoxKey::Paste},
    {kSunPaste, false, BoxKey::Paste},
    {XK_x, true, BoxKey::Cut},              {XK_F20, false, BoxKey::Cut},
    {kSunCut, false, BoxKey::Cut},
    {XK_c, true, BoxKey::Copy},             {XK_F16, false, BoxKey::Copy},
    {kSunCopy, false, BoxKey::Copy},
};

BoxKey actionFor(KeySym sym, bool control)
{
    for (const KeyRule &rule : kKeyRules)
        if (rule.sym == sym && rule.control == control)
            return rule.action;
    return BoxKey::Unbound;
}

// Hands s[0, n) on as it goes into the buffer: run(p, k) for each piece
// stored as it is, spaces(k) for each tab, in order.  NUL would end the text
// early and the CR of a CR LF pair is the line end of another system: both
// are left out.  A tab becomes the spaces to the next multiple of
// kTabWidth from its column; `column` is that of s[0].  The three bytes
// that need care are found with memchr, each kind once over the text, so
// that the bytes between them go in one piece.
template <typename Run, typename Spaces>
void forEachPiece(const char *s, long n, int column, Run run, Spaces spaces)
{
    const char *const end = s + n;
    auto next = [end](const char *from, char c) {
        const void *q = memchr(from, c, static_cast<size_t>(end - from));
        return q ? static_cast<const char *>(q) : end;
    };
    const char *tab = next(s, '\t'), *cr = next(s, '\r'), *nul = next(s, '\0');
    // The column at a byte is `base` plus the bytes from `from` to it when
    // no line feed lies between, else the bytes since the last line feed.
    const char *from = s;
    long base = column;
    auto columnAt = [&](const char *q) {
        const void *lf = memrchr(from, '\n', static_cast<size_t>(q - from));
        return lf ? q - (static_cast<const char *>(lf) + 1) : base + (q - from);
    };
    for (const char *p = s; p < end;) {
        if (tab < p)
            tab = next(p, '\t');
        if (cr < p)
            cr = next(p, '\r');
        if (nul < p)
            nul = next(p, '\0');
        const char *q = std::min({tab, cr, nul});
        if (q > p)
            run(p, q - p);
        if (q == end)
            break;
        p = q + 1;
        if (*q == '\r' && !(p < end && *p == '\n')) {
            run(q, 1);      // a lone CR is a byte like any other
            continue;
        }
        base = columnAt(q);
        if (*q == '\t') {
            int k = kTabWidth - static_cast<int>(base % kTabWidth);
            spaces(k);
            base += k;
        }
        from = p;
    }
}

}  // namespace

pttextbox::~pttextbox() = default;

/* ---- the text model ---- */

ptextbox::ptextbox(textbox *o) : owner(o) {}

int ptextbox::markLow() const { return std::min(markstart, markend); }

int ptextbox::markHigh() const { return std::max(markstart, markend); }

void ptextbox::bell()
{
    if (Display *d = owner->display())
        XBell(d, kt_internal::kRefusalBellVolume);
}

// A change at `offset` leaves the start of every earlier line where it was.
void ptextbox::forgetCacheFrom(int offset)
{
    if (offset < cacheoff) {
        cacheline = 0;
        cacheoff = 0;
    }
}

// Scans from the start or from the last line looked up, whichever is
// nearer, so that walking through the view costs what it moves.
int ptextbox::lineStart(int line)
{
    if (line < 0 || line >= lines)
        return -1;
    int pos = 0, l = 0;
    if (line >= cacheline || cacheline - line < line) {
        pos = cacheoff;
        l = cacheline;
    }
    while (l < line) {
        int q = findLineFeed(pos);
        if (q < 0)
            return -1;
        pos = q + 1;
        ++l;
    }
    while (l > line) {
        pos = (pos > 1 ? findLineFeedBefore(pos - 1) : -1) + 1;
        --l;
    }
    cacheline = line;
    cacheoff = pos;
    return pos;
}

int ptextbox::lineLength(int start) const
{
    if (!text || start < 0 || start > length)
        return 0;
    int q = findLineFeed(start);
    return q < 0 ? length - start : q - start;
}

int ptextbox::lineOf(int offset)
{
    int column, line;
    locate(offset, column, line);
    return line;
}

void ptextbox::locate(int offset, int &column, int &line)
{
    offset = std::clamp(offset, 0, length);
    if (offset >= cacheoff)
        line = cacheline + countLineFeedsIn(cacheoff, offset);
    else if (offset > cacheoff / 2)
        line = cacheline - countLineFeedsIn(offset, cacheoff);
    else
        line = countLineFeedsIn(0, offset);
    int start = findLineFeedBefore(offset) + 1;
    column = offset - start;
    cacheline = line;
    cacheoff = start;
}

// A column beyond the line's end gives its end, a line beyond the last the
// end of the text.
int ptextbox::offsetAt(int column, int line)
{
    int start = lineStart(std::max(line, 0));
    if (start < 0)
        return length;
    return start + std::clamp(column, 0, lineLength(start));
}

long ptextbox::storedSize(const char *s, long n, int column)
{
    long size = 0;
    forEachPiece(s, n, column, [&size](const char *, long k) { size += k; }, [&size](int k) { size += k; });
    return size;
}

bool ptextbox::fits(long size, long replaced) const
{
    return size <= textbox::MaxTextSize - (static_cast<long>(length) - replaced);
}

// Inserts s[0..n) at `at`, whose column is `column`, with tabs expanded;
// the bytes stored, or -1 when the text would grow beyond the maximum or
// no memory was left (nothing is inserted then).
int ptextbox::insertAt(int at, const char *s, long n, int column)
{
    const long size = storedSize(s, n, column);
    if (!fits(size, 0) || !reserve(size))
        return -1;
    at = std::clamp(at, 0, length);
    moveGap(at);
    char *out = text + at;
    forEachPiece(
        s, n, column,
        [&out](const char *p, long k) {
            memcpy(out, p, static_cast<size_t>(k));
            out += k;
        },
        [&out](int k) {
            memset(out, ' ', static_cast<size_t>(k));
            out += k;
        });
    length += static_cast<int>(size);
    gap += static_cast<int>(size);
    lines += countLineFeeds(text + at, static_cast<int>(size));
    forgetCacheFrom(at);
    return static_cast<int>(size);
}

void ptextbox::eraseRange(int lo, int hi)
{
    lo = std::clamp(lo, 0, length);
    hi = std::clamp(hi, lo, length);
    if (lo == hi || !text)
        return;
    lines -= countLineFeedsIn(lo, hi);
    moveGap(lo);
    length -= hi - lo;
    forgetCacheFrom(lo);
}

// Breaks the lines of the freshly typed bytes [from, to) where the column
// passes the maximum line length, at the last space that still fits.
void ptextbox::wrapTyped(int from, int to)
{
    if (maxlinelength <= 0 || !text)
        return;
    int linestart = findLineFeedBefore(from) + 1;
    // Only the first maxlinelength bytes of a line can hold its break, so
    // a line found without a space there stays long whatever follows; each
    // byte of a long pasted line looking back over the whole line again
    // would take time growing with the square of its length.
    int unbreakable = -1;
    for (int p = from; p < to; ++p) {
        if (at(p) == '\n') {
            linestart = p + 1;
            continue;
        }
        while (p + 1 - linestart > maxlinelength && linestart != unbreakable) {
            int space = -1;
            for (int j = std::min(p, linestart + maxlinelength - 1); j >= linestart; --j)
                if (at(j) == ' ') {
                    space = j;
                    break;
                }
            if (space < 0) {
                unbreakable = linestart;
                break;
            }
            text[physical(space)] = '\n';
            ++lines;
            linestart = space + 1;
            forgetCacheFrom(space);
            if (drawable())
                hscroller.Position(left = 0);
        }
    }
}

bool ptextbox::typeText(const char *s, long n)
{
    if ((options & kReadOnly) || !s || n <= 0)
        return false;
    // Too much text is refused before the mark goes, so that a refusal
    // changes nothing.
    const int lo = hasMark() ? std::clamp(markLow(), 0, length) : coff;
    const int hi = hasMark() ? std::clamp(markHigh(), 0, length) : coff;
    int column = ccol, line = cline;
    if (lo != coff)
        locate(lo, column, line);
    const bool splitLineEnd = s[0] == '\n' && lo > 0 && at(lo - 1) == '\r';
    if (!fits(storedSize(s, n, column), hi - lo + (splitLineEnd ? 1 : 0))) {
        bell();
        return false;
    }
    if (hasMark())
        deleteMark();
    // A CR LF pair split between two pieces of a paste is one line end too.
    if (s[0] == '\n' && coff > 0 && at(coff - 1) == '\r') {
        eraseRange(coff - 1, coff);
        placeCursor(coff - 1);
    }
    int oldlines = lines;
    int inserted = insertAt(coff, s, n, ccol);
    if (inserted < 0) {
        bell();
        return false;
    }
    wrapTyped(coff, coff + inserted);
    coff += inserted;
    locate(coff, ccol, cline);
    if (lines == oldlines) {
        int start = lineStart(cline);
        widest = std::max(widest, lineLength(start));
        if (drawable())
            hscroller.Items(widest);
        drawLines(cline, cline);
    } else {
        computeSizes();
        drawAll();
    }
    showCursor();
    setAnchor();
    return true;
}

void ptextbox::cutMark()
{
    if (!hasMark())
        return;
    deleteMark();
    showCursor();
    trim();
    setAnchor();
}

void ptextbox::deleteMark()
{
    int lo = std::clamp(markLow(), 0, length), hi = std::clamp(markHigh(), 0, length);
    eraseRange(lo, hi);
    removeMark();
    placeCursor(lo);
    computeSizes();
    drawAll();
}

void ptextbox::deleteOne(bool before)
{
    if (options & kReadOnly)
        return;
    if (hasMark()) {
        deleteMark();
        showCursor();
        trim();
        setAnchor();
        return;
    }
    int at = before ? coff - 1 : coff;
    if (at < 0 || at >= length) {
        bell();
        return;
    }
    bool linefeed = this->at(at) == '\n';
    eraseRange(at, at + 1);
    placeCursor(at);
    if (linefeed) {
        widest = std::max(widest, lineLength(lineStart(cline)));
        computeSizes();
        drawAll();
    } else {
        drawLines(cline, cline);
    }
    showCursor();
    trim();
    setAnchor();
}

void ptextbox::placeCursor(int offset)
{
    coff = std::clamp(offset, 0, length);
    locate(coff, ccol, cline);
}

void ptextbox::setAnchor()
{
    acol = ccol;
    aline = cline;
    aoff = coff;
}

void ptextbox::removeMark()
{
    markstart = markend = -1;
    lockCutCopy(true);
}

// Empties the text and puts the cursor at the start; the mark goes too,
// with or without windows, so that no offset outlives the text.  Text too
// large to hold is refused first: the old text, cursor, mark and view stay.
bool ptextbox::replaceAll(const char *s)
{
    if (s && !fits(storedSize(s, static_cast<long>(strlen(s)), 0), length)) {
        bell();
        return false;
    }
    length = 0;
    gap = 0;
    lines = 1;
    cacheline = cacheoff = 0;
    removeMark();
    top = left = 0;
    placeCursor(0);
    setAnchor();
    widest = 0;
    computeSizes();
    showCursor();
    owner->textbox::AppendText(s);
    // Appending draws every row only for an empty text; otherwise it draws
    // the lines it added, or nothing when it refused the text, and the rows
    // below would go on showing the old text.
    if (!s || *s)
        drawLines(length > 0 ? lines : 0, top + rows - 1);
    trim();
    return true;
}

void ptextbox::clampState()
{
    coff = std::clamp(coff, 0, length);
    if (hasMark()) {
        markstart = std::clamp(markstart, 0, length);
        markend = std::clamp(markend, 0, length);
    }
}

/* ---- keys ---- */

// After a cursor movement by a key: the mark follows the Shift key.
void ptextbox::moved(bool shift, int oldline)
{
    if (shift) {
        if (!hasMark())
            markstart = aoff;
        markend = coff;
        if (markstart == markend)
            removeMark();
        else
            offerMark();
        drawLines(std::min(oldline, cline), std::max(oldline, cline));
    } else if (hasMark()) {
        removeMark();
        drawAll();
    }
    setAnchor();
    showCursor();
}

int ptextbox::key(XEvent *ev)
{
    char buffer[kKeyBufferSize];
    KeySym sym = 0;
    int status = 0;
    int n = owner->LookupString(ev, buffer, sizeof buffer - 1, sym, status);
    n = std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1);
    buffer[n] = '\0';
    clampState();

    unsigned state = ev->xkey.state;
    bool control = state & ControlMask;
    bool shift = state & ShiftMask;
    bool readonly = options & kReadOnly;
    KeySym lower = sym;
    if (control && sym >= XK_A && sym <= XK_Z)
        lower = sym - XK_A + XK_a;
    BoxKey action = actionFor(lower, control);
    if (action == BoxKey::Unbound && control)
        action = actionFor(sym, false);
    if (action == BoxKey::Unbound && sym == XK_Insert && shift)
        action = BoxKey::Paste;
    bool handedOn = control || (sym == XK_Insert && shift);
    if (readonly && handedOn &&
        (action == BoxKey::Home || action == BoxKey::End || action == BoxKey::Paste || action == BoxKey::Cut ||
         action == BoxKey::Copy)) {
        owner->DefaultKeyHandler(ev);
        return 0;
    }

    eraseCursor();
    int oldline = cline;
    switch (action) {
    case BoxKey::Left:
        if (coff == 0)
            bell();
        else
            placeCursor(coff - 1);
        moved(shift, oldline);
        break;
    case BoxKey::Right:
        if (coff >= length)
            bell();
        else
            placeCursor(coff + 1);
        moved(shift, oldline);
        break;
    case BoxKey::Up:
    case BoxKey::Down: {
        bool up = action == BoxKey::Up;
        if (up ? cline == 0 : cline >= lines - 1)
            bell();
        else
            placeCursor(offsetAt(ccol, up ? cline - 1 : cline + 1));
        moved(shift, oldline);
        break;
    }
    case BoxKey::Prior:
    case BoxKey::Next: {
        int page = std::max(rows, 1);
        int target = action == BoxKey::Prior ? std::max(cline - page, 0) : std::min(cline + page, lines - 1);
        placeCursor(offsetAt(ccol, target));
        moved(shift, oldline);
        break;
    }
    case BoxKey::Home: placeCursor(coff - ccol); moved(shift, oldline); break;
    case BoxKey::End: placeCursor(coff - ccol + lineLength(coff - ccol)); moved(shift, oldline); break;
    case BoxKey::Return: typeText("\n", 1); break;
    case BoxKey::BackSpace: deleteOne(true); break;
    case BoxKey::Delete: deleteOne(false); break;
    case BoxKey::Tab:
        if ((state & Mod1Mask) || readonly) {
            ev->xkey.state &= ~Mod1Mask;
            owner->DefaultKeyHandler(ev);
        } else {
            typeText("\t", 1);
        }
        break;
    case BoxKey::Paste:
        if (!readonly)
            owner->ClipRequest();
        break;
    case BoxKey::Cut:
        if (!readonly)
            cutMark();
        break;
    case BoxKey::Copy: break;
    case BoxKey::Unbound: {
        unsigned char c = static_cast<unsigned char>(buffer[0]);
        if (n == 1 && !(state & (ControlMask | Mod1Mask)) && c >= ' ' && c != 127) {
            if (!readonly)
                typeText(buffer, 1);
        } else {
            if (n == 1)
                ev->xkey.state &= ~Mod1Mask;
            owner->DefaultKeyHandler(ev);
        }
        break;
    }
    }
    drawCursor();
    return 0;
}

/* ---- textbox: options and text ---- */

textbox::textbox() : Ddraw(this), textbox_private(new (std::nothrow) ptextbox(this))
{
    if (!textbox_private)
        outOfMemory("textbox");
    ptextbox *p = textbox_private;
    BorderSize(2);
    KeyBorder();
    Font(FONT_FIXED);
    Name("textbox");
    p->hscroller.Name("hscroller");
    p->hscroller.ParentClass(this);
    p->vscroller.Name("vscroller");
    p->vscroller.ParentClass(this);
    p->body.Name("body");
    p->body.ParentClass(this);
    p->menu.ParentClass(this);
    p->hscroller.Arrows();
    p->vscroller.Arrows();
    p->hscroller.drawflags |= 1;
    p->vscroller.drawflags |= 1;
}

textbox::~textbox()
{
    if (gg_win())
        Free();
    delete textbox_private;
}

void textbox::ReadOnly() { textbox_private->options |= ptextbox::kReadOnly; }

void textbox::AlwaysShowLast() { textbox_private->options |= ptextbox::kAlwaysShowLast; }

void textbox::MinRows(int n) { textbox_private->minrows = std::max(kt_internal::boundedArgument(n), 1); }

void textbox::MinCols(int n) { textbox_private->mincols = std::max(kt_internal::boundedArgument(n), 1); }

void textbox::MaxLineLength(int n)
{
    textbox_private->maxlinelength = std::max(kt_internal::boundedArgument(n), 0);
}

void textbox::AppendText(const char *text)
{
    ptextbox *p = textbox_private;
    if (!text)
        return;
    if (!*text) {
        p->drawAll();
        return;
    }
    int oldlast = p->lines - 1;
    int start = p->lineStart(oldlast);
    int column = start < 0 ? 0 : p->length - start;
    if (p->insertAt(p->length, text, static_cast<long>(strlen(text)), column) < 0) {
        p->bell();
        return;
    }
    p->clampState();
    p->computeSizes();
    if (p->options & ptextbox::kAlwaysShowLast) {
        p->placeCursor(p->lineStart(p->lines - 1));
        p->setAnchor();
        p->drawLines(oldlast, p->lines - 1);
        p->showCursor();
    } else {
        p->drawLines(oldlast, p->lines - 1);
    }
}

void textbox::InsertText(const char *text, int column, int line)
{
    ptextbox *p = textbox_private;
    if (!text || !*text)
        return;
    p->clampState();
    const long n = static_cast<long>(strlen(text));
    int before = p->coff;
    const int at = p->offsetAt(column, line);
    int atcolumn, atline;
    p->locate(at, atcolumn, atline);
    // Refused before anything moves: the cursor and the mark stay.
    if (!p->fits(ptextbox::storedSize(text, n, atcolumn), 0)) {
        p->bell();
        return;
    }
    p->placeCursor(at);
    p->removeMark();
    int inserted = p->insertAt(at, text, n, p->ccol);
    if (inserted < 0) {
        p->bell();
        p->placeCursor(before);
        return;
    }
    p->computeSizes();
    if (p->options & ptextbox::kAlwaysShowLast) {
        p->placeCursor(p->lineStart(p->lines - 1));
        p->setAnchor();
        p->drawAll();
        p->showCursor();
    } else {
        // The cursor stays on the byte it was on.
        p->placeCursor(before > at ? before + inserted : before);
        p->setAnchor();
        int from = p->lineOf(at);
        p->drawLines(std::max(from - 1, 0), p->lines - 1);
    }
    p->trim();
}

void textbox::ReplaceText(const char *text) { textbox_private->replaceAll(text); }

void textbox::ReplaceMarkedText(const char *text)
{
    ptextbox *p = textbox_private;
    p->clampState();
    if (!p->hasMark())
        return;
    unsigned char saved = p->options & ptextbox::kReadOnly;
    p->options &= ~ptextbox::kReadOnly;
    bool changed = true;
    if (text && *text)
        changed = p->typeText(text, static_cast<long>(strlen(text)));
    else
        p->deleteOne(false);
    p->options |= saved;
    // Text too large was refused: the view stays where it was.
    if (!changed)
        return;
    p->showCursor();
    p->drawCursor();
}

int textbox::TextSize() { return textbox_private->length; }

void textbox::CopyText(char *buffer, int size)
{
    ptextbox *p = textbox_private;
    if (!buffer || size <= 0)
        return;
    int n = std::min(size - 1, p->length);
    if (n > 0)
        memcpy(buffer, p->span(0, n), static_cast<size_t>(n));
    buffer[n] = '\0';
}

int textbox::MarkedTextSize()
{
    ptextbox *p = textbox_private;
    p->clampState();
    return p->hasMark() ? p->markHigh() - p->markLow() : 0;
}

void textbox::CopyMarkedText(char *buffer, int size)
{
    ptextbox *p = textbox_private;
    if (!buffer || size <= 0)
        return;
    p->clampState();
    int n = p->hasMark() ? std::min(size - 1, p->markHigh() - p->markLow()) : 0;
    if (n > 0)
        memcpy(buffer, p->span(p->markLow(), p->markLow() + n), static_cast<size_t>(n));
    buffer[n] = '\0';
}

void textbox::MarkTo(int column, int line)
{
    ptextbox *p = textbox_private;
    p->clampState();
    p->markstart = p->coff;
    p->placeCursor(p->offsetAt(column, line));
    p->setAnchor();
    p->showCursor();
    p->markend = p->coff;
    if (p->markstart == p->markend)
        p->removeMark();
    else
        p->offerMark();
    p->drawAll();
}

void textbox::Cursor(int &column, int &line)
{
    column = textbox_private->ccol;
    line = textbox_private->cline;
}

void textbox::CursorTo(int column, int line)
{
    ptextbox *p = textbox_private;
    p->eraseCursor();
    p->placeCursor(p->offsetAt(column, line));
    p->setAnchor();
    p->showCursor();
    p->drawCursor();
}

void textbox::TopLine(int line)
{
    ptextbox *p = textbox_private;
    line = std::min(line, p->lines - 1);
    if (line >= 0)
        p->scrollTo(line, p->left);
}

int textbox::TopLine() { return textbox_private->top; }

void textbox::ShowLine(int line)
{
    ptextbox *p = textbox_private;
    line = std::min(line, p->lines - 1);
    if (line < p->cline)
        p->scrollTo(std::max(line, 0), p->left);
    else if (line - p->cline > p->rows)
        p->scrollTo(line - p->rows, p->left);
    p->drawAll();
}

int textbox::TotalLines() { return textbox_private->lines; }

int textbox::visible_rows() { return textbox_private->rows; }

int textbox::visible_cols() { return textbox_private->cols; }
