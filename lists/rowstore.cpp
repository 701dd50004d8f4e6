/* The rows of one list, cut from heap blocks instead of one heap block
 * each.  Filling a long list is mostly the kernel handing the process
 * fresh pages one fault at a time, and clearing it mostly freeing one block
 * per row; here a block's pages are asked for in one call, and a list
 * cleared at once frees a few dozen blocks.
 *
 * Every block comes from malloc, so that a leak checker finds the pointers
 * rows hold.  Rows are cut in order from the newest block, which grows with
 * the list from 4 KB to 64 KB; a row larger than kLargestSlot has a block
 * of its own.  A row given back leaves a hole that the next row of the same
 * size takes (one free list per size, in steps of 8 bytes), and a block goes
 * back to the heap as soon as its last row does, so a list keeps no spare
 * blocks and no more than its rows need beyond the holes of the blocks that
 * still hold rows.
 *
 * Each row is preceded by the place of its slot in its block and the
 * slot's size.  Under the address sanitizer only the rows' own bytes are
 * open to access: an overrun, or a row used after it was given back, is
 * caught as it is for a row of its own. */
#include "multilistview_p.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ROWSTORE_CLOSE(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define ROWSTORE_OPEN(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define ROWSTORE_CLOSE(at, size) ((void)(at), (void)(size))
#define ROWSTORE_OPEN(at, size) ((void)(at), (void)(size))
#endif

namespace kt_internal {

namespace {

constexpr size_t kStep = 8;
constexpr size_t kFirstBlock = 4 * 1024;
constexpr size_t kLargestBlock = 64 * 1024;
constexpr size_t kPopulateFrom = 16 * 1024;
constexpr uint32_t kListed = 0x80000000u;     // in Slot::offset: the slot is on a free list

constexpr size_t rounded(size_t n) { return (n + kStep - 1) / kStep * kStep; }

}  // namespace

struct RowStore::Block {
    Block *prev;
    Block *next;
    uint32_t size;      // the whole block, this record included
    uint32_t used;      // cut from it so far, this record included
    uint32_t live;      // rows cut from it and not given back
};

struct RowStore::Slot {
    uint32_t offset;    // from the start of the block, ored with kListed
    uint32_t bytes;     // the whole slot, this record included
};

struct RowStore::FreeSlot {
    Slot slot;
    FreeSlot *prev;
    FreeSlot *next;
};

namespace {

constexpr size_t kBlockHeader = rounded(sizeof(RowStore::Block));
static_assert(sizeof(RowStore::Slot) == kStep, "a row starts on the step after its slot's record");
static_assert(kLargestBlock - kBlockHeader >= RowStore::kLargestSlot, "a block holds the largest slot");

}  // namespace

RowStore::~RowStore() { releaseAll(); }

RowStore::Block *RowStore::newBlock(size_t size)
{
    Block *b = static_cast<Block *>(std::malloc(size));
    if (!b)
        return nullptr;
    b->prev = nullptr;
    b->next = blocks;
    if (blocks)
        blocks->prev = b;
    blocks = b;
    b->size = static_cast<uint32_t>(size);
    b->used = kBlockHeader;
    b->live = 0;
    held += size;
    ++blockCount;
#ifdef MADV_POPULATE_WRITE
    // The rows will fill the block: its pages in one call rather than a
    // fault each.  Only whole pages inside the block are touched, and a
    // kernel without this advice simply faults them in as they are used.
    if (size >= kPopulateFrom) {
        static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const uintptr_t start = (reinterpret_cast<uintptr_t>(b) + kBlockHeader + page - 1) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(b) + size) & ~(page - 1);
        if (end > start)
            madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
    }
#endif
    ROWSTORE_CLOSE(reinterpret_cast<char *>(b) + kBlockHeader, size - kBlockHeader);
    return b;
}

void RowStore::dropBlock(Block *b)
{
    if (b->prev)
        b->prev->next = b->next;
    else
        blocks = b->next;
    if (b->next)
        b->next->prev = b->prev;
    if (b == current)
        current = nullptr;
    held -= b->size;
    --blockCount;
    ROWSTORE_OPEN(b, b->size);
    std::free(b);
}

void *RowStore::take(size_t bytes)
{
    size_t need = rounded(sizeof(Slot) + bytes);
    if (need < sizeof(FreeSlot))
        need = sizeof(FreeSlot);
    if (need <= kLargestSlot && freeLists) {
        if (FreeSlot *f = freeLists[need / kStep]) {
            ROWSTORE_OPEN(f, sizeof(FreeSlot));
            unlist(f);
            f->slot.offset &= ~kListed;
            Block *b = reinterpret_cast<Block *>(reinterpret_cast<char *>(f) - f->slot.offset);
            ++b->live;
            ROWSTORE_CLOSE(f, sizeof(FreeSlot));
            Slot *s = &f->slot;
            ROWSTORE_OPEN(s + 1, bytes);
            return s + 1;
        }
    }
    Block *b;
    if (need > kLargestSlot) {
        if (need > UINT32_MAX - kBlockHeader)
            return nullptr;
        b = newBlock(kBlockHeader + need);
    } else {
        if (!current || current->size - current->used < need) {
            // The store grows with the list: each new block as large as
            // all blocks held together, within bounds.
            size_t size = held < kFirstBlock ? kFirstBlock : held > kLargestBlock ? kLargestBlock : held;
            current = newBlock(size);
        }
        b = current;
    }
    if (!b)
        return nullptr;
    Slot *s = reinterpret_cast<Slot *>(reinterpret_cast<char *>(b) + b->used);
    ROWSTORE_OPEN(s, sizeof(Slot));
    s->offset = b->used;
    s->bytes = static_cast<uint32_t>(need);
    ROWSTORE_CLOSE(s, sizeof(Slot));
    b->used += static_cast<uint32_t>(need);
    ++b->live;
    ROWSTORE_OPEN(s + 1, bytes);
    return s + 1;
}

void RowStore::give(void *row)
{
    if (!row)
        return;
    Slot *s = static_cast<Slot *>(row) - 1;
    ROWSTORE_OPEN(s, sizeof(FreeSlot));
    Block *b = reinterpret_cast<Block *>(reinterpret_cast<char *>(s) - s->offset);
    if (--b->live == 0) {
        // The block's holes leave their free lists with it.  Taking one
        // off its list closes its neighbours' records again, so each
        // record is opened as it is reached.
        for (uint32_t at = kBlockHeader; at < b->used;) {
            Slot *other = reinterpret_cast<Slot *>(reinterpret_cast<char *>(b) + at);
            ROWSTORE_OPEN(other, sizeof(FreeSlot));
            if (other->offset & kListed)
                unlist(reinterpret_cast<FreeSlot *>(other));
            at += other->bytes;
        }
        dropBlock(b);
        return;
    }
    if (!freeLists)
        freeLists = new (std::nothrow) FreeSlot *[kLargestSlot / kStep + 1]();
    // Without a table the slot stays a hole until its block goes.
    if (freeLists) {
        FreeSlot *f = reinterpret_cast<FreeSlot *>(s);
        f->slot.offset |= kListed;
        FreeSlot *&head = freeLists[f->slot.bytes / kStep];
        f->prev = nullptr;
        f->next = head;
        if (head) {
            ROWSTORE_OPEN(head, sizeof(FreeSlot));
            head->prev = f;
            ROWSTORE_CLOSE(head, sizeof(FreeSlot));
        }
        head = f;
    }
    ROWSTORE_CLOSE(s, s->bytes);
}

// Takes f, whose own record is open, off its free list.
void RowStore::unlist(FreeSlot *f)
{
    if (f->prev) {
        ROWSTORE_OPEN(f->prev, sizeof(FreeSlot));
        f->prev->next = f->next;
        ROWSTORE_CLOSE(f->prev, sizeof(FreeSlot));
    } else {
        freeLists[f->slot.bytes / kStep] = f->next;
    }
    if (f->next) {
        ROWSTORE_OPEN(f->next, sizeof(FreeSlot));
        f->next->prev = f->prev;
        ROWSTORE_CLOSE(f->next, sizeof(FreeSlot));
    }
}

void RowStore::releaseAll()
{
    // Oldest first, the order the heap handed the blocks out in: each block
    // then joins the free space below it, and the heap's top is given back
    // to the system once at the end.  Newest first, every block freed at the
    // top would be given back alone, a system call per block.
    Block *oldest = blocks;
    while (oldest && oldest->next)
        oldest = oldest->next;
    while (oldest) {
        Block *newer = oldest->prev;
        dropBlock(oldest);
        oldest = newer;
    }
    delete[] freeLists;
    freeLists = nullptr;
}

}  // namespace kt_internal
