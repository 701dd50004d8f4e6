/* listgroup: several pages in one place, chosen from a one-column list of
 * their titles at the left.  Clicking a title, or moving along the list
 * with the keys, shows that title's page.  The pages are groups joined into
 * one shadow ring, so they share limits and size and one is mapped at a
 * time. */
#ifndef KETREL_LISTGROUP_H
#define KETREL_LISTGROUP_H

#include "kt_export.h"

#include "gadget.h"

class group;
class plistgroup;

class KT_API listgroup : public gadget {
public:
    listgroup();
    ~listgroup() override;

    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    // Also forgets the pages: they are added again before the next Create.
    void Free() override;
    void Resize(int w, int h) override;
    void Lock() override;
    void Unlock() override;
    void Block(int) override;
    void Unblock(int) override;

    // Appends a page with its title (copied), before creation.  The page
    // stays the application's and must outlive the listgroup's windows.
    void Add(const char *title, group *page);
    void Add(const char *title, group &page);
    // Shows page n (from 0), clamped to the pages that exist.
    void Selected(int page);
    int Selected();

private:
    friend class plistgroup;
    plistgroup *listgroup_private;
};

#endif
