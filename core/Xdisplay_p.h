/* Private part of Xdisplay, shared with the tests of the input-style choice. */
#ifndef KETREL_CORE_XDISPLAY_P_H
#define KETREL_CORE_XDISPLAY_P_H

#include <ketrel/Xdisplay.h>

#include "core/core_internal.h"

class pXdisplay : public kt_internal::pooled<pXdisplay> {
public:
    explicit pXdisplay(Xdisplay *o) : owner(o) {}

    // Which of two input styles input contexts should use.
    static XIMStyle ChooseBetterStyle(XIMStyle a, XIMStyle b);

    Xdisplay *owner;
    int flags = 0;                  // bit 0: use owndisplay (never set by the library)
    Display *owndisplay = nullptr;
};

#endif
