/* ruler: an engraved separator line, horizontal or vertical.  Unless the
 * application fixes it, the orientation goes across the direction of the
 * group that holds the ruler, decided at every limits computation. */
#ifndef KETREL_RULER_H
#define KETREL_RULER_H

#include "kt_export.h"

#include "gadget.h"

class pruler;

class KT_API ruler : public gadget {
public:
    ruler();
    ~ruler() override;

    void GExpose(XEvent *ev) override;
    int GActivate(XEvent *ev, int type) override;
    void GSetLimits() override;
    int Create() override;

    void Horiz();
    void Vert();
    // How far the line stops short of each end; stored for the next layout.
    void Offset(int o);
    // The free space on each side across the line; stored for the next layout.
    void Space(int s);

private:
    friend class pruler;
    pruler *ruler_private;
};

#endif
