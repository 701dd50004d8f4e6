/* Private part of keyclass: 256 entries hashed on the keysym with linear
 * probing, freed entries left as tombstones (the menu items free their own
 * shortcuts' entries there); and what the gadget and window units need from
 * the tables beyond the public class. */
#ifndef KETREL_CORE_KEY_INTERNAL_H
#define KETREL_CORE_KEY_INTERNAL_H

#include "core/anyhook_internal.h"
#include <ketrel/dlist.h>
#include <ketrel/key.h>

#include <array>

namespace kt_internal {

// The hook of an entry: an application's function or member, whatever the
// width of its argument and whether it answers, or a gadget's key handler.
struct keyhook {
    keyhook() = default;
    template <class R, class A>
    explicit keyhook(R (*f)(XEvent *, unsigned long, char *, A)) : bound(f)
    {
    }
    template <class R, class A>
    keyhook(callable *o, R (callable::*m)(XEvent *, unsigned long, char *, A)) : bound(o, m)
    {
    }
    explicit keyhook(gadget *g) : handler(g) {}

    anyHook<int(XEvent *, unsigned long, char *, intptr_t)> bound;
    gadget *handler = nullptr;      // the gadget whose key handler is called

    callable *object() const { return bound.object(); }
    // The hook's answer; hooks of the plain kind, and a hook bound without
    // a function or object, answer 0.
    int call(XEvent *ev, unsigned long keysym, char *text, intptr_t argument) const;
};

}  // namespace kt_internal

class pkeyclass {
public:
    enum modes { EMPTY, FREED, SELECT, KEY, ACTIVATE, HOOK, HOOKSELECT };

    struct entry {
        int mode = EMPTY;
        unsigned long keysym = 0;
        unsigned qualifier = 0;
        gadget *target = nullptr;
        intptr_t argument = 0;
        kt_internal::keyhook hook;
    };

    // A freed entry: lookups pass over it, bindings reuse it.
    static entry tombstone()
    {
        entry e;
        e.mode = FREED;
        return e;
    }

    explicit pkeyclass(keyclass *o) : owner(o) {}
    static pkeyclass *of(keyclass *k) { return k->keyclass_private; }

    keyclass *owner;
    node listnode;                  // in allkeys(); data pointer: this part
    Xwindows *window = nullptr;
    std::array<entry, 256> entries;

    static int slotOf(unsigned long keysym) { return static_cast<int>((2 * keysym) & 255); }
    // Shift 1, Control 2, Alt 4 from the key event's state.
    static unsigned GetQualOf(XEvent *ev);

    int FindHash(unsigned long keysym, unsigned qual);
    int FreeHashEntry(unsigned long keysym);
    void SendTo(int mode, unsigned long keysym, unsigned qual, gadget *target,
                const kt_internal::keyhook &hook, intptr_t argument);
    void FreeKey(unsigned long keysym, unsigned qual);
    int Handle(XEvent *ev, unsigned long keysym, char *text);

private:
    void store(int mode, unsigned long keysym, unsigned qual, gadget *target,
               const kt_internal::keyhook &hook, intptr_t argument);
    int usableEntry(int found, unsigned long keysym, unsigned qual, Display *d);
};

namespace kt_internal {

// Every key table in creation order; the nodes' data pointers are the
// private parts.
dlist &allkeys();

// Binds the key to g's own key handler: a hook, or with `select` a
// hook-select entry for g.
void bindKeyHandler(keyclass *table, unsigned long keysym, unsigned qual, gadget *g, bool select);

// Frees every binding that acts on g or calls into it; g is being deleted.
// A gadget that is only freed keeps its bindings for when it is created
// again, as it keeps its other options.
void forgetKeyBindings(gadget *g);

// Whether w and all its ancestors are mapped.
bool isViewable(Display *d, Window w);

// Tables that serve w serve no window any more; w is going away.
void forgetTableWindow(Xwindows *w);

// What the tables need of the gadgets they act on.  Gadgets live in the
// layer above, which fills these in at start-up (registerGadgetHooks,
// gadget_hooks.cpp); only that layer binds gadgets, so they are in place
// whenever a table holds one.
struct KeyGadgetHooks {
    // g's X window; 0 while it has none.
    Window (*window)(gadget *g) = nullptr;
    // The gadget that has the keyboard focus, or null.
    gadget *(*focused)() = nullptr;
    // Gives g the keyboard focus when g can take it.
    void (*activate)(gadget *g) = nullptr;
    // g's own key handler; answers like a hook-select hook.
    int (*handleKey)(gadget *g, XEvent *ev, unsigned long keysym, char *text) = nullptr;
    // Turns ev into the select event that reports g.
    void (*markSelected)(XEvent *ev, gadget *g) = nullptr;
    // The top-level window of the invisible gadget that takes the keys
    // while no gadget has the focus, or null.
    Xwindows *(*keyGadgetWindow)() = nullptr;
    // g as the object that a method hook is bound to.
    callable *(*asObject)(gadget *g) = nullptr;
    // Whether window w takes no keys now (a modal dialog blocks it): its
    // table's bindings, hooks included, then act on nothing.
    bool (*takesNoKeys)(Xwindows *w) = nullptr;
};
KeyGadgetHooks setKeyGadgetHooks(const KeyGadgetHooks &hooks);

}  // namespace kt_internal

#endif
