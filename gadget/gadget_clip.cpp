/* The PRIMARY selection for gadgets with mode GM_SELECTION: ClipTo offers text
 * from the process's one cut buffer, ClipRequest asks the current owner for
 * its text, and the dispatcher (gadget_events.cpp) hands the three selection
 * events here.  Loss of ownership and every chunk of received text reach
 * the gadget's GClipHandler through the handler ritual. */
#include <ketrel/gadget.h>

#include <ketrel/object.h>
#include "core/xerrors_internal.h"
#include "gadget/gadget_p.h"
#include "gadget/selection_internal.h"
#include <ketrel/win_list.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One property read: 0x2000 32-bit units, 32768 bytes.
constexpr long kChunkLongs = 0x2000;
constexpr size_t kChunkBytes = 4 * kChunkLongs;

// An owner may keep appending to the answer while it is read, so a read
// ends at a size and after a time however much the owner still offers.
// The time counts only the waits for the server's answers: what the
// receiving gadget does with each chunk is no slowness of the owner.
constexpr size_t kReadLimitBytes = 16 * 1024 * 1024;
constexpr int kReadLimitMs = 10000;
size_t readLimitBytes = kReadLimitBytes;
int readLimitMs = kReadLimitMs;

// A long answer is read in slices between which the loop serves other
// events.  A slice takes at least a few chunks, so that an answer of a few
// chunks still arrives while its event is handled.
constexpr int kSliceMinChunks = 4;
constexpr auto kSliceTime = std::chrono::milliseconds(20);

using readClock = std::chrono::steady_clock;
// The clock of the time bound; tests put their own in its place.
readClock::time_point (*boundClock)() = readClock::now;

// An answer being read.  The gadget's window holds it in `property`.
struct transfer {
    unsigned id = 0;
    gadget *g = nullptr;
    Window w = None;
    Atom property = None;
    Atom type = AnyPropertyType;    // the owner's type, once the first chunk told it
    long offset = 0;                // in 32-bit units
    size_t delivered = 0;
    readClock::duration waited{};   // in the property reads so far
    bool warned = false;            // the foreign-type lines were written
};
std::vector<transfer> transfers;
unsigned lastTransfer = 0;

// The chunk that is being handed to a gadget's GClipHandler.
kt_internal::SelectionChunk delivering;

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

/* ---- the three events ---- */

int selectionClear(gadget *g, XEvent *ev)
{
    pgadget *p = pgadget::of(g);
    if (ev->xselectionclear.selection != XA_PRIMARY)
        return p->allevents(ev);
    // A clear that arrives after the gadget took the selection again, or one
    // that another client made up, takes nothing away.
    if (XGetSelectionOwner(g->display(), XA_PRIMARY) == g->gg_win())
        return HE_HANDLED;
    p->GClipH(CLIP_LOST, nullptr, 0, p->FindReceiver());
    return HE_HANDLED;
}

// Answered from the cut buffer.  A gadget that owns PRIMARY without
// GM_SELECTION gets the request as another event and answers it itself.
int selectionRequest(gadget *g, XEvent *ev)
{
    kt_internal::answerSelectionRequest(g->display(), ev->xselectionrequest, cutsize > 0 ? cutdata.data() : nullptr,
                                        cutsize);
    return HE_HANDLED;
}

void printAtomName(Display *d, Atom atom)
{
    kt_internal::QuietXErrors quiet(d);
    char *name = XGetAtomName(d, atom);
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

transfer *findTransfer(unsigned id)
{
    for (transfer &t : transfers)
        if (t.id == id)
            return &t;
    return nullptr;
}

void dropTransfer(unsigned id)
{
    transfers.erase(std::remove_if(transfers.begin(), transfers.end(), [id](const transfer &t) { return t.id == id; }),
                    transfers.end());
}

// The read into w ends before it is done; its property is cleared away, so
// that no rest of it is taken for a later answer.
void abandonTransfers(Display *d, Window w)
{
    for (const transfer &t : transfers)
        if (t.w == w)
            XDeleteProperty(d, w, t.property);
    transfers.erase(std::remove_if(transfers.begin(), transfers.end(), [w](const transfer &t) { return t.w == w; }),
                    transfers.end());
}

// How much of the len bytes of UTF-8 text ends on a whole character: a
// read that is cut does not hand on the first bytes of a character.
size_t wholeCharacters(const unsigned char *text, size_t len)
{
    size_t lead = len;
    while (lead > 0 && len - lead < 4 && (text[lead - 1] & 0xC0) == 0x80)
        lead--;
    if (lead == 0)
        return len;
    unsigned char c = text[lead - 1];
    size_t need = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    return len - (lead - 1) >= need ? len : lead - 1;
}

bool timeIsUp(const transfer &t) { return t.waited >= std::chrono::milliseconds(readLimitMs); }

// A text cut short must not pass for the whole of it.
void reportCut(size_t delivered, bool bySize)
{
    if (bySize)
        fprintf(stderr, "The selection was cut after %zu bytes: it is larger than one paste takes.\n", delivered);
    else
        fprintf(stderr, "The selection was cut after %zu bytes: reading it took longer than %d ms.\n", delivered,
                readLimitMs);
}

// Reads the next chunk of an answer and hands it to the gadget; false once
// the read has ended.  Only 8-bit text is taken: STRING, and the
// UTF8_STRING that many owners send whatever was asked.  Anything else, an
// incremental transfer (INCR) included, ends the read with nothing more
// delivered.  The handler may delete or free the gadget, or ask again, so
// everything about the read is settled before it runs.
bool readChunk(unsigned id)
{
    transfer &t = *findTransfer(id);
    gadget *g = t.g;
    Display *d = g->display();
    const Window w = t.w;
    const Atom property = t.property;
    auto finish = [&] {
        XDeleteProperty(d, w, property);
        dropTransfer(id);
        return false;
    };
    // A locked gadget takes nothing; the answer is cleared away.
    if (g->gg_locked())
        return finish();

    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    int status;
    const readClock::time_point asked = boundClock();
    {
        // The owner may have shrunk the property under the offset.
        kt_internal::QuietXErrors quiet(d);
        status = XGetWindowProperty(d, w, property, t.offset, kChunkLongs, False, t.type, &type, &format, &items,
                                    &after, &data);
    }
    t.waited += boundClock() - asked;
    bool text = status == Success && format == 8 && (type == XA_STRING || type == utf8StringAtom(d)) &&
                (t.type == AnyPropertyType || type == t.type);
    if (!text) {
        if (status == Success && data)
            XFree(data);
        return finish();
    }
    if (type != XA_STRING && !t.warned) {
        warnForeignType(d, type);
        t.warned = true;
    }
    t.type = type;

    const size_t room = readLimitBytes - t.delivered;
    const bool more = after > 0 && items > 0;
    size_t len = std::min<size_t>(items, room);
    const bool bySize = items > room || (more && len == room);
    const bool cut = bySize || (more && timeIsUp(t));
    if (cut && type != XA_STRING)
        len = wholeCharacters(data, len);
    t.offset += kChunkLongs;
    t.delivered += len;
    const bool last = !more || cut;
    if (cut)
        reportCut(t.delivered, bySize);
    if (last)
        finish();

    if (len > 0) {
        pgadget *p = pgadget::of(g);
        // A handler may serve the loop, and so other reads, before it returns.
        const kt_internal::SelectionChunk outer = delivering;
        delivering = {id, last};
        p->GClipH(CLIP_TEXT, reinterpret_cast<char *>(data), static_cast<int>(len), p->FindReceiver());
        delivering = outer;
    }
    XFree(data);
    return !last;
}

// One slice of a read: chunks until it ends, or until the slice has taken
// its few chunks and its time.  False once the read has ended.
bool readSlice(unsigned id)
{
    const readClock::time_point begun = readClock::now();
    for (int chunks = 0;; chunks++) {
        transfer *t = findTransfer(id);
        // Ended by a new request of the gadget, which cleared the property.
        if (!t)
            return false;
        // The property went with the gadget's window.
        if (!objectExists(t->g) || t->g->gg_win() != t->w) {
            dropTransfer(id);
            return false;
        }
        if (chunks >= kSliceMinChunks && readClock::now() - begun >= kSliceTime)
            return true;
        if (!readChunk(id))
            return false;
    }
}

void startTransfer(gadget *g, const XSelectionEvent &answer)
{
    transfer t;
    t.id = ++lastTransfer;
    t.g = g;
    t.w = answer.requestor;
    t.property = answer.property;
    if (answer.target != XA_STRING) {
        warnForeignType(g->display(), answer.target);
        t.warned = true;
    }
    transfers.push_back(t);
    readSlice(t.id);
}

int selectionNotify(gadget *g, XEvent *ev)
{
    const XSelectionEvent &answer = ev->xselection;
    pgadget *p = pgadget::of(g);
    if (answer.selection != XA_PRIMARY || (answer.property != None && answer.property != p->clipAtom()))
        return p->allevents(ev);
    // Text that this gadget did not ask for is not taken: any client can
    // write a property on our window and announce it.
    if (!takeRequest(answer.requestor))
        return p->allevents(ev);
    if (answer.property != None)
        startTransfer(g, answer);
    return HE_HANDLED;
}

}  // namespace

void gadget::ClipTo(const char *text, int len)
{
    pgadget *p = gadget_private;
    Display *d = display();
    if (!(p->mode & GM_SELECTION) || !win || !d)
        return;
    kt_internal::tellPreviousSelectionOwner(d, win);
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
    if (!(p->mode & GM_SELECTION) || !win || !d || !p->clipAtom())
        return;
    if (XGetSelectionOwner(d, XA_PRIMARY) == None)
        return;
    // The new answer goes into the property an unfinished read still uses.
    abandonTransfers(d, win);
    XConvertSelection(d, XA_PRIMARY, XA_STRING, p->clipAtom(), win, CurrentTime);
    rememberRequest(win);
}

namespace kt_internal {

void answerSelectionRequest(Display *d, const XSelectionRequestEvent &request, const char *text, int len)
{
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
    QuietXErrors quiet(d);
    if (text && request.selection == XA_PRIMARY && request.target == XA_STRING && fitsOneRequest(d, len)) {
        // Clients older than the selection conventions name no property.
        Atom property = request.property != None ? request.property : request.target;
        XChangeProperty(d, request.requestor, property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(text), len);
        if (!quiet.failed())
            reply.xselection.property = property;
    }
    XSendEvent(d, request.requestor, False, NoEventMask, &reply);
}

void tellPreviousSelectionOwner(Display *d, Window self)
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
    XSendEvent(d, current, False, NoEventMask, &ev);
}

bool continueSelectionReads()
{
    std::vector<unsigned> reading;
    for (const transfer &t : transfers)
        reading.push_back(t.id);
    for (unsigned id : reading)
        readSlice(id);
    return !transfers.empty();
}

SelectionChunk selectionChunk() { return delivering; }

void selectionReadClock(std::chrono::steady_clock::time_point (*now)())
{
    boundClock = now ? now : readClock::now;
}

void selectionReadLimits(size_t bytes, int ms)
{
    // Whole chunks: a read cut inside one would leave a character begun in
    // the chunk before it.
    readLimitBytes = bytes ? std::max(kChunkBytes, bytes - bytes % kChunkBytes) : kReadLimitBytes;
    readLimitMs = ms >= 0 ? ms : kReadLimitMs;
}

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
