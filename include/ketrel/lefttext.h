/* lefttext: a label at the left of another gadget, laid out as one gadget.
 * The label takes a column of its own (its width plus 4, reported as the
 * label column that groups align across their members), the wrapped gadget
 * the rest.  Groups make one for every member added with a label. */
#ifndef KETREL_LEFTTEXT_H
#define KETREL_LEFTTEXT_H

#include "kt_export.h"

#include "gadget.h"

class plefttext;

class KT_API lefttext : public gadget {
public:
    lefttext();
    explicit lefttext(const char *label);
    lefttext(const char *label, gadget *g);
    lefttext(const char *label, gadget &g);
    ~lefttext() override;

    void GExpose(XEvent *ev) override;
    void GSetLimits() override;
    int Create() override;
    void Free() override;
    void Resize(int w, int h) override;
    void Lock() override;
    void Unlock() override;
    void Block(int) override;
    void Unblock(int) override;

    void Text(const char *label);
    // Wraps g; the labelled gadget becomes its parent object.
    void Gadget(gadget *g);
    void Gadget(gadget &g);
    // The label's place in its column: right-aligned, at the top, in the
    // middle (the default) or at the bottom.
    void Top();
    void Middle();
    void Bottom();

private:
    friend class plefttext;
    plefttext *lefttext_private;
};

#endif
