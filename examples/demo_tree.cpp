/* The demo's tree page: a tree view of a small sky and of the numbers,
 * whose branches fill themselves only when they are first opened.  Click a
 * box or press space to open or close a node, click a name or use the
 * cursor keys to choose it; the line below says which node is chosen. */
#include "demo.h"

#include <ketrel/ketrel.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The view keeps a useful number of rows in sight.
class skytree : public treeview {
public:
    void GSetLimits() override
    {
        treeview::GSetLimits();
        minwidth = std::max(minwidth, 300);
        minheight = std::max(minheight, 220);
    }
};

// A number whose children, its double and the one after, are made when it
// is first opened: the tree has no end, yet only what was opened exists.
class numbernode : public tv_tree {
public:
    numbernode(long n, gfx_object *icon) : tv_tree(std::to_string(n).c_str()), number(n), icon(icon)
    {
        Icon(icon);
        SetHasSub();
    }
    void Open() override
    {
        if (made.empty())
            for (long child : {2 * number, 2 * number + 1}) {
                made.push_back(std::make_unique<numbernode>(child, icon));
                AddTail(made.back().get());
            }
        tv_tree::Open();
    }

private:
    long number;
    gfx_object *icon;
    std::vector<std::unique_ptr<numbernode>> made;
};

struct Page : demo_page {
    Page()
    {
        page.Name("treepage");
        page.Vert();
        tree.Name("tree");

        // The sky: a tree built at once.
        const char *const planets[][4] = {
            {"Mercury"}, {"Venus"}, {"Earth", "Moon"}, {"Mars", "Phobos", "Deimos"},
            {"Jupiter", "Io", "Europa", "Ganymede"},
        };
        for (const auto &p : planets) {
            nodes.push_back(std::make_unique<tv_tree>(p[0]));
            tv_tree *planet = nodes.back().get();
            planet->Icon(&folder);
            sun.AddTail(planet);
            for (int m = 1; m < 4 && p[m]; m++) {
                nodes.push_back(std::make_unique<tv_tree>(p[m]));
                nodes.back()->Icon(&leaf);
                planet->AddTail(nodes.back().get());
            }
        }
        sun.Icon(&folder);
        sky.AddTail(&sun);
        sky.AddTail(&numbers);
        sky.Open();
        sun.Open();
        tree.SetRoot(&sky);
        onReport(tree, this, &Page::chosen);
        tree.Weight(1000);

        status.Name("status");
        status.Output("Click a box, or press space, to open a node");
        page.Add(tree);
        page.Add(status);
    }

    void chosen(gadget *, int)
    {
        tv_tree *n = tree.Selected();
        char line[96];
        snprintf(line, sizeof line, "Row %d of %d chosen%s", tree.multilistview::Selected(), tree.Count(),
                 n && n->HasSub() ? ", a branch" : "");
        status.Output(line);
    }

    gfx_dir folder;
    gfx_file leaf;
    std::vector<std::unique_ptr<tv_tree>> nodes;
    tv_tree sky{"Sky"}, sun{"Sun"};
    numbernode numbers{1, &folder};
    skytree tree;
    output status;
};

}  // namespace

std::unique_ptr<demo_page> treePage() { return std::make_unique<Page>(); }
