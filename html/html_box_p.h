/* html_box: the layout container of the HTML engine.  An ordered list of
 * items (html_item_p.h) with a drawing target of its own, laid out into
 * lines of a given width.  A document has one master box; each link and
 * anchor opens a sub-box that sits in its enclosing box like one item and
 * shows in a window of its own.  The box runs the passes (sizing, layout,
 * creating, moving, drawing, marking) and carries the drawing state while
 * it does. */
#ifndef KETREL_HTML_BOX_H
#define KETREL_HTML_BOX_H

#include "html/html_drawspec_p.h"

#include <string>
#include <vector>

class html_arena;
class html_item;
class html_parser;

class html_box {
public:
    html_box(unsigned style, FONTSIZE size, ADJUST adjust);
    ~html_box();
    html_box(const html_box &) = delete;
    html_box &operator=(const html_box &) = delete;

    /* ---- building, while the parser fills the box ---- */
    void AddItem(html_item *item);
    // A sub-box of the innermost open box, opened, made in the document's
    // arena: its holder item destroys it, and the memory goes with the arena.
    html_box *CreateBox(html_arena &arena);
    void ResetBox();
    void SetData(const char *text);
    char *GetData();

    /* ---- the passes ---- */
    void CalcSize();
    void CalcBox(int x, int y, int width, int &width_out, int &height_out);
    // The layout pass in lines of at most `width` (a word wider than that
    // keeps its line): the box's width becomes its widest line, which is
    // answered, and its height that of its lines.
    int LayOutLines(int x, int y, int width);
    // The widest line of the box laid out without wrapping; measured once
    // per sizing pass.
    int NaturalWidth();
    void CreateBox(html_drawspec *parent);
    void MoveBox();
    void MoveBox(int x, int y);
    // MoveBox(x, y) for a box whose sub-boxes' windows show only the rows
    // of a band, which moves from [from1, to1) to [from2, to2) (box
    // coordinates): the sub-boxes that meet neither band are parked before
    // and after, and are not visited.
    void MoveBoxBetween(int x, int y, int from1, int to1, int from2, int to2);
    void DrawBox(int flag);
    void DrawBox(int, int y, int flag);
    // The drawing pass for the rows from top to bottom (box coordinates)
    // only: what DrawBox draws there, without visiting the other lines.
    void DrawRows(int top, int bottom, int flag);
    void FreeBox();
    const char *Mark(int x1, int y1, int x2, int y2, int flag);
    void Unmark(int flag);
    int LineOfY(int y);
    void SetItem(html_item *item);
    void Position(int &x, int &y);
    html_box *GetMasterBox();
    void Callback(html_parser *p);
    void Callback();

    /* ---- what the items call ---- */
    void Text(const char *s, int back);
    void MarkedText(const char *s, int a, int b, int back);
    const char *CutText(const char *s, int a, int b, int &count);
    void Line(int x1, int y1, int x2, int y2);
    int TextLength(const char *s);
    int TextHeight(const char *s);
    // TextLength and TextHeight of a space, measured once per font told to
    // the target: most words of a document have a space item beside them.
    int SpaceWidth();
    int SpaceHeight();
    void BackgroundColor(const char *name);
    void Color(const char *name);
    void Font(unsigned style, FONTSIZE size);
    void Adjust(ADJUST a);
    void NoWrap(int on);
    void SetNoWrap(int on);
    int XOffset(int n);
    int Newline(int n);

    int x = 0, y = 0;
    int width = 0, height = 0;
    unsigned defstyle;
    FONTSIZE defsize;
    ADJUST defadjust;
    int markx1 = 0, markx2 = 0, marky1 = 0, marky2 = 0;
    int indent = 0;
    unsigned style;
    FONTSIZE size;
    ADJUST adjust;
    int cursorx = 0, cursory = 0;
    // The colour name in force: the default's or a colour item's own.
    const char *color = "#000000";
    unsigned char flags = 0;            // NOWRAP_DEFAULT, NOWRAP_NOW
    std::string marked;
    // The part of one word that its Mark returned, until the next word's.
    std::string cut;
    html_drawspec *target;
    html_item *first = nullptr;
    html_box *parent = nullptr;
    html_item **last = &first;
    html_box *open = nullptr;
    html_parser *parser = nullptr;
    std::string data;
    // The colour name of the box's own background, its last background
    // item's; null when it has none (an anchor).  Set by the sizing pass.
    const char *background = nullptr;
    html_item *firstmarked = nullptr, *lastmarked = nullptr;
    // The width of the lines that the layout pass in progress fills: a
    // sub-box's item fits its box within it.
    int wrapWidth = 0;

    enum : unsigned char { NOWRAP_DEFAULT = 1, NOWRAP_NOW = 2 };

private:
    html_box *innermost();
    void resetState();
    void tellFont();
    void alignLine(html_item *from, html_item *to, int lineWidth, int width);
    html_item *itemAt(int &px, int py, int &edge);
    void drawItem(html_item *item, int flag);

    unsigned toldstyle = 0;
    FONTSIZE toldsize = FONT_NORMAL;
    int spaceWidth = -1, spaceHeight = -1;     // -1: not measured in this font
    int naturalWidth = -1;                      // -1: not measured since sizing

    // Made by the sizing pass: the items that carry sub-boxes (the only
    // ones the moving pass moves), and whether an item draws beyond its
    // own rows (a background fills the whole window).
    std::vector<html_item *> subBoxes;
    bool subBoxesKnown = false;
    bool drawsBeyondRows = false;
    // An item other than those carries a destructor with work to do.
    bool itemsLeave = false;
    // Made by the layout pass: a mark every few items, with the greatest
    // y of an item before it and the least y of an item from it on, so
    // that drawing a band of rows starts and stops near the band.
    struct chunk {
        html_item *item;
        int topBefore, topFrom;
    };
    std::vector<chunk> chunks;
    int tallest = 0;
    // Made by the layout pass, one of each per sub-box: the greatest bottom
    // of its holder and those before it, and the least top of its holder and
    // those after it, so that the sub-boxes meeting a band of rows are found
    // without visiting the others.
    std::vector<int> subBottomSoFar, subTopFrom;
};

// The process-wide sum of the breaks since the last output.
extern int html_breaksum;

#endif
