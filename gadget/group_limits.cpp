/* Group limits, computed bottom-up before any space is shared: the label
 * column that aligns labelled members, then the group's minimum and maximum
 * from its members' limits, gaps, borders, aspects and modes.  Only stores
 * numbers (no X call), so layouts can be measured without a display; the
 * distribution that uses them is in group_layout.cpp. */
#include "gadget/group_p.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using kt_internal::kUnlimited;
using kt_internal::unlimited;

namespace {

int clampToUnlimited(int64_t v) { return v >= kUnlimited ? kUnlimited : static_cast<int>(v); }

// Shrinks a member's minimum box, and its maximum box when both maxima are
// bounded, to its aspect.  A pair with a zero or negative value is no
// aspect: it is skipped rather than divided by.
void shrinkToAspect(gadget *g)
{
    if (g->minxaspect > 0 && g->minyaspect > 0) {
        int64_t e = int64_t(g->minxaspect) * g->minheight / g->minyaspect;
        if (e < g->minwidth)
            g->minwidth = static_cast<int>(e);
        else
            g->minheight = static_cast<int>(int64_t(g->minwidth) * g->minyaspect / g->minxaspect);
    }
    if (g->maxxaspect > 0 && g->maxyaspect > 0 && !unlimited(g->maxwidth) && !unlimited(g->maxheight)) {
        int64_t e = int64_t(g->maxxaspect) * g->maxheight / g->maxyaspect;
        if (e < g->maxwidth)
            g->maxwidth = static_cast<int>(e);
        else
            g->maxheight = static_cast<int>(int64_t(g->maxwidth) * g->maxyaspect / g->maxxaspect);
    }
}

}  // namespace

pgroup::Axis pgroup::widthAxis() const
{
    return {&gadget::minwidth, &gadget::maxwidth, &gadget::width, &gadget::x,
            XDistance,         owner->border_left, owner->border_right};
}

pgroup::Axis pgroup::heightAxis() const
{
    return {&gadget::minheight, &gadget::maxheight, &gadget::height, &gadget::y,
            YDistance,          owner->border_top,  owner->border_bottom};
}

/* ---- the limits of a group ---- */

void group::GSetLimits()
{
    if (limits_valid)
        return;
    pgroup *p = group_private;
    if (!p->inRing()) {
        p->measure();
        return;
    }
    // Each page by itself first, then the limits that all pages share.
    group *page = this;
    do {
        if (!page->limits_valid)
            pgroup::of(page)->measure();
        page = pgroup::of(page)->next;
    } while (page != this);
    p->commonLimits();
}

void pgroup::measure()
{
    readDirection();
    if (!(mode & BEFOREX))
        intern_SetBeforeX();
    intern_SetLimits();
    if (owner->minwidth <= 4)
        owner->minwidth = 5;
    if (owner->minheight <= 4)
        owner->minheight = 5;
    owner->limits_valid = 1;
    owner->width = owner->minwidth;
    owner->height = owner->minheight;
    ownmaxwidth = owner->maxwidth;
    ownmaxheight = owner->maxheight;
}

void pgroup::readDirection()
{
    const char *value = owner->GetResource("direction");
    if (!value)
        return;
    if (strcmp(value, "Horiz") == 0)
        mode |= HORIZ;
    else if (strcmp(value, "Vert") == 0)
        mode &= ~HORIZ;
}

// The pages of a ring occupy one place: it must hold the largest page, and
// each page keeps its own maxima for its share of that place.
void pgroup::commonLimits()
{
    int minw = 0, minh = 0, maxw = 0, maxh = 0;
    group *page = owner;
    do {
        pgroup *pp = of(page);
        minw = std::max(minw, page->minwidth);
        minh = std::max(minh, page->minheight);
        maxw = std::max(maxw, pp->ownmaxwidth);
        maxh = std::max(maxh, pp->ownmaxheight);
        page = pp->next;
    } while (page != owner);
    do {
        page->minwidth = minw;
        page->minheight = minh;
        page->maxwidth = maxw;
        page->maxheight = maxh;
        page->width = minw;
        page->height = minh;
        page->limits_valid = 1;
        page = of(page)->next;
    } while (page != owner);
}

/* ---- the label column pass ---- */

void pgroup::intern_SetBeforeX()
{
    mode |= BEFOREX;
    int points = 0;
    int largest = 0;
    for (groupmember &m : members) {
        gadget *g = m.gg;
        if (!m.subgroup) {
            g->before_x = 0;
            g->GSetLimits();
            if (g->before_x > 0)
                points += 2;
        } else {
            group *sub = static_cast<group *>(g);
            sub->GSetLimits();
            if (!(of(sub)->mode & BEFOREX))
                of(sub)->intern_SetBeforeX();
            // Across a horizontal group the columns of subgroups do not line up.
            if (!horiz() && sub->before_x > 0)
                points += 1;
        }
        largest = std::max(largest, g->before_x);
    }
    if (points > 1)
        owner->before_x = largest;
}

/* ---- the limits pass ---- */

void pgroup::intern_SetLimits()
{
    owner->BorderLimits();
    weightsum = 0;
    for (const groupmember &m : members)
        weightsum += m.gg->weight;

    const Axis main = mainAxis();
    const Axis cross = crossAxis();
    const bool dialog = mode & DIALOG;
    const bool smallest = mode & SMALLEST;

    int64_t mainMin = 0, mainMax = 0;
    bool mainUnlimited = false;
    int crossMin = 0;
    int crossMax = smallest ? kUnlimited : 0;
    int crossUnlimitedCount = 0;
    int dialogWidth = 0;

    for (int i = 0; i < count(); i++) {
        groupmember &m = members[i];
        gadget *g = m.gg;
        if (m.subgroup)
            g->GSetLimits();

        if (dialog) {
            if (g->minwidth + 8 <= g->maxwidth)
                g->minwidth += 8;
            else if (g->minwidth < g->maxwidth)
                g->minwidth = g->maxwidth;
            dialogWidth = std::max(dialogWidth, g->minwidth);
        }

        if (!m.subgroup && g->before_x != 0) {
            int d = owner->before_x - g->before_x;
            g->minwidth += d;
            if (!unlimited(g->maxwidth))
                g->maxwidth += d;
            g->before_x = owner->before_x;
        }

        if (!m.subgroup && g->minxaspect != 0)
            shrinkToAspect(g);

        const int mainGap = gapAfter(main, i);
        const int crossGap = gapAfter(cross, i);
        mainMin += g->*main.min + mainGap;
        if (!mainUnlimited) {
            // Unlimited is tested on the member's own maximum: a gap added
            // to it would make it look bounded.
            if (unlimited(g->*main.max) || (!m.subgroup && dialog))
                mainUnlimited = true;
            else
                mainMax += g->*main.max + mainGap;
        }
        crossMin = std::max(crossMin, g->*cross.min + crossGap);
        if (unlimited(g->*cross.max)) {
            crossUnlimitedCount++;
            if (!smallest)
                crossMax = kUnlimited;
        } else {
            int extent = clampToUnlimited(int64_t(g->*cross.max) + crossGap);
            crossMax = smallest ? std::min(crossMax, extent) : std::max(crossMax, extent);
        }
        if (dialog && horiz())
            crossMax = crossMin + 6;

        if (m.subgroup && owner->before_x > 0)
            g->before_x = owner->before_x;
    }

    int minMain = clampToUnlimited(mainMin);
    int maxMain = mainUnlimited ? kUnlimited : clampToUnlimited(mainMax);
    if (smallest && crossUnlimitedCount == count())
        crossMax = kUnlimited;

    int minW = horiz() ? minMain : crossMin;
    int minH = horiz() ? crossMin : minMain;
    int maxW = horiz() ? maxMain : crossMax;
    int maxH = horiz() ? crossMax : maxMain;
    owner->minwidth = minW + owner->border_left + owner->border_right;
    owner->minheight = minH + owner->border_top + owner->border_bottom;
    if (dialog && !horiz())
        maxW = dialogWidth;
    maxW = std::max(maxW, minW);
    maxH = std::max(maxH, minH);
    owner->maxwidth = (maxW == 0 || unlimited(maxW))
                          ? kUnlimited
                          : clampToUnlimited(int64_t(maxW) + owner->border_left + owner->border_right);
    owner->maxheight = (maxH == 0 || unlimited(maxH))
                           ? kUnlimited
                           : clampToUnlimited(int64_t(maxH) + owner->border_top + owner->border_bottom);

    if (dialog)
        for (groupmember &m : members)
            if (m.gg->minwidth <= dialogWidth && m.gg->maxwidth >= dialogWidth)
                m.gg->maxwidth = dialogWidth;
}

/* ---- configuration ---- */

void group::BorderLimits()
{
    int b = (group_private->mode & pgroup::TOPGROUP) ? 2 : 0;
    border_left = border_right = border_top = border_bottom = b;
}

void group::Horiz() { group_private->mode |= pgroup::HORIZ; }
void group::Vert() { group_private->mode &= ~pgroup::HORIZ; }
int group::Direction() { return group_private->horiz() ? 1 : 0; }
void group::XDistance(int d) { group_private->XDistance = d; }
void group::YDistance(int d) { group_private->YDistance = d; }

void group::Center()
{
    group_private->mode = (group_private->mode & ~pgroup::RIGHT) | pgroup::CENTER;
}

void group::Right()
{
    group_private->mode = (group_private->mode & ~pgroup::CENTER) | pgroup::RIGHT;
}

void group::DialogMode() { group_private->mode |= pgroup::DIALOG; }
void group::UseSmallest() { group_private->mode |= pgroup::SMALLEST; }
void group::SameSize(group *partner) { group_private->partner = partner ? partner : this; }
void group::SameSize(group &partner) { SameSize(&partner); }

int group::minWidth() { return minwidth; }
int group::maxWidth() { return maxwidth; }
int group::minHeight() { return minheight; }
int group::maxHeight() { return maxheight; }
