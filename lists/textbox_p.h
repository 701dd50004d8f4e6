/* The private part of the multi-line text box, built on its gap buffer
 * (gapbuffer_p.h) and shared by textbox.cpp (the text model, editing and
 * keys) and textbox_draw.cpp (windows, drawing,
 * scrolling, the mouse, the PRIMARY selection and the Edit menu). */
#ifndef KETREL_TEXTBOX_P_H
#define KETREL_TEXTBOX_P_H

#include <ketrel/gadget.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/popup.h>
#include <ketrel/scroller.h>
#include <ketrel/textbox.h>

#include "lists/gapbuffer_p.h"

#include <X11/Xlib.h>

#include <string>

// The body: the window that shows the text; its events go to the box.
class pttextbox : public gadget {
public:
    ~pttextbox() override;
};

class ptextbox : public gapbuffer {
public:
    explicit ptextbox(textbox *o);
    static ptextbox *of(textbox *t) { return t->textbox_private; }
    ptextbox(const ptextbox &) = delete;
    ptextbox &operator=(const ptextbox &) = delete;

    static constexpr unsigned char kReadOnly = 0x01, kAlwaysShowLast = 0x02, kScrollUp = 0x04, kScrollDown = 0x08,
                                   kScrollLeft = 0x10, kScrollRight = 0x20, kPressFocused = 0x40;
    static constexpr unsigned char kAutoScroll = kScrollUp | kScrollDown | kScrollLeft | kScrollRight;
    // Edit menu entries.
    enum { kCut = 1, kCopy = 2, kPaste = 3, kSelectAll = 4, kClear = 5 };

    textbox *owner;
    unsigned char options = 0;
    unsigned long bodybackground = 0;
    int vwidth = 20, hheight = 18;
    scroller hscroller;
    scroller vscroller;
    pttextbox body;
    gfx_locked lockedlook;
    popup menu;
    int top = 0, left = 0;
    int rows = 0, cols = 0;
    int lines = 1;
    int widest = 0;
    int minrows = 1, mincols = 1;
    int maxlinelength = 0;
    int ccol = 0, cline = 0, coff = 0;      // cursor
    int acol = 0, aline = 0, aoff = 0;      // anchor
    int markstart = -1, markend = -1;
    int cw = 8, ch = 8, ascent = 7;
    int cacheline = 0, cacheoff = 0;        // the last line looked up starts at cacheoff
    bool menuready = false;
    // The chunks of a paste that came so far, and the read they belong to.
    std::string pasted;
    unsigned pasteread = 0;

    /* the text model (textbox.cpp) */
    bool hasMark() const { return markstart >= 0 && markend >= 0; }
    int markLow() const;
    int markHigh() const;
    void bell();
    void forgetCacheFrom(int offset);
    int lineStart(int line);            // -1 for a line that does not exist
    int lineLength(int start) const;
    int lineOf(int offset);
    void locate(int offset, int &column, int &line);
    int offsetAt(int column, int line);
    // The bytes s[0, n) take in the text when stored at `column`.
    static long storedSize(const char *s, long n, int column);
    // Whether `size` bytes fit in place of `replaced` bytes of the text.
    bool fits(long size, long replaced) const;
    int insertAt(int at, const char *s, long n, int column);
    void eraseRange(int lo, int hi);
    void wrapTyped(int from, int to);
    // False when nothing was typed: a read-only box, no text, or text too
    // large to take, refused with the bell before anything changed.
    bool typeText(const char *s, long n);
    // Pasted text arrived: typed at the cursor, which is shown.
    int paste(const char *s, long n);
    void deleteMark();
    // Cut, from the keys and the Edit menu: the mark goes, the view
    // follows the cursor.
    void cutMark();
    void deleteOne(bool before);
    void placeCursor(int offset);
    void setAnchor();
    void removeMark();
    // False when the text was too large and refused.
    bool replaceAll(const char *s);
    void clampState();

    /* keys (textbox.cpp) */
    int key(XEvent *ev);
    void moved(bool shift, int oldline);

    /* windows and drawing (textbox_draw.cpp) */
    bool drawable() { return body.gg_win() != 0; }
    void computeSizes();
    void updateWidest();
    void drawRow(int r);
    void drawRows(int from, int to);
    void drawLines(int fromline, int toline);
    void drawAll();
    void drawCursor();
    void eraseCursor();
    void drawLocked();
    void scrollTo(int newtop, int newleft);
    void scrollFromBars();
    void showCursor();
    void offerMark();
    void lockCutCopy(bool lock);
    void buildMenu();
    void chooseEntry(int id);
    void cellAt(int x, int y, int &column, int &line);
    int press(XEvent *ev);
    int drag(int x, int y);
    void tickAutoScroll();
    void markWordOrLine();
    void frame();
    void body_expose(XEvent *ev);
};

#endif
