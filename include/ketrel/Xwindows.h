/* Xwindows: a top-level X window with what the window manager needs (size
 * and WM hints with the default icon, class hint, titles, the delete and
 * save-yourself protocols, WM_COMMAND), placement from resources and the
 * command line, and a key-binding table.  Every window that has an X
 * window is in the list allXwins(). */
#ifndef KETREL_XWINDOWS_H
#define KETREL_XWINDOWS_H

#include "kt_export.h"

#include "Xcolors.h"

class pXwindows;
class keyclass;
class gadget;
class dlist;

// The shape of MCursor beside X's cursor-font shapes (XC_ names): the
// normal pointer, the left arrow.
constexpr int MC_NORMAL = -1;

class KT_API Xwindows : public Xcolors {
public:
    Xwindows();
    virtual ~Xwindows();

    int Create();
    int Create(int x, int y, int w, int h);
    void Geometry(const char *g);
    void Geometry(int &argc, char **argv);
    void Open();
    void OpenU();
    void Close();
    void CloseU();
    void Destroy();
    // A message box over this window: the text that `fmt` formats with the
    // further arguments (cut to 9999 characters), the buttons that
    // `buttons` names, separated by '|'.  The chosen button's number, from
    // 1; -1 when there is no memory for the text.  The text is read as the
    // message box reads its message (easy_dialog.h): a file name or other
    // text brought in as it is needs its markup characters escaped.
    int Alert(const char *fmt, const char *buttons, ...) __attribute__((format(printf, 2, 4)));

    void Title(const char *title);
    void IconTitle(const char *title);
    void Class(const char *name, const char *cls);
    void OpenAsIcon();
    void OpenAsWindow();
    void Iconify();
    void UnIconify();
    int IsIconified();
    int IsIconifyed();

    void MinSize(int w, int h);
    void MaxSize(int w, int h);
    void ResizeInc(int w, int h);
    void Aspect(int minx, int miny, int maxx, int maxy);
    void BaseSize(int w, int h);
    void UpdateHints();
    int UserSized();

    void Event(long mask);
    void OverrideRedirect();
    void Group(Xwindows &leader);
    void Group(Xwindows *leader);
    void Group(Window leader);
    void TransientFor(Window other);
    void TransientFor(Xwindows *other);
    void TransientFor(Xwindows &other);
    void BorderWidth(int width);
    void SaveUnder();
    void Background(unsigned long pixel);
    void PlaceUnderPointer();

    void Resize(int w, int h);
    void Move(int x, int y);
    void Move(int x, int y, int w, int h);
    // Root coordinates of the window's inside: its origin, in a window
    // manager's frame below the frame's border and title.
    void Position(int &x, int &y);
    // The frame's corner inside its border: the outer corner of the window
    // manager's frame (of the window itself while none holds it) plus the
    // frame's border width.  Not the place that Create(x, y, w, h) or
    // appwindow::InitSize takes, which is the outer corner: a window
    // created at this point lands a border's width further right and down
    // (appwindow::InitSize says which place brings it back).
    void WMPosition(int &x, int &y);
    void Size(int &w, int &h);
    void MakeFit();
    void Update();
    void Raise();
    void Lower();

    int IsCloseEvent(XEvent *e);
    int IsDestroyEvent(XEvent *e);
    void DestroyContinue(const char *unused);

    Window window();
    keyclass *Keyclass();
    gadget *Keyactive(gadget *g);
    void MCursor(int shape);
    void SetIcon(Pixmap icon, Pixmap mask);
    void ResetIcon();
    void Beep(int volume, int duration);

private:
    friend class pXwindows;
    pXwindows *xwindows_private;
};

// Every library window that has an X window, oldest first; the nodes'
// data pointers are the Xwindows objects.
KT_API dlist &allXwins();

#endif
