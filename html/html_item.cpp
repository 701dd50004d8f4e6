/* Layout items: each measures itself or changes its box's state in the
 * sizing pass and draws through its box, which has restored the state the
 * item was sized with.  html_box2item carries a sub-box through the
 * enclosing box's passes.  The items live in their document's arena. */
#include "html/html_item_p.h"

#include "html/html_box_p.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

/* ---- the arena ---- */

namespace {

// Blocks grow from a small one, for the short texts of labels and help
// pages, to the size of a huge page, which the system may then back with
// one page instead of hundreds.
constexpr std::size_t kFirstBlock = 16 * 1024, kLargestBlock = 2 * 1024 * 1024;
// Items and boxes hold pointers, ints and strings at most.
constexpr std::size_t kItemAlign = alignof(void *);
static_assert(alignof(html_textitem) <= kItemAlign && alignof(html_box2item) <= kItemAlign &&
              alignof(html_box) <= kItemAlign);

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

void *html_arena::take(std::size_t size)
{
    blocks.push_back(::operator new(size));
    return blocks.back();
}

html_arena::~html_arena()
{
    for (void *block : blocks)
        ::operator delete(block);
}

#else

namespace {

// The largest blocks are mapped from the system one by one, at an address
// aligned to their size, and unmapped with the document.  Taken from
// malloc with that alignment, they land in its heap once the text of a
// long document, mapped and freed, has raised the size from which malloc
// maps blocks on its own; each leaves a gap before it that only smaller
// blocks fill, and the heap grew with every long document shown.
void *mapBlock(std::size_t bytes)
{
    // Twice the size, of which the aligned part is kept.
    void *mapped = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + bytes - 1) / bytes * bytes, after = aligned + bytes;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (start + 2 * bytes > after)
        munmap(reinterpret_cast<void *>(after), start + 2 * bytes - after);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void *>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void *>(aligned);
}

}  // namespace

void *html_arena::take(std::size_t size)
{
    size = (size + kItemAlign - 1) / kItemAlign * kItemAlign;
    if (static_cast<std::size_t>(end - fresh) < size) {
        nextBlock = std::clamp(2 * nextBlock, kFirstBlock, kLargestBlock);
        const std::size_t bytes = std::max(nextBlock, size);
        const bool mapped = bytes == kLargestBlock;
        void *block = mapped ? mapBlock(bytes) : std::malloc(bytes);
        if (!block)
            throw std::bad_alloc();
        (mapped ? mappedBlocks : blocks).push_back(block);
        fresh = static_cast<char *>(block);
        end = fresh + bytes;
    }
    void *item = fresh;
    fresh += size;
    return item;
}

html_arena::~html_arena()
{
    for (void *block : blocks)
        std::free(block);
    for (void *block : mappedBlocks)
        munmap(block, kLargestBlock);
}

#endif

const char *html_arena::copy(const char *s, std::size_t length)
{
    char *to = static_cast<char *>(take(length + 1));
    memcpy(to, s, length);
    to[length] = 0;
    return to;
}

/* ---- items ---- */

html_item::~html_item() = default;
void html_item::CalcSize() {}
void html_item::CalcItem() {}
void html_item::Create(html_drawspec *) {}
void html_item::Move() {}
void html_item::Draw(int) {}
void html_item::Free() {}
void html_item::Callback() {}
const char *html_item::Mark(int, int, int, int, int) { return nullptr; }
void html_item::Unmark(int) {}

/* ---- words and spaces ---- */

html_textitem::html_textitem(const char *s, html_arena &arena)
{
    const size_t length = s ? strlen(s) : 0;
    text = std::string_view(arena.copy(s ? s : "", length), length);
}

void html_textitem::CalcSize()
{
    width = owner->TextLength(text.data());
    height = owner->TextHeight(text.data());
}

void html_textitem::Draw(int) { owner->Text(text.data(), 0); }

const char *html_textitem::Mark(int x1, int, int x2, int, int)
{
    owner->MarkedText(text.data(), x1, x2, 0);
    int count = 0;
    const char *from = owner->CutText(text.data(), x1, x2, count);
    if (!from)
        from = text.data();
    // The cut may count the terminating zero; the copy stops before it.
    const size_t available = strlen(from);
    owner->cut.assign(from, std::min(available, static_cast<size_t>(std::max(count, 0))));
    return owner->cut.c_str();
}

void html_textitem::Unmark(int flag) { Draw(flag); }

void html_spaceitem::CalcSize()
{
    width = owner->SpaceWidth();
    height = owner->SpaceHeight();
}

void html_spaceitem::Draw(int)
{
    if (!skipped())
        owner->Text(" ", 0);
}

const char *html_spaceitem::Mark(int x1, int, int x2, int, int)
{
    if (skipped())
        return nullptr;
    owner->MarkedText(" ", x1, x2, 0);
    return " ";
}

void html_spaceitem::Unmark(int flag) { Draw(flag); }

/* ---- breaks ---- */

void html_newlineitem::CalcSize()
{
    owner->Newline(0);
    height = owner->SpaceHeight();
    width = 0;
}

const char *html_newlineitem::Mark(int, int, int, int, int) { return "\n"; }

// Measuring the space resets the break sum, so every paragraph item gets
// its full height: two paragraphs in a row give two gaps.
void html_newparagraphitem::CalcSize()
{
    paragraph = owner->SpaceHeight() + 10;
    if (owner->Newline(paragraph) == paragraph)
        height = paragraph;
}

const char *html_newparagraphitem::Mark(int, int, int, int, int) { return paragraph > 0 ? "\n\n" : nullptr; }

/* ---- state changes ---- */

void html_offsetitem::CalcItem() { owner->XOffset(pixels); }

void html_adjustitem::CalcSize() { owner->Adjust(value); }

void html_fontstyleitem::CalcSize() { owner->Font(value, owner->size); }

void html_fontsizeitem::CalcSize() { owner->Font(owner->style, value); }

html_coloritem::html_coloritem(const char *n, html_arena &arena) : colorName(n ? arena.copy(n, strlen(n)) : nullptr) {}

void html_coloritem::CalcSize() { owner->Color(name()); }

void html_backcoloritem::CalcSize() {}

void html_backcoloritem::Draw(int) { owner->BackgroundColor(name()); }

/* ---- list marks ---- */

const char *html_bulletitem::bullet(int level)
{
    static const char *const kBullets[] = {"*", "-", "+", "#"};
    return kBullets[std::clamp(level, 0, 3)];
}

// A list mark ends 5 pixels left of the item's place.
void html_bulletitem::Draw(int)
{
    char text[8];
    snprintf(text, sizeof text, "%s", bullet(level));
    owner->Text(text, owner->TextLength(text) + 5);
}

void html_countitem::Draw(int)
{
    char text[16];
    snprintf(text, sizeof text, "%d.", number);
    owner->Text(text, owner->TextLength(text) + 5);
}

/* ---- links ---- */

html_callbackitem::~html_callbackitem()
{
    if (owner)
        owner->Callback(nullptr);
}

void html_callbackitem::CalcSize() { owner->Callback(parser); }

/* ---- sub-boxes ---- */

// The box lives in the document's arena.
html_box2item::~html_box2item()
{
    if (box)
        box->~html_box();
}

void html_box2item::CalcSize()
{
    if (!box)
        return;
    box->defstyle = owner->style;
    box->defsize = owner->size;
    box->CalcSize();
    width = std::max(width, 1);
    height = std::max(height, 1);
}

// Words that fit a line of the enclosing box: one line, as wide as they
// are.  Longer: lines as wide as a line of the enclosing box, then, when
// the widest is narrower, laid out again in that width, so that the box's
// window is no wider than its text and its lines align within it.
void html_box2item::CalcItem()
{
    if (!box)
        return;
    const int line = std::max(owner->wrapWidth - owner->indent, 1);
    int w = box->NaturalWidth();
    ownLines = w > line;
    if (ownLines)
        w = box->LayOutLines(x, y, line);
    if (!ownLines || w < line)
        box->LayOutLines(x, y, w);
    width = std::max(box->width, 1);
    height = std::max(box->height, 1);
}

// The sub-box is laid out before its item's place is known: it takes that
// place here, so that its window is made where it stays.
void html_box2item::Create(html_drawspec *parent)
{
    if (!box)
        return;
    box->x = x;
    box->y = y;
    box->CreateBox(parent);
}

void html_box2item::Move()
{
    if (box)
        box->MoveBox(x, y);
}

void html_box2item::Draw(int flag)
{
    if (box && flag == 0)
        box->DrawBox(0);
}

void html_box2item::Free()
{
    if (box)
        box->FreeBox();
}

// The enclosing box marks this item as one of its own: from a point on its
// line, wholly (to just past its bottom right corner) or to a point on its
// line.  A point below the sub-box's lines stands for its last line, so
// that the sub-box gives every word up to there.
const char *html_box2item::Mark(int x1, int y1, int x2, int y2, int flag)
{
    if (!box || flag != 0)
        return nullptr;
    const int bottom = std::max(box->height - 1, 0);
    return box->Mark(x1, std::clamp(y1, 0, bottom), x2, std::clamp(y2, 0, bottom), 0);
}

void html_box2item::Unmark(int flag)
{
    if (box && flag == 0)
        box->Unmark(0);
}

html_boxitem::html_boxitem(html_box *master, html_arena &arena)
{
    html_box2item *holder = new (arena) html_box2item;
    master->AddItem(holder);
    box = master->CreateBox(arena);
    holder->SetBox(box);
}

html_boxenditem::html_boxenditem(html_box *master) { master->ResetBox(); }
