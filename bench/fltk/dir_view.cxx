// FLTK's file browser on the directory view benchmark's directory: the
// browser loads DIR (it reads and sorts the whole directory at once) and is
// shown.  Prints the same lines as bench_dir_view: the first rows and the
// whole listing arrive together, and the one "tick" is the whole load.
#include <FL/Fl.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>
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

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: fltk_dir_view DIR N\n");
        return 2;
    }
    fl_open_display();
    Fl_Window window(420, 420);
    Fl_File_Browser browser(10, 10, 400, 400);
    browser.type(FL_HOLD_BROWSER);
    window.end();
    window.show();
    Fl::flush();
    XSync(fl_display, False);

    const long kb = peakKilobytes();
    const auto start = std::chrono::steady_clock::now();
    browser.load(argv[1], fl_casenumericsort);
    Fl::flush();
    XSync(fl_display, False);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("%-8s %10.1f ms\n", "first", ms);
    printf("%-8s %10.1f ms %10ld kB %10d rows\n", "listed", ms, peakKilobytes() - kb, browser.size());
    printf("%-8s %10.1f ms %10d ticks\n", "tick", ms, 1);
    return 0;
}
