/* The demo's files page: a directory view of the user's home (or of
 * /usr/share when there is none) with the directory in an input above it.
 * Double-click a directory, or press Return on it, to enter it; ".." goes
 * up.  Type a path into the input and press Return to go there; "~" and
 * "~user" are expanded.  Selecting a file shows its name below. */
#include "demo.h"

#include <ketrel/ketrel.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The view keeps a useful number of rows in sight.
class filesview : public dirview {
public:
    void GSetLimits() override
    {
        dirview::GSetLimits();
        minwidth = std::max(minwidth, 420);
        minheight = std::max(minheight, 220);
    }
};

std::string startDirectory()
{
    struct stat st;
    const char *home = getenv("HOME");
    if (home && stat(home, &st) == 0 && S_ISDIR(st.st_mode))
        return home;
    return "/usr/share";
}

struct Page : demo_page {
    Page()
    {
        page.Name("filespage");
        page.Vert();
        path.Name("path");
        path.Text("Directory:");
        path.MaxChars(399);
        onReport(path, this, &Page::typed);
        view.Name("view");
        view.DirsFirst();
        view.ApplyInput(path);
        view.SetDir(startDirectory().c_str());
        onReport(view, this, &Page::picked);
        view.Weight(1000);
        status.Name("status");
        status.Output("Double-click a directory to enter it");
        page.Add(path);
        page.Add(view);
        page.Add(status);
    }

    void typed(gadget *, int)
    {
        char text[400];
        path.Input(text, sizeof text);
        if (view.SetDir(text) != 0)
            status.Output("Can't read that directory");
    }

    void picked(gadget *, int)
    {
        char name[256], dir[400], line[700];
        view.GetFile(name, sizeof name);
        view.GetDir(dir, sizeof dir);
        snprintf(line, sizeof line, "%s%s", dir, name);
        status.Output(line);
    }

    input path;
    filesview view;
    output status;
};

}  // namespace

std::unique_ptr<demo_page> filesPage() { return std::make_unique<Page>(); }
