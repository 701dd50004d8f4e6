/* The text box with a large text: 10 MB in 200,000 lines loaded into the
 * empty box already on the screen and shown, a character typed at the
 * start 1000 times and paging down from the start to the last line, both
 * as key presses handed to the box as if they came from the server (the
 * peers get theirs the same way), everything marked from the end to the
 * start and offered as the PRIMARY selection with the cursor and the view
 * at the start, and the whole text replaced.  For each phase (load, type, pages, mark,
 * replace): the wall time, the peak memory of the process so far, and the
 * X requests sent (per step where a phase has steps: per page when
 * paging), counted by request sequence numbers.  bench/text_box.sh runs it
 * beside FLTK's and Tk's text editors.
 *
 *   bench_text_box      (needs DISPLAY) */
#include <ketrel/ketrel.h>

#include "bench_support.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using bench::peakKilobytes;
using bench::drain;
using bench::key;

constexpr int kLines = 200000;
constexpr int kLineBytes = 50;      // 49 bytes and the line feed: 10 MB
constexpr int kLineBuffer = 64;

// Runs `body` `steps` times and prints one line of figures.
void phase(Display *d, const char *name, int steps, const std::function<void()> &body)
{
    const unsigned long first = XNextRequest(d);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; i++)
        body();
    drain(d);
    const auto end = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    const double requests = static_cast<double>(XNextRequest(d) - first) / steps;
    printf("%-8s %10.1f ms %10ld KB peak %10.1f requests%s\n", name, ms, peakKilobytes(), requests,
           steps > 1 ? " per step" : "");
}

}  // namespace

int main(int argc, char **argv)
{
    KTprogram program(argv[0], 0);
    if (!program.Init(argc > 1 ? argv[1] : nullptr)) {
        fprintf(stderr, "bench_text_box: no display\n");
        return 1;
    }
    Display *d = program.display();
    Xwindows window;
    window.Name("bench");
    if (!window.Create(0, 0, 660, 520))
        return 1;
    window.Event(KeyPressMask);
    window.Open();
    XSync(d, False);

    std::string text;
    text.reserve(static_cast<size_t>(kLines) * kLineBytes + 1);
    for (int i = 0; i < kLines; i++) {
        char line[kLineBuffer];
        snprintf(line, sizeof line, "%08d the quick brown fox jumps over the lazy dog.", i);
        text.append(line, kLineBytes - 1);
        text += '\n';
    }
    printf("text: %zu bytes in %d lines; %ld KB peak before the box\n", text.size(), kLines, peakKilobytes());

    textbox box;
    box.Font("6x13");
    box.ParentClass(&window);
    box.Dimensions(window.window(), 10, 10, 640, 500);
    box.Create();
    XSetInputFocus(d, window.window(), RevertToParent, CurrentTime);
    box.ActivateKey();
    drain(d);
    phase(d, "load", 1, [&] { box.AppendText(text.c_str()); });
    text.clear();
    text.shrink_to_fit();
    printf("visible: %d rows, %d columns\n", box.visible_rows(), box.visible_cols());

    box.CursorTo(0, 0);
    drain(d);
    phase(d, "type", 1000, [&] { key(d, window.window(), XK_x); });
    // Paging from column 0, so that every page shows text, until the
    // cursor is on the last line.
    box.CursorTo(0, 0);
    drain(d);
    int pages = 0, column = 0, line = 0;
    const auto atEnd = [&] {
        box.Cursor(column, line);
        return line >= box.TotalLines() - 1;
    };
    const unsigned long first = XNextRequest(d);
    const auto start = std::chrono::steady_clock::now();
    while (!atEnd() && pages < kLines) {
        key(d, window.window(), XK_Next);
        pages++;
    }
    drain(d);
    printf("%-8s %10.1f ms %10ld KB peak %10.1f requests per step\n", "pages",
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
           peakKilobytes(), static_cast<double>(XNextRequest(d) - first) / std::max(pages, 1));
    printf("after paging: %d pages, top line %d, cursor line %d\n", pages, box.TopLine(), line);
    phase(d, "mark", 1, [&] { box.MarkTo(0, 0); });
    phase(d, "replace", 1, [&] { box.ReplaceText("a short text\n"); });
    return 0;
}
