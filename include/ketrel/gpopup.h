/* gpopup: the pop-up window.  A small movable override-redirect window that
 * holds one gadget below a title bar with a close button, optionally with a
 * drop shadow and a zoom animation from and back to a screen rectangle.
 * While open it is modal (input only to it), unless the user switches it
 * to unblocking mode in its own menu (button 3 on the title bar); the
 * title bar drags it.  A drag grabs the X server from the press until the
 * release: meanwhile no other client draws or gets an answer.
 *
 * Closing gives notice only through the close gadget: Escape and the title
 * bar's close button close the window without any callback, and the loop
 * reports nothing for them. */
#ifndef KETREL_GPOPUP_H
#define KETREL_GPOPUP_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class pgpopup;

class KT_API gpopup : public gadget, public Ddraw {
public:
    gpopup();
    ~gpopup() override;

    void Apply(gadget *g);          // the content, not owned
    void Apply(gadget &g);
    // A content gadget that closes the window when selected and has the
    // keyboard focus at opening.  Its callback is replaced: selecting it
    // closes the window and runs the gpopup's own callback, and the loop
    // reports the close gadget's identifier (none when that is 0).  A
    // gadget replaced by another loses its callback.
    void CloseGadget(gadget *g);
    void CloseGadget(gadget &g);
    void Title(const char *t);      // copied; null: no title

    // percent: the size over the minimum size.  x, y: where the window
    // goes first.  zx, zy, zw, zh: the rectangle it zooms from and back to.
    void Open(int percent);
    void Open(int x, int y, int percent);
    void Open(int percent, int zx, int zy, int zw, int zh);
    void Open(int x, int y, int percent, int zx, int zy, int zw, int zh);
    void Close();
    int GPopupOpen();               // -1 while open, else 0

    /* ---- the gadget protocol ---- */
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
    void Block(int n) override;
    void Unblock(int n) override;

private:
    friend class pgpopup;
    pgpopup *gpopup_private;
};

#endif
