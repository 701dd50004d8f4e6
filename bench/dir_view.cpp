/* The directory view on a large directory: the view is created on DIR,
 * which holds N entries, and the library's own loop runs until every entry
 * is listed.  Prints the time until the first entry's row is drawn, the
 * time until the whole directory is listed, with the number of ticks that
 * read and the growth of the peak memory, and the longest time one tick
 * spent reading while input waited (the directory read again with an event
 * queued before each of a few ticks): the view reads on while nothing
 * waits, and that time, one slice, is how long input may wait for it.
 * bench/dir_view.sh runs it beside FLTK's file browser and Tk's file
 * dialog on the same directory.
 *
 *   bench_dir_view DIR N      (needs DISPLAY) */
#include <ketrel/ketrel.h>

#include "bench_support.h"

// Under callgrind the listing is counted apart: its counts start at zero
// when the view is made and are dumped as a part of their own, "listed",
// once the whole directory is listed.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_LISTING_START() CALLGRIND_ZERO_STATS
#define BENCH_LISTING_DUMP() CALLGRIND_DUMP_STATS_AT("listed")
#else
#define BENCH_LISTING_START() ((void)0)
#define BENCH_LISTING_DUMP() ((void)0)
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
        if (wake)
            wake();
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
    void (*wake)() = nullptr;   // queues an event at the start of each tick
};

Clock::time_point firstDrawn;
bool drawn = false;

// The view's own draw hook, noting when the first entry other than ".."
// is drawn.
int noteFirstRow(hook_data *h)
{
    if (!drawn && h && h->column == 1 && h->rowdata && strcmp(static_cast<dirfile *>(h->rowdata)->name, "..") != 0) {
        drawn = true;
        firstDrawn = Clock::now();
    }
    return dirhook(h);
}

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
    BENCH_LISTING_START();
    const Clock::time_point start = Clock::now();
    timedview view(argv[1]);
    column_spec hook;
    hook.flags = LV_HOOK;
    hook.hookfunction = noteFirstRow;
    view.ColumnConfigure(1, &hook);
    view.ParentClass(&window);
    view.GSetLimits();
    view.Dimensions(window.window(), 10, 10, 400, 400);
    if (!view.Create()) {
        fprintf(stderr, "no view\n");
        return 1;
    }
    // Every entry and "..": the whole directory is listed.
    while (view.Count() < entries + 1 && msSince(start) < 600000)
        gadget::TickEvent(nullptr);
    XSync(d, False);
    const double listed = msSince(start);
    BENCH_LISTING_DUMP();
    const double first = drawn ? std::chrono::duration<double, std::milli>(firstDrawn - start).count() : -1;
    const int ticks = view.slices;
    const int rows = view.Count() - 1;
    const long grown = peakKilobytes() - kb;

    // The same directory again, an event queued at the start of each tick
    // as input arriving meanwhile would be: each tick reads one slice,
    // then lets the loop serve the event.
    static Display *display = d;
    static Window target = window.window();
    static XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.format = 32;
    event.xclient.message_type = XInternAtom(d, "BENCH_WAKE", False);
    view.longest = 0;
    view.slices = 0;
    view.wake = [] {
        XSendEvent(display, target, False, NoEventMask, &event);
        XSync(display, False);
    };
    view.RereadDir();
    while (view.slices < 5 && view.Count() < entries + 1)
        gadget::TickEvent(nullptr);
    view.wake = nullptr;

    printf("%-8s %10.1f ms\n", "first", first);
    printf("%-8s %10.1f ms %10ld kB %10d rows %d ticks\n", "listed", listed, grown, rows, ticks);
    printf("%-8s %10.1f ms %10d ticks\n", "tick", view.longest, view.slices);
    return rows == entries ? 0 : 1;
}
