/* menu_window: a window with a menu bar, keyboard shortcuts and a message
 * box that asks before the program ends, whether the user chose File/Quit,
 * pressed Ctrl+Q, clicked the Quit button or closed the window.  The help
 * menu at the right end of the bar is the library's own.
 *     g++ menu_window.cpp $(pkg-config --cflags --libs ketrel) */
#include <ketrel/ketrel.h>

#include <cstdio>
#include <cstdlib>

enum { MENUBAR = 1, QUIT };                 // gadget identifiers
enum { FILE_NEW = 1, FILE_QUIT };           // items of the File menu
enum { EDIT_COPY = 1, EDIT_PASTE };         // items of the Edit menu

int main(int argc, char **argv)
{
    KTprogram program(argv[0], KTP_AUTHOR, "Me", KTP_VERSION, "1.0", 0);
    appwindow window("main");
    if (!window.Init(argc, argv)) {
        fprintf(stderr, "%s: cannot open display\n", argv[0]);
        return 1;
    }

    menu bar;
    bar.ID(MENUBAR);
    bar.AddMenu("_File");                   // "f" drawn underlined; opens with the mouse
    bar.Add("New", "n", FILE_NEW);          // shown and bound as Ctrl+N
    bar.AddRuler();
    bar.Add("Quit", "q", FILE_QUIT);
    bar.AddMenu("_Edit");
    bar.Add("Copy", "c", EDIT_COPY);
    bar.Add("Paste", "v", EDIT_PASTE);

    output status;
    status.Text("Last choice:");
    status.Output("none yet");
    button quit;
    quit.Text("_Quit");
    quit.ID(QUIT);
    group content;
    content.Vert();
    content.Add(status);
    content.Add(quit);

    window.SetMenu(&bar);
    window.SetGroup(&content);
    if (!window.Create())
        return 1;

    if (getenv("KETREL_EXAMPLE_ONCE")) {
        XSync(window.display(), False);
        while (appwindow::UpdateEvent() != AW_IDLE)
            ;
        return 0;
    }
    for (;;) {
        int result = appwindow::NextEvent();
        bool wantsQuit = result == AW_CLOSEREQUEST ||   // the window manager asks to close
                         (result == AW_SELECTED && appwindow::ID() == QUIT) ||
                         (result == AW_SELECTED && appwindow::ID() == MENUBAR && bar.Menu() == 1 &&
                          bar.MID() == FILE_QUIT);
        if (result == AW_NOWINDOW)          // no window left to serve
            break;
        if (wantsQuit) {
            // The message box is modal: it answers the number of the button.
            if (window.Alert("%s", "_Quit|_Cancel", "Really quit?") == 1)
                break;
            continue;
        }
        if (result == AW_SELECTED && appwindow::ID() == MENUBAR) {
            char text[64];
            snprintf(text, sizeof text, "menu %d, item %d", bar.Menu(), bar.MID());
            status.Output(text);
        }
    }
    window.Close();
    return 0;
}
