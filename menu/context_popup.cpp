/* A gadget's context pop-up menu: gadget::ContextPopup gives a gadget its
 * menu, which it keeps as the menu's private part, and the part of the
 * gadget layer's ContextMenu through which that layer makes, frees and
 * opens the menu with the gadget (button 3, gadget_events.cpp), also for a
 * menu a gadget makes for itself (splitter_menu.cpp).  Defined here, where
 * the menu type is known, so that the gadgets never need it. */
#include "menu/popup_p.h"

#include "gadget/contextmenu_internal.h"

// A gadget keeps its context menu as the menu's private part, which the
// dispatcher reaches through the gadget layer's ContextMenu.
void gadget::ContextPopup(popup *p)
{
    kt_internal::setContextMenu(this, p ? ppopup::of(p) : nullptr);
    if (p)
        p->ParentClass(this);
}

void gadget::ContextPopup(popup &p) { ContextPopup(&p); }

int ppopup::createMenu(Window parentwin)
{
    if (!owner->parentwin)
        owner->parentwin = parentwin;
    return owner->Create();
}

void ppopup::freeMenu() { owner->Free(); }

bool ppopup::menuOpen() { return owner->PopupOpen() != 0; }

void ppopup::openMenu(int xroot, int yroot) { owner->Open(xroot, yroot, 0); }
