/* The wrapping text box with hostile shapes of text, at three sizes each so
 * that the growth shows: line feeds only, one line without a space, and
 * short words on short lines.  For each: the time of the first wrap and of
 * ten width changes (half of them cut a line, half cut none), and the time
 * per megabyte; flat figures per megabyte across the sizes mean linear.
 *
 *   bench_text_wrap     (needs DISPLAY) */
#include <ketrel/ketrel.h>

#include "bench_support.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string shape(int kind, size_t bytes)
{
    if (kind == 0)
        return std::string(bytes, '\n');
    if (kind == 1)
        return std::string(bytes, 'x');
    std::string text;
    text.reserve(bytes + 32);
    while (text.size() < bytes)
        text += "short words on a line\n";
    return text;
}

const char *const kShapes[] = {"line feeds", "one line, no space", "short lines"};

}  // namespace

int main(int argc, char **argv)
{
    appwindow window("main");
    if (!window.Init(argc, argv))
        return 1;
    autotextbox box;
    box.MinRows(20);
    box.MinCols(60);
    group content;
    content.Add(box);
    window.SetGroup(&content);
    if (!window.Create())
        return 1;
    Display *d = window.display();
    bench::drain(d);
    const int height = box.gg_height();
    printf("%-20s %8s %10s %12s %14s %16s\n", "text", "MB", "wrap (s)", "wrap s/MB", "10 widths (s)",
           "10 widths s/MB");
    for (int kind = 0; kind < 3; kind++) {
        for (size_t megabytes : {1, 2, 4}) {
            const std::string text = shape(kind, megabytes << 20);
            auto start = std::chrono::steady_clock::now();
            box.ReplaceText(text.c_str());
            bench::drain(d);
            const double wrap = seconds(start);
            start = std::chrono::steady_clock::now();
            for (int i = 0; i < 10; i++)
                box.Resize(i % 2 ? 500 : 100 + 20 * i, height);
            bench::drain(d);
            const double widths = seconds(start);
            printf("%-20s %8zu %10.3f %12.3f %14.3f %16.3f\n", kShapes[kind], megabytes, wrap, wrap / megabytes,
                   widths, widths / megabytes);
            fflush(stdout);
        }
    }
    return 0;
}
