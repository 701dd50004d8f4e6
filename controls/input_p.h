/* The private part of the one-line text entry, shared by input.cpp (buffer,
 * editing, keys, life cycle) and input_draw.cpp (drawing, mouse marking,
 * PRIMARY selection). */
#ifndef KETREL_INPUT_P_H
#define KETREL_INPUT_P_H

#include <ketrel/Ddraw.h>
#include <ketrel/gadget.h>
#include <ketrel/input.h>

#include "core/textdraw_internal.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

// The inner field: a window that shows the text; its events go to the input.
class ptinput : public gadget, public Ddraw {
public:
    ptinput() : Ddraw(this) {}
    ~ptinput() override;
};

// What a key of the editing table does.
enum class InputKey { Unbound, Left, Right, Home, End, BackSpace, Delete, Return, Cut, Copy, Paste, Clear };

class pinput {
public:
    explicit pinput(input *o);
    static pinput *of(input *i) { return i->input_private; }

    static constexpr unsigned char kFocused = 1, kClick = 2, kInteger = 4, kInvisible = 8;

    input *owner;
    ptinput field;
    char keytext[20] = {};
    KeySym keysym = 0;
    const char *label = nullptr;    // the caller's, referenced
    int labelwidth = 0;
    int maximum = 0;
    std::vector<char> text;         // maximum + 1 bytes, always terminated
    std::vector<char> markedtext;   // maximum + 1 bytes: the text last offered as PRIMARY
    char *displaystart = nullptr;   // text + firstvisible
    int cursor = 0;
    int firstvisible = 0;
    int blink = 0;
    int length = 0;
    unsigned char flags = 0;
    int markfrom = 0;
    int markto = -1;
    int lastdragx = 0;

    bool hasMark() const { return markto != -1; }

    /* editing (input.cpp) */
    void refreshLength();
    void clampCursor();
    void bell();
    void insertTyped(const char *s, int n);
    void deleteMark();
    void deleteBefore();
    void deleteAt();
    void shiftRule(bool fromSide, int before);
    void moveCursor(InputKey action, bool shift);
    int handleKey(XEvent *ev);
    int otherKey(XEvent *ev, int n, bool shift);

    /* drawing, marking and selection (input_draw.cpp) */
    int fieldX();
    int fieldWidth();
    unsigned long fieldColour();
    void drawFrame();
    void drawFocusMark();
    // What redraw draws besides the text: the whole field, a blink tick
    // (the cursor shown or hidden in turn), or the cursor erased where it
    // is, before it moves: for good (eraseCursor), or drawn again when the
    // blink count comes round to 0 (eraseThenBlink).
    enum class Redraw { whole = 0, blinkTick = 1, eraseThenBlink = 2, eraseCursor = 3 };
    void redraw(Redraw how);
    long followCursor(const kt_internal::CharWidths &widths, int fieldwidth);
    std::string shownText(const kt_internal::CharWidths &widths, int fieldwidth, int reachleft);
    void offerSelection();
    void releaseSelection();
    int positionAt(int x);
    int press(XEvent *ev);
    int drag(int x);
    int release();
    void tick();
    int receive(const char *data, int len);
};

#endif
