/* The font chooser reading the server's font names: a directory of font
 * aliases put at the head of the server's font path gives 3,000 and
 * 60,000 names (or the numbers given), either 20 names to a family or a
 * family each.  For each: the names the server lists, the time the chooser
 * takes to be created (the names requested and received), the time of the
 * ticks that read them and fill the lists (the ticks given one after
 * another; the loop spreads them 90 ms apart), that time per 1,000 names,
 * which stays flat when the reading is linear, and the longest tick, which
 * is how long the window stops answering at most.
 *
 *   bench_font_names [NAMES...]      (needs DISPLAY and the misc fonts) */
#include <ketrel/ketrel.h>

#include "bench_support.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reading takes at most 60 ticks whatever the number of names (a thirtieth
// of them, or one, a tick); the ticks after it cost nothing.
constexpr int kTicks = 64;
constexpr const char *kTarget = "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1";

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::vector<std::string> fontPath(Display *d)
{
    int n = 0;
    char **list = XGetFontPath(d, &n);
    std::vector<std::string> path(list, list + n);
    if (list)
        XFreeFontPath(list);
    return path;
}

void setFontPath(Display *d, std::vector<std::string> path)
{
    std::vector<char *> entries;
    for (std::string &entry : path)
        entries.push_back(&entry[0]);
    XSetFontPath(d, entries.data(), static_cast<int>(entries.size()));
    XSync(d, False);
}

// `names` aliases in `dir`, `perFamily` sizes of one family after another.
void writeAliases(const std::string &dir, int names, int perFamily)
{
    mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/fonts.dir") << "0\n";
    std::ofstream aliases(dir + "/fonts.alias");
    char name[128];
    for (int i = 0; i < names; i++) {
        snprintf(name, sizeof name, "-bench-family%06d-medium-r-normal--%d-120-75-75-%c-60-iso8859-1", i / perFamily,
                 6 + i % perFamily, i % 3 ? 'p' : 'm');
        aliases << name << ' ' << kTarget << '\n';
    }
}

int listedNames(Display *d)
{
    int n = 0;
    if (char **list = XListFonts(d, "-*-*-*-*-*-*-*-*-*-*-*-*-*-*", 65535, &n))
        XFreeFontNames(list);
    return n;
}

void measure(Xwindows &window, const std::string &dir, int names, int perFamily)
{
    Display *d = window.display();
    const std::vector<std::string> saved = fontPath(d);
    writeAliases(dir, names, perFamily);
    std::vector<std::string> path = saved;
    path.insert(path.begin(), dir);
    setFontPath(d, path);
    const int listed = listedNames(d);

    fontgroup chooser;
    chooser.ParentClass(&window);
    chooser.GSetLimits();
    chooser.Dimensions(window.window(), 0, 0, 580, 380);
    Clock::time_point start = Clock::now();
    chooser.Create();
    bench::drain(d);
    const double create = millisecondsSince(start);
    double total = 0, longest = 0;
    const double cpu = cpuMilliseconds();
    for (int i = 0; i < kTicks; i++) {
        start = Clock::now();
        gadget::HandleEvent(nullptr);
        bench::drain(d);
        const double tick = millisecondsSince(start);
        total += tick;
        longest = std::max(longest, tick);
    }
    const double ticksCpu = cpuMilliseconds() - cpu;
    printf("%8d %10d %8d %12.1f %10.1f %10.1f %14.2f %12.1f\n", names, perFamily, listed, create, total, ticksCpu,
           total * 1000 / std::max(listed, 1), longest);
    fflush(stdout);
    chooser.Free();
    setFontPath(d, saved);
    unlink((dir + "/fonts.alias").c_str());
    unlink((dir + "/fonts.dir").c_str());
    rmdir(dir.c_str());
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; i++)
        if (atoi(argv[i]) > 0)
            counts.push_back(atoi(argv[i]));
    if (counts.empty())
        counts = {3000, 60000};
    KTprogram program("bench_font_names", 0);
    if (!program.Init(static_cast<const char *>(nullptr))) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    Xwindows window;
    window.Create(0, 0, 600, 400);
    window.Open();
    bench::drain(window.display());
    char dir[] = "/tmp/ketrel_font_names.XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    printf("%8s %10s %8s %12s %10s %10s %14s %12s\n", "names", "per family", "listed", "create (ms)", "ticks (ms)",
           "cpu (ms)", "ms/1000 names", "longest (ms)");
    for (int names : counts)
        for (int perFamily : {20, 1})
            measure(window, std::string(dir) + "/aliases", names, perFamily);
    rmdir(dir);
    return 0;
}
