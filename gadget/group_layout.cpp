/* Group distribution, top-down: the size a group is given is shared among
 * its members by weight within their limits, over clamping passes that hand
 * the space taken from or given back by members at their limits to the
 * others, recursing into subgroups; then the members are placed.  Only
 * member fields change here (no X call): group.cpp applies the result to
 * the windows, and layouts can be computed without a display. */
#include <ketrel/eprintf.h>
#include "gadget/group_p.h"

#include <algorithm>
#include <cstdint>

using kt_internal::floorHalf;
using kt_internal::unlimited;

namespace {

// Numbers the layout runs; a group's cached distribution belongs to one run.
unsigned layoutRun = 1;

constexpr int kMaxPasses = 100;

// Whether member m has room for a share of the excess e: below its maximum
// for a share that grows it, above its minimum for one that shrinks it.  A
// member that merely sits at a limit, without having been clamped to it in
// the last pass, has no room either: clamped back at once, it would return
// its share as excess again, and an excess that comes back unchanged is no
// longer handed on, so those pixels would stay over and the members take
// more (or less) than the space they share.
bool canTake(const groupmember &m, const pgroup::Axis &main, int e)
{
    const gadget *g = m.gg;
    if (e > 0)
        return !m.atmax && (unlimited(g->*main.max) || g->*main.size < g->*main.max);
    return !m.atmin && g->*main.size > g->*main.min;
}

}  // namespace

/* ---- distribution ---- */

void pgroup::ResizeG(int w, int h)
{
    layoutRun++;
    mode &= ~(SPREADX | SPREADY);
    ResizeWH(nullptr, w, h, 0);
}

void pgroup::ResizeWH(group *caller, int w, int h, int)
{
    if (wholeRing(caller)) {
        distributeRing(w, h);
        return;
    }
    if (members.empty())
        return;
    bool cacheable = partner == owner;
    if (cacheable && cacheRun == layoutRun && cacheW == w && cacheH == h) {
        owner->width = resultW;
        owner->height = resultH;
        return;
    }
    distribute(w, h);
    if (partner == owner) {
        cacheRun = layoutRun;
        cacheW = w;
        cacheH = h;
        resultW = owner->width;
        resultH = owner->height;
    }
}

// Every page by itself at the size given, then all pages at the size of
// the largest; each page remembers its own (natural) size.
void pgroup::distributeRing(int w, int h)
{
    int commonW = 0, commonH = 0;
    group *page = owner;
    do {
        pgroup *pp = of(page);
        pp->ResizeWH(page, w, h, 0);
        pp->naturalwidth = page->width;
        pp->naturalheight = page->height;
        commonW = std::max(commonW, page->width);
        commonH = std::max(commonH, page->height);
        page = pp->next;
    } while (page != owner);
    do {
        page->width = commonW;
        page->height = commonH;
        page = of(page)->next;
    } while (page != owner);
}

void pgroup::distribute(int w, int h)
{
    const int requestedMain = horiz() ? w : h;
    const int maxw = inRing() ? ownmaxwidth : owner->maxwidth;
    const int maxh = inRing() ? ownmaxheight : owner->maxheight;
    w = std::min(std::max(w, owner->minwidth), maxw);
    h = std::min(std::max(h, owner->minheight), maxh);

    const Axis main = mainAxis();
    const Axis cross = crossAxis();
    const int mainSpace = (horiz() ? w : h) - main.nearBorder - main.farBorder;
    const int crossSpace = (horiz() ? h : w) - cross.nearBorder - cross.farBorder;
    int crossSize = crossSpace;

    bool copied = false;
    if (partner != owner) {
        pgroup *pp = of(partner);
        const unsigned align = CENTER | RIGHT;
        if (pp->count() != count() || pp->horiz() != horiz() || (pp->mode & align) != (mode & align) ||
            pp->XDistance != XDistance || pp->YDistance != YDistance) {
            partner = owner;    // for good, even when the groups match later
        } else {
            int64_t sum = 0;
            for (int i = 0; i < count(); i++) {
                gadget *g = members[i].gg;
                g->*main.size = pp->members[i].gg->*main.size;
                sum += g->*main.size + gapAfter(main, i);
            }
            copied = sum <= mainSpace;
            if (copied)
                crossSize = partner->*cross.size;
        }
    }
    if (!copied)
        weightedShare(main, mainSpace);

    int crossMin = 0;
    if (mode & SMALLEST) {
        for (int i = 0; i < count(); i++) {
            gadget *g = members[i].gg;
            const int gap = gapAfter(cross, i);
            if (!unlimited(g->*cross.max)) {
                int extent = g->*cross.max + gap;
                if (extent < crossSpace && extent < crossSize)
                    crossSize = extent;
            }
            crossMin = std::max(crossMin, g->*cross.min + gap);
        }
    }

    int passes = clampingPasses(main, cross, crossSize, crossMin);
    if (passes > 96)
        warn_printf("Group calculation looping error - giving up", owner);

    int64_t mainSum = 0;
    int crossExtent = 0;
    for (int i = 0; i < count(); i++) {
        gadget *g = members[i].gg;
        mainSum += g->*main.size + gapAfter(main, i);
        crossExtent = std::max(crossExtent, g->*cross.size + gapAfter(cross, i));
    }
    owner->*main.size = (mode & DIALOG) ? requestedMain
                                        : static_cast<int>(mainSum) + main.nearBorder + main.farBorder;
    owner->*cross.size = crossExtent + cross.nearBorder + cross.farBorder;
}

// The weights are summed afresh: members added after the last limits pass
// count too, and a sum that is not positive shares the space equally
// instead of dividing by it.
void pgroup::weightedShare(const Axis &main, int space)
{
    weightsum = 0;
    for (const groupmember &m : members)
        weightsum += m.gg->weight;
    const bool equal = weightsum <= 0;
    const int n = count();
    const int sum = equal ? n : weightsum;
    const int unit = space / sum;
    const int rest = space % sum;
    const int q = rest / n;
    const int r = rest % n;
    for (int i = 0; i < n; i++) {
        gadget *g = members[i].gg;
        int extent = unit * (equal ? 1 : g->weight) + q + (i < r ? 1 : 0);
        g->*main.size = extent - gapAfter(main, i);
    }
}

// Clamps every member to its limits, handing the space so freed or taken
// to the members that can still move, until nothing is left to hand on.
// Returns the number of passes run.
int pgroup::clampingPasses(const Axis &main, const Axis &cross, int crossSize, int crossMin)
{
    int excess = 0;         // of the previous pass
    int earlier = 0;        // of the pass before that
    bool mayStop = false;
    int passes = 0;
    for (;;) {
        bool handed = false;
        if (passes > 0 && excess != 0 && excess != earlier) {
            int n = 0;
            for (const groupmember &m : members)
                if (canTake(m, main, excess))
                    n++;
            if (n > 0) {
                const int share = excess / n;
                int extra = excess % n;
                extra = extra < 0 ? -extra : extra;
                const int sign = excess > 0 ? 1 : -1;
                for (groupmember &m : members) {
                    if (!canTake(m, main, excess))
                        continue;
                    m.gg->*main.size += share + (extra > 0 ? sign : 0);
                    if (extra > 0)
                        extra--;
                }
                handed = true;
            }
        }
        if (!handed && passes >= 2)
            mayStop = true;
        earlier = excess;

        passes++;
        crossSize = std::max(crossSize, crossMin);
        const int crossAtStart = crossSize;
        excess = 0;

        for (int i = 0; i < count(); i++) {
            groupmember &m = members[i];
            gadget *g = m.gg;
            m.atmin = m.atmax = 0;
            int cs = crossSize - gapAfter(cross, i);
            cs = std::min(cs, g->*cross.max);
            g->*cross.size = std::max(cs, g->*cross.min);
            if (mode & DIALOG)
                mode |= horiz() ? SPREADX : SPREADY;

            // Extents and limits differ by the same gap, so sizes compare.
            if (!unlimited(g->*main.max) && g->*main.size > g->*main.max) {
                excess += g->*main.size - g->*main.max;
                g->*main.size = g->*main.max;
                m.atmax = 1;
            } else if (g->*main.size < g->*main.min) {
                excess -= g->*main.min - g->*main.size;
                g->*main.size = g->*main.min;
                m.atmin = 1;
            }

            if (!m.subgroup && g->minxaspect != 0) {
                const int before = g->*main.size;
                if (horiz())
                    WAspect(g);
                else
                    HAspect(g);
                excess += before - g->*main.size;
                if (mode & SMALLEST) {
                    int extent = g->*cross.size + gapAfter(cross, i);
                    if (extent < crossSize)
                        crossSize = std::max(extent, crossMin);
                }
            }

            if (m.subgroup) {
                group *sub = static_cast<group *>(g);
                const int before = g->*main.size;
                of(sub)->ResizeWH(nullptr, sub->width, sub->height, 0);
                if (g->*main.size > before) {
                    excess -= g->*main.size - before;
                    m.atmin = 1;
                } else if (g->*main.size < before) {
                    excess += before - g->*main.size;
                    m.atmax = 1;
                }
            }
        }
        if ((mayStop && crossSize == crossAtStart) || passes >= kMaxPasses)
            return passes;
    }
}

/* ---- aspect fit ---- */

// A pair with a zero or negative value is no aspect and is skipped.
void pgroup::WAspect(gadget *g)
{
    if (g->maxxaspect > 0 && g->maxyaspect > 0) {
        int64_t most = int64_t(g->height) * g->maxxaspect / g->maxyaspect;
        if (g->width > most)
            g->width = static_cast<int>(most);
    }
    if (g->minxaspect > 0 && g->minyaspect > 0) {
        int64_t least = int64_t(g->height) * g->minxaspect / g->minyaspect;
        if (g->width < least)
            g->height = static_cast<int>(int64_t(g->width) * g->minyaspect / g->minxaspect);
    }
}

void pgroup::HAspect(gadget *g)
{
    if (g->maxxaspect > 0 && g->maxyaspect > 0) {
        int64_t most = int64_t(g->width) * g->maxyaspect / g->maxxaspect;
        if (g->height > most)
            g->height = static_cast<int>(most);
    }
    if (g->minxaspect > 0 && g->minyaspect > 0) {
        int64_t least = int64_t(g->width) * g->minyaspect / g->minxaspect;
        if (g->height < least)
            g->width = static_cast<int>(int64_t(g->height) * g->minxaspect / g->minyaspect);
    }
}

/* ---- positions ---- */

void pgroup::intern_Position(group *caller, int x, int y)
{
    if (!wholeRing(caller)) {
        placeAt(x, y, 0, 0);
        return;
    }
    // All pages at one place.  A page smaller than the ring is centred by
    // moving its members, not its window: a window moved by the offset but
    // as large as the ring would cover the ring's neighbours.
    group *page = owner;
    do {
        pgroup *pp = of(page);
        const bool aligned = pp->mode & (CENTER | RIGHT);
        int offx = 0, offy = 0;
        if (pp->horiz() || !aligned)
            offx = std::max(0, (page->width - pp->naturalwidth) / 2);
        if (!pp->horiz() || !aligned)
            offy = std::max(0, (page->height - pp->naturalheight) / 2);
        pp->placeAt(x, y, offx, offy);
        page = pp->next;
    } while (page != owner);
}

void pgroup::placeAt(int x, int y, int offx, int offy)
{
    owner->x = x;
    owner->y = y;
    const int n = count();
    if (n == 0)
        return;
    const Axis main = mainAxis();
    const Axis cross = crossAxis();
    const int origin = main.nearBorder + (horiz() ? offx : offy);
    const int crossPos = cross.nearBorder + (horiz() ? offy : offx);
    const int groupMain = owner->*main.size;
    const int farInner = groupMain - main.farBorder;
    const bool spread = mode & (horiz() ? SPREADX : SPREADY);
    const int slot = spread ? (groupMain - main.nearBorder - main.farBorder) / n : 0;

    int cursor = origin;
    if (spread && n == 1)
        cursor = origin + floorHalf(slot - members[0].gg->*main.size);

    for (int i = 0; i < n; i++) {
        gadget *g = members[i].gg;
        const bool last = i == n - 1;
        int at = cursor;
        if (spread && last && n >= 2) {
            at = groupMain - main.farBorder - g->*main.size;
            if (at < cursor)
                cursor = groupMain + 1;     // past the far edge: pull back below
        }
        placeMember(i, at, crossPos);
        if (mode & (CENTER | RIGHT)) {
            if (horiz())
                plustop_GG(i);
            else
                plusleft_GG(i);
        }

        const int extent = g->*main.size + gapAfter(main, i);
        if (!spread) {
            cursor += extent;
        } else if (!last) {
            gadget *nextg = members[i + 1].gg;
            int nextExtent = nextg->*main.size + gapAfter(main, i + 1);
            cursor = origin + (i + 1) * slot + floorHalf(slot - nextExtent);
            cursor = std::max(cursor, g->*main.pos + extent);
        }
        if (spread && cursor > farInner)
            zurueck(i);
    }
}

void pgroup::placeMember(int i, int mainPos, int crossPos)
{
    groupmember &m = members[i];
    const int px = horiz() ? mainPos : crossPos;
    const int py = horiz() ? crossPos : mainPos;
    if (m.subgroup) {
        group *sub = static_cast<group *>(m.gg);
        of(sub)->intern_Position(nullptr, px, py);
    } else {
        m.gg->x = px;
        m.gg->y = py;
    }
}

int pgroup::alignOffset(int space, int size) const
{
    int room = space - size;
    return (mode & CENTER) ? floorHalf(room) : room;
}

void pgroup::plusleft_GG(int i)
{
    gadget *g = members[i].gg;
    int dx = alignOffset(owner->width - owner->border_left - owner->border_right, g->width);
    kt_internal::shiftMember(g, members[i].subgroup, dx, 0);
}

void pgroup::plustop_GG(int i)
{
    gadget *g = members[i].gg;
    int dy = alignOffset(owner->height - owner->border_top - owner->border_bottom, g->height);
    kt_internal::shiftMember(g, members[i].subgroup, 0, dy);
}

// Walking back from member `last`, moves every member that reaches past
// the next one (or past the far inner edge) back toward the near border.
void pgroup::zurueck(int last)
{
    const Axis main = mainAxis();
    int limit = owner->*main.size - main.farBorder;
    for (int i = last; i >= 0; i--) {
        gadget *g = members[i].gg;
        const int extent = g->*main.size + gapAfter(main, i);
        if (g->*main.pos + extent > limit) {
            int d = limit - extent - g->*main.pos;
            kt_internal::shiftMember(g, members[i].subgroup, horiz() ? d : 0, horiz() ? 0 : d);
        }
        limit = g->*main.pos;
    }
}

namespace kt_internal {

void shiftMember(gadget *g, bool subgroup, int dx, int dy)
{
    group *sub = subgroup ? static_cast<group *>(g) : nullptr;
    if (!sub || !pgroup::of(sub)->inRing()) {
        g->x += dx;
        g->y += dy;
        return;
    }
    group *page = sub;
    do {
        page->x += dx;
        page->y += dy;
        page = pgroup::of(page)->next;
    } while (page != sub);
}

}  // namespace kt_internal

/* ---- weights from the tree ---- */

int group::AutoWeight()
{
    pgroup *p = group_private;
    int64_t sum = 0;
    int largest = 0;
    for (groupmember &m : p->members) {
        m.autoweight = m.subgroup ? static_cast<group *>(m.gg)->AutoWeight() : 1;
        sum += m.autoweight;
        largest = std::max(largest, m.autoweight);
    }
    // Members worth nothing in all keep their weights.
    if (sum > 0)
        for (groupmember &m : p->members)
            m.gg->Weight(static_cast<int>(std::min<int64_t>(int64_t(m.autoweight) * 100 / sum, 1 << 30)));
    return 2 * largest;
}
