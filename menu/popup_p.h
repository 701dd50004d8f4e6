/* Private part of popup, shared by its units: popup_items.cpp (the item
 * list, lookups by identifier, shortcut strings and their key bindings),
 * popup.cpp (layout, drawing and the interaction while the menu is open),
 * and the menu as the gadget layer's ContextMenu: context_popup.cpp (a
 * gadget's context menu) and splitter_menu.cpp (a menu a gadget makes for
 * itself). */
#ifndef KETREL_MENU_POPUP_P_H
#define KETREL_MENU_POPUP_P_H

#include <ketrel/Xwindows.h>
#include <ketrel/dlist.h>
#include <ketrel/gadget.h>
#include <ketrel/gfx_object.h>
#include <ketrel/popup.h>
#include "core/anyhook_internal.h"
#include "gadget/contextmenu_internal.h"

#include <cstdint>
#include <memory>
#include <string>

class keyclass;
class ppopup;

// One line of a menu: a node of the menu's item list, or of its sub-menu
// head's list of sub-items.
struct zeilen : node {
    enum : unsigned char {
        COMMAND = 0x01, TOGGLE = 0x02, RADIO = 0x04, SUBHEAD = 0x08,
        LOCKED = 0x10, SHORTCUT = 0x20, SEPARATOR = 0x40, CHECKED = 0x80
    };
    enum : unsigned char { HEADLINE = 0x01, INSUB = 0x02 };

    zeilen();
    ~zeilen();
    zeilen(const zeilen &) = delete;
    zeilen &operator=(const zeilen &) = delete;

    ppopup *menu = nullptr;             // the menu the item belongs to
    unsigned char kind = 0;
    unsigned char placement = 0;
    gfx_text text;
    gfx_text scut;                      // the shown form of the shortcut
    gfx_object *graphic = nullptr;      // shared, never owned
    char shortcut[30] = {};             // at most 29 characters
    int id = 0;
    int y = 0, lineheight = 0, width = 0, contentheight = 0;
    dlist sub;                          // sub-items of a sub-menu head
    zeilen *head = nullptr;             // the head of an item in a sub-menu
    bool shown = false;                 // shortcut text set and key bound at Create

    bool isHead() const { return kind & SUBHEAD; }
    bool isSeparator() const { return kind & SEPARATOR; }
    bool isHeadline() const { return placement & HEADLINE; }
    bool isChecked() const { return kind & CHECKED; }
    // Neither the item nor the head of its sub-menu is locked.
    bool selectable() const { return !(kind & LOCKED) && !(head && (head->kind & LOCKED)); }
};

// The pop-up menu's private part is also what a gadget holds of the menu
// it is given as its context pop-up menu, or makes for itself.
class ppopup final : public kt_internal::ContextMenu {
public:
    explicit ppopup(popup *o);
    ~ppopup();

    gadget *menuGadget() override { return owner; }
    void addHeadline(const char *text) override;
    void addCommand(const char *text, int id) override;
    int createMenu(Window parentwin) override;
    void freeMenu() override;
    bool menuOpen() override;
    void openMenu(int xroot, int yroot) override;
    int chosenItem() override;

    enum : unsigned char {
        OPEN = 0x01, SUBOPEN = 0x02, CLIPPED = 0x08, SUBCLIPPED = 0x10, SCROLLDOWN = 0x20, SCROLLUP = 0x40
    };
    static constexpr unsigned kClosedMode =
        GM_COMPRESSEXPOSE | GM_LASTMOTION | GM_ALLMOTION | GM_MOTION | GM_BUTTON3 | GM_BUTTON1;
    // The open mode adds the ticks, and the keyboard focus with its ticks:
    // while open the menu takes the keys (see takeFocus).
    static constexpr unsigned kOpenMode = kClosedMode | GM_TICKPRESSED | GM_TICKALWAYS | GM_FOCUS | GM_TICKFOCUSED;

    static ppopup *of(popup *p) { return p->popup_private; }

    popup *owner;
    Xwindows mainwindow;
    Xwindows subwindow;
    gadget subgadget;
    int openx = -1, openy = -1;         // root position of the pointer at opening
    dlist items;
    int x = 0, y = 0;
    int width = 1, visheight = 1;
    int subx = 0, suby = 0, subwidth = 1, subvisheight = 1;
    keyclass *keys = nullptr;
    using functionHook = kt_internal::anyHook<int(popup *, intptr_t)>;
    using memberHook = kt_internal::anyHook<int(callable *, popup *, intptr_t)>;
    intptr_t hookdata = 0;
    functionHook hookfunction;
    memberHook hookmethod;
    int selected = 0, prevselected = 0;
    int subselected = 0, prevsubselected = 0;
    int scroll = 0, subscroll = 0;
    zeilen *filling = nullptr;
    zeilen *found = nullptr;
    unsigned char flags = 0;
    gadget *focusbefore = nullptr;      // had the keyboard focus when the menu opened

    bool isOpen() const { return flags & OPEN; }
    bool subOpen() const { return flags & SUBOPEN; }

    /* items (popup_items.cpp) */
    zeilen *newItem(const char *text, const char *shortcut);
    zeilen *find(int id);
    void bindShortcuts(dlist &list);
    void unbindShortcuts(dlist &list);
    void deleteItems(dlist &list);
    // A choice of z: a toggle flips, a radio item checks itself and
    // unchecks its run.  False when z is a radio item already checked.
    static bool applyChoice(zeilen *z);
    // The key hook of one form (the other is cleared) and its data.
    void setKeyHook(functionHook f, memberHook m, intptr_t data);
    int hookResult();
    static int itemHook(XEvent *ev, unsigned long keysym, char *text, intptr_t item);

    /* layout and drawing (popup.cpp) */
    int layout(dlist &list, int &listwidth);
    gfx_object *graphicOf(zeilen *z);
    void drawLine(gadget *g, zeilen *z, bool highlighted);
    void drawList(gadget *g, dlist &list, int highlighted);
    void paintChanges();
    void repaint();

    /* interaction (popup.cpp) */
    int hitTest(int xroot, int yroot);
    void updateSub();
    void openSub(zeilen *head);
    void closeSub();
    void step(bool insub, bool down);
    void scrollTo(bool insub, zeilen *z, bool down);
    void autoScroll(bool insub, bool down);
    void takeFocus();
    void giveFocusBack();
    void closeWindows();
    zeilen *selectedItem();
    zeilen *selectedSubItem();
};

namespace kt_internal {

// What a shortcut string shows and binds.  keysym 0: the string matches no
// rule, is shown as typed and binds nothing.
struct shortcutKey {
    std::string shown;
    unsigned long keysym = 0;
    unsigned qualifier = 0;     // Shift 1, Control 2, Alt 4
};

shortcutKey parseShortcut(const char *s);

// Places a list of `height` pixels whose top is at `top` on a screen of
// `screenheight`: when it would end below the screen it is cut off 10
// pixels above the bottom (true, `visible` its shown height), or moved up
// when less than `oneline` would show.
bool fitVertically(int screenheight, int &top, int height, int oneline, int &visible);

// The item at `pos` (from 1) of a list, or null.
zeilen *itemAt(dlist &list, int pos);

// The shared item graphics: the check mark of toggles, the knob of radio
// items and the arrow of sub-menu heads; built on first use.
gfx_object *popcheck();
gfx_object *popknob();
gfx_object *poparrow();

// A menu that a gadget below makes for itself, as registerMenuHooks hands
// it to the gadget layer.
ContextMenu *makeContextMenu(gadget *owner);

}  // namespace kt_internal

#endif
