// FLTK's help view with the HTML view benchmark's workload: the same
// generated document of about 1 MB parsed, laid out and shown; the view
// resized 20 times; scrolled to the end; deleted.  Prints the same lines as
// bench_html_view: phase, time, peak memory, X windows below the
// top-level window, X requests, the server's CPU time.
#include <FL/Fl.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include "../server_cpu.h"
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

// The document grows until it reaches at least this size; each pass adds two items of under 512
// bytes, so it overshoots by less than 1 KB plus the closing tags.
static const size_t kDocumentBytes = 1 << 20;
static const int kResizes = 20;
static const int kItemBuffer = 512;

static long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Counts every window below `w` at any depth, not `w` itself; a window whose tree cannot be
// queried counts as zero. The child list is freed only after the recursion has used it.
static long windowsBelow(Display *d, Window w)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return 0;
    long count = n;
    for (unsigned i = 0; i < n; i++)
        count += windowsBelow(d, children[i]);
    if (children)
        XFree(children);
    return count;
}

// Flushes drawing, waits for the server, then serves events until none is pending, and syncs again
// so the requests those events caused are also done before timing stops.
static void settle()
{
    Fl::flush();
    XSync(fl_display, False);
    while (Fl::wait(0) > 0) {
    }
    XSync(fl_display, False);
}

// The same document as bench/html_view.cpp builds.
static std::string document()
{
    std::string html = "<html><body>\n";
    html.reserve(kDocumentBytes + kItemBuffer * 4);
    for (int i = 0; html.size() < kDocumentBytes; i++) {
        char item[kItemBuffer];
        snprintf(item, sizeof item,
                 "<h3><a name=\"s%d\">Section %d</a></h3>\n"
                 "<p>Paragraph %d tells of caf&eacute;s &amp; na&iuml;ve readers, &lt;tags&gt; and "
                 "&quot;quotes&quot;, prices of 5&nbsp;&pound; &plusmn; 1, &copy; nobody.\n"
                 "It goes on with <b>bold</b>, <i>italic</i> and <tt>fixed</tt> words for a while,\n"
                 "then <a href=\"#s%d\">links to the next section</a> and keeps going so that\n"
                 "the line has to wrap at the width of the view at least once.</p>\n",
                 i, i, i, i + 1);
        html += item;
        snprintf(item, sizeof item,
                 "<ul><li>First point of %d<li>Second point, see <a href=\"#s%d\">the one before</a>"
                 "<li>Third point &middot; &frac12; done</ul>\n"
                 "<ol><li>Step one<li>Step two &raquo; three<li>Step <a href=\"page%d.html\">elsewhere</a></ol>\n",
                 i, i > 0 ? i - 1 : 0, i);
        html += item;
    }
    html += "</body></html>\n";
    return html;
}

static Fl_Window *top;

// Requests are the difference of the next request serials, so they cover every step of the phase.
// The windows are counted after the phase, on the top-level window that `top` names.
static void phase(const char *name, int steps, const std::function<void()> &body)
{
    const unsigned long first = XNextRequest(fl_display);
    const double server = bench::serverMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; i++) {
        body();
        settle();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const unsigned long requests = XNextRequest(fl_display) - first;
    const double serverMs = bench::serverMilliseconds() - server;
    printf("%-8s %10.1f ms %10ld KB peak %8ld windows %10lu requests %8.0f server-ms\n", name, ms, peakKilobytes(),
           windowsBelow(fl_display, fl_xid(top)), requests, serverMs);
}

int main()
{
    fl_open_display();
    Fl_Window window(660, 520, "bench");
    // `phase` counts windows below this window, so it must be set before the first phase.
    top = &window;
    Fl_Help_View *view = new Fl_Help_View(10, 10, 640, 500);
    window.end();
    window.show();
    settle();

    std::string html = document();
    printf("document: %zu bytes; %ld KB peak before the view\n", html.size(), peakKilobytes());

    phase("load", 1, [&] {
        view->value(html.c_str());
        view->redraw();
    });
    html.clear();
    html.shrink_to_fit();

    int step = 0;
    phase("resize", kResizes, [&] {
        step++;
        // Odd steps widen and even steps narrow while the height shrinks: step 1 gives 425 x 495,
        // step 2 gives 634 x 490, and step 20 gives 580 x 400.
        view->resize(10, 10, step % 2 ? 420 + step * 5 : 640 - step * 3, 500 - step * 5);
        window.redraw();
    });
    phase("end", 1, [&] { view->topline(view->size()); });
    phase("close", 1, [&] {
        // The view is removed from the window before it is deleted, and the window is redrawn
        // without it.
        window.remove(view);
        delete view;
        window.redraw();
    });
    return 0;
}
