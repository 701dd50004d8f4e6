/* The menu a gadget makes for itself, the splitter's settings menu: made
 * through the hook the menu layer fills (registerMenuHooks, appwindow.cpp),
 * filled with a headline and commands, and read for the item chosen, all
 * through the gadget layer's ContextMenu.  Made, freed and opened as a
 * context menu is (context_popup.cpp). */
#include "menu/popup_p.h"

#include "gadget/contextmenu_internal.h"

#include <new>

void ppopup::addHeadline(const char *text) { owner->AddHeadline(text); }

void ppopup::addCommand(const char *text, int id) { owner->Add(text, nullptr, id); }

int ppopup::chosenItem() { return owner->PID(); }

// The menus that gadgets make for themselves (the splitter's settings
// menu).
kt_internal::ContextMenu *kt_internal::makeContextMenu(gadget *owner)
{
    popup *menu = new (std::nothrow) popup;
    if (!menu)
        return nullptr;
    menu->Name("popup");
    menu->ParentClass(owner);
    return ppopup::of(menu);
}
