/* A small application that the application-window tests start as a process
 * of its own, twice with one HOME: the first run gives its window "win" a
 * geometry, closes it and ends the way its argument names; the second run
 * ("show") opens "win" again.  Each run prints the stored geometry it sees
 * and the window's size, one "key=value" per line.
 *
 * "place" runs alone, as often as a test likes: it opens "win" where the
 * options after it or the stored geometry say, waits until the window is
 * shown (under a window manager: framed and mapped), prints where it is on
 * the root and where the outer corner of its frame is, and closes it, which
 * stores the geometry for the next run.
 *
 * "keep" does the same with a place that the program keeps in a file of
 * its own, through public calls only.
 *
 *   stored_geometry_program last-window|exit|delete-program|show
 *   stored_geometry_program place [-geometry G]
 *   stored_geometry_program keep FILE */
#include <ketrel/ketrel.h>

#include <poll.h>
#include <unistd.h>

#include <ctime>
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

// Serves the window's events until it is viewable, for at most 20 seconds.
// Between looks it sleeps until the server sends something: the window
// selects its structure events, so its map (by a window manager too)
// wakes it.
bool waitUntilShown(appwindow &w)
{
    const time_t deadline = time(nullptr) + 20;
    Display *d = w.display();
    for (;;) {
        while (appwindow::UpdateEvent() != AW_IDLE)
            ;
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w.window(), &a) && a.map_state == IsViewable)
            return true;
        const time_t now = time(nullptr);
        if (now > deadline)
            return false;
        XFlush(d);
        pollfd connection = {ConnectionNumber(d), POLLIN, 0};
        if (!XPending(d))
            poll(&connection, 1, static_cast<int>(deadline - now + 1) * 1000);
    }
}

// Prints where the window is on the root and where the outer corner of its
// frame is; false when the walk up to the frame fails.
bool printPlace(appwindow &w)
{
    int x, y;
    w.Position(x, y);
    printf("position=%d,%d\n", x, y);
    Display *d = w.display();
    Window top = w.window(), root = DefaultRootWindow(d);
    for (;;) {
        Window r, parent, *kids = nullptr;
        unsigned n;
        if (!XQueryTree(d, top, &r, &parent, &kids, &n))
            return false;
        if (kids)
            XFree(kids);
        if (parent == root)
            break;
        top = parent;
    }
    XWindowAttributes frame;
    XGetWindowAttributes(d, top, &frame);
    printf("corner=%d,%d\n", frame.x, frame.y);
    fflush(stdout);
    return true;
}

int place(int argc, char **argv)
{
    KTprogram placer("storedgeometry", 0);
    Shown shown("win", argc, argv);
    if (!waitUntilShown(shown.win))
        return 3;
    if (!printPlace(shown.win))
        return 4;
    shown.win.Close();
    return 0;
}

// Opens "win" through InitSize at the geometry in FILE, as an earlier run
// kept it, or where the window manager puts it while FILE does not exist
// yet; prints where the window is, as "place" does, and keeps the geometry
// that Close stores in FILE: what a program that remembers its window's
// place itself does.
int keep(const char *file, int argc, char **argv)
{
    KTprogram keeper("keptgeometry", 0);
    button knob;
    group content;
    appwindow win("win");
    char kept[64] = "";
    if (FILE *f = fopen(file, "r")) {
        const bool read = fgets(kept, sizeof kept, f) != nullptr;
        fclose(f);
        int w, h, x, y;
        if (!read || sscanf(kept, "%dx%d+%d+%d", &w, &h, &x, &y) != 4)
            return 5;
        win.InitSize(x, y, w, h);
    }
    if (!win.Init(argc, argv))
        return 6;
    knob.Text("Knob");
    content.Add(&knob);
    win.SetGroup(&content);
    win.Create();
    if (!waitUntilShown(win))
        return 3;
    if (!printPlace(win))
        return 4;
    win.Close();
    const char *stored = win.GetResource("geometry");
    FILE *f = stored ? fopen(file, "w") : nullptr;
    if (!f)
        return 7;
    fputs(stored, f);
    fclose(f);
    return 0;
}

// Held where the leak checker looks, as the ways of ending leave them.
KTprogram *program = nullptr;
Shown *stay = nullptr;
Shown *moved = nullptr;

}  // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "place")
        return place(argc, argv);
    if (mode == "keep" && argc > 2)
        return keep(argv[2], argc, argv);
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
