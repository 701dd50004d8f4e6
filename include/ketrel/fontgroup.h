/* fontgroup: a framed chooser of X bitmap fonts.  The user picks a family
 * (per foundry), weight, slant, pixel size and spacing, or types a font
 * name; a sample shows the font.  The server's font names are read in
 * slices on the loop's ticks, so a server with many fonts never stalls the
 * window. */
#ifndef KETREL_FONTGROUP_H
#define KETREL_FONTGROUP_H

#include "kt_export.h"

#include "bordergroup.h"

class pfontgroup;

class KT_API fontgroup : public bordergroup {
public:
    fontgroup();
    ~fontgroup() override;

    // Starts reading the server's font names, then creates the group.  It
    // reads every name up to 65,535, the most that one request of the X
    // protocol lists; a server with more shows only the families among the
    // first 65,535 names it lists.
    int Create() override;
    using bordergroup::Create;
    // Also forgets the families read, so the next Create reads them afresh.
    void Free() override;
    // Ticks read the next slice of names.
    int GActivate(XEvent *ev, int type) override;

    // The current font name; empty until one is chosen, typed or set.
    char *GetFont();
    // The name becomes the input's text and is handled as typed.
    void SetFont(const char *name);

    // Which families may be chosen: fixed width, proportional, or all.
    void Spacing_Fixed();
    void Spacing_Proportional();
    void Spacing_All();

private:
    friend class pfontgroup;
    pfontgroup *fontgroup_private;
};

#endif
