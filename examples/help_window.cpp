/* help_window: a main window whose Help button opens a second window with
 * an HTML view.  Closing the help window (its Close button or the window
 * manager's close) only closes that window: it has a close callback of its
 * own, so the loop never reports its close as the program's.  Help opens it
 * again as often as the user likes: closing a window forgets its group and
 * empties it, so each opening fills the group and hands it over anew.
 *     g++ help_window.cpp $(pkg-config --cflags --libs ketrel) */
#include <ketrel/ketrel.h>

#include <cstdio>
#include <cstdlib>

enum { HELP = 1, QUIT, CLOSE_HELP };

const char kHelp[] =
    "<html><body>"
    "<h1>Help</h1>"
    "<p>This window shows <b>HTML</b>: headings, <i>styles</i>, <tt>fixed-width text</tt>, "
    "lists and <a href=\"more\">links</a>.</p>"
    "<ul><li>Resize the window: the text wraps again.</li>"
    "<li>Page Up, Page Down, Home and End scroll.</li></ul>"
    "<pre>Preformatted text\n  keeps its spaces.</pre>"
    "</body></html>";

struct HelpWindow : callable {
    appwindow window{"help"};
    html_gadget view;
    // An fbutton is never taller than its label needs, so the view takes
    // the rest of the window's height.  A plain button grows like the view,
    // and with their equal default weights each would get half.
    fbutton close;
    group content;
    bool open = false;

    HelpWindow()
    {
        view.Text(kHelp);
        close.Text("_Close");
        close.ID(CLOSE_HELP);
        content.Vert();
        // The window manager's close of this window closes it alone.
        window.Callback(this, &HelpWindow::closed);
    }

    void closed(callable *, appwindow *) { hide(); }

    void show()
    {
        if (open)
            return;
        // The last Close emptied the group: its members go in again, and
        // the window gets the group again before it is created.
        content.Add(view);
        content.Add(close);
        window.Init();
        window.Title("Help");
        window.SetGroup(&content);
        window.InitSize(150);
        open = window.Create() != 0;
    }

    // Both ways of closing end here, so that Help opens the window again.
    void hide()
    {
        window.Close();
        open = false;
    }
};

int main(int argc, char **argv)
{
    KTprogram program(argv[0], KTP_AUTHOR, "Me", 0);
    appwindow window("main");
    if (!window.Init(argc, argv)) {
        fprintf(stderr, "%s: cannot open display\n", argv[0]);
        return 1;
    }
    button help, quit;
    help.Text("_Help");
    help.ID(HELP);
    quit.Text("_Quit");
    quit.ID(QUIT);
    group row;
    row.Horiz();
    row.Add(help);
    row.Add(quit);
    window.SetGroup(&row);
    if (!window.Create())
        return 1;

    HelpWindow helpWindow;
    if (getenv("KETREL_EXAMPLE_ONCE")) {
        helpWindow.show();
        XSync(window.display(), False);
        while (appwindow::UpdateEvent() != AW_IDLE)
            ;
        helpWindow.hide();
        return 0;
    }
    for (;;) {
        int result = appwindow::NextEvent();
        if (result == AW_CLOSEREQUEST || result == AW_NOWINDOW)   // the main window was closed
            break;
        if (result != AW_SELECTED)
            continue;
        if (appwindow::ID() == HELP)
            helpWindow.show();
        else if (appwindow::ID() == CLOSE_HELP)
            helpWindow.hide();
        else if (appwindow::ID() == QUIT)
            break;
    }
    helpWindow.hide();
    window.Close();
    return 0;
}
