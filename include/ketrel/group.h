/* group: the layout container.  It holds an ordered list of member gadgets,
 * places them side by side or one below the other, derives its own limits
 * from theirs (gaps, borders, label columns, aspect members), shares the
 * space it is given among them by weight within their limits, and creates,
 * resizes and frees all their windows.  Groups nest; several groups can
 * share one place as the pages of a shadow ring, one of them shown. */
#ifndef KETREL_GROUP_H
#define KETREL_GROUP_H

#include "kt_export.h"

#include "gadget.h"

class pgroup;

class KT_API group : public gadget {
public:
    group();
    virtual ~group();

    /* ---- overridden from gadget ---- */
    char *Class() override;
    void GExpose(XEvent *ev) override;
    void GSetLimits() override;
    void Dimensions(Window window, int x, int y, int w, int h) override;
    int Create() override;
    void Free() override;
    void Resize(int w, int h) override;
    void Lock() override;
    void Unlock() override;
    void Block(int) override;
    void Unblock(int) override;

    /* ---- added by group, in slot order ---- */
    virtual void BorderLimits();
    virtual group *Add();
    virtual int Create(Window window, int x, int y, int w, int h);
    virtual int Create(Window window);
    virtual int Create(Window window, int top, int bottom);
    virtual void Resize(int x, int y, int w, int h);
    virtual void Resize(Window window);
    virtual void Resize(Window window, int top, int bottom);

    /* ---- members ---- */
    group *Add(gadget *g);
    group *Add(gadget &g);
    group *Add(gadget *g, const char *label);
    group *Add(gadget &g, const char *label);
    group *AddShadow(group *page);
    group *AddShadow(group &page);
    void Show();

    /* ---- configuration, before the window is created ---- */
    void Horiz();
    void Vert();
    int Direction();
    void XDistance(int d);
    void YDistance(int d);
    void Center();
    void Right();
    void DialogMode();
    void UseSmallest();
    void SameSize(group *partner);
    void SameSize(group &partner);
    int AutoWeight();

    int minWidth();
    int maxWidth();
    int minHeight();
    int maxHeight();

    using gadget::Background;
    void Background(unsigned long pixel);
    void Background(const char *colour);
    void Background(unsigned short r, unsigned short g, unsigned short b);

    /* ---- public fields ---- */
    pgroup *group_private;
    // Filled by BorderLimits at the start of every limits computation; the
    // members are placed inside them.
    int border_left = 0, border_right = 0, border_top = 0, border_bottom = 0;

private:
    friend class pgroup;
};

// What Free does with the member list: non-zero (the default) empties it,
// deleting what the group made itself; 0 keeps the members for the next
// Create.  Closing an application window frees its groups this way
// (appwindow::Close), and the window forgets them: a program that shows
// the window again adds the members again and hands the group to the
// window again (appwindow::SetGroup) before it creates the window again.
extern KT_API int group_free_clear;

#endif
