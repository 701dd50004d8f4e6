/* The demo's list page: a multi-column list of a few hundred files with
 * titles.  Click a row to select it, Shift-click or the middle button to
 * mark rows, Control-click to mark a block, type a letter to jump to a
 * name, drag the border after the first or second title to share the width
 * differently; the buttons move or remove the marked rows. */
#include "demo.h"

#include <ketrel/ketrel.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 300;

const char *const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                              "india", "juliett", "kilo", "lima", "mike", "november", "oscar", "papa"};
const char *const kKinds[] = {"text", "image", "archive", "program", "folder"};

// The list keeps a useful number of rows in sight.
class filelist : public multilistview {
public:
    void GSetLimits() override
    {
        multilistview::GSetLimits();
        minwidth = std::max(minwidth, 420);
        minheight = std::max(minheight, 220);
    }
};

struct Page : demo_page {
    Page()
    {
        page.Name("listpage");
        page.Vert();
        files.Name("files");
        column_spec specs[3];
        specs[0].flags = LV_SELECTABLE | LV_TITLE | LV_NAME | LV_RESIZABLE | LV_WEIGHT;
        specs[0].weight = 50;
        specs[0].title = "Name";
        specs[1].flags = LV_SELECTABLE | LV_TITLE | LV_ALIGNMENT | LV_RESIZABLE | LV_WEIGHT;
        specs[1].weight = 20;
        specs[1].alignment = 2;
        specs[1].title = "Size";
        specs[2].flags = LV_SELECTABLE | LV_TITLE;
        specs[2].title = "Kind";
        files.Columns(3, specs);
        files.ShowSelected();
        files.MultiSelect();
        for (int i = 0; i < kRows; i++) {
            char name[48], size[16];
            snprintf(name, sizeof name, "%s_%03d.%s", kWords[(i * 7) % 16], i, kKinds[i % 5]);
            snprintf(size, sizeof size, "%d", (i * 7919) % 100000);
            const char *row[] = {name, size, kKinds[i % 5]};
            files.AddAtEnd(row);
        }
        onReport(files, this, &Page::selected);
        files.Weight(1000);

        status.Name("status");
        status.Output("Click a row; Shift-click marks");
        const char *labels[] = {"_Up", "_Down", "_Remove marked"};
        for (int i = 0; i < 3; i++) {
            buttons[i].Name(labels[i] + 1);
            buttons[i].Text(labels[i]);
            onReport(buttons[i], this, &Page::act);
            row.Add(buttons[i]);
        }
        row.Horiz();
        page.Add(files);
        page.Add(status);
        page.Add(row);
    }

    void selected(gadget *, int)
    {
        int marked = 0;
        for (int r = files.FindNextMarked(0); r; r = files.FindNextMarked(r))
            marked++;
        char text[96];
        snprintf(text, sizeof text, "Row %d of %d selected%s, %d marked", files.Selected(), files.Count(),
                 gadget::DoubleClick() ? " (double click)" : "", marked);
        status.Output(text);
    }

    void act(gadget *g, int)
    {
        if (g == &buttons[0])
            lv_moveUp(&files);
        else if (g == &buttons[1])
            lv_moveDown(&files);
        else
            lv_remove(&files, nullptr, static_cast<void (*)(void *)>(nullptr));
        selected(nullptr, 0);
    }

    filelist files;
    output status;
    button buttons[3];
    group row;
};

}  // namespace

std::unique_ptr<demo_page> listPage() { return std::make_unique<Page>(); }
