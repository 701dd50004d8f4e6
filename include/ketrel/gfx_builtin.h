/* Built-in graphics: fixed shapes drawn with Xlib primitives in the
 * palette's pens and sized to the box they are given: the stipple overlay
 * of locked gadgets, the knob diamond, the arrow, the check-box square and
 * the folder, file and command icons of file lists.  None has a preferred
 * size; the control that uses one decides its box. */
#ifndef KETREL_GFX_BUILTIN_H
#define KETREL_GFX_BUILTIN_H

#include "kt_export.h"

#include "gfx_object.h"

class pgfx_knob;
class pgfx_arrow;
class pgfx_dir;

// Darkens one pixel in eight, in a diagonal pattern, in the locked looks;
// the other looks draw nothing.  All instances share one stipple bitmap.
class KT_API gfx_locked : public gfx_object {
public:
    gfx_locked();
    ~gfx_locked() override;

    void draw_normal(gadget *g, int x, int y, int w, int h) override;
    void draw_selected(gadget *g, int x, int y, int w, int h) override;
    void draw_locked(gadget *g, int x, int y, int w, int h) override;
    void draw_selectedlocked(gadget *g, int x, int y, int w, int h) override;
};

// A bevelled diamond: knob toggles and menu radio items.
class KT_API gfx_knob : public gfx_object {
public:
    gfx_knob();
    ~gfx_knob() override;

    void Adjust(int) override;
    void draw_normal(gadget *g, int x, int y, int w, int h) override;
    void draw_selected(gadget *g, int x, int y, int w, int h) override;
    void draw_locked(gadget *g, int x, int y, int w, int h) override;
    void draw_selectedlocked(gadget *g, int x, int y, int w, int h) override;
    int height(gadget *g) override;
    int width(gadget *g) override;

private:
    friend class pgfx_knob;
    pgfx_knob *gfx_knob_private;
};

// The directions of gfx_arrow.
constexpr int ARROW_UP = 0;
constexpr int ARROW_DOWN = 1;
constexpr int ARROW_LEFT = 2;
constexpr int ARROW_RIGHT = 3;

// A filled arrow with a notch in its base, pointing in an ARROW_ direction
// (up by default).
class KT_API gfx_arrow : public gfx_object {
public:
    gfx_arrow();
    explicit gfx_arrow(int direction);
    ~gfx_arrow() override;

    void Direction(int direction);

    void Adjust(int) override;
    void draw_normal(gadget *g, int x, int y, int w, int h) override;
    void draw_selected(gadget *g, int x, int y, int w, int h) override;
    void draw_locked(gadget *g, int x, int y, int w, int h) override;
    void draw_selectedlocked(gadget *g, int x, int y, int w, int h) override;
    int height(gadget *g) override;
    int width(gadget *g) override;

private:
    friend class pgfx_arrow;
    pgfx_arrow *gfx_arrow_private;
};

// A bevelled square; selected with the resource "check" set to "True" it
// shows a check mark instead of the sunken fill.
class KT_API gfx_checkbox : public gfx_object {
public:
    gfx_checkbox();
    ~gfx_checkbox() override;

    void draw_normal(gadget *g, int x, int y, int w, int h) override;
    void draw_selected(gadget *g, int x, int y, int w, int h) override;
    void draw_locked(gadget *g, int x, int y, int w, int h) override;
    void draw_selectedlocked(gadget *g, int x, int y, int w, int h) override;
    int height(gadget *g) override;
    int width(gadget *g) override;
};

// File-list icon: a folder.
class KT_API gfx_dir : public gfx_object {
public:
    gfx_dir();
    ~gfx_dir() override;

    void Adjust(int) override;
    void draw_normal(gadget *g, int x, int y, int w, int h) override;
    void draw_selected(gadget *g, int x, int y, int w, int h) override;
    void draw_locked(gadget *g, int x, int y, int w, int h) override;
    void draw_selectedlocked(gadget *g, int x, int y, int w, int h) override;
    int height(gadget *g) override;
    int width(gadget *g) override;

private:
    friend class pgfx_dir;
    pgfx_dir *gfx_dir_private;
};

// File-list icon: a page with a folded corner.
class KT_API gfx_file : public gfx_object {
public:
    gfx_file();
    ~gfx_file() override;

    void Adjust(int) override;
    void draw_normal(gadget *g, int x, int y, int w, int h) override;
    void draw_selected(gadget *g, int x, int y, int w, int h) override;
    void draw_locked(gadget *g, int x, int y, int w, int h) override;
    void draw_selectedlocked(gadget *g, int x, int y, int w, int h) override;
    int height(gadget *g) override;
    int width(gadget *g) override;
};

// File-list icon: a command (a box with a slanted top and a lid).
class KT_API gfx_command : public gfx_object {
public:
    gfx_command();
    ~gfx_command() override;

    void Adjust(int) override;
    void draw_normal(gadget *g, int x, int y, int w, int h) override;
    void draw_selected(gadget *g, int x, int y, int w, int h) override;
    void draw_locked(gadget *g, int x, int y, int w, int h) override;
    void draw_selectedlocked(gadget *g, int x, int y, int w, int h) override;
    int height(gadget *g) override;
    int width(gadget *g) override;
};

#endif
