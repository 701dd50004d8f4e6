/* Xdisplay: the shared, reference-counted X connection and the start-up it
 * performs: program object and name, "-display" and the library options,
 * the locale, the input method, and the X session (resources merged, the
 * end-user configuration read).  Also the library's X error handler. */
#include <ketrel/Xdisplay.h>

#include <ketrel/KTprogram.h>
#include "core/Xdisplay_p.h"
#include "core/destroyed_windows_internal.h"
#include "core/eventqueue_internal.h"
#include "core/pens_internal.h"
#include "core/resource_internal.h"
#include "core/startup_internal.h"
#include "core/xerrors_internal.h"
#include <ketrel/eprintf.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>
#include <ketrel/win_list.h>

#include <X11/Xlocale.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>

Display *G_display = nullptr;
int g_anzahl = 0;
char *dspname = nullptr;
XIM xim = nullptr;
XIMStyle best_style = 0;

/* ---- the X error handler ---- */

namespace kt_internal {

namespace {

// The latest errors by connection and serial, so that a request's failure
// can be told after later requests have had errors of their own.  A new
// connection numbers its requests from 1 again and starts with none.
struct RecentError {
    Display *display;
    unsigned long serial;
};
RecentError recentErrors[16] = {};
unsigned recentCount = 0;
// The open traps, innermost first.  The handler runs on the thread of the
// connection whose error it reports, which for an application's own second
// connection need not be the library's thread.
XErrorTrap *innermostTrap = nullptr;
std::mutex errorState;
std::atomic<Display *> ignoredDisplay{nullptr};

// The server answers requests in order: once the last request sent has its
// reply (or error), the errors of every earlier one have been handled too.
// Only requests sent since need a round trip before their errors are known.
void answerOutstanding(Display *d)
{
    if (d && LastKnownRequestProcessed(d) != NextRequest(d) - 1)
        XSync(d, False);
}

}  // namespace

int handleXError(Display *d, XErrorEvent *e)
{
    if (d == ignoredDisplay.load())
        return 0;
    bool report = true;
    {
        std::lock_guard<std::mutex> lock(errorState);
        recentErrors[recentCount++ % std::size(recentErrors)] = {d, e->serial};
        for (XErrorTrap *t = innermostTrap; t; t = t->outer)
            if (t->display == d && e->serial >= t->first) {
                t->seen = true;
                report = !t->quiet;
                break;
            }
    }
    // A window another client destroyed, named by requests sent before its
    // news was handled: nothing could have known better, and the news
    // itself closes what it held.
    if (report && (e->error_code == BadWindow || e->error_code == BadDrawable) &&
        destroyedUnknowingly(d, static_cast<Window>(e->resourceid), e->serial))
        report = false;
    if (!report)
        return 0;
    char text[200] = "";
    XGetErrorText(d, e->error_code, text, sizeof text);
    char message[400];
    snprintf(message, sizeof message, "X protocol error: %s\n(request %d.%d, resource 0x%lx)", text,
             e->request_code, e->minor_code, e->resourceid);
    eprintf(message);
    return 0;
}

void installXErrorHandler()
{
    XSetErrorHandler(handleXError);
    // A closed connection's errors must not pass for failures of the new
    // one, whose requests are numbered from 1 again.
    std::lock_guard<std::mutex> lock(errorState);
    std::fill(std::begin(recentErrors), std::end(recentErrors), RecentError{});
}

void ignoreXErrorsOf(Display *d) { ignoredDisplay.store(d); }

bool xRequestFailedAt(Display *d, unsigned long serial)
{
    if (!d)
        return false;
    // A reply or error of this request or a later one has come: every error
    // up to it has been handled, and no round trip is needed.
    if (LastKnownRequestProcessed(d) < serial)
        XSync(d, False);
    std::lock_guard<std::mutex> lock(errorState);
    for (const RecentError &seen : recentErrors)
        if (seen.display == d && seen.serial == serial)
            return true;
    return false;
}

XErrorTrap::XErrorTrap(Display *d, bool quietly)
    : display(d), first(d ? NextRequest(d) : 0), quiet(quietly)
{
    std::lock_guard<std::mutex> lock(errorState);
    outer = innermostTrap;
    innermostTrap = this;
}

XErrorTrap::~XErrorTrap()
{
    std::lock_guard<std::mutex> lock(errorState);
    // Traps end in the reverse order of their start, unless their owners
    // are destroyed in another order; either way the chain stays whole.
    for (XErrorTrap **link = &innermostTrap; *link; link = &(*link)->outer)
        if (*link == this) {
            *link = outer;
            break;
        }
}

bool XErrorTrap::failed()
{
    if (!display)
        return false;
    answerOutstanding(display);
    std::lock_guard<std::mutex> lock(errorState);
    const bool failedSince = seen;
    seen = false;
    first = NextRequest(display);
    return failedSince;
}

QuietXErrors::~QuietXErrors()
{
    // Its requests' errors arrive while it still silences them.
    answerOutstanding(display);
}

const char *displayString(Xdisplay *)
{
    return G_display ? DisplayString(G_display) : nullptr;
}

const char *serverResources(Xdisplay *)
{
    return G_display ? XResourceManagerString(G_display) : nullptr;
}

Ketrel *displayObject(Xdisplay *d) { return d; }

}  // namespace kt_internal

/* ---- input styles ---- */

XIMStyle pXdisplay::ChooseBetterStyle(XIMStyle a, XIMStyle b)
{
    // Every pre-edit bit and every status bit: a style has one of each.
    constexpr XIMStyle preedit =
        XIMPreeditArea | XIMPreeditCallbacks | XIMPreeditPosition | XIMPreeditNothing | XIMPreeditNone;
    constexpr XIMStyle status = XIMStatusArea | XIMStatusCallbacks | XIMStatusNothing | XIMStatusNone;
    if (!a)
        return b;
    if (!b)
        return a;
    if ((a & (preedit | status)) == (b & (preedit | status)))
        return a;
    if ((a & preedit) != (b & preedit))
        return (a & preedit) == XIMPreeditCallbacks ? a : b;
    return (a & status) == XIMStatusCallbacks ? a : b;
}

namespace {

// Styles whose every bit is one of these need nothing from the application
// (no callbacks): the only ones the library can serve.
constexpr XIMStyle kServableStyles = XIMPreeditArea | XIMPreeditNothing | XIMPreeditNone |
                                     XIMStatusArea | XIMStatusNothing | XIMStatusNone;

void openInputMethod()
{
    if (!defaults.intlkey || !XSupportsLocale() || !XSetLocaleModifiers(""))
        return;
    xim = XOpenIM(G_display, nullptr, nullptr, nullptr);
    if (!xim)
        return;
    XIMStyles *styles = nullptr;
    if (XGetIMValues(xim, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles)
        return;
    for (int i = 0; i < styles->count_styles; i++) {
        XIMStyle s = styles->supported_styles[i];
        if (!(s & ~kServableStyles))
            best_style = pXdisplay::ChooseBetterStyle(s, best_style);
    }
    XFree(styles);
}

[[noreturn]] void cannotOpen(const char *name)
{
    char message[300];
    snprintf(message, sizeof message, "Can't open display %s", XDisplayName(name));
    eprintf(message);
    exit(1);
}

}  // namespace

/* ---- construction ---- */

Xdisplay::Xdisplay() : xdisplay_private(nullptr)
{
    g_anzahl++;
    Name("Xdisplay");
}

Xdisplay::Xdisplay(const char *name) : xdisplay_private(nullptr)
{
    Name("Xdisplay");
    if (!Init(name))
        cannotOpen(name);
    g_anzahl++;
}

Xdisplay::Xdisplay(int &argc, char **argv) : xdisplay_private(nullptr)
{
    Name("Xdisplay");
    if (!Init(argc, argv))
        cannotOpen(dspname);
    g_anzahl++;
}

Xdisplay::~Xdisplay()
{
    Close();
    g_anzahl--;
    delete xdisplay_private;
}

/* ---- start-up ---- */

int Xdisplay::Init(int &argc, char **argv)
{
    Ketrel *program = kt_internal::programObject();
    if (!program)
        program = new KTprogram(argc > 0 ? argv[0] : "", 0);
    prgname = program->Name();

    const char *name = nullptr;
    for (int i = 1; i < argc; i++) {
        if (strcasecmp(argv[i], "-display") != 0)
            continue;
        remarg(argc, argv, i);
        argc--;
        if (i < argc) {
            name = argv[i];
            remarg(argc, argv, i);
            argc--;
        }
        break;
    }
    argvparser(argc, argv);
    return Init(name);
}

int Xdisplay::Init(const char *name)
{
    if (G_display)
        return 1;
    setlocale(LC_ALL, "POSIX");
    dspname = const_cast<char *>(name);
    G_display = XOpenDisplay(name);
    if (!G_display)
        return 0;
    kt_internal::shareResourceDatabase(G_display);
    kt_internal::installXErrorHandler();
    // Another client may destroy a window before the library destroys one
    // of its own: its news is needed from the start.
    kt_internal::watchDestroyedWindows(G_display);
    openInputMethod();
    start_x_session(this);
    return 1;
}

void Xdisplay::Close()
{
    if (!G_display || g_anzahl != 1)
        return;
    end_x_session(this);
    if (xim)
        XCloseIM(xim);
    xim = nullptr;
    kt_internal::forgetQueuedEvents(G_display);
    kt_internal::freePens(G_display);
    kt_internal::unshareResourceDatabase(G_display);
    XCloseDisplay(G_display);
    G_display = nullptr;
}

/* ---- the connection ---- */

Display *Xdisplay::display()
{
    const pXdisplay *p = xdisplay_private;
    return p && (p->flags & 1) ? p->owndisplay : G_display;
}

int Xdisplay::screen() { return DefaultScreen(display()); }

Window Xdisplay::rootwindow() { return RootWindow(display(), screen()); }

char *Xdisplay::DisplayName()
{
    Display *d = display();
    return d ? DisplayString(d) : XDisplayName(dspname);
}

Display *g_display() { return G_display; }

/* ---- the session ---- */

void start_x_session(Xdisplay *d)
{
    initResource(d);
    read_global_config(d);
}

void end_x_session(Xdisplay *d)
{
    FreeFonts(d->display());
    kt_internal::saveRunTimeResources();
}

void init_x_session(Xcolors *) {}

void free_x_session(Xcolors *) {}
