/* Memory of the HTML view from page to page: a large generated page
 * (headings with anchors, paragraphs with links, lists) shown, then a
 * small one, some rounds over.  After each page it prints the resident
 * size, what the program holds on malloc's heap (live bytes), the heap
 * malloc keeps for it (of which the free part) and the blocks malloc
 * mapped on their own.  The largest blocks of a document's items are
 * mapped by the engine itself and count in the resident size only.  A
 * resident size that grows from round to round while the live bytes stay
 * flat is memory the allocator keeps, not the program.
 *
 *   bench_html_memory [megabytes [rounds]]     5 and 6 by default; needs DISPLAY */
#include <ketrel/ketrel.h>

#include "bench_support.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Resident memory of this process in kilobytes.
long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = fopen("/proc/self/statm", "r")) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string page(size_t bytes)
{
    std::string html = "<html><body>\n";
    char item[1024];
    for (int i = 0; html.size() < bytes; i++) {
        snprintf(item, sizeof item,
                 "<h3><a name=\"s%d\">Section %d</a></h3>\n"
                 "<p>Paragraph %d tells of caf&eacute;s &amp; readers, <b>bold</b>, <i>italic</i> and "
                 "<tt>fixed</tt> words, then <a href=\"#s%d\">links to the next section</a> and goes on\n"
                 "so that the line has to wrap at the width of the view at least once.</p>\n"
                 "<ul><li>First point of %d<li>Second point, see <a href=\"#s%d\">the one before</a></ul>\n",
                 i, i, i, i + 1, i, i > 0 ? i - 1 : 0);
        html += item;
    }
    return html + "</body></html>\n";
}

// Serves what the server sent through the library's loop, which gives
// Xlib's spare event nodes back once the queue is empty.
void serve(Display *d)
{
    XSync(d, False);
    XEvent ev;
    while (gadget::UpdateEvent(&ev) != HE_IDLE || XPending(d))
        ;
}

void report(const char *what, int round)
{
    const struct mallinfo2 m = mallinfo2();
    printf("%-6s %2d %9ld KB resident %9zu KB live %9zu KB heap %9zu KB free in heap %9zu KB mapped\n", what, round,
           residentKilobytes(), m.uordblks / 1024, m.arena / 1024, m.fordblks / 1024, m.hblkhd / 1024);
    fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    const long megabytes = argc > 1 ? std::max(1L, atol(argv[1])) : 5;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 6;
    KTprogram program(argv[0], 0);
    if (!program.Init(nullptr)) {
        fprintf(stderr, "bench_html_memory: no display\n");
        return 1;
    }
    Display *d = program.display();
    Xwindows window;
    window.Name("bench");
    if (!window.Create(0, 0, 660, 520))
        return 1;
    window.Open();
    auto view = std::make_unique<html_gadget>();
    view->ParentClass(&window);
    view->Text("<body>start");
    view->GSetLimits();
    view->Dimensions(window.window(), 10, 10, 640, 500);
    view->Create();
    serve(d);

    const std::string large = page(static_cast<size_t>(megabytes) << 20);
    const std::string small = page(2000);
    printf("large page %zu bytes, small page %zu bytes\n", large.size(), small.size());
    report("start", 0);
    for (int round = 1; round <= rounds; round++) {
        view->Text(large.c_str());
        serve(d);
        report("large", round);
        view->Text(small.c_str());
        serve(d);
        report("small", round);
    }
    view.reset();
    serve(d);
    report("gone", rounds);
    if (getenv("BENCH_MALLOC_STATS"))
        malloc_stats();
    return 0;
}
