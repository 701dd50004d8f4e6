/* gfx_autotext: running text that wraps itself into the box it is drawn in.
 * The text is a list of words (a blank or a line feed separates them); each
 * line takes as many words as fit the box's width and a line feed ends a
 * line.  One font, the gadget's; no markup except "_" before the underlined
 * character.  The static text gadget shows it in its wrapping mode. */
#ifndef KETREL_GFX_AUTOTEXT_H
#define KETREL_GFX_AUTOTEXT_H

#include "kt_export.h"

#include "gfx_object.h"

class pgfx_autotext;

class KT_API gfx_autotext : public gfx_object {
public:
    gfx_autotext();
    explicit gfx_autotext(const char *s);
    ~gfx_autotext() override;

    // A null s leaves no words.
    void Text(const char *s);
    // Underscores stay ordinary characters, for this text only.
    void NoUnderlineText(const char *s);

    // Each line in its box: ALIGN_LEFT, ALIGN_HCENTRE or ALIGN_RIGHT.
    void Adjust(int a) override;
    void draw_normal(gadget *g, int x, int y, int w, int h) override;
    void draw_selected(gadget *g, int x, int y, int w, int h) override;
    void draw_locked(gadget *g, int x, int y, int w, int h) override;
    void draw_selectedlocked(gadget *g, int x, int y, int w, int h) override;
    // A roughly balanced block for the amount of text, in g's font.
    int height(gadget *g) override;
    int width(gadget *g) override;

private:
    friend class pgfx_autotext;
    pgfx_autotext *gfx_autotext_private;
};

#endif
