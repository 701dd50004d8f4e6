/* The FLTK side of the click benchmark (bench/click.cpp): one push button
 * in a window; once it is drawn it prints "ready X Y" (the button's middle
 * on the root window), then writes one byte "c" to standard output from
 * the button's callback at every click.  Built by bench/compare.sh only.
 *
 *   fltk_click */
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

class ReadyButton : public Fl_Button {
public:
    ReadyButton(int x, int y, int w, int h, const char *label) : Fl_Button(x, y, w, h, label) {}
    void draw() override
    {
        Fl_Button::draw();
        if (shown)
            return;
        shown = true;
        Fl_Window *top = window();
        printf("ready %d %d\n", top->x_root() + x() + w() / 2, top->y_root() + y() + h() / 2);
        fflush(stdout);
    }
    bool shown = false;
};

void clicked(Fl_Widget *, void *)
{
    if (write(STDOUT_FILENO, "c", 1) != 1)
        exit(1);
}

}  // namespace

int main(int argc, char **argv)
{
    Fl_Window window(80, 40, "click");
    ReadyButton b(5, 5, 70, 30, "Click");
    b.callback(clicked);
    window.end();
    window.show(1, argv);
    (void)argc;
    return Fl::run();
}
