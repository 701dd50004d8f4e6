/* appwindow: the application's main window and the window of every
 * standard dialog.  A top-level window holding one layout group, an
 * optional menu bar across its top and an optional extra group beside or
 * below the content.  Its static next-event operations are the
 * application's entry into the event loop.  The library belongs to the
 * thread that runs that loop: other threads may call WakeUp alone. */
#ifndef KETREL_APPWINDOW_H
#define KETREL_APPWINDOW_H

#include "kt_export.h"

#include "Xwindows.h"
#include "gfx_object.h"

class pappwindow;
class group;
class menu;

/* ---- what the application's loop reports ----
 * The results of appwindow::NextEvent, TickEvent and UpdateEvent.  The
 * values are part of the interface (programs compare the numbers), so they
 * never change. */

// UpdateEvent only: an event that no gadget took was handled at the window
// level (a size change, say) and gave nothing to report; call again to go
// on with the queue.  NextEvent and TickEvent go on waiting instead.
constexpr int AW_NOTHING = 0;
// A gadget was selected (a click, its key, a menu item chosen).  Its
// identifier is appwindow::ID(), the gadget itself gadget::LastSelected(),
// and appwindow::DoubleClick() tells a double click.  A menu bar reports
// its own identifier; read the menu and item from its Menu() and MID().
constexpr int AW_SELECTED = 1;
// A close request (the window manager's close button, CloseAll, the help
// menu's "Close window" entry, or the window destroyed by another client)
// reached an application window that has no close callback.  It may be
// ANY of the program's application windows, not only the main one: a
// second window of the program's own (a help or tool window) gives it as
// well.  Find which by asking each window: its CloseMe() is -1 from the
// request until the window is initialised again with Init().  A close
// request to a window with a close callback (Callback) runs the callback
// instead.  A blocked window, and every window but the modal one while a
// modal pop-up window holds the input, ignore close requests; a window
// destroyed by another client is gone whatever its state, and its close
// callback runs, or the loop answers AW_CLOSEREQUEST, in every case.  From
// then on nothing of such a window is sent to the server: its members have
// no windows any more (they are freed as Close frees them, so their clocks
// and animations stop drawing), and its operations on the X window (sizes,
// places, pointer shapes, blocking, a message box's centring over it) do
// nothing, Position and Size giving 0.  Close it as any other (its close
// callback may, and it may ask first with Alert): that makes no X error
// over what the server no longer has, and Init and Create open it again.
// The standard dialogs (message box, file dialog) handle their own
// windows' close requests.  One of another window that reaches the loop
// while such a dialog waits (a window another client destroyed) is not
// lost: its close callback runs at once, or the loop the dialog was opened
// from answers AW_CLOSEREQUEST at its first call once the dialog returned,
// unless the window was closed meanwhile.
constexpr int AW_CLOSEREQUEST = 2;
// Nothing to report: TickEvent after a tick with nothing selected,
// UpdateEvent when everything queued has been handled (it never waits).
// NextEvent never returns it.
constexpr int AW_IDLE = 3;
// An event reached the window level while no application window is open
// any more (the last one closed, or none was ever created), or while every
// open one is blocked: nothing can take input.  For most programs the end.
constexpr int AW_NOWINDOW = 4;
// The wake-up message sent by appwindow::WakeUp() arrived (once per call).
constexpr int AW_WAKEUP = 5;

// The results of appwindow::HandleEvent for an event that no gadget took.
// They are not AW_ codes (the numbers differ): the loop turns them into
// AW_NOTHING, AW_CLOSEREQUEST and AW_WAKEUP.  Fixed like those.
constexpr int AWH_NOTHING = 0;          // nothing to report
constexpr int AWH_CLOSEREQUEST = 1;     // a close request to a window without close callback
constexpr int AWH_WAKEUP = 2;           // the wake-up message of appwindow::WakeUp()

// Placement bits of appwindow::Adjust beside the alignment values: the
// window keeps its own x (its own y) instead of aligning it.
constexpr int AW_KEEPX = ALIGN_HCENTRE | ALIGN_RIGHT;
constexpr int AW_KEEPY = ALIGN_VCENTRE | ALIGN_BOTTOM;

class KT_API appwindow : public Xwindows {
public:
    appwindow();
    explicit appwindow(const char *name);
    ~appwindow() override;

    /* ---- creation and geometry ----
     * Init makes the window's X window (unmapped); the members are handed
     * over after it, and Create lays them out and shows the window. */
    int Init(int &argc, char **argv, const char *basecolor);
    int Init(int &argc, char **argv);
    int Init();
    // The place and size that the next Init makes the X window at: Init
    // reads them, and after it they change nothing until the next Init.
    // The place is that of the window's outer corner (of the window
    // manager's frame around it; some managers place windows themselves
    // and ignore a program's place); a negative x or y gives no place.  A
    // geometry that the user gives, or that the Close of a window of the
    // same name stored (see Close), wins over them.
    // A program that keeps its window's place itself keeps the geometry
    // that Close stores: after Close, GetResource("geometry") is
    // "WxH+X+Y", and InitSize(X, Y, W, H) opens the window there again
    // exactly.  WMPosition does not give that place: it names a point
    // inside the frame's border, so a window opened there moves by the
    // border's width every time.
    void InitSize(int x, int y, int width, int height);
    // The place as above, read by the next Init; `percent` as below, at
    // most 200.
    void InitSize(int x, int y, int percent);
    // The next Create makes the window `percent` per cent larger than its
    // least size (at most 400; 0 keeps the least size) and uses it up.
    void InitSize(int percent);
    // Where the next Create places the window against a rectangle on the
    // root: `flags` are alignment values (ALIGN_CENTRED centres it on the
    // rectangle), or AW_KEEPX / AW_KEEPY to leave that direction alone.
    void Adjust(int x, int y, int width, int height, int flags);
    void Adjust(Xwindows *w, int flags);
    void Adjust(Xwindows &w, int flags);
    void SetGroup(group *g);
    void SetGroup(group &g);
    void SetExtraGroup(group *g);
    void SetExtraGroup(group &g);
    void SetMenu(menu *m);
    void SetMenu(menu &m);
    void ExtraRight();
    void ExtraBottom();
    void ShowExtra();
    void HideExtra();
    int Create();
    // Stores the window's geometry as its "geometry" resource (the next
    // Init of a window of the same name reads it back, in a later run too
    // when the user's settings save the run-time resources; see InitSize),
    // destroys the X window and frees the X side of the menu bar, the extra
    // group and the group, then forgets all three.  Freeing a group also
    // empties it (group_free_clear), and freeing the menu bar deletes its
    // menus.  To show the window again: Init(), add the members to the
    // group again (build the menus again), hand them over with SetGroup
    // (SetMenu, SetExtraGroup) and Create().
    void Close();

    /* ---- the application's event entry ----
     * Each runs the loop of all application windows until something is
     * worth reporting and answers with one of the AW_ codes above.
     * NextEvent waits as long as it takes; TickEvent returns after at most
     * one tick (90 ms), AW_IDLE when nothing happened; UpdateEvent never
     * waits.
     * The loop takes a queued button press ahead of the older events
     * (only a queued pointer entry goes first), so that a press acts on
     * the state the pointer is in now.  Of the clicks queued while the
     * program was busy, away from the loop, only the last therefore
     * selects, and only once: every press is served before the first
     * release, which goes to the gadget that took the last press; the
     * other releases find no pressed gadget.  Two such clicks on one
     * gadget give one selection, which DoubleClick() reports as a double
     * click when they came within the double-click time and 3 pixels;
     * clicks on two gadgets are never one double click. */
    static int NextEvent();
    static int TickEvent();
    static int UpdateEvent();
    static int ID();                    // the identifier of the last AW_SELECTED
    static int DoubleClick();
    static void CloseAll();             // a close request to every open application window
    // The loop answers AW_WAKEUP once for each call, after the events
    // queued before it; a NextEvent that sleeps wakes for it.  Nothing when
    // no application window is open.  The one call of the library that
    // other threads may make, at any time, and signal handlers too: it
    // only counts the call and wakes the loop, whose thread does the rest.
    // Every other call belongs to the thread that runs the loop.
    static void WakeUp();

    // An event that no gadget took: AWH_NOTHING, AWH_CLOSEREQUEST or
    // AWH_WAKEUP (the loop turns them into AW_NOTHING, AW_CLOSEREQUEST and
    // AW_WAKEUP).
    int HandleEvent(XEvent *ev);
    int CloseMe();                      // -1 once a close request reached this window, else 0
    void Callback();
    void Callback(void (*fn)(appwindow *));
    // The member receives the window twice: as the callable and as the
    // window.
    void Callback(callable *obj, void (callable::*fn)(callable *, appwindow *));
    template <class T> void Callback(kt_same_t<T> *obj, void (T::*fn)(callable *, appwindow *))
    {
        Callback(kt_detail::asCallable(obj), kt_detail::asCallableMember(fn));
    }
    // The obsolete forms still work, and warn at run time as well.
    [[deprecated("obsolete: give an object and its member, or a function")]]
    void Callback(void *data, void (*fn)(appwindow *));
    [[deprecated("obsolete: give an object and its member, or a function")]]
    void Callback(void *data, ...);
    // A blocked window takes no input: its gadgets are busy (see
    // gadget::Block for the one pressed or hovered), and no key typed there
    // acts, not even a hook bound in its key table.  Nor does it reach a
    // gadget of another window, unless the window that blocked this one by
    // BlockExcept (as the modal dialogs do) has the keys: keys typed in the
    // windows it blocks are that window's.  Unblock gives the keys back to
    // the gadget that had them when the window still has the keyboard
    // focus.
    void Block(int n);
    void Unblock(int n);
    void BlockExcept(int n);
    void UnblockExcept(int n);

private:
    friend class pappwindow;
    pappwindow *appwindow_private;
};

// Busy-pointer delay in seconds: -1 not decided yet, 0 off, 2 on.  The
// busy pointer appears only with the program's X resource "timeoutpointer"
// set to True (compared without regard to case, for example
// "demo.timeoutpointer: true"); without it, or with any other value, it is
// off for the whole run.  The first event or tick after the program object
// exists decides.
extern KT_API int usealarm;

// Re-arms the busy pointer, which a helper thread shows on the application
// windows (not on one another client destroyed) when the loop has not run
// for `usealarm` seconds; the dispatcher calls it for every event and tick.  aw_alarmhandler shows the busy
// pointer at once; it is safe in a signal handler.
KT_API void aw_unalarm();
KT_API void aw_alarmhandler(int);

#endif
