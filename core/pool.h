/* Internal, never installed: storage for the private parts of the classes
 * that every gadget carries (the object, display, colour, gadget, drawing
 * and button parts).  Each is small and made once per object, so a block
 * of its own from malloc would add a header and rounding to every one; here
 * parts of one size share slots carved from larger blocks, and a freed slot
 * is taken again by the next part of that size.  A private part T derives
 * from `pooled<T>` to be kept this way.  In a sanitized build every part is a
 * block of its own, so that the sanitizer still sees each one. */
#ifndef KETREL_CORE_POOL_H
#define KETREL_CORE_POOL_H

#include <cstddef>
#include <new>

namespace kt_internal {

// Slots are aligned for pointers and 64-bit integers, all a private part holds.
constexpr std::size_t kSlotAlign = 8;

// A slot of at least `size` bytes, or null when memory is out.
void *takeSlot(std::size_t size) noexcept;
// Gives back a slot that takeSlot(size) gave.
void giveSlot(void *slot, std::size_t size) noexcept;

template <class T> class pooled {
public:
    static void *operator new(std::size_t size)
    {
        static_assert(alignof(T) <= kSlotAlign, "the part needs a stricter alignment than a slot has");
        if (void *slot = takeSlot(size))
            return slot;
        throw std::bad_alloc();
    }
    static void *operator new(std::size_t size, const std::nothrow_t &) noexcept
    {
        static_assert(alignof(T) <= kSlotAlign, "the part needs a stricter alignment than a slot has");
        return takeSlot(size);
    }
    static void operator delete(void *slot, std::size_t size) noexcept { giveSlot(slot, size); }
};

}  // namespace kt_internal

#endif
