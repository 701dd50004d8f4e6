/* Slots for the private parts (core/pool.h): one free list per size, in
 * steps of a slot's alignment, filled from blocks of a few
 * kilobytes that stay with the process.  Objects are made and deleted on
 * the application's thread only. */
#include "core/pool_internal.h"


namespace kt_internal {

#if defined(__SANITIZE_ADDRESS__)

void *takeSlot(std::size_t size) noexcept { return ::operator new(size, std::nothrow); }

void giveSlot(void *slot, std::size_t) noexcept { ::operator delete(slot); }

#else

namespace {

constexpr std::size_t kStep = kSlotAlign;
constexpr std::size_t kLargest = 256;   // larger parts go to malloc
constexpr std::size_t kBlock = 8192;

struct FreeSlot {
    FreeSlot *next;
};

struct SizeClass {
    FreeSlot *free = nullptr;
    char *fresh = nullptr;      // the unused end of the newest block
    char *end = nullptr;
};

SizeClass classes[kLargest / kStep + 1];

std::size_t rounded(std::size_t size) { return (size + kStep - 1) / kStep * kStep; }

}  // namespace

void *takeSlot(std::size_t size) noexcept
{
    size = rounded(size ? size : 1);
    if (size > kLargest)
        return ::operator new(size, std::nothrow);
    SizeClass &c = classes[size / kStep];
    if (FreeSlot *slot = c.free) {
        c.free = slot->next;
        return slot;
    }
    if (static_cast<std::size_t>(c.end - c.fresh) < size) {
        char *block = static_cast<char *>(::operator new(kBlock, std::nothrow));
        if (!block)
            return nullptr;
        c.fresh = block;
        c.end = block + kBlock;
    }
    void *slot = c.fresh;
    c.fresh += size;
    return slot;
}

void giveSlot(void *slot, std::size_t size) noexcept
{
    if (!slot)
        return;
    size = rounded(size ? size : 1);
    if (size > kLargest) {
        ::operator delete(slot);
        return;
    }
    SizeClass &c = classes[size / kStep];
    FreeSlot *freed = static_cast<FreeSlot *>(slot);
    freed->next = c.free;
    c.free = freed;
}

#endif

}  // namespace kt_internal
