/* Start-up of a window of N labelled push buttons in rows of 10: from the
 * start of main until every button is mapped and drawn, then exit.
 * Prints the wall time; bench/startup.sh adds peak memory and, through
 * xtrace, the X requests sent and the replies waited for.
 *
 *   bench_startup N [-display D] */
#include <ketrel.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

int drawn = 0;

class countedbutton : public button {
public:
    void GExpose(XEvent *ev) override
    {
        if (!seen) {
            seen = true;
            drawn++;
        }
        button::GExpose(ev);
    }
    bool seen = false;
};

}  // namespace

int main(int argc, char **argv)
{
    auto start = std::chrono::steady_clock::now();
    int n = argc > 1 ? atoi(argv[1]) : 100;
    KTprogram program(argv[0], 0);
    appwindow window("startup");
    if (!window.Init(argc, argv))
        return 1;

    group top;
    top.Vert();
    std::vector<std::unique_ptr<group>> rows;
    std::vector<std::unique_ptr<countedbutton>> buttons;
    std::vector<std::string> labels;
    labels.reserve(n);
    for (int i = 0; i < n; i++) {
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
    while (drawn < n)
        appwindow::TickEvent();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("%d buttons mapped and drawn in %.1f ms\n", n, ms);
    // Start-up is measured, not tear-down: leave as most programs do.
    fflush(stdout);
    XFlush(window.display());
    _exit(0);
}
