/* The HTML view with a large document: about 1 MB of generated HTML
 * (headings, paragraphs, bullet and numbered lists, a link every few
 * lines, entities) parsed, laid out and shown; the view resized 20 times;
 * then scrolled to the end with the End key; at last the view deleted
 * with its thousands of windows.  For each phase (load, resize, end,
 * close): the wall time, the peak memory of the process so far, the
 * X windows below the top-level window after the phase, the X requests
 * sent, counted by request sequence numbers, and the CPU time the server
 * spent (when BENCH_SERVER_PID names it).  bench/html_view.sh
 * runs it beside FLTK's help view.
 *
 *   bench_html_view      (needs DISPLAY) */
#include <ketrel/ketrel.h>

#include "bench_support.h"
#include "server_cpu.h"

#include <X11/keysym.h>

#include <unistd.h>

// Under callgrind each phase is dumped as a part of its own, whose trigger
// names the phase ("before" names what ran between two phases).
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_PHASE_DUMP(name) CALLGRIND_DUMP_STATS_AT(name)
#else
#define BENCH_PHASE_DUMP(name) ((void)(name))
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using bench::peakKilobytes;
using bench::drain;
using bench::key;

constexpr size_t kDocumentBytes = 1 << 20;
constexpr int kResizes = 20;
constexpr int kItemBuffer = 512;

// Every window below `w`, counted through the server.
long windowsBelow(Display *d, Window w)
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

// The same document as bench/fltk/html_view.cxx builds.
std::string document()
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

// Runs `body` `steps` times and prints one line of figures.
void phase(Display *d, Window top, const char *name, int steps, const std::function<void()> &body)
{
    BENCH_PHASE_DUMP("before");
    const unsigned long first = XNextRequest(d);
    const double server = bench::serverMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; i++) {
        body();
        drain(d);
    }
    const auto end = std::chrono::steady_clock::now();
    const unsigned long requests = XNextRequest(d) - first;
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    const double serverMs = bench::serverMilliseconds() - server;
    BENCH_PHASE_DUMP(name);
    printf("%-8s %10.1f ms %10ld KB peak %8ld windows %10lu requests %8.0f server-ms\n", name, ms, peakKilobytes(),
           windowsBelow(d, top), requests, serverMs);
}

}  // namespace

int main(int argc, char **argv)
{
    KTprogram program(argv[0], 0);
    if (!program.Init(argc > 1 ? argv[1] : nullptr)) {
        fprintf(stderr, "bench_html_view: no display\n");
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

    std::string html = document();
    printf("document: %zu bytes; %ld KB peak before the view\n", html.size(), peakKilobytes());

    std::unique_ptr<html_gadget> view(new html_gadget);
    view->ParentClass(&window);
    phase(d, window.window(), "load", 1, [&] {
        view->Text(html.c_str());
        view->GSetLimits();
        view->Dimensions(window.window(), 10, 10, 640, 500);
        view->Create();
    });
    html.clear();
    html.shrink_to_fit();

    int step = 0;
    phase(d, window.window(), "resize", kResizes, [&] {
        // Narrower and wider by turns, so that every step wraps the lines anew.
        step++;
        view->Resize(step % 2 ? 420 + step * 5 : 640 - step * 3, 500 - step * 5);
    });

    XSetInputFocus(d, window.window(), RevertToParent, CurrentTime);
    view->ActivateKey();
    drain(d);
    phase(d, window.window(), "end", 1, [&] { key(d, window.window(), XK_End); });
    phase(d, window.window(), "close", 1, [&] { view.reset(); });
    return 0;
}
