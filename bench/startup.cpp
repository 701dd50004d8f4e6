/* Start-up of a window of N labelled push buttons in rows of 10: from the
 * start of main until the server has drawn the last button, then exit at
 * once.  Prints "startup N <wall ms> <cpu ms>", the CPU time of the whole
 * process.  bench/compare.sh runs it beside the same window made with
 * FLTK (bench/fltk/startup.cxx) and adds peak memory and the X requests.
 *
 * With -serve the window is made, everything the server sent for it is
 * waiting, and the program serves it the way an application's "serve what
 * is pending" loop does, calling appwindow::UpdateEvent until it reports
 * nothing left: prints "serve N <ms> <calls>", the time of that loop alone.
 *
 * With -close the window, once drawn, is closed and its buttons deleted:
 * prints "close N <ms>", until the server has processed it all.
 *
 *   bench_startup N [-display D] [-serve] [-close] */
#include <ketrel/ketrel.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const auto start = std::chrono::steady_clock::now();
int drawn = 0;
int total = 0;
bool serving = false;
bool closing = false;
bool drawnAll = false;

double cpuMs()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Once the server has drawn the last button: the figures, and out.
void finish(Display *d)
{
    XSync(d, False);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("startup %d %.2f %.2f\n", total, ms, cpuMs());
    fflush(stdout);
    if (closing) {
        drawnAll = true;
        return;
    }
    _exit(0);
}

class countedbutton : public button {
public:
    void GExpose(XEvent *ev) override
    {
        button::GExpose(ev);
        if (!seen) {
            seen = true;
            if (++drawn == total && !serving)
                finish(display());
        }
    }
    bool seen = false;
};

}  // namespace

int main(int argc, char **argv)
{
    total = argc > 1 ? atoi(argv[1]) : 100;
    if (total < 1)
        return 2;
    for (int i = 2; i < argc; i++) {
        serving = serving || strcmp(argv[i], "-serve") == 0;
        closing = closing || strcmp(argv[i], "-close") == 0;
    }
    KTprogram program(argv[0], 0);
    appwindow window("startup");
    if (!window.Init(argc, argv))
        return 1;

    group top;
    top.Vert();
    std::vector<std::unique_ptr<group>> rows;
    std::vector<std::unique_ptr<countedbutton>> buttons;
    std::vector<std::string> labels;
    labels.reserve(total);
    for (int i = 0; i < total; i++) {
        if (i % 10 == 0) {
            rows.emplace_back(new group);
            rows.back()->Horiz();
            top.Add(rows.back().get());
        }
        labels.push_back("Button " + std::to_string(i + 1));
        buttons.emplace_back(new countedbutton);
        buttons.back()->Text(labels.back().c_str());
        rows.back()->Add(buttons.back().get());
    }
    window.SetGroup(&top);
    window.Create();
    if (serving) {
        XSync(window.display(), False);
        auto t0 = std::chrono::steady_clock::now();
        long calls = 0;
        while (appwindow::UpdateEvent() != AW_IDLE)
            calls++;
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        printf("serve %d %.2f %ld\n", total, ms, calls);
        return 0;
    }
    // The last button's first drawing ends the program, or with -close
    // starts the closing: NextEvent returns only with a selection,
    // TickEvent after at most a tick.
    if (!closing)
        for (;;)
            appwindow::NextEvent();
    while (!drawnAll)
        appwindow::TickEvent();
    Display *d = window.display();
    auto t0 = std::chrono::steady_clock::now();
    window.Close();
    buttons.clear();
    rows.clear();
    XSync(d, False);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    printf("close %d %.2f\n", total, ms);
    return 0;
}
