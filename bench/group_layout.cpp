/* The layout's cost against the number of members: 10, 100, 1000 and 10000
 * gadgets nested 10 per row (rows of 10 in columns of 10 rows, and so on),
 * timed for one limits and distribution pass and for one resize, without a
 * display (the layout makes no X call).  With DISPLAY set, one resize of the
 * created windows is timed too.  The cost per member should stay flat.
 *
 *   bench_group_layout [repeats]      (default 20) */
#include <ketrel/ketrel.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A control-like member: every third one has a bounded width, so that the
// clamping passes have excess to hand on.
class leaf : public gadget {
public:
    explicit leaf(int n) : n(n) {}
    void GSetLimits() override
    {
        minwidth = 8;
        minheight = 6;
        maxwidth = n % 3 == 0 ? 30 : 0xffffff;
        gadget::GSetLimits();
    }
    int n;
};

struct Tree {
    std::vector<std::unique_ptr<leaf>> leaves;
    std::vector<std::unique_ptr<group>> groups;
    group *top = nullptr;
};

// Leaves in horizontal rows of 10, rows in vertical groups of 10, those in
// horizontal groups of 10, ... up to one top group.
Tree build(int count)
{
    Tree t;
    std::vector<gadget *> level;
    for (int i = 0; i < count; i++) {
        t.leaves.push_back(std::make_unique<leaf>(i));
        level.push_back(t.leaves.back().get());
    }
    bool horiz = true;
    do {
        std::vector<gadget *> up;
        for (size_t i = 0; i < level.size(); i += 10) {
            t.groups.push_back(std::make_unique<group>());
            group *g = t.groups.back().get();
            if (horiz)
                g->Horiz();
            for (size_t j = i; j < std::min(level.size(), i + 10); j++)
                g->Add(level[j]);
            up.push_back(g);
        }
        level = up;
        horiz = !horiz;
    } while (level.size() > 1);
    t.top = static_cast<group *>(level[0]);
    return t;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class F>
double fastest(int repeats, F f)
{
    double best = 1e30;
    for (int i = 0; i < repeats; i++) {
        auto start = std::chrono::steady_clock::now();
        f(i);
        best = std::min(best, seconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

struct Figures {
    int members;
    double layout, resize, windowed;
};

}  // namespace

int main(int argc, char **argv)
{
    int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    // Members stay in their groups across Free, so that each pass measures
    // the same tree afresh.
    group_free_clear = 0;

    KTprogram *program = nullptr;
    Xwindows *window = nullptr;
    if (getenv("DISPLAY")) {
        program = new KTprogram("bench_group_layout", 0);
        if (program->Init(getenv("DISPLAY")) == 1) {
            window = new Xwindows;
            window->Create(0, 0, 1000, 800);
        }
    }

    std::vector<Figures> rows;
    for (int members : {10, 100, 1000, 10000}) {
        Tree t = build(members);
        const int w = 16 * members / 10 + 200, h = 900;
        Figures f{members, 0, 0, -1};
        f.layout = fastest(repeats, [&](int) {
            t.top->Free();
            t.top->Dimensions(0, 0, 0, w, h);
        });
        f.resize = fastest(repeats, [&](int i) { t.top->Resize(w + 1 + i % 2, h + 1 + i % 2); });
        if (window) {
            t.top->Free();
            t.top->ParentClass(window);
            t.top->Create(window->window(), 0, 0, w, h);
            XSync(window->display(), False);
            f.windowed = fastest(std::max(1, repeats / 4), [&](int i) {
                t.top->Resize(w + 3 + i % 2, h + 3 + i % 2);
                XSync(window->display(), False);
            });
            t.top->Free();
        }
        rows.push_back(f);
    }

    printf("%8s  %14s %12s  %14s %12s", "members", "limits+share", "per member", "resize", "per member");
    if (window)
        printf("  %14s", "resize (X)");
    printf("\n");
    for (const Figures &f : rows) {
        printf("%8d  %11.3f ms %9.1f ns  %11.3f ms %9.1f ns", f.members, f.layout * 1e3, f.layout * 1e9 / f.members,
               f.resize * 1e3, f.resize * 1e9 / f.members);
        if (window)
            printf("  %11.3f ms", f.windowed * 1e3);
        printf("\n");
    }
    printf("\ngrowth for 10 times the members (10 means linear):\n");
    for (size_t i = 1; i < rows.size(); i++) {
        printf("  %5d -> %5d: limits+share x%.1f, resize x%.1f", rows[i - 1].members, rows[i].members,
               rows[i].layout / rows[i - 1].layout, rows[i].resize / rows[i - 1].resize);
        if (window)
            printf(", resize (X) x%.1f", rows[i].windowed / rows[i - 1].windowed);
        printf("\n");
    }
    if (!window)
        printf("(no display: the resize of created windows was not timed)\n");

    delete window;
    return 0;
}
