/* The functions on the marked rows of a shown list at several sizes: every
 * second row of a three-column list is marked, then lv_remove removes them
 * (its callback counting the rows handed on), lv_forMarked visits them,
 * lv_moveUp and lv_moveDown move them, and, for comparison, the
 * application's own loop of Remove over the marked rows removes them.  Each
 * line gives milliseconds for one call over the whole list, which should
 * grow no faster than the list.
 *
 *   bench_marked_rows [SIZE...] [CASE...]   (default 10000 100000, every
 *                                           case; needs DISPLAY) */
#include <ketrel/ketrel.h>

#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long handed = 0;

void count(void *) { ++handed; }

// A shown three-column list of `rows` rows, every second one marked.
std::unique_ptr<multilistview> markedList(Xwindows &window, int rows)
{
    auto list = bench::threeColumnList(window, rows);
    list->MultiSelect();
    for (int r = 2; r < rows; r += 2)
        list->MarkItem(r);
    bench::show(window, *list);
    return list;
}

// Milliseconds of one `run` on a fresh list of `rows` rows, the server's
// work included.
double timed(Xwindows &window, int rows, const std::function<void(multilistview &)> &run)
{
    auto list = markedList(window, rows);
    handed = 0;
    const Clock::time_point start = Clock::now();
    run(*list);
    bench::drain(window.display());
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    std::vector<std::string> only;
    for (int i = 1; i < argc; i++) {
        if (atoi(argv[i]) > 0)
            sizes.push_back(atoi(argv[i]));
        else
            only.push_back(argv[i]);
    }
    if (sizes.empty())
        sizes = {10000, 100000};
    KTprogram program("bench_marked_rows", 0);
    if (!program.Init(static_cast<const char *>(nullptr))) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    Xwindows window;
    window.Create(0, 0, 420, 420);
    window.Open();

    auto timedLine = [&](const char *name, std::function<void(multilistview &)> run) {
        return bench::Line{name, [&window, run](int n) { return timed(window, n, run); }};
    };
    bench::printTable("ms/call", sizes, only, {
        timedLine("remove", [](multilistview &l) { lv_remove(&l, nullptr, count); }),
        timedLine("ownloop", [](multilistview &l) {
            for (int r = l.FindNextMarked(0); r; r = l.FindNextMarked(r - 1)) {
                count(l.GetData(r));
                l.Remove(r);
            }
        }),
        timedLine("formarked", [](multilistview &l) { lv_forMarked(&l, nullptr, count); }),
        timedLine("moveup", [](multilistview &l) { lv_moveUp(&l); }),
        timedLine("movedown", [](multilistview &l) { lv_moveDown(&l); }),
    });
    return 0;
}
