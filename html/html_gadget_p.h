/* The private part of the HTML view, shared with the drawing target, whose
 * windows scroll the view while the user marks text beyond its edges. */
#ifndef KETREL_HTML_GADGET_P_H
#define KETREL_HTML_GADGET_P_H

#include "callable.h"
#include "html_gadget.h"
#include "scroller.h"

class html_parser;
class html_drawspecKetrel;
class hgadget;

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

    // The application's link callback, run after the link is printed.
    callable *linkObject = nullptr;
    void (callable::*linkMethod)(callable *, char *) = nullptr;

    void draw();
    // The content window off the screen while the boxes' windows are made or
    // placed, and on it again.
    void hideContent();
    void showContent();
    void move();
    // The scroll bar that the current handler call came through, or null.
    gadget *routed();
    void moveto(int x, int y);
    void setBars();
    int contentWidth() const;
    int contentHeight() const;
    void freeContent();
    int key(XEvent *ev);
    void linkClicked(callable *, char *target);
};

#endif
