/* What the top-level windows offer other units of the library beyond their
 * public class. */
#ifndef KETREL_CORE_XWINDOWS_P_H
#define KETREL_CORE_XWINDOWS_P_H

class gadget;
class keyclass;

namespace kt_internal {

// Clears every window's record of `g` as its key-active gadget; the gadget
// layer calls it when a gadget is destroyed.
void forgetKeyactive(gadget *g);

// A window whose key table is `k` no longer has one; the table is being
// deleted.
void forgetKeyTable(keyclass *k);

}  // namespace kt_internal

#endif
