/* Scrolling through the scrolled view: a canvas of 1000, 2000 and 4000
 * pixels square with a grid drawn on it, shown in a 400 x 300 view, scrolled
 * 1000 steps of one line (the Down and Up keys) and 100 page steps (a click
 * beside the vertical scroll bar's knob), turning at either end.  For each
 * step: the X requests it sends, the exposures it causes included (counted
 * by request sequence numbers, without the two synchronisations that end
 * the step), and the time until the server has done it all.  The view moves
 * the canvas's window, so the server shifts the pixels and only the strip
 * that comes into view is drawn: the requests per step must not grow with
 * the canvas.  Each size runs twice: with the server keeping the canvas's
 * hidden parts (backing store, the gadgets' default) nothing needs drawing
 * at all; without it (the "backingstore" resource False) the canvas copies
 * the strip that comes into view from its pixmap.
 *
 *   bench_scrolled_view      (needs DISPLAY) */
#include <ketrel/ketrel.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// A canvas with a grid, drawn into its pixmap once it exists.
class grid : public graphic {
public:
    explicit grid(int n) : n(n) { Size(n, n); }
    int Create() override
    {
        if (!graphic::Create())
            return 0;
        Foreground(static_cast<int>(col_shadow()));
        for (int at = 0; at < n; at += 50) {
            Line(at, 0, at, n - 1);
            Line(0, at, n - 1, at);
        }
        return 1;
    }
    int n;
};

struct Figures {
    double requests = 0;
    unsigned long most = 0;
    double microseconds = 0;
};

class Bench {
public:
    Bench(Display *d, visible &view) : d(d), view(view) {}

    // Runs `steps` steps; `step(forward)` does one and answers whether the
    // view moved, else the direction turns.
    template <class Step>
    Figures run(int steps, Step step)
    {
        Figures f;
        bool forward = true;
        for (int i = 0; i < steps; i++) {
            const unsigned long first = XNextRequest(d);
            const auto start = std::chrono::steady_clock::now();
            if (!step(forward))
                forward = !forward;
            XSync(d, False);
            drain();
            XSync(d, False);
            const auto end = std::chrono::steady_clock::now();
            const unsigned long sent = XNextRequest(d) - first - 2;
            f.requests += sent;
            f.most = std::max(f.most, sent);
            f.microseconds += std::chrono::duration<double, std::micro>(end - start).count();
        }
        f.requests /= steps;
        f.microseconds /= steps;
        return f;
    }

    void drain()
    {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            gadget::HandleEvent(&ev);
        }
    }

    bool lineStep(scroller *bar, bool forward)
    {
        const int before = bar->Position();
        XEvent ev = {};
        ev.xkey.type = KeyPress;
        ev.xkey.display = d;
        ev.xkey.window = view.gg_win();
        ev.xkey.root = DefaultRootWindow(d);
        ev.xkey.same_screen = True;
        ev.xkey.keycode = XKeysymToKeycode(d, forward ? XK_Down : XK_Up);
        gadget::HandleEvent(&ev);
        return bar->Position() != before;
    }

    // A click near the far end of the bar pages forward, one near the
    // near end back.
    bool pageStep(scroller *bar, bool forward)
    {
        const int before = bar->Position();
        XEvent ev = {};
        ev.xbutton.type = ButtonPress;
        ev.xbutton.display = d;
        ev.xbutton.window = bar->gg_win();
        ev.xbutton.root = DefaultRootWindow(d);
        ev.xbutton.same_screen = True;
        ev.xbutton.button = Button1;
        ev.xbutton.x = bar->gg_width() / 2;
        ev.xbutton.y = forward ? bar->gg_height() - 6 : 6;
        ev.xbutton.time = clock += 1000;    // never a double click
        gadget::HandleEvent(&ev);
        ev.xbutton.type = ButtonRelease;
        gadget::HandleEvent(&ev);
        return bar->Position() != before;
    }

private:
    Display *d;
    visible &view;
    Time clock = 0;
};

scroller *verticalBar(Display *d, visible &view)
{
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    scroller *found = nullptr;
    XQueryTree(d, view.gg_win(), &root, &parent, &kids, &n);
    for (unsigned i = 0; i < n && !found; i++)
        if (ggs *r = FindGG(kids[i], 0))
            if (scroller *s = dynamic_cast<scroller *>(r->gg); s && s->gg_height() > s->gg_width())
                found = s;
    if (kids)
        XFree(kids);
    return found;
}

// One canvas size, with or without backing store: the line and page figures.
bool measure(Display *d, Xwindows &window, int n, bool backing)
{
    grid canvas(n);
    visible view;
    view.ParentClass(&window);
    view.Apply(canvas);
    canvas.SetResource("backingstore", backing ? "True" : "False");
    view.GSetLimits();
    view.Dimensions(window.window(), 10, 10, 400, 300);
    scroller *bar = view.Create() && canvas.gg_win() ? verticalBar(d, view) : nullptr;
    if (!bar) {
        fprintf(stderr, "no canvas of %d pixels in a scrolled view\n", n);
        return false;
    }
    Bench bench(d, view);
    XSync(d, False);
    bench.drain();
    view.ActivateKey();
    Figures lines = bench.run(1000, [&](bool forward) { return bench.lineStep(bar, forward); });
    Figures pages = bench.run(100, [&](bool forward) { return bench.pageStep(bar, forward); });
    printf("%4dx%-4d %-8s %9.2f %9lu %10.1f %9.2f %9lu %10.1f\n", n, n, backing ? "backed" : "drawn",
           lines.requests, lines.most, lines.microseconds, pages.requests, pages.most, pages.microseconds);
    view.Free();
    return true;
}

}  // namespace

int main()
{
    KTprogram program("bench_scrolled_view", 0);
    if (!program.Init(static_cast<const char *>(nullptr))) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    Xwindows window;
    window.Create(0, 0, 420, 320);
    window.Open();

    printf("%-18s %-30s %-30s\n", "", "1000 line steps", "100 page steps");
    printf("%-18s %9s %9s %10s %9s %9s %10s\n", "canvas", "req/step", "most", "us/step", "req/step", "most",
           "us/step");
    for (int n : {1000, 2000, 4000})
        for (bool backing : {true, false})
            if (!measure(program.display(), window, n, backing))
                return 1;
    return 0;
}
