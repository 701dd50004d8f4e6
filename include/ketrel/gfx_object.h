/* Graphic objects: what controls draw inside their boxes.  A graphic object
 * measures itself for a gadget and draws itself into a box of the gadget's
 * window in four looks (normal, selected, locked, selected and locked), in
 * the pens of its own palette.  gfx_text is the label text of buttons,
 * menus, cards and frames, with the library's one label markup. */
#ifndef KETREL_GFX_OBJECT_H
#define KETREL_GFX_OBJECT_H

#include "kt_export.h"

#include "Xcolors.h"

class gadget;
class pgfx_text;

/* ---- alignment ----
 * What gfx_text::Adjust, the Ddraw text borders and appwindow::Adjust take:
 * bits 0-1 place along x, bits 2-3 along y; a value is one of each, added.
 * Applications pass the numbers, so they never change. */
constexpr int ALIGN_LEFT = 0;       // each line starts at the left edge
constexpr int ALIGN_HCENTRE = 1;    // each line centred across
constexpr int ALIGN_RIGHT = 2;      // each line ends at the right edge
constexpr int ALIGN_TOP = 0;        // the lines start at the top
constexpr int ALIGN_VCENTRE = 4;    // the lines centred from top to bottom
constexpr int ALIGN_BOTTOM = 8;     // the lines end at the bottom
constexpr int ALIGN_CENTRED = ALIGN_HCENTRE | ALIGN_VCENTRE;

class KT_API gfx_object : public Xcolors {
public:
    gfx_object();
    virtual ~gfx_object();
    gfx_object(const gfx_object &) = delete;
    gfx_object &operator=(const gfx_object &) = delete;

    // A style or alignment value; the base ignores it.
    virtual void Adjust(int);
    // Each draws into the window of g, inside the box x, y, w by h.
    virtual void draw_normal(gadget *g, int x, int y, int w, int h);
    virtual void draw_selected(gadget *g, int x, int y, int w, int h);
    virtual void draw_locked(gadget *g, int x, int y, int w, int h);
    virtual void draw_selectedlocked(gadget *g, int x, int y, int w, int h);
    // Preferred size in pixels; -1 when the object has none.
    virtual int height(gadget *g);
    virtual int width(gadget *g);
};

/* Label markup: a line feed starts a new line; "\" makes the next character
 * literal; "_" underlines the next character and makes it the shortcut;
 * "{FONT_GADGET}", "{FONT_GROUP}", "{FONT_FIXED}", "{FONT_SMALL}",
 * "{FONT_BIG}", "{FONT_MENU}" switch to a configuration font and "{/FONT}"
 * back to the gadget's own; other tags are dropped.
 *
 * Alignment (Adjust): one of the ALIGN_ values below for each line and one
 * for the block of lines, added. */
class KT_API gfx_text : public gfx_object {
public:
    gfx_text();
    explicit gfx_text(const char *s);
    ~gfx_text() override;

    void Text(const char *s);
    // Underscores stay ordinary characters, for this text only.
    void NoUnderlineText(const char *s);
    // The underlined character in lower case (a Latin-1 capital too), 0
    // when there is none.
    char ShortCut();
    // Without an object: what ShortCut() says for a label of text s, the
    // letter it draws underlined in lower case; 0 when there is none.
    static char ShortCut(const char *s);

    void Adjust(int a) override;
    void draw_normal(gadget *g, int x, int y, int w, int h) override;
    void draw_selected(gadget *g, int x, int y, int w, int h) override;
    void draw_locked(gadget *g, int x, int y, int w, int h) override;
    void draw_selectedlocked(gadget *g, int x, int y, int w, int h) override;
    // Measured with g's fonts on first use after Text, then cached.  A
    // label wider or taller than 0xffffff pixels, the largest limit a
    // layout holds, measures 0xffffff that way.
    int height(gadget *g) override;
    int width(gadget *g) override;

private:
    friend class pgfx_text;
    pgfx_text *gfx_text_private;
};

#endif
