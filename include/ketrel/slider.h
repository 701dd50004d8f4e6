/* slider: chooses an integer between a minimum and a maximum by moving a
 * knob along a horizontal or vertical track.  The knob shows the value as
 * text ("%d" or what the application's text callback writes); the user drags
 * it, steps by 1 beside it (with auto-repeat), centres it with the middle
 * button or uses the cursor keys.  Value() holds the value when it reports. */
#ifndef KETREL_SLIDER_H
#define KETREL_SLIDER_H

#include "kt_export.h"

#include "Ddraw.h"
#include "callable.h"
#include "gadget.h"

class pslider;

class KT_API slider : public gadget, public Ddraw {
public:
    slider();
    ~slider() override;

    void Horiz();
    void Vert();
    void NoText();
    void TextCallback(void (*fn)(int value, char *text, int size));
    void TextCallback(callable *object, void (callable::*method)(int value, char *text, int size));
    template <class T> void TextCallback(kt_same_t<T> *object, void (T::*method)(int value, char *text, int size))
    {
        TextCallback(kt_detail::asCallable(object), kt_detail::asCallableMember(method));
    }
    void MinValue(int v);
    void MaxValue(int v);
    void Value(int v);
    int Value();

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;

private:
    friend class pslider;
    pslider *slider_private;
};

#endif
