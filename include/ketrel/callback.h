/* callback: the value object that stores what the library calls back, a
 * plain function, a member function of a callable, or the deprecated
 * function-with-data form. */
#ifndef KETREL_CALLBACK_H
#define KETREL_CALLBACK_H

#include "kt_export.h"

#include "callable.h"

typedef void *(*kt_cbfunc)(void *, void *, void *, void *);
typedef void *(callable::*kt_cbmethod)(void *, void *, void *, void *);

class KT_API callback {
public:
    callback();
    ~callback();

    void set(kt_cbfunc f);
    void set(callable *obj, kt_cbmethod m);
    template <class T> void set(kt_same_t<T> *obj, void *(T::*m)(void *, void *, void *, void *))
    {
        set(kt_detail::asCallable(obj), kt_detail::asCallableMember(m));
    }
    // Still works, and warns at run time as well.
    [[deprecated("obsolete: give an object and its member, or a function")]]
    void set(void *data, kt_cbfunc f);
    void *call(void *a, void *b, void *c, void *d);

private:
    union {
        kt_cbfunc plain;
        kt_cbmethod method;
    } function;
    void *object;
    int flags;      // bit 0: old form; bits 1-2: which form is stored
};

// Number of deprecated-form warnings printed so far.
extern KT_API int old_callway;

#endif
