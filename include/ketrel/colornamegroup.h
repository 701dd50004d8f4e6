/* colornamegroup: a framed chooser of X colour names.  A list of the names
 * in the server's colour database file, in alphabetical order without regard
 * to case, beside a preview that shows the colour of the chosen name.  The
 * names are read at every Create and forgotten at Free. */
#ifndef KETREL_COLORNAMEGROUP_H
#define KETREL_COLORNAMEGROUP_H

#include "kt_export.h"

#include "bordergroup.h"

class pcolornamegroup;

class KT_API colornamegroup : public bordergroup {
public:
    colornamegroup();
    ~colornamegroup() override;

    int Create() override;
    using bordergroup::Create;
    void Free() override;
    int GActivate(XEvent *ev, int type) override;   // 0: the chooser itself takes nothing

    // The current colour name; empty until one is chosen or set.
    char *GetColor();
    // Makes `name` (up to 49 characters) current; when the list holds it, its
    // row is selected and its colour shown.
    void SetColor(const char *name);

private:
    friend class pcolornamegroup;
    pcolornamegroup *colornamegroup_private;
};

#endif
