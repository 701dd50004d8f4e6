/* Help bubbles: the process's one bubble, its window helpwin, text helptxt
 * and gadget helpgg, built on first use below the service object.  The
 * dispatcher (gadget_events.cpp) chooses the text when the pointer enters a
 * gadget, counts down on ticks and closes the bubble on input, through
 * openHelp and closeHelp.  With the shape extension and help_bubbles on the
 * bubble is a speech bubble with a tail and a stippled shadow; else a box. */
#include <ketrel/helpgadget.h>

#include <ketrel/Xwindows.h>
#include "core/KTprogram_internal.h"
#include "core/xerrors_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/gadget_p.h"
#include <ketrel/eprintf.h>
#include "gadget/helpgadget_p.h"
#include <ketrel/gfx_object.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/win_list.h>

#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <new>

using kt_internal::currenthelp;

class phelpgadget {
public:
    explicit phelpgadget(helpgadget *o) : owner(o) {}

    static phelpgadget *of(helpgadget *g) { return g->helpgadget_private; }

    helpgadget *owner;
    const char *text = nullptr;     // the shown text, not copied
    int shift = 0;                  // how far the bubble was pushed right; the tail moves back
    unsigned long background = ~0UL;    // allocated once; ~0: not yet

    void OpenHelp(int how);
    void CloseHelp(int quick);

private:
    void chooseText();
    void countDown();
    void open();
    bool placeShaped(Window bubble, int w, int h, int rx, int ry, int py, int &x, int &y);
};

namespace {

// The delay before the first bubble, as the configuration record has it
// before any configuration file is read.
constexpr int kCompiledHelpWait = 20;
// The delay before the next bubble when the pointer moved on from a shown one.
constexpr int kQuickReopen = 6;
// Height of the tail below a speech bubble's body.
constexpr int kTailHeight = 20;

int helpopen = 0;                   // 0 no bubble, 1 shown, 2 closed by timeout
int opentick = kCompiledHelpWait;
int closetick = 0;
int do_shape = -1;                  // -1 undecided, then 0 or 1 for the process
// Insets of the text area: all 0 but help_height, the tail of a shaped bubble.
int help_x = 0, help_y = 0, help_width = 0, help_height = 0;

bool serverCanShape(Display *d)
{
    int eventBase, errorBase;
    return XShapeQueryExtension(d, &eventBase, &errorBase);
}

bool (*shapeQuery)(Display *) = serverCanShape;

// The depth-1 mask of a speech bubble and the GC that draws it; both live
// while the bubble is shown.
class ShapeMask {
public:
    bool make(Display *d, Window w, int width, int height)
    {
        release();
        display = d;
        kt_internal::XErrorTrap trap(d);
        shape_map = XCreatePixmap(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height), 1);
        if (shape_map)
            shape_gc = XCreateGC(d, shape_map, 0, nullptr);
        if (!shape_map || !shape_gc || trap.failed()) {
            release();
            return false;
        }
        return true;
    }
    void release()
    {
        if (shape_gc)
            XFreeGC(display, shape_gc);
        if (shape_map)
            XFreePixmap(display, shape_map);
        shape_gc = nullptr;
        shape_map = 0;
    }
    Pixmap shape_map = 0;
    GC shape_gc = nullptr;

private:
    Display *display = nullptr;
};

ShapeMask shapeMask;

struct HelpObjects {
    Xwindows *helpwin;
    gfx_text *helptxt;
    helpgadget *helpgg;
};

HelpObjects *built = nullptr;

// Built on first use (the pointer entering a gadget, or a key that reaches
// the invisible key gadget below the window), in this order, and never
// destroyed: static objects of other units may outlive any destruction
// order.  One set for the process, so they stay after the program's own
// objects are gone, and using them again builds nothing more.
HelpObjects &help()
{
    if (!built) {
        built = new HelpObjects;
        built->helpwin = new Xwindows;
        built->helpwin->Name("helpwindow");
        built->helpwin->ParentClass(kt_internal::serviceobjs());
        built->helptxt = new gfx_text;
        built->helptxt->Name("helptext");
        built->helpgg = new helpgadget;
        built->helpgg->Name("helpgadget");
        built->helpgg->ParentClass(built->helpwin);
        built->helptxt->ParentClass(built->helpgg);
    }
    return *built;
}

gadget *gadgetOf(Window w)
{
    ggs *r = w ? FindGG(w, 0) : nullptr;
    return r ? r->gg : nullptr;
}

void decideShape(Display *d, helpgadget *g)
{
    if (!defaults.help_bubbles) {
        do_shape = 0;
    } else if (shapeQuery(d)) {
        do_shape = 1;
    } else {
        warn_printf("no shape extension on this display", g);
        do_shape = 0;
    }
}

// A horizontal run of the mask or of the drawing; lines from right to left
// are drawn the same.
void row(Display *d, Drawable to, GC gc, int y, int x1, int x2) { XDrawLine(d, to, gc, x1, y, x2, y); }

// The dash offset alternates from row to row, so the shadow is a checkerboard.
void shadowRow(Display *d, Drawable to, GC gc, int &parity, int y, int x1, int x2)
{
    static char dashes[] = {1, 1};
    XSetDashes(d, gc, parity, dashes, 2);
    parity ^= 1;
    row(d, to, gc, y, x1, x2);
}

}  // namespace

/* ---- choosing the text and counting down ---- */

void phelpgadget::OpenHelp(int how)
{
    if (defaults.help_wait == 0 || !currenthelp)
        return;
    if (how == 0) {
        countDown();
        return;
    }
    // A bubble still shown here lost its gadget to Free without being closed.
    if (helpopen == 1)
        CloseHelp(1);
    helpopen = 0;
    chooseText();
}

// The gadget's own text, else the nearest text of the gadgets around it; an
// empty text ends the search with no bubble.  The bubble stays the gadget's,
// also with an ancestor's text.
void phelpgadget::chooseText()
{
    for (gadget *at = currenthelp; at; at = gadgetOf(at->parentwin)) {
        const pgadget *p = pgadget::of(at);
        const char *t = p->more ? p->more->helptext : nullptr;
        if (!t)
            continue;
        if (!*t)
            break;
        text = t;
        return;
    }
    currenthelp = nullptr;
}

void phelpgadget::countDown()
{
    if (helpopen == 0) {
        if (--opentick < 1)
            open();
    } else if (helpopen == 1 && defaults.help_shown != 0) {
        if (--closetick < 0) {
            CloseHelp(0);
            helpopen = 2;
        }
    }
}

/* ---- opening and closing ---- */

void phelpgadget::open()
{
    opentick = defaults.help_wait;
    closetick = defaults.help_shown;
    gadget *g = currenthelp;
    HelpObjects &objects = help();
    Display *d = g->display();
    if (!d || !g->gg_win() || !text)
        return;

    int rx, ry, px, py, wx, wy;
    Window root, child;
    unsigned buttons;
    GetPositionOnRoot(d, g->gg_win(), rx, ry);
    if (!XQueryPointer(d, g->gg_win(), &root, &child, &px, &py, &wx, &wy, &buttons))
        return;
    help_x = help_y = help_width = help_height = 0;

    if (background == ~0UL)
        background = owner->AllocColor(0xFAFA, 0xFAFA, 0xC8C8);
    owner->Font(FONT_HELP);
    owner->GSetLimits();
    int w = owner->minwidth + 4, h = owner->minheight + 4;

    if (do_shape < 0)
        decideShape(d, owner);
    if (do_shape) {
        help_height = kTailHeight;
        h += kTailHeight;
    }

    int x = rx < px ? px + 15 : rx;
    int y = ry < py ? py + 4 : ry;
    shift = x < 0 ? -x : 0;
    x = std::max(x, 0);
    y = std::max(y, 0);

    Xwindows *helpwin = objects.helpwin;
    if (!helpwin->Create(x, y, do_shape ? w + 5 : w, h))
        return;
    helpwin->OverrideRedirect();
    helpwin->Background(owner->col_shinebackground());
    helpwin->BorderWidth(0);
    helpwin->SaveUnder();
    if (do_shape) {
        if (placeShaped(helpwin->window(), w, h, rx, ry, py, x, y))
            helpwin->Move(x, y);
    } else {
        helpwin->BorderWidth(1);
    }

    owner->Dimensions(helpwin->window(), 0, 0, w + 5, h);
    if (!owner->Create()) {
        helpwin->Destroy();
        shapeMask.release();
        return;
    }
    owner->MCursor(XC_question_arrow);
    helpwin->Open();
    helpopen = 1;
}

// Cuts the window to a speech bubble above the gadget, its tail pointing down
// at the gadget's right part, with a stippled shadow to the right and below.
// Leaves the window unshaped when the mask cannot be made.
bool phelpgadget::placeShaped(Window bubble, int w, int h, int rx, int ry, int py, int &x, int &y)
{
    Display *d = owner->display();
    if (!shapeMask.make(d, bubble, w + 5, h))
        return false;
    Pixmap map = shapeMask.shape_map;
    GC gc = shapeMask.shape_gc;
    XSetForeground(d, gc, 0);
    XFillRectangle(d, map, gc, 0, 0, static_cast<unsigned>(w + 5), static_cast<unsigned>(h));
    XSetForeground(d, gc, 1);
    XFillRectangle(d, map, gc, 1, 0, static_cast<unsigned>(w - 2), static_cast<unsigned>(h - 20));
    XFillRectangle(d, map, gc, 0, 1, static_cast<unsigned>(w), static_cast<unsigned>(h - 22));

    x = rx + currenthelp->gg_width() - w - 6;
    y = ry - h + 6;
    shift = x < 0 ? -x : 0;
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (py < y + h)
        y = py - h - 2;
    // No room above the pointer at the top of the screen: the bubble goes
    // below it rather than off the screen with its text.
    if (y < 0)
        y = py + 4;

    for (int i = 0, s = 4; i < kTailHeight; i++, s = std::max(s - 1, 0))
        row(d, map, gc, h - 21 + i, w - shift - 20 - s, w - shift - i);

    XSetLineAttributes(d, gc, 0, LineOnOffDash, CapButt, JoinRound);
    int parity = 0;
    for (int i = 0; i <= h - 21; i++)
        shadowRow(d, map, gc, parity, i + 5, 5, w + 5);
    for (int i = 0; i < kTailHeight; i++)
        shadowRow(d, map, gc, parity, h - 16 + i, w - shift - 20, w - shift + 5 - i - (i + 1) / 2);
    XSetLineAttributes(d, gc, 0, LineSolid, CapButt, JoinRound);

    XShapeCombineMask(d, bubble, ShapeBounding, 0, 0, map, ShapeSet);
    return true;
}

void phelpgadget::CloseHelp(int quick)
{
    if (helpopen != 1)
        return;
    if (quick)
        opentick = kQuickReopen;
    HelpObjects &objects = help();
    objects.helpgg->Free();
    objects.helpwin->Destroy();
    shapeMask.release();
    helpopen = 0;
}

/* ---- the gadget ---- */

helpgadget::helpgadget() : Ddraw(this), helpgadget_private(new (std::nothrow) phelpgadget(this))
{
    if (!helpgadget_private)
        outOfMemory("helpgadget");
    Name("helpgadget");
}

helpgadget::~helpgadget()
{
    if (gg_win())
        Free();
    delete helpgadget_private;
}

void helpgadget::GSetLimits()
{
    gfx_text *helptxt = help().helptxt;
    const char *text = helpgadget_private->text;
    helptxt->NoUnderlineText(text ? text : "");
    helptxt->Adjust(ALIGN_LEFT | ALIGN_TOP);
    minwidth = maxwidth = helptxt->width(this);
    minheight = maxheight = helptxt->height(this);
    gadget::GSetLimits();
}

int helpgadget::Create()
{
    if (win)
        return 1;
    if (helpgadget_private->background != ~0UL)
        Background(helpgadget_private->background);
    if (!gadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE);   // the bubble takes no input
    return 1;
}

// The outline is drawn over the whole bubble; the shape shows only what
// lies inside it, which leaves the edge, the tail's edge and the shadow.
void helpgadget::GExpose(XEvent *)
{
    Display *d = display();
    GC g = gg_gc();
    Window w = gg_win();
    if (!d || !w || !g)
        return;
    const int W = gg_width(), H = gg_height();
    const bool shaped = do_shape == 1;
    const int shift = helpgadget_private->shift;
    help().helptxt->draw_normal(this, help_x + 2, help_y + 2, W - 4 - help_width - (shaped ? 5 : 0),
                                H - (help_height + 4));
    XSetForeground(d, g, blackpixel);
    if (!shaped) {
        row(d, w, g, 0, 0, 10);
        row(d, w, g, 1, 0, 10);
        XDrawLine(d, w, g, 0, 0, 0, 10);
        XDrawLine(d, w, g, 1, 0, 1, 10);
        return;
    }
    XDrawRectangle(d, w, g, 0, 0, static_cast<unsigned>(W - 6), static_cast<unsigned>(H));
    for (int i = 0, s = 4; i < 25; i++, s = std::max(s - 1, 0)) {
        int y = H - 21 + i;
        row(d, w, g, y, 0, W - s - 25 - shift);
        row(d, w, g, y, W, W - i - 5 - shift);
    }
    XFillRectangle(d, w, g, W - 5, 0, 5, static_cast<unsigned>(H));
}

/* ---- the dispatcher's calls and the internal views ---- */

namespace kt_internal {

void openHelp(int how)
{
    if (currenthelp)
        phelpgadget::of(help().helpgg)->OpenHelp(how);
}

void closeHelp(bool quick)
{
    if (built)
        phelpgadget::of(built->helpgg)->CloseHelp(quick ? 1 : 0);
    currenthelp = nullptr;
}

// Mirrors OpenHelp(0) and countDown(): a tick changes something only while
// no bubble is shown yet, or while a shown one has a time to close.
bool helpCountsDown()
{
    if (defaults.help_wait == 0 || !currenthelp)
        return false;
    return helpopen == 0 || (helpopen == 1 && defaults.help_shown != 0);
}

Xwindows *helpWindow() { return help().helpwin; }

gadget *helpBubbleGadget() { return help().helpgg; }

HelpBubbleState helpBubbleState() { return {helpopen, opentick, closetick, do_shape}; }

void resetHelpBubble()
{
    closeHelp(false);
    helpopen = 0;
    opentick = kCompiledHelpWait;
    closetick = 0;
    do_shape = -1;
}

void setShapeQuery(bool (*query)(Display *))
{
    shapeQuery = query ? query : serverCanShape;
    do_shape = -1;
}

}  // namespace kt_internal
