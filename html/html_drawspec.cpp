/* The drawing target: the abstract interface the HTML engine draws through,
 * and its X11 implementation, which shows each box in a child window (an
 * hgadget) of the enclosing box's window.  The only unit of the engine
 * that calls Xlib.  Text is measured as a label text with its markup
 * escaped would measure it, and drawn in the target's own colour. */
#include "html/html_drawspec_p.h"

#include "core/destroyed_windows_internal.h"
#include "core/textdraw_internal.h"
#include "core/win_list_internal.h"
#include <ketrel/eprintf.h>
#include "html/html_box_p.h"
#include <ketrel/gfx_object.h>
#include "html/html_gadget_p.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* ---- the interface ---- */

html_drawspec::~html_drawspec() = default;
void html_drawspec::Create(html_drawspec *, int, int, int, int) {}
void html_drawspec::Move(int, int, int, int) {}
void html_drawspec::FreeStart(std::size_t) {}
void html_drawspec::Free() {}
void html_drawspec::Cursor(int, int) {}
void html_drawspec::Text(const char *) {}
int html_drawspec::TextLength(const char *) { return 0; }
int html_drawspec::TextHeight(const char *) { return 0; }
void html_drawspec::MarkedText(const char *, int, int) {}
const char *html_drawspec::CutText(const char *, int, int, int &count)
{
    count = 0;
    return nullptr;
}
void html_drawspec::Font(unsigned, FONTSIZE) {}
void html_drawspec::Color(const char *) {}
void html_drawspec::BackgroundColor(const char *) {}
void html_drawspec::Line(int, int, int, int) {}
void html_drawspec::Callback() {}

namespace {

kt_internal::DrawspecFactory factory = nullptr;

// Window coordinates and sizes are 16-bit on the wire.  The view keeps the
// windows within them; these bounds only keep a target without a view from
// wrapping around.
constexpr int kMinCoordinate = -32768, kMaxCoordinate = 32767, kMaxSize = 32767;

int coordinate(int v) { return std::clamp(v, kMinCoordinate, kMaxCoordinate); }
int extent(int v) { return std::clamp(v, 1, kMaxSize); }

// The press moves this far before a drag marks text instead of clicking.
constexpr int kDragSlack = 3;

constexpr unsigned kTargetMode = GM_COMPRESSEXPOSE | GM_SELECTION | GM_LASTMOTION | GM_MOTION | GM_BUTTON1;
// The events a gadget in that mode selects, less StructureNotifyMask.
constexpr long kTargetEvents = KeyPressMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                               LeaveWindowMask | ExposureMask | ButtonMotionMask;

}  // namespace

namespace kt_internal {

DrawspecFactory setDrawspecFactory(DrawspecFactory f)
{
    DrawspecFactory previous = factory;
    factory = f;
    return previous;
}

HtmlCounts &htmlCounts()
{
    static HtmlCounts counts;
    return counts;
}

}  // namespace kt_internal

html_drawspec *CreateDrawspec(html_box *box)
{
    if (factory)
        return factory(box);
    return new html_drawspecKetrel(box);
}

/* ---- the X11 target ---- */

html_drawspecKetrel::html_drawspecKetrel(html_box *b) : html_drawspec(b), content(new hgadget(this)), flags(OWNS_GADGET) {}

// The view's content gadget starts in the palette's background, which no
// colour name stands for.
html_drawspecKetrel::html_drawspecKetrel(hgadget *c, phtml_gadget *v) : content(c), view(v) { background.clear(); }

html_drawspecKetrel::~html_drawspecKetrel()
{
    if (flags & OWNS_GADGET)
        delete content;
}

void html_drawspecKetrel::Create(html_drawspec *parentSpec, int x, int y, int width, int height)
{
    if (!(flags & OWNS_GADGET))
        return;
    parent = dynamic_cast<html_drawspecKetrel *>(parentSpec);
    if (!parent || !parent->content)
        return;
    content->ParentClass(parent->content);
    // A box without a background of its own, an anchor, shows the one it
    // stands on: its window is made in the colour of the nearest enclosing
    // box that has one, the page's or a link's, so that nothing of it shows
    // there, an empty one's single pixel included.
    for (const html_box *b = box; b; b = b->parent)
        if (b->background) {
            background = b->background;
            break;
        }
    place(x, y, width, height, true);
}

void html_drawspecKetrel::Move(int x, int y, int width, int height)
{
    if (flags & OWNS_GADGET) {
        if (content->gg_win())
            place(x, y, width, height, false);
    } else {
        content->scroll(x, y);
    }
}

namespace {

// Narrows [0, size) of a box at `at` in the document to the span; false
// when nothing of it is inside.
bool clipToSpan(const html_span &span, int at, int &origin, int &size)
{
    const int from = std::max(span.from - at, 0), to = std::min(span.from + span.size - at, size);
    origin = from;
    size = std::max(to - from, 1);
    return to > from;
}

}  // namespace

// The part of the box that its window shows, in the box's coordinates: the
// part inside the view's spans, all of it outside a view; false when no
// part is inside the spans.
bool html_drawspecKetrel::shownPart(int width, int height, int &ox, int &oy, int &w, int &h)
{
    ox = oy = 0;
    w = std::max(width, 1);
    h = std::max(height, 1);
    phtml_gadget *view = ParentHTMLGadget();
    if (!box || !view || !view->spansValid)
        return true;
    int atx = 0, aty = 0;
    for (html_box *b = box; b->parent; b = b->parent) {
        atx += b->x;
        aty += b->y;
    }
    const bool across = clipToSpan(view->hspan, atx, ox, w);
    const bool down = clipToSpan(view->vspan, aty, oy, h);
    if (across && down)
        return true;
    // A box wholly outside is parked at its own size, which it most likely
    // has again when it is shown: then it is only moved.
    ox = oy = 0;
    w = std::max(width, 1);
    h = std::max(height, 1);
    return false;
}

// The window at the shown part of the box at (x, y) in the enclosing box,
// relative to the parent's window, which shows its own box from its origin
// on.  Scrolling moves only the master box's window: the others stay.
void html_drawspecKetrel::place(int x, int y, int width, int height, bool creating)
{
    int w = 0, h = 0;
    const bool shown = shownPart(width, height, originx, originy, w, h);
    const int cx = coordinate(x + originx - parent->originx), cy = coordinate(y + originy - parent->originy);
    const int cw = extent(w), ch = extent(h);
    Display *d = content->display();
    if (creating) {
        content->Dimensions(parent->content->gg_win(), cx, cy, cw, ch);
        content->Background(pixelOf(background.c_str()));
        if (content->Create() && !shown)
            XUnmapWindow(d, content->gg_win());
        parked = !shown;
        return;
    }
    kt_internal::htmlCounts().boxesPlaced++;
    if (!shown) {
        if (!parked)
            XUnmapWindow(d, content->gg_win());
        parked = true;
        return;
    }
    const bool moves = cx != content->x || cy != content->y;
    const bool resizes = cw != content->gg_width() || ch != content->gg_height();
    if (moves || resizes)
        kt_internal::htmlCounts().windowsReplaced++;
    if (moves)
        content->Move(cx, cy);
    if (resizes)
        content->Resize(cw, ch);
    if (parked)
        XMapWindow(d, content->gg_win());
    parked = false;
}

// The items' windows are inside the box's, which goes after them and takes
// them along: one request for a box of any number of links.  Their count
// is known here, so the record of destroyed windows is made large enough
// at once.  A box known to hold no sub-box (a link) has no window inside
// its own.
void html_drawspecKetrel::FreeStart(std::size_t subBoxes)
{
    if (subBoxes == 0)
        return;
    Display *d = content->display();
    if ((flags & OWNS_GADGET) && content->gg_win()) {
        kt_internal::windowTreeGoes(d, content->gg_win());
        flags |= TREE_GOING;
    }
    if (subBoxes != kSubBoxesUnknown)
        kt_internal::windowsGoing(d, subBoxes);
}

void html_drawspecKetrel::Free()
{
    if (!(flags & OWNS_GADGET))
        return;
    Display *d = content->display();
    const Window w = content->gg_win();
    content->Free();
    if (flags & TREE_GOING) {
        flags &= ~TREE_GOING;
        kt_internal::windowTreeGone(d, w);
    }
}

void html_drawspecKetrel::Cursor(int x, int y)
{
    cursorx = x;
    cursory = y;
}

char *html_drawspecKetrel::handleText(const char *s)
{
    if (!s)
        s = "";
    const size_t length = strlen(s);
    // Every character may double.
    const int needed = static_cast<int>(2 * length + 1);
    if (escapeCapacity < needed) {
        escape.resize(static_cast<size_t>(needed));
        escapeCapacity = needed;
    }
    char *out = escape.data();
    for (const char *c = s; *c; c++) {
        if (*c == '{' || *c == '\\')
            *out++ = '\\';
        *out++ = *c;
    }
    *out = 0;
    return escape.data();
}

// What the label text gives for s with its markup escaped, measured here
// without copying and parsing every word into a label: each line (up to a
// line feed) in the gadget's font, the widest at least 1 pixel wide, and
// the font's height per line; 1 wide and 0 high without a font.
int html_drawspecKetrel::TextLength(const char *s)
{
    XFontStruct *font = content->gg_font();
    int widest = 1;
    if (!s || !font)
        return widest;
    for (const char *line = s;; line++) {
        const char *end = strchrnul(line, '\n');
        widest = std::max(widest, XTextWidth(font, line, static_cast<int>(end - line)));
        if (!*end)
            return widest;
        line = end;
    }
}

int html_drawspecKetrel::TextHeight(const char *s)
{
    XFontStruct *font = content->gg_font();
    if (!font)
        return 0;
    int lines = 1;
    for (const char *c = s ? s : ""; (c = strchr(c, '\n')); c++)
        lines++;
    return lines * (font->ascent + font->descent);
}

const std::vector<int> &html_drawspecKetrel::prefixWidths(const char *s)
{
    widths.assign(1, 0);
    XFontStruct *font = content->gg_font();
    for (const char *c = s; *c; c++)
        widths.push_back(widths.back() + (font ? XTextWidth(font, c, 1) : 0));
    return widths;
}

// Narrows a rectangle in window coordinates to the window; false when
// nothing of it lies inside, or it lies outside the rows the view shows.
bool html_drawspecKetrel::clipToWindow(int &x, int &y, int &w, int &h) const
{
    if (hidden(y, h))
        return false;
    const int x2 = std::min(x + w, content->gg_width()), y2 = std::min(y + h, content->gg_height());
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = x2 - x;
    h = y2 - y;
    return w > 0 && h > 0;
}

void html_drawspecKetrel::clearText(int wx, int wy, int w, int h)
{
    if (clipToWindow(wx, wy, w, h))
        XClearArea(content->display(), content->gg_win(), wx, wy, static_cast<unsigned>(w), static_cast<unsigned>(h),
                   False);
}

// Draws s with its top left at (wx, wy) of the window, in the target's
// colour, leaving out the characters wholly beside the window: the start
// of a long line may lie beyond the protocol's 16-bit coordinates.
void html_drawspecKetrel::drawClipped(const char *s, int wx, int wy)
{
    Display *d = content->display();
    GC gc = content->gg_gc();
    XFontStruct *font = content->gg_font();
    if (!font)
        return;
    XSetForeground(d, gc, foreground);
    XSetFont(d, gc, font->fid);
    kt_internal::drawText(d, content->gg_win(), gc, font, wx, wy + font->ascent, s, static_cast<long>(strlen(s)),
                          false, 0, content->gg_width());
}

void html_drawspecKetrel::Text(const char *s)
{
    if (!s || !content->display() || !content->gg_win() || !content->gg_gc() || !content->gg_font())
        return;
    const int w = TextLength(s), h = TextHeight(s);
    const int wx = cursorx - originx, wy = cursory - originy;
    int x = wx, y = wy, cw = w, ch = h;
    if (!clipToWindow(x, y, cw, ch))
        return;
    if (serverCleared) {
        // Spaces leave no ink on what the server has cleared.
        if (s[strspn(s, " ")] == 0)
            return;
    } else {
        clearText(wx, wy, w, h);
    }
    drawClipped(s, wx, wy);
}

void html_drawspecKetrel::MarkedText(const char *s, int a, int b)
{
    Display *d = content->display();
    const Window win = content->gg_win();
    GC gc = content->gg_gc();
    if (!s || !d || !win || !gc)
        return;
    const std::vector<int> &w = prefixWidths(s);
    int i = 0;
    while (i + 1 < static_cast<int>(w.size()) && w[i + 1] < a)
        i++;
    const int w1 = w[0] < a ? w[i] : a;
    int w2 = w.back();
    for (int j = i; j < static_cast<int>(w.size()); j++)
        if (w[j] > b) {
            w2 = w[j];
            break;
        }
    const int length = TextLength(s), h = TextHeight(s);
    const int wx = cursorx - originx, wy = cursory - originy;
    int x = wx, y = wy, cw = length, ch = h;
    if (!clipToWindow(x, y, cw, ch))
        return;
    clearText(wx, wy, length, h);
    int mx = wx + w1, my = wy, mw = w2 - w1, mh = h;
    if (clipToWindow(mx, my, mw, mh)) {
        XSetForeground(d, gc, content->col_markbackground());
        XFillRectangle(d, win, gc, mx, my, static_cast<unsigned>(mw), static_cast<unsigned>(mh));
    }
    drawClipped(s, wx, wy);
}

// The characters from the one that reaches `a` to the last that ends at or
// before `b`; with `a` at or before the start the count includes the
// terminating zero, which the caller never copies.
const char *html_drawspecKetrel::CutText(const char *s, int a, int b, int &count)
{
    count = 0;
    if (!s)
        return nullptr;
    const std::vector<int> &w = prefixWidths(s);
    const int length = static_cast<int>(w.size()) - 1;
    int i = 0;
    while (i <= length && w[i] < a)
        i++;
    if (i > length)
        return s + length;
    for (int j = i; j <= length && w[j] <= b; j++)
        count++;
    return i ? s + i - 1 : s;
}

html_drawspecKetrel::Faces &html_drawspecKetrel::faces()
{
    if (sharedFaces)
        return *sharedFaces;
    html_box *master = box ? box->GetMasterBox() : nullptr;
    auto *keeper = master ? dynamic_cast<html_drawspecKetrel *>(master->target) : nullptr;
    if (keeper && keeper != this) {
        sharedFaces = &keeper->faces();
    } else {
        ownFaces = std::make_unique<Faces>();
        ownFaces->colorOwner = content;
        sharedFaces = ownFaces.get();
    }
    return *sharedFaces;
}

namespace {

int pointsOf(int sizeIndex)
{
    switch (sizeIndex) {
    case 1:
        return 20;
    case 2:
        return 18;
    case 3:
        return 14;
    case 5:
        return 10;
    case 6:
        return 8;
    default:
        return 12;
    }
}

// The pattern of the face, with the slant given: 'r' upright, 'i' italic,
// 'o' oblique.
std::string faceName(unsigned style, int points, char slant)
{
    char name[80];
    snprintf(name, sizeof name, "-*-%s-%s-%c-*-*-*-%d0-*-*-*-*-*-*", (style & HS_FIXED) ? "courier" : "times",
             (style & HS_BOLD) ? "bold" : "medium", slant, points);
    return name;
}

}  // namespace

// Families often come in one slanted form only, italic or oblique (the
// bitmap Courier has only oblique, the bitmap Times only italic): a slanted
// face missing in one is taken in the other, at the same size.  It is
// cached under the name asked for, so that no later document asks the
// server again.
void html_drawspecKetrel::Font(unsigned style, FONTSIZE size)
{
    const int sizeIndex = size >= FONT_LARGEST && size <= FONT_SMALLEST ? static_cast<int>(size) : FONT_NORMAL;
    XFontStruct *&face = faces().face[style & (HS_FIXED | HS_BOLD | HS_ITALIC)][sizeIndex];
    if (!face) {
        kt_internal::htmlCounts().fontsResolved++;
        const int points = pointsOf(sizeIndex);
        const std::string name = faceName(style, points, (style & HS_ITALIC) ? 'i' : 'r');
        if (Display *d = content->display()) {
            face = kt_internal::loadFontAs(d, name.c_str(), name.c_str());
            if (!face && (style & HS_ITALIC))
                face = kt_internal::loadFontAs(d, faceName(style, points, 'o').c_str(), name.c_str());
        }
        // Neither slant: the gadget's fallback, with its warning.
        if (!face) {
            face = content->Font(name.c_str());
            return;
        }
    }
    // As a font set by its name: no configured font number.
    content->Font(FONT_DEFAULT);
    content->gg_font(face);
}

unsigned long html_drawspecKetrel::pixelOf(const char *name)
{
    Faces &shared = faces();
    auto known = shared.pixels.find(name);
    if (known != shared.pixels.end())
        return known->second;
    const unsigned long pixel = shared.colorOwner->AllocColor(name);
    shared.pixels.emplace(name, pixel);
    return pixel;
}

void html_drawspecKetrel::Color(const char *name)
{
    foreground = pixelOf(name ? name : "#000000");
    if (content->gg_gc() && content->display())
        XSetForeground(content->display(), content->gg_gc(), foreground);
}

void html_drawspecKetrel::BackgroundColor(const char *name)
{
    if (!name)
        return;
    // The view target's window is told again at every exposure of the
    // document: it is cleared only when its colour changes.
    if (view && background == name)
        return;
    background = name;
    content->Background(pixelOf(name));
    // The master box's background is the document's: the view's content
    // window takes it too, so that it shows wherever the document's window
    // does not reach (below a short document), and the document's window
    // keeps the size of the document.
    if (parent && parent->view)
        parent->BackgroundColor(name);
}

void html_drawspecKetrel::Line(int, int, int, int) {}

void html_drawspecKetrel::Callback()
{
    content->MCursor(XC_hand2);
    content->Mode(content->gg_mode() | GM_BUTTON1);
    content->Callback(&html_drawspecKetrel::clicked);
}

// A click on a link, in the window of its target: the box runs the
// parser's link callback, which may delete the target; nothing may follow.
void html_drawspecKetrel::clicked(gadget *g, int)
{
    html_drawspecKetrel *t = static_cast<hgadget *>(g)->target;
    if (t && t->box)
        t->box->Callback();
}

void html_drawspecKetrel::Position(int &x, int &y)
{
    x = y = 0;
    if (box)
        box->Position(x, y);
}

const char *html_drawspecKetrel::Mark(int x1, int y1, int x2, int y2)
{
    if (!box)
        return nullptr;
    int ox = 0, oy = 0;
    for (html_box *b = box; b->parent; b = b->parent) {
        ox += b->x;
        oy += b->y;
    }
    return box->GetMasterBox()->Mark(x1 + ox, y1 + oy, x2 + ox, y2 + oy, 0);
}

void html_drawspecKetrel::Unmark()
{
    if (box)
        box->GetMasterBox()->Unmark(0);
}

void html_drawspecKetrel::Draw(bool cleared)
{
    if (!box)
        return;
    kt_internal::htmlCounts().draws++;
    serverCleared = cleared;
    // Only the part of the window inside the view's own window can be seen;
    // any other part is drawn again when an exposure uncovers it.
    int top = 0;
    const html_drawspecKetrel *t = this;
    for (; t->parent && t->content; t = t->parent)
        top += t->content->y;
    if (t != this && t->content && t->content->gg_win()) {
        shownTop = -top;
        shownBottom = -top + t->content->gg_height();
        box->DrawRows(shownTop + originy, shownBottom + originy, 1);
    } else {
        box->DrawBox(1);
    }
    shownTop = INT_MIN;
    shownBottom = INT_MAX;
    serverCleared = false;
}

phtml_gadget *html_drawspecKetrel::ParentHTMLGadget()
{
    for (html_drawspecKetrel *t = this; t; t = t->parent)
        if (t->view)
            return t->view;
    return nullptr;
}

/* ---- the target's window ---- */

// Every window of the view is named "html" for its resources; a box's is
// named once, as it is made for each of thousands of boxes.
hgadget::hgadget(html_drawspecKetrel *t) : target(t) { Name("html"); }

hgadget::hgadget() { Name("hgadget"); }

hgadget::~hgadget() = default;

// The mode and a link's hand cursor are set first, so that the window is
// made with them rather than changed at once, thousands of times for a
// long document; a window made again after Free keeps the hand cursor.
int hgadget::Create()
{
    if (win)
        return 1;
    Mode(kTargetMode);
    if (target && target->box && target->box->parser)
        MCursor(XC_hand2);
    if (!gadget::Create())
        return 0;
    // A box's window is placed only by the layout and takes no input
    // method, so nothing reads its structure events: without them the
    // server sends no event for each of thousands of windows unmapped,
    // moved or mapped while the view is resized or scrolled.
    if (target)
        XSelectInput(display(), win, kTargetEvents);
    return 1;
}

void hgadget::GExpose(XEvent *ev)
{
    if (!target)
        return;
    if (ev && (ev->type == GraphicsExpose || ev->type == NoExpose))
        return;
    if (markflag) {
        target->Unmark();
        markflag = 0;
    }
    // An exposure reaches the window after the server has cleared what it
    // uncovered; the rest of the window still shows the box.  A marked
    // word keeps its marking where it was not uncovered.
    target->Draw(ev && ev->type == Expose);
}

// Press and current points are kept in the box's coordinates: the window
// shows the box from the target's origin on.
int hgadget::GActivate(XEvent *ev, int type)
{
    if (!target)
        return 0;
    if (type == GT_MOUSE && ev) {
        pressx = currentx = ev->xbutton.x + target->originx;
        pressy = currenty = ev->xbutton.y + target->originy;
        markflag = 0;
        target->Unmark();
    }
    return GR_ACCEPTED;
}

int hgadget::GMouseMove(int px, int py, int, int, unsigned, int)
{
    if (!target)
        return 0;
    px += target->originx;
    py += target->originy;
    if (abs(px - pressx) <= kDragSlack && abs(py - pressy) <= kDragSlack)
        return 0;
    // The edges are those of the whole box, of which the window may show
    // only a band.
    int gx = x, gy = y, w = width, h = height;
    if (const html_box *b = target->box) {
        gx = b->x;
        gy = b->y;
        w = b->width;
        h = b->height;
    }
    const bool left = px < -gx, right = px + gx > w;
    const bool above = py < -gy, below = py + gy > h;
    const int hpos = left ? px : right ? px - w : -gx;
    const int vpos = above ? py : below ? py - h : -gy;
    if (left || right || above || below)
        if (phtml_gadget *view = target->ParentHTMLGadget())
            view->moveto(hpos, vpos);
    markflag = 1;
    currentx = px;
    currenty = py;
    target->Mark(pressx, pressy, px, py);
    return 0;
}

int hgadget::GSelected(XEvent *, int type, int in)
{
    if (!target)
        return 0;
    if (type == GT_MOUSE && markflag) {
        const char *text = target->Mark(pressx, pressy, currentx, currenty);
        if (text)
            ClipTo(text, static_cast<int>(strlen(text)));
    }
    if (!in || markflag)
        return 0;
    return GR_SELECTED | GR_NOTIFY;
}

int hgadget::GClipHandler(int kind, char *, int)
{
    if (kind != CLIP_LOST)
        return 0;
    if (markflag && target) {
        target->Unmark();
        markflag = 0;
    }
    return GR_NOTIFY;
}

void hgadget::scroll(int px, int py)
{
    Display *d = display();
    if (!d || !win || !gc)
        return;
    XCopyArea(d, win, win, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), px - x, py - y);
}
