/* The PRIMARY selection for gadgets with mode 0x1000000: ClipTo offers text
 * from the process's one cut buffer, ClipRequest asks the current owner for
 * its text, and the dispatcher (gadget_events.cpp) hands the three selection
 * events here.  Loss of ownership and every chunk of received text reach
 * the gadget's GClipHandler through the handler ritual. */
#include "gadget.h"

#include "Ketrel.h"
#include "core/xerrors.h"
#include "gadget/gadget_p.h"
#include "win_list.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned kSelectionMode = 0x1000000;
// One property read: 0x2000 32-bit units, 32768 bytes.
constexpr long kChunkLongs = 0x2000;

// The cut buffer: what this process offers while one of its gadgets owns
// PRIMARY.  Giving ownership up keeps the bytes but offers none of them.
std::vector<char> cutdata;
int cutsize = 0;

// Windows of gadgets that asked for the selection and wait for the answer.
// A SelectionNotify for any other window is none of our asking.
std::vector<Window> pendingRequests;

gadget *gadgetOf(Window w)
{
    ggs *r = FindGG(w, 0);
    return r ? r->gg : nullptr;
}

void rememberRequest(Window w)
{
    // Gadgets that were freed while waiting will never hear back.
    pendingRequests.erase(std::remove_if(pendingRequests.begin(), pendingRequests.end(),
                                         [](Window p) { return !gadgetOf(p); }),
                          pendingRequests.end());
    if (std::find(pendingRequests.begin(), pendingRequests.end(), w) == pendingRequests.end())
        pendingRequests.push_back(w);
}

// Whether w waited for an answer; it waits no longer.
bool takeRequest(Window w)
{
    auto at = std::find(pendingRequests.begin(), pendingRequests.end(), w);
    if (at == pendingRequests.end())
        return false;
    pendingRequests.erase(at);
    return true;
}

Atom utf8StringAtom(Display *d)
{
    static Display *internedFor = nullptr;
    static Atom utf8 = None;
    if (internedFor != d) {
        utf8 = XInternAtom(d, "UTF8_STRING", False);
        internedFor = d;
    }
    return utf8;
}

// The server refuses a request longer than its limit; a cut buffer that does
// not fit into one property change is not offered.
bool fitsOneRequest(Display *d, int bytes)
{
    long units = XExtendedMaxRequestSize(d);
    if (units == 0)
        units = XMaxRequestSize(d);
    return bytes <= units * 4 - 64;
}

// The other gadget of this process that owns PRIMARY learns of its loss at
// once: the server tells a client nothing when it takes a selection from
// itself.
void tellPreviousOwner(Display *d, Window self)
{
    Window current = XGetSelectionOwner(d, XA_PRIMARY);
    if (current == None || current == self || !gadgetOf(current))
        return;
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xselectionclear.type = SelectionClear;
    ev.xselectionclear.display = d;
    ev.xselectionclear.window = current;
    ev.xselectionclear.selection = XA_PRIMARY;
    ev.xselectionclear.time = CurrentTime;
    XSendEvent(d, current, False, 0, &ev);
}

/* ---- the three events ---- */

int selectionClear(gadget *g, XEvent *ev)
{
    pgadget *p = pgadget::of(g);
    if (ev->xselectionclear.selection != XA_PRIMARY)
        return p->allevents(ev);
    // A clear that arrives after the gadget took the selection again, or one
    // that another client made up, takes nothing away.
    if (XGetSelectionOwner(g->display(), XA_PRIMARY) == g->gg_win())
        return 0;
    p->GClipH(1, nullptr, 0, p->FindReceiver());
    return 0;
}

int selectionRequest(gadget *g, XEvent *ev)
{
    const XSelectionRequestEvent &request = ev->xselectionrequest;
    Display *d = g->display();
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = None;
    reply.xselection.time = request.time;

    // The requestor is another client's window and may be gone already, and
    // its atoms may be anything: failures are expected and stay quiet.
    kt_internal::QuietXErrors quiet;
    kt_internal::xRequestFailed(d);
    if (cutsize > 0 && request.selection == XA_PRIMARY && request.target == XA_STRING &&
        fitsOneRequest(d, cutsize)) {
        // Clients older than the selection conventions name no property.
        Atom property = request.property != None ? request.property : request.target;
        XChangeProperty(d, request.requestor, property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(cutdata.data()), cutsize);
        if (!kt_internal::xRequestFailed(d))
            reply.xselection.property = property;
    }
    XSendEvent(d, request.requestor, False, 0, &reply);
    // What failed here is no failure of anyone else's requests.
    kt_internal::xRequestFailed(d);
    return 0;
}

void printAtomName(Display *d, Atom atom)
{
    kt_internal::QuietXErrors quiet;
    char *name = XGetAtomName(d, atom);
    kt_internal::xRequestFailed(d);
    fputs(name ? name : "an unknown atom", stderr);
    if (name)
        XFree(name);
}

// The owner answered with something other than the STRING that was asked
// for; the text still comes through.
void warnForeignType(Display *d, Atom sent)
{
    fputs("Do you know why another program sends ", stderr);
    printAtomName(d, sent);
    fputs("\nwhile I requested ", stderr);
    printAtomName(d, XA_STRING);
    fputs("?\n", stderr);
}

// Reads the answer from the property in chunks and hands each to the
// gadget.  Only 8-bit text is taken: STRING, and the UTF8_STRING that many
// owners send whatever was asked.  Anything else, an incremental transfer
// (INCR) included, ends the read with nothing delivered.
void readAnswer(gadget *g, const XSelectionEvent &answer)
{
    Display *d = g->display();
    Window w = answer.requestor;
    Atom property = answer.property;
    bool warned = false;
    if (answer.target != XA_STRING) {
        warnForeignType(d, answer.target);
        warned = true;
    }

    Atom expected = AnyPropertyType;
    for (long offset = 0;; offset += kChunkLongs) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(d, w, property, offset, kChunkLongs, False, expected, &type, &format, &items,
                               &after, &data) != Success)
            break;
        bool text = format == 8 && (type == XA_STRING || type == utf8StringAtom(d)) &&
                    (expected == AnyPropertyType || type == expected);
        if (!text) {
            if (data)
                XFree(data);
            break;
        }
        if (type != XA_STRING && !warned) {
            warnForeignType(d, type);
            warned = true;
        }
        expected = type;
        if (items > 0 && !g->gg_locked()) {
            pgadget *p = pgadget::of(g);
            p->GClipH(2, reinterpret_cast<char *>(data), static_cast<int>(items), p->FindReceiver());
        }
        XFree(data);
        // The handler may have deleted or freed its gadget, and the
        // property went with the window.
        if (!objectExists(g) || g->gg_win() != w)
            return;
        if (after == 0 || items == 0)
            break;
    }
    XDeleteProperty(d, w, property);
}

int selectionNotify(gadget *g, XEvent *ev)
{
    const XSelectionEvent &answer = ev->xselection;
    pgadget *p = pgadget::of(g);
    if (answer.selection != XA_PRIMARY || (answer.property != None && answer.property != p->clipatom))
        return p->allevents(ev);
    // Text that this gadget did not ask for is not taken: any client can
    // write a property on our window and announce it.
    if (!takeRequest(answer.requestor))
        return p->allevents(ev);
    if (answer.property != None)
        readAnswer(g, answer);
    return 0;
}

}  // namespace

void gadget::ClipTo(const char *text, int len)
{
    pgadget *p = gadget_private;
    Display *d = display();
    if (!(p->mode & kSelectionMode) || !win || !d)
        return;
    tellPreviousOwner(d, win);
    if (text) {
        int n = len > 0 ? len : 0;
        cutdata.assign(text, text + n);
        cutsize = n;
        XSetSelectionOwner(d, XA_PRIMARY, win, CurrentTime);
    } else {
        cutsize = 0;
        XSetSelectionOwner(d, XA_PRIMARY, None, CurrentTime);
    }
}

void gadget::ClipRequest()
{
    pgadget *p = gadget_private;
    Display *d = display();
    if (!(p->mode & kSelectionMode) || !win || !d || !p->clipatom)
        return;
    if (XGetSelectionOwner(d, XA_PRIMARY) == None)
        return;
    XConvertSelection(d, XA_PRIMARY, XA_STRING, p->clipatom, win, CurrentTime);
    rememberRequest(win);
}

namespace kt_internal {

int selectionEvent(gadget *g, XEvent *ev)
{
    switch (ev->type) {
    case SelectionClear:
        return selectionClear(g, ev);
    case SelectionRequest:
        return selectionRequest(g, ev);
    case SelectionNotify:
        return selectionNotify(g, ev);
    default:
        return pgadget::of(g)->allevents(ev);
    }
}

}  // namespace kt_internal
