/* keyclass: the key-binding table of a top-level window.  It maps a key
 * (keysym plus the qualifiers Shift 1, Control 2, Alt 4) to an action on a
 * gadget or to a hook: select the gadget as if Return were pressed on it,
 * pass it the key, give it the keyboard focus, call a hook, or call a hook
 * whose answer decides whether the gadget is selected.  The gadget loop
 * hands the table every key press that no focused gadget consumed. */
#ifndef KETREL_KEY_H
#define KETREL_KEY_H

#include "kt_export.h"

#include <X11/Xlib.h>

#include <climits>
#include <cstdint>

#include "object.h"

class pkeyclass;
class Xwindows;
class gadget;

// Hooks get the event, the keysym, the text of the key and the argument
// given at binding time.  The argument is an intptr_t, wide enough to carry
// a pointer, or an int, as programs that pass small numbers declare it; both
// forms bind alike.
typedef void (*kt_keyhook)(XEvent *ev, unsigned long keysym, char *text, intptr_t argument);
typedef void (callable::*kt_keymethod)(XEvent *ev, unsigned long keysym, char *text, intptr_t argument);
typedef void (*kt_keyhook_int)(XEvent *ev, unsigned long keysym, char *text, int argument);
typedef void (callable::*kt_keymethod_int)(XEvent *ev, unsigned long keysym, char *text, int argument);
// Hook-select hooks answer non-zero when their gadget is to be selected.
typedef int (*kt_keyselecthook)(XEvent *ev, unsigned long keysym, char *text, intptr_t argument);
typedef int (callable::*kt_keyselectmethod)(XEvent *ev, unsigned long keysym, char *text, intptr_t argument);
typedef int (*kt_keyselecthook_int)(XEvent *ev, unsigned long keysym, char *text, int argument);
typedef int (callable::*kt_keyselectmethod_int)(XEvent *ev, unsigned long keysym, char *text, int argument);

class KT_API keyclass : public Ketrel {
public:
    explicit keyclass(Xwindows *w);
    virtual ~keyclass();

    void SendSelectTo(unsigned long keysym, unsigned qual, gadget *g);
    void SendSelectTo(unsigned long keysym, unsigned qual, gadget &g);
    void SendSelectTo(const char *key, unsigned qual, gadget *g);
    void SendSelectTo(const char *key, unsigned qual, gadget &g);

    void SendKeyTo(unsigned long keysym, unsigned qual, gadget *g);
    void SendKeyTo(unsigned long keysym, unsigned qual, gadget &g);
    void SendKeyTo(const char *key, unsigned qual, gadget *g);
    void SendKeyTo(const char *key, unsigned qual, gadget &g);

    void SendActivateTo(unsigned long keysym, unsigned qual, gadget *g);
    void SendActivateTo(unsigned long keysym, unsigned qual, gadget &g);
    void SendActivateTo(const char *key, unsigned qual, gadget *g);
    void SendActivateTo(const char *key, unsigned qual, gadget &g);

    void SendHookTo(unsigned long keysym, unsigned qual, kt_keyhook f, intptr_t arg);
    void SendHookTo(unsigned long keysym, unsigned qual, callable *o, kt_keymethod m, intptr_t arg);
    void SendHookTo(const char *key, unsigned qual, kt_keyhook f, intptr_t arg);
    void SendHookTo(const char *key, unsigned qual, callable *o, kt_keymethod m, intptr_t arg);

    void SendHookSelectTo(unsigned long keysym, unsigned qual, gadget *g, kt_keyselecthook f, intptr_t arg);
    void SendHookSelectTo(unsigned long keysym, unsigned qual, gadget &g, kt_keyselecthook f, intptr_t arg);
    void SendHookSelectTo(const char *key, unsigned qual, gadget *g, kt_keyselecthook f, intptr_t arg);
    void SendHookSelectTo(const char *key, unsigned qual, gadget &g, kt_keyselecthook f, intptr_t arg);
    void SendHookSelectTo(unsigned long keysym, unsigned qual, gadget *g, callable *o, kt_keyselectmethod m,
                          intptr_t arg);
    void SendHookSelectTo(unsigned long keysym, unsigned qual, gadget &g, callable *o, kt_keyselectmethod m,
                          intptr_t arg);
    void SendHookSelectTo(const char *key, unsigned qual, gadget *g, callable *o, kt_keyselectmethod m,
                          intptr_t arg);
    void SendHookSelectTo(const char *key, unsigned qual, gadget &g, callable *o, kt_keyselectmethod m,
                          intptr_t arg);

#if INTPTR_MAX > INT_MAX    // where int is as wide, the forms above are these
    void SendHookTo(unsigned long keysym, unsigned qual, kt_keyhook_int f, int arg);
    void SendHookTo(unsigned long keysym, unsigned qual, callable *o, kt_keymethod_int m, int arg);
    void SendHookTo(const char *key, unsigned qual, kt_keyhook_int f, int arg);
    void SendHookTo(const char *key, unsigned qual, callable *o, kt_keymethod_int m, int arg);

    void SendHookSelectTo(unsigned long keysym, unsigned qual, gadget *g, kt_keyselecthook_int f, int arg);
    void SendHookSelectTo(unsigned long keysym, unsigned qual, gadget &g, kt_keyselecthook_int f, int arg);
    void SendHookSelectTo(const char *key, unsigned qual, gadget *g, kt_keyselecthook_int f, int arg);
    void SendHookSelectTo(const char *key, unsigned qual, gadget &g, kt_keyselecthook_int f, int arg);
    void SendHookSelectTo(unsigned long keysym, unsigned qual, gadget *g, callable *o, kt_keyselectmethod_int m,
                          int arg);
    void SendHookSelectTo(unsigned long keysym, unsigned qual, gadget &g, callable *o, kt_keyselectmethod_int m,
                          int arg);
    void SendHookSelectTo(const char *key, unsigned qual, gadget *g, callable *o, kt_keyselectmethod_int m,
                          int arg);
    void SendHookSelectTo(const char *key, unsigned qual, gadget &g, callable *o, kt_keyselectmethod_int m,
                          int arg);
#endif

    // A member of the program's own class, either argument width, without
    // a cast.
    template <class T, class A>
    void SendHookTo(unsigned long keysym, unsigned qual, kt_same_t<T> *o,
                    void (T::*m)(XEvent *, unsigned long, char *, A), kt_same_t<A> arg)
    {
        SendHookTo(keysym, qual, kt_detail::asCallable(o), kt_detail::asCallableMember(m), arg);
    }
    template <class T, class A>
    void SendHookTo(const char *key, unsigned qual, kt_same_t<T> *o, void (T::*m)(XEvent *, unsigned long, char *, A),
                    kt_same_t<A> arg)
    {
        SendHookTo(key, qual, kt_detail::asCallable(o), kt_detail::asCallableMember(m), arg);
    }
    template <class T, class A>
    void SendHookSelectTo(unsigned long keysym, unsigned qual, gadget *g, kt_same_t<T> *o,
                          int (T::*m)(XEvent *, unsigned long, char *, A), kt_same_t<A> arg)
    {
        SendHookSelectTo(keysym, qual, g, kt_detail::asCallable(o), kt_detail::asCallableMember(m), arg);
    }
    template <class T, class A>
    void SendHookSelectTo(unsigned long keysym, unsigned qual, gadget &g, kt_same_t<T> *o,
                          int (T::*m)(XEvent *, unsigned long, char *, A), kt_same_t<A> arg)
    {
        SendHookSelectTo(keysym, qual, g, kt_detail::asCallable(o), kt_detail::asCallableMember(m), arg);
    }
    template <class T, class A>
    void SendHookSelectTo(const char *key, unsigned qual, gadget *g, kt_same_t<T> *o,
                          int (T::*m)(XEvent *, unsigned long, char *, A), kt_same_t<A> arg)
    {
        SendHookSelectTo(key, qual, g, kt_detail::asCallable(o), kt_detail::asCallableMember(m), arg);
    }
    template <class T, class A>
    void SendHookSelectTo(const char *key, unsigned qual, gadget &g, kt_same_t<T> *o,
                          int (T::*m)(XEvent *, unsigned long, char *, A), kt_same_t<A> arg)
    {
        SendHookSelectTo(key, qual, g, kt_detail::asCallable(o), kt_detail::asCallableMember(m), arg);
    }

    void FreeKey(unsigned long keysym, unsigned qual);
    void FreeKey(const char *key, unsigned qual);

    // The table serves the other table's window from now on; its own
    // entries stay.
    keyclass &operator=(keyclass &other);
    keyclass &operator=(keyclass *other);   // the wrong form: warns, then copies

private:
    friend class pkeyclass;
    pkeyclass *keyclass_private;
};

// Routes a key event to the table of obj's top-level window; the table's
// result: 2 taken, -1 a hook ran, 0 not bound.  A blocked application
// window (appwindow::Block) takes no keys: 0, and nothing runs.
KT_API int KeyHandler(Ketrel *obj, XEvent *ev, unsigned long keysym, char *text);
// The first table whose window is w or an ancestor of w.
KT_API keyclass *GetKeyclass(Display *d, Window w);
// The table of obj, or of its nearest ancestor that is a table's window.
KT_API keyclass *GetKeyclass(Ketrel *obj);

#endif
