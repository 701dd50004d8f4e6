/* Internal to the library, never installed: what the layers above the
 * gadgets use of them beyond the public classes.  Each part below starts
 * with its own comment.
 *
 * Private part of gadget and the dispatch state shared by the gadget units:
 * gadget.cpp (object, life cycle), gadget_states.cpp (lock, busy, focus,
 * grabs and the restriction) and the dispatcher and loop that deliver
 * events through the handler ritual declared here. */
#ifndef KETREL_GADGET_GADGET_P_H
#define KETREL_GADGET_GADGET_P_H

#include <ketrel/callback.h>
#include "core/core_internal.h"
#include <ketrel/gadget.h>

class Ddraw;
/* Objects that keep gadgets they do not own (a group its members, a window
 * its content).  C++ destroys objects in the reverse order of their
 * declaration, so a button declared after its group is gone before the
 * group: the gadget tells every holder as it goes, and the holder lets go
 * of it, so that nothing calls a destroyed gadget afterwards. */
#ifndef KETREL_GADGET_HOLDER_P_H
#define KETREL_GADGET_HOLDER_P_H

class gadget;

namespace kt_internal {

class gadgetHolder {
public:
    // g is being destroyed: forget one place where this holder keeps it
    // (the call comes once for every holding).  The holding is already
    // released; the call must not release it again.
    virtual void gadgetGone(gadget *g) = 0;

protected:
    ~gadgetHolder() = default;
};

// h keeps g from now on.  Each call is one holding, released by one call of
// releaseGadget; g being destroyed releases them all.
void holdGadget(gadget *g, gadgetHolder *h);
void releaseGadget(gadget *g, gadgetHolder *h);

// A holder's slot for one gadget: lets go of the gadget it held and holds
// g instead.
template <class T> void keepGadget(T *&slot, T *g, gadgetHolder *h)
{
    if (slot == g)
        return;
    releaseGadget(slot, h);
    slot = g;
    holdGadget(g, h);
}

}  // namespace kt_internal

#endif

#include <chrono>
#include <cstddef>
#include <cstdint>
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
    // window, an owner to forward to or members forwarding here, buttons
    // mapped by resources.  The record comes with the first of them and
    // stays at one address while the gadget lives, since the callback
    // record points at its adapter.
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
        int id = 0;
        int cursorshape = -1;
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
    int cursorShape() const { return more ? more->cursorshape : -1; }
    Cursor cursor() const { return more ? more->cursor : 0; }
    Atom clipAtom() const { return more ? more->clipatom : 0; }
    // The gadget this one forwards its events to, null for none.
    gadget *sendTo() const { return more ? more->sendto : nullptr; }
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
    unsigned char flags = 0;        // LOCKPENDING, GRABBED, BUSYREQUESTED, BUSY, BACKGROUNDSET
    bool tickidle = false;          // ticked always, with nothing to do on ticks for now
    unsigned char tickcount = 0;    // how it counts among the gadgets ticked always: 0 not, 1 idle, 2 live
    // 0: the font in `font` is the gadget's own; 1 to 7: that configuration
    // font; kOtherFontNumber for any other number asked for, which, like
    // them all, gets the default font.
    unsigned char fontnumber = 1;
    static constexpr unsigned char kOtherFontNumber = 8;

    enum : unsigned char { LOCKPENDING = 0x01, GRABBED = 0x02, BUSYREQUESTED = 0x04, BUSY = 0x08, BACKGROUNDSET = 0x10 };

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

// Whether the loop's next tick is due.  Work a gadget spreads over its
// ticks goes on within a tick while this says no, so that the other
// gadgets' ticks and the application's descriptors keep their pace.
bool nextTickDue();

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
    // Whether a modal dialog blocks the window: keys typed in it stay with
    // the gadget that has them (the dialog's).
    bool (*blocked)(Xwindows *w) = nullptr;
};
LoopHooks setLoopHooks(const LoopHooks &hooks);
const LoopHooks &loopHooks();

// Runs right before the loop sleeps in select(), with the timeout it is
// given (null: none).  For tests.
using WaitObserver = void (*)(const struct timeval *timeout);
void setWaitObserver(WaitObserver observer);

// The obsolete callback setters warn a limited number of times in a
// process; this starts their count again.  For tests.
void resetObsoleteWarningsForTests();

// A press makes a double click with the last press by time and place alone,
// whichever window took either; this forgets the last press, as a process
// that has seen none.  For tests.
void forgetLastPressForTests();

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

// A key press typed in a top-level window other than the one that has the
// keys gives that window the keys first, as its FocusIn would: a window
// manager that leaves the focus with the pointer (or none at all) sends no
// FocusIn, and only the key's own window tells where it was typed.
void keyTyped(XEvent *ev);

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

// A pop-up menu as the gadgets see it: the context menu a gadget is given
// and the one the splitter makes for itself.  The menus live in the layer
// above, whose private part of a pop-up menu implements this; a gadget is
// given its menu there (gadget::ContextPopup, popup.cpp), and a gadget that
// makes its own asks the hook below, so the gadgets never need the menu type.
class ContextMenu {
public:
    // The menu as the gadget it is.
    virtual gadget *menuGadget() = 0;
    // Appends a headline, or a command item with identifier `id`.
    virtual void addHeadline(const char *text) = 0;
    virtual void addCommand(const char *text, int id) = 0;
    // Creates the menu's window, below `parentwin` unless it has a parent
    // window of its own.
    virtual int createMenu(Window parentwin) = 0;
    virtual void freeMenu() = 0;
    virtual bool menuOpen() = 0;
    // Opens the menu at a root position.
    virtual void openMenu(int xroot, int yroot) = 0;
    // The identifier of the item chosen last.
    virtual int chosenItem() = 0;

protected:
    ~ContextMenu() = default;
};

// Makes `menu` g's context pop-up menu (null: none).
void setContextMenu(gadget *g, ContextMenu *menu);

// How a gadget makes a menu of its own.  The menu layer fills it at
// start-up (registerMenuHooks, appwindow.cpp, with makeContextMenu of
// popup.cpp); while it is unset there is no menu to make.
struct ContextMenuHooks {
    // A new closed, empty menu named "popup" whose parent object is
    // `owner`; the caller deletes it as the gadget it is.
    ContextMenu *(*make)(gadget *owner) = nullptr;
};
ContextMenuHooks setContextMenuHooks(const ContextMenuHooks &hooks);
// A new menu from the hook, or null while it is unset.
ContextMenu *newContextMenu(gadget *owner);

}  // namespace kt_internal

#endif

/* Drawing a graphic object in the look that a control's state asks for:
 * one of the four looks from "selected" and "locked". */
#ifndef KETREL_GADGET_GFX_LOOK_P_H
#define KETREL_GADGET_GFX_LOOK_P_H

#include <ketrel/gfx_object.h>

namespace kt_internal {

inline void drawInLook(gfx_object *o, gadget *g, bool selected, bool locked, int x, int y, int w, int h)
{
    if (selected && locked)
        o->draw_selectedlocked(g, x, y, w, h);
    else if (selected)
        o->draw_selected(g, x, y, w, h);
    else if (locked)
        o->draw_locked(g, x, y, w, h);
    else
        o->draw_normal(g, x, y, w, h);
}

}  // namespace kt_internal

#endif

/* Private part of group, shared by its three units: group_limits.cpp (limits
 * and the label column, bottom-up), group_layout.cpp (sharing space and
 * placing members, top-down; no X call) and group.cpp (members, windows,
 * shadow rings, locking).  A member's size and position are its public
 * gadget fields, which these units read and write directly. */
#ifndef KETREL_GADGET_GROUP_P_H
#define KETREL_GADGET_GROUP_P_H

#include <ketrel/group.h>

#include <vector>

class lefttext;

namespace kt_internal {

// The maximum that means "no limit".
constexpr int kUnlimited = 0xffffff;

inline bool unlimited(int v) { return v >= kUnlimited; }

// v halved, rounding down also for negative v.
inline int floorHalf(int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }

}  // namespace kt_internal

struct groupmember {
    gadget *gg = nullptr;
    unsigned subgroup : 1;
    unsigned atmin : 1;             // clamped to its minimum in the last pass
    unsigned atmax : 1;             // clamped to its maximum in the last pass
    unsigned own : 1;               // a subgroup that the group's Add() made
    unsigned labelled : 1;          // `gg` is the wrapper the group made for a labelled gadget
    int autoweight = 0;

    groupmember() : subgroup(0), atmin(0), atmax(0), own(0), labelled(0) {}

    // The wrapper the group made for a labelled gadget, else null.  The
    // wrapper is the member itself (`gg`), so it is not kept twice; the
    // gadget it labels is in the group's list of labelled gadgets, which
    // few groups fill, not in every member of every group.
    lefttext *label() const;
};

// A labelled member of a group: the wrapper the group made, which is the
// member, and the gadget it labels, which the group holds too.
struct labelledmember {
    gadget *wrapper;
    gadget *labelled;
    bool operator==(const labelledmember &o) const { return wrapper == o.wrapper && labelled == o.labelled; }
};

class pgroup final : public kt_internal::gadgetHolder {
public:
    explicit pgroup(group *o) : owner(o), next(o), shown(o), partner(o) {}
    ~pgroup();
    pgroup(const pgroup &) = delete;
    pgroup &operator=(const pgroup &) = delete;

    static pgroup *of(group *g) { return g->group_private; }

    group *owner;
    int ownmaxwidth = kt_internal::kUnlimited;  // a ring page's own maxima
    int ownmaxheight = kt_internal::kUnlimited;
    int XDistance = 0, YDistance = 0;
    int capacity = 0;
    int weightsum = 0;
    std::vector<groupmember> members;           // reserved `capacity` entries
    kt_internal::sparseList<labelledmember> labels;     // one per member whose `labelled` is set
    group *next;                                // shadow ring; the group itself when alone
    group *shown;
    group *partner;                             // SameSize; the group itself when none
    int naturalwidth = 0, naturalheight = 0;    // a ring page's size by itself
    unsigned mode = 0;

    // The last distribution's request and result.  Within one layout run a
    // group's distribution depends only on the size it is asked for, so a
    // parent's repeated passes need not redo an unchanged subgroup; this
    // keeps the cost linear in the number of members at any depth.
    unsigned cacheRun = 0;
    int cacheW = 0, cacheH = 0, resultW = 0, resultH = 0;

    enum : unsigned {
        CENTER = 0x0001,
        RIGHT = 0x0002,
        SHADOW = 0x0004,        // page of a shadow ring
        HORIZ = 0x0008,
        DIALOG = 0x0010,
        SPREADX = 0x0020,
        SPREADY = 0x0040,
        CREATED = 0x0080,       // made by its parent's Add()
        SHOWN = 0x0100,
        TOPGROUP = 0x0200,
        HASSUB = 0x0400,
        SMALLEST = 0x0800,
        BEFOREX = 0x1000,       // label column computed since the last Free
    };

    int count() const { return static_cast<int>(members.size()); }
    bool horiz() const { return mode & HORIZ; }
    bool inRing() const { return (mode & SHADOW) && next != owner; }

    // A layout call made on behalf of `caller`: any caller other than the
    // group itself, for a ring page, means the whole ring.
    bool wholeRing(group *caller) const { return caller != owner && inRing(); }

    // The two directions as field selectors, so that one piece of code
    // serves horizontal and vertical groups.  The width gap is always
    // XDistance and the height gap YDistance.
    struct Axis {
        int gadget::*min;
        int gadget::*max;
        int gadget::*size;
        int gadget::*pos;
        int gap;
        int nearBorder;
        int farBorder;
    };
    Axis widthAxis() const;
    Axis heightAxis() const;
    Axis mainAxis() const { return horiz() ? widthAxis() : heightAxis(); }
    Axis crossAxis() const { return horiz() ? heightAxis() : widthAxis(); }
    // The gap after member i: none after the last.
    int gapAfter(const Axis &a, int i) const { return i < count() - 1 ? a.gap : 0; }

    /* limits (group_limits.cpp) */
    void measure();
    void readDirection();
    void intern_SetBeforeX();
    void intern_SetLimits();
    void commonLimits();

    /* distribution and placement (group_layout.cpp) */
    void ResizeG(int w, int h);
    void ResizeWH(group *caller, int w, int h, int);
    void distribute(int w, int h);
    void distributeRing(int w, int h);
    void weightedShare(const Axis &main, int space);
    int clampingPasses(const Axis &main, const Axis &cross, int crossSize, int crossMin);
    void placeAt(int x, int y, int offx, int offy);
    void placeMember(int i, int mainPos, int crossPos);
    void intern_Position(group *caller, int x, int y);
    void zurueck(int last);
    void WAspect(gadget *g);
    void HAspect(gadget *g);
    void plusleft_GG(int i);
    void plustop_GG(int i);
    int alignOffset(int space, int size) const;

    /* windows and rings (group.cpp) */
    void ResizeAll();
    void applyGeometry();
    void handleExposures();
    void unlinkFromRing();
    void freeOne();
    bool append(gadget *g);
    void releaseMembers();
    void gadgetGone(gadget *g) override;
};

namespace kt_internal {

// Moves a member by dx, dy; a ring page moves with its whole ring, whose
// pages share one place.
void shiftMember(gadget *g, bool subgroup, int dx, int dy);

}  // namespace kt_internal

#endif

/* Compound controls take over the events of the gadgets they are made of
 * (SendEventTo): the dispatcher calls the compound's handlers with
 * pathchild set to the member an event came through.  Members that are
 * controls in their own right (scroll bars, arrow buttons, sliders) keep
 * handling their events: the compound hands the handler call on to them
 * and deals with the rest itself, its own window and the members it draws. */
#ifndef KETREL_GADGET_MEMBER_EVENTS_P_H
#define KETREL_GADGET_MEMBER_EVENTS_P_H

#include <ketrel/gadget.h>

#include <initializer_list>

namespace kt_internal {

// The member to hand the current handler call on to: the one the event came
// through when it is among `routed`, else null.
inline gadget *routedMember(gadget *compound, std::initializer_list<gadget *> routed)
{
    gadget *member = compound->pathchild;
    if (!member)
        return nullptr;
    for (gadget *g : routed)
        if (g == member)
            return member;
    return nullptr;
}

}  // namespace kt_internal

#endif

/* The splitter's seam: the clamping of the members' sizes as a plain
 * function, so that its arithmetic is checked without a display. */
#ifndef KETREL_GADGET_RUBBERGROUP_P_H
#define KETREL_GADGET_RUBBERGROUP_P_H

#include <vector>

namespace kt_internal {

// One member along the splitter's main axis.
struct SplitSpan {
    int size;
    int minimum;
    int maximum;
    unsigned char clamp;    // 0x01 raised to the minimum, 0x02 lowered to the maximum
};

// Brings the sizes within their limits, handing what one member lost or
// gained to the others, in at most 100 passes; returns the passes run.
// When no member is left to take a correction the passes end early and
// the space stays empty (or overfull).
int splitterClampPasses(std::vector<SplitSpan> &spans);

// A label without markup: one part, in the gadget's own font, shown as it
// is written (gfx_text.cpp).
bool plainLabel(const char *text);

// The width of a label without markup, as measured in the font it was
// measured in, kept by the gadget that owns the label so that drawing it
// again needs neither parsing nor measuring.  `width` is -1 while nothing
// is kept; the owner clears it when its label changes.
struct LabelWidth {
    const XFontStruct *font = nullptr;
    std::uint32_t fid = 0;      // X's ids take 29 bits
    int width = -1;
};

// The looks gfx_text draws a label in.
enum class LabelLook { Normal, Selected, Locked };

// Draws `text`, a label without markup measured `width` wide in `font`,
// into g as gfx_text's look `look` draws it after Text(text) and
// Adjust(adjust), the colours taken from `colours` (gfx_text.cpp).
void drawPlainLabel(gfx_text &colours, LabelLook look, gadget *g, XFontStruct *font, const char *text, int width,
                    int adjust, int x, int y, int w, int h);

// A label's width and height as Ddraw's textlength and textheight give
// them (Ddraw.cpp), with the label set up and measured once for both.
// With `kept`, the width of a label without markup is kept there.
void labelSize(Ddraw *d, gadget *g, const char *text, XFontStruct *font, int &width, int &height,
               LabelWidth *kept = nullptr);

// Ddraw's bordertext, borderselectedtext or borderlockedtext of a label
// whose width `kept` may hold (Ddraw.cpp).
void labelText(Ddraw *d, gadget *g, LabelLook look, int x, int y, int w, int h, const char *text, int adjust,
               XFontStruct *font, const LabelWidth &kept);

}  // namespace kt_internal

#endif
