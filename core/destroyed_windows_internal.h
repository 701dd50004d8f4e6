/* Windows destroyed without waiting for the server: their queued events go
 * at once, and those the server still sends are dropped as Xlib reads them.
 * A container freeing its members opens a scope so that the whole tree goes
 * with one request and one lock. */
#ifndef KETREL_CORE_DESTROYED_WINDOWS_INTERNAL_H
#define KETREL_CORE_DESTROYED_WINDOWS_INTERNAL_H

#include <X11/Xlib.h>

#include <cstddef>

namespace kt_internal {

// Window `w` was just destroyed (its XDestroyWindow written, no round trip
// needed): its queued events go now, as discardWindowEvents drops them,
// and those the server still sends are dropped as Xlib reads them, so that
// no reader ever meets an event of the window again.  Inside a going tree
// (below) the window still lives on the server: its events go when the
// tree does.
void windowDestroyed(Display *d, Window w, bool selectable);

// Destroying a window destroys every window inside it.  A container that
// frees its members before its own window opens a scope on that window
// first and closes it once its own window is destroyed: the members'
// windows then go with it in that one request, and each member asks
// windowsGoWith whether its window needs a request of its own.  Scopes
// nest (a group in a group) and close innermost first.  The windows given
// to windowDestroyed meanwhile are only noted; when the outermost scope
// closes, their queued events, those Xlib read meanwhile included, go all
// at once, with the display locked once for the whole tree, and from then
// on those the server still sends are dropped whatever request they
// follow, since those windows lived on the server until the container's
// request.  A window of 0 opens nothing.
void windowTreeGoes(Display *d, Window w);
void windowTreeGone(Display *d, Window w);

// About `count` windows are given to windowDestroyed next (a container's
// members): room for them is made at once.
void windowsGoing(Display *d, std::size_t count);

class WindowTreeGoes {
public:
    WindowTreeGoes(Display *d, Window w) : display(d), window(w) { windowTreeGoes(d, w); }
    ~WindowTreeGoes() { windowTreeGone(display, window); }
    WindowTreeGoes(const WindowTreeGoes &) = delete;
    WindowTreeGoes &operator=(const WindowTreeGoes &) = delete;

private:
    Display *display;
    Window window;
};

// From now on the windows of d that another client destroys are known as
// Xlib reads their news, whatever the library destroyed itself so far: the
// connection's converters are chained.  Called when the connection opens.
void watchDestroyedWindows(Display *d);

// Whether request `serial`, which failed over window w, was sent before
// the program knew w was gone: the server told, in an event Xlib has read,
// that w was destroyed without a request of this connection (another
// client destroyed it, or a window around it), and the request went before
// destroyedWindowsKnown.  Such an error says nothing new.  Only the last
// few thousand such windows are known.
bool destroyedUnknowingly(Display *d, Window w, unsigned long serial);
// The program has handled the news of the windows destroyed elsewhere so
// far: requests sent from now on about them are its own fault.
void destroyedWindowsKnown(Display *d);
// Whether Xlib has read that w was destroyed that way: nothing is to be
// sent about it, not even its destruction.
bool destroyedByAnotherClient(Display *d, Window w);

// Whether a window made in `parent` goes with a window whose scope is
// open: then it needs no XDestroyWindow of its own.
bool windowsGoWith(Display *d, Window parent);
// Whether any scope is open on d.
bool windowTreeGoing(Display *d);

}  // namespace kt_internal

#endif
