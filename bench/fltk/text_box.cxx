// FLTK's text editor with the text box benchmark's workload: a 10 MB text
// of 200,000 lines loaded into the empty editor already on the screen and
// shown, a character typed at the start 1000 times (each shown before the
// next) and paging down from the start to the last line, both as key
// presses handed to the toolkit as if they came from the server,
// everything marked from the end to the start and offered as the PRIMARY
// selection with the cursor and the view at the start, the text replaced.  Prints
// the same lines as bench_text_box: phase, time, peak memory, X requests
// (per step where a phase has steps).
#include <FL/Fl.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/keysym.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <functional>
#include <string>

static const int kLines = 200000;
static const int kLineBytes = 50;  // 49 bytes and the line feed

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

// A press of `sym` in window `w`, decoded and dispatched by the toolkit.
static void key(Window w, KeySym sym)
{
    XEvent ev = {};
    ev.xkey.type = KeyPress;
    ev.xkey.display = fl_display;
    ev.xkey.window = w;
    ev.xkey.root = DefaultRootWindow(fl_display);
    ev.xkey.same_screen = True;
    ev.xkey.keycode = XKeysymToKeycode(fl_display, sym);
    fl_handle(ev);
}

static void phase(const char *name, int steps, const std::function<void()> &body)
{
    const unsigned long first = XNextRequest(fl_display);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; i++) {
        body();
        Fl::flush();
    }
    settle();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("%-8s %10.1f ms %10ld KB peak %10.1f requests%s\n", name, ms, peakKilobytes(),
           static_cast<double>(XNextRequest(fl_display) - first) / steps, steps > 1 ? " per step" : "");
}

int main()
{
    fl_open_display();
    Fl_Window window(660, 520, "bench");
    Fl_Text_Buffer buffer;
    Fl_Text_Editor editor(10, 10, 640, 500);
    editor.buffer(&buffer);
    editor.textfont(FL_COURIER);
    editor.textsize(13);
    window.end();

    std::string text;
    text.reserve(static_cast<size_t>(kLines) * kLineBytes + 1);
    for (int i = 0; i < kLines; i++) {
        char line[64];
        snprintf(line, sizeof line, "%08d the quick brown fox jumps over the lazy dog.", i);
        text.append(line, kLineBytes - 1);
        text += '\n';
    }
    printf("text: %zu bytes in %d lines; %ld KB peak before the editor\n", text.size(), kLines, peakKilobytes());

    window.show();
    Fl::focus(&editor);
    settle();
    const Window xid = fl_xid(&window);
    phase("load", 1, [&] { buffer.text(text.c_str()); });
    text.clear();
    text.shrink_to_fit();
    editor.insert_position(0);
    settle();
    phase("type", 1000, [&] { key(xid, XK_x); });
    editor.insert_position(0);
    editor.show_insert_position();
    settle();
    int pages = 0;
    const unsigned long first = XNextRequest(fl_display);
    const auto start = std::chrono::steady_clock::now();
    while (editor.insert_position() < buffer.line_start(buffer.length()) && pages < kLines) {
        key(xid, XK_Next);
        Fl::flush();
        pages++;
    }
    settle();
    printf("%-8s %10.1f ms %10ld KB peak %10.1f requests per step\n", "pages",
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
           peakKilobytes(), static_cast<double>(XNextRequest(fl_display) - first) / std::max(pages, 1));
    printf("after paging: %d pages\n", pages);
    phase("mark", 1, [&] {
        buffer.select(0, buffer.length());
        editor.insert_position(0);
        editor.show_insert_position();
        char *all = buffer.selection_text();
        Fl::copy(all, static_cast<int>(strlen(all)), 0);
        free(all);
    });
    phase("replace", 1, [&] { buffer.text("a short text\n"); });
    return 0;
}
