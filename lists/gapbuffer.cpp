/* The text box's gap buffer: room made and given back, the gap moved to an
 * edit, the bytes of a range in one piece, and line feeds found and counted
 * across the gap with memchr, so that a look costs what it looks at. */
#include "lists/gapbuffer_p.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBufferStep = 1000;
constexpr int kTrimSlack = 1500;

}  // namespace

int gapbuffer::countLineFeeds(const char *s, int n)
{
    int count = 0;
    for (const char *end = s + n; s < end;) {
        const void *q = memchr(s, '\n', static_cast<size_t>(end - s));
        if (!q)
            break;
        ++count;
        s = static_cast<const char *>(q) + 1;
    }
    return count;
}

gapbuffer::gapbuffer()
{
    text = static_cast<char *>(malloc(kBufferStep));
    if (text)
        capacity = kBufferStep;
}

gapbuffer::~gapbuffer() { free(text); }

// Room for `extra` more bytes in the gap.  A failed allocation keeps the
// old buffer and its text: the caller refuses the change.
bool gapbuffer::reserve(long extra)
{
    long need = static_cast<long>(length) + extra;
    if (need <= capacity)
        return true;
    long step = (extra / kBufferStep + 1) * kBufferStep;
    long grown = capacity;
    while (grown < need)
        grown += step;
    if (grown > INT_MAX)
        return false;
    char *p = static_cast<char *>(realloc(text, static_cast<size_t>(grown)));
    if (!p)
        return false;
    // The bytes after the gap go to the end of the larger buffer.
    int tail = length - gap;
    if (tail > 0)
        memmove(p + grown - tail, p + capacity - tail, static_cast<size_t>(tail));
    text = p;
    capacity = static_cast<int>(grown);
    return true;
}

void gapbuffer::trim()
{
    if (!text || capacity - length - 1 <= kTrimSlack)
        return;
    moveGap(length);
    int size = (length / kBufferStep + 1) * kBufferStep;
    if (char *p = static_cast<char *>(realloc(text, static_cast<size_t>(size)))) {
        text = p;
        capacity = size;
    }
}

void gapbuffer::moveGap(int to)
{
    to = std::clamp(to, 0, length);
    int free = capacity - length;
    if (!text || to == gap)
        return;
    if (to < gap)
        memmove(text + to + free, text + to, static_cast<size_t>(gap - to));
    else
        memmove(text + gap, text + gap + free, static_cast<size_t>(to - gap));
    gap = to;
}

// Moves the gap out of [lo, hi) to the nearer end, so a look costs at most
// what it looks at.
const char *gapbuffer::span(int lo, int hi)
{
    if (!text)
        return "";
    lo = std::clamp(lo, 0, length);
    hi = std::clamp(hi, lo, length);
    if (lo < gap && gap < hi)
        moveGap(gap - lo <= hi - gap ? lo : hi);
    return text + physical(lo);
}

int gapbuffer::findLineFeed(int from) const
{
    if (!text || from < 0 || from >= length)
        return -1;
    if (from < gap) {
        if (const void *q = memchr(text + from, '\n', static_cast<size_t>(gap - from)))
            return static_cast<int>(static_cast<const char *>(q) - text);
        from = gap;
    }
    if (from >= length)
        return -1;
    const char *tail = text + (capacity - length);
    const void *q = memchr(tail + from, '\n', static_cast<size_t>(length - from));
    return q ? static_cast<int>(static_cast<const char *>(q) - tail) : -1;
}

int gapbuffer::findLineFeedBefore(int before) const
{
    before = std::min(before, length);
    if (!text || before <= 0)
        return -1;
    if (before > gap) {
        const char *tail = text + (capacity - length);
        if (const void *q = memrchr(tail + gap, '\n', static_cast<size_t>(before - gap)))
            return static_cast<int>(static_cast<const char *>(q) - tail);
        before = gap;
    }
    const void *q = before > 0 ? memrchr(text, '\n', static_cast<size_t>(before)) : nullptr;
    return q ? static_cast<int>(static_cast<const char *>(q) - text) : -1;
}

int gapbuffer::countLineFeedsIn(int lo, int hi) const
{
    lo = std::clamp(lo, 0, length);
    hi = std::clamp(hi, lo, length);
    if (!text || lo == hi)
        return 0;
    int count = 0;
    if (lo < gap)
        count += countLineFeeds(text + lo, std::min(hi, gap) - lo);
    if (hi > gap) {
        int from = std::max(lo, gap);
        count += countLineFeeds(text + (capacity - length) + from, hi - from);
    }
    return count;
}
