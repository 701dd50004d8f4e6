/* Hooks whose last parameter the application may declare narrower than the
 * library passes it: a key hook's or a menu key hook's argument is an
 * intptr_t, wide enough for a pointer, or an int, as programs that pass
 * small numbers declare it.  A hook keeps the function or member with its
 * type erased and a thunk made for the type it was given with, so it is
 * always called through its own type; each argument is converted to the
 * type the hook declares.  A hook declared void answers R(). */
#ifndef KETREL_CORE_ANYHOOK_INTERNAL_H
#define KETREL_CORE_ANYHOOK_INTERNAL_H

#include <ketrel/callable.h>

#include <cstring>
#include <functional>
#include <type_traits>

namespace kt_internal {

// A member pointer as a member pointer of another signature of the same
// class, and back: member pointers of one class share their representation,
// so copying the bits is the round trip.
template <class To, class From> To sameBits(From m)
{
    static_assert(sizeof(To) == sizeof(From), "member pointers of one class share a layout");
    To out;
    std::memcpy(&out, &m, sizeof out);
    return out;
}

template <class Signature> class anyHook;

template <class R, class... P> class anyHook<R(P...)> {
public:
    anyHook() = default;
    template <class HR, class... HP>
    explicit anyHook(HR (*f)(HP...))
        : thunk(f ? &callFunction<HR, HP...> : nullptr), function(reinterpret_cast<void (*)()>(f))
    {
    }
    template <class HR, class... HP>
    anyHook(callable *o, HR (callable::*m)(HP...))
        : thunk(o && m ? &callMember<HR, HP...> : nullptr), member(sameBits<void (callable::*)()>(m)),
          target(o)
    {
    }

    // No function, or no object or member: nothing is called.
    explicit operator bool() const { return thunk != nullptr; }
    R operator()(P... args) const { return thunk ? thunk(*this, args...) : R(); }
    // The object of a member hook, null for a function.
    callable *object() const { return target; }

private:
    template <class F, class... A> static R answer(F f, A &&...args)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F, A...>>) {
            std::invoke(f, std::forward<A>(args)...);
            return R();
        } else {
            return static_cast<R>(std::invoke(f, std::forward<A>(args)...));
        }
    }
    template <class HR, class... HP> static R callFunction(const anyHook &h, P... args)
    {
        return answer(reinterpret_cast<HR (*)(HP...)>(h.function), static_cast<HP>(args)...);
    }
    template <class HR, class... HP> static R callMember(const anyHook &h, P... args)
    {
        return answer(sameBits<HR (callable::*)(HP...)>(h.member), h.target, static_cast<HP>(args)...);
    }

    R (*thunk)(const anyHook &, P...) = nullptr;
    void (*function)() = nullptr;
    void (callable::*member)() = nullptr;
    callable *target = nullptr;
};

}  // namespace kt_internal

#endif
