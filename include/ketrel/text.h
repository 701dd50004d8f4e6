/* text: a passive label.  It shows its string either as label text (lines
 * broken at line feeds, an underlined shortcut letter) or, after
 * AutoFormat, as running text wrapped to the width the layout gives it.
 * It takes no input; the text, its alignment and offsets may change while
 * it is shown. */
#ifndef KETREL_TEXT_H
#define KETREL_TEXT_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class ptext;

class KT_API text : public gadget, public Ddraw {
public:
    text();
    // The string goes to both the label and the wrapping text.
    explicit text(const char *s);
    ~text() override;

    void GExpose(XEvent *ev) override;
    int GActivate(XEvent *ev, int type) override;
    void GSetLimits() override;
    int Create() override;

    // Only the text of the current mode gets the string; the limits are
    // not computed again.
    void Text(const char *s);
    // Wrapping mode on or off; a string given before stays with the other mode.
    void AutoFormat();
    void UserFormat();
    // Later strings keep their underscores as ordinary characters.
    void NoUnderline();
    // The label never grows wider than its text (label mode only).
    void FixedText();
    // Alignment in the box, vertically centred in label mode.
    void Left();
    void Center();
    void Right();
    // Where the text's box starts, from the window's left and top edges.
    void OffsetLeft(int l);
    void OffsetTop(int t);

private:
    friend class ptext;
    ptext *text_private;
};

#endif
