/* The multi-column list with many rows: 100,000 rows of three columns are
 * added before the list is shown, the list is shown in the window already
 * on the screen, a tenth more rows are appended while it is shown, the
 * selection is moved a page at a time from the first row to the last, the
 * last row is selected from the top of the list, and the rows are
 * cleared.  The selection moves through the list's interface, as the
 * peers' do (their browsers have no page keys).  Each phase prints its
 * time, the growth of the peak memory, the X requests it sent (counted
 * by request sequence numbers, without the synchronisations that end a
 * step), and the CPU time of this process and of the X server (when
 * BENCH_SERVER_PID names it); the page steps also the pages and the
 * requests per page, which
 * must depend on the rows shown only.  bench/list_rows.sh runs it beside
 * FLTK's browser and Tk's listbox with the same steps.
 *
 *   bench_list_rows [ROWS]      (needs DISPLAY) */
#include <ketrel/ketrel.h>

#include "bench_support.h"
#include "server_cpu.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using bench::peakKilobytes;

// The events served, then the server done with what their handlers asked:
// a step ends with two synchronisations, left out of its request count.
void drain(Display *d)
{
    bench::drain(d);
    XSync(d, False);
}

class Phase {
public:
    Phase(Display *d, const char *name) : d(d), name(name), first(XNextRequest(d)), kb(peakKilobytes()),
                                          cpu(bench::processMilliseconds()), server(bench::serverMilliseconds()),
                                          start(std::chrono::steady_clock::now()) {}
    void done(const char *extra = "")
    {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        printf("%-8s %10.1f ms %10ld kB %10lu requests %8.2f cpu %8.2f server %s\n", name, ms, peakKilobytes() - kb,
               XNextRequest(d) - first, bench::processMilliseconds() - cpu, bench::serverMilliseconds() - server,
               extra);
    }

private:
    Display *d;
    const char *name;
    unsigned long first;
    long kb;
    double cpu, server;
    std::chrono::steady_clock::time_point start;
};

}  // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::max(atoi(argv[1]), 1) : 100000;
    KTprogram program("bench_list_rows", 0);
    if (!program.Init(static_cast<const char *>(nullptr))) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    Display *d = program.display();
    Xwindows window;
    window.Create(0, 0, 420, 420);
    window.Open();
    drain(d);

    multilistview list;
    list.ParentClass(&window);
    column_spec specs[3];
    for (column_spec &s : specs)
        s.flags = LV_SELECTABLE;
    list.Columns(3, specs);
    list.ShowSelected();

    // The texts of row i, formatted in one go as FLTK's side formats its
    // line, with NULs where its line has tabs.
    struct Texts {
        char line[64];
        const char *name, *size, *kind;
        explicit Texts(int i)
        {
            snprintf(line, sizeof line, "row %d%c%d%ckind %d", i + 1, 0, (i * 7919) % 100000, 0, i % 7);
            name = line;
            size = name + strlen(name) + 1;
            kind = size + strlen(size) + 1;
        }
    };
    // Measured apart, so that the phase does only what FLTK's fill does.
    long textBytes = 0;
    for (int i = 0; i < rows; i++) {
        const Texts t(i);
        for (const char *s : {t.name, t.size, t.kind})
            textBytes += static_cast<long>(strlen(s)) + 1;
    }
    Phase fill(d, "fill");
    for (int i = 0; i < rows; i++) {
        const Texts t(i);
        const char *texts[] = {t.name, t.size, t.kind};
        list.AddAtEnd(texts);
    }
    char perRow[64];
    snprintf(perRow, sizeof perRow, "(texts %.1f bytes a row)", static_cast<double>(textBytes) / rows);
    fill.done(perRow);

    Phase show(d, "show");
    list.GSetLimits();
    list.Dimensions(window.window(), 10, 10, 400, 400);
    if (!list.Create()) {
        fprintf(stderr, "no list\n");
        return 1;
    }
    drain(d);
    show.done();

    // Rows appended while the list is shown: each costs the same, however
    // many rows there are already.
    Phase append(d, "append");
    const int more = rows / 10;
    for (int i = 0; i < more; i++) {
        const char *texts[] = {"appended", "0", "shown"};
        list.AddAtEnd(texts);
    }
    drain(d);
    char appended[48];
    snprintf(appended, sizeof appended, "(%d rows while shown)", more);
    append.done(appended);

    // The rows a page holds: the top row can go no further down than that
    // many rows above the last.
    list.Top(list.Count());
    const int page = list.Count() - list.Top() + 1;
    list.Selected(1);
    drain(d);

    Phase pages(d, "pages");
    int steps = 0;
    unsigned long most = 0, total = 0;
    while (list.Selected() < list.Count() && steps < rows) {
        const unsigned long first = XNextRequest(d);
        list.Selected(std::min(list.Selected() + page, list.Count()));
        drain(d);
        const unsigned long sent = XNextRequest(d) - first - 2;
        most = std::max(most, sent);
        total += sent;
        steps++;
    }
    char pageCount[64];
    snprintf(pageCount, sizeof pageCount, "(%d pages, at most %lu requests a page)", steps, most);
    pages.done(pageCount);
    printf("perpage  %.1f\n", steps ? static_cast<double>(total) / steps : 0.0);
    printf("steps    %d\n", steps);

    list.Selected(1);
    drain(d);
    Phase end(d, "end");
    list.Selected(list.Count());
    drain(d);
    end.done(list.Selected() == list.Count() && list.Top() > 1 ? "(last row selected and shown)"
                                                               : "(last row NOT selected and shown)");

    Phase clear(d, "clear");
    list.RemoveAll();
    drain(d);
    clear.done();
    list.Free();
    return 0;
}
