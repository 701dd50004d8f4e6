/* xclock: an analog clock on a square, sunken face with hour marks and
 * minute dots, hour and minute hands and an optional second hand, each in
 * white over a shadow, and an optional text formatted by the application
 * from the current time.  Ticks move the hands once a second, but only
 * while the clock can be seen (not while its window, or one around it, is
 * unmapped, iconified or a hidden card page); shown again, it is drawn at
 * once with the time of then.  It takes no input.  Besides the circular
 * dial it offers a distorted "crazy" one. */
#ifndef KETREL_XCLOCK_H
#define KETREL_XCLOCK_H

#include "kt_export.h"

#include "Ddraw.h"
#include "callable.h"
#include "gadget.h"

#include <ctime>

class pxclock;

class KT_API xclock : public gadget, public Ddraw {
public:
    xclock();
    ~xclock() override;

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;

    // Options and form show at the next second or exposure.
    void Seconds();
    void NoSeconds();
    void ExactMinutes();
    void NiceMinutes();
    void NoMinutes();
    void Minutes();
    void SmallSeconds();
    void LongSeconds();
    void FormCircel();
    void FormCrazy();
    // The callback writes a NUL-terminated text of at most `size` bytes.
    void TextCallback(void (*fn)(tm *time, char *text, int size));
    void TextCallback(callable *object, void (callable::*method)(tm *time, char *text, int size));
    template <class T> void TextCallback(kt_same_t<T> *object, void (T::*method)(tm *time, char *text, int size))
    {
        TextCallback(kt_detail::asCallable(object), kt_detail::asCallableMember(method));
    }

private:
    friend class pxclock;
    pxclock *xclock_private;
};

#endif
