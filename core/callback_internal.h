/* Typed callbacks on top of the four-pointer callback record.  The record
 * calls every function as void *(void *, void *, void *, void *); a setter
 * that takes a handler of another type (a gadget's (gadget *, int), a
 * window's (appwindow *), a slider's text writer) keeps a callbackAdapter
 * in its private part, binds the record to it, and the adapter calls the
 * handler with the handler's own type.  Calling a function through a type
 * it was not defined with would be undefined. */
#ifndef KETREL_CORE_CALLBACK_INTERNAL_H
#define KETREL_CORE_CALLBACK_INTERNAL_H

#include <ketrel/callback.h>

#include <cstdint>
#include <functional>
#include <utility>

namespace kt_internal {

class callbackAdapter : public callable {
public:
    using body = std::function<void(void *a, void *b, void *c)>;

    // The record calls the handler through this adapter; an empty body
    // leaves the record empty, so nothing is called.
    void bind(callback &record, body f)
    {
        fn = std::move(f);
        if (fn)
            record.set(this, static_cast<kt_cbmethod>(&callbackAdapter::invoke));
        else
            record.set(static_cast<kt_cbfunc>(nullptr));
    }

    // The deprecated data-and-function form goes through the record's own
    // old form, so the record still prints its deprecation warning; the
    // body receives the record's arguments, the data is bound into it.
    void bindOld(callback &record, body f)
    {
        fn = std::move(f);
        // The obsolete form on purpose: its run-time warning is the one the
        // application asked for by using an obsolete setter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        record.set(static_cast<void *>(this), fn ? &callbackAdapter::trampoline : static_cast<kt_cbfunc>(nullptr));
#pragma GCC diagnostic pop
    }

private:
    void *invoke(void *a, void *b, void *c, void *)
    {
        fn(a, b, c);
        return nullptr;
    }

    static void *trampoline(void *self, void *a, void *b, void *c)
    {
        static_cast<callbackAdapter *>(self)->fn(a, b, c);
        return nullptr;
    }

    body fn;
};

// An integer travels through the record's pointer-sized arguments.
inline void *intArgument(int v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }
inline int intFrom(void *p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }

}  // namespace kt_internal

#endif
