/* indicator: a progress display for a value between 0 and a maximum, as a
 * horizontal bar filling from the left or a pie filling clockwise from
 * twelve o'clock, with an optional title above, an optional text over the
 * display and optional scale marks every `step` values.  It takes no input. */
#ifndef KETREL_INDICATOR_H
#define KETREL_INDICATOR_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class pindicator;

class KT_API indicator : public gadget, public Ddraw {
public:
    indicator();
    ~indicator() override;

    void GExpose(XEvent *ev) override;
    int GActivate(XEvent *ev, int type) override;
    void GSetLimits() override;
    int Create() override;

    // The kind is settled before the limits are computed; nothing redraws.
    void HorizIndicator();
    void VertIndicator();
    void CircleIndicator();
    // The title and the text are kept by pointer and must outlive the indicator.
    void Title(const char *title);
    void Value(int value);
    void Value(int value, const char *text);
    void Text(const char *text);
    // A maximum below 1 counts as 1.
    void MaxValue(int maximum);
    void MaxValue(int maximum, int step);

private:
    friend class pindicator;
    pindicator *indicator_private;
};

#endif
