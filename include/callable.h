/* callable: the empty base of every class whose member functions the
 * library calls back (the root class Ketrel, and application classes). */
#ifndef KETREL_CALLABLE_H
#define KETREL_CALLABLE_H

#include "kt_export.h"

class KT_API callable {
public:
    callable();
    ~callable();
};

#endif
