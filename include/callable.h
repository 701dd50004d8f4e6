/* callable: the empty base of every class whose member functions the
 * library calls back (the root class Ketrel, and application classes). */
#ifndef KETREL_CALLABLE_H
#define KETREL_CALLABLE_H

class callable {
public:
    callable();
    ~callable();
};

#endif
