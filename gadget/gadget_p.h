/* Private part of gadget and the dispatch state shared by the gadget units:
 * gadget.cpp (object, life cycle), gadget_states.cpp (lock, busy, focus,
 * grabs and the restriction) and the dispatcher and loop that deliver
 * events through the handler ritual declared here. */
#ifndef KETREL_GADGET_GADGET_P_H
#define KETREL_GADGET_GADGET_P_H

#include <ketrel/callback.h>
#include "core/callback_adapter.h"
#include "core/pool.h"
#include <ketrel/gadget.h>
#include "gadget/holder_p.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

struct ggs;

class KTprogram;
class Xwindows;
class gfx_object;

namespace kt_internal {
class ContextMenu;
}

class pgadget : public callable, public kt_internal::pooled<pgadget> {
public:
    explicit pgadget(gadget *o) : owner(o) {}

    static pgadget *of(gadget *g) { return g->gadget_private; }

    gadget *owner;
    int id = 0;
    int cursorshape = -1;
    Cursor cursor = 0;
    unsigned mode = 0;
    int button = 0;
    long eventmask = 0;
    int winx = 0, winy = 0, winwidth = 0, winheight = 0;   // the window's geometry as last requested
    unsigned long background = ~0UL;
    unsigned long border = ~0UL;
    unsigned state = 0;
    int keyhandler = KH_ACTIVATE;   // KH_* kind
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
    std::unique_ptr<keyqueues> keys;
    keyqueues &pendingKeys()
    {
        if (!keys)
            keys.reset(new keyqueues);
        return *keys;
    }
    // What most gadgets are never given: a callback, a help text, a context
    // pop-up menu, events beyond their mode's, a second holding.  The record
    // comes with the first of them and stays at one address while the
    // gadget lives, since the callback record points at its adapter.
    struct extras {
        callback cb;
        kt_internal::callbackAdapter cbadapter;    // calls cb's handler with its own type
        const char *helptext = nullptr;
        kt_internal::ContextMenu *contextpopup = nullptr;
        long extraevents = 0;
        std::vector<kt_internal::gadgetHolder *> holders;   // the holdings after the first
    };
    std::unique_ptr<extras> more;
    extras &extra()
    {
        if (!more)
            more.reset(new extras);
        return *more;
    }
    kt_internal::ContextMenu *contextPopup() const { return more ? more->contextpopup : nullptr; }
    ggs *ggsrecord = nullptr;
    XIC ic = nullptr;
    gadget *sendto = nullptr;
    std::vector<gadget *> forwarders;   // the gadgets whose sendto is this one
    // The oldest holding: nearly every gadget is held once, by its group,
    // so only later holdings go to the list in `more`.  Null only while no
    // one holds the gadget.
    kt_internal::gadgetHolder *holder = nullptr;
    XFontStruct *font = nullptr;
    int fontnumber = 1;
    unsigned char flags = 0;        // 0x01 lock pending, 0x02 holds the grab, 0x04 busy requested, 0x08 busy
    bool tickidle = false;          // ticked always, with nothing to do on ticks for now
    unsigned char tickcount = 0;    // how it counts among the gadgets ticked always: 0 not, 1 idle, 2 live
    unsigned char buttonmap[5] = {1, 2, 3, 4, 5};
    class message *message = nullptr;
    Atom clipatom = 0;

    enum : unsigned char { LOCKPENDING = 0x01, GRABBED = 0x02, BUSYREQUESTED = 0x04, BUSY = 0x08 };

    /* life cycle (gadget.cpp) */
    void AddGG();
    void RemGG();
    XFontStruct *dfont();
    void checkup();
    XFontStruct *configFont(int number);
    long eventMask(unsigned mode);  // what the window selects in that mode
    void forget();                  // every registry lets go of the gadget
    // The window's input context, made when the gadget first takes the
    // keyboard focus or a key; null without an input method.
    XIC inputContext();
    void countTicks();              // after the mode, the registration or the idle state changed

    /* the handler ritual (gadget_states.cpp; the dispatcher adds the rest) */
    gadget *FindReceiver();
    void SetVars();
    void ClearVars();
    void GBPress(XEvent *ev, gadget *receiver, int type);
    void GBRelease(XEvent *ev, gadget *receiver, int type);
    void GBExpose(XEvent *ev, gadget *receiver);
    int GBActivate(XEvent *ev, int type, gadget *receiver);
    int GBSelected(XEvent *ev, int type, int inside, gadget *receiver);
    int GBMove(XEvent *ev, gadget *receiver);
    int GClipH(int kind, char *data, int len, gadget *receiver);
    bool CheckVars();
    int ButtonAllowed(unsigned &button);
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

// Whether a tick would do anything now: a created gadget ticked always and
// not idle, the focused gadget with focus ticks, the pressed gadget with
// press ticks, or a help bubble counting down.  While none does, the loop
// sleeps without a timeout.  Constant time: no walk over the gadgets.
bool ticksWanted();

// A gadget ticked always that has nothing to do on ticks for now (a paused
// animation) says so, and the loop need not wake for it.  It is ticked all
// the same whenever a tick runs.
void tickIdle(gadget *g, bool idle);

// Whether the help bubble counts down on ticks (helpgadget.cpp).
bool helpCountsDown();

// What the loop and the dispatcher tell the application windows above,
// which fill these at start-up (registerMenuHooks, appwindow.cpp) for
// their busy pointer; unset, nothing runs.
struct LoopHooks {
    // Runs first thing for every event and tick the dispatcher handles, to
    // re-arm the busy pointer.
    void (*dispatchStart)() = nullptr;
    // Runs with true before the loop sleeps without a timeout and with
    // false when it wakes, so that the busy pointer does not take a long
    // sleep for time spent away from the loop.
    void (*idle)(bool idle) = nullptr;
};
LoopHooks setLoopHooks(const LoopHooks &hooks);
const LoopHooks &loopHooks();

// Runs right before the loop sleeps in select(), with the timeout it is
// given (null: none).  For tests.
using WaitObserver = void (*)(const struct timeval *timeout);
void setWaitObserver(WaitObserver observer);

// The pressed gadget: it accepted the last button press and has not seen
// its release.
extern gadget *tickactive;
// The gadget under the pointer whose help bubble counts down.
extern gadget *currenthelp;
// The gadget whose selection the current dispatch reported.
extern gadget *lastgg;

// The nearest top-level window among the gadget's ancestors, or null.
Xwindows *topLevelOf(gadget *g);

// Whether gadget window `w` is `outer` or lies inside it.  Walks the
// gadgets' parent windows, which the process knows, and asks the server
// only past them: the restriction checks every event while it holds.
bool gadgetWindowInside(Display *d, Window w, Window outer);

// Forgets g in the grab stack (gadget_states.cpp).
void forgetGrabs(gadget *g);

// Forgets g as the dispatcher's open context pop-up (gadget_events.cpp).
void forgetDispatchState(gadget *g);

// Focus events of top-level windows, as the dispatcher hands them on;
// returns the dispatcher's result (0).
int focusEvent(XEvent *ev);

// Places the input-method areas of g's input context after g's window
// changed its size.
void inputMethodAreas(gadget *g);

// The invisible gadget "helpdummy" that handles key presses while no gadget
// has the keyboard focus; built on first use.
gadget *dummyGadget();

// The type of the in-process select event a hook-select key binding puts
// back into the queue; the gadget's address is stored in the event's window
// word.  No server can send it: wire event types have seven bits.
constexpr int kSelectEvent = static_cast<int>(0x80000000u);
void setSelectEventGadget(XEvent *ev, gadget *g);
gadget *selectEventGadget(XEvent *ev);

// Help bubbles: the dispatcher starts the countdown when the pointer enters
// a gadget (how 1), counts down on ticks (how 0) and closes the bubble on
// input (quick: with the short re-open delay).  The help-bubble unit
// supplies the bubble itself.
void openHelp(int how);
void closeHelp(bool quick);
// The help-bubble window "helpwindow", built on first use below the
// service object; the invisible key gadget is its child.
Xwindows *helpWindow();

// The PRIMARY selection events of a gadget that owns the selection; the
// selection unit supplies them.  Returns the dispatcher's result.
int selectionEvent(gadget *g, XEvent *ev);

// Answers another client's request for PRIMARY: STRING gets the `len`
// bytes of `text` in the property the request names.  Anything else, no
// text, text larger than one property change takes, or a requestor that is
// gone already, is refused: the reply names no property.
void answerSelectionRequest(Display *d, const XSelectionRequestEvent &request, const char *text, int len);

// The gadget of this process that owns PRIMARY, other than `self`, learns
// now that it loses it: the server tells a client nothing when it takes a
// selection from itself.
void tellPreviousSelectionOwner(Display *d, Window self);

// Reads one more slice of every answer of another client that is still
// coming in; true while any remains.  The loop calls it between events, so
// that a long answer never keeps the loop from its other work.
bool continueSelectionReads();

// While a chunk of an answer is handed to a gadget's GClipHandler: the read
// it belongs to (0 at any other time) and whether it is the read's last
// chunk, so that a gadget may take the text as a whole.  A read that ends
// without a last chunk handed on (the owner withdrew its answer, the
// gadget was locked or asked again) brought no whole text.
struct SelectionChunk {
    unsigned read = 0;
    bool last = false;
};
SelectionChunk selectionChunk();

// The clock that times the reads against their bound (null: the steady
// clock).  For tests.
void selectionReadClock(std::chrono::steady_clock::time_point (*now)());

// The bounds of one read: bytes (0: the default of 16 MB; taken down to
// whole chunks of 32768) and milliseconds (below 0: the default of 10
// seconds).  For tests.
void selectionReadLimits(size_t bytes, int ms);

// Fills the hooks through which the layer below reaches the gadgets
// (gadget_keys.cpp); the library's start-up calls it (registerLibraryHooks).
void registerGadgetHooks();

// The library's own logo for the program object's logo tags (gfx_xpm.cpp).
gfx_object *makeLibraryLogo(KTprogram *program);

// A gadget's context pop-up menu as the gadgets see it.  The menus live in
// the layer above, whose private part of a pop-up menu implements this; a
// gadget is given its menu there (gadget::ContextPopup, popup.cpp), so the
// gadgets never need the menu type.
class ContextMenu {
public:
    // The menu as the gadget it is.
    virtual gadget *menuGadget() = 0;
    // Creates the menu's window, below `parentwin` unless it has a parent
    // window of its own.
    virtual int createMenu(Window parentwin) = 0;
    virtual void freeMenu() = 0;
    virtual bool menuOpen() = 0;
    // Opens the menu at a root position.
    virtual void openMenu(int xroot, int yroot) = 0;

protected:
    ~ContextMenu() = default;
};

// Makes `menu` g's context pop-up menu (null: none).
void setContextMenu(gadget *g, ContextMenu *menu);

}  // namespace kt_internal

#endif
