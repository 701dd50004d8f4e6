// FLTK's browser with the list benchmark's workload: ROWS rows of three
// tab-separated columns added before the browser shows, the browser shown
// in the window already on the screen, a tenth more rows appended while it
// is shown, the selection moved a page at a time from the first row to the
// last, the last row selected from the top, the rows cleared.  Prints the
// same lines as bench_list_rows: phase, time, peak memory growth, X
// requests, the CPU time of this process and of the X server.
#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <sys/resource.h>

#include "../server_cpu.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

static long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

static void settle()
{
    Fl::flush();
    XSync(fl_display, False);
    while (Fl::wait(0) > 0) {
    }
    XSync(fl_display, False);
}

struct Phase {
    const char *name;
    unsigned long first = XNextRequest(fl_display);
    long kb = peakKilobytes();
    double cpu = bench::processMilliseconds(), server = bench::serverMilliseconds();
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    explicit Phase(const char *n) : name(n) {}
    void done()
    {
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        printf("%-8s %10.1f ms %10ld kB %10lu requests %8.2f cpu %8.2f server\n", name, ms, peakKilobytes() - kb,
               XNextRequest(fl_display) - first, bench::processMilliseconds() - cpu,
               bench::serverMilliseconds() - server);
    }
};

// Selects row `line` and scrolls it into view at the bottom when it is not
// shown, as the library's list does.
static void select(Fl_Browser &browser, int line)
{
    browser.value(line);
    if (!browser.displayed(line))
        browser.bottomline(line);
}

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::max(atoi(argv[1]), 1) : 100000;
    fl_open_display();
    Fl_Window window(420, 420);
    Fl_Browser browser(10, 10, 400, 400);
    static int widths[] = {150, 100, 0};
    browser.column_widths(widths);
    browser.column_char('\t');
    browser.type(FL_HOLD_BROWSER);
    window.end();
    browser.hide();
    window.show();
    settle();

    Phase fill("fill");
    for (int i = 0; i < rows; i++) {
        char line[64];
        snprintf(line, sizeof line, "row %d\t%d\tkind %d", i + 1, (i * 7919) % 100000, i % 7);
        browser.add(line);
    }
    fill.done();

    Phase show("show");
    browser.show();
    settle();
    show.done();

    Phase append("append");
    for (int i = 0; i < rows / 10; i++)
        browser.add("appended\t0\tshown");
    settle();
    append.done();

    const int count = browser.size();
    int page = 0;
    while (page < count && browser.displayed(page + 1))
        page++;
    select(browser, 1);
    settle();
    Phase pages("pages");
    int steps = 0;
    unsigned long total = 0;
    while (browser.value() < count && steps < count) {
        const unsigned long first = XNextRequest(fl_display);
        select(browser, std::min(browser.value() + page, count));
        settle();
        total += XNextRequest(fl_display) - first - 2;
        steps++;
    }
    pages.done();
    printf("perpage  %.1f\n", steps ? static_cast<double>(total) / steps : 0.0);
    printf("steps    %d\n", steps);

    select(browser, 1);
    browser.topline(1);
    settle();
    Phase end("end");
    select(browser, count);
    settle();
    end.done();

    Phase clear("clear");
    browser.clear();
    settle();
    clear.done();
    return 0;
}
