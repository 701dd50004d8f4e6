/* Row changes on a shown list and tree at several sizes: for each size the
 * list holds that many rows (or the tree that many nodes) and the same
 * number of changes is timed, so that the time per change should not grow
 * with the size: adding at the beginning, inserting in the middle,
 * removing from the top and from the end, replacing rows, adding children
 * to an open tree node, and opening a chain of that depth at its bottom
 * (time per level); "show" is the time of the first show of a list filled
 * from empty.  Each line gives microseconds.
 *
 *   bench_row_changes [SIZE...] [CASE...]   (default 1000 10000 100000, every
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

constexpr int kChanges = 1000;      // changes timed at every size

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A shown three-column list of `rows` rows, its last row selected so that
// the selection has to follow every change above it.
std::unique_ptr<multilistview> shownList(Xwindows &window, int rows)
{
    auto list = bench::threeColumnList(window, rows);
    list->ShowSelected();
    bench::show(window, *list);
    list->Selected(rows);
    list->Top(1);
    bench::drain(window.display());
    return list;
}

// Microseconds per change for `changes` calls of `change` on a fresh list.
double perChange(Xwindows &window, int rows, int changes, const std::function<void(multilistview &, int)> &change)
{
    auto list = shownList(window, rows);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < changes; i++)
        change(*list, i);
    bench::drain(window.display());
    return microsecondsSince(start) / changes;
}

// The first show of a list filled by appending: what Create costs.
double firstShow(Xwindows &window, int rows)
{
    multilistview list;
    list.ParentClass(&window);
    for (int i = 0; i < rows; i++) {
        const char *texts[] = {"row"};
        list.AddAtEnd(texts);
    }
    list.GSetLimits();
    list.Dimensions(window.window(), 10, 10, 400, 400);
    const Clock::time_point start = Clock::now();
    list.Create();
    bench::drain(window.display());
    return microsecondsSince(start);
}

// A shown tree whose open top node has `children` children; then
// `changes` more are added one by one.
double treeChildren(Xwindows &window, int children, int changes)
{
    treeview view;
    view.ParentClass(&window);
    view.GSetLimits();
    view.Dimensions(window.window(), 10, 10, 400, 400);
    view.Create();
    tv_tree top("top");
    std::vector<std::unique_ptr<tv_tree>> nodes;
    nodes.reserve(children + changes);
    view.SetRoot(&top);
    for (int i = 0; i < children; i++) {
        nodes.push_back(std::make_unique<tv_tree>("child"));
        top.AddTail(nodes.back().get());
    }
    top.Open();
    bench::drain(window.display());
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < changes; i++) {
        nodes.push_back(std::make_unique<tv_tree>("added"));
        top.AddTail(nodes.back().get());
    }
    bench::drain(window.display());
    const double us = microsecondsSince(start) / changes;
    view.SetRoot(nullptr);
    return us;
}

// A closed chain of `depth` nodes in a shown tree, opened at its bottom:
// microseconds per level.
double treeChain(Xwindows &window, int depth)
{
    treeview view;
    view.ParentClass(&window);
    view.GSetLimits();
    view.Dimensions(window.window(), 10, 10, 400, 400);
    view.Create();
    std::vector<std::unique_ptr<tv_tree>> chain;
    chain.reserve(depth + 1);
    for (int i = 0; i <= depth; i++) {
        chain.push_back(std::make_unique<tv_tree>("level"));
        if (i > 0)
            chain[i - 1]->AddTail(chain[i].get());
    }
    view.SetRoot(chain[0].get());
    bench::drain(window.display());
    const Clock::time_point start = Clock::now();
    chain[depth - 1]->Open();
    bench::drain(window.display());
    const double us = microsecondsSince(start) / depth;
    view.SetRoot(nullptr);
    // Detached from the top down, so that no change travels up the chain.
    for (int i = 1; i <= depth; i++)
        chain[i]->Remove();
    return us;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    std::vector<std::string> only;
    for (int i = 1; i < argc; i++) {
        if (atoi(argv[i]) > 0)
            sizes.push_back(std::max(atoi(argv[i]), kChanges));
        else
            only.push_back(argv[i]);
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    KTprogram program("bench_row_changes", 0);
    if (!program.Init(static_cast<const char *>(nullptr))) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    Xwindows window;
    window.Create(0, 0, 420, 420);
    window.Open();

    const char *texts[] = {"changed", "0", "row"};
    bench::printTable("us/change", sizes, only, {
        {"begin", [&](int n) { return perChange(window, n, kChanges, [&](multilistview &l, int) { l.AddAtBegin(texts); }); }},
        {"middle", [&](int n) {
             return perChange(window, n, kChanges, [&](multilistview &l, int) { l.AddBefore(l.Count() / 2, texts); });
         }},
        {"rmtop", [&](int n) { return perChange(window, n, kChanges, [](multilistview &l, int) { l.Remove(1); }); }},
        {"rmend", [&](int n) {
             return perChange(window, n, kChanges, [](multilistview &l, int) { l.Remove(l.Count()); });
         }},
        {"replace", [&](int n) {
             return perChange(window, n, kChanges, [&](multilistview &l, int i) { l.Replace(i + 1, texts); });
         }},
        {"show", [&](int n) { return firstShow(window, n); }},
        {"children", [&](int n) { return treeChildren(window, n, kChanges); }},
        {"chain", [&](int n) { return treeChain(window, n); }},
    });
    return 0;
}
