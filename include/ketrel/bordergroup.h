/* bordergroup: a group inside an etched frame, with an optional title
 * centred in a gap of the frame's top edge.  Otherwise an ordinary group
 * (and a subgroup when added to one). */
#ifndef KETREL_BORDERGROUP_H
#define KETREL_BORDERGROUP_H

#include "kt_export.h"

#include "Ddraw.h"
#include "group.h"

class pbordergroup;

class KT_API bordergroup : public group, public Ddraw {
public:
    bordergroup();
    ~bordergroup() override;

    void GExpose(XEvent *ev) override;
    int Create() override;
    using group::Create;
    void BorderLimits() override;

    // The title is referenced, not copied: it must outlive the group.
    void Title(const char *title);

private:
    friend class pbordergroup;
    pbordergroup *bordergroup_private;
};

#endif
