/* The splitter's seams: the settings menu that the menu layer supplies, and
 * the clamping of the members' sizes as a plain function, so that its
 * arithmetic is checked without a display. */
#ifndef KETREL_GADGET_RUBBERGROUP_P_H
#define KETREL_GADGET_RUBBERGROUP_P_H

#include <vector>

class gadget;

namespace kt_internal {

// What the splitter needs of its settings menu.  The menus live in a layer
// above the splitter, which fills these in at start-up (registerMenuHooks,
// appwindow.cpp, with splitterMenuHooks of popup.cpp); the
// splitter knows its menu only as a gadget (it deletes it as one).  While
// they are unset a splitter has no menu and button 3 does nothing.
struct SplitterMenuHooks {
    // A new closed menu named "popup" whose parent object is `owner`.
    gadget *(*make)(gadget *owner) = nullptr;
    // Appends a headline and one command item with identifier `id`.
    void (*build)(gadget *menu, const char *headline, const char *item, int id) = nullptr;
    void (*open)(gadget *menu, int xroot, int yroot) = nullptr;
    bool (*isOpen)(gadget *menu) = nullptr;
    // The identifier of the item chosen last.
    int (*chosen)(gadget *menu) = nullptr;
};
SplitterMenuHooks setSplitterMenuHooks(const SplitterMenuHooks &hooks);

// One member along the splitter's main axis.
struct SplitSpan {
    int size;
    int minimum;
    int maximum;
    unsigned char clamp;    // 0x01 raised to the minimum, 0x02 lowered to the maximum
};

// Brings the sizes within their limits, handing what one member lost or
// gained to the others, in at most 100 passes; returns the passes run.
// When no member is left to take a correction the passes end early and
// the space stays empty (or overfull).
int splitterClampPasses(std::vector<SplitSpan> &spans);

}  // namespace kt_internal

#endif
