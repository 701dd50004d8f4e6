/* The directory view on a large directory: the view is created on DIR,
 * which holds N entries, and the library's own loop runs until every entry
 * is listed.  Prints the time until the first rows are drawn, the time
 * until the whole directory is listed, the longest time one tick spent
 * reading and listing (it must stay well under the 90 ms between ticks, so
 * that the window stays responsive), the number of ticks that read, and
 * the growth of the peak memory.  bench/dir_view.sh runs it beside FLTK's
 * file browser and Tk's file dialog on the same directory.
 *
 *   bench_dir_view DIR N      (needs DISPLAY) */
#include <ketrel/ketrel.h>

#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using bench::peakKilobytes;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times the ticks, which are where the view reads.
class timedview : public dirview {
public:
    explicit timedview(const char *dir) : dirview(dir) {}
    int GActivate(XEvent *ev, int type) override
    {
        if (type != GT_TICK)
            return dirview::GActivate(ev, type);
        const int before = Count();
        const Clock::time_point start = Clock::now();
        const int result = dirview::GActivate(ev, type);
        const double ms = msSince(start);
        if (Count() != before) {
            longest = std::max(longest, ms);
            ++slices;
        }
        return result;
    }
    double longest = 0;
    int slices = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: bench_dir_view DIR N\n");
        return 2;
    }
    const int entries = atoi(argv[2]);
    KTprogram program("bench_dir_view", 0);
    if (!program.Init(static_cast<const char *>(nullptr))) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    Display *d = program.display();
    Xwindows window;
    window.Create(0, 0, 420, 420);
    window.Open();
    XSync(d, False);

    const long kb = peakKilobytes();
    const Clock::time_point start = Clock::now();
    timedview view(argv[1]);
    view.ParentClass(&window);
    view.GSetLimits();
    view.Dimensions(window.window(), 10, 10, 400, 400);
    if (!view.Create()) {
        fprintf(stderr, "no view\n");
        return 1;
    }
    double first = -1;
    // Every entry and "..": the whole directory is listed.
    while (view.Count() < entries + 1 && msSince(start) < 600000) {
        gadget::TickEvent(nullptr);
        if (first < 0 && view.Count() > 1) {
            XSync(d, False);
            first = msSince(start);
        }
    }
    XSync(d, False);
    const double listed = msSince(start);
    printf("%-8s %10.1f ms\n", "first", first);
    printf("%-8s %10.1f ms %10ld kB %10d rows\n", "listed", listed, peakKilobytes() - kb, view.Count() - 1);
    printf("%-8s %10.1f ms %10d ticks\n", "tick", view.longest, view.slices);
    return view.Count() == entries + 1 ? 0 : 1;
}
