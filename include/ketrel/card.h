/* card: several pages in one place under a row of tabs.  Clicking a tab,
 * or moving the focus mark along the tabs with Left and Right and pressing
 * Return, shows that tab's page.  The pages are groups joined into one
 * shadow ring, so they share limits and size and one is mapped at a time. */
#ifndef KETREL_CARD_H
#define KETREL_CARD_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class group;
class pcard;

class KT_API card : public gadget, public Ddraw {
public:
    card();
    ~card() override;

    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    void Free() override;
    void Resize(int w, int h) override;
    void Lock() override;
    void Unlock() override;
    void Block(int) override;
    void Unblock(int) override;

    // Appends a tab; the label is copied.  The page stays the
    // application's and must outlive the card's windows.
    void Add(const char *label, group *page);
    void Add(const char *label, group &page);
    // Pages count from 0, in the order they were added.  Selects page n,
    // clamped to the pages that exist; Selected() gives the shown page.
    void Selected(int n);
    int Selected();

private:
    friend class pcard;
    pcard *card_private;
};

#endif
