/* The private part of the HTML view, shared with the drawing target, whose
 * windows scroll the view while the user marks text beyond its edges and
 * show only the band of the document that the view keeps them in. */
#ifndef KETREL_HTML_GADGET_P_H
#define KETREL_HTML_GADGET_P_H

#include <ketrel/callable.h>
#include <ketrel/html_gadget.h>
#include <ketrel/scroller.h>

class html_parser;
class html_drawspecKetrel;
class hgadget;

// One axis of the part of the document that the boxes' windows show: the
// whole extent while it fits the protocol's 16-bit window sizes, else a
// stretch around the shown part that stays put while scrolling stays in it.
struct html_span {
    int from = 0, size = 0;
    bool operator==(const html_span &o) const { return from == o.from && size == o.size; }
    bool operator!=(const html_span &o) const { return !(*this == o); }
    // The span for a view showing `shown` pixels from `position` on.
    static html_span around(int position, int shown, int extent);
    bool covers(int position, int shown, int extent) const;
};

class phtml_gadget : public callable {
public:
    explicit phtml_gadget(html_gadget *o);
    ~phtml_gadget();
    static phtml_gadget *of(html_gadget *view) { return view->html_gadget_private; }

    html_gadget *owner;
    html_parser *parser = nullptr;
    html_drawspecKetrel *viewTarget = nullptr;
    hgadget *content = nullptr;
    int hscrollHeight = 18;
    int vscrollWidth = 20;
    scroller hscroller;
    scroller vscroller;
    int docWidth = 0, docHeight = 0;
    int minRows = 5, minCols = 5;
    // What the boxes' windows show, in document coordinates; valid once the
    // document has been placed for the current layout.
    html_span hspan, vspan;
    bool spansValid = false;

    // The application's link callback, run after the link is printed.
    callable *linkObject = nullptr;
    void (callable::*linkMethod)(callable *, char *) = nullptr;

    // A new content window with the document laid out and shown in it.
    void draw();
    // The content window off the screen while the boxes' windows are made or
    // placed, and on it again.
    void hideContent();
    void showContent();
    // Follows the scroll bars: moves only the master box's window while the
    // shown part stays in the spans, else places again the windows that
    // meet the old band or the new one (every window, when the horizontal
    // span changes too).
    void move();
    // Lays the document out in the content width and places every window.
    void layout();
    // New spans around the shown part.
    void newSpans();
    // New spans, and every window placed in them.
    void placeAll();
    // The scroll bar that the current handler call came through, or null.
    gadget *routed();
    void moveto(int x, int y);
    void setBars();
    int contentWidth() const;
    int contentHeight() const;
    void freeContent();
    void freeDocument();    // the boxes' windows and the content's
    int key(XEvent *ev);
    void linkClicked(callable *, char *target);
};

#endif
