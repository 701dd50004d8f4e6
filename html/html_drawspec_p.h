/* The drawing target of the HTML engine.  Boxes (html_box_p.h) measure and
 * draw only through an html_drawspec; html_drawspecKetrel shows a box in a
 * child window of its own, an hgadget, inside the window of the enclosing
 * box, so that links get their own cursor, background and clicks.  The
 * view's content gadget stands behind one more target, the view target,
 * which only parents the master box's window.  This pair is the one part of
 * the engine that talks to the X server. */
#ifndef KETREL_HTML_DRAWSPEC_H
#define KETREL_HTML_DRAWSPEC_H

#include <ketrel/gadget.h>
#include "core/pool_internal.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Font sizes: 0 the normal size, 1 the largest to 6 the smallest.  A byte
// each, as every layout item records one of each.
enum FONTSIZE : unsigned char { FONT_NORMAL = 0, FONT_LARGEST = 1, FONT_SMALLEST = 6 };
// Alignment of a line.
enum ADJUST : unsigned char { ADJUST_LEFT = 0, ADJUST_CENTER = 1, ADJUST_RIGHT = 2 };

// Font style bits.
constexpr unsigned HS_FIXED = 1;
constexpr unsigned HS_BOLD = 2;
constexpr unsigned HS_ITALIC = 4;

class html_box;
class hgadget;
class phtml_gadget;

class html_drawspec {
public:
    html_drawspec() = default;
    explicit html_drawspec(html_box *b) : box(b) {}
    virtual ~html_drawspec();
    html_drawspec(const html_drawspec &) = delete;
    html_drawspec &operator=(const html_drawspec &) = delete;

    virtual void Create(html_drawspec *parent, int x, int y, int width, int height);
    virtual void Move(int x, int y, int width, int height);
    // Free() frees the target's window; FreeStart() comes first, before the
    // windows of the box's items are freed, with how many sub-boxes (each
    // with a window) go with it, kSubBoxesUnknown when the box does not know.
    static constexpr std::size_t kSubBoxesUnknown = SIZE_MAX;
    virtual void FreeStart(std::size_t subBoxes);
    virtual void Free();
    virtual void Cursor(int x, int y);
    virtual void Text(const char *s);
    virtual int TextLength(const char *s);
    virtual int TextHeight(const char *s);
    virtual void MarkedText(const char *s, int a, int b);
    // The characters of s between the pixel offsets a and b: where they
    // start, and in `count` how many.
    virtual const char *CutText(const char *s, int a, int b, int &count);
    virtual void Font(unsigned style, FONTSIZE size);
    virtual void Color(const char *name);
    virtual void BackgroundColor(const char *name);
    virtual void Line(int x1, int y1, int x2, int y2);
    virtual void Callback();

    html_box *box = nullptr;
};

// The target every box makes for itself.
html_drawspec *CreateDrawspec(html_box *box);

namespace kt_internal {
// Tests lay documents out without a display: while a factory is set, boxes
// get their targets from it.  Returns the previous one (null: the X target).
using DrawspecFactory = html_drawspec *(*)(html_box *);
DrawspecFactory setDrawspecFactory(DrawspecFactory factory);

// What the engine's passes have done so far, for tests: faces looked up by
// their names, layout passes of a master box, windows drawn on exposure and
// the items that drawing visited, boxes' windows moved or resized after
// they were made, and the boxes whose windows were placed again (visited,
// whether or not anything changed).
struct HtmlCounts {
    unsigned long fontsResolved = 0, layouts = 0, draws = 0, itemsDrawn = 0, windowsReplaced = 0, boxesPlaced = 0;
};
HtmlCounts &htmlCounts();
}  // namespace kt_internal

// A target is made and deleted with each box of a document, thousands at a
// time: it lives in a slot, as the private parts do.
class html_drawspecKetrel : public html_drawspec, public kt_internal::pooled<html_drawspecKetrel> {
public:
    explicit html_drawspecKetrel(html_box *box);
    html_drawspecKetrel(hgadget *content, phtml_gadget *view);
    ~html_drawspecKetrel() override;

    void Create(html_drawspec *parent, int x, int y, int width, int height) override;
    void Move(int x, int y, int width, int height) override;
    void FreeStart(std::size_t subBoxes) override;
    void Free() override;
    void Cursor(int x, int y) override;
    void Text(const char *s) override;
    int TextLength(const char *s) override;
    int TextHeight(const char *s) override;
    void MarkedText(const char *s, int a, int b) override;
    const char *CutText(const char *s, int a, int b, int &count) override;
    void Font(unsigned style, FONTSIZE size) override;
    void Color(const char *name) override;
    void BackgroundColor(const char *name) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Callback() override;

    void Position(int &x, int &y);
    // Marks from (x1, y1) to (x2, y2) of this target's window; the text.
    const char *Mark(int x1, int y1, int x2, int y2);
    void Unmark();
    // Draws the box in its window; `cleared`: the server has just cleared
    // every part of the window that does not already show the box as it
    // is (an exposure), so the words need no clearing and the spaces no
    // drawing.
    void Draw(bool cleared = false);
    phtml_gadget *ParentHTMLGadget();
    // s with a backslash before every '{' and '\', so that a label text
    // shows it literally; valid until the next call.
    char *handleText(const char *s);

    hgadget *content = nullptr;
    phtml_gadget *view = nullptr;
    unsigned char flags = 0;            // OWNS_GADGET, TREE_GOING
    int cursorx = 0, cursory = 0;
    int escapeCapacity = 0;
    std::vector<char> escape;
    // The window's background colour; the view target's is the document's
    // once the master box has given one, empty (the palette's) before.
    std::string background = "#cccccc";
    html_drawspecKetrel *parent = nullptr;
    // The point of the box at the window's top left: the window shows only
    // the part of its box inside the view's band (html_gadget_p.h).
    int originx = 0, originy = 0;
    // The window lies wholly outside the band and is unmapped.
    bool parked = false;

    // TREE_GOING: between FreeStart and Free, the window's tree is going.
    enum : unsigned char { OWNS_GADGET = 1, TREE_GOING = 2 };

private:
    // The faces resolved so far by style (the three style bits) and size,
    // and the colours allocated so far by name; one set for all the targets
    // of a document, kept by the master box's target, so that each face is
    // looked up by its name once and each colour allocated once, not once
    // for each of thousands of links' windows.  The keeper's gadget holds
    // the colours and goes after every other target of the document.
    struct Faces {
        XFontStruct *face[8][FONT_SMALLEST + 1] = {};
        std::map<std::string, unsigned long> pixels;
        gadget *colorOwner = nullptr;
    };
    Faces &faces();

    // A link's window calls this: a plain function, which the window keeps
    // in place, where a bound method would cost every link a heap block.
    static void clicked(gadget *g, int);
    unsigned long pixelOf(const char *name);
    bool shownPart(int width, int height, int &ox, int &oy, int &w, int &h);
    void place(int x, int y, int width, int height, bool creating);
    bool clipToWindow(int &x, int &y, int &w, int &h) const;
    void clearText(int wx, int wy, int w, int h);
    void drawClipped(const char *s, int wx, int wy);
    // Cumulative widths of the prefixes of s in the gadget's font.
    const std::vector<int> &prefixWidths(const char *s);

    std::unique_ptr<Faces> ownFaces;
    Faces *sharedFaces = nullptr;
    unsigned long foreground = 0;
    std::vector<int> widths;
    // While the box draws itself on exposure: the rows of this window that
    // the view can show; text wholly outside them is not sent, nor is text
    // outside the window.
    int shownTop = INT_MIN, shownBottom = INT_MAX;
    bool serverCleared = false;
    bool hidden(int y, int h) const { return y + h <= shownTop || y >= shownBottom; }
};

// The window of one target: draws its box on exposure, lets the user mark
// text with button 1 (which goes to PRIMARY) and, for a link, runs the
// link when clicked without moving.
class hgadget : public gadget {
public:
    explicit hgadget(html_drawspecKetrel *target);
    hgadget();
    ~hgadget() override;

    void GExpose(XEvent *ev) override;
    int GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    int GClipHandler(int kind, char *data, int len) override;
    int Create() override;

    void scroll(int x, int y);

    html_drawspecKetrel *target = nullptr;
    int pressx = 0, currentx = 0, pressy = 0, currenty = 0;
    unsigned char markflag = 0;
};

#endif
