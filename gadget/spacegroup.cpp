/* spacegroup: the margin group.  All it changes in group (group.cpp and its
 * layout units) is its borders, which the limits pass reads first. */
#include <ketrel/spacegroup.h>

#include <ketrel/eprintf.h>

#include <new>

class pspacegroup {
public:
    explicit pspacegroup(spacegroup *o) : owner(o) {}

    spacegroup *owner;
    int margin = 0;
};

spacegroup::spacegroup() : spacegroup_private(new (std::nothrow) pspacegroup(this))
{
    if (!spacegroup_private)
        outOfMemory("spacegroup");
    Name("spacegroup");
}

spacegroup::~spacegroup() { delete spacegroup_private; }

void spacegroup::Border(int margin) { spacegroup_private->margin = margin; }

void spacegroup::BorderLimits()
{
    int m = spacegroup_private->margin;
    border_left = border_right = border_top = border_bottom = m;
}
