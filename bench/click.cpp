/* One push button in a window, for clicks sent from outside: once the
 * button is drawn it prints "ready X Y" (the button's middle on the root
 * window), then writes one byte "c" to standard output each time the
 * button's identifier comes back from NextEvent.  bench/compare.sh clicks
 * it through XTest (bench/driver/click_driver.c), counts its system calls
 * per click and its wake-ups while it waits, beside the same window made
 * with FLTK (bench/fltk/click.cxx).
 *
 *   bench_click [-display D] */
#include <ketrel/ketrel.h>

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kButtonId = 7;

class readybutton : public button {
public:
    void GExpose(XEvent *ev) override
    {
        button::GExpose(ev);
        if (shown)
            return;
        shown = true;
        int x, y;
        GetPositionOnRoot(display(), gg_win(), x, y);
        printf("ready %d %d\n", x + gg_width() / 2, y + gg_height() / 2);
        fflush(stdout);
    }
    bool shown = false;
};

}  // namespace

int main(int argc, char **argv)
{
    KTprogram program(argv[0], 0);
    appwindow window("click");
    if (!window.Init(argc, argv))
        return 1;
    group top;
    readybutton b;
    b.Text("Click");
    b.ID(kButtonId);
    top.Add(&b);
    window.SetGroup(&top);
    window.Create();
    for (;;) {
        if (appwindow::NextEvent() == AW_SELECTED && appwindow::ID() == kButtonId &&
            write(STDOUT_FILENO, "c", 1) != 1)
            return 1;
    }
}
