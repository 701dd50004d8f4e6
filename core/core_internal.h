/* Internal to the library, never installed: what the layers above the
 * core use of it beyond the public classes.  Each part below starts with
 * its own comment.
 *
 * The library's internal services shared between units: which object is
 * the current program object, the one safe way to replace a file, the
 * directories of system files, and the seams through which units built
 * later supply the display string, the base colour, the server's resources
 * and the program's fallback resources.  Nothing here is exported from the
 * shared library. */
#ifndef KETREL_CORE_INTERN_H
#define KETREL_CORE_INTERN_H

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class Ketrel;
class Xdisplay;
class config;
class dlist;
struct node;

namespace kt_internal {

// A node of a list whose position is known, to start a walk from.
struct KnownPosition {
    node *at;               // null: none
    int pos;
};

// The node at position pos of l (null outside 1 .. count), walked to from
// the nearest of the list's ends, its cursor and `known`.
node *nodeAt(dlist &l, int pos, std::initializer_list<KnownPosition> known);

// The position of n, a node of l: its nr while the list is numbered,
// otherwise found by walking from n to the nearest of the list's ends, its
// cursor and `known`.
int positionOf(dlist &l, node *n, std::initializer_list<KnownPosition> known);

// The number of nodes of l, kept by every change.  The library asks this
// rather than Count(), which also sets the counted flag and, after an
// insert before the end, renumbers every node.
int nodeCount(const dlist &l);

// Whether every node's nr is its position.  Unlike the counted flag, which
// every change clears, this survives appends and removals of the last node.
bool numbered(const dlist &l);

// Nodes passed by the walks that find positions and rows, so that tests
// can tell what a change of a list costs without timing it.
extern unsigned long walkSteps;

// The current program object, or null while there is none.  Full names of
// objects without a parent start at it.  Read inline: every rename and
// resource check asks for it.
extern Ketrel *currentProgram;
inline Ketrel *programObject() { return currentProgram; }

// Called by the program object's constructor and destructor.
void setProgramObject(Ketrel *program);

// Resource names, each of one component, that the library asks many objects for
// in a row (every gadget's creation, every label), told at once to find
// nothing where no database entry can answer them: then none of them
// needs a lookup, whose answer would be null.  The names' quarks are made
// once, and what the entries end with is read again only when the
// database changes.  Made as a function's static, on first use.
// An entry for one name (a "*backingstore" of the user's) leaves the others
// told apart: each is looked up only where an entry ends with it.
class ResourceSet {
public:
    // At most 64 names, string literals: the set keeps the pointers.
    explicit ResourceSet(std::initializer_list<const char *> names);
    ResourceSet(const ResourceSet &) = delete;
    ResourceSet &operator=(const ResourceSet &) = delete;

    // Whether o's lookup of every name of the set finds nothing, as told
    // without making o's names; false where that cannot be told cheaply.
    bool noneFor(Ketrel *o);

    // The names, in the order given, whose lookup by o finds nothing, as
    // told the same way: bit i for the i-th name.  0 where that cannot be
    // told cheaply.
    std::uint64_t absentFor(Ketrel *o);

    const char *name(int i) const { return names[static_cast<std::size_t>(i)]; }

private:
    void readEndings();

    std::vector<const char *> names;
    std::vector<XrmQuark> quarks;
    unsigned generation = 0;            // of the database, when `ending` was read
    std::uint64_t ending = 0;           // bit i: an entry ends with the i-th name
    std::uint64_t every = 0;            // a bit for each name
};

// The library's start-up, run once when the first object is made: every
// layer fills the hooks through which the layers below reach it, lowest
// first (registerLibraryHooks, defined at the top of the library,
// dialogs/hooks.cpp).
void startLibrary();
void registerLibraryHooks();

// Whether `obj` is a registered object right now.  Unlike objectExists this
// always asks the registry, for pointers that may have outlived their object
// across several callbacks.
bool isRegistered(Ketrel *obj);

// The object's full name as FullName gives it, without keeping it in the
// object when it was not kept already: most objects need their full name
// only while they are made (window class hints, resource lookups), and a
// copy kept in every one of them would cost more than building it again.
// The name is good until the next call or the next change of names.
const std::string &fullNameNotKept(Ketrel *obj);

// Sets WM_CLASS on window `w` to the object's name and its full name, as
// XSetClassHint would, built in one reused buffer: a window per gadget
// costs no allocation and no copy of the names for its class hint.
void setClassHint(Display *d, Window w, Ketrel *obj);

// Deletes every object whose chain of parents leads to `root` itself (never
// an object that merely has a name below root's), as a destructor or a Free
// that takes its objects along must: objects not made with new are detached
// instead, and what lies inside them is left to them.
void deleteObjectsBelow(Ketrel *root);

// The directory of the system-wide settings and resource files, with its
// trailing '/' ("/usr/lib/X11/Ketrel/" unless changed).  Tests point it at
// a directory of their own; it is not part of the public interface.
const char *systemDirectory();
void setSystemDirectory(const char *dir);

// The directory of the application defaults files, with its trailing '/'
// ("/usr/lib/X11/app-defaults/" unless changed); tests point it elsewhere.
const char *appDefaultsDirectory();
void setAppDefaultsDirectory(const char *dir);

// The resource string of the server `d` is connected to, or null; the
// display connection will supply it.
const char *serverResources(Xdisplay *d);

// `d` as the object that session warnings name, or null; the display class
// will supply it.
Ketrel *displayObject(Xdisplay *d);

// The program object's fallback resources as a resource string, or null;
// the program object will supply them.
const char *programFallback();

// initResource's merge of every resource source into the query database,
// with the two in-memory sources that other units supply given directly.
void mergeResourceSources(const char *fallback, const char *server);

// Makes the library's query database the one Xlib answers from on the
// connection `d`, before anything can ask Xlib for a default there (the
// cursor library does at every pixmap and cursor made, the first window's
// icon among them).  A connection without a database of its own has Xlib
// read the user's defaults files with a plain blocking open, which a FIFO
// planted under one of those names turns into a hang; the library's merge
// has read those files already, through its regular-file check.  The
// database stays the library's and outlives every connection: take it
// back with unshareResourceDatabase before the connection closes, so that
// closing it can never destroy the database the queries still use.
void shareResourceDatabase(Display *d);
void unshareResourceDatabase(Display *d);

// Empties the resource databases (the merged one, the run-time stores and
// the command line's) as they are when the process starts, so that a test
// sees nothing an earlier one stored.  No connection may share the merged
// database then.  For tests.
void resetResourcesForTests();

// Prints the fill of a hash table's buckets for the diagnostics: the bucket
// numbers, the count of each, and the totals.  Returns the difference
// between the fullest and the emptiest bucket.
int printBucketFill(const int *fill, int buckets);

// Writes a file through a temporary file created with mkstemp beside it and
// renamed into place, so that a link planted under the final name is
// replaced rather than followed and a failed write leaves the old file.
// `write` gets the temporary file's path and an open stream on it and says
// whether everything was written.  The file gets the mode a plain fopen
// would give it.  Returns true when the file is in place.
bool replaceFile(const char *path, const std::function<bool(const char *tmppath, FILE *f)> &write);

// Opens `path` for reading only when it is a regular file; -1 otherwise.
// The open never waits (a FIFO or a device planted under the name of a
// settings file would otherwise stop the program for good) and the check
// is made on the opened descriptor, so nothing can be swapped in between.
// Something else under the name is skipped with one warning; a missing or
// unreadable file is skipped silently.
int openRegularFile(const char *path);

// The same as a stream, or null.
FILE *fopenRegularFile(const char *path);

// The whole content of the regular file `path` into `text`; false, with
// `text` emptied, when there is no such file or reading it fails.
bool readRegularFile(const char *path, std::string &text);

// The bounds of every integer the library reads from outside the program
// (resources, options, files).  They lie far beyond any screen position or
// size (X coordinates are 16-bit), count, delay or weight, yet the sum of
// a thousand such numbers, or one of them times a thousand, still fits in
// an int, so no later arithmetic on them can overflow.
constexpr int kExternalIntLimit = 1000000;

// The decimal number at the start of `text` (blanks and a sign allowed, as
// strtol reads it), clamped to [lo, hi]; false, with `value` unchanged,
// when `text` does not start with a number.
bool readBoundedInt(const char *text, int &value, int lo = -kExternalIntLimit, int hi = kExternalIntLimit);

// A size, position, count or spacing that an application hands the
// library, bounded as the integers read from outside are: a value at a
// bound behaves as that bound, and nothing computed from a few of them can
// overflow.  A sum that may still exceed an int is done in 64 bits and
// bounded again.
constexpr int boundedArgument(long long v)
{
    return v < -kExternalIntLimit ? -kExternalIntLimit : v > kExternalIntLimit ? kExternalIntLimit : static_cast<int>(v);
}

// Both of a pair (a size or a position) bounded in place.
inline void boundArguments(int &a, int &b)
{
    a = boundedArgument(a);
    b = boundedArgument(b);
}

// As readBoundedInt, but like atoi: a text without a number gives 0 (or
// the bound nearest to it).
int boundedInt(const char *text, int lo = -kExternalIntLimit, int hi = kExternalIntLimit);

// The program ends normally (its last application window closed, the
// program object destroyed, the session ended): writes the run-time
// resources when the configuration asks for it and something was stored
// since the last save.  Needs no X connection, so it is safe after the
// display closed; a failed write keeps the previous file.
void saveRunTimeResources();

// Called when the X session starts: the process saves its run-time
// resources also when it ends through exit() or a return from main.
void saveRunTimeResourcesAtExit();

// The display string of `d` (for example ":0.0") when it has an open
// display, else null.
const char *displayString(Xdisplay *d);

// Makes `color` (an X colour name or #rgb) the base colour of the shared
// palette when the palette exists.
void applyBaseColor(const char *color);

// The display string that `c` appends to the name of the user file it
// writes and uses in the end-user search order (null: none).
void setConfigDisplayString(config *c, const char *display);

// The start-up read of the end-user record for a session on `display`
// (null: no display string known).
void readGlobalConfig(const char *display);

}  // namespace kt_internal

#endif

/* Internal, never installed: storage for the private parts of the classes
 * that every gadget carries (the object, display, colour, gadget, drawing
 * and button parts).  Each is small and made once per object, so a block
 * of its own from malloc would add a header and rounding to every one; here
 * parts of one size share slots carved from larger blocks, and a freed slot
 * is taken again by the next part of that size.  A private part T derives
 * from `pooled<T>` to be kept this way.  In a sanitized build every part is a
 * block of its own, so that the sanitizer still sees each one. */
#ifndef KETREL_CORE_POOL_H
#define KETREL_CORE_POOL_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace kt_internal {

// Slots are aligned for pointers and 64-bit integers, all a private part holds.
constexpr std::size_t kSlotAlign = 8;

// A slot of at least `size` bytes, or null when memory is out.
void *takeSlot(std::size_t size) noexcept;
// Gives back a slot that takeSlot(size) gave.
void giveSlot(void *slot, std::size_t size) noexcept;

template <class T> class pooled {
public:
    static void *operator new(std::size_t size)
    {
        static_assert(alignof(T) <= kSlotAlign, "the part needs a stricter alignment than a slot has");
        if (void *slot = takeSlot(size))
            return slot;
        throw std::bad_alloc();
    }
    static void *operator new(std::size_t size, const std::nothrow_t &) noexcept
    {
        static_assert(alignof(T) <= kSlotAlign, "the part needs a stricter alignment than a slot has");
        return takeSlot(size);
    }
    static void operator delete(void *slot, std::size_t size) noexcept { giveSlot(slot, size); }
};

// A list that most objects never fill (the pixels an object allocated, the
// gadgets that forward to one): a pointer until the first entry, and no
// storage again once the last goes.
template <class T> class sparseList {
public:
    using value_type = T;
    using const_iterator = const T *;
    using iterator = const_iterator;

    std::size_t size() const { return items ? items->size() : 0; }
    std::size_t capacity() const { return items ? items->capacity() : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return items ? items->data() : nullptr; }
    const_iterator end() const { return items ? items->data() + items->size() : nullptr; }

    void push_back(const T &value)
    {
        if (!items)
            items.reset(new std::vector<T>);
        items->push_back(value);
    }
    // Takes out the first entry equal to value; false when there is none.
    bool eraseOne(const T &value)
    {
        if (!items)
            return false;
        auto at = std::find(items->begin(), items->end(), value);
        if (at == items->end())
            return false;
        items->erase(at);
        if (items->empty())
            items.reset();
        return true;
    }
    void clear() { items.reset(); }

    friend bool operator==(const sparseList &a, const std::vector<T> &b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const std::vector<T> &a, const sparseList &b) { return b == a; }
    friend bool operator!=(const sparseList &a, const std::vector<T> &b) { return !(a == b); }
    friend bool operator!=(const std::vector<T> &a, const sparseList &b) { return !(b == a); }

private:
    std::unique_ptr<std::vector<T>> items;
};

}  // namespace kt_internal

#endif

/* Private part of the program object, read by the about dialog, and the
 * library's service object that parents its internal objects. */
#ifndef KETREL_CORE_KTPROGRAM_P_H
#define KETREL_CORE_KTPROGRAM_P_H

#include <ketrel/KTprogram.h>

class gfx_object;

struct credit {
    credit *next = nullptr;
    const char *name = nullptr;
    const char *contribution = nullptr;
    const char *email = nullptr;
};

class pKTprogram {
public:
    explicit pKTprogram(KTprogram *o) : owner(o) {}

    KTprogram *owner;
    KTprogram *program = nullptr;
    // The caller's strings, not copied.
    const char *author = nullptr;
    const char *subtitle = nullptr;
    const char *rights = nullptr;
    const char *version = nullptr;
    const char *address = nullptr;
    const char *email = nullptr;
    const char *www = nullptr;
    const char *words = nullptr;
    const char *htmlwords = nullptr;
    gfx_object *logo = nullptr;
    credit *credits = nullptr;
    int ncredits = 0;
    const char *fallback = nullptr;
    int flags = 0;                  // bit 0: credits layout flag
};

// The current program object's private part; null while there is none.
extern pKTprogram *thisProgram;

namespace kt_internal {

// The service object "internals": parent of the library's own objects,
// itself below the program object once there is one.
Ketrel *serviceobjs();

// `make` makes the library's own logo, a picture named "Ketrel_logo" below
// the program object, which never deletes it.  Pictures live in the gadget
// layer above, which fills this in at start-up (registerGadgetHooks,
// gadget_keys.cpp, with makeLibraryLogo of gfx_xpm.cpp); unset, the logo
// tags leave the program without a logo.
struct LogoHooks {
    gfx_object *(*make)(KTprogram *program) = nullptr;
};
LogoHooks setLogoHooks(const LogoHooks &hooks);

}  // namespace kt_internal

#endif

/* Private part of Xcolors and the palette record, shared with the tests,
 * which also read the reference counts of the process-wide colour table. */
#ifndef KETREL_CORE_XCOLORS_P_H
#define KETREL_CORE_XCOLORS_P_H

#include <X11/xpm.h>

#include <ketrel/Xcolors.h>

#include <memory>
#include <unordered_map>
#include <vector>

struct palette_record {
    // The fifteen pixels, in the record's order.
    enum slot {
        background, darkbackground, markbackground, shinebackground, selected, active,
        shine, shadow, shine2, shadow2, text, hitext, selectedtext, black, white,
        kSlots
    };

    int mode = 1;                   // 0 black and white, 1 colour
    int depth = 0;                  // root depth of the screen
    int red = 0xA0A0, green = 0xA0A0, blue = 0xA0A0;  // the base, 16-bit channels
    unsigned long pixel[kSlots] = {};
};

// A holding of a palette record that objects share until one of them
// changes it.  Colour objects live on the application's thread only: a
// plain count of holders does, kept beside the record, so that an object
// holds its palette by one pointer.
class PaletteRef {
public:
    PaletteRef() = default;
    PaletteRef(const PaletteRef &o) : box(o.box)
    {
        if (box)
            box->refs++;
    }
    PaletteRef(PaletteRef &&o) noexcept : box(o.box) { o.box = nullptr; }
    PaletteRef &operator=(PaletteRef o) noexcept
    {
        std::swap(box, o.box);
        return *this;
    }
    ~PaletteRef() { reset(); }

    // A new record holding a copy of `r`, held once.
    static PaletteRef make(const palette_record &r)
    {
        PaletteRef made;
        made.box = new Box{r, 1};
        return made;
    }

    void reset()
    {
        if (box && --box->refs == 0)
            delete box;
        box = nullptr;
    }
    palette_record *get() const { return box ? &box->record : nullptr; }
    palette_record &operator*() const { return box->record; }
    palette_record *operator->() const { return &box->record; }
    explicit operator bool() const { return box != nullptr; }
    unsigned long use_count() const { return box ? box->refs : 0; }

private:
    struct Box {
        palette_record record;
        unsigned long refs;
    };
    Box *box = nullptr;
};

class pXcolors : public kt_internal::pooled<pXcolors> {
public:
    explicit pXcolors(Xcolors *o) : owner(o) {}

    static pXcolors *of(Xcolors *o) { return o->xcolors_private; }

    palette_record *genPens();
    unsigned long get_col(palette_record::slot s);
    void set_col(palette_record::slot s, const char *text);
    int mixr(int d) const;
    int mixg(int d) const;
    int mixb(int d) const;

    // The palette an object without a "basecolor" of its own uses: the own
    // palette of its nearest colour-object ancestor, else the shared one.
    PaletteRef inherited();
    // The own palette made this object's alone before it changes: until
    // then it may be the very record it inherited.
    palette_record &ownPalette();
    // Allocates white, black and background..selectedtext of the own
    // palette from its base.
    void allocateFromBase();

    int npixels() const { return static_cast<int>(pixels.size()); }
    int pixelcap() const { return static_cast<int>(pixels.capacity()); }

    Xcolors *owner;
    kt_internal::sparseList<unsigned long> pixels;     // allocated by this object, released at Close
    // Own palette, built on the first colour query.  Most objects keep the
    // palette they inherit unchanged, so they share its record; a record is
    // copied when one of its holders changes it.
    PaletteRef palette;
};

namespace kt_internal {

// References the colour table holds on the first entry with `pixel`; 0
// when no entry has it.
int colourReferences(unsigned long pixel);

// Number of entries in the colour table.
int colourTableSize();

// The shared palette record.
const palette_record &sharedPalette();

// `o` as a colour object, as dynamic_cast finds it (remembered for the few
// classes last asked about); null for none.
Xcolors *asColours(Ketrel *o);

// On a TrueColor screen of eight bits per primary the pixel of a colour is
// its high bytes in place, exactly what the server would answer: computed
// here, it costs no round trip.  False where that does not hold.
bool trueColorPixel(Display *d, Colormap map, unsigned short r, unsigned short g, unsigned short b,
                    unsigned long *pixel);

// The colours one XPM picture holds in a colour map.  libXpm allocates
// through this record, and gives back through it what it took when a
// picture fails half-way; the record frees only pixels it really allocated,
// each as often as it was allocated, never the pixels it computed on a
// TrueColor screen, and never another client's cells that libXpm borrowed
// as close colours.
class XpmColours {
public:
    XpmColours() = default;
    XpmColours(const XpmColours &) = delete;
    XpmColours &operator=(const XpmColours &) = delete;

    // XpmCreatePixmapFromData with the colour map and allocators set in
    // `a`.  On failure nothing is kept (no pixmap, no mask, no colour) and
    // the result is below XpmSuccess.
    int create(Display *d, Drawable root, Colormap map, const char *const *data, Pixmap *pixmap, Pixmap *mask,
               XpmAttributes &a);
    // Frees every colour still held, on the connection it was taken on.
    void release();
    // Forgets the colours without a word to the server, whose connection
    // closed and took them along.
    void forget();

private:
    static int allocate(Display *d, Colormap map, char *name, XColor *c, void *closure);
    static int giveBack(Display *d, Colormap map, Pixel *pixels, int n, void *closure);

    Display *display = nullptr;
    Colormap map = 0;
    std::unordered_map<Pixel, int> held;    // pixel: times allocated
};

// The one report of a picture that libXpm refused (`status` below
// XpmSuccess), under the object that wanted it; `what` names the picture.
void reportXpmFailure(Ketrel *obj, int status, const char *what = "XPM picture");

}  // namespace kt_internal

#endif

/* What the top-level windows offer other units of the library beyond their
 * public class. */
#ifndef KETREL_CORE_XWINDOWS_P_H
#define KETREL_CORE_XWINDOWS_P_H

#include <X11/Xlib.h>

#include <string>

class gadget;
class keyclass;
class Xwindows;

namespace kt_internal {

// Clears every window's record of `g` as its key-active gadget; the gadget
// layer calls it when a gadget is destroyed.
void forgetKeyactive(gadget *g);

// A window whose key table is `k` no longer has one; the table is being
// deleted.
void forgetKeyTable(keyclass *k);

// A window that its owner maps itself (XMapRaised) instead of through
// Open: called before the map, it makes the window's pointer, which a window
// never shown only records, and stops taking the window's geometry from its
// own requests.
void windowMapping(Xwindows *w);

// A window its owner moved into another parent: its place on the screen is
// asked of the server again.
void windowReparented(Xwindows *w);

// Whether the window is drawn over the others without the window manager
// (OverrideRedirect): a pop-up, which no window manager gives the focus.
bool isOverrideRedirect(Xwindows *w);

// What the windows tell the gadget layer above, which fills it at start-up
// (registerGadgetHooks, gadget_keys.cpp).  `hidden` runs with a top-level
// window's X window when the window stops being shown (closed or
// destroyed), to forget the window as the one with the keyboard focus;
// unset, nothing runs.
struct WindowHooks {
    void (*hidden)(Window w) = nullptr;
};
WindowHooks setWindowHooks(const WindowHooks &hooks);

// Window alerts.  `alert` shows `message` in a message box over `over`
// with the buttons that `buttons` names (separated by '|') and answers the
// number of the chosen one, from 1.  The message is shown as it is: it is
// no format.  The dialogs layer fills it at start-up (registerDialogsHooks,
// dialogs/hooks.cpp); unset, Alert reports the message as an error and
// answers -1.
struct AlertHooks {
    int (*alert)(Xwindows *over, const char *message, const char *buttons) = nullptr;
};
AlertHooks setAlertHooks(const AlertHooks &hooks);

// The volume of the bell that refuses input (a press on a locked gadget,
// a key that a text field cannot take), for XBell: three quarters below
// the keyboard's base volume.
constexpr int kRefusalBellVolume = -75;

// The geometry string that brings `w` back to its present size and place
// when a window reads it at its next start: the place is the outer corner
// of the window manager's frame (of the window itself while none holds
// it), the point that a position the user gives names.  Negative offsets
// keep their own sign after the '+', so they read back as the same place.
// Empty while `w` has no X window.
std::string geometryToStore(Xwindows *w);

}  // namespace kt_internal

#endif

/* Typed callbacks on top of the four-pointer callback record.  The record
 * calls every function as void *(void *, void *, void *, void *); a setter
 * that takes a handler of another type (a gadget's (gadget *, int), a
 * window's (appwindow *), a slider's text writer) keeps a callbackAdapter
 * in its private part, binds the record to it, and the adapter calls the
 * handler with the handler's own type.  Calling a function through a type
 * it was not defined with would be undefined. */
#ifndef KETREL_CORE_CALLBACK_ADAPTER_H
#define KETREL_CORE_CALLBACK_ADAPTER_H

#include <ketrel/callback.h>

#include <cstdint>
#include <functional>
#include <utility>

namespace kt_internal {

class callbackAdapter : public callable {
public:
    using body = std::function<void(void *a, void *b, void *c)>;

    // The record calls the handler through this adapter; an empty body
    // leaves the record empty, so nothing is called.
    void bind(callback &record, body f)
    {
        fn = std::move(f);
        if (fn)
            record.set(this, static_cast<kt_cbmethod>(&callbackAdapter::invoke));
        else
            record.set(static_cast<kt_cbfunc>(nullptr));
    }

    // The deprecated data-and-function form goes through the record's own
    // old form, so the record still prints its deprecation warning; the
    // body receives the record's arguments, the data is bound into it.
    void bindOld(callback &record, body f)
    {
        fn = std::move(f);
        // The obsolete form on purpose: its run-time warning is the one the
        // application asked for by using an obsolete setter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        record.set(static_cast<void *>(this), fn ? &callbackAdapter::trampoline : static_cast<kt_cbfunc>(nullptr));
#pragma GCC diagnostic pop
    }

private:
    void *invoke(void *a, void *b, void *c, void *)
    {
        fn(a, b, c);
        return nullptr;
    }

    static void *trampoline(void *self, void *a, void *b, void *c)
    {
        static_cast<callbackAdapter *>(self)->fn(a, b, c);
        return nullptr;
    }

    body fn;
};

// An integer travels through the record's pointer-sized arguments.
inline void *intArgument(int v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }
inline int intFrom(void *p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }

}  // namespace kt_internal

#endif

/* Hooks whose last parameter the application may declare narrower than the
 * library passes it: a key hook's or a menu key hook's argument is an
 * intptr_t, wide enough for a pointer, or an int, as programs that pass
 * small numbers declare it.  A hook keeps the function or member with its
 * type erased and a thunk made for the type it was given with, so it is
 * always called through its own type; each argument is converted to the
 * type the hook declares.  A hook declared void answers R(). */
#ifndef KETREL_CORE_ANYHOOK_H
#define KETREL_CORE_ANYHOOK_H

#include <ketrel/callable.h>

#include <cstring>
#include <functional>
#include <type_traits>

namespace kt_internal {

// A member pointer as a member pointer of another signature of the same
// class, and back: member pointers of one class share their representation,
// so copying the bits is the round trip.
template <class To, class From> To sameBits(From m)
{
    static_assert(sizeof(To) == sizeof(From), "member pointers of one class share a layout");
    To out;
    std::memcpy(&out, &m, sizeof out);
    return out;
}

template <class Signature> class anyHook;

template <class R, class... P> class anyHook<R(P...)> {
public:
    anyHook() = default;
    template <class HR, class... HP>
    explicit anyHook(HR (*f)(HP...))
        : thunk(f ? &callFunction<HR, HP...> : nullptr), function(reinterpret_cast<void (*)()>(f))
    {
    }
    template <class HR, class... HP>
    anyHook(callable *o, HR (callable::*m)(HP...))
        : thunk(o && m ? &callMember<HR, HP...> : nullptr), member(sameBits<void (callable::*)()>(m)),
          target(o)
    {
    }

    // No function, or no object or member: nothing is called.
    explicit operator bool() const { return thunk != nullptr; }
    R operator()(P... args) const { return thunk ? thunk(*this, args...) : R(); }
    // The object of a member hook, null for a function.
    callable *object() const { return target; }

private:
    template <class F, class... A> static R answer(F f, A &&...args)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F, A...>>) {
            std::invoke(f, std::forward<A>(args)...);
            return R();
        } else {
            return static_cast<R>(std::invoke(f, std::forward<A>(args)...));
        }
    }
    template <class HR, class... HP> static R callFunction(const anyHook &h, P... args)
    {
        return answer(reinterpret_cast<HR (*)(HP...)>(h.function), static_cast<HP>(args)...);
    }
    template <class HR, class... HP> static R callMember(const anyHook &h, P... args)
    {
        return answer(sameBits<HR (callable::*)(HP...)>(h.member), h.target, static_cast<HP>(args)...);
    }

    R (*thunk)(const anyHook &, P...) = nullptr;
    void (*function)() = nullptr;
    void (callable::*member)() = nullptr;
    callable *target = nullptr;
};

}  // namespace kt_internal

#endif

/* The library's own view of the pending X events.  Xlib's queue can only be
 * searched from its head: finding the first event of a type or of a window
 * walks everything queued before it, and at start-up that is one MapNotify
 * per gadget.  The library keeps an index over Xlib's queue that chains its
 * events by type and by window, so that each search costs only what it
 * finds.  The events never leave Xlib's queue until they are taken: code
 * that reads Xlib's queue itself (an application's own loop, a test, a
 * select() after XPending) sees every event at any time. */
#ifndef KETREL_CORE_EVENTQUEUE_H
#define KETREL_CORE_EVENTQUEUE_H

#include <X11/Xlib.h>

namespace kt_internal {

// XEventsQueued; QueuedAlready is read as QLength reads it.
int eventsQueued(Display *d, int mode);

// The number Xlib gives the next event it queues: the events queued since
// are the difference to a later value.
unsigned long nextEventNumber(Display *d);

// Whether what Xlib has read since its event number `since` may tell of a
// change of w's place or size made after request `after`: such an event
// (ConfigureNotify, ReparentNotify, GravityNotify of w) is queued, or an
// event queued since has left the queue already, unseen here.  Never
// reads from the connection.
bool mayHaveHeardOfNewGeometry(Display *d, Window w, unsigned long after, unsigned long since);

// XNextEvent: the oldest pending event; waits for one when none is queued.
void nextEvent(Display *d, XEvent *ev);

// The event loop's next event: a queued EnterNotify first, then a
// ButtonPress, then the oldest event; waits for one when none is queued.
// One search, where taking by type twice and then the oldest would
// search three times.
void nextPriorityEvent(Display *d, XEvent *ev);

// Copies the oldest queued event into `ev` without taking it; false when
// nothing is queued.  Never reads from the connection.
bool peekQueuedEvent(Display *d, XEvent *ev);

// Take the oldest queued event of a type (of a window, of an event mask as
// XCheckMaskEvent matches it).  Unlike Xlib's searches they never read from
// the connection or flush it: they look at what is queued.
bool takeTypedEvent(Display *d, int type, XEvent *ev);
bool takeTypedWindowEvent(Display *d, Window w, int type, XEvent *ev);
bool takeMaskEvent(Display *d, long mask, XEvent *ev);

// XPutBackEvent: `ev` becomes the oldest pending event.
void putBackEvent(Display *d, XEvent *ev);

// Taking the last queued event gives back the queue nodes Xlib keeps for
// reuse, so that a long queue served does not stay allocated.  An event
// loop reads the next events into them at once, often many times before
// it has nothing left to do: while it serves, it holds a ServingEvents,
// and the nodes stay until it calls giveBackSpareEvents, once it finds
// nothing to serve: that gives them back, when a queue served meanwhile
// left them and nothing is queued.
class ServingEvents {
public:
    ServingEvents();
    ~ServingEvents();
    ServingEvents(const ServingEvents &) = delete;
    ServingEvents &operator=(const ServingEvents &) = delete;
};
void giveBackSpareEvents(Display *d);

// XFilterEvent(ev, None), without holding the display's lock when no
// input method has asked to filter anything on it: so it is for every
// event until a window first gets an input context.
bool filterEvent(XEvent *ev);

// Drops the queued events of window `w`: every one, or with `selectable`
// only those of a type that an event mask selects (what XCheckWindowEvent
// with every mask takes).
void discardWindowEvents(Display *d, Window w, bool selectable);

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

// Whether a window made in `parent` goes with a window whose scope is
// open: then it needs no XDestroyWindow of its own.
bool windowsGoWith(Display *d, Window parent);

// The connection closes: the index of its events is dropped.
void forgetQueuedEvents(Display *d);

// How many events the index has taken in so far, counting each one again
// when the index had to be built anew: the tests read it to see that
// serving N events indexes each about once, not the whole queue per event.
unsigned long eventsIndexed();

// The bytes the index holds for its entries and window chains: the tests
// read it to see that a queue once long is not kept after it is served.
std::size_t eventIndexBytes();

}  // namespace kt_internal

#endif

/* Private part of keyclass: 256 entries hashed on the keysym with linear
 * probing, freed entries left as tombstones; and what the gadget and window
 * units need from the tables beyond the public class. */
#ifndef KETREL_CORE_KEY_P_H
#define KETREL_CORE_KEY_P_H

#include <ketrel/dlist.h>
#include <ketrel/key.h>

#include <array>

namespace kt_internal {

// The hook of an entry: an application's function or member, whatever the
// width of its argument and whether it answers, or a gadget's key handler.
struct keyhook {
    keyhook() = default;
    template <class R, class A>
    explicit keyhook(R (*f)(XEvent *, unsigned long, char *, A)) : bound(f)
    {
    }
    template <class R, class A>
    keyhook(callable *o, R (callable::*m)(XEvent *, unsigned long, char *, A)) : bound(o, m)
    {
    }
    explicit keyhook(gadget *g) : handler(g) {}

    anyHook<int(XEvent *, unsigned long, char *, intptr_t)> bound;
    gadget *handler = nullptr;      // the gadget whose key handler is called

    callable *object() const { return bound.object(); }
    // The hook's answer; hooks of the plain kind, and a hook bound without
    // a function or object, answer 0.
    int call(XEvent *ev, unsigned long keysym, char *text, intptr_t argument) const;
};

}  // namespace kt_internal

class pkeyclass {
public:
    enum modes { EMPTY, FREED, SELECT, KEY, ACTIVATE, HOOK, HOOKSELECT };

    struct entry {
        int mode = EMPTY;
        unsigned long keysym = 0;
        unsigned qualifier = 0;
        gadget *target = nullptr;
        intptr_t argument = 0;
        kt_internal::keyhook hook;
    };

    // A freed entry: lookups pass over it, bindings reuse it.
    static entry tombstone()
    {
        entry e;
        e.mode = FREED;
        return e;
    }

    explicit pkeyclass(keyclass *o) : owner(o) {}
    static pkeyclass *of(keyclass *k) { return k->keyclass_private; }

    keyclass *owner;
    node listnode;                  // in allkeys(); data pointer: this part
    Xwindows *window = nullptr;
    std::array<entry, 256> entries;

    static int slotOf(unsigned long keysym) { return static_cast<int>((2 * keysym) & 255); }
    // Shift 1, Control 2, Alt 4 from the key event's state.
    static unsigned GetQualOf(XEvent *ev);

    int FindHash(unsigned long keysym, unsigned qual);
    int FreeHashEntry(unsigned long keysym);
    void SendTo(int mode, unsigned long keysym, unsigned qual, gadget *target,
                const kt_internal::keyhook &hook, intptr_t argument);
    void FreeKey(unsigned long keysym, unsigned qual);
    int Handle(XEvent *ev, unsigned long keysym, char *text);

private:
    void store(int mode, unsigned long keysym, unsigned qual, gadget *target,
               const kt_internal::keyhook &hook, intptr_t argument);
    int usableEntry(int found, unsigned long keysym, unsigned qual, Display *d);
};

namespace kt_internal {

// Every key table in creation order; the nodes' data pointers are the
// private parts.
dlist &allkeys();

// Binds the key to g's own key handler: a hook, or with `select` a
// hook-select entry for g.
void bindKeyHandler(keyclass *table, unsigned long keysym, unsigned qual, gadget *g, bool select);

// Frees every binding that acts on g or calls into it; g is being deleted.
// A gadget that is only freed keeps its bindings for when it is created
// again, as it keeps its other options.
void forgetKeyBindings(gadget *g);

// Whether w and all its ancestors are mapped.
bool isViewable(Display *d, Window w);

// Tables that serve w serve no window any more; w is going away.
void forgetTableWindow(Xwindows *w);

// What the tables need of the gadgets they act on.  Gadgets live in the
// layer above, which fills these in at start-up (registerGadgetHooks,
// gadget_keys.cpp); only that layer binds gadgets, so they are in place
// whenever a table holds one.
struct KeyGadgetHooks {
    // g's X window; 0 while it has none.
    Window (*window)(gadget *g) = nullptr;
    // The gadget that has the keyboard focus, or null.
    gadget *(*focused)() = nullptr;
    // Gives g the keyboard focus when g can take it.
    void (*activate)(gadget *g) = nullptr;
    // g's own key handler; answers like a hook-select hook.
    int (*handleKey)(gadget *g, XEvent *ev, unsigned long keysym, char *text) = nullptr;
    // Turns ev into the select event that reports g.
    void (*markSelected)(XEvent *ev, gadget *g) = nullptr;
    // The top-level window of the invisible gadget that takes the keys
    // while no gadget has the focus, or null.
    Xwindows *(*keyGadgetWindow)() = nullptr;
    // g as the object that a method hook is bound to.
    callable *(*asObject)(gadget *g) = nullptr;
};
KeyGadgetHooks setKeyGadgetHooks(const KeyGadgetHooks &hooks);

}  // namespace kt_internal

#endif

/* Pens: one shared GC per colour for the plain lines, rectangles and fills
 * that every gadget draws (borders, backgrounds).  Drawn with the gadget's
 * own GC, each colour change of a border costs a request, and a border has
 * four colours; a pen already holds its colour, so a drawing sends only the
 * drawing requests.  Made on first use of a colour (a palette has a dozen)
 * and freed when the display closes.  Beside them, what else spares the
 * gadgets' drawing requests: cursor-font cursors shared by shape, and a
 * GC's font sent with the GC's next use. */
#ifndef KETREL_CORE_PENS_H
#define KETREL_CORE_PENS_H

#include <X11/Xlib.h>

namespace kt_internal {

// A GC with the default values and `pixel` as foreground, for drawables of
// the default screen's depth; 0 without a display.
GC pen(Display *d, unsigned long pixel);

// Frees every pen and shared cursor of `d`; called before the connection
// closes.
void freePens(Display *d);

// The cursor-font cursor of `shape`, shared by all who hold that shape:
// made with the first holder, freed with the last.  Making a cursor reads
// the cursor theme's files each time, and a document view gives every
// link the same hand, a busy window every gadget the same watch.
Cursor holdFontCursor(Display *d, unsigned shape);

// Gives back a cursor held with holdFontCursor; any other cursor is freed
// at once, as XFreeCursor does.
void releaseCursor(Display *d, Cursor cursor);

// Makes `font` the font of `gc` as XSetFont does, but sends it with the
// GC's next use instead of at once: Xlib sends the changed values of a GC
// before any request that draws with it.  Measuring text switches a
// gadget's fonts far more often than anything is drawn.
void setFontOnUse(Display *d, GC gc, Font font);

// XSetForeground, but nothing at all when the GC has that colour already.
void setForeground(Display *d, GC gc, unsigned long pixel);

}  // namespace kt_internal

#endif

/* Text drawing that sends the server only what it takes and what can be
 * seen.  XDrawString puts a whole string into one request, and a string of
 * a quarter megabyte passes the server's request limit (the connection is
 * lost); XDrawImageString asks the server for the width of every 255
 * characters it has sent; and both send every character of a line far
 * wider than any window.  Every text the library draws goes through here. */
#ifndef KETREL_CORE_TEXTDRAW_H
#define KETREL_CORE_TEXTDRAW_H

#include <X11/Xlib.h>

namespace kt_internal {

// Coordinates are 16-bit on the wire: no drawable shows a column beyond.
constexpr int kLastTextColumn = 32767;

// Draws n bytes of s as XDrawString does with the pen at x on the baseline
// y, or with `image` as XDrawImageString does (with the background box);
// `font` is the font of gc and measures.  Only the characters whose glyphs
// or boxes may reach the columns [clipLeft, clipRight) are sent, in pieces
// that each fit one request.  `width`, when the caller has measured the
// text in `font` already, is its XTextWidth; negative for unknown.
void drawText(Display *d, Drawable w, GC gc, XFontStruct *font, int x, int y, const char *s, long n,
              bool image = false, int clipLeft = 0, int clipRight = kLastTextColumn + 1, long width = -1);

}  // namespace kt_internal

#endif

/* What the window tools need from the layers above them (the application
 * windows, which live in the menu layer, for GetAppwindowOf), and what
 * they offer the other units beyond their public functions. */
#ifndef KETREL_CORE_WIN_LIST_P_H
#define KETREL_CORE_WIN_LIST_P_H

#include <X11/Xlib.h>

class appwindow;
struct ggs;

namespace kt_internal {

// `find` answers the application window whose X window is `w`, else the
// one whose X window is an ancestor of `w`, newest first; null when none.
// The menu layer fills it at start-up (registerMenuHooks, appwindow.cpp);
// unset, there are no application windows and GetAppwindowOf finds none.
struct AppwindowHooks {
    appwindow *(*find)(Display *d, Window w) = nullptr;
};
AppwindowHooks setAppwindowHooks(const AppwindowHooks &hooks);

// The attributes of the child of the root that holds `w`: the window
// manager's frame, or `w` itself while no window manager holds it.  False
// when the walk up or the request fails.
bool topLevelAttributes(Display *d, Window w, XWindowAttributes *a);

// The child of the root that holds `w` (`w` itself while it is one); false
// when `w` or an ancestor is gone.
bool topLevelWindow(Display *d, Window w, Window *top);

// Counts the changes of the font cache (fontAdd, FreeFonts): while it
// stays, FindFont answers every name as it did.
unsigned long fontCacheGeneration();

// Takes a record out of the window table as Rem does, but leaves its
// storage to the caller, who made it: the gadgets keep theirs in slots.
void leaveWindowTable(ggs *r);

}  // namespace kt_internal

#endif

/* The library's one X error handler.  Protocol errors are reported through
 * the plain error report and never end the process; operations that must
 * know whether their requests failed ask, after the server's next answer. */
#ifndef KETREL_CORE_XERRORS_H
#define KETREL_CORE_XERRORS_H

#include <X11/Xlib.h>

namespace kt_internal {

// Installs the handler and forgets the errors of an earlier connection;
// called when the display opens.
void installXErrorHandler();

// Says whether any request failed since the last call (and forgets it);
// waits for the server only when requests were sent after the last answer.
bool xRequestFailed(Display *d);

// Whether the one request of `serial` failed.  Waits for the server only
// when nothing at or after that request has been answered yet, so a check
// made after a later request's reply costs no round trip.
bool xRequestFailedAt(Display *d, unsigned long serial);

// Errors of connection d are dropped without a word: a helper thread's own
// connection, whose errors must neither reach the report nor race with the
// loop's flag.  One such connection at a time; 0 forgets it.
void ignoreXErrorsOf(Display *d);

// While one of these lives, errors are only recorded, not reported: for
// walks over other clients' windows, which may vanish at any moment.
class QuietXErrors {
public:
    QuietXErrors();
    ~QuietXErrors();
    QuietXErrors(const QuietXErrors &) = delete;
    QuietXErrors &operator=(const QuietXErrors &) = delete;
};

}  // namespace kt_internal

#endif
