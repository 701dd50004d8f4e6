/* anim: frames made into server pixmaps once, through libXpm in the
 * palette's colour map, and copied into the window one at a time.  The
 * dispatcher's tick pass (gadget_events.cpp) calls GActivate with GT_TICK;
 * the rate decides how many ticks each frame stays; frames are drawn only
 * while the animation can be seen. */
#include <ketrel/anim.h>

#include "core/Xcolors_internal.h"
#include "gadget/loop_internal.h"

#include <ketrel/Xdisplay.h>
#include <ketrel/eprintf.h>

#include <X11/cursorfont.h>
#include <X11/xpm.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// One loaded frame; pixmap 0 when libXpm refused the data.
struct frame {
    Pixmap pixmap = 0;
    XpmAttributes attributes;
    kt_internal::XpmColours colours;
};

}  // namespace

class panim {
public:
    explicit panim(anim *o) : owner(o) {}
    ~panim() { unload(); }

    enum : unsigned char { RUNNING = 0x01 };

    void load(const char *const *const *data);
    void unload();
    void show();
    void tick();
    void tellLoop();

    anim *owner;
    std::vector<frame> frames;      // the pixmaps and their attribute records
    int rate = 2;
    int countdown = 0;
    int current = 0;
    int count = 0;
    unsigned char flags = RUNNING;
    Display *made_on = nullptr;     // the connection the pixmaps belong to
};

void panim::load(const char *const *const *data)
{
    unload();
    Display *d = owner->display();
    if (!data || !d)
        return;
    int n = 0;
    while (data[n])
        n++;
    frames = std::vector<frame>(static_cast<size_t>(n));
    const Colormap map = owner->Cmap();
    for (int i = 0; i < n; i++) {
        frame &f = frames[static_cast<size_t>(i)];
        memset(&f.attributes, 0, sizeof f.attributes);
        Pixmap pix = 0;
        int status = f.colours.create(d, owner->rootwindow(), map, data[i], &pix, nullptr, f.attributes);
        if (status < XpmSuccess) {
            memset(&f.attributes, 0, sizeof f.attributes);
            char what[48];
            snprintf(what, sizeof what, "frame %d of %d", i + 1, n);
            kt_internal::reportXpmFailure(owner, status, what);
            continue;
        }
        f.pixmap = pix;
    }
    count = n;
    current = 0;
    made_on = d;
    tellLoop();
}

void panim::unload()
{
    // A connection closed meanwhile took the server's side along.
    const bool live = made_on && made_on == g_display();
    for (frame &f : frames) {
        if (!f.pixmap)
            continue;
        if (live) {
            f.colours.release();
            XFreePixmap(made_on, f.pixmap);
        } else {
            f.colours.forget();
        }
        XpmFreeAttributes(&f.attributes);
    }
    frames.clear();
    count = 0;
    current = 0;
    made_on = nullptr;
}

void panim::show()
{
    if (current < 0 || current >= count || !owner->win || !owner->gg_gc())
        return;
    const frame &f = frames[static_cast<size_t>(current)];
    if (!f.pixmap || f.attributes.width == 0 || f.attributes.height == 0)
        return;
    XCopyArea(made_on, f.pixmap, owner->win, owner->gg_gc(), 0, 0, f.attributes.width, f.attributes.height, 0,
              0);
}

// A paused animation, or one without frames, has nothing to do on ticks:
// the loop need not wake for it.
void panim::tellLoop() { kt_internal::tickIdle(owner, !(flags & RUNNING) || count <= 0); }

void panim::tick()
{
    if (!(flags & RUNNING) || count <= 0)
        return;
    if (--countdown > 0)
        return;
    countdown = rate;
    current = (current + 1) % count;
    // Unseen, the frames go on counting: the one due is drawn when the
    // animation shows again.
    if (kt_internal::gadgetSeen(owner))
        show();
}

anim::anim() : Ddraw(this), anim_private(new (std::nothrow) panim(this))
{
    if (!anim_private)
        outOfMemory("anim");
    Name("anim");
}

anim::~anim()
{
    if (win)
        Free();
    delete anim_private;
}

void anim::Pics(const char *const *const *frames) { anim_private->load(frames); }

void anim::Rate(int ticks)
{
    anim_private->rate = ticks;
    anim_private->countdown = 0;
}

void anim::GSetLimits()
{
    panim *p = anim_private;
    int w = 1, h = 1;
    if (p->count > 0) {
        w = static_cast<int>(p->frames[0].attributes.width);
        h = static_cast<int>(p->frames[0].attributes.height);
    }
    minwidth = maxwidth = w > 0 ? w : 1;
    minheight = maxheight = h > 0 ? h : 1;
}

int anim::Create()
{
    if (win)
        return 1;
    Background(col_selected());
    BorderSize(1);
    // Frames are drawn only where they can be seen.
    kt_internal::watchSeen(this);
    if (!gadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE | GM_TICKALWAYS | GM_BUTTON1);
    anim_private->tellLoop();
    MCursor(XC_dot);
    return 1;
}

void anim::Free()
{
    gadget::Free();
    anim_private->unload();
}

void anim::GExpose(XEvent *ev)
{
    if (ev && (ev->type == GraphicsExpose || ev->type == NoExpose))
        return;
    anim_private->show();
}

int anim::GActivate(XEvent *, int type)
{
    if (type == GT_TICK)
        anim_private->tick();
    else if (type == GT_MOUSE) {
        anim_private->flags ^= panim::RUNNING;
        anim_private->tellLoop();
    }
    return 0;
}

int anim::GSelected(XEvent *, int, int) { return 0; }
void anim::GActionPress(int, int, int, int, unsigned, int, int) {}
void anim::GActionRelease(int, int, int, int, unsigned, int, int) {}
