/* Private part of Xdisplay, shared with the tests of the input-style choice.
 * It holds only a connection of the object's own, which the objects of the
 * library never have: every object would carry a record of defaults, so
 * the record is made with the first own connection and the object's
 * pointer stays null until then, which reads as the shared connection. */
#ifndef KETREL_CORE_XDISPLAY_P_H
#define KETREL_CORE_XDISPLAY_P_H

#include <ketrel/Xdisplay.h>

#include "core/pool_internal.h"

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
