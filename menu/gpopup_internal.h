/* What the pop-up window takes from the layer above, its title bar's close
 * button, and what its tests observe beyond the X server: the outlines of
 * the zoom animation, which are XOR-drawn and gone again at once. */
#ifndef KETREL_MENU_GPOPUP_INTERNAL_H
#define KETREL_MENU_GPOPUP_INTERNAL_H

class gadget;

namespace kt_internal {

// The close button of the title bar is a push button, which the controls
// layer above supplies: it fills these in at start-up
// (registerControlsHooks, button.cpp).  `make` gives a new button showing
// `label` that is not an object made with new (like a member, it is
// detached, never deleted, when objects are deleted by name); `unmake`
// destroys it.  Unset, pop-up windows have no close button.
struct CloseButtonHooks {
    gadget *(*make)(const char *label) = nullptr;
    void (*unmake)(gadget *button) = nullptr;
};
CloseButtonHooks setCloseButtonHooks(const CloseButtonHooks &hooks);

// Called with every zoom outline as it is drawn (the erasing pass too);
// null: no observer.
void setZoomObserver(void (*observer)(int x, int y, int w, int h));

}  // namespace kt_internal

#endif
