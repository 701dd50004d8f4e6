/* What the stand-alone toggles share.  The check box, the knob toggle, the
 * toggle button and the graphic toggle keep their state and focus mark in a
 * Toggle, which answers the press, the release and Return for all of them;
 * each says only how it shows its state.  MarkToggle adds the look that the
 * check box and the knob toggle share: a small graphic at the left edge and
 * a left-aligned label after it, with a size fixed by the label. */
#ifndef KETREL_CONTROLS_TOGGLE_P_H
#define KETREL_CONTROLS_TOGGLE_P_H

#include <ketrel/Ddraw.h>
#include <ketrel/selgadget.h>

class gfx_object;

namespace kt_internal {

class Toggle {
public:
    Toggle(gadget *g, Ddraw *d) : owner(g), ddraw(d) {}
    virtual ~Toggle() = default;
    Toggle(const Toggle &) = delete;
    Toggle &operator=(const Toggle &) = delete;

    int state = 0;
    bool focusmark = false;

    void flip() { state = 1 - state; }
    // State(int): stored as given and shown at once when the window exists.
    void setState(int s);

    // GActivate: a mouse press takes the keyboard focus; Return, also the
    // one a shortcut sends, flips the state at once.
    int activate(XEvent *ev, int type);
    // GActionPress (`pressed`) and GActionRelease.
    void action(int type, bool pressed);
    // GSelected: a key selects, the mouse only when released inside.
    static int selected(int type, int inside);
    // The focus mark around the whole window, or its absence.
    void drawFocusMark();

protected:
    // Shows the state after a change.
    virtual void showState() = 0;

    gadget *owner;
    Ddraw *ddraw;
};

class MarkToggle : public Toggle {
public:
    // Where the side of the square mark comes from.
    enum class Side { FromFont, FromHeight };

    // `mark` is the control's own graphic; it is only drawn, never owned.
    MarkToggle(selgadget *g, Ddraw *d, gfx_object *mark, Side side) : Toggle(g, d), sel(g), mark(mark), side(side) {}

    // The mark's unit from the font: the font-given side is 2 * unit + 4.
    void measure();
    void limits();
    int create();
    void expose(XEvent *ev);
    void drawMark();
    // The label; never null.
    virtual const char *text() const = 0;

protected:
    void showState() override { drawMark(); }

private:
    void drawLabel();

    selgadget *sel;
    gfx_object *mark;
    Side side;
    int unit = 0;
    int lastlocked = 0;     // the locked state at the last expose
};

}  // namespace kt_internal

#endif
