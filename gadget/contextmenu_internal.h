/* The pop-up menus as the gadgets see them. */
#ifndef KETREL_GADGET_CONTEXTMENU_INTERNAL_H
#define KETREL_GADGET_CONTEXTMENU_INTERNAL_H

#include <X11/Xlib.h>

class gadget;

namespace kt_internal {

// A pop-up menu as the gadgets see it: the context menu a gadget is given
// and the one the splitter makes for itself.  The menus live in the layer
// above, whose private part of a pop-up menu implements this; a gadget is
// given its menu there (gadget::ContextPopup, context_popup.cpp), and a
// gadget that makes its own asks the hook below, so the gadgets never need
// the menu type.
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

// Makes `menu` g's context pop-up menu (null: none).  The menu's gadget
// keeps the gadgets it was given to, which forget it when it is destroyed
// first.
void setContextMenu(gadget *g, ContextMenu *menu);

// How a gadget makes a menu of its own.  The menu layer fills it at
// start-up (registerMenuHooks, appwindow.cpp, with makeContextMenu of
// splitter_menu.cpp); while it is unset there is no menu to make.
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
