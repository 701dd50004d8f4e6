/* bordergroup: the framed group.  Its borders make room for an etched frame
 * and the title; the frame is drawn through the Ddraw mix-in and the
 * palette's shadow and shine pens.  Members, layout and windows are the
 * group's (group.cpp and its layout units). */
#include <ketrel/bordergroup.h>

#include <ketrel/eprintf.h>

#include <algorithm>
#include <new>

class pbordergroup {
public:
    explicit pbordergroup(bordergroup *o) : owner(o) {}

    void measureTitle()
    {
        titlewidth = title ? owner->textlength(owner, title, owner->gg_font()) + 4 : 0;
    }

    bordergroup *owner;
    const char *title = nullptr;
    int titlewidth = 0;
};

bordergroup::bordergroup() : Ddraw(this), bordergroup_private(new (std::nothrow) pbordergroup(this))
{
    if (!bordergroup_private)
        outOfMemory("bordergroup");
    Name("bordergroup");
}

bordergroup::~bordergroup() { delete bordergroup_private; }

int bordergroup::Create() { return group::Create(); }

void bordergroup::Title(const char *title)
{
    pbordergroup *p = bordergroup_private;
    p->title = title;
    // The top border keeps its height until the group is measured again.
    if (win) {
        p->measureTitle();
        GExpose(nullptr);
    }
}

void bordergroup::BorderLimits()
{
    pbordergroup *p = bordergroup_private;
    border_left = border_right = border_bottom = 4;
    border_top = p->title ? std::max(4, textheight(this, p->title, gg_font()) + 2) : 4;
    p->measureTitle();
}

void bordergroup::GExpose(XEvent *ev)
{
    if (!win)
        return;
    pbordergroup *p = bordergroup_private;
    Display *d = display();
    if (!ev)
        XClearWindow(d, win);
    const int W = width, H = height, T = border_top, t = p->titlewidth;
    const int a = p->title ? T / 2 : 0;
    const int half = t / 2;

    XSetForeground(d, gc, col_shadow2());
    XDrawRectangle(d, win, gc, 1, a + 1, static_cast<unsigned>(std::max(0, W - 4)),
                   static_cast<unsigned>(std::max(0, H - a - 4)));
    XSetForeground(d, gc, col_shine2());
    XDrawLine(d, win, gc, 2, a + 2, W - 4, a + 2);
    XDrawLine(d, win, gc, 2, a + 2, 2, H - 4);
    XDrawLine(d, win, gc, W - 2, a + 1, W - 2, H - 2);
    XDrawLine(d, win, gc, 1, H - 2, W - 2, H - 2);

    if (!p->title)
        return;
    XSetForeground(d, gc, Background());
    XDrawLine(d, win, gc, W / 2 - half, a + 1, W / 2 + half, a + 1);
    XDrawLine(d, win, gc, W / 2 - half, a + 2, W / 2 + half, a + 2);
    if (locked)
        borderlockedtext(this, W / 2 - half, 1, t, T, p->title, ALIGN_CENTRED, gg_font());
    else
        bordertext(this, W / 2 - half, 1, t, T, p->title, ALIGN_CENTRED, gg_font());
}
