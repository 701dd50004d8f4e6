/* The library's start-up registration: once a program has made its first
 * object, every record through which a lower layer reaches a higher one is
 * filled, though this program names no class above the core. */
#include <gtest/gtest.h>

#include <ketrel/object.h>
#include "core/KTprogram_internal.h"
#include "core/Xwindows_internal.h"
#include "core/key_internal.h"
#include "core/win_list_internal.h"
#include "gadget/contextmenu_internal.h"
#include "gadget/loop_internal.h"
#include "menu/gpopup_internal.h"
#include "menu/helpmenu_internal.h"

#include <functional>

namespace {

// Takes a record out with an empty one, puts it back, and answers whether
// every pointer the layer above fills was set.
template <class Hooks>
bool filled(Hooks (*set)(const Hooks &), const std::function<bool(const Hooks &)> &complete)
{
    Hooks hooks = set(Hooks{});
    set(hooks);
    return complete(hooks);
}

}  // namespace

TEST(LibraryStartUp, TheFirstObjectFillsEveryLayersHooks)
{
    Ketrel first("first");
    using namespace kt_internal;
    struct Case {
        const char *record;
        std::function<bool()> isFilled;
    };
    const Case cases[] = {
        {"KeyGadgetHooks", [] {
             return filled<KeyGadgetHooks>(setKeyGadgetHooks, [](const KeyGadgetHooks &h) {
                 return h.window && h.focused && h.activate && h.handleKey && h.markSelected &&
                        h.keyGadgetWindow && h.asObject;
             });
         }},
        {"WindowHooks", [] { return filled<WindowHooks>(setWindowHooks, [](const WindowHooks &h) { return h.hidden != nullptr; }); }},
        {"LogoHooks", [] { return filled<LogoHooks>(setLogoHooks, [](const LogoHooks &h) { return h.make != nullptr; }); }},
        {"AppwindowHooks", [] { return filled<AppwindowHooks>(setAppwindowHooks, [](const AppwindowHooks &h) { return h.find != nullptr; }); }},
        {"AlertHooks", [] { return filled<AlertHooks>(setAlertHooks, [](const AlertHooks &h) { return h.alert != nullptr; }); }},
        {"LoopHooks", [] {
             return filled<LoopHooks>(setLoopHooks, [](const LoopHooks &h) { return h.dispatchStart && h.idle; });
         }},
        {"ContextMenuHooks", [] {
             return filled<ContextMenuHooks>(setContextMenuHooks, [](const ContextMenuHooks &h) { return h.make != nullptr; });
         }},
        {"CloseButtonHooks", [] {
             return filled<CloseButtonHooks>(setCloseButtonHooks, [](const CloseButtonHooks &h) { return h.make && h.unmake; });
         }},
        {"HelpMenuHooks", [] {
             return filled<HelpMenuHooks>(setHelpMenuHooks, [](const HelpMenuHooks &h) {
                 return h.setupDialog && h.aboutLibrary && h.aboutProgram;
             });
         }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.isFilled()) << c.record;
}
