/* What the pop-up window tests observe beyond the X server: the outlines
 * of the zoom animation, which are XOR-drawn and gone again at once. */
#ifndef KETREL_MENU_GPOPUP_P_H
#define KETREL_MENU_GPOPUP_P_H

namespace kt_internal {

// Called with every zoom outline as it is drawn (the erasing pass too);
// null: no observer.
void setZoomObserver(void (*observer)(int x, int y, int w, int h));

}  // namespace kt_internal

#endif
