/* The graphic toggle button: keeps its own state and focus mark and draws
 * its face through Ddraw and the shared face helpers (go_face_p.h), sunken
 * while pressed.  A press flips it at once, dragging out and back flips it
 * again, and Return flips it while it has the focus. */
#include <ketrel/go_selbutton.h>

#include <ketrel/eprintf.h>
#include "go_face_p.h"

#include <new>

using kt_internal::FaceBox;

class pgo_selbutton {
public:
    explicit pgo_selbutton(go_selbutton *o) : owner(o) {}

    enum : unsigned char {
        kFixed = 0x01,
        kLockedOverlay = 0x02,
        kBorder = 0x04,
        kFocusMark = 0x08,
        kSymmetric = 0x10,
    };

    go_selbutton *owner;
    int state = 0;
    gfx_object *face = nullptr;
    unsigned char flags = kBorder;
    int minx = -1, miny = -1, maxx = -1, maxy = -1;
    int side = 0;

    bool has(unsigned char f) const { return flags & f; }
    void set(unsigned char f, bool on) { flags = on ? (flags | f) : (flags & ~f); }
    void flip() { state = 1 - state; }

    FaceBox box();
    void Press();
    void Release();
    void finish();
};

FaceBox pgo_selbutton::box()
{
    go_selbutton *b = owner;
    return kt_internal::faceBox(has(kSymmetric), b->RealSize(), side, b->gg_width(), b->gg_height());
}

void pgo_selbutton::Press()
{
    if (has(kBorder))
        owner->borderDownFill(owner, 0, 0, owner->gg_width(), owner->gg_height());
    else
        owner->borderUpFill(owner, 0, 0, owner->gg_width(), owner->gg_height());
    kt_internal::drawFace(face, owner, box(), true);
    finish();
}

void pgo_selbutton::Release()
{
    owner->borderUpFill(owner, 0, 0, owner->gg_width(), owner->gg_height());
    kt_internal::drawFace(face, owner, box(), false);
    finish();
}

// The locked overlay and the focus mark, common to both looks.
void pgo_selbutton::finish()
{
    int w = owner->gg_width(), h = owner->gg_height();
    if (owner->gg_locked() && has(kLockedOverlay))
        owner->borderlocked(owner, 0, 0, w, h, 0);
    if (has(kFocusMark))
        owner->bordermark(owner, 0, 0, w, h);
    else
        owner->borderunmark(owner, 0, 0, w, h);
}

/* ---- go_selbutton ---- */

go_selbutton::go_selbutton() : Ddraw(this), go_selbutton_private(new (std::nothrow) pgo_selbutton(this))
{
    if (!go_selbutton_private)
        outOfMemory("go_selbutton");
    BorderSize(2);
    KeyBorder();
    Name("go_selbutton");
}

go_selbutton::~go_selbutton()
{
    if (gg_win())
        Free();
    delete go_selbutton_private;
}

void go_selbutton::Object(gfx_object *face) { go_selbutton_private->face = face; }
void go_selbutton::Object(gfx_object &face) { Object(&face); }

void go_selbutton::UseLimit() { go_selbutton_private->set(pgo_selbutton::kFixed, true); }
void go_selbutton::NoLimit() { go_selbutton_private->set(pgo_selbutton::kFixed, false); }
void go_selbutton::UseLocked() { go_selbutton_private->set(pgo_selbutton::kLockedOverlay, true); }
void go_selbutton::NotUseLocked() { go_selbutton_private->set(pgo_selbutton::kLockedOverlay, false); }

void go_selbutton::UseBorder()
{
    go_selbutton_private->set(pgo_selbutton::kBorder, true);
    BorderSize(2);
    KeyBorder();
}

void go_selbutton::NoBorder()
{
    go_selbutton_private->set(pgo_selbutton::kBorder, false);
    BorderSize(0);
    KeyBorder();
}

// Unlike the push button's, this also turns the border option on, so the
// pressed look stays sunken.
void go_selbutton::NoKeyBorder()
{
    go_selbutton_private->set(pgo_selbutton::kBorder, true);
    Ddraw::NoKeyBorder();
}

void go_selbutton::Aspect(int minx, int miny, int maxx, int maxy)
{
    pgo_selbutton *p = go_selbutton_private;
    p->minx = minx;
    p->miny = miny;
    p->maxx = maxx;
    p->maxy = maxy;
}

void go_selbutton::Symmetric()
{
    go_selbutton_private->set(pgo_selbutton::kSymmetric, true);
    Aspect(1, 1, 1, 1);
}

// Creates the gadget directly: the "state" resource of two-state gadgets
// does not apply to this toggle.
int go_selbutton::Create()
{
    Background(col_background());
    go_selbutton_private->side = textheight(this, "T", gg_font());
    if (!gadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1);
    return 1;
}

void go_selbutton::State(int state)
{
    go_selbutton_private->state = state;
    if (gg_win())
        GExpose(nullptr);
}

int go_selbutton::State() { return go_selbutton_private->state; }

void go_selbutton::GSetLimits()
{
    pgo_selbutton *p = go_selbutton_private;
    bool symmetric = p->has(pgo_selbutton::kSymmetric);
    const int aspect[4] = {p->minx, p->miny, p->maxx, p->maxy};
    kt_internal::faceLimits(this, p->face, RealSize(), p->has(pgo_selbutton::kFixed), symmetric, aspect);
    p->set(pgo_selbutton::kSymmetric, symmetric);
    gadget::GSetLimits();
}

void go_selbutton::GExpose(XEvent *ev)
{
    if (ev && (ev->type == GraphicsExpose || ev->type == NoExpose))
        return;
    if (go_selbutton_private->state == 1)
        go_selbutton_private->Press();
    else
        go_selbutton_private->Release();
}

// Only pointer calls flip the state: the focus taken by the click itself,
// or moved away while the mouse button is held, must not undo the click.
void go_selbutton::GActionPress(int, int, int, int, unsigned, int, int type)
{
    pgo_selbutton *p = go_selbutton_private;
    if (type & GT_FOCUS)
        p->set(pgo_selbutton::kFocusMark, true);
    if ((type & (GT_MOUSE | GT_CROSSING)) && (gg_active() & GA_PRESSED))
        p->flip();
    GExpose(nullptr);
}

void go_selbutton::GActionRelease(int, int, int, int, unsigned, int, int type)
{
    pgo_selbutton *p = go_selbutton_private;
    if (type & GT_FOCUS)
        p->set(pgo_selbutton::kFocusMark, false);
    if ((type & (GT_MOUSE | GT_CROSSING)) && (gg_active() & GA_PRESSED))
        p->flip();
    GExpose(nullptr);
}

int go_selbutton::GActivate(XEvent *ev, int type)
{
    int key = DefaultKeyHandler(ev);
    if (key == -2) {
        if (type == GT_MOUSE)
            ActivateKey();
        return GR_ACCEPTED;
    }
    if (key == 1) {
        go_selbutton_private->flip();
        GExpose(nullptr);
        return GR_ACCEPTED;
    }
    return 0;
}

int go_selbutton::GSelected(XEvent *, int type, int inside)
{
    return (type == GT_KEY || inside) ? GR_SELECTED | GR_NOTIFY : 0;
}
