/* A small application that the application-window tests start as a process
 * of its own, twice with one HOME: the first run gives its window "win" a
 * geometry, closes it and ends the way its argument names; the second run
 * ("show") opens "win" again.  Each run prints the stored geometry it sees
 * and the window's size, one "key=value" per line.
 *
 *   stored_geometry_program last-window|exit|delete-program|show */
#include <ketrel.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Destroyed window first, button last: each goes while what holds it is
// already gone.
struct Shown {
    button knob;
    group content;
    appwindow win;

    Shown(const char *name, int &argc, char **argv) : win(name)
    {
        win.Init(argc, argv);
        knob.Text("Knob");
        content.Add(&knob);
        win.SetGroup(&content);
        win.Create();
    }
};

void printGeometry(const char *key, appwindow &w)
{
    const char *stored = w.GetResource("geometry");
    printf("%s=%s\n", key, stored ? stored : "(none)");
}

// Held where the leak checker looks, as the ways of ending leave them.
KTprogram *program = nullptr;
Shown *stay = nullptr;
Shown *moved = nullptr;

}  // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    program = new KTprogram("storedgeometry", 0);
    stay = new Shown("stay", argc, argv);
    moved = new Shown("win", argc, argv);

    if (mode == "show") {
        printGeometry("found", moved->win);
        int w, h;
        moved->win.Size(w, h);
        printf("size=%dx%d\n", w, h);
        fflush(stdout);
        delete moved;
        delete stay;
        delete program;
        return 0;
    }

    moved->win.Move(40, 50);
    moved->win.Resize(310, 220);
    XSync(moved->win.display(), False);
    moved->win.Close();
    printGeometry("stored", moved->win);
    fflush(stdout);

    // Each way of ending skips the others: _exit runs no exit handlers.
    if (mode == "last-window") {
        stay->win.Close();
        _exit(0);
    }
    if (mode == "exit")
        exit(0);
    if (mode == "delete-program") {
        delete program;
        _exit(0);
    }
    return 2;
}
