/* Private part of group, shared by its three units: group_limits.cpp (limits
 * and the label column, bottom-up), group_layout.cpp (sharing space and
 * placing members, top-down; no X call) and group.cpp (members, windows,
 * shadow rings, locking).  A member's size and position are its public
 * gadget fields, which these units read and write directly. */
#ifndef KETREL_GADGET_GROUP_P_H
#define KETREL_GADGET_GROUP_P_H

#include "core/pool_internal.h"
#include "gadget/holder_internal.h"
#include "gadget/limits_internal.h"
#include <ketrel/group.h>

#include <vector>

class lefttext;

namespace kt_internal {

// Whether a maximum means no limit.
inline bool unlimited(int v) { return v >= kUnlimited; }

// v halved, rounding down also for negative v.
inline int floorHalf(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

}  // namespace kt_internal

struct groupmember {
    gadget *gg = nullptr;
    unsigned subgroup : 1;
    unsigned atmin : 1;             // clamped to its minimum in the last pass
    unsigned atmax : 1;             // clamped to its maximum in the last pass
    unsigned own : 1;               // a subgroup that the group's Add() made
    unsigned labelled : 1;          // `gg` is the wrapper the group made for a labelled gadget
    int autoweight = 0;

    groupmember() : subgroup(0), atmin(0), atmax(0), own(0), labelled(0) {}

    // The wrapper the group made for a labelled gadget, else null.  The
    // wrapper is the member itself (`gg`), so it is not kept twice; the
    // gadget it labels is in the group's list of labelled gadgets, which
    // few groups fill, not in every member of every group.
    lefttext *label() const;
};

// A labelled member of a group: the wrapper the group made, which is the
// member, and the gadget it labels, which the group holds too.
struct labelledmember {
    gadget *wrapper;
    gadget *labelled;
    bool operator==(const labelledmember &o) const { return wrapper == o.wrapper && labelled == o.labelled; }
};

class pgroup final : public kt_internal::gadgetHolder {
public:
    explicit pgroup(group *o) : owner(o), next(o), shown(o), partner(o) {}
    ~pgroup();
    pgroup(const pgroup &) = delete;
    pgroup &operator=(const pgroup &) = delete;

    static pgroup *of(group *g) { return g->group_private; }

    group *owner;
    int ownmaxwidth = kt_internal::kUnlimited;  // a ring page's own maxima
    int ownmaxheight = kt_internal::kUnlimited;
    int XDistance = 0, YDistance = 0;
    int capacity = 0;
    int weightsum = 0;
    std::vector<groupmember> members;           // reserved `capacity` entries
    kt_internal::sparseList<labelledmember> labels;     // one per member whose `labelled` is set
    group *next;                                // shadow ring; the group itself when alone
    group *shown;
    group *partner;                             // SameSize; the group itself when none
    int naturalwidth = 0, naturalheight = 0;    // a ring page's size by itself
    unsigned mode = 0;

    // The last distribution's request and result.  Within one layout run a
    // group's distribution depends only on the size it is asked for, so a
    // parent's repeated passes need not redo an unchanged subgroup; this
    // keeps the cost linear in the number of members at any depth.
    unsigned cacheRun = 0;
    int cacheW = 0, cacheH = 0, resultW = 0, resultH = 0;

    enum : unsigned {
        CENTER = 0x0001,
        RIGHT = 0x0002,
        SHADOW = 0x0004,        // page of a shadow ring
        HORIZ = 0x0008,
        DIALOG = 0x0010,
        SPREADX = 0x0020,
        SPREADY = 0x0040,
        CREATED = 0x0080,       // made by its parent's Add()
        SHOWN = 0x0100,
        TOPGROUP = 0x0200,
        HASSUB = 0x0400,
        SMALLEST = 0x0800,
        BEFOREX = 0x1000,       // label column computed since the last Free
    };

    int count() const { return static_cast<int>(members.size()); }
    bool horiz() const { return mode & HORIZ; }
    bool inRing() const { return (mode & SHADOW) && next != owner; }

    // A layout call made on behalf of `caller`: any caller other than the
    // group itself, for a ring page, means the whole ring.
    bool wholeRing(group *caller) const { return caller != owner && inRing(); }

    // The two directions as field selectors, so that one piece of code
    // serves horizontal and vertical groups.  The width gap is always
    // XDistance and the height gap YDistance.
    struct Axis {
        int gadget::*min;
        int gadget::*max;
        int gadget::*size;
        int gadget::*pos;
        int gap;
        int nearBorder;
        int farBorder;
    };
    Axis widthAxis() const;
    Axis heightAxis() const;
    Axis mainAxis() const { return horiz() ? widthAxis() : heightAxis(); }
    Axis crossAxis() const { return horiz() ? heightAxis() : widthAxis(); }
    // The gap after member i: none after the last.
    int gapAfter(const Axis &a, int i) const { return i < count() - 1 ? a.gap : 0; }

    /* limits (group_limits.cpp) */
    void measure();
    void readDirection();
    void intern_SetBeforeX();
    void intern_SetLimits();
    void commonLimits();

    /* distribution and placement (group_layout.cpp) */
    void ResizeG(int w, int h);
    void ResizeWH(group *caller, int w, int h, int);
    void distribute(int w, int h);
    void distributeRing(int w, int h);
    void weightedShare(const Axis &main, int space);
    int clampingPasses(const Axis &main, const Axis &cross, int crossSize, int crossMin);
    void placeAt(int x, int y, int offx, int offy);
    void placeMember(int i, int mainPos, int crossPos);
    void intern_Position(group *caller, int x, int y);
    void zurueck(int last);
    void WAspect(gadget *g);
    void HAspect(gadget *g);
    void plusleft_GG(int i);
    void plustop_GG(int i);
    int alignOffset(int space, int size) const;

    /* windows and rings (group.cpp) */
    void ResizeAll();
    void applyGeometry();
    void handleExposures();
    void unlinkFromRing();
    void freeOne();
    bool append(gadget *g);
    void releaseMembers();
    void gadgetGone(gadget *g) override;
};

namespace kt_internal {

// Moves a member by dx, dy; a ring page moves with its whole ring, whose
// pages share one place.
void shiftMember(gadget *g, bool subgroup, int dx, int dy);

}  // namespace kt_internal

#endif
