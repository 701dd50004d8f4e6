/* The event loop's cost: CPU used by a loop that waits with nothing to do
 * (it must sleep in select between ticks, never spin), and the time of one
 * event dispatched to a gadget's handlers.
 *
 *   bench_event_loop [seconds]      (default 10; needs DISPLAY) */
#include <ketrel/ketrel.h>

#include <sys/resource.h>
#include <sys/time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double cpuSeconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class counter : public gadget {
public:
    void GExpose(XEvent *) override { exposed++; }
    long exposed = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    int seconds = argc > 1 ? atoi(argv[1]) : 10;
    KTprogram program("bench_event_loop", 0);
    if (!program.Init(static_cast<const char *>(nullptr))) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    Xwindows window;
    window.Create(0, 0, 200, 100);
    window.Open();
    counter target;
    target.ParentClass(&window);
    target.Dimensions(window.window(), 0, 0, 50, 50);
    target.Create();

    // Idle: nothing happens but ticks.
    double cpu0 = cpuSeconds();
    auto wall0 = std::chrono::steady_clock::now();
    long ticks = 0;
    while (std::chrono::steady_clock::now() - wall0 < std::chrono::seconds(seconds)) {
        gadget::TickEvent(nullptr);
        ticks++;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    double cpu = cpuSeconds() - cpu0;
    printf("idle loop: %.1f s wall, %.3f s CPU (%.2f%%), %ld passes (%.1f per second)\n", wall, cpu,
           100.0 * cpu / wall, ticks, ticks / wall);

    // Dispatch: exposures handed to the dispatcher one at a time.
    XEvent ev = {};
    ev.xexpose.type = Expose;
    ev.xexpose.display = program.display();
    ev.xexpose.window = target.gg_win();
    const long rounds = 200000;
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < rounds; i++)
        gadget::HandleEvent(&ev);
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / rounds;
    printf("one dispatched event: %.0f ns (%ld handled)\n", ns, target.exposed);
    return 0;
}
