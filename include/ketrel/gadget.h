/* gadget: the base of every control and layout container.  One child X
 * window with its GC, layout limits and a weight for the groups, a font
 * chosen by number from the end-user configuration, an identifier and a
 * selection callback, mode bits deciding which input it receives, and the
 * lock and busy states.  Events reach the virtual handlers through the
 * dispatcher (HandleEvent) and the loop (NextEvent and its variants). */
#ifndef KETREL_GADGET_H
#define KETREL_GADGET_H

#include "kt_export.h"

#include <X11/Xlib.h>

#include <cstdint>

#include "Xcolors.h"

class pgadget;
class popup;
class message;

/* ---- the gadget protocol by name ----
 * The values are part of the interface: applications may pass the numbers,
 * so they never change. */

// Mode bits, given to Mode() and read back with gg_mode(): which input the
// dispatcher hands to the gadget.
constexpr unsigned GM_BUTTON1 = 0x01;           // presses of logical mouse button 1 are accepted
constexpr unsigned GM_BUTTON2 = 0x02;           // ... button 2
constexpr unsigned GM_BUTTON3 = 0x04;           // ... button 3
constexpr unsigned GM_BUTTON4 = 0x08;           // ... button 4
constexpr unsigned GM_BUTTON5 = 0x10;           // ... button 5
constexpr unsigned GM_MOTION = 0x20;            // GMouseMove while pressed (ButtonMotionMask)
constexpr unsigned GM_HOVER = 0x40;             // activated (GT_CROSSING) when the pointer enters
constexpr unsigned GM_FOCUS = 0x80;             // can take the keyboard focus
constexpr unsigned GM_ALLMOTION = 0x100;        // with GM_MOTION: also while no button is pressed;
                                                // needs SetEvents(PointerMotionMask), Mode does not add it
constexpr unsigned GM_LASTMOTION = 0x200;       // queued motion is dropped, only the newest is delivered
constexpr unsigned GM_SELECTION = 0x1000000;    // owns and receives the PRIMARY selection
constexpr unsigned GM_OTHEREVENTS = 0x2000000;  // every other event of the window is offered (GT_OTHER)
constexpr unsigned GM_OWNERGRAB = 0x4000000;    // the window also selects OwnerGrabButtonMask
constexpr unsigned GM_TICKFOCUSED = 0x8000000;  // ticked while it has the keyboard focus
constexpr unsigned GM_TICKALWAYS = 0x10000000;  // ticked always
constexpr unsigned GM_TICKPRESSED = 0x20000000; // ticked while pressed
constexpr unsigned GM_COMPRESSEXPOSE = 0x40000000; // a series of Expose events draws once, at its end
constexpr unsigned GM_LOCKENDSHOVER = 0x80000000;  // Lock and Block end a hover at once (GT_CANCEL)
                                                   // instead of waiting until it ends; Lock always
                                                   // does for a gadget that forwards its events

// Type codes: the `type` argument of the handlers, telling what happened.
constexpr int GT_MOUSE = 1;     // GActivate: a press; GSelected: the release (`inside` says where);
                                // GActionPress/GActionRelease: a mouse button went down or up
constexpr int GT_CROSSING = 2;  // GActivate/GSelected: the pointer entered/left a GM_HOVER gadget;
                                // GActionPress/GActionRelease: a hover begins or ends, or the
                                // pointer leaves or re-enters a pressed gadget
constexpr int GT_KEY = 4;       // GActivate/GSelected: a key press for the focused gadget
constexpr int GT_FOCUS = 4;     // GActionPress/GActionRelease: the keyboard focus was gained or
                                // lost (no event, coordinates 0)
constexpr int GT_TICK = 8;      // GActivate/GSelected: a tick (GSelected with `inside` 1)
constexpr int GT_OTHER = 16;    // GActivate/GSelected: any other event (GM_OTHEREVENTS)
constexpr int GT_CANCEL = GT_MOUSE | GT_CROSSING | GT_FOCUS;
                                // GActionRelease: Lock or Block ended a hover at once; it has
                                // every bit above, so a test of any of them sees the end

// Result bits of GActivate, GSelected, GMouseMove and GClipHandler.
constexpr int GR_NOTIFY = 1;    // the gadget's value link (MessageHandler) passes the value on
constexpr int GR_ACCEPTED = 2;  // GActivate: the gadget takes the press, hover, key, tick or event
constexpr int GR_SELECTED = 2;  // the others: the gadget is selected; its callback runs and the
                                // loop returns its identifier

// Kinds of GClipHandler calls.
constexpr int CLIP_LOST = 1;    // the gadget's window lost PRIMARY (no data, length 0)
constexpr int CLIP_TEXT = 2;    // a chunk of the text that ClipRequest asked for

// Key-handler kinds, given to SetKeyHandler before Create: what a shortcut
// bound with ApplyKey or ApplyXKey does with the gadget.
constexpr int KH_NONE = 0;          // binds nothing (groups)
constexpr int KH_ACTIVATE = 1;      // gives the gadget the keyboard focus (the default)
constexpr int KH_SELECT = 2;        // selects it as Return on it would (buttons, toggles, choosers)
constexpr int KH_KEY = 3;           // gives it the focus and the key press itself
constexpr int KH_HOOK = 4;          // passes the key to its GKeyHandler
constexpr int KH_HOOKSELECT = 5;    // the same; a non-zero answer selects the gadget

// Results of DefaultKeyHandler.
constexpr int DK_NOKEY = -2;        // the event is no key press
constexpr int DK_USED = -1;         // a hook took the key, or the focus is (still) on this gadget
constexpr int DK_UNUSED = 0;        // nothing took the key
constexpr int DK_RETURN = 1;        // Return or keypad Enter that no binding took
constexpr int DK_FOCUSMOVED = 2;    // the key moved the focus away (Tab, a shortcut)

// Results of HandleEvent beside a selected gadget's identifier (> 0).  The
// two meanings of 0 are one value: either way the event is left to the
// caller, and appwindow's loop hands it to the application windows.
constexpr int HE_CONSUMED = -1; // the event was used up and nothing was selected
constexpr int HE_NOTTAKEN = 0;  // no gadget took the event: no gadget's window, kept back by the
                                // modal restriction or the input method, a busy gadget's, one its
                                // gadget's mode does not ask for, or a GT_OTHER offer not accepted
constexpr int HE_HANDLED = 0;   // a gadget handled the event without a selection (the keyboard
                                // focus, a size, the selection, a key or a motion it took)
// The loop (NextEvent, UpdateEvent, TickEvent) answers a selected gadget's
// identifier, 0 for an event it left in the caller's buffer (the two above),
// or this: nothing to report.
constexpr int HE_IDLE = -1;

// Font numbers of Font(int): the fonts of the end-user configuration, which
// the label markup also switches to ("{FONT_BIG}").
constexpr int FONT_DEFAULT = 0;     // the library's fallback font, which no setting names
constexpr int FONT_GADGET = 1;      // controls (every gadget starts with it)
constexpr int FONT_GROUP = 2;       // groups, their titles and labels
constexpr int FONT_FIXED = 3;       // of fixed width: text boxes, file names
constexpr int FONT_SMALL = 4;
constexpr int FONT_BIG = 5;
constexpr int FONT_MENU = 6;        // menu bars and pop-up menus
constexpr int FONT_HELP = 7;        // help bubbles

// Shapes of MCursor beside X's cursor-font shapes (XC_ names).
constexpr int MC_NONE = -1;         // no cursor of its own: the window's parent's shows

// Bits of gadget::drawflags.
constexpr unsigned DF_NOKEYBORDER = 0x01;   // Ddraw leaves out the keyboard-focus border

// Activity bits of gadget::active (gg_active()), kept by the dispatcher.
constexpr unsigned GA_PRESSED = 0x01;       // a mouse button went down on it and was accepted
constexpr unsigned GA_HOVER = 0x02;         // activated because the pointer entered (GM_HOVER)
constexpr unsigned GA_FOCUS = 0x04;         // has the keyboard focus
constexpr unsigned GA_TICK = 0x08;          // a tick activation was accepted (within one tick)
constexpr unsigned GA_DOUBLECLICK = 0x20;   // the current press is a double click, until the
                                            // selection is reported

class KT_API gadget : public Xcolors {
public:
    gadget();
    gadget(gadget &);
    virtual ~gadget();

    /* ---- the virtual protocol ---- */
    virtual char *Class();
    virtual void GExpose(XEvent *ev);
    virtual void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type);
    virtual void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type);
    virtual int GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button);
    virtual int GActivate(XEvent *ev, int type);
    virtual int GSelected(XEvent *ev, int type, int inside);
    virtual void GSetLimits();
    virtual int GClipHandler(int kind, char *data, int len);
    virtual int GKeyHandler(XEvent *ev, KeySym key, char *text);
    virtual void Dimensions(Window parent, int x, int y, int w, int h);
    // Makes the gadget's window (and a compound control's windows inside
    // it) in the parent window and rectangle that Dimensions gave.  A
    // gadget that has its window keeps it: Create then changes nothing and
    // answers as on success (a group its window); Free it first to make it
    // anew.  A Create of your own returns at once so as well.
    virtual int Create();
    virtual void Free();
    virtual void Resize(int w, int h);
    virtual void Move(int x, int y);
    virtual void ResizeD(int dw, int dh);
    virtual void MoveD(int dx, int dy);
    // Lock and Block take effect when a press or a hover of the gadget
    // ends, but end the hover at once with GM_LOCKENDSHOVER and for a
    // member of a compound control (SendEventTo); then the keys leave the
    // gadget, and the member that holds them for it as well.  Unblock gives
    // them back to the gadget that had them when its top-level window has
    // the keyboard focus and no other gadget there took them meanwhile.
    virtual void Lock();
    virtual void Unlock();
    virtual void Block(int);
    virtual void Unblock(int);

    /* ---- geometry, fonts ---- */
    // The gadget's part of the room its group shares out: the members get
    // room in proportion to their weights, within their limits (in a
    // column a plain button takes its whole share, an fbutton only the
    // height its label needs).  Stores a tenth of `w` clamped to 1..300; the
    // default, 10, is what Weight(100) stores, and gg_weight() reads the
    // stored value times 10.  The X resource "weight", read by Create,
    // replaces it as written, without the tenth (at least 1).
    void Weight(int w);
    int Font(int n);
    XFontStruct *Font(const char *name);
    XFontStruct *gg_font();
    void gg_font(XFontStruct *f);
    void CopyFont(gadget *g);
    void CopyFont(gadget &g);

    /* ---- identifier and callback ---- */
    // The identifier that reports the gadget's selection; 0 at first.  The
    // callback runs on every selection, but only an identifier greater
    // than 0 reaches the program.  NextEvent, UpdateEvent and TickEvent
    // (and appwindow's) take the selection of a gadget whose identifier is
    // 0 for an event that no gadget took (0, the event left in `ev`), and
    // that of a negative one for an event used up (UpdateEvent then
    // answers HE_IDLE, NextEvent waits on).  HandleEvent returns the
    // identifier as it is, so 0 and -1 read as HE_HANDLED and HE_CONSUMED.
    int ID();
    void ID(int id);
    void Callback(void (*fn)(gadget *, int));
    void Callback(callable *obj, void (callable::*m)(gadget *, int));
    template <class T> void Callback(kt_same_t<T> *obj, void (T::*m)(gadget *, int))
    {
        Callback(kt_detail::asCallable(obj), kt_detail::asCallableMember(m));
    }
    // The obsolete forms still work, and warn at run time as well.
    [[deprecated("obsolete: give an object and its member, or a function")]]
    void Callback(void *data, ...);
    [[deprecated("obsolete: give an object and its member, or a function")]]
    void Callback(void *data, void (*fn)(gadget *, int));
    [[deprecated("obsolete: set the callback with Callback")]]
    void ID(void (*fn)(gadget *, int));
    [[deprecated("obsolete: set the callback with Callback")]]
    void ID(void *data, void (*fn)(gadget *, int));
    [[deprecated("obsolete: set the callback with Callback")]]
    void ID(void (*fn)(gadget *, int), int id);
    [[deprecated("obsolete: set the callback with Callback")]]
    void ID(void *data, void (*fn)(gadget *, int), int id);
    void CallCallback();

    /* ---- modes, looks and links ---- */
    void Mode(unsigned m);
    void Mode(int m);
    void SetEvents(unsigned bits);
    unsigned gg_mode();
    void MCursor(int shape);
    void Background(unsigned long pixel);
    unsigned long Background();
    void SetKeyHandler(int kind);
    int GetKeyHandler();
    void HelpText(const char *text);
    // The menu that mouse button 3 opens over the gadget and the gadgets
    // inside it that take no button 3 (null: none); the gadget becomes its
    // parent object.  Free forgets it: give it again before the next
    // Create.  Gadgets may share one, and it may be destroyed before them:
    // they are then left without a menu.
    void ContextPopup(popup *p);
    void ContextPopup(popup &p);
    void MessageHandler(message *m);
    void SendEventTo(gadget *owner);

    /* ---- keyboard focus and shortcuts ---- */
    // Gives the gadget the keyboard focus; nothing for a gadget that takes
    // no focus (GM_FOCUS), is locked or busy, lies outside the window a
    // modal pop-up window keeps the input to, or has no window or one that
    // is going (being closed, or destroyed by another client).
    void ActivateKey();
    void DeactivateKey();
    int DefaultKeyHandler(XEvent *ev);
    void ApplyKey(char c, int qualifiers);
    void ApplyXKey(int keysym, int qualifiers);
    KeySym LookupKeysym(XEvent *ev);
    int LookupString(XEvent *ev, char *buf, int len, KeySym &keysym, int &status);

    /* ---- PRIMARY selection: both do nothing, and say nothing, unless the
     * gadget's mode has GM_SELECTION (Mode) and its window exists; input
     * and textbox set that bit themselves. ---- */
    // Makes the gadget the owner of PRIMARY with a copy of the `len` bytes
    // of `text`; a null `text` gives PRIMARY up.  Other clients may ask
    // for TARGETS, STRING (the bytes as they are) and UTF8_STRING (the
    // Latin-1 text in UTF-8); a text larger than the server's plain
    // request size reaches them in pieces while the loop goes on, each
    // piece taken within 10 seconds of the last or the rest is not sent.
    // At most 32 requestors are sent pieces at once: one more makes the
    // one that asked first go without the rest of its text.
    void ClipTo(const char *text, int len);
    // Asks the owner of PRIMARY for its text, which arrives in chunks of
    // 32768 bytes through GClipHandler while the loop goes on with other
    // events; text the owner sends as UTF-8 arrives in Latin-1, without
    // the characters Latin-1 lacks or bytes that are no UTF-8, so its
    // chunks may be shorter.  One answer is read up to 16 MB (16777216
    // bytes of the owner's) and for at most 10 seconds of waiting for the
    // server; an owner that sends its answer in pieces may take 10
    // seconds for each, and 60 seconds in all from the arrival of its
    // answer (what the gadget's GClipHandler takes over the chunks not
    // counted).  An owner that offers more, keeps adding to its answer,
    // falls silent or takes longer in all is cut there, with a line on
    // standard error, and the last chunk delivered is the end of the text.
    void ClipRequest();

    /* ---- pointer grabs and the modal restriction ---- */
    int GrabPointer(int owner_events, unsigned event_mask, int pointer_mode, int keyboard_mode,
                    Window confine_to, Cursor cursor);
    void UngrabPointer();
    void IgnoreExcept(Window w);
    static void IgnoreNothing();

    /* ---- the event loop ---- */
    static int HandleEvent(XEvent *ev);
    // Whether the selection just reported came from a double click: two
    // presses in one window within the double-click time and 3 pixels.
    static int DoubleClick();
    static gadget *LastSelected();
    static int NextEvent(XEvent *ev);
    static int UpdateEvent(XEvent *ev);
    static int TickEvent(XEvent *ev);
    static void AddReadFD(int fd, callable *obj, void (callable::*m)(int));
    static void AddWriteFD(int fd, callable *obj, void (callable::*m)(int));
    static void AddExceptFD(int fd, callable *obj, void (callable::*m)(int));
    template <class T> static void AddReadFD(int fd, kt_same_t<T> *obj, void (T::*m)(int))
    {
        AddReadFD(fd, kt_detail::asCallable(obj), kt_detail::asCallableMember(m));
    }
    template <class T> static void AddWriteFD(int fd, kt_same_t<T> *obj, void (T::*m)(int))
    {
        AddWriteFD(fd, kt_detail::asCallable(obj), kt_detail::asCallableMember(m));
    }
    template <class T> static void AddExceptFD(int fd, kt_same_t<T> *obj, void (T::*m)(int))
    {
        AddExceptFD(fd, kt_detail::asCallable(obj), kt_detail::asCallableMember(m));
    }
    [[deprecated("obsolete: give an object and its member")]]
    static void AddReadFD(int fd, void *data, ...);
    [[deprecated("obsolete: give an object and its member")]]
    static void AddWriteFD(int fd, void *data, ...);
    [[deprecated("obsolete: give an object and its member")]]
    static void AddExceptFD(int fd, void *data, ...);
    static void RemoveFD(int fd);

    /* ---- read accessors ---- */
    int gg_minwidth() { return minwidth; }
    int gg_maxwidth() { return maxwidth; }
    int gg_minheight() { return minheight; }
    int gg_maxheight() { return maxheight; }
    int gg_before_x() { return before_x; }
    int gg_minxaspect() { return minxaspect; }
    int gg_minyaspect() { return minyaspect; }
    int gg_maxxaspect() { return maxxaspect; }
    int gg_maxyaspect() { return maxyaspect; }
    int gg_width() { return width; }
    int gg_height() { return height; }
    Window gg_win() { return win; }
    GC gg_gc() { return gc; }
    int gg_weight() { return weight * 10; }
    unsigned gg_active() { return active; }
    int gg_locked() { return locked; }

    /* ---- public fields: the layout groups read and write them ---- */
    int limits_valid = 0;
    int minwidth = 1;
    int minheight = 1;
    int maxwidth = 0xffffff;        // 0xffffff: unlimited
    int maxheight = 0xffffff;
    int before_x = 0;               // label column in front of the gadget
    int minxaspect = 0, minyaspect = 0, maxxaspect = 0, maxyaspect = 0;
    unsigned long whitepixel = ~0UL;
    unsigned long blackpixel = ~0UL;
    int weight = 10;                // as stored: a tenth of what Weight() was given
    int x = 0, y = 0;
    int width = 1, height = 1;
    Window win = 0;
    Window parentwin = 0;
    GC gc = nullptr;
    int locked = 0;
    gadget *pathchild = nullptr;    // the member an event came through
    int inside = 0;
    unsigned active = 0;            // activity bits GA_*
    unsigned drawflags = 0;         // DF_* bits
    intptr_t userdata = 0;          // free for the gadget's owner

private:
    friend class pgadget;
    pgadget *gadget_private;
};

// The gadget with the keyboard focus, or null.
extern KT_API gadget *keyactive;
// The top-level window that has the X keyboard focus, or 0.
extern KT_API Window focuswindow;
// Input is restricted to this window and its descendants; 0: no restriction.
extern KT_API Window onlywindow;
// When set, the next button press is swallowed and clears it.
extern KT_API int helpmode;

#endif
