/* The PRIMARY selection for gadgets with mode GM_SELECTION: ClipTo offers text
 * from the process's one cut buffer, ClipRequest asks the current owner for
 * its text, and the dispatcher (gadget_events.cpp) hands the three selection
 * events here, and the property changes of answers sent in pieces.  Loss of
 * ownership and every chunk of received text reach the gadget's
 * GClipHandler through the handler ritual.  Text is Latin-1 inside the
 * library; UTF-8 is converted at the border, both ways. */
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
#include <memory>
#include <string>
#include <vector>

namespace {

// One property read: 0x2000 32-bit units, 32768 bytes; received text is
// handed on in chunks of that size however the owner sent it.
constexpr long kChunkLongs = 0x2000;
constexpr size_t kChunkBytes = 4 * kChunkLongs;

// An owner may keep appending to the answer while it is read, so a read
// ends at a size and after a time however much the owner still offers.
// The time counts only the waits for the server's answers: what the
// receiving gadget does with each chunk is no slowness of the owner.  An
// owner that sends its answer in pieces, and a requestor that takes ours
// in pieces, may each let the same time pass between two pieces.  An
// owner that sends tiny pieces, each in time, would take hours to reach
// the size: a read also ends a while after its answer came, again not
// counting what the receiving gadget does with the chunks.
constexpr size_t kReadLimitBytes = 16 * 1024 * 1024;
constexpr int kReadLimitMs = 10000;
constexpr int kPasteLimitMs = 60000;
size_t readLimitBytes = kReadLimitBytes;
int readLimitMs = kReadLimitMs;
int pasteLimitMs = kPasteLimitMs;

// A long answer is read in slices between which the loop serves other
// events.  A slice takes at least a few chunks, so that an answer of a few
// chunks still arrives while its event is handled.
constexpr int kSliceMinChunks = 4;
constexpr auto kSliceTime = std::chrono::milliseconds(20);

using readClock = std::chrono::steady_clock;
// The clock of the time bounds; tests put their own in its place.
readClock::time_point (*boundClock)() = readClock::now;

readClock::time_point deadlineFromNow() { return boundClock() + std::chrono::milliseconds(readLimitMs); }

// The atoms of the selection conventions beyond the predefined ones.
struct selectionAtoms {
    Atom utf8 = None, incr = None, targets = None;
};

const selectionAtoms &atomsOf(Display *d)
{
    static Display *internedFor = nullptr;
    static selectionAtoms atoms;
    if (internedFor != d) {
        const char *names[] = {"UTF8_STRING", "INCR", "TARGETS"};
        Atom got[3] = {None, None, None};
        XInternAtoms(d, const_cast<char **>(names), 3, False, got);
        atoms = {got[0], got[1], got[2]};
        internedFor = d;
    }
    return atoms;
}

/* ---- text at the border ---- */

// Turns UTF-8 into Latin-1 as it arrives: characters beyond Latin-1, and
// bytes that are no part of a well-formed character, are dropped; a
// character split between two pieces is completed by the next one.
class latin1FromUtf8 {
public:
    void add(const unsigned char *s, size_t n, std::string &out)
    {
        for (size_t i = 0; i < n; i++) {
            const unsigned char b = s[i];
            if (need > 0) {
                if (b >= lo && b <= hi) {
                    code = code << 6 | (b & 0x3F);
                    lo = 0x80;
                    hi = 0xBF;
                    if (--need == 0 && code <= 0xFF)
                        out += static_cast<char>(code);
                    continue;
                }
                // The character broke off: what was begun is dropped and
                // this byte taken afresh.
                need = 0;
            }
            begin(b, out);
        }
    }

private:
    // The second byte's range excludes overlong forms, surrogates and
    // values beyond U+10FFFF.
    void begin(unsigned char b, std::string &out)
    {
        lo = 0x80;
        hi = 0xBF;
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            code = b & 0x0F;
            lo = b == 0xE0 ? 0xA0 : 0x80;
            hi = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            code = b & 0x07;
            lo = b == 0xF0 ? 0x90 : 0x80;
            hi = b == 0xF4 ? 0x8F : 0xBF;
        }
    }

    unsigned code = 0;
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
};

// The length of the Latin-1 text in UTF-8.
size_t utf8Length(const char *text, int len)
{
    size_t n = static_cast<size_t>(len);
    for (int i = 0; i < len; i++)
        n += static_cast<unsigned char>(text[i]) >> 7;
    return n;
}

std::string utf8FromLatin1(const char *text, int len)
{
    std::string out;
    out.reserve(static_cast<size_t>(len));
    for (int i = 0; i < len; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

/* ---- answers being read ---- */

// An answer being read.  The gadget's window holds it in `property`; an
// owner that sends it in pieces puts each piece there after the last one
// was deleted, and an empty piece ends it.
struct transfer {
    unsigned id = 0;
    gadget *g = nullptr;
    Window w = None;
    Atom property = None;
    Atom type = AnyPropertyType;    // the owner's type, once a piece told it
    long offset = 0;                // in 32-bit units, within the piece
    size_t received = 0;            // bytes of the owner's text taken
    size_t delivered = 0;           // bytes handed to the gadget
    std::string held;               // converted text not yet handed on
    latin1FromUtf8 decoder;
    readClock::duration waited{};   // in the property reads so far
    bool pieces = false;            // the owner sends the answer in pieces
    bool waiting = false;           // for the owner's next piece
    bool discarding = false;        // what still comes after a cut
    readClock::time_point deadline; // of that wait
    readClock::time_point begun;    // when the answer came
    readClock::duration handled{};  // in the gadget's handler since
};
std::vector<transfer> transfers;
unsigned lastTransfer = 0;

// The chunk that is being handed to a gadget's GClipHandler.
kt_internal::SelectionChunk delivering;

/* ---- answers being sent ---- */

// Text that answers in pieces send, never changed once made: every answer
// that sends the same bytes holds the same copy, so that requestors that
// never take their answer cost no copy each.
using sharedText = std::shared_ptr<const std::string>;

// Text of ours that a requestor takes in pieces: it deletes the property
// for the next one, and an empty piece ends it.
struct sending {
    Display *d = nullptr;
    Window requestor = None;
    Atom property = None;
    Atom type = None;
    sharedText text;    // the Latin-1 text asked for, by which answers share
    sharedText data;    // what is sent: that text or its UTF-8 form
    size_t offset = 0;
    readClock::time_point deadline;
};
// The oldest first.
std::vector<sending> sends;

// The last text sent in pieces and its UTF-8 form, while an answer still
// sends them.
std::weak_ptr<const std::string> lastText, lastUtf8;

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

// The largest text one property change carries to any requestor: the
// server's request size without its extension for big requests, which
// some requestors never read beyond.  Larger text goes in pieces of it.
size_t pieceBytes(Display *d)
{
    const long units = XMaxRequestSize(d);
    return static_cast<size_t>(units) * 4 - 64;
}

/* ---- watching a window's properties ---- */

bool watches(Window w)
{
    for (const transfer &t : transfers)
        if (t.pieces && t.w == w)
            return true;
    for (const sending &s : sends)
        if (s.requestor == w)
            return true;
    return false;
}

// What this client selected on a window that is no gadget's before it
// watched it: usually nothing, as the window is another client's.
struct priorMask {
    Window w;
    long mask;
};
std::vector<priorMask> priorMasks;

// A piece is announced by the change of a property, which only a window
// watched for property changes reports.  A gadget's window keeps the
// events of its mode (its event mask asks whether it is watched); any
// other window gets back what it selected before.
void updateWatch(Display *d, Window w)
{
    if (gadget *g = gadgetOf(w)) {
        g->gadget::Mode(pgadget::of(g)->mode);
        return;
    }
    kt_internal::QuietXErrors quiet(d);
    auto prior = std::find_if(priorMasks.begin(), priorMasks.end(), [w](const priorMask &m) { return m.w == w; });
    if (watches(w)) {
        if (prior == priorMasks.end()) {
            XWindowAttributes a;
            priorMasks.push_back({w, XGetWindowAttributes(d, w, &a) ? a.your_event_mask : NoEventMask});
            prior = priorMasks.end() - 1;
        }
        XSelectInput(d, w, prior->mask | PropertyChangeMask);
    } else if (prior != priorMasks.end()) {
        XSelectInput(d, w, prior->mask);
        priorMasks.erase(prior);
    }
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

// The owner answered with something other than text that was asked for;
// the text still comes through.
void warnForeignType(Display *d, Atom sent)
{
    fputs("Do you know why another program sends ", stderr);
    printAtomName(d, sent);
    fputs("\nwhile I requested ", stderr);
    printAtomName(d, XA_STRING);
    fputs("?\n", stderr);
}

bool isText(Display *d, Atom type) { return type == XA_STRING || type == atomsOf(d).utf8; }

transfer *findTransfer(unsigned id)
{
    for (transfer &t : transfers)
        if (t.id == id)
            return &t;
    return nullptr;
}

// Forgets the read; a window watched for its pieces is watched no more.
void dropTransfer(unsigned id)
{
    transfer *t = findTransfer(id);
    if (!t)
        return;
    const bool pieces = t->pieces;
    const Window w = t->w;
    gadget *g = t->g;
    transfers.erase(std::remove_if(transfers.begin(), transfers.end(), [id](const transfer &x) { return x.id == id; }),
                    transfers.end());
    if (pieces && objectExists(g) && g->gg_win() == w)
        updateWatch(g->display(), w);
}

// The read into w ends before it is done; its property is cleared away, so
// that no rest of it is taken for a later answer.
void abandonTransfers(Display *d, Window w)
{
    std::vector<unsigned> ending;
    for (const transfer &t : transfers)
        if (t.w == w) {
            XDeleteProperty(d, w, t.property);
            ending.push_back(t.id);
        }
    for (unsigned id : ending)
        dropTransfer(id);
}

enum class cutBy { nothing, size, time, silence, whole };

// A text cut short must not pass for the whole of it.
void reportCut(size_t delivered, cutBy reason)
{
    if (reason == cutBy::size)
        fprintf(stderr, "The selection was cut after %zu bytes: it is larger than one paste takes.\n", delivered);
    else if (reason == cutBy::time)
        fprintf(stderr, "The selection was cut after %zu bytes: reading it took longer than %d ms.\n", delivered,
                readLimitMs);
    else if (reason == cutBy::silence)
        fprintf(stderr, "The selection was cut after %zu bytes: its owner sent nothing more for %d ms.\n",
                delivered, readLimitMs);
    else if (reason == cutBy::whole)
        fprintf(stderr, "The selection was cut after %zu bytes: its owner took longer than %d ms in all.\n",
                delivered, pasteLimitMs);
}

// Hands the chunks to the gadget, the last one marked as the end of the
// read when `ends`.  The handler may delete or free the gadget, or ask
// again, which ends the hand-over.
void deliver(gadget *g, Window w, unsigned id, std::vector<std::string> &chunks, bool ends)
{
    for (size_t i = 0; i < chunks.size(); i++) {
        if (!objectExists(g) || g->gg_win() != w || (!ends && !findTransfer(id)))
            return;
        pgadget *p = pgadget::of(g);
        // A handler may serve the loop, and so other reads, before it returns.
        const kt_internal::SelectionChunk outer = delivering;
        delivering = {id, ends && i + 1 == chunks.size()};
        const readClock::time_point handing = boundClock();
        p->GClipH(CLIP_TEXT, &chunks[i][0], static_cast<int>(chunks[i].size()), p->FindReceiver());
        delivering = outer;
        if (transfer *t = findTransfer(id))
            t->handled += boundClock() - handing;
    }
}

// Takes the converted text out of the read: the full chunks, and when the
// read ends whatever is left, which is then the last chunk.  A full chunk
// stays back until more follows, so that the end is always handed on
// with text.
std::vector<std::string> takeChunks(transfer &t, bool ends)
{
    std::vector<std::string> chunks;
    size_t from = 0;
    while (t.held.size() - from > kChunkBytes) {
        chunks.push_back(t.held.substr(from, kChunkBytes));
        from += kChunkBytes;
    }
    t.held.erase(0, from);
    if (ends && !t.held.empty()) {
        chunks.push_back(std::move(t.held));
        t.held.clear();
    }
    for (const std::string &c : chunks)
        t.delivered += c.size();
    return chunks;
}

// Ends the read: the property is deleted, what is held back handed on as
// the last chunk, and a cut reported.  An owner left in the middle of its
// pieces (`restComes`) still sends the rest, which is cleared away unread
// until its end, or for the time a read may wait.
void endRead(unsigned id, cutBy reason, bool restComes)
{
    transfer &t = *findTransfer(id);
    gadget *g = t.g;
    const Window w = t.w;
    XDeleteProperty(g->display(), w, t.property);
    std::vector<std::string> chunks = takeChunks(t, true);
    reportCut(t.delivered, reason);
    if (restComes) {
        t.discarding = true;
        t.waiting = true;
        t.offset = 0;
        t.deadline = deadlineFromNow();
    } else {
        dropTransfer(id);
    }
    deliver(g, w, id, chunks, true);
}

// Clears away a piece of a read that was cut; the empty piece ends it.
void discardPiece(transfer &t)
{
    Display *d = t.g->display();
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    {
        kt_internal::QuietXErrors quiet(d);
        if (XGetWindowProperty(d, t.w, t.property, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                               &data) != Success)
            type = None;
    }
    if (data)
        XFree(data);
    // A change reported for a piece already cleared away.
    if (type == None) {
        t.waiting = true;
        return;
    }
    XDeleteProperty(d, t.w, t.property);
    if (after == 0)
        dropTransfer(t.id);
    else
        t.waiting = true;
}

// The owner announced that its answer comes in pieces: the window is
// watched before the announcement is deleted, which asks for the first.
void awaitPieces(transfer &t)
{
    t.pieces = true;
    t.waiting = true;
    t.offset = 0;
    t.deadline = deadlineFromNow();
    Display *d = t.g->display();
    updateWatch(d, t.w);
    XDeleteProperty(d, t.w, t.property);
}

// Reads the next chunk of an answer and hands it to the gadget; false once
// the read has ended or waits for the owner's next piece.  Only 8-bit text
// is taken: STRING, and the UTF8_STRING that many owners send whatever was
// asked, turned into Latin-1.  Anything else ends the read with nothing
// more delivered.  The handler may delete or free the gadget, or ask
// again, so everything about the read is settled before it runs.
bool readChunk(unsigned id)
{
    transfer &t = *findTransfer(id);
    gadget *g = t.g;
    Display *d = g->display();
    const Window w = t.w;
    if (t.discarding) {
        discardPiece(t);
        return false;
    }
    // A locked gadget takes nothing; the answer is cleared away.
    if (g->gg_locked()) {
        t.held.clear();
        endRead(id, cutBy::nothing, t.pieces);
        return false;
    }

    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    int status;
    const readClock::time_point asked = boundClock();
    {
        // The owner may have shrunk the property under the offset.
        kt_internal::QuietXErrors quiet(d);
        status = XGetWindowProperty(d, w, t.property, t.offset, kChunkLongs, False, t.type, &type, &format, &items,
                                    &after, &data);
    }
    t.waited += boundClock() - asked;
    struct freed {
        unsigned char *data;
        ~freed()
        {
            if (data)
                XFree(data);
        }
    } keep{status == Success ? data : nullptr};

    if (status == Success && type == atomsOf(d).incr && !t.pieces && t.offset == 0) {
        awaitPieces(t);
        return false;
    }
    // A change reported for a piece already taken, or for the announcement.
    if (status == Success && t.pieces && t.offset == 0 && (type == None || type == atomsOf(d).incr)) {
        t.waiting = true;
        return false;
    }
    // The owner withdrew its answer or changed it into something else:
    // no whole text came, and nothing of it is handed on as if it had.
    if (status != Success || format != 8 || !isText(d, type) || (t.type != AnyPropertyType && type != t.type)) {
        t.held.clear();
        endRead(id, cutBy::nothing, t.pieces);
        return false;
    }
    t.type = type;

    const size_t room = readLimitBytes - t.received;
    const bool more = after > 0 && items > 0;
    const size_t len = std::min<size_t>(items, room);
    const bool bySize = items > room || (more && len == room);
    const bool byTime = !bySize && more && t.waited >= std::chrono::milliseconds(readLimitMs);
    if (type == XA_STRING)
        t.held.append(reinterpret_cast<const char *>(data), len);
    else
        t.decoder.add(data, len, t.held);
    t.received += len;
    t.offset += kChunkLongs;

    // A piece that is empty from its start ends an answer sent in pieces;
    // a direct answer ends with its property.
    const bool pieceDone = !more;
    const bool ends = bySize || byTime || (pieceDone && (!t.pieces || (t.offset == kChunkLongs && items == 0)));
    if (ends) {
        endRead(id, bySize ? cutBy::size : byTime ? cutBy::time : cutBy::nothing, t.pieces && (bySize || byTime));
        return false;
    }
    std::vector<std::string> chunks = takeChunks(t, false);
    if (pieceDone) {
        // Deleting the piece asks for the next one.
        t.waiting = true;
        t.offset = 0;
        t.deadline = deadlineFromNow();
        XDeleteProperty(d, w, t.property);
    }
    deliver(g, w, id, chunks, false);
    transfer *still = findTransfer(id);
    return still && !still->waiting;
}

// One slice of a read: chunks until it ends or waits for a piece, or until
// the slice has taken its few chunks and its time.  False once the read
// has ended or waits.
bool readSlice(unsigned id)
{
    const readClock::time_point begun = boundClock();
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
        if (t->waiting)
            return false;
        if (chunks >= kSliceMinChunks && boundClock() - begun >= kSliceTime)
            return true;
        if (!readChunk(id))
            return false;
    }
}

// An owner that lets the time pass without its next piece is given up,
// and so is one whose answer has taken the whole time of a paste.
void checkTime(unsigned id)
{
    transfer *t = findTransfer(id);
    if (!t)
        return;
    if (!objectExists(t->g) || t->g->gg_win() != t->w) {
        dropTransfer(id);
        return;
    }
    const readClock::time_point now = boundClock();
    if (t->discarding) {
        if (now >= t->deadline) {
            XDeleteProperty(t->g->display(), t->w, t->property);
            dropTransfer(id);
        }
    } else if (t->waiting && now >= t->deadline) {
        endRead(id, cutBy::silence, false);
    } else if (now - t->begun - t->handled >= std::chrono::milliseconds(pasteLimitMs)) {
        endRead(id, cutBy::whole, t->pieces);
    }
}

void startTransfer(gadget *g, const XSelectionEvent &answer)
{
    transfer t;
    t.id = ++lastTransfer;
    t.g = g;
    t.w = answer.requestor;
    t.property = answer.property;
    t.begun = boundClock();
    if (!isText(g->display(), answer.target))
        warnForeignType(g->display(), answer.target);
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

/* ---- sending in pieces ---- */

sending *findSending(Window requestor, Atom property)
{
    for (sending &s : sends)
        if (s.requestor == requestor && s.property == property)
            return &s;
    return nullptr;
}

void dropSending(Window requestor, Atom property)
{
    Display *d = nullptr;
    sends.erase(std::remove_if(sends.begin(), sends.end(),
                               [&](const sending &s) {
                                   if (s.requestor != requestor || s.property != property)
                                       return false;
                                   d = s.d;
                                   return true;
                               }),
                sends.end());
    if (d)
        updateWatch(d, requestor);
}

// The requestor deleted the last piece: the next one, or the empty piece
// that ends the answer.
void sendNextPiece(sending &s)
{
    kt_internal::QuietXErrors quiet(s.d);
    const std::string &data = *s.data;
    const size_t n = std::min(pieceBytes(s.d), data.size() - s.offset);
    XChangeProperty(s.d, s.requestor, s.property, s.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(data.data() + s.offset), static_cast<int>(n));
    s.offset += n;
    s.deadline = deadlineFromNow();
    if (n == 0)
        dropSending(s.requestor, s.property);
}

// The text to send in pieces, and in the form asked for: the copies that
// answers still sending the same text hold, or new ones.
void shareText(sending &s, const char *text, int len, bool utf8)
{
    s.text = lastText.lock();
    const size_t n = static_cast<size_t>(len);
    if (!s.text || s.text->size() != n || memcmp(s.text->data(), text, n) != 0) {
        s.text = std::make_shared<const std::string>(text, n);
        lastText = s.text;
        lastUtf8.reset();
    }
    s.data = s.text;
    if (utf8) {
        s.data = lastUtf8.lock();
        if (!s.data) {
            s.data = std::make_shared<const std::string>(utf8FromLatin1(text, len));
            lastUtf8 = s.data;
        }
    }
}

// Announces an answer in pieces: the requestor's window is watched before
// the announcement, so that its deletion, which asks for the first piece,
// is seen.  With as many answers waiting as may, the oldest is given up.
// Returns whether the announcement was stored.
bool startSending(Display *d, Window requestor, Atom property, Atom type, const char *text, int len)
{
    dropSending(requestor, property);
    if (sends.size() >= kt_internal::kMostPendingAnswers)
        dropSending(sends.front().requestor, sends.front().property);
    sending s;
    s.d = d;
    s.requestor = requestor;
    s.property = property;
    s.type = type;
    shareText(s, text, len, type != XA_STRING);
    s.deadline = deadlineFromNow();
    sends.push_back(std::move(s));
    updateWatch(d, requestor);
    kt_internal::QuietXErrors quiet(d);
    // The announcement carries a lower bound of the size.
    const long size = static_cast<long>(sends.back().data->size());
    XChangeProperty(d, requestor, property, atomsOf(d).incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&size), 1);
    if (quiet.failed()) {
        dropSending(requestor, property);
        return false;
    }
    return true;
}

// Stores the Latin-1 text for a requestor, as STRING or in UTF-8: in one
// property when it fits, else in pieces.  Returns whether it was stored.
bool storeText(Display *d, Window requestor, Atom property, Atom type, const char *text, int len)
{
    const bool utf8 = type != XA_STRING;
    if ((utf8 ? utf8Length(text, len) : static_cast<size_t>(len)) > pieceBytes(d))
        return startSending(d, requestor, property, type, text, len);
    const std::string converted = utf8 ? utf8FromLatin1(text, len) : std::string();
    const char *data = utf8 ? converted.data() : text;
    const int n = utf8 ? static_cast<int>(converted.size()) : len;
    kt_internal::QuietXErrors quiet(d);
    XChangeProperty(d, requestor, property, type, 8, PropModeReplace, reinterpret_cast<const unsigned char *>(data),
                    n);
    return !quiet.failed();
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
    const selectionAtoms &atoms = atomsOf(d);
    // Clients older than the selection conventions name no property.
    const Atom property = request.property != None ? request.property : request.target;
    if (text && request.selection == XA_PRIMARY) {
        bool stored = false;
        if (request.target == XA_STRING || request.target == atoms.utf8) {
            stored = storeText(d, request.requestor, property, request.target, text, len);
        } else if (request.target == atoms.targets) {
            const long offered[] = {static_cast<long>(atoms.targets), XA_STRING, static_cast<long>(atoms.utf8)};
            XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(offered), 3);
            stored = !quiet.failed();
        }
        if (stored)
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

bool selectionPropertyChange(const XPropertyEvent &change)
{
    // A read and a sending share the property when a gadget of this
    // process reads another one's text: new pieces are for the reader,
    // deletions ask the sender for more.
    transfer *t = nullptr;
    for (transfer &x : transfers)
        if (x.pieces && x.w == change.window && x.property == change.atom)
            t = &x;
    sending *s = findSending(change.window, change.atom);
    if (!t && !s)
        return false;
    if (change.state == PropertyNewValue && t && t->waiting) {
        const unsigned id = t->id;
        t->waiting = false;
        readSlice(id);
    } else if (change.state == PropertyDelete && s) {
        sendNextPiece(*s);
    }
    return true;
}

bool selectionWatchesWindow(Window w) { return watches(w); }

bool continueSelectionReads()
{
    std::vector<unsigned> reading;
    for (const transfer &t : transfers)
        reading.push_back(t.id);
    for (unsigned id : reading) {
        checkTime(id);
        readSlice(id);
    }
    // A requestor that lets the time pass without taking the next piece
    // is given up.
    const readClock::time_point now = boundClock();
    std::vector<std::pair<Window, Atom>> silent;
    for (const sending &s : sends)
        if (now >= s.deadline)
            silent.emplace_back(s.requestor, s.property);
    for (const auto &s : silent)
        dropSending(s.first, s.second);
    return std::any_of(transfers.begin(), transfers.end(), [](const transfer &t) { return !t.waiting; });
}

bool selectionWaiting()
{
    return !sends.empty() ||
           std::any_of(transfers.begin(), transfers.end(), [](const transfer &t) { return t.waiting; });
}

SelectionChunk selectionChunk() { return delivering; }

SelectionSendings selectionSendings()
{
    SelectionSendings held;
    held.answers = sends.size();
    std::vector<const std::string *> copies;
    for (const sending &s : sends) {
        copies.push_back(s.text.get());
        copies.push_back(s.data.get());
    }
    std::sort(copies.begin(), copies.end());
    copies.erase(std::unique(copies.begin(), copies.end()), copies.end());
    for (const std::string *c : copies)
        held.bytes += c->size();
    return held;
}

void selectionReadClock(std::chrono::steady_clock::time_point (*now)())
{
    boundClock = now ? now : readClock::now;
}

void selectionReadLimits(size_t bytes, int ms, int wholeMs)
{
    // Whole chunks, as an answer is read.
    readLimitBytes = bytes ? std::max(kChunkBytes, bytes - bytes % kChunkBytes) : kReadLimitBytes;
    readLimitMs = ms >= 0 ? ms : kReadLimitMs;
    pasteLimitMs = wholeMs >= 0 ? wholeMs : kPasteLimitMs;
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
