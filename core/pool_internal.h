/* Internal, never installed: storage for the private parts of the classes
 * that every gadget carries (the object, display, colour, gadget, drawing
 * and button parts).  Each is small and made once per object, so a block
 * of its own from malloc would add a header and rounding to every one; here
 * parts of one size share slots carved from larger blocks, and a freed slot
 * is taken again by the next part of that size.  A private part T derives
 * from `pooled<T>` to be kept this way.  In a sanitized build every part is a
 * block of its own, so that the sanitizer still sees each one. */
#ifndef KETREL_CORE_POOL_INTERNAL_H
#define KETREL_CORE_POOL_INTERNAL_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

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

// A list that most objects never fill (the pixels an object allocated, the
// gadgets that forward to one): a pointer until the first entry, and no
// storage again once the last goes.
template <class T> class sparseList {
public:
    using value_type = T;
    using const_iterator = const T *;
    using iterator = const_iterator;

    std::size_t size() const { return items ? items->size() : 0; }
    std::size_t capacity() const { return items ? items->capacity() : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return items ? items->data() : nullptr; }
    const_iterator end() const { return items ? items->data() + items->size() : nullptr; }

    void push_back(const T &value)
    {
        if (!items)
            items.reset(new std::vector<T>);
        items->push_back(value);
    }
    // Takes out the first entry equal to value; false when there is none.
    bool eraseOne(const T &value)
    {
        if (!items)
            return false;
        auto at = std::find(items->begin(), items->end(), value);
        if (at == items->end())
            return false;
        items->erase(at);
        if (items->empty())
            items.reset();
        return true;
    }
    void clear() { items.reset(); }

    friend bool operator==(const sparseList &a, const std::vector<T> &b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const std::vector<T> &a, const sparseList &b) { return b == a; }
    friend bool operator!=(const sparseList &a, const std::vector<T> &b) { return !(a == b); }
    friend bool operator!=(const std::vector<T> &a, const sparseList &b) { return !(b == a); }

private:
    std::unique_ptr<std::vector<T>> items;
};

}  // namespace kt_internal

#endif
