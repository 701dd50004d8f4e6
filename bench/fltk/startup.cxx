/* The FLTK side of the start-up benchmark (bench/startup.cpp): a window
 * of N labelled push buttons in rows of 10, each row a horizontal pack in
 * a vertical one, every button as wide as its label needs.  From the start
 * of main until the server has drawn the last button, then exit at once.
 * Prints "startup N <wall ms> <cpu ms>".  With -close the window, once
 * drawn, is hidden and its buttons deleted: prints "close N <ms>", until
 * the server has processed it all.  Built by the bench scripts only.
 *
 *   fltk_startup N [-close] */
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const auto start = std::chrono::steady_clock::now();
int drawn = 0;
int total = 0;
bool closing = false;
bool drawnAll = false;

double cpuMs()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

void finish()
{
    XSync(fl_display, False);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printf("startup %d %.2f %.2f\n", total, ms, cpuMs());
    fflush(stdout);
    if (closing) {
        drawnAll = true;
        return;
    }
    _exit(0);
}

class CountedButton : public Fl_Button {
public:
    CountedButton(int x, int y, int w, int h, const char *label) : Fl_Button(x, y, w, h, label) {}
    void draw() override
    {
        Fl_Button::draw();
        if (seen)
            return;
        seen = true;
        if (++drawn == total)
            finish();
    }
    bool seen = false;
};

}  // namespace

int main(int argc, char **argv)
{
    total = argc > 1 ? atoi(argv[1]) : 100;
    if (total < 1)
        return 2;
    closing = argc > 2 && strcmp(argv[2], "-close") == 0;
    fl_open_display();
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    std::vector<std::string> labels;
    std::vector<int> widths;
    for (int i = 0; i < total; i++) {
        labels.push_back("Button " + std::to_string(i + 1));
        widths.push_back(static_cast<int>(fl_width(labels.back().c_str())) + 12);
    }
    const int h = fl_height() + 8;
    const int rows = (total + 9) / 10;
    int width = 0;
    for (int r = 0; r < rows; r++) {
        int w = 0;
        for (int i = r * 10; i < std::min(total, r * 10 + 10); i++)
            w += widths[i];
        width = std::max(width, w);
    }

    Fl_Window window(width, rows * h, "startup");
    Fl_Pack column(0, 0, width, rows * h);
    for (int r = 0; r < rows; r++) {
        Fl_Pack *row = new Fl_Pack(0, r * h, width, h);
        row->type(Fl_Pack::HORIZONTAL);
        for (int i = r * 10; i < std::min(total, r * 10 + 10); i++)
            new CountedButton(0, 0, widths[i], h, labels[i].c_str());
        row->end();
    }
    column.end();
    window.end();
    window.show(argc > 1 ? 1 : argc, argv);
    // The last button's first drawing ends the program, or with -close
    // starts the closing.
    if (!closing)
        return Fl::run();
    // Fl::wait() draws, then sleeps until an event comes: with a timeout it
    // returns once the last button is drawn.
    while (!drawnAll)
        Fl::wait(0.01);
    auto t0 = std::chrono::steady_clock::now();
    window.hide();
    column.clear();
    XSync(fl_display, False);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    printf("close %d %.2f\n", total, ms);
    return 0;
}
