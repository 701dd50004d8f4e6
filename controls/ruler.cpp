/* ruler: the engraved separator, two lines side by side (shadow above or
 * left of shine).  Its orientation follows the direction of the group that
 * holds it (group.h) at every limits computation, unless Horiz or Vert
 * fixed it.  It takes no input: its mode asks only for compressed exposure. */
#include <ketrel/ruler.h>

#include <ketrel/eprintf.h>
#include "controls/passive_p.h"
#include <ketrel/group.h>

#include <new>

class pruler {
public:
    explicit pruler(ruler *o) : owner(o) {}

    enum : unsigned char { VERTICAL = 0x01, SETBYAPP = 0x02 };

    ruler *owner;
    int offset = 0;
    int space = 4;
    unsigned char flags = 0;

    void orient(bool vertical)
    {
        if (vertical)
            flags |= VERTICAL;
        else
            flags &= ~VERTICAL;
    }
    // Across the holding group: vertical in a horizontal group.
    void followGroup()
    {
        Ketrel *parent = owner->ParentClass();
        if (!parent || !parent->IsClassType("group"))
            return;
        if (group *g = dynamic_cast<group *>(parent))
            orient(g->Direction() == 1);
    }
    void line(unsigned long pen, int x1, int y1, int x2, int y2)
    {
        XSetForeground(owner->display(), owner->gg_gc(), pen);
        XDrawLine(owner->display(), owner->gg_win(), owner->gg_gc(), x1, y1, x2, y2);
    }
};

ruler::ruler() : ruler_private(new (std::nothrow) pruler(this))
{
    if (!ruler_private)
        outOfMemory("ruler");
    Name("ruler");
}

ruler::~ruler()
{
    if (win)
        Free();
    delete ruler_private;
}

void ruler::Horiz()
{
    ruler_private->orient(false);
    ruler_private->flags |= pruler::SETBYAPP;
}

void ruler::Vert()
{
    ruler_private->orient(true);
    ruler_private->flags |= pruler::SETBYAPP;
}

void ruler::Offset(int o) { ruler_private->offset = o; }
void ruler::Space(int s) { ruler_private->space = s; }

void ruler::GSetLimits()
{
    pruler *p = ruler_private;
    limits_valid = 1;
    if (!(p->flags & pruler::SETBYAPP))
        p->followGroup();
    const int across = 2 * p->space + 2, along = 2 * p->offset + 2;
    if (p->flags & pruler::VERTICAL) {
        minwidth = maxwidth = across;
        minheight = along;
    } else {
        minwidth = along;
        minheight = maxheight = across;
    }
}

int ruler::Create() { return kt_internal::createPassive(*this); }

void ruler::GExpose(XEvent *)
{
    pruler *p = ruler_private;
    if (!win || !gg_gc())
        return;
    const int o = p->offset, s = p->space, w = gg_width(), h = gg_height();
    if (p->flags & pruler::VERTICAL) {
        p->line(col_shadow2(), s, o, s, h - o - 1);
        p->line(col_shine2(), w - s - 1, o, w - s - 1, h - o - 1);
    } else {
        p->line(col_shadow2(), o, s, w - o - 1, s);
        p->line(col_shine2(), o, h - s - 1, w - o - 1, h - s - 1);
    }
}

int ruler::GActivate(XEvent *, int) { return 0; }
