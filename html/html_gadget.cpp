/* html_gadget: the HTML view.  A sunken frame around a content gadget that
 * clips the master box's window, and two scroll bars that forward their
 * events here (the dispatcher calls the view's handlers with the bar as
 * pathchild).  X windows are at most 32767 pixels on a side, so the boxes'
 * windows show the document through a band around the shown part (the
 * whole document while it fits): scrolling within the band moves the
 * master box's window and the server shifts the pixels of the link windows
 * inside it; leaving the band places every window in a new one.  One
 * parser per shown text; link clicks come back through the parser's
 * callback. */
#include <ketrel/html_gadget.h>

#include <ketrel/eprintf.h>
#include "core/bounds_internal.h"
#include "core/destroyed_windows_internal.h"
#include "gadget/member_events_internal.h"
#include "html/html_box_p.h"
#include "html/html_drawspec_p.h"
#include "html/html_gadget_p.h"
#include "html/html_parser_p.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

constexpr unsigned kViewMode = GM_COMPRESSEXPOSE | GM_FOCUS;
constexpr int kArrowStep = 10;      // pixels per arrow click and cursor key

// The largest window side the protocol carries, and the least band a tall
// document is shown through: scrolling by a page at a time stays in it for
// many pages before the windows are placed again.
constexpr int kMaxWindowSize = 32767;
constexpr int kMinBand = 16384;

}  // namespace

html_span html_span::around(int position, int shown, int extent)
{
    if (extent <= kMaxWindowSize)
        return {0, std::max(extent, 0)};
    const int size = std::clamp(3 * shown, kMinBand, kMaxWindowSize);
    return {std::clamp(position - (size - shown) / 2, 0, extent - size), size};
}

bool html_span::covers(int position, int shown, int extent) const
{
    return position >= from && position + std::min(shown, extent) <= from + size;
}

phtml_gadget::phtml_gadget(html_gadget *o) : owner(o)
{
    hscroller.Name("hscroller");
    vscroller.Name("vscroller");
    hscroller.ParentClass(o);
    vscroller.ParentClass(o);
    // The view shows the keyboard focus for its bars.
    hscroller.drawflags |= DF_NOKEYBORDER;
    vscroller.drawflags |= DF_NOKEYBORDER;
}

phtml_gadget::~phtml_gadget()
{
    // The boxes' windows are children of the content gadget: they go first.
    delete parser;
    delete viewTarget;
    delete content;
}

int phtml_gadget::contentWidth() const { return content ? content->gg_width() : 0; }

int phtml_gadget::contentHeight() const { return content ? content->gg_height() : 0; }

void phtml_gadget::setBars()
{
    vscroller.Items(docHeight);
    vscroller.Visible(contentHeight());
    hscroller.Items(docWidth);
    hscroller.Visible(contentWidth());
}

void phtml_gadget::freeContent()
{
    if (content && content->gg_win())
        content->Free();
}

// The boxes' windows are inside the content window, which goes with them.
void phtml_gadget::freeDocument()
{
    const Window w = content ? content->gg_win() : 0;
    kt_internal::WindowTreeGoes going(owner->display(), w);
    if (parser)
        parser->Free();
    freeContent();
}

// A new content gadget and view target in the view's window, the document
// laid out at the top, and the windows of all boxes made inside it where
// that layout puts them: laid out once, and no window moved after it is
// made.
void phtml_gadget::draw()
{
    if (!parser)
        return;
    freeContent();
    delete viewTarget;
    delete content;
    const int r = owner->RealSize();
    content = new hgadget;
    content->ParentClass(owner);
    content->Name("html");
    content->Dimensions(owner->win, r + 2, r + 2, std::max(owner->width - 2 * r - vscrollWidth - 4, 1),
                        std::max(owner->height - 2 * r - hscrollHeight - 4, 1));
    viewTarget = new html_drawspecKetrel(content, this);
    spansValid = false;
    content->Background(owner->col_background());
    // The boxes draw themselves again on every exposure: a kept copy of
    // each of thousands of windows, some as tall as the protocol allows,
    // would only cost the server memory and time at every move and resize.
    content->SetResource(".backingstore", "False");
    content->Create();
    hideContent();
    hscroller.Position(0);
    vscroller.Position(0);
    parser->Calc(0, 0, contentWidth(), docWidth, docHeight);
    setBars();
    newSpans();
    parser->Create(viewTarget);
    showContent();
}

// The server works out what each window shows again whenever a window of a
// shown parent is made, mapped, moved or resized, at a cost that grows with
// its siblings: thousands of box windows are placed while the content window
// is unmapped and shown with one map at the end.
void phtml_gadget::hideContent()
{
    if (content && content->gg_win())
        XUnmapWindow(content->display(), content->gg_win());
}

void phtml_gadget::showContent()
{
    if (content && content->gg_win())
        XMapWindow(content->display(), content->gg_win());
}

gadget *phtml_gadget::routed() { return kt_internal::routedMember(owner, {&hscroller, &vscroller}); }

// The layout puts the master box at minus the scroll positions; scrolling
// changes only that, so the document is not laid out again.
void phtml_gadget::move()
{
    if (!parser || !viewTarget)
        return;
    html_box *master = parser->master;
    const int h = hscroller.Position(), v = vscroller.Position();
    if (!spansValid || !hspan.covers(h, contentWidth(), master->width) ||
        !vspan.covers(v, contentHeight(), master->height)) {
        hideContent();
        if (!spansValid) {
            placeAll();
        } else {
            // Every window was placed in the spans before: only those that
            // meet the old band or the new one change.
            const html_span oldh = hspan, oldv = vspan;
            newSpans();
            if (hspan == oldh)
                master->MoveBoxBetween(-h, -v, oldv.from, oldv.from + oldv.size, vspan.from, vspan.from + vspan.size);
            else
                master->MoveBox(-h, -v);
        }
        showContent();
        return;
    }
    master->x = -h;
    master->y = -v;
    master->target->Move(master->x, master->y, master->width, master->height);
}

void phtml_gadget::newSpans()
{
    html_box *master = parser->master;
    hspan = html_span::around(hscroller.Position(), contentWidth(), master->width);
    vspan = html_span::around(vscroller.Position(), contentHeight(), master->height);
    spansValid = true;
}

void phtml_gadget::placeAll()
{
    newSpans();
    parser->master->MoveBox(-hscroller.Position(), -vscroller.Position());
}

// Laid out and placed together, so that the links' windows stand where the
// text leaves room for them; the windows are placed while the content
// window is unmapped, and its map draws them.
void phtml_gadget::layout()
{
    parser->Calc(-hscroller.Position(), -vscroller.Position(), contentWidth(), docWidth, docHeight);
    setBars();
    hideContent();
    placeAll();
    showContent();
}

void phtml_gadget::moveto(int x, int y)
{
    hscroller.Position(x);
    vscroller.Position(y);
    move();
}

int phtml_gadget::key(XEvent *ev)
{
    if (!ev || ev->type != KeyPress)
        return 0;
    switch (owner->LookupKeysym(ev)) {
    case XK_Home:
        hscroller.Position(0);
        vscroller.Position(0);
        break;
    case XK_Left:
        hscroller.Position(hscroller.Position() - kArrowStep);
        break;
    case XK_Right:
        hscroller.Position(hscroller.Position() + kArrowStep);
        break;
    case XK_Up:
        vscroller.Position(vscroller.Position() - kArrowStep);
        break;
    case XK_Down:
        vscroller.Position(vscroller.Position() + kArrowStep);
        break;
    case XK_Prior:
        if (content && content->gg_win())
            vscroller.Position(vscroller.Position() - contentHeight() / 2);
        break;
    case XK_Next:
        if (content && content->gg_win())
            vscroller.Position(vscroller.Position() + contentHeight() / 2);
        break;
    case XK_End:
        vscroller.Position(docHeight);
        hscroller.Position(0);
        break;
    default:
        owner->DefaultKeyHandler(ev);
        return 0;
    }
    move();
    return GR_ACCEPTED;
}

// The target comes from the document: it is printed as data, and the
// application's callback, which may replace the text or delete the view,
// is the last thing that runs.
void phtml_gadget::linkClicked(callable *, char *target)
{
    printf("clicked hyperlink %s\n", target ? target : "");
    fflush(stdout);
    callable *object = linkObject;
    void (callable::*method)(callable *, char *) = linkMethod;
    if (object && method)
        (object->*method)(nullptr, target);
}

/* ---- html_gadget ---- */

html_gadget::html_gadget() : Ddraw(this), html_gadget_private(new (std::nothrow) phtml_gadget(this))
{
    if (!html_gadget_private)
        outOfMemory("html_gadget");
    Name("html_gadget");
    KeyBorder();
    BorderSize(2);
}

html_gadget::~html_gadget()
{
    if (win)
        Free();
    delete html_gadget_private;
}

void html_gadget::Text(const char *html)
{
    phtml_gadget *p = html_gadget_private;
    if (p->parser) {
        p->freeDocument();
        delete p->parser;
    }
    // Before the display is open no font can be had: the words are measured
    // when the view lays the document out.
    p->parser = new html_parser(html ? html : "", display() != nullptr);
    p->parser->Callback(p, static_cast<void (callable::*)(callable *, char *)>(&phtml_gadget::linkClicked));
    if (win)
        p->draw();
}

void html_gadget::MinRows(int n) { html_gadget_private->minRows = n; }

void html_gadget::MinCols(int n) { html_gadget_private->minCols = n; }

void html_gadget::LinkCallback(callable *object, void (callable::*method)(callable *, char *))
{
    html_gadget_private->linkObject = object;
    html_gadget_private->linkMethod = method;
}

void html_gadget::GSetLimits()
{
    phtml_gadget *p = html_gadget_private;
    const int r = RealSize();
    XFontStruct *font = gg_font();
    minwidth = p->vscrollWidth + 2 * r + textlength(this, "MO", font) * p->minCols / 2 + 2;
    minheight = (textheight(this, "MO", font) + 2) * p->minRows + 2 * r + p->hscrollHeight + 2;
    limits_valid = 1;
}

int html_gadget::Create()
{
    if (win)
        return 1;
    phtml_gadget *p = html_gadget_private;
    gadget::Background(col_background());
    if (!gadget::Create())
        return 0;
    Mode(kViewMode);
    p->hscroller.Dimensions(win, 0, height - p->hscrollHeight, width - p->vscrollWidth, p->hscrollHeight);
    p->vscroller.Dimensions(win, width - p->vscrollWidth, 0, p->vscrollWidth, height - p->hscrollHeight);
    for (scroller *bar : {&p->hscroller, &p->vscroller}) {
        bar->Arrows();
        bar->ArrowStep(kArrowStep);
        bar->CopyFont(this);
        if (bar == &p->hscroller)
            bar->Horiz();
        else
            bar->Vert();
        if (!bar->Create()) {
            p->hscroller.Free();
            p->vscroller.Free();
            gadget::Free();
            return 0;
        }
        bar->SendEventTo(this);
    }
    p->draw();
    return 1;
}

void html_gadget::Free()
{
    phtml_gadget *p = html_gadget_private;
    // Every window of the view is inside its own, destroyed last.
    kt_internal::WindowTreeGoes going(display(), win);
    p->freeDocument();
    p->hscroller.Free();
    p->vscroller.Free();
    gadget::Free();
}

void html_gadget::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    phtml_gadget *p = html_gadget_private;
    p->vscroller.Move(w - p->vscrollWidth, 0);
    p->vscroller.Resize(p->vscrollWidth, std::max(h - p->hscrollHeight, 1));
    p->hscroller.Move(0, h - p->hscrollHeight);
    p->hscroller.Resize(std::max(w - p->vscrollWidth, 1), p->hscrollHeight);
    gadget::Resize(w, h);
    if (!p->content)
        return;
    const int r = RealSize();
    p->content->Resize(std::max(w - 2 * r - p->vscrollWidth - 4, 1), std::max(h - 2 * r - p->hscrollHeight - 4, 1));
    if (p->parser)
        p->layout();
}

/* ---- events ---- */

void html_gadget::GExpose(XEvent *ev)
{
    if (gadget *bar = html_gadget_private->routed()) {
        bar->GExpose(ev);
        return;
    }
    if (!win)
        return;
    phtml_gadget *p = html_gadget_private;
    const int w = width - p->vscrollWidth, h = height - p->hscrollHeight;
    borderDown(this, 0, 0, w, h);
    if (keyactive == this)
        bordermark(this, 0, 0, w, h);
    else
        borderunmark(this, 0, 0, w, h);
}

void html_gadget::GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    if (type == GT_FOCUS) {
        phtml_gadget *p = html_gadget_private;
        bordermark(this, 0, 0, width - p->vscrollWidth, height - p->hscrollHeight);
        return;
    }
    if (gadget *bar = html_gadget_private->routed())
        bar->GActionPress(x, y, xroot, yroot, state, button, type);
}

void html_gadget::GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type)
{
    if (type == GT_FOCUS) {
        phtml_gadget *p = html_gadget_private;
        borderunmark(this, 0, 0, width - p->vscrollWidth, height - p->hscrollHeight);
        return;
    }
    if (gadget *bar = html_gadget_private->routed())
        bar->GActionRelease(x, y, xroot, yroot, state, button, type);
}

int html_gadget::GActivate(XEvent *ev, int type)
{
    if (type == GT_KEY)
        return html_gadget_private->key(ev);
    if (gadget *bar = html_gadget_private->routed())
        return bar->GActivate(ev, type);
    ActivateKey();
    return 0;
}

int html_gadget::GSelected(XEvent *ev, int type, int inside)
{
    if (type == GT_KEY)
        return GR_SELECTED;
    phtml_gadget *p = html_gadget_private;
    gadget *child = pathchild;
    if (!child)
        return 0;
    const int result = child->GSelected(ev, type, inside);
    if (child != &p->hscroller && child != &p->vscroller) {
        error_printf("How happed this call??\n", this);
        return result & GR_SELECTED;
    }
    if (result & GR_SELECTED)
        p->move();
    return 0;
}

int html_gadget::GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button)
{
    phtml_gadget *p = html_gadget_private;
    gadget *child = pathchild;
    if (!child)
        return 0;
    const int result = child->GMouseMove(x, y, xroot, yroot, state, button);
    if (child != &p->hscroller && child != &p->vscroller) {
        error_printf("How happed this call??\n", this);
        return result & GR_SELECTED;
    }
    if (result & GR_SELECTED)
        p->move();
    return 0;
}

/* ---- lock and block ---- */

void html_gadget::Lock()
{
    gadget::Lock();
    html_gadget_private->vscroller.Lock();
    html_gadget_private->hscroller.Lock();
}

void html_gadget::Unlock()
{
    gadget::Unlock();
    html_gadget_private->vscroller.Unlock();
    html_gadget_private->hscroller.Unlock();
}

void html_gadget::Block(int n)
{
    gadget::Block(n);
    html_gadget_private->vscroller.Block(n);
    html_gadget_private->hscroller.Block(n);
}

void html_gadget::Unblock(int n)
{
    gadget::Unblock(n);
    html_gadget_private->vscroller.Unblock(n);
    html_gadget_private->hscroller.Unblock(n);
}
