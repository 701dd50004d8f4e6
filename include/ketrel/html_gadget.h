/* html_gadget: the HTML view.  Shows a text in the library's HTML subset
 * (paragraphs, headings, fonts, lists, definitions, block quotes,
 * preformatted text with a tab stop every 8 columns, centring, links and
 * anchors, comments, named entities and numeric references to Latin-1
 * characters; an '&' that starts none of them is shown as written) in a
 * sunken frame with a horizontal and a vertical scroll bar.  The cursor
 * keys, Home, End, Page Up and Page Down scroll; dragging marks text for
 * the PRIMARY selection (a drag past the first or the last line marks up
 * to that end of the text); clicking a link prints "clicked hyperlink" and
 * its target on standard output and runs the link callback. */
#ifndef KETREL_HTML_GADGET_H
#define KETREL_HTML_GADGET_H

#include "kt_export.h"

#include "Ddraw.h"
#include "callable.h"
#include "gadget.h"

class phtml_gadget;

class KT_API html_gadget : public gadget, public Ddraw {
public:
    html_gadget();
    ~html_gadget() override;

    // Replaces the document; the view shows it from its top left.  The text
    // is copied.  May be called from the link callback.  Only what stands
    // between <body> and </body> is shown: a text without <body> shows
    // nothing at all ("<body>Hello</body>", not "Hello"), and text and tags
    // before <body> or after </body> are dropped (a later <body> starts
    // showing again).
    void Text(const char *html);
    void MinRows(int n);
    void MinCols(int n);
    // Runs when the user clicks a link, with the link's target as the
    // second argument (the first is null); the target is valid during the
    // call only.  The callback may replace the text or delete the view.
    void LinkCallback(callable *object, void (callable::*method)(callable *, char *));
    template <class T> void LinkCallback(kt_same_t<T> *object, void (T::*method)(callable *, char *))
    {
        LinkCallback(kt_detail::asCallable(object), kt_detail::asCallableMember(method));
    }

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    void Free() override;
    void Resize(int w, int h) override;
    void Lock() override;
    void Unlock() override;
    void Block(int) override;
    void Unblock(int) override;

private:
    friend class phtml_gadget;
    phtml_gadget *html_gadget_private;
};

#endif
