/* Layout items of the HTML engine: words, spaces, breaks, changes of font,
 * colour, alignment and indentation, bullets and numbers, and the markers
 * that open and close the sub-boxes of links and anchors.  A box
 * (html_box_p.h) owns its items, runs their passes and records in each the
 * drawing state it was sized with; items draw only through their box.  The
 * parser makes them in the document's arena. */
#ifndef KETREL_HTML_ITEM_H
#define KETREL_HTML_ITEM_H

#include "html/html_drawspec_p.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class html_box;
class html_parser;

// Kind bits of an item.
constexpr unsigned char HK_SPACE = 1;
constexpr unsigned char HK_NEWLINE = 2;     // hard line break
constexpr unsigned char HK_NEXTLINE = 4;    // soft line break, dropped on an empty line
constexpr unsigned char HK_SKIPPED = 8;     // a space that fell on a line break
constexpr unsigned char HK_SUBBOX = 16;     // carries a sub-box (html_box2item)
constexpr unsigned char HK_BACKGROUND = 32; // fills its box's whole window (html_backcoloritem)
constexpr unsigned char HK_LEAVES = 64;     // its destructor has work to do (html_callbackitem)

// The storage of one document's items.  A long document has hundreds of
// thousands, made one after another while it is parsed and all deleted
// with it: they are carved from a few large blocks that the document owns
// and gives back at once, rather than each taken from malloc and touched
// in pages of its own.  In a sanitized build each item is a block of its
// own, so that the sanitizer still sees each one.
class html_arena {
public:
    html_arena() = default;
    ~html_arena();
    html_arena(const html_arena &) = delete;
    html_arena &operator=(const html_arena &) = delete;

    void *take(std::size_t size);
    // A copy of s, zero-terminated, that lives as long as the arena.
    const char *copy(const char *s, std::size_t length);

private:
    std::vector<void *> blocks;
    // The largest blocks, mapped on their own.
    std::vector<void *> mappedBlocks;
    char *fresh = nullptr, *end = nullptr;
    std::size_t nextBlock = 0;
};

class html_item {
public:
    explicit html_item(unsigned char kindbits = 0) : kind(kindbits) {}
    virtual ~html_item();
    html_item(const html_item &) = delete;
    html_item &operator=(const html_item &) = delete;

    // Items are made in a document's arena only; deleting one runs its
    // destructor, and the memory goes with the arena.
    static void *operator new(std::size_t size, html_arena &arena) { return arena.take(size); }
    static void operator delete(void *, html_arena &) noexcept {}
    static void operator delete(void *) noexcept {}
    static void *operator new(std::size_t) = delete;

    virtual void CalcSize();
    virtual void CalcItem();
    virtual void Create(html_drawspec *parent);
    virtual void Move();
    virtual void Draw(int flag);
    virtual void Free();
    virtual void Callback();
    virtual const char *Mark(int x1, int y1, int x2, int y2, int flag);
    virtual void Unmark(int flag);

    bool skipped() const { return kind & HK_SKIPPED; }

    html_item *next = nullptr;
    // An X colour name, "#000000": the box's default or a colour item's
    // own name, both living as long as the item.
    const char *color = "#000000";
    html_box *owner = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    // The state the item was sized with, a byte each: the items are many.
    unsigned char style = 0;        // HS_ bits
    FONTSIZE size = FONT_NORMAL;
    ADJUST adjust = ADJUST_LEFT;
    unsigned char flag = 0;         // bit 0: no-wrap
    unsigned char kind;
};

// The words and colour names live in the arena beside their items: deleting
// a document runs no destructor for them.
class html_textitem : public html_item {
public:
    html_textitem(const char *s, html_arena &arena);
    void CalcSize() override;
    void Draw(int flag) override;
    const char *Mark(int x1, int y1, int x2, int y2, int flag) override;
    void Unmark(int flag) override;

    std::string_view text;      // zero-terminated
};

class html_spaceitem : public html_item {
public:
    html_spaceitem() : html_item(HK_SPACE) {}
    void CalcSize() override;
    void Draw(int flag) override;
    const char *Mark(int x1, int y1, int x2, int y2, int flag) override;
    void Unmark(int flag) override;
};

class html_newlineitem : public html_item {
public:
    html_newlineitem() : html_item(HK_NEWLINE) {}
    void CalcSize() override;
    const char *Mark(int x1, int y1, int x2, int y2, int flag) override;

protected:
    explicit html_newlineitem(unsigned char kindbits) : html_item(kindbits) {}
};

class html_nextlineitem : public html_newlineitem {
public:
    html_nextlineitem() : html_newlineitem(HK_NEXTLINE) {}
};

class html_newparagraphitem : public html_newlineitem {
public:
    html_newparagraphitem() = default;
    void CalcSize() override;
    const char *Mark(int x1, int y1, int x2, int y2, int flag) override;

    int paragraph = 10;
};

class html_offsetitem : public html_item {
public:
    explicit html_offsetitem(int n) : pixels(n) {}
    void CalcItem() override;
    int pixels;
};

class html_adjustitem : public html_item {
public:
    explicit html_adjustitem(ADJUST a) : value(a) {}
    void CalcSize() override;
    ADJUST value;
};

class html_fontstyleitem : public html_item {
public:
    explicit html_fontstyleitem(unsigned s) : value(s) {}
    void CalcSize() override;
    unsigned value;
};

class html_fontsizeitem : public html_item {
public:
    explicit html_fontsizeitem(FONTSIZE s) : value(s) {}
    void CalcSize() override;
    FONTSIZE value;
};

class html_coloritem : public html_item {
public:
    html_coloritem(const char *name, html_arena &arena);
    void CalcSize() override;
    const char *name() const { return colorName; }

protected:
    const char *colorName;      // null: the box's default
};

// Changes only the box's background, never the text colour: the link's
// text keeps the colour the item before it gave.
class html_backcoloritem : public html_coloritem {
public:
    html_backcoloritem(const char *name, html_arena &arena) : html_coloritem(name, arena) { kind |= HK_BACKGROUND; }
    void CalcSize() override;
    void Draw(int flag) override;
};

class html_bulletitem : public html_item {
public:
    explicit html_bulletitem(int l) : level(l) {}
    void Draw(int flag) override;
    static const char *bullet(int level);
    int level;
};

class html_countitem : public html_item {
public:
    explicit html_countitem(int n) : number(n) {}
    void Draw(int flag) override;
    int number;
};

class html_callbackitem : public html_item {
public:
    explicit html_callbackitem(html_parser *p) : html_item(HK_LEAVES), parser(p) {}
    ~html_callbackitem() override;
    void CalcSize() override;
    html_parser *parser;
};

// Stands for a sub-box in its enclosing box and owns it: deleting the
// enclosing box's items deletes every sub-box once.  Its layout pass fits
// the sub-box to the lines of the enclosing box: on one line, as wide as
// its words, when they fit a line; otherwise in as many lines as the
// enclosing box's width takes.
class html_box2item : public html_item {
public:
    html_box2item() : html_item(HK_SUBBOX) {}
    ~html_box2item() override;
    void SetBox(html_box *b) { box = b; }
    void CalcSize() override;
    void CalcItem() override;
    void Create(html_drawspec *parent) override;
    void Move() override;
    void Draw(int flag) override;
    void Free() override;
    const char *Mark(int x1, int y1, int x2, int y2, int flag) override;
    void Unmark(int flag) override;

    html_box *box = nullptr;
    // Set by the layout pass: the sub-box is longer than a line and takes
    // lines of its own.
    bool ownLines = false;
};

// Opens a sub-box at the innermost open box and lands as its first item.
// It refers to the sub-box; the html_box2item in the enclosing box owns it.
class html_boxitem : public html_item {
public:
    // The html_box2item goes in the same arena as this item.
    html_boxitem(html_box *master, html_arena &arena);
    html_box *box;
};

// Closes the innermost open sub-box.
class html_boxenditem : public html_item {
public:
    explicit html_boxenditem(html_box *master);
};

#endif
