/* Helpers the benchmark programs share: the process's peak memory, serving
 * what the server sent, and a key press handed to the library as if it had
 * come from the server.  Benchmark code only. */
#ifndef KETREL_BENCH_SUPPORT_H
#define KETREL_BENCH_SUPPORT_H

#include <ketrel/ketrel.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Peak resident memory of this process in kilobytes.
inline long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Waits for the server, then hands every pending event to the library.
inline void drain(Display *d)
{
    XSync(d, False);
    while (XPending(d)) {
        XEvent ev;
        XNextEvent(d, &ev);
        gadget::HandleEvent(&ev);
    }
}

// A press of `sym` in window `w`, dispatched directly.
inline void key(Display *d, Window w, KeySym sym)
{
    XEvent ev = {};
    ev.xkey.type = KeyPress;
    ev.xkey.display = d;
    ev.xkey.window = w;
    ev.xkey.root = DefaultRootWindow(d);
    ev.xkey.same_screen = True;
    ev.xkey.keycode = XKeysymToKeycode(d, sym);
    gadget::HandleEvent(&ev);
}

// A three-column list of `rows` rows ("row 1", "size", "kind" and so on)
// below the window, selectable in every column, not yet shown.
inline std::unique_ptr<multilistview> threeColumnList(Xwindows &window, int rows)
{
    auto list = std::make_unique<multilistview>();
    list->ParentClass(&window);
    column_spec specs[3];
    for (column_spec &s : specs)
        s.flags = LV_SELECTABLE;
    list->Columns(3, specs);
    for (int i = 0; i < rows; i++) {
        char name[32];
        snprintf(name, sizeof name, "row %d", i + 1);
        const char *texts[] = {name, "size", "kind"};
        list->AddAtEnd(texts);
    }
    return list;
}

// The list shown 400 x 400 in the window, and what that caused served.
inline void show(Xwindows &window, multilistview &list)
{
    list.GSetLimits();
    list.Dimensions(window.window(), 10, 10, 400, 400);
    list.Create();
    drain(window.display());
}

// One line of a table of figures by size: its name and what gives the
// figure for a size.
struct Line {
    const char *name;
    std::function<double(int)> run;
};

// The table: a header of the sizes, then each line that `only` names (every
// line when it is empty), its figures printed as they come.
inline void printTable(const char *unit, const std::vector<int> &sizes, const std::vector<std::string> &only,
                       const std::vector<Line> &lines)
{
    printf("%-10s", unit);
    for (int n : sizes)
        printf(" %10d", n);
    printf("\n");
    for (const Line &line : lines) {
        if (!only.empty() && std::find(only.begin(), only.end(), line.name) == only.end())
            continue;
        printf("%-10s", line.name);
        fflush(stdout);
        for (int n : sizes) {
            printf(" %10.2f", line.run(n));
            fflush(stdout);
        }
        printf("\n");
    }
}

}  // namespace bench

#endif
