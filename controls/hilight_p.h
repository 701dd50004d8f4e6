/* The end user's "hilight" resource, which lights push buttons, graphic push
 * buttons, choosers, scroll bars and sliders up while the pointer is over
 * them: read in one place, turned into the same modes everywhere. */
#ifndef KETREL_CONTROLS_HILIGHT_P_H
#define KETREL_CONTROLS_HILIGHT_P_H

#include <ketrel/gadget.h>

#include "core/object_internal.h"

#include <strings.h>

namespace kt_internal {

// Whether the gadget's "hilight" resource is "True", in any case.
inline bool hilightWanted(gadget *g)
{
    static ResourceSet hilightResource{"hilight"};
    const char *hilight = hilightResource.noneFor(g) ? nullptr : g->GetResource("hilight");
    return hilight && strcasecmp(hilight, "True") == 0;
}

// `modes`, and with `hilight` the hover that a lock or block ends at once.
constexpr unsigned withHilight(unsigned modes, bool hilight)
{
    return hilight ? modes | GM_LOCKENDSHOVER | GM_HOVER : modes;
}

}  // namespace kt_internal

#endif
