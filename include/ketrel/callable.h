/* callable: the empty base of every class whose member functions the
 * library calls back (the root class Ketrel, and application classes),
 * and the conversions behind the setters' template forms, which take a
 * member of the application's own class without a cast. */
#ifndef KETREL_CALLABLE_H
#define KETREL_CALLABLE_H

#include "kt_export.h"

#include <type_traits>

class KT_API callable {
public:
    callable();
    ~callable();
};

/* Each setter that takes `callable *` and a member of callable has a
 * template twin taking `kt_same_t<T> *` and a member of T.  T is deduced
 * from the member alone, so `this` of a class derived from T converts as
 * any pointer would; the twin hands the object on as its callable part and
 * the member as a member of callable.  The library calls the one on the
 * other, and the member's own offset brings it back to the T object,
 * wherever callable lies among T's bases. */
template <class T> struct kt_same {
    using type = T;
};
template <class T> using kt_same_t = typename kt_same<T>::type;

namespace kt_detail {

template <class T> callable *asCallable(T *object)
{
    static_assert(std::is_base_of<callable, T>::value, "the object's class must derive from callable");
    return static_cast<callable *>(object);
}

template <class T, class R, class... A> auto asCallableMember(R (T::*member)(A...)) -> R (callable::*)(A...)
{
    static_assert(std::is_base_of<callable, T>::value, "the member's class must derive from callable");
    return static_cast<R (callable::*)(A...)>(member);
}

}  // namespace kt_detail

#endif
