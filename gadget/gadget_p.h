/* Private part of gadget, shared by the gadget units: gadget.cpp (object,
 * life cycle), gadget_states.cpp (lock, busy, focus, grabs and the
 * restriction) and the dispatcher and loop that deliver events through
 * the handler ritual declared here. */
#ifndef KETREL_GADGET_GADGET_P_H
#define KETREL_GADGET_GADGET_P_H

#include <X11/Xlib.h>

#include <ketrel/callback.h>
#include <ketrel/gadget.h>
#include "core/callback_internal.h"
#include "core/pool_internal.h"
#include "gadget/holder_internal.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ggs;

namespace kt_internal {
class ContextMenu;
}

class pgadget : public callable, public kt_internal::pooled<pgadget> {
public:
    explicit pgadget(gadget *o) : owner(o) {}

    static pgadget *of(gadget *g) { return g->gadget_private; }

    // Fields of one size side by side: every gadget has this part, so
    // padding between them would cost every gadget.
    gadget *owner;
    // Shortcuts given before the window exists, bound when it is made;
    // most gadgets never have one, so the record comes with the first.
    struct keyqueues {
        char keyqueue[8] = {};
        int keyqueuequal[8] = {};
        KeySym xkeyqueue[8] = {};
        int xkeyqueuequal[8] = {};
        short keyqueuecount = 0;
        short xkeyqueuecount = 0;
    };
    // What most gadgets are never given: a callback, an identifier, a help
    // text, a context pop-up menu, events beyond their mode's, a second
    // holding, a value link, an input context (made when the gadget first
    // takes a key), a cursor, a selection atom, shortcuts queued before the
    // window, an owner to forward to or members forwarding here, gadgets
    // using it as their context menu, buttons mapped by resources.  The
    // record comes with the first of them and stays at one address while
    // the gadget lives, since the callback record points at its adapter.
    struct extras {
        callback cb;
        kt_internal::callbackAdapter cbadapter;    // calls cb's handler with its own type
        const char *helptext = nullptr;
        kt_internal::ContextMenu *contextpopup = nullptr;
        long extraevents = 0;
        std::vector<kt_internal::gadgetHolder *> holders;   // the holdings after the first
        XIC ic = nullptr;
        class message *message = nullptr;
        std::unique_ptr<keyqueues> keys;
        gadget *sendto = nullptr;
        kt_internal::sparseList<gadget *> forwarders;  // the gadgets whose sendto is this one; each once
        kt_internal::sparseList<gadget *> menuusers;   // the gadgets whose context menu this one is; each once
        int id = 0;
        int cursorshape = MC_NONE;
        // X's ids (cursors, atoms) take 29 bits: kept in 32.
        std::uint32_t cursor = 0;
        std::uint32_t clipatom = 0;
        unsigned char buttonmap[5] = {1, 2, 3, 4, 5};
    };
    std::unique_ptr<extras> more;
    extras &extra()
    {
        if (!more)
            more.reset(new extras);
        return *more;
    }
    kt_internal::ContextMenu *contextPopup() const { return more ? more->contextpopup : nullptr; }
    XIC inputContextIfMade() const { return more ? more->ic : nullptr; }
    class message *valueLink() const { return more ? more->message : nullptr; }
    keyqueues &pendingKeys()
    {
        extras &x = extra();
        if (!x.keys)
            x.keys.reset(new keyqueues);
        return *x.keys;
    }
    int id() const { return more ? more->id : 0; }
    int cursorShape() const { return more ? more->cursorshape : MC_NONE; }
    Cursor cursor() const { return more ? more->cursor : 0; }
    Atom clipAtom() const { return more ? more->clipatom : 0; }
    // The gadget this one forwards its events to, null for none.
    gadget *sendTo() const { return more ? more->sendto : nullptr; }
    // Whether this gadget is g or forwards its events to g, directly or
    // through other members: a compound control's member acts for it.
    bool actsFor(const gadget *g) const
    {
        if (owner == g)
            return true;
        for (gadget *up = sendTo(); up; up = of(up)->sendTo())
            if (up == g)
                return true;
        return false;
    }
    // The gadgets whose sendTo is this one.
    const kt_internal::sparseList<gadget *> &forwarders() const
    {
        static const kt_internal::sparseList<gadget *> none;
        return more ? more->forwarders : none;
    }
    // Mouse button b (1 to 5) as the gadget's resources map it.
    unsigned mappedButton(unsigned b) const { return more ? more->buttonmap[b - 1] : b; }

    ggs *ggsrecord = nullptr;
    // The oldest holding: nearly every gadget is held once, by its group,
    // so only later holdings go to the list in `more`.  Null only while no
    // one holds the gadget.
    kt_internal::gadgetHolder *holder = nullptr;
    XFontStruct *font = nullptr;
    unsigned mode = 0;
    unsigned eventmask = 0;         // what the window selects; X's masks take 25 bits
    int keyhandler = KH_ACTIVATE;   // KH_* kind
    // The window's background pixel, while BACKGROUNDSET: pixels travel
    // in 32 bits.
    std::uint32_t background = 0;
    // The window's geometry as last requested, in what the protocol
    // carries: 16-bit positions and sizes.
    std::int16_t winx = 0, winy = 0, winwidth = 0, winheight = 0;
    // The last press or release: its modifier and button state and its
    // button, in the 16 and 8 bits the protocol carries them in.
    std::uint16_t state = 0;
    unsigned char button = 0;
    unsigned char flags = 0;        // LOCKPENDING ... BACKGROUNDSET, WATCHSEEN, UNSEEN
    bool tickidle = false;          // ticked always, with nothing to do on ticks for now
    unsigned char tickcount = 0;    // how it counts among the gadgets ticked always: 0 not, 1 idle, 2 live
    bool watched = false;           // among the created gadgets whose visibility is watched
    // 0: the font in `font` is the gadget's own; 1 to 7: that configuration
    // font; kOtherFontNumber for any other number asked for, which, like
    // them all, gets the default font.
    unsigned char fontnumber = FONT_GADGET;
    static constexpr unsigned char kOtherFontNumber = 8;

    // WATCHSEEN: the window reports its visibility (watchSeen); UNSEEN:
    // meanwhile it cannot be seen.
    enum : unsigned char {
        LOCKPENDING = 0x01,
        GRABBED = 0x02,
        BUSYREQUESTED = 0x04,
        BUSY = 0x08,
        BACKGROUNDSET = 0x10,
        WATCHSEEN = 0x20,
        UNSEEN = 0x40
    };

    /* life cycle (gadget.cpp) */
    void AddGG();
    void RemGG();
    XFontStruct *dfont();
    void checkup();
    XFontStruct *configFont(int number);
    long eventMask(unsigned mode);  // what the window selects in that mode
    void forget();                  // every registry lets go of the gadget
    // Whether the window goes with a container's window whose tree is
    // going, or another client destroyed it: nothing shows on it any more.
    bool windowGoing() const;
    // The window's input context, made when the gadget first takes the
    // keyboard focus or a key; null without an input method.
    XIC inputContext();
    void countTicks();              // after the mode, the registration or the idle state changed
    void countWatched();            // after the registration or WATCHSEEN changed

    /* the handler ritual (gadget_states.cpp; the dispatcher adds the rest) */
    gadget *FindReceiver();
    void SetVars();
    void ClearVars();
    // The object whose handler a call for `receiver` reaches: the menu while
    // the gadget's context pop-up menu is open, which then takes its events.
    gadget *calledObject(gadget *receiver);
    void GBPress(XEvent *ev, gadget *receiver, int type);
    void GBRelease(XEvent *ev, gadget *receiver, int type);
    void GBExpose(XEvent *ev, gadget *receiver);
    int GBActivate(XEvent *ev, int type, gadget *receiver);
    int GBSelected(XEvent *ev, int type, int inside, gadget *receiver);
    int GBMove(XEvent *ev, gadget *receiver);
    int GClipH(int kind, char *data, int len, gadget *receiver);
    bool CheckVars();
    int ButtonAllowed(unsigned &button);
    // The key path of the focused gadget: refused, taken without a
    // selection, or selected.
    enum : int { KEY_REFUSED = -1, KEY_TAKEN = 0, KEY_SELECTED = 1 };
    int SendKey(XEvent *ev);
    int allevents(XEvent *ev);
    void funccall();

    /* lock and busy (gadget_states.cpp) */
    void Glock();
    void Gunlock();
    void Gblock();
    void Gunblock();
    bool busy() const { return flags & BUSY; }

    int GKHandler(XEvent *ev, KeySym key, char *text, int);
};

namespace kt_internal {

// The obsolete callback setters warn a limited number of times in a
// process; this starts their count again.  For tests.
void resetObsoleteWarningsForTests();

// A press makes a double click with the last press by time and place alone,
// whichever window took either; this forgets the last press, as a process
// that has seen none.  For tests.
void forgetLastPressForTests();

}  // namespace kt_internal

#endif
