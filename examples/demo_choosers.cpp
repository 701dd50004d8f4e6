/* The demo's choosers page: the font chooser and the colour-name chooser
 * side by side, each above a field that shows its current choice, the
 * font's full name or the colour's name.  Pick a family, weight, slant and
 * size, or type a font name; pick a colour name from the list. */
#include "demo.h"

#include <ketrel/ketrel.h>

#include <functional>
#include <string>
#include <utility>

namespace {

// A field that shows what a chooser holds now.  The choosers tell no one
// when their choice changes, so the field looks on every tick; the font
// chooser has the loop tick anyway while it is created.
class choicefield : public output {
public:
    explicit choicefield(std::function<const char *()> current) : current(std::move(current)) {}

    int Create() override
    {
        if (!output::Create())
            return 0;
        Mode(gg_mode() | GM_TICKALWAYS);
        refresh();
        return 1;
    }

    int GActivate(XEvent *ev, int type) override
    {
        // Ticks through the field belong to a drag that marks text.
        if (type == GT_TICK && !pathchild) {
            refresh();
            return 0;
        }
        return output::GActivate(ev, type);
    }

private:
    void refresh()
    {
        const char *now = current();
        const std::string text = now && *now ? now : "(nothing chosen yet)";
        if (text == shown)
            return;
        shown = text;
        Output(shown.c_str());
    }

    std::function<const char *()> current;
    std::string shown;
};

struct Page : demo_page {
    Page()
    {
        page.Name("chooserspage");
        page.Horiz();
        fonts.Name("fonts");
        fonts.Weight(300);
        fontname.Name("fontname");
        fontname.Text("XLFD");
        colors.Name("colors");
        colors.Weight(100);
        colorname.Name("colorname");
        colorname.Text("Colour");
        fontside.Vert();
        fontside.Weight(300);
        fontside.Add(fonts);
        fontside.Add(fontname);
        colorside.Vert();
        colorside.Weight(100);
        colorside.Add(colors);
        colorside.Add(colorname);
        page.Add(fontside);
        page.Add(colorside);
    }

    fontgroup fonts;
    choicefield fontname{[this] { return fonts.GetFont(); }};
    colornamegroup colors;
    choicefield colorname{[this] { return colors.GetColor(); }};
    group fontside, colorside;
};

}  // namespace

std::unique_ptr<demo_page> choosersPage() { return std::make_unique<Page>(); }
