/* keyclass: the key-binding table of each top-level window.  Windows make
 * their table on first need (Xwindows.cpp); gadgets bind their shortcuts
 * into it (gadget_keys.cpp), and the gadget loop hands it every key press
 * that the focused gadget did not consume.  Selections go back into the X
 * queue as events for the dispatcher to report. */
#include <ketrel/key.h>

#include <ketrel/Xwindows.h>
#include "core/Xwindows_internal.h"
#include "core/eventqueue_internal.h"
#include "core/key_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/win_list.h>

#include <X11/keysym.h>

#include <cstddef>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

// The F11 and F12 keys of Sun keyboards send their own keysyms.
constexpr unsigned long kSunF11 = 0x1005FF10;
constexpr unsigned long kSunF12 = 0x1005FF11;

// The qualifier GetQualOf builds from Shift (1), Control (2) and Alt as Mod1 (4): all three held
// give 1|2|4 = 7. Every table's constructor binds keypad Enter with this chord to writeClassView.
constexpr unsigned kClassViewChord = 7;     // Shift+Control+Alt

// The Sun keysym that SendTo binds and FreeKey frees together with F11 or F12, so the same binding
// acts on either keyboard. Any other keysym gives 0, and callers then store or free no twin.
unsigned long sunTwin(unsigned long keysym)
{
    return keysym == XK_F11 ? kSunF11 : keysym == XK_F12 ? kSunF12 : 0;
}

// A null name gives NoSymbol, and so does a name XStringToKeysym does not know. store never binds
// keysym 0, so such a name binds nothing and frees nothing.
unsigned long keysymOf(const char *key) { return key ? XStringToKeysym(key) : NoSymbol; }

// The hook every table's constructor binds. It ignores the event, the key, the text and the
// argument, and writes the whole object tree.
void writeClassView(XEvent *, unsigned long, char *, intptr_t) { writeObjectTree(); }

// Hook-select targets watched while their hook runs: a hook that deletes
// its gadget must not have a select event sent for it.
struct TargetWatch {
    // Constructing pushes this watch on a stack of nested hook-select calls, and the destructor
    // pops it. A hook that runs another hook-select therefore nests, and innermost always names
    // the newest running watch.
    explicit TargetWatch(gadget *g) : target(g), outer(innermost) { innermost = this; }
    ~TargetWatch() { innermost = outer; }
    TargetWatch(const TargetWatch &) = delete;
    TargetWatch &operator=(const TargetWatch &) = delete;

    // forgetKeyBindings sets this to null when the gadget is forgotten while the hook runs. Handle
    // reads it afterwards to skip the select.
    gadget *target;
    TargetWatch *outer;
    // The head of the chain of watches running right now, newest first; null when no hook-select
    // is running.
    static TargetWatch *innermost;
};

TargetWatch *TargetWatch::innermost = nullptr;

// Filled by setKeyGadgetHooks. Any member may be empty, and each wrapper below then gives 0, gives
// null or does nothing.
kt_internal::KeyGadgetHooks gadgetHooks;

Window windowOf(gadget *g) { return gadgetHooks.window ? gadgetHooks.window(g) : 0; }

gadget *focusedGadget() { return gadgetHooks.focused ? gadgetHooks.focused() : nullptr; }

void activate(gadget *g)
{
    if (gadgetHooks.activate)
        gadgetHooks.activate(g);
}

// The constructor stores each table's pkeyclass pointer in its list node's name field, and this
// reads it back. The table list needs no node type of its own.
pkeyclass *privateOf(node *n) { return reinterpret_cast<pkeyclass *>(n->name); }

// How many live bindings name each gadget or object (as target, handler or
// hook object): a gadget going away searches the tables only when one
// names it, not all 256 entries of every table for each of thousands of
// gadgets.
std::unordered_map<const void *, unsigned> &namedByBindings()
{
    // Allocated once and never deleted, so it stays usable from destructors that run at exit.
    static auto *named = new std::unordered_map<const void *, unsigned>;
    return *named;
}

// Only modes from SELECT up are live bindings; other entries name nothing. Each non-null target,
// handler and hook object counts once per entry, so a pointer named in two roles counts twice and
// is uncounted twice. A count that reaches zero is erased, so an empty map means that no binding
// names anything.
void countNames(const pkeyclass::entry &e, bool bound)
{
    if (e.mode < pkeyclass::SELECT)
        return;
    auto &named = namedByBindings();
    for (const void *p : {static_cast<const void *>(e.target), static_cast<const void *>(e.hook.handler),
                          static_cast<const void *>(e.hook.object())}) {
        if (!p)
            continue;
        if (bound) {
            named[p]++;
        } else if (auto it = named.find(p); it != named.end() && --it->second == 0) {
            named.erase(it);
        }
    }
}

// Entry e of a table becomes `value`.
void setEntry(pkeyclass::entry &e, const pkeyclass::entry &value)
{
    // Uncounting the old value before the assignment and counting the new one after keeps the map
    // equal to what the live entries name, whatever either mode is.
    countNames(e, false);
    e = value;
    countNames(e, true);
}

// The first table in creation order whose window is this one. A table whose window was forgotten
// (null) matches nothing.
pkeyclass *tableServing(Ketrel *window)
{
    dlist &tables = kt_internal::allkeys();
    for (node *n = tables.head; n->next; n = n->next)
        if (privateOf(n)->window && static_cast<Ketrel *>(privateOf(n)->window) == window)
            return privateOf(n);
    return nullptr;
}

}  // namespace

/* ---- hooks ---- */

int kt_internal::keyhook::call(XEvent *ev, unsigned long keysym, char *text, intptr_t argument) const
{
    // A gadget handler goes through the gadget layer's handleKey, which gets no argument; without
    // that hook the call gives 0. Otherwise bound is called with all four values.
    if (handler)
        return gadgetHooks.handleKey ? gadgetHooks.handleKey(handler, ev, keysym, text) : 0;
    return bound(ev, keysym, text, argument);
}

bool kt_internal::isViewable(Display *d, Window w)
{
    XWindowAttributes a;
    // A null window and a failed XGetWindowAttributes both count as not viewable. Each call asks
    // the server.
    return w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

/* ---- the table list ---- */

dlist &kt_internal::allkeys()
{
    // Never deleted, so tables destroyed at exit can still remove themselves from it.
    static dlist *tables = new dlist;
    return *tables;
}

/* ---- construction ---- */

keyclass::keyclass(Xwindows *w) : keyclass_private(new (std::nothrow) pkeyclass(this))
{
    // A nothrow new gives null when memory runs out; that is reported through outOfMemory instead
    // of an exception.
    if (!keyclass_private)
        outOfMemory("keyclass");
    Name("keyclass");
    pkeyclass *p = keyclass_private;
    p->window = w;
    p->listnode.name = reinterpret_cast<char *>(p);
    // Added at the tail. KeyHandler's fallback for keys of no window therefore takes the head, the
    // first table made.
    kt_internal::allkeys().AddTail(&p->listnode);
    SendHookTo(XK_KP_Enter, kClassViewChord, writeClassView, 0);
    // A table without a window gets no parent, and tableServing never finds it for a window.
    if (w)
        ParentClass(w);
}

keyclass::~keyclass()
{
    kt_internal::allkeys().Remove(&keyclass_private->listnode);
    kt_internal::forgetKeyTable(this);
    // Every entry is uncounted before the table goes, so the pointers it named no longer count as
    // bound. forgetKeyBindings can then skip them again.
    for (const pkeyclass::entry &e : keyclass_private->entries)
        countNames(e, false);
    delete keyclass_private;
}

// Copies only the window that is served, not the bindings. Both tables then serve that window, and
// tableServing returns the one earlier in the list.
keyclass &keyclass::operator=(keyclass &other)
{
    keyclass_private->window = other.keyclass_private->window;
    return *this;
}

// After a warning, a pointer operand is treated as the object it points to. A null pointer copies
// nothing.
keyclass &keyclass::operator=(keyclass *other)
{
    warn_printf("Program uses wrong way to copy keyclass for different windows.\n"
                "Should be *x1=*x2, not *x1=x2.", this);
    if (other)
        *this = *other;
    return *this;
}

/* ---- hashing ---- */

unsigned pkeyclass::GetQualOf(XEvent *ev)
{
    // Only Shift, Control and Alt (Mod1) count. Lock and the other modifiers are ignored, so Caps
    // Lock does not change which binding a key finds. For example, Control+Alt gives 2|4 = 6.
    unsigned state = ev->xkey.state;
    return ((state & ShiftMask) ? 1u : 0u) | ((state & ControlMask) ? 2u : 0u) |
           ((state & Mod1Mask) ? 4u : 0u);
}

// Probing visits every slot once from the keysym's own, which finds what
// the search wrapping twice past the last slot finds.
int pkeyclass::FindHash(unsigned long keysym, unsigned qual)
{
    // All 256 slots are probed from slotOf's slot, wrapping with & 255. Unlike usableEntry this
    // walk does not stop at an EMPTY slot. It returns the first live match of both keysym and
    // qualifier.
    int start = slotOf(keysym);
    for (int step = 0; step < 256; step++) {
        int i = (start + step) & 255;
        const entry &e = entries[i];
        if (e.mode >= SELECT && e.keysym == keysym && e.qualifier == qual)
            return i;
    }
    return -1;
}

int pkeyclass::FreeHashEntry(unsigned long keysym)
{
    // The first EMPTY or FREED slot from the keysym's own; -1 when all 256 slots hold live
    // bindings.
    int start = slotOf(keysym);
    for (int step = 0; step < 256; step++) {
        int i = (start + step) & 255;
        if (entries[i].mode == EMPTY || entries[i].mode == FREED)
            return i;
    }
    return -1;
}

void pkeyclass::store(int mode, unsigned long keysym, unsigned qual, gadget *target,
                      const kt_internal::keyhook &hook, intptr_t argument)
{
    if (!keysym)
        return;
    // There is no search for an existing binding of the same key and qualifier. Binding again adds
    // another entry further along the probe: FindHash finds the first one, and usableEntry may
    // move on to the later one.
    int i = FreeHashEntry(keysym);
    if (i < 0) {
        warn_printf("No free space found for key binding in hash table.", owner);
        return;
    }
    setEntry(entries[i], {mode, keysym, qual, target, argument, hook});
}

void pkeyclass::SendTo(int mode, unsigned long keysym, unsigned qual, gadget *target,
                       const kt_internal::keyhook &hook, intptr_t argument)
{
    // store ignores keysym 0, and the twin is stored only for F11 and F12, each with the same
    // mode, target, hook and argument.
    store(mode, keysym, qual, target, hook, argument);
    if (unsigned long twin = sunTwin(keysym))
        store(mode, twin, qual, target, hook, argument);
}

void pkeyclass::FreeKey(unsigned long keysym, unsigned qual)
{
    // Frees only the first matching entry found; later entries of the same key and qualifier stay
    // bound.
    int i = FindHash(keysym, qual);
    if (i >= 0)
        setEntry(entries[i], tombstone());
    // The twin is freed by recursion. sunTwin of a Sun keysym is 0, so the recursion stops after
    // one level.
    if (unsigned long twin = sunTwin(keysym))
        FreeKey(twin, qual);
}

/* ---- binding: every form comes down to SendTo ---- */

namespace {

// Together with keysymOf(const char *) and the targetOf overloads, these let the one template
// accept the key and target forms every public method passes.
unsigned long keysymOf(unsigned long keysym) { return keysym; }
gadget *targetOf(gadget *g) { return g; }
gadget *targetOf(gadget &g) { return &g; }
gadget *targetOf(std::nullptr_t) { return nullptr; }

// The key by keysym or by name, the gadget by pointer or by reference, and
// the hook (none, a function, or an object and its member) in any of the
// forms a program declares it with.
template <class Key, class Target, class... Hook>
void bind(keyclass *table, pkeyclass::modes mode, Key key, unsigned qual, Target &&target, intptr_t arg,
          Hook... hook)
{
    // The hook pack (empty, a function, or an object and its member) builds the keyhook directly.
    // The argument goes in as intptr_t, so the int forms' argument is widened.
    pkeyclass::of(table)->SendTo(mode, keysymOf(key), qual, targetOf(target), kt_internal::keyhook{hook...}, arg);
}

}  // namespace

// SELECT: the key focuses the gadget and is put back for it as a Return press (see Handle).
void keyclass::SendSelectTo(unsigned long keysym, unsigned qual, gadget *g)
{
    bind(this, pkeyclass::SELECT, keysym, qual, g, 0);
}

void keyclass::SendSelectTo(unsigned long keysym, unsigned qual, gadget &g)
{
    bind(this, pkeyclass::SELECT, keysym, qual, g, 0);
}

void keyclass::SendSelectTo(const char *key, unsigned qual, gadget *g)
{
    bind(this, pkeyclass::SELECT, key, qual, g, 0);
}

void keyclass::SendSelectTo(const char *key, unsigned qual, gadget &g)
{
    bind(this, pkeyclass::SELECT, key, qual, g, 0);
}

// KEY: the key focuses the gadget and is put back for it as the same key.
void keyclass::SendKeyTo(unsigned long keysym, unsigned qual, gadget *g)
{
    bind(this, pkeyclass::KEY, keysym, qual, g, 0);
}

void keyclass::SendKeyTo(unsigned long keysym, unsigned qual, gadget &g)
{
    bind(this, pkeyclass::KEY, keysym, qual, g, 0);
}

void keyclass::SendKeyTo(const char *key, unsigned qual, gadget *g)
{
    bind(this, pkeyclass::KEY, key, qual, g, 0);
}

void keyclass::SendKeyTo(const char *key, unsigned qual, gadget &g)
{
    bind(this, pkeyclass::KEY, key, qual, g, 0);
}

// ACTIVATE: the gadget is activated and no event is put back.
void keyclass::SendActivateTo(unsigned long keysym, unsigned qual, gadget *g)
{
    bind(this, pkeyclass::ACTIVATE, keysym, qual, g, 0);
}

void keyclass::SendActivateTo(unsigned long keysym, unsigned qual, gadget &g)
{
    bind(this, pkeyclass::ACTIVATE, keysym, qual, g, 0);
}

void keyclass::SendActivateTo(const char *key, unsigned qual, gadget *g)
{
    bind(this, pkeyclass::ACTIVATE, key, qual, g, 0);
}

void keyclass::SendActivateTo(const char *key, unsigned qual, gadget &g)
{
    bind(this, pkeyclass::ACTIVATE, key, qual, g, 0);
}

// HOOK: no target; the hook runs and Handle gives -1, whatever the hook returns.
void keyclass::SendHookTo(unsigned long keysym, unsigned qual, kt_keyhook f, intptr_t arg)
{
    bind(this, pkeyclass::HOOK, keysym, qual, nullptr, arg, f);
}

void keyclass::SendHookTo(unsigned long keysym, unsigned qual, callable *o, kt_keymethod m, intptr_t arg)
{
    bind(this, pkeyclass::HOOK, keysym, qual, nullptr, arg, o, m);
}

void keyclass::SendHookTo(const char *key, unsigned qual, kt_keyhook f, intptr_t arg)
{
    bind(this, pkeyclass::HOOK, key, qual, nullptr, arg, f);
}

void keyclass::SendHookTo(const char *key, unsigned qual, callable *o, kt_keymethod m, intptr_t arg)
{
    bind(this, pkeyclass::HOOK, key, qual, nullptr, arg, o, m);
}

// HOOKSELECT: when the hook returns nonzero and the gadget was not forgotten meanwhile, the key is
// put back as a select of the gadget.
void keyclass::SendHookSelectTo(unsigned long keysym, unsigned qual, gadget *g, kt_keyselecthook f, intptr_t arg)
{
    bind(this, pkeyclass::HOOKSELECT, keysym, qual, g, arg, f);
}

void keyclass::SendHookSelectTo(unsigned long keysym, unsigned qual, gadget *g, callable *o, kt_keyselectmethod m,
                                intptr_t arg)
{
    bind(this, pkeyclass::HOOKSELECT, keysym, qual, g, arg, o, m);
}

void keyclass::SendHookSelectTo(unsigned long keysym, unsigned qual, gadget &g, kt_keyselecthook f, intptr_t arg)
{
    bind(this, pkeyclass::HOOKSELECT, keysym, qual, g, arg, f);
}

void keyclass::SendHookSelectTo(unsigned long keysym, unsigned qual, gadget &g, callable *o, kt_keyselectmethod m,
                                intptr_t arg)
{
    bind(this, pkeyclass::HOOKSELECT, keysym, qual, g, arg, o, m);
}

void keyclass::SendHookSelectTo(const char *key, unsigned qual, gadget *g, kt_keyselecthook f, intptr_t arg)
{
    bind(this, pkeyclass::HOOKSELECT, key, qual, g, arg, f);
}

void keyclass::SendHookSelectTo(const char *key, unsigned qual, gadget *g, callable *o, kt_keyselectmethod m,
                                intptr_t arg)
{
    bind(this, pkeyclass::HOOKSELECT, key, qual, g, arg, o, m);
}

void keyclass::SendHookSelectTo(const char *key, unsigned qual, gadget &g, kt_keyselecthook f, intptr_t arg)
{
    bind(this, pkeyclass::HOOKSELECT, key, qual, g, arg, f);
}

void keyclass::SendHookSelectTo(const char *key, unsigned qual, gadget &g, callable *o, kt_keyselectmethod m,
                                intptr_t arg)
{
    bind(this, pkeyclass::HOOKSELECT, key, qual, g, arg, o, m);
}

#if INTPTR_MAX > INT_MAX

// Built only where intptr_t is wider than int, so these int-argument forms are distinct overloads;
// bind widens the argument.
void keyclass::SendHookTo(unsigned long keysym, unsigned qual, kt_keyhook_int f, int arg)
{
    bind(this, pkeyclass::HOOK, keysym, qual, nullptr, arg, f);
}

void keyclass::SendHookTo(unsigned long keysym, unsigned qual, callable *o, kt_keymethod_int m, int arg)
{
    bind(this, pkeyclass::HOOK, keysym, qual, nullptr, arg, o, m);
}

void keyclass::SendHookTo(const char *key, unsigned qual, kt_keyhook_int f, int arg)
{
    bind(this, pkeyclass::HOOK, key, qual, nullptr, arg, f);
}

void keyclass::SendHookTo(const char *key, unsigned qual, callable *o, kt_keymethod_int m, int arg)
{
    bind(this, pkeyclass::HOOK, key, qual, nullptr, arg, o, m);
}

void keyclass::SendHookSelectTo(unsigned long keysym, unsigned qual, gadget *g, kt_keyselecthook_int f, int arg)
{
    bind(this, pkeyclass::HOOKSELECT, keysym, qual, g, arg, f);
}

void keyclass::SendHookSelectTo(unsigned long keysym, unsigned qual, gadget *g, callable *o,
                                kt_keyselectmethod_int m, int arg)
{
    bind(this, pkeyclass::HOOKSELECT, keysym, qual, g, arg, o, m);
}

void keyclass::SendHookSelectTo(unsigned long keysym, unsigned qual, gadget &g, kt_keyselecthook_int f, int arg)
{
    bind(this, pkeyclass::HOOKSELECT, keysym, qual, g, arg, f);
}

void keyclass::SendHookSelectTo(unsigned long keysym, unsigned qual, gadget &g, callable *o,
                                kt_keyselectmethod_int m, int arg)
{
    bind(this, pkeyclass::HOOKSELECT, keysym, qual, g, arg, o, m);
}

void keyclass::SendHookSelectTo(const char *key, unsigned qual, gadget *g, kt_keyselecthook_int f, int arg)
{
    bind(this, pkeyclass::HOOKSELECT, key, qual, g, arg, f);
}

void keyclass::SendHookSelectTo(const char *key, unsigned qual, gadget *g, callable *o,
                                kt_keyselectmethod_int m, int arg)
{
    bind(this, pkeyclass::HOOKSELECT, key, qual, g, arg, o, m);
}

void keyclass::SendHookSelectTo(const char *key, unsigned qual, gadget &g, kt_keyselecthook_int f, int arg)
{
    bind(this, pkeyclass::HOOKSELECT, key, qual, g, arg, f);
}

void keyclass::SendHookSelectTo(const char *key, unsigned qual, gadget &g, callable *o,
                                kt_keyselectmethod_int m, int arg)
{
    bind(this, pkeyclass::HOOKSELECT, key, qual, g, arg, o, m);
}

#endif

void keyclass::FreeKey(unsigned long keysym, unsigned qual) { keyclass_private->FreeKey(keysym, qual); }

void keyclass::FreeKey(const char *key, unsigned qual) { FreeKey(keysymOf(key), qual); }

// Binds the gadget itself as the hook handler, which the gadget layer's handleKey serves. With
// select the gadget is also the target, so a nonzero result puts the key back as its select.
void kt_internal::bindKeyHandler(keyclass *table, unsigned long keysym, unsigned qual, gadget *g, bool select)
{
    pkeyclass::of(table)->SendTo(select ? pkeyclass::HOOKSELECT : pkeyclass::HOOK, keysym, qual,
                                 select ? g : nullptr, keyhook(g), 0);
}

/* ---- handling a key ---- */

// Gadget entries act only while their gadget can be seen: the same key may
// be bound on several cards, and the shown card's binding acts.  From the
// entry found, later entries of the key are tried up to the first empty
// slot; hook entries act at once.
int pkeyclass::usableEntry(int found, unsigned long keysym, unsigned qual, Display *d)
{
    // Step 0 is the slot FindHash found and is taken without a recheck. Later slots must hold a
    // live binding of the same key and qualifier, and an EMPTY slot ends the walk.
    for (int step = 0; step < 256; step++) {
        int i = (found + step) & 255;
        const entry &e = entries[i];
        if (step > 0) {
            if (e.mode == EMPTY)
                return -1;
            if (e.mode < SELECT || e.keysym != keysym || e.qualifier != qual)
                continue;
        }
        // Hook entries act whatever the state of any window.
        if (e.mode == HOOK || e.mode == HOOKSELECT)
            return i;
        // A target whose window is not viewable (unmapped, or on a card not shown) is passed over.
        // Each candidate costs one server query.
        if (e.target && kt_internal::isViewable(d, windowOf(e.target)))
            return i;
    }
    return -1;
}

namespace {

// A key for a gadget that contains the focused one belongs to the focused
// gadget.
bool focusIsInside(Display *d, gadget *target)
{
    gadget *focused = focusedGadget();
    // With no focused gadget, or one without a window, the target keeps the key.
    return focused && windowOf(focused) && IsParentWindow(d, windowOf(focused), windowOf(target));
}

// The target takes the focus; a target that cannot (locked, busy, not
// focusable) gets nothing, and neither does the gadget focused before it.
bool focusTarget(gadget *target)
{
    // activate may refuse the focus, so the focus is checked afterwards.
    activate(target);
    return focusedGadget() == target;
}

void putBack(Display *d, XEvent *ev, gadget *target, KeyCode keycode)
{
    // The event is redirected to the target's window. A keycode of 0 keeps the pressed key's own.
    ev->xkey.window = windowOf(target);
    if (keycode)
        ev->xkey.keycode = keycode;
    // putBackEvent makes the event the oldest pending one, so the loop reads it next.
    kt_internal::putBackEvent(d, ev);
}

}  // namespace

// Gives 0 when no usable binding takes the key, or the focus already lies inside the target, so
// the caller passes the key on. Gives 2 when a gadget binding took it, even if the gadget refused
// the focus, and -1 after a hook ran.
int pkeyclass::Handle(XEvent *ev, unsigned long keysym, char *text)
{
    if (!ev)
        return 0;
    Display *d = ev->xany.display;
    unsigned qual = GetQualOf(ev);
    int found = FindHash(keysym, qual);
    if (found >= 0)
        found = usableEntry(found, keysym, qual, d);
    if (found < 0)
        return 0;

    // A copy: hooks and focus handlers may rebind keys or delete this table.
    const entry e = entries[found];
    switch (e.mode) {
    case SELECT:
        // The event goes back with Return's keycode, so the target sees a Return press. Where no
        // key sends Return, XKeysymToKeycode gives 0 and putBack keeps the pressed key's code.
        if (focusTarget(e.target))
            putBack(d, ev, e.target, XKeysymToKeycode(d, XK_Return));
        return 2;
    case KEY:
        // The focus already lies inside the target, so 0 lets the key go on to the focused gadget.
        if (focusIsInside(d, e.target))
            return 0;
        if (focusTarget(e.target))
            putBack(d, ev, e.target, 0);
        return 2;
    case ACTIVATE:
        if (focusIsInside(d, e.target))
            return 0;
        activate(e.target);
        return 2;
    case HOOK:
        e.hook.call(ev, keysym, text, e.argument);
        return -1;
    case HOOKSELECT: {
        // If the hook deletes the gadget, forgetKeyBindings nulls the watch's target, so no select
        // is sent for a freed gadget.
        TargetWatch watch(e.target);
        if (e.hook.call(ev, keysym, text, e.argument) && watch.target) {
            if (gadgetHooks.markSelected)
                gadgetHooks.markSelected(ev, watch.target);
            kt_internal::putBackEvent(d, ev);
        }
        return -1;
    }
    default:
        return 0;
    }
}

/* ---- routing ---- */

namespace {

// The help-bubble window holds the invisible key gadget: keys that come
// through it belong to no window of the application.
bool isHelpWindow(Ketrel *window)
{
    Xwindows *help = gadgetHooks.keyGadgetWindow ? gadgetHooks.keyGadgetWindow() : nullptr;
    return help && window == static_cast<Ketrel *>(help);
}

}  // namespace

int KeyHandler(Ketrel *obj, XEvent *ev, unsigned long keysym, char *text)
{
    if (!obj)
        return 0;
    // The object itself when it is an Xwindows, otherwise its nearest Xwindows ancestor.
    Ketrel *window = obj->IsClassType("Xwindows") ? obj : obj->ParentClassType("Xwindows");
    pkeyclass *table;
    // Keys from no window, or through the help window, go to the head table, the first one made.
    // When the list holds no table, head->next is null and no table handles the key.
    if (!window || isHelpWindow(window)) {
        dlist &tables = kt_internal::allkeys();
        table = tables.head->next ? privateOf(tables.head) : nullptr;
    } else {
        table = tableServing(window);
    }
    // takesNoKeys is asked only of a table that has a window; a table whose window was forgotten
    // still handles keys.
    if (!table || (table->window && gadgetHooks.takesNoKeys && gadgetHooks.takesNoKeys(table->window)))
        return 0;
    return table->Handle(ev, keysym, text);
}

keyclass *GetKeyclass(Display *d, Window w)
{
    dlist &tables = kt_internal::allkeys();
    // The first table in creation order whose window passes IsParentWindow with w wins. Tables
    // whose window is gone or not yet created are skipped.
    for (node *n = tables.head; n->next; n = n->next) {
        Xwindows *window = privateOf(n)->window;
        if (window && window->window() && IsParentWindow(d, w, window->window()))
            return privateOf(n)->owner;
    }
    return nullptr;
}

keyclass *GetKeyclass(Ketrel *obj)
{
    if (!obj)
        return nullptr;
    Ketrel *up = obj->IsClassType("Xwindows") ? obj : obj->ParentClassType("Xwindows");
    // Walks up through the enclosing Xwindows ancestors until one has a table, so a window without
    // a table of its own uses its nearest ancestor's.
    for (; up; up = up->ParentClassType("Xwindows"))
        if (pkeyclass *table = tableServing(up))
            return table->owner;
    return nullptr;
}

/* ---- forgetting ---- */

void kt_internal::forgetKeyBindings(gadget *g)
{
    // Most programs bind no key to a gadget at all: then no table can
    // name this one, and thousands of gadgets freed at once look nothing up.
    const auto &named = namedByBindings();
    // asObject is asked only when at least one binding exists.
    callable *asObject = !named.empty() && gadgetHooks.asObject ? gadgetHooks.asObject(g) : nullptr;
    dlist &tables = allkeys();
    // The scan of every table's 256 entries runs only when the count map names g or its object.
    // Each matching entry becomes a tombstone through setEntry, which keeps the counts right.
    if (!named.empty() && (named.count(g) || (asObject && named.count(asObject))))
        for (node *n = tables.head; n->next; n = n->next)
            for (pkeyclass::entry &e : privateOf(n)->entries)
                if (e.mode >= pkeyclass::SELECT &&
                    (e.target == g || e.hook.handler == g || (asObject && e.hook.object() == asObject)))
                    setEntry(e, pkeyclass::tombstone());
    // Every running hook-select that watches g loses its target, whatever the tables hold.
    for (TargetWatch *w = TargetWatch::innermost; w; w = w->outer)
        if (w->target == g)
            w->target = nullptr;
}

void kt_internal::forgetTableWindow(Xwindows *w)
{
    // The tables keep their bindings; only the window link is cleared, so tableServing and
    // GetKeyclass no longer find them for w.
    dlist &tables = allkeys();
    for (node *n = tables.head; n->next; n = n->next)
        if (privateOf(n)->window == w)
            privateOf(n)->window = nullptr;
}

kt_internal::KeyGadgetHooks kt_internal::setKeyGadgetHooks(const KeyGadgetHooks &hooks)
{
    // Installs the new set and returns the previous one, so a caller can put it back.
    return std::exchange(gadgetHooks, hooks);
}
