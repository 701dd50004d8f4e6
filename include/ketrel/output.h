/* output: one line of read-only text in a sunken field, with an optional
 * title in the group's label column.  Two small arrow buttons appear at the
 * right end while the text is wider than the field and scroll it, faster
 * while held.  Dragging with button 1 marks text (a double click marks all
 * of it); the mark is drawn inverted and offered as the PRIMARY selection. */
#ifndef KETREL_OUTPUT_H
#define KETREL_OUTPUT_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class poutput;

class KT_API output : public gadget, public Ddraw {
public:
    output();
    ~output() override;

    void Text(const char *title);       // copied; null: no title; set before the layout
    void Output(const char *text);      // copied; null: no text; removes the mark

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
    friend class poutput;
    poutput *output_private;
};

#endif
