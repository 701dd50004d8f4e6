/* hello: the smallest program.  A window with two buttons in a row; the
 * window takes its size from the labels and the font, nothing has a pixel
 * position.  Build it with
 *     g++ hello.cpp $(pkg-config --cflags --libs ketrel)
 * With KETREL_EXAMPLE_ONCE set in the environment it quits as soon as its
 * window is drawn (the installation check runs it so). */
#include <ketrel/ketrel.h>

#include <cstdio>
#include <cstdlib>

enum { HELLO = 1, QUIT };

int main(int argc, char **argv)
{
    KTprogram program(argv[0], KTP_AUTHOR, "Me", 0);
    appwindow window("main");
    if (!window.Init(argc, argv)) {      // display, options, resources, colours
        fprintf(stderr, "%s: cannot open display\n", argv[0]);
        return 1;
    }

    group row;
    row.Horiz();
    button hello, quit;
    hello.Text("_Hello");                // Alt+h or h chooses it
    hello.ID(HELLO);
    quit.Text("_Quit");
    quit.ID(QUIT);
    row.Add(&hello);
    row.Add(&quit);

    window.SetGroup(&row);
    if (!window.Create())                // measure, lay out, map
        return 1;

    if (getenv("KETREL_EXAMPLE_ONCE")) {
        XSync(window.display(), False);  // the exposures of the new window are in
        while (appwindow::UpdateEvent() != AW_IDLE)
            ;
        return 0;
    }
    // AW_SELECTED: a button was chosen, appwindow::ID() says which.  Any
    // other answer (the window's close button: AW_CLOSEREQUEST) ends it.
    while (appwindow::NextEvent() == AW_SELECTED && appwindow::ID() != QUIT)
        printf("hello, world\n");
    return 0;
}
