/* appwindow: the application's main window and the window of every
 * standard dialog.  A top-level window holding one layout group, an
 * optional menu bar across its top and an optional extra group beside or
 * below the content.  Its static next-event operations are the
 * application's entry into the event loop. */
#ifndef KETREL_APPWINDOW_H
#define KETREL_APPWINDOW_H

#include "kt_export.h"

#include "Xwindows.h"

class pappwindow;
class group;
class menu;

class KT_API appwindow : public Xwindows {
public:
    appwindow();
    explicit appwindow(const char *name);
    ~appwindow() override;

    /* ---- creation and geometry ---- */
    int Init(int &argc, char **argv, const char *basecolor);
    int Init(int &argc, char **argv);
    int Init();
    void InitSize(int x, int y, int width, int height);
    void InitSize(int x, int y, int percent);
    void InitSize(int percent);
    void Adjust(int x, int y, int width, int height, int flags);
    void Adjust(Xwindows *w, int flags);
    void Adjust(Xwindows &w, int flags);
    void SetGroup(group *g);
    void SetGroup(group &g);
    void SetExtraGroup(group *g);
    void SetExtraGroup(group &g);
    void SetMenu(menu *m);
    void SetMenu(menu &m);
    void ExtraRight();
    void ExtraBottom();
    void ShowExtra();
    void HideExtra();
    int Create();
    void Close();

    /* ---- the application's event entry ---- */
    static int NextEvent();
    static int TickEvent();
    static int UpdateEvent();
    static int ID();
    static int DoubleClick();
    static void CloseAll();
    static void WakeUp();

    int HandleEvent(XEvent *ev);
    int CloseMe();
    void Callback();
    void Callback(void (*fn)(appwindow *));
    // The member receives the window twice: as the callable and as the
    // window.
    void Callback(callable *obj, void (callable::*fn)(callable *, appwindow *));
    template <class T> void Callback(kt_same_t<T> *obj, void (T::*fn)(callable *, appwindow *))
    {
        Callback(kt_detail::asCallable(obj), kt_detail::asCallableMember(fn));
    }
    // The obsolete forms still work, and warn at run time as well.
    [[deprecated("obsolete: give an object and its member, or a function")]]
    void Callback(void *data, void (*fn)(appwindow *));
    [[deprecated("obsolete: give an object and its member, or a function")]]
    void Callback(void *data, ...);
    void Block(int n);
    void Unblock(int n);
    void BlockExcept(int n);
    void UnblockExcept(int n);

private:
    friend class pappwindow;
    pappwindow *appwindow_private;
};

// Busy-pointer delay in seconds: -1 not decided yet, 0 off, 2 on.
extern KT_API int usealarm;

// Re-arms the busy pointer, which a helper thread shows on the application
// windows when the loop has not run for `usealarm` seconds; the dispatcher
// calls it for every event and tick.  aw_alarmhandler shows the busy
// pointer at once; it is safe in a signal handler.
KT_API void aw_unalarm();
KT_API void aw_alarmhandler(int);

#endif
