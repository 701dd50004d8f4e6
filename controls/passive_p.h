/* How the passive controls that size themselves, the ruler and the
 * indicator, make their window. */
#ifndef KETREL_CONTROLS_PASSIVE_P_H
#define KETREL_CONTROLS_PASSIVE_P_H

#include <ketrel/gadget.h>

namespace kt_internal {

// Makes g's window in the background colour, sized by limits computed
// first when no group has asked for them, and asks only for compressed
// exposure: no input reaches it.  0 when no window was made.
inline int createPassive(gadget &g)
{
    if (g.gg_win())
        return 1;
    g.Background(g.col_background());
    if (!g.limits_valid)
        g.GSetLimits();
    if (!g.gadget::Create())
        return 0;
    g.Mode(GM_COMPRESSEXPOSE);
    return 1;
}

}  // namespace kt_internal

#endif
