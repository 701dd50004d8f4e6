/* The graphic push button: a raised frame around a graphic face, drawn
 * sunken (or flat without a border) while held, lit under the pointer when
 * "hilight" is on, and able to report on ticks while held.  Draws through
 * Ddraw and the face (go_face_p.h); events arrive from the dispatcher. */
#include <ketrel/go_button.h>

#include <ketrel/eprintf.h>
#include "go_face_p.h"
#include <ketrel/tools.h>

#include <strings.h>

#include <new>

using kt_internal::FaceBox;

class pgo_button {
public:
    explicit pgo_button(go_button *o) : owner(o) {}

    enum : unsigned char {
        kFixed = 0x01,
        kLockedOverlay = 0x02,
        kBorder = 0x04,
        kTicks = 0x08,
        kKeyFlash = 0x10,
        kSymmetric = 0x20,
    };
    // Ticks 2 to 4 of a hold stay silent; repeating starts after them.
    static constexpr int kRepeatAfter = 3;
    // Centred horizontally and vertically.
    static constexpr int kCentred = 5;

    go_button *owner;
    gfx_object *face = nullptr;
    int ticks = 0;
    unsigned char flags = kBorder;
    int minx = -1, miny = -1, maxx = -1, maxy = -1;
    int side = 0;

    bool has(unsigned char f) const { return flags & f; }
    void set(unsigned char f, bool on) { flags = on ? (flags | f) : (flags & ~f); }

    FaceBox box();
    void overlay();
    void drawNormal();
    void drawPressed();
    void drawHover();
    void drawFocusMark();
    int tick();
    void flash();
};

FaceBox pgo_button::box()
{
    go_button *b = owner;
    return kt_internal::faceBox(has(kSymmetric), b->RealSize(), side, b->gg_width(), b->gg_height());
}

void pgo_button::overlay()
{
    if (owner->gg_locked() && has(kLockedOverlay))
        owner->borderlocked(owner, 0, 0, owner->gg_width(), owner->gg_height(), 0);
}

void pgo_button::drawNormal()
{
    owner->borderUpFill(owner, 0, 0, owner->gg_width(), owner->gg_height());
    kt_internal::drawFace(face, owner, box(), false);
    overlay();
}

void pgo_button::drawPressed()
{
    if (has(kBorder))
        owner->borderDownFill(owner, 0, 0, owner->gg_width(), owner->gg_height());
    else
        owner->borderUpFill(owner, 0, 0, owner->gg_width(), owner->gg_height());
    kt_internal::drawFace(face, owner, box(), true);
    overlay();
}

void pgo_button::drawHover()
{
    owner->borderUpShineFill(owner, 0, 0, owner->gg_width(), owner->gg_height());
    kt_internal::drawFace(face, owner, box(), false);
    overlay();
}

void pgo_button::drawFocusMark()
{
    if (owner->gg_active() & GA_FOCUS)
        owner->bordermark(owner, 0, 0, owner->gg_width(), owner->gg_height());
    else
        owner->borderunmark(owner, 0, 0, owner->gg_width(), owner->gg_height());
}

// A held button reports at its first tick, then from the fifth on while the
// pointer is over it; each report selects it again.
int pgo_button::tick()
{
    if (!has(kTicks) || has(kKeyFlash))
        return 0;
    if (ticks <= kRepeatAfter)
        return ++ticks == 1 ? GR_ACCEPTED : 0;
    return owner->inside ? GR_ACCEPTED : 0;
}

// Return shows the pressed look long enough for the user to see which
// button acted; the whole loop waits meanwhile.
void pgo_button::flash()
{
    owner->GActionPress(0, 0, 0, 0, 0, 0, GT_MOUSE);
    XFlush(owner->display());
    go_sleep(200000);
    owner->GActionRelease(0, 0, 0, 0, 0, 0, GT_MOUSE);
    set(kKeyFlash, true);
}

/* ---- go_button ---- */

go_button::go_button() : Ddraw(this), go_button_private(new (std::nothrow) pgo_button(this))
{
    if (!go_button_private)
        outOfMemory("go_button");
    BorderSize(2);
    KeyBorder();
    Name("go_button");
    SetKeyHandler(2);
}

go_button::~go_button()
{
    if (gg_win())
        Free();
    delete go_button_private;
}

void go_button::Object(gfx_object *face)
{
    go_button_private->face = face;
    if (gg_win())
        GExpose(nullptr);
}

void go_button::Object(gfx_object &face) { Object(&face); }

void go_button::UseLimit() { go_button_private->set(pgo_button::kFixed, true); }
void go_button::NoLimit() { go_button_private->set(pgo_button::kFixed, false); }
void go_button::UseLocked() { go_button_private->set(pgo_button::kLockedOverlay, true); }
void go_button::NotUseLocked() { go_button_private->set(pgo_button::kLockedOverlay, false); }
void go_button::SendTicks() { go_button_private->set(pgo_button::kTicks, true); }
void go_button::NoTicks() { go_button_private->set(pgo_button::kTicks, false); }

void go_button::UseBorder()
{
    go_button_private->set(pgo_button::kBorder, true);
    BorderSize(2);
    KeyBorder();
}

void go_button::NoBorder()
{
    go_button_private->set(pgo_button::kBorder, false);
    BorderSize(0);
    KeyBorder();
}

void go_button::NoKeyBorder() { Ddraw::NoKeyBorder(); }

void go_button::Aspect(int minx, int miny, int maxx, int maxy)
{
    pgo_button *p = go_button_private;
    p->minx = minx;
    p->miny = miny;
    p->maxx = maxx;
    p->maxy = maxy;
}

void go_button::Symmetric()
{
    go_button_private->set(pgo_button::kSymmetric, true);
    Aspect(1, 1, 1, 1);
}

int go_button::Create()
{
    pgo_button *p = go_button_private;
    Background(col_background());
    p->side = textheight(this, "T", gg_font());
    if (!gadget::Create())
        return 0;
    const char *hilight = GetResource("hilight");
    if (hilight && strcasecmp(hilight, "True") == 0)
        Mode(GM_LOCKENDSHOVER | GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_FOCUS | GM_HOVER | GM_BUTTON1);
    else
        Mode(GM_COMPRESSEXPOSE | GM_TICKPRESSED | GM_FOCUS | GM_BUTTON1);
    if (p->face)
        p->face->Adjust(pgo_button::kCentred);
    return 1;
}

void go_button::GSetLimits()
{
    pgo_button *p = go_button_private;
    bool symmetric = p->has(pgo_button::kSymmetric);
    const int aspect[4] = {p->minx, p->miny, p->maxx, p->maxy};
    kt_internal::faceLimits(this, p->face, RealSize(), p->has(pgo_button::kFixed), symmetric, aspect);
    p->set(pgo_button::kSymmetric, symmetric);
    gadget::GSetLimits();
}

void go_button::GExpose(XEvent *ev)
{
    if (ev && (ev->type == GraphicsExpose || ev->type == NoExpose))
        return;
    go_button_private->drawNormal();
    go_button_private->drawFocusMark();
}

void go_button::GActionPress(int, int, int, int, unsigned, int, int type)
{
    if ((gg_active() & GA_PRESSED) || (type & GT_MOUSE))
        go_button_private->drawPressed();
    if (type & GT_FOCUS)
        bordermark(this, 0, 0, gg_width(), gg_height());
}

void go_button::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    if ((gg_active() & GA_PRESSED) || (type & GT_MOUSE))
        go_button_private->drawNormal();
    if (type & GT_FOCUS)
        borderunmark(this, 0, 0, gg_width(), gg_height());
}

int go_button::GActivate(XEvent *ev, int type)
{
    pgo_button *p = go_button_private;
    if (type == GT_TICK)
        return p->tick();
    if (type == GT_CROSSING)
        p->drawHover();
    p->ticks = 0;
    p->set(pgo_button::kKeyFlash, false);
    int key = DefaultKeyHandler(ev);
    if (key == -2) {
        if (type == GT_MOUSE)
            ActivateKey();
        return GR_ACCEPTED;
    }
    if (key == 1) {
        p->flash();
        return GR_ACCEPTED;
    }
    return 0;
}

int go_button::GSelected(XEvent *, int type, int inside)
{
    pgo_button *p = go_button_private;
    if (type == GT_CROSSING) {
        p->drawNormal();
        return 0;
    }
    // A held button that reported on ticks has been selected already.
    if (type == GT_MOUSE && p->has(pgo_button::kTicks) && p->ticks > 0)
        return 0;
    return (type == GT_KEY || inside) ? GR_SELECTED | GR_NOTIFY : 0;
}
