// FLTK's browser with the list benchmark's workload: ROWS rows of three
// tab-separated columns added before the window shows, the window shown,
// paged to the end, the last row selected and shown, the rows cleared.
// Prints the same lines as bench_list_rows: phase, time, peak memory
// growth, X requests.
#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <sys/resource.h>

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
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    explicit Phase(const char *n) : name(n) {}
    void done()
    {
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        printf("%-8s %10.1f ms %10ld kB %10lu requests\n", name, ms, peakKilobytes() - kb,
               XNextRequest(fl_display) - first);
    }
};

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    fl_open_display();
    Fl_Window window(420, 420);
    Fl_Browser browser(10, 10, 400, 400);
    static int widths[] = {150, 100, 0};
    browser.column_widths(widths);
    browser.column_char('\t');
    browser.type(FL_HOLD_BROWSER);
    window.end();

    Phase fill("fill");
    for (int i = 0; i < rows; i++) {
        char line[64];
        snprintf(line, sizeof line, "row %d\t%d\tkind %d", i + 1, (i * 7919) % 100000, i % 7);
        browser.add(line);
    }
    fill.done();

    Phase show("show");
    window.show();
    settle();
    show.done();

    int page = 0;
    while (page < rows && browser.displayed(page + 1))
        page++;
    Phase pages("pages");
    int steps = 0;
    unsigned long total = 0;
    while (browser.topline() + page <= rows) {
        const unsigned long first = XNextRequest(fl_display);
        browser.topline(browser.topline() + page);
        settle();
        total += XNextRequest(fl_display) - first - 2;
        steps++;
    }
    pages.done();
    printf("perpage  %.1f\n", steps ? static_cast<double>(total) / steps : 0.0);

    Phase end("end");
    browser.value(rows);
    browser.bottomline(rows);
    settle();
    end.done();

    Phase clear("clear");
    browser.clear();
    settle();
    clear.done();
    return 0;
}
