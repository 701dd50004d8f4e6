/* Dragging a column's border in the multi-column list: the line that
 * follows the pointer, drawn in xor on the list's window, and the widths
 * that the two columns beside the border take when it is let go, kept as
 * the column's "width" resource.  The scale buttons' events arrive through
 * the list (multilistview_input.cpp). */
#include <ketrel/multilistview.h>
#include "multilistview_p.h"

#include <cstdio>

/* ---- column dragging ---- */

void pmultilistview::dragLine()
{
    if (!draggc)
        return;
    Display *d = owner->display();
    const int b = owner->RealSize(), H = owner->gg_height();
    XDrawLine(d, owner->gg_win(), draggc, dragx, b + 1, dragx, H - b - 1);
    XDrawLine(d, owner->gg_win(), draggc, dragx - 1, b + 1, dragx - 1, H - b - 1);
}

int pmultilistview::sumTo(int k)
{
    int sum = 0;
    const int W = owner->gg_width();
    for (int i = 0; i <= k && i < columncount; ++i)
        sum += cs(i, W);
    return sum;
}

int pmultilistview::dragPress(int k)
{
    dragx = owner->RealSize() - 1 + sumTo(k);
    dragLine();
    return GR_ACCEPTED;
}

void pmultilistview::dragMotion(int k, int px)
{
    const int W = owner->gg_width(), b = owner->RealSize();
    const int q = sumTo(k) + px;
    if (q < (k > 0 ? sumTo(k - 1) : 0))
        return;
    if (k + 1 < columncount - 1 && q > sumTo(k + 1))
        return;
    if (q >= W - scrollerwidth - b - 4)
        return;
    dragLine();
    dragx = b - 3 + q;
    dragLine();
}

void pmultilistview::dragRelease(int k)
{
    dragLine();
    const int d = dragx - sumTo(k);
    setUserWidth(k, d + 4);
    if (k + 1 < columncount)
        setUserWidth(k + 1, 8 - d);
}

void pmultilistview::setUserWidth(int c, int e)
{
    mlvcolumn &col = *columns[c];
    col.shape.userwidth = cs(c, owner->gg_width()) + e;
    owner->Resize(owner->gg_width(), owner->gg_height());
    char value[16];
    snprintf(value, sizeof value, "%d", col.shape.userwidth);
    col.field.SetResource("width", value);
}
