/* The hooks through which the layer below reaches the gadgets, all filled
 * in one place at the library's start-up (registerLibraryHooks): the key
 * tables' calls into gadgets and the focus record, the top-level windows'
 * news of a window that is hidden, and the program object's logo. */
#include <ketrel/gadget.h>

#include "core/KTprogram_internal.h"
#include "core/Xwindows_internal.h"
#include "core/key_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/gadget_p.h"
#include "gadget/gfx_xpm_p.h"
#include "gadget/hooks_internal.h"
#include "gadget/loop_internal.h"
#include "gadget/select_event_internal.h"

// The key tables and the top-level windows sit below the gadgets; they act
// on gadgets and on the focus record through these.  The program object's
// logo is a picture (gfx_xpm.cpp).
void kt_internal::registerGadgetHooks()
{
    KeyGadgetHooks keys;
    keys.window = [](gadget *g) { return g->win; };
    keys.focused = [] { return keyactive; };
    keys.activate = [](gadget *g) { g->ActivateKey(); };
    keys.handleKey = [](gadget *g, XEvent *ev, unsigned long keysym, char *text) {
        return pgadget::of(g)->GKHandler(ev, keysym, text, 0);
    };
    keys.markSelected = setSelectEventGadget;
    keys.keyGadgetWindow = [] { return topLevelOf(dummyGadget()); };
    keys.asObject = [](gadget *g) { return static_cast<callable *>(g); };
    keys.takesNoKeys = takesNoKeys;
    setKeyGadgetHooks(keys);

    WindowHooks windows;
    windows.hidden = [](Window w) {
        if (focuswindow && focuswindow == w)
            focuswindow = 0;
        kt_internal::windowHidden(w);
    };
    setWindowHooks(windows);

    LogoHooks logo;
    logo.make = makeLibraryLogo;
    setLogoHooks(logo);
}
