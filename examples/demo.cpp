/* The demo: a gallery of the library's controls on the pages of a tabbed
 * card, one page per family (demo_pages.cpp), under a menu bar with a File
 * menu (Ctrl+O, Ctrl+S, Ctrl+Q) and the library's help menu, above a line
 * that shows what the event loop last reported.  Nothing is given a pixel
 * position: every part measures itself from its font.
 *
 *   ketrel_demo [-tour] [-geometry WxH+X+Y] [-basecolor COLOUR] [-xrm RESOURCE] ...
 *
 * It prints what the loop reports and ends with "Quit" or a close request,
 * once a message box has asked whether to.  File/Open... (Ctrl+O) shows a
 * file dialog and the name it confirmed.  The help menu's "About
 * Ketrel..." (Shift+F12) shows the library's about box, "About program..."
 * the demo's own about window, and its "Ketrel setup..." (F12) the settings
 * dialog: fonts and base colour saved there are what the demo shows at its
 * next start.
 * With -tour it shows each page in turn: when a page is drawn it prints
 * "shot NAME WINDOW" (WINDOW an X window id, or "root" when a pop-up window
 * is open as well) and waits for a line on its standard input before it
 * goes on; after the last page it ends. */
#include "demo.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The gallery's pages in tab order.  `shot` names the page's screenshot.
struct page_entry {
    const char *tab;
    const char *shot;
    std::unique_ptr<demo_page> (*build)();
};

const page_entry kPages[] = {
    {"Toggles", "toggles", togglesPage},
    {"Fields", "fields", fieldsPage},
    {"Sliders", "sliders", slidersPage},
    {"Indicators", "indicators", indicatorsPage},
    {"Pictures", "pictures", picturesPage},
    {"Pop-ups", "popups", popupsPage},
    {"Graphic buttons", "graphic-buttons", graphicButtonsPage},
    {"Built-in graphics", "graphics", graphicsPage},
    {"Splitter", "splitter", splitterPage},
    {"List", "list", listPage},
    {"Files", "files", filesPage},
    {"HTML", "html", htmlPage},
    {"Editor", "editor", editorPage},
    {"Tree", "tree", treePage},
    {"Pages", "pages", listgroupPage},
    {"File names", "file-names", fileNamesPage},
    {"Choosers", "choosers", choosersPage},
    // Further pages go here: each comes from a file of its own
    // (demo_NAME.cpp, listed in CMakeLists.txt) with its builder declared
    // in demo.h.
};

// The demo's own resource defaults: check boxes show a check mark.
const char kFallback[] = "*check: True\n";

// What the help menu's "About program..." shows beside the name and version.
const char kRights[] = "Free to use, change and pass on";
const char kWords[] =
    "<h2>Why this demo</h2>\n"
    "<p>Every page shows one family of the library's controls. Nothing has a pixel position: "
    "each control measures itself from its font, so the same pages fit any font, colour or size "
    "you choose in the settings.</p>\n"
    "<p>Try the <b>Choosers</b> page for the fonts and colour names your server knows.</p>\n";

enum { QUIT = 1, MENUBAR, CARD };

// Items of the File menu.
enum { FILE_OPEN = 1, FILE_SAVE, FILE_QUIT };

// The window's content: the card with every page, and the report line.
struct gallery {
    std::vector<std::unique_ptr<demo_page>> pages;
    card tabs;
    ruler line;
    output report;
    fbutton quit;
    group bottom;
    group top;
    menu bar;
    file_dialog opener;
    // The window a message box asks over before the demo ends; none while
    // touring, which must never wait for an answer.
    appwindow *asker = nullptr;

    gallery()
    {
        for (const page_entry &e : kPages) {
            pages.push_back(e.build());
            tabs.Add(e.tab, pages.back()->page);
        }
        tabs.ID(CARD);
        tabs.Weight(1000);
        report.Text("Last report:");
        report.Output("(none yet)");
        report.Weight(1000);
        quit.Name("quit");
        quit.Text("_Quit");
        quit.ID(QUIT);
        quit.Weight(10);
        bottom.Horiz();
        bottom.Add(report);
        bottom.Add(quit);
        top.Vert();
        top.Add(tabs);
        top.Add(line);
        top.Add(bottom);

        bar.ID(MENUBAR);
        bar.AddMenu("File");
        bar.Add("Open...", "o", FILE_OPEN);
        bar.Add("Save", "s", FILE_SAVE);
        bar.AddRuler();
        bar.Add("Quit", "q", FILE_QUIT);
    }

    void say(const std::string &what)
    {
        report.Output(what.c_str());
        printf("%s\n", what.c_str());
        fflush(stdout);
    }

    // Whether the user confirms ending the demo.
    bool quitConfirmed()
    {
        return !asker || asker->Alert("%s", "_Quit|_Cancel", "Really quit the demo?") == 1;
    }

    // The file dialog of File/Open...; what it confirmed is shown.
    void openFile()
    {
        if (!opener.Start(asker)) {
            say("Open... cancelled");
            return;
        }
        char dir[401], file[256];
        opener.GetDir(dir, sizeof dir);
        opener.GetFile(file, sizeof file);
        say(std::string("Open... chose ") + dir + file);
    }

    // What the loop reported, shown and printed; false when it asks to end.
    bool reported(int result)
    {
        if (result == AW_NOWINDOW)
            return false;
        // The main window is the demo's only application window without a
        // close callback (the about and settings windows close themselves),
        // so a close request is always its own.
        if (result == AW_CLOSEREQUEST)
            return !quitConfirmed();
        if (result != AW_SELECTED)
            return true;
        const int id = appwindow::ID();
        if (id == QUIT || (id == MENUBAR && bar.Menu() == 1 && bar.MID() == FILE_QUIT))
            return !quitConfirmed();
        if (id == MENUBAR && bar.Menu() == 1 && bar.MID() == FILE_OPEN && asker) {
            openFile();
            return true;
        }
        char line[120];
        if (id == MENUBAR) {
            snprintf(line, sizeof line, "menu %d item %d chosen", bar.Menu(), bar.MID());
        } else if (id == CARD) {
            snprintf(line, sizeof line, "page \"%s\" shown", kPages[tabs.Selected()].tab);
        } else {
            gadget *g = gadget::LastSelected();
            const char *name = g ? g->Name() : nullptr;
            snprintf(line, sizeof line, "\"%s\" selected (identifier %d)", name ? name : "?", id);
        }
        say(line);
        return true;
    }
};

/* ---- the tour ---- */

// Handles events until the server has sent everything that drawing the
// current state brings (exposures of newly mapped windows above all) and
// has carried out the drawing.
bool settle(gallery &g, Display *d)
{
    for (;;) {
        XSync(d, False);
        if (!XPending(d))
            return true;
        while (XPending(d))
            if (!g.reported(appwindow::UpdateEvent()))
                return false;
    }
}

// Tells the photographer what to take and waits until it is taken.
bool photograph(const std::string &name, const char *window)
{
    printf("shot %s %s\n", name.c_str(), window);
    fflush(stdout);
    char answer[16];
    return fgets(answer, sizeof answer, stdin) != nullptr;
}

void tour(gallery &g, appwindow &window)
{
    Display *d = window.display();
    char id[32];
    snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window.window()));
    for (size_t i = 0; i < g.pages.size(); i++) {
        g.tabs.Selected(static_cast<int>(i));
        g.say(std::string("page \"") + kPages[i].tab + "\" shown");
        const std::string shot = std::to_string(i + 1) + "-" + kPages[i].shot;
        if (!settle(g, d) || !photograph(shot, id))
            return;
        if (g.pages[i]->TourWindow(true)) {
            bool go_on = settle(g, d) && photograph(shot + "-window", "root");
            g.pages[i]->TourWindow(false);
            if (!go_on)
                return;
        }
    }
}

bool wantsTour(int argc, char **argv)
{
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "-tour") == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    KTprogram program(argv[0], KTP_AUTHOR, "The libketrel authors", KTP_VERSION, "1.2.0",
                      KTP_SUBTITLE, "A font-sensitive demo", KTP_KETRELLOGO, KTP_FALLBACK, kFallback,
                      KTP_RIGHTS, kRights, KTP_HTMLWORDS, kWords, KTP_WWW, "https://example.org/ketrel/",
                      KTP_CREDITNAME, "The libketrel authors", KTP_CREDITWORK, "the library and this demo",
                      KTP_CREDITEMAIL, "ketrel@example.org", KTP_CREDITNAME, "Everyone who tried it",
                      KTP_CREDITWORK, "bug reports and wishes", 0);
    appwindow window("main");
    if (!window.Init(argc, argv))
        return 1;
    const bool touring = wantsTour(argc, argv);

    // The content is deleted after the window has closed, which frees the
    // X windows and resources of every gadget, and before the window and
    // the program object go.
    auto content = std::make_unique<gallery>();
    window.SetMenu(&content->bar);
    window.SetGroup(&content->top);
    if (!window.Create())
        return 1;
    for (auto &page : content->pages)
        page->Created();

    if (touring) {
        tour(*content, window);
    } else {
        content->asker = &window;
        while (content->reported(appwindow::NextEvent()))
            ;
    }
    window.Close();
    content.reset();
    return 0;
}
