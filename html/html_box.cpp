/* html_box: sizing, line layout with alignment and indentation, the
 * creating, moving and drawing passes over the drawing targets, and text
 * marking.  Every pass is one walk over the box's items (plus one walk per
 * finished aligned line); sub-boxes run their passes from their
 * html_box2item in the enclosing box. */
#include "html/html_box_p.h"

#include "html/html_item_p.h"
#include "html/html_parser_p.h"


#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

int html_breaksum = 0;

namespace {

const char kBlack[] = "#000000";

// Items between two marks of the drawing index.
constexpr int kChunkItems = 32;

// A width no line reaches: lines end only at breaks.  Alignment arithmetic
// on it stays far from overflowing.
constexpr int kUnwrapped = INT_MAX / 4;

}  // namespace

html_box::html_box(unsigned s, FONTSIZE sz, ADJUST a)
    : defstyle(s), defsize(sz), defadjust(a), style(s), size(sz), adjust(a), target(CreateDrawspec(this))
{
}

html_box::~html_box()
{
    // Items go first: a callback item still tells this box it is leaving.
    // Their memory goes with the document's arena; once the sizing pass has
    // seen that no item but those holding sub-boxes has a destructor with
    // work to do, only those are destroyed, not every word of the box.
    if (subBoxesKnown && !itemsLeave) {
        for (html_item *item : subBoxes)
            delete item;
    } else {
        for (html_item *item = first; item;) {
            html_item *following = item->next;
            delete item;
            item = following;
        }
    }
    first = nullptr;
    delete target;
}

/* ---- building ---- */

html_box *html_box::innermost()
{
    html_box *b = this;
    while (b->open)
        b = b->open;
    return b;
}

void html_box::AddItem(html_item *item)
{
    html_box *b = innermost();
    *b->last = item;
    b->last = &item->next;
    b->subBoxesKnown = false;
}

html_box *html_box::CreateBox(html_arena &arena)
{
    html_box *at = innermost();
    html_box *b = new (arena.take(sizeof(html_box))) html_box(at->defstyle, at->defsize, at->defadjust);
    b->parent = at;
    at->open = b;
    return b;
}

void html_box::ResetBox()
{
    html_box *b = this;
    if (!b->open)
        return;
    while (b->open->open)
        b = b->open;
    b->open = nullptr;
}

void html_box::SetData(const char *text)
{
    if (text)
        innermost()->data = text;
}

char *html_box::GetData() { return data.data(); }

/* ---- sizing ---- */

void html_box::resetState()
{
    style = defstyle;
    size = defsize;
    adjust = defadjust;
    flags = (flags & NOWRAP_DEFAULT) ? NOWRAP_DEFAULT | NOWRAP_NOW : 0;
    color = kBlack;
}

void html_box::tellFont()
{
    target->Font(style, size);
    toldstyle = style;
    toldsize = size;
    spaceWidth = spaceHeight = -1;
}

void html_box::CalcSize()
{
    resetState();
    tellFont();
    naturalWidth = -1;
    subBoxes.clear();
    drawsBeyondRows = false;
    itemsLeave = false;
    background = nullptr;
    for (html_item *item = first; item; item = item->next) {
        if (item->kind & HK_SUBBOX) {
            subBoxes.push_back(item);
        } else if (item->kind & HK_BACKGROUND) {
            drawsBeyondRows = true;
            if (const char *name = static_cast<html_backcoloritem *>(item)->name())
                background = name;
        }
        if (item->kind & HK_LEAVES)
            itemsLeave = true;
        item->owner = this;
        item->CalcSize();
        item->adjust = adjust;
        item->style = static_cast<unsigned char>(style);
        item->size = size;
        item->color = color;
        item->flag = (flags & NOWRAP_NOW) ? 1 : 0;
        if (style != toldstyle || size != toldsize)
            tellFont();
    }
    subBoxesKnown = true;
}

/* ---- layout ---- */

// Places the items of a finished line one after another from the start
// that its alignment gives; a left-aligned line keeps its places.
void html_box::alignLine(html_item *from, html_item *to, int lineWidth, int W)
{
    int start;
    switch (adjust) {
    case ADJUST_CENTER:
        start = (W - lineWidth) / 2 + indent;
        break;
    case ADJUST_RIGHT:
        start = W + indent - lineWidth;
        break;
    default:
        return;
    }
    for (html_item *item = from; item && item != to; item = item->next) {
        item->x = start;
        start += item->width;
    }
}

void html_box::CalcBox(int px, int py, int W, int &width_out, int &height_out)
{
    LayOutLines(px, py, W);
    if (width <= W)
        width = W;
    width_out = width;
    height_out = height;
}

int html_box::NaturalWidth()
{
    if (naturalWidth < 0)
        naturalWidth = LayOutLines(x, y, kUnwrapped);
    return naturalWidth;
}

int html_box::LayOutLines(int px, int py, int W)
{
    if (!parent)
        kt_internal::htmlCounts().layouts++;
    x = px;
    y = py;
    wrapWidth = W;
    width = height = 0;
    cursorx = cursory = 0;
    indent = 0;
    int L = 0, H = 0, P = 0;
    bool S = false;
    // A link or an anchor on lines of its own ends the line: the next item
    // that takes room starts a new one.
    bool endLine = false;
    html_item *F = first;
    chunks.clear();
    tallest = 0;
    int placed = 0, topSoFar = INT_MIN;
    // The chunk being filled.  A box of one chunk, as most links are, keeps
    // no index: drawing it visits all its few items anyway.
    chunk current{nullptr, INT_MIN, INT_MAX};
    for (html_item *item = first; item; item = item->next) {
        adjust = item->adjust;
        flags = static_cast<unsigned char>((flags & NOWRAP_DEFAULT) | ((item->flag & 1) ? NOWRAP_NOW : 0));
        item->kind &= static_cast<unsigned char>(~HK_SKIPPED);
        item->CalcItem();
        if (indent != P) {
            cursorx += indent - P;
            L += indent - P;
            P = indent;
        }
        item->x = cursorx;
        item->y = cursory;
        // An item that moves on to the next line adds nothing to the
        // height of the line it leaves; a break belongs to its line.
        const int heightWithout = H;
        H = std::max(H, item->height);
        const bool space = item->kind & HK_SPACE;
        const int before = L;
        const bool grows = !(space && cursorx == indent);
        if (grows) {
            cursorx += item->width;
            L += item->width;
        }
        // A link or an anchor longer than a line takes lines of its own: the
        // line before it ends, and so does its last line, so that no text
        // stands beside a part of it.
        const bool ownLines = (item->kind & HK_SUBBOX) && static_cast<html_box2item *>(item)->ownLines;
        // A line is never ended before its first item that takes room: a
        // word wider than the box stays on the line it starts.
        const bool overflow =
            ((L > W && !(flags & NOWRAP_NOW)) || ownLines || (endLine && item->width > 0)) && before > indent;
        const bool lineBreak = item->kind & (HK_NEWLINE | HK_NEXTLINE);
        if (overflow || lineBreak) {
            endLine = false;
            if (!lineBreak)
                H = heightWithout;
            cursorx = indent;
            cursory += H;
            if (grows)
                L -= item->width;
            if (space)
                item->kind |= HK_SKIPPED;
            item->x = cursorx;
            item->y = cursory;
            alignLine(F, item, L, W);
            width = std::max(width, L);
            height += H;
            if (item->kind & HK_NEXTLINE) {
                bool empty = L == 0 && !S;
                if (S) {
                    empty = true;
                    for (html_item *at = F; at; at = at->next) {
                        if (!(at->kind & HK_SPACE) && at->width)
                            empty = false;
                        if (at == item)
                            break;
                    }
                }
                if (empty) {
                    cursory -= H;
                    height -= H;
                }
            }
            L = indent + (space ? 0 : item->width);
            H = item->width > 0 && item->height > 0 ? item->height : 0;
            F = item;
            if (!space)
                cursorx += item->width;
        }
        S = space;
        endLine = endLine || ownLines;
        // The item's place is final.
        if (placed++ % kChunkItems == 0) {
            if (current.item)
                chunks.push_back(current);
            current = {item, topSoFar, item->y};
        }
        current.topFrom = std::min(current.topFrom, item->y);
        topSoFar = std::max(topSoFar, item->y);
        tallest = std::max(tallest, item->height);
    }
    if (!chunks.empty())
        chunks.push_back(current);
    for (size_t i = chunks.size(); i-- > 1;)
        chunks[i - 1].topFrom = std::min(chunks[i - 1].topFrom, chunks[i].topFrom);
    subBottomSoFar.clear();
    subTopFrom.clear();
    if (subBoxesKnown && !subBoxes.empty()) {
        int bottom = INT_MIN;
        for (const html_item *item : subBoxes) {
            bottom = std::max(bottom, item->y + item->height);
            subBottomSoFar.push_back(bottom);
            subTopFrom.push_back(item->y);
        }
        for (size_t i = subTopFrom.size(); i-- > 1;)
            subTopFrom[i - 1] = std::min(subTopFrom[i - 1], subTopFrom[i]);
    }
    width = std::max(width, L);
    height += H;
    return width;
}

/* ---- targets ---- */

void html_box::CreateBox(html_drawspec *parentTarget)
{
    target->Create(parentTarget, x, y, width, height);
    // Each item is created with its recorded font set; the target is told
    // only when that differs from the previous item's.
    const html_item *told = nullptr;
    for (html_item *item = first; item; item = item->next) {
        if (!told || item->style != told->style || item->size != told->size) {
            target->Font(item->style, item->size);
            spaceWidth = spaceHeight = -1;
            told = item;
        }
        item->Create(target);
    }
}

void html_box::MoveBox()
{
    target->Move(x, y, width, height);
    if (subBoxesKnown) {
        for (html_item *item : subBoxes)
            item->Move();
        return;
    }
    for (html_item *item = first; item; item = item->next)
        item->Move();
}

void html_box::MoveBox(int px, int py)
{
    x = px;
    y = py;
    MoveBox();
}

void html_box::MoveBoxBetween(int px, int py, int from1, int to1, int from2, int to2)
{
    if (!subBoxesKnown || subBottomSoFar.size() != subBoxes.size()) {
        MoveBox(px, py);
        return;
    }
    x = px;
    y = py;
    target->Move(x, y, width, height);
    // The sub-boxes from the first whose rows reach below `top` to the last
    // whose rows start above `bottom`.
    auto range = [&](int top, int bottom) {
        const size_t a = static_cast<size_t>(
            std::partition_point(subBottomSoFar.begin(), subBottomSoFar.end(), [&](int b) { return b <= top; }) -
            subBottomSoFar.begin());
        const size_t b = static_cast<size_t>(
            std::partition_point(subTopFrom.begin(), subTopFrom.end(), [&](int t) { return t < bottom; }) -
            subTopFrom.begin());
        return std::make_pair(a, std::max(a, b));
    };
    auto [a1, b1] = range(from1, to1);
    auto [a2, b2] = range(from2, to2);
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    if (a2 <= b1) {     // the ranges meet: one walk
        b1 = std::max(b1, b2);
        a2 = b2 = b1;
    }
    for (size_t i = a1; i < b1; i++)
        subBoxes[i]->Move();
    for (size_t i = a2; i < b2; i++)
        subBoxes[i]->Move();
}

void html_box::FreeBox()
{
    // Every link's window takes its queued events along when it is freed,
    // each finding its own by window in the library's index of the queue.
    // Only sub-boxes have windows to free: a laid-out box knows them
    // without a walk over every word.
    target->FreeStart(subBoxesKnown ? subBoxes.size() : html_drawspec::kSubBoxesUnknown);
    if (subBoxesKnown) {
        for (html_item *item : subBoxes)
            item->Free();
    } else {
        for (html_item *item = first; item; item = item->next)
            item->Free();
    }
    target->Free();
}

/* ---- drawing ---- */

void html_box::drawItem(html_item *item, int flag)
{
    kt_internal::htmlCounts().itemsDrawn++;
    if (!item->skipped()) {
        SetItem(item);
        item->Draw(flag);
    }
}

void html_box::DrawBox(int flag)
{
    indent = 0;
    resetState();
    tellFont();
    target->Color(color);
    for (html_item *item = first; item; item = item->next)
        drawItem(item, flag);
}

// Every item takes its state from its own record, so drawing may start at
// any item.  No item before the starting mark begins lower than its top,
// and none reaches further down than the tallest item (a list mark draws
// in its line's font, hence the second height); no item from a stopping
// mark on begins above its least y.
void html_box::DrawRows(int top, int bottom, int flag)
{
    if (drawsBeyondRows || chunks.empty() || chunks.front().item != first) {
        DrawBox(flag);
        return;
    }
    indent = 0;
    resetState();
    tellFont();
    target->Color(color);
    const long reach = 2L * tallest;
    auto after = std::partition_point(chunks.begin() + 1, chunks.end(),
                                      [&](const chunk &c) { return c.topBefore + reach <= top; });
    size_t next = static_cast<size_t>(after - chunks.begin());
    for (html_item *item = chunks[next - 1].item; item; item = item->next) {
        if (next < chunks.size() && item == chunks[next].item && chunks[next++].topFrom >= bottom)
            break;
        drawItem(item, flag);
    }
}

void html_box::DrawBox(int, int py, int flag)
{
    indent = 0;
    resetState();
    tellFont();
    target->Color(color);
    for (html_item *item = first; item; item = item->next)
        if (!item->skipped() && item->y <= py && item->y + height >= py) {
            SetItem(item);
            item->Draw(flag);
        }
}

void html_box::SetItem(html_item *item)
{
    cursorx = item->x;
    cursory = item->y;
    adjust = item->adjust;
    flags = static_cast<unsigned char>((flags & NOWRAP_DEFAULT) | ((item->flag & 1) ? NOWRAP_NOW : 0));
    if (item->style != style || item->size != size) {
        style = item->style;
        size = item->size;
        tellFont();
    }
    if (item->color != color && strcmp(item->color, color) != 0) {
        color = item->color;
        target->Color(color);
    }
}

/* ---- marking ---- */

// The item a point marks from or to: on the last line whose top lies above
// the point (the first line when none does), the first item whose right
// edge reaches the point, else that line's last item that takes room (its
// last item when none does): the end of a link's box is such an item, and
// a point beside a link's lines marks within them.  A point above every
// item stands for the start of the first line and one below every item for
// the end of the last, so that a drag past either end of the text marks
// all of it up to there: `edge` is then -1 or 1 (else 0), and `px` becomes
// the item's left edge or a point just past its right edge.  Null when the
// box has no item to mark.
html_item *html_box::itemAt(int &px, int py, int &edge)
{
    html_item *lineStart = nullptr, *chosen = nullptr;
    int lineTop = 0, top = INT_MAX;
    bool below = false;
    for (html_item *item = first; item; item = item->next) {
        if (item->skipped())
            continue;
        if (!lineStart || item->y != lineTop) {
            lineStart = item;
            lineTop = item->y;
            if (!chosen || lineTop < py)
                chosen = item;
        }
        top = std::min(top, item->y);
        if (item->y + item->height >= py)
            below = true;
    }
    if (!chosen)
        return nullptr;
    edge = py < top ? -1 : below ? 0 : 1;
    if (edge < 0)
        px = chosen->x;
    else if (edge > 0)
        px = INT_MAX;
    html_item *lastOfLine = chosen, *at = nullptr;
    for (html_item *item = chosen; item && item->y == chosen->y; item = item->next) {
        if (item->skipped())
            continue;
        if (item->x + item->width >= px) {
            at = item;
            break;
        }
        if (item->width > 0 || lastOfLine->width == 0)
            lastOfLine = item;
    }
    if (!at)
        at = lastOfLine;
    if (edge > 0)
        px = at->x + at->width + 1;
    return at;
}

const char *html_box::Mark(int x1, int y1, int x2, int y2, int flag)
{
    int e1 = 0, e2 = 0, at1 = x1, at2 = x2;
    html_item *from = itemAt(at1, y1, e1), *to = itemAt(at2, y2, e2);
    // A point beyond an end of the text comes before or after every line.
    bool reversed = e1 > e2;
    if (e1 == e2 && e1 == 0) {
        const int l1 = LineOfY(y1), l2 = LineOfY(y2);
        reversed = l1 > l2 || (l1 == l2 && x1 > x2);
    }
    if (reversed) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(at1, at2);
        std::swap(from, to);
    }
    markx1 = x1;
    marky1 = y1;
    markx2 = x2;
    marky2 = y2;
    if (firstmarked)
        Unmark(flag);
    marked.clear();
    firstmarked = lastmarked = nullptr;

    // Both points beyond the same end: no text lies between them.
    if (!from || (e1 == e2 && e1 != 0))
        return marked.c_str();
    x1 = at1;
    x2 = at2;
    firstmarked = from;
    lastmarked = to;

    auto append = [this](const char *s) {
        if (s)
            marked += s;
    };
    if (from == to) {
        SetItem(from);
        append(from->Mark(x1 - from->x, y1 - from->y, x2 - from->x, y2 - from->y, flag));
        return marked.c_str();
    }
    const bool sameLine = from->y == to->y;
    html_item *item = from;
    for (; item && item != to; item = item->next) {
        if (item->skipped())
            continue;
        SetItem(item);
        if (item == from) {
            const int end = sameLine ? x2 : item->x + item->width + 1;
            append(item->Mark(x1 - item->x, y1 - item->y, end - item->x, y2 - item->y, flag));
        } else {
            append(item->Mark(0, 0, item->width + 1, item->height + 1, flag));
        }
    }
    if (!item) {
        // The end lies before the start in the list: only the start is kept.
        lastmarked = from;
        return marked.c_str();
    }
    if (!to->skipped()) {
        SetItem(to);
        append(to->Mark(0, 0, x2 - to->x, y2 - to->y, flag));
    }
    return marked.c_str();
}

void html_box::Unmark(int flag)
{
    marked.clear();
    if (firstmarked) {
        for (html_item *item = firstmarked; item; item = item->next) {
            SetItem(item);
            item->Unmark(flag);
            if (item == lastmarked)
                break;
        }
    }
    firstmarked = lastmarked = nullptr;
}

int html_box::LineOfY(int py)
{
    int previous = 0, counter = 0;
    for (html_item *item = first; item; item = item->next) {
        if (item->skipped())
            continue;
        if (item->y + item->height >= py)
            return item->y == previous ? counter - 1 : counter;
        if (item->y != previous)
            counter++;
        previous = item->y;
    }
    return 0;
}

/* ---- positions and links ---- */

void html_box::Position(int &px, int &py)
{
    for (html_box *b = this; b; b = b->parent) {
        px += b->x;
        py += b->y;
    }
}

html_box *html_box::GetMasterBox()
{
    html_box *b = this;
    while (b->parent)
        b = b->parent;
    return b;
}

// A link wraps as any text: the enclosing box keeps it on one line
// wherever its words fit one.
void html_box::Callback(html_parser *p)
{
    parser = p;
    // A leaving callback item only unlinks: the target goes with the box.
    if (!p)
        return;
    target->Callback();
}

void html_box::Callback()
{
    // The parser's callback may replace or delete the document, this box
    // included: nothing may follow the call.
    if (parser)
        parser->Event(this);
}

/* ---- forwarders and state ---- */

void html_box::Text(const char *s, int back)
{
    html_breaksum = 0;
    target->Cursor(cursorx - back, cursory);
    target->Text(s);
}

void html_box::MarkedText(const char *s, int a, int b, int back)
{
    html_breaksum = 0;
    target->Cursor(cursorx - back, cursory);
    target->MarkedText(s, a, b);
}

const char *html_box::CutText(const char *s, int a, int b, int &count) { return target->CutText(s, a, b, count); }

void html_box::Line(int x1, int y1, int x2, int y2)
{
    html_breaksum = 0;
    target->Line(x1, y1, x2, y2);
}

int html_box::TextLength(const char *s)
{
    html_breaksum = 0;
    return target->TextLength(s);
}

int html_box::TextHeight(const char *s)
{
    html_breaksum = 0;
    return target->TextHeight(s);
}

int html_box::SpaceWidth()
{
    html_breaksum = 0;
    if (spaceWidth < 0)
        spaceWidth = target->TextLength(" ");
    return spaceWidth;
}

int html_box::SpaceHeight()
{
    html_breaksum = 0;
    if (spaceHeight < 0)
        spaceHeight = target->TextHeight(" ");
    return spaceHeight;
}

void html_box::BackgroundColor(const char *name) { target->BackgroundColor(name); }

void html_box::Color(const char *name) { color = name ? name : kBlack; }

void html_box::Font(unsigned s, FONTSIZE sz)
{
    style = s;
    size = sz;
}

void html_box::Adjust(ADJUST a) { adjust = a; }

void html_box::NoWrap(int on)
{
    flags = static_cast<unsigned char>(on ? flags | NOWRAP_NOW : flags & ~NOWRAP_NOW);
}

void html_box::SetNoWrap(int on) { flags = on ? NOWRAP_DEFAULT | NOWRAP_NOW : 0; }

int html_box::XOffset(int n)
{
    indent += n;
    return indent;
}

int html_box::Newline(int n)
{
    if (n == 0)
        html_breaksum = 0;
    const int before = html_breaksum;
    html_breaksum += n;
    return before <= 0 ? n : 0;
}
