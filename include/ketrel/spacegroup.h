/* spacegroup: a group whose members sit inside an empty margin of the same
 * width on every side.  Otherwise an ordinary group (and a subgroup when
 * added to one). */
#ifndef KETREL_SPACEGROUP_H
#define KETREL_SPACEGROUP_H

#include "kt_export.h"

#include "group.h"

class pspacegroup;

class KT_API spacegroup : public group {
public:
    spacegroup();
    ~spacegroup() override;

    void BorderLimits() override;
    // Takes effect at the next limits computation.
    void Border(int margin);

private:
    friend class pspacegroup;
    pspacegroup *spacegroup_private;
};

#endif
