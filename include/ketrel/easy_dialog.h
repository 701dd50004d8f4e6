/* easy_dialog: the modal message box.  An optional logo and a message above
 * a separator line and a row of buttons whose labels come from one string
 * such as "Save over|Select other|Leave".  Start shows it over a parent
 * window, blocks every other application window until a button is pressed
 * or the box is closed, and answers the button's number, from 1; Escape
 * and closing the box count as the last button. */
#ifndef KETREL_EASY_DIALOG_H
#define KETREL_EASY_DIALOG_H

#include "kt_export.h"

#include "Xcolors.h"

class gfx_object;
class peasy_dialog;
class Xwindows;

// The logo value that asks easy_dialog::Logo for the library's animated logo.
gfx_object *const LOGO_ANIMATED = reinterpret_cast<gfx_object *>(1);

class KT_API easy_dialog : public Xcolors {
public:
    easy_dialog();
    ~easy_dialog() override;

    // The message; up to 100 bytes in the configuration's big font, longer
    // ones in the gadget font.  It is read as label markup, except that an
    // underscore is an ordinary character:
    //   - a line feed starts a new line;
    //   - "{FONT_GADGET}", "{FONT_GROUP}", "{FONT_FIXED}", "{FONT_SMALL}",
    //     "{FONT_BIG}" and "{FONT_MENU}" switch to that configuration font,
    //     "{/FONT}" back to the message's own; any other text in braces is
    //     dropped, and a '{' without a '}' after it hides the rest;
    //   - a backslash shows the character after it as it is (itself not
    //     shown); a backslash at the very end is dropped.
    // To show any text literally, put a backslash before every backslash
    // and brace in it (and before a line feed that must not break the
    // line); an underscore needs none, though "\_" shows one as well.  The
    // file name  a_{b}\c  is written  a_\{b\}\\c , in C++ source
    // "a_\\{b\\}\\\\c".
    // A message too wide for the screen is broken into lines: at the last
    // space that fits, or between two characters within a word longer than
    // a line; lines that would reach below the screen are left out.  The
    // button labels are never broken.
    void Text(const char *msg);
    // The button labels separated by '|' ("OK" by default), with their
    // label markup.  The string is the caller's: it must live until Start
    // returns.  A trailing '|' adds no button; an empty label makes a
    // button without text.
    void Options(const char *labels);
    // The logo left of the message: null for none (the default),
    // LOGO_ANIMATED for the library's animated logo, else a graphic object
    // of the caller's.
    void Logo(gfx_object *g);
    void Logo(gfx_object &g);

    // Shows the box over `parent` (centred on it, transient for it) and
    // waits; the number of the chosen button, or 0 when the box could not
    // be shown.  The box can be started again afterwards.
    int Start(Xwindows *parent);
    int Start(Xwindows &parent);

private:
    friend class peasy_dialog;
    peasy_dialog *easy_dialog_private;
};

#endif
