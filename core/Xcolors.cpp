/* Xcolors: the fifteen-pixel palette derived from a base colour, shared by
 * every drawing object or made per object from the "basecolor" and "col_*"
 * resources, and a reference-counted colour table so that each RGB value
 * is allocated from the server once.  Builds on the shared connection of
 * Xdisplay; windows, gadgets, graphics and the program object derive from
 * it.  The end-user base colour arrives through kt_internal::applyBaseColor. */
#include <ketrel/Xcolors.h>

#include "core/Xcolors_internal.h"
#include "core/Xcolors_p.h"
#include "core/resource_internal.h"
#include "core/xerrors_internal.h"
#include "core/object_p.h"
#include "core/resource_key_p.h"
#include <ketrel/eprintf.h>
#include <ketrel/resource.h>

#include <X11/Xutil.h>
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

using P = palette_record;

namespace {

struct colentry {
    unsigned short red, green, blue;
    unsigned long pixel;
    int count;
    bool allocated;     // by the server; a pixel computed here is never freed
};

P pens;                         // the shared palette
Colormap cmap = 0;              // 0 until the shared palette is built
bool ownCM = false;             // a private colour map was asked for and made
bool forceSW = false;           // black and white forced
Visual *vis = nullptr;          // the screen's default visual
std::vector<colentry> cols;     // the colour table (colnum/colmem: size/capacity)
int xcol_used = 0;              // live colour objects
Xcolors *baseXcolors = nullptr; // the first colour object; takes the end-user base colour

constexpr int kGrey = 0xA0A0;
// Offsets that clamp every base to black or to white.
constexpr int kBlack = -0x10000, kWhite = 0x10000;

struct offset {
    int r, g, b;
};

constexpr offset same(int d) { return {d, d, d}; }

// How each pixel follows from the base: the column every own palette and
// most screens use, and the one for the shared palette of StaticColor
// screens, whose few fixed colours need larger steps to stay apart.
struct slotrule {
    P::slot slot;
    offset normal;
    offset staticcolor;
};

const slotrule kOffsets[] = {
    {P::background, same(0), same(0)},
    {P::darkbackground, same(-0x2222), same(-0x6666)},
    {P::markbackground, {0x3333, -0x2222, -0x2222}, {0x5555, 0x5555, 0}},
    {P::shinebackground, same(0x2222), same(0x3333)},
    {P::selected, same(-0x1111), same(-0x5555)},
    {P::active, {0x4444, 0x4444, 0}, {0x5555, 0x5555, 0}},
    {P::shine, same(0x6666), same(0x6666)},
    {P::shadow, same(-0x6666), same(-0x6666)},
    {P::shine2, same(0x3333), same(0x6666)},
    {P::shadow2, same(-0x3333), same(-0x6666)},
    {P::text, same(kBlack), same(kBlack)},
    {P::hitext, same(kWhite), same(kWhite)},
    {P::selectedtext, same(kBlack), same(kWhite)},
};

// The pixels that are white in the black-and-white palette; all others are black.
const P::slot kWhiteWhenMono[] = {P::background, P::darkbackground, P::markbackground,
                                  P::shinebackground, P::selectedtext, P::white};

// The per-object overrides, in the order they are applied.
const struct {
    const char *resource;
    P::slot slot;
} kOverrides[] = {
    {"col_background", P::background},     {"col_darkbackground", P::darkbackground},
    {"col_markbackground", P::markbackground}, {"col_shinebackground", P::shinebackground},
    {"col_selected", P::selected},         {"col_active", P::active},
    {"col_shine", P::shine},               {"col_shine2", P::shine2},
    {"col_shadow", P::shadow},             {"col_shadow2", P::shadow2},
    {"col_text", P::text},                 {"col_hitext", P::hitext},
    {"col_selectedtext", P::selectedtext}, {"col_black", P::black},
    {"col_white", P::white},
};

int clampChannel(int v) { return std::clamp(v, 0, 0xFFFF); }

bool isRelative(const char *text) { return text && (text[0] == '+' || text[0] == '-'); }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "+rr-gg+bb": per channel a sign and up to two hexadecimal digits, in
// steps of 256.  A group that is missing (the text ends or holds no sign
// where one belongs) and everything after it counts 0.
offset parseRelative(const char *text)
{
    int value[3] = {0, 0, 0};
    const char *at = text;
    for (int &channel : value) {
        if (*at != '+' && *at != '-')
            break;
        int sign = *at++ == '-' ? -1 : 1;
        int v = 0;
        for (int digits = 0; digits < 2 && hexDigit(*at) >= 0; digits++)
            v = v * 16 + hexDigit(*at++);
        channel = sign * v * 256;
    }
    return {value[0], value[1], value[2]};
}

bool parseColor(Display *d, Colormap map, const char *text, XColor &c)
{
    return d && text && XParseColor(d, map, text, &c);
}

bool writableVisual(const Visual *v)
{
    return v->c_class == PseudoColor || v->c_class == GrayScale || v->c_class == DirectColor;
}

}  // namespace

/* ---- the colour table ---- */

namespace kt_internal {

bool trueColorPixel(Display *d, Colormap map, unsigned short r, unsigned short g, unsigned short b,
                    unsigned long *pixel)
{
    if (!d)
        return false;
    int screen = DefaultScreen(d);
    Visual *v = DefaultVisual(d, screen);
    if (map != DefaultColormap(d, screen) || v->c_class != TrueColor)
        return false;
    unsigned long masks[3] = {v->red_mask, v->green_mask, v->blue_mask};
    unsigned short channels[3] = {r, g, b};
    unsigned long result = 0;
    for (int i = 0; i < 3; i++) {
        if (__builtin_popcountl(masks[i]) != 8)
            return false;
        result |= static_cast<unsigned long>(channels[i] >> 8) << __builtin_ctzl(masks[i]);
    }
    *pixel = result;
    return true;
}

namespace {

// The record of the picture being made.  libXpm calls its allocators only
// from within the making, and hands the de-allocator no closure on some of
// its failure paths, so the record is found here rather than through one.
XpmColours *making = nullptr;

}  // namespace

int XpmColours::create(Display *d, Drawable root, Colormap m, const char *const *data, Pixmap *pixmap,
                       Pixmap *mask, XpmAttributes &a)
{
    display = d;
    map = m;
    a.colormap = m;
    a.alloc_color = allocate;
    a.free_colors = giveBack;
    a.valuemask |= XpmColormap | XpmAllocColor | XpmFreeColors;
    *pixmap = 0;
    if (mask)
        *mask = 0;
    making = this;
    int status = XpmCreatePixmapFromData(d, root, const_cast<char **>(data), pixmap, mask, &a);
    making = nullptr;
    if (status >= XpmSuccess && *pixmap)
        return status;
    if (*pixmap)
        XFreePixmap(d, *pixmap);
    if (mask && *mask)
        XFreePixmap(d, *mask);
    *pixmap = 0;
    if (mask)
        *mask = 0;
    release();
    return status < XpmSuccess ? status : XpmFileInvalid;
}

int XpmColours::allocate(Display *d, Colormap map, char *name, XColor *c, void *)
{
    // A name of 0 asks for the colour already in c (a close colour).
    if (name && !XParseColor(d, map, name, c))
        return -1;
    if (trueColorPixel(d, map, c->red, c->green, c->blue, &c->pixel))
        return 1;
    if (!making || !XAllocColor(d, map, c))
        return 0;
    making->held[c->pixel]++;
    return 1;
}

int XpmColours::giveBack(Display *d, Colormap map, Pixel *pixels, int n, void *)
{
    if (!making)
        return 0;
    std::vector<Pixel> owned;
    for (int i = 0; i < n; i++) {
        auto at = making->held.find(pixels[i]);
        if (at == making->held.end())
            continue;
        owned.push_back(pixels[i]);
        if (--at->second == 0)
            making->held.erase(at);
    }
    if (!owned.empty())
        XFreeColors(d, map, owned.data(), static_cast<int>(owned.size()), 0);
    return 1;
}

void XpmColours::release()
{
    std::vector<Pixel> owned;
    for (const auto &[pixel, times] : held)
        owned.insert(owned.end(), static_cast<size_t>(times), pixel);
    if (display && !owned.empty())
        XFreeColors(display, map, owned.data(), static_cast<int>(owned.size()), 0);
    forget();
}

void XpmColours::forget()
{
    held.clear();
    display = nullptr;
    map = 0;
}

void reportXpmFailure(Ketrel *obj, int status, const char *what)
{
    char message[160];
    snprintf(message, sizeof message, "Can't make %s (%s)", what, XpmGetErrorString(status));
    warn_printf(message, obj);
}

}  // namespace kt_internal

unsigned long AllocColor(Xdisplay *d, unsigned short r, unsigned short g, unsigned short b)
{
    if (!cmap)
        return 0;
    for (colentry &e : cols)
        if (e.red == r && e.green == g && e.blue == b) {
            e.count++;
            return e.pixel;
        }

    XColor c = {};
    c.red = r;
    c.green = g;
    c.blue = b;
    c.flags = DoRed | DoGreen | DoBlue;
    long pixel = -1;
    unsigned long computed;
    bool local = kt_internal::trueColorPixel(d->display(), cmap, r, g, b, &computed);
    if (local)
        pixel = static_cast<long>(computed);
    else if (XAllocColor(d->display(), cmap, &c))
        pixel = static_cast<long>(c.pixel);
    else
        pixel = getclosecolor(d, r, g, b);
    if (pixel < 0) {
        char message[64];
        snprintf(message, sizeof message, "Can't get close color #%02x%02x%02x", r >> 8, g >> 8,
                 b >> 8);
        warn_printf(message, d);
        if (r || g || b)
            return AllocColor(d, 0, 0, 0);
        return 0;
    }
    cols.push_back({r, g, b, static_cast<unsigned long>(pixel), 1, !local});
    return static_cast<unsigned long>(pixel);
}

void FreeColor(Xdisplay *d, unsigned long pixel)
{
    auto e = std::find_if(cols.begin(), cols.end(),
                          [pixel](const colentry &c) { return c.pixel == pixel; });
    if (e == cols.end() || --e->count > 0)
        return;
    if (cmap && d->display() && e->allocated)
        XFreeColors(d->display(), cmap, &pixel, 1, 0);
    cols.erase(e);
}

void FreeColors(Xdisplay *d)
{
    Display *dpy = d ? d->display() : nullptr;
    if (dpy && cmap) {
        for (colentry &e : cols)
            if (e.allocated)
                XFreeColors(dpy, cmap, &e.pixel, 1, 0);
        // One sync for all: the errors of any failed release are reported
        // here, before the map or the connection goes away.
        XSync(dpy, False);
    }
    cols.clear();
    cols.shrink_to_fit();
}

long getclosecolor(Xdisplay *d, unsigned short r, unsigned short g, unsigned short b)
{
    Display *dpy = d->display();
    if (!dpy || !cmap || !vis || vis->c_class == DirectColor)
        return -1;
    std::vector<XColor> cells(vis->map_entries);
    for (size_t i = 0; i < cells.size(); i++)
        cells[i].pixel = i;
    XQueryColors(dpy, cmap, cells.data(), static_cast<int>(cells.size()));

    const XColor *best = nullptr;
    int dr = 0xFFFF, dg = 0xFFFF, db = 0xFFFF;
    for (const XColor &cell : cells) {
        int er = std::abs(cell.red - r), eg = std::abs(cell.green - g), eb = std::abs(cell.blue - b);
        if (er <= dr && eg <= dg && eb <= db) {
            best = &cell;
            dr = er;
            dg = eg;
            db = eb;
        }
    }
    if (!best)
        return -1;
    XColor c = *best;
    if (!XAllocColor(dpy, cmap, &c))
        return -1;
    return static_cast<long>(c.pixel);
}

void farbeSW(Xdisplay *)
{
    unsigned long blackpixel = pens.pixel[P::black], whitepixel = pens.pixel[P::white];
    pens.mode = 0;
    std::fill(std::begin(pens.pixel), std::end(pens.pixel), blackpixel);
    for (P::slot s : kWhiteWhenMono)
        pens.pixel[s] = whitepixel;
}

namespace kt_internal {

void applyBaseColor(const char *color)
{
    if (baseXcolors && color && *color)
        baseXcolors->SetBase(color);
}

int colourReferences(unsigned long pixel)
{
    for (const colentry &e : cols)
        if (e.pixel == pixel)
            return e.count;
    return 0;
}

int colourTableSize() { return static_cast<int>(cols.size()); }

const palette_record &sharedPalette() { return pens; }

}  // namespace kt_internal

/* ---- the private part ---- */

int pXcolors::mixr(int d) const { return clampChannel((palette ? *palette : pens).red + d); }
int pXcolors::mixg(int d) const { return clampChannel((palette ? *palette : pens).green + d); }
int pXcolors::mixb(int d) const { return clampChannel((palette ? *palette : pens).blue + d); }

namespace {

bool samePalette(const P &a, const P &b)
{
    return a.mode == b.mode && a.depth == b.depth && a.red == b.red && a.green == b.green &&
           a.blue == b.blue && std::equal(std::begin(a.pixel), std::end(a.pixel), std::begin(b.pixel));
}

// The shared palette as objects inherit it: one record for all of them,
// made again when the shared palette changed since.
PaletteRef sharedPaletteRecord()
{
    static PaletteRef *record = new PaletteRef;
    if (!*record || !samePalette(**record, pens))
        *record = PaletteRef::make(pens);
    return *record;
}

// dynamic_cast to Xcolors.  Its answer depends only on the object's
// dynamic type and on which Ketrel part of it `o` is (its offset in the
// whole object, which a dynamic_cast to void tells without a search): it is
// kept for the few classes a window's gadgets and groups are, so that every
// gadget below a group of a known class costs no search.  Where the Xcolors
// found is the one that `o` is a part of, as in every class built on
// Xcolors alone, a static_cast gives it for that class from then on.
Xcolors *castToColours(Ketrel *o)
{
    enum Kind : unsigned char { kNotColours, kOwnColours, kOtherColours };
    struct Kept {
        const std::type_info *type;
        std::ptrdiff_t at;
        Kind kind;
    };
    static Kept kept[16] = {};
    const std::type_info *type = &typeid(*o);
    const std::ptrdiff_t at =
        reinterpret_cast<const char *>(o) - static_cast<const char *>(dynamic_cast<const void *>(o));
    Kept &k = kept[(reinterpret_cast<std::uintptr_t>(type) >> 4) % std::size(kept)];
    if (k.type == type && k.at == at) {
        if (k.kind == kOwnColours)
            return static_cast<Xcolors *>(o);
        return k.kind == kNotColours ? nullptr : dynamic_cast<Xcolors *>(o);
    }
    Xcolors *found = dynamic_cast<Xcolors *>(o);
    Kind kind = kNotColours;
    if (found)
        kind = static_cast<Ketrel *>(found) == o ? kOwnColours : kOtherColours;
    k = {type, at, kind};
    return found;
}

// Whether a type list names "Xcolors", kept for the last few lists: the
// objects of one class share one, and a list's names never change.
bool namesColours(const TypeList *list)
{
    struct Kept {
        const TypeList *list;
        unsigned long long serial;
        bool named;
    };
    static Kept kept[8] = {};
    Kept &k = kept[(reinterpret_cast<std::uintptr_t>(list) >> 4) % std::size(kept)];
    if (k.list != list || k.serial != list->serial) {
        const std::vector<std::string> &names = list->names;
        k = {list, list->serial, std::find(names.begin(), names.end(), "Xcolors") != names.end()};
    }
    return k.named;
}

// The colour object an ancestor is for palette inheritance: an Xcolors
// whose types name "Xcolors".
Xcolors *inheritsFrom(Ketrel *o)
{
    Xcolors *colours = castToColours(o);
    return colours && namesColours(pKetrel::of(o)->types.get()) ? colours : nullptr;
}

}  // namespace

Xcolors *kt_internal::asColours(Ketrel *o) { return o ? castToColours(o) : nullptr; }

PaletteRef pXcolors::inherited()
{
    // Most objects live right below a colour object, alive: its palette,
    // without the walk below.
    const pKetrel *self = pKetrel::of(owner);
    if (self->up() && self->parent != owner)
        if (Xcolors *colours = inheritsFrom(self->parent)) {
            pXcolors *above = of(colours);
            above->genPens();
            return above->palette;
        }
    // Ketrel refuses parents that close a cycle; the walk still remembers
    // where it has been, so that a loop can never keep it going.  The first
    // steps, all most walks take, are remembered without an allocation.
    Ketrel *near[8] = {owner};
    size_t nearCount = 1;
    std::vector<Ketrel *> far;
    // A parent whose record its child links to is alive; only a parent
    // without one needs the registry's word.
    for (pKetrel *below = pKetrel::of(owner), *next = nullptr; Ketrel *up = below->parent; below = next) {
        if (std::find(near, near + nearCount, up) != near + nearCount ||
            std::find(far.begin(), far.end(), up) != far.end()) {
            fatal_printf("Looping object tree!\n", owner);
            return sharedPaletteRecord();
        }
        if (!below->up() && !objectExists(up))
            break;
        next = pKetrel::of(up);
        if (Xcolors *colours = inheritsFrom(up)) {
            pXcolors *above = of(colours);
            above->genPens();
            return above->palette;
        }
        if (nearCount < std::size(near))
            near[nearCount++] = up;
        else
            far.push_back(up);
    }
    return sharedPaletteRecord();
}

palette_record &pXcolors::ownPalette()
{
    if (palette.use_count() > 1)
        palette = PaletteRef::make(*palette);
    return *palette;
}

void pXcolors::allocateFromBase()
{
    P &p = ownPalette();
    p.pixel[P::white] = owner->AllocColor(0xFFFF, 0xFFFF, 0xFFFF);
    p.pixel[P::black] = owner->AllocColor(0, 0, 0);
    for (const slotrule &rule : kOffsets) {
        const offset &o = rule.normal;
        p.pixel[rule.slot] = owner->AllocColor(mixr(o.r), mixg(o.g), mixb(o.b));
    }
}

namespace {

// Whether an entry of the database ends with "basecolor" or one of the
// "col_*" names, as of the database's generation.
bool anEntryEndsWithAPaletteName()
{
    static unsigned seen = 0;
    static bool found = false;
    if (seen != kt_internal::resourceGeneration()) {
        found = kt_internal::someEntryEndsWith(kt_internal::singleComponent("basecolor"));
        for (const auto &o : kOverrides)
            found = found || kt_internal::someEntryEndsWith(kt_internal::singleComponent(o.resource));
        seen = kt_internal::resourceGeneration();
    }
    return found;
}

}  // namespace

palette_record *pXcolors::genPens()
{
    if (palette)
        return palette.get();

    // Most objects have no palette resource at all: then none of the
    // sixteen queries below can find anything, which is told at once.
    if (!anEntryEndsWithAPaletteName() && kt_internal::noEntryEndsWithAClassOf(owner)) {
        palette = inherited();
        return palette.get();
    }

    char *value = owner->GetResource("basecolor");
    bool ownBase = value != nullptr;
    // Queries share one result buffer, and building the inherited palette
    // may query again.
    std::string basecolor = ownBase ? value : "";
    palette = inherited();

    if (ownBase) {
        const P from = *palette;
        P &own = ownPalette();
        if (isRelative(basecolor.c_str())) {
            offset o = parseRelative(basecolor.c_str());
            own.red = clampChannel(from.red + o.r);
            own.green = clampChannel(from.green + o.g);
            own.blue = clampChannel(from.blue + o.b);
        } else {
            XColor c;
            bool parsed = parseColor(owner->display(), cmap, basecolor.c_str(), c);
            own.red = parsed ? c.red : kGrey;
            own.green = parsed ? c.green : kGrey;
            own.blue = parsed ? c.blue : kGrey;
        }
        own.mode = 1;
        allocateFromBase();
    }

    for (const auto &o : kOverrides)
        if (char *text = owner->GetResource(o.resource)) {
            std::string colour = text;
            set_col(o.slot, colour.c_str());
        }
    return palette.get();
}

unsigned long pXcolors::get_col(palette_record::slot s)
{
    // Before the shared palette exists an own palette could only copy its
    // zeros, and it would keep them for good.
    if (!palette && !cmap)
        return pens.pixel[s];
    return genPens()->pixel[s];
}

void pXcolors::set_col(palette_record::slot s, const char *text)
{
    if (!cmap)
        return;
    genPens();
    ownPalette().pixel[s] = owner->AllocColor(text);
}

/* ---- the colour object ---- */

Xcolors::Xcolors() : xcolors_private(new (std::nothrow) pXcolors(this))
{
    if (!xcolors_private)
        outOfMemory("Xcolors");
    // The shared palette keeps the base it was built from; resetting it
    // afterwards would make relative colours disagree with what is shown.
    if (!cmap)
        SetBase(kGrey, kGrey, kGrey);
    if (!baseXcolors)
        baseXcolors = this;
    Name("Xcolors");
    xcol_used++;
}

Xcolors::~Xcolors()
{
    xcol_used--;
    Close();
    if (baseXcolors == this)
        baseXcolors = nullptr;
    delete xcolors_private;
}

int Xcolors::Init(int &argc, char **argv, const char *basecolor)
{
    if (!Xdisplay::Init(argc, argv))
        return 0;
    if (basecolor)
        SetBase(basecolor);
    for (int i = 1; i < argc;) {
        if (strcasecmp(argv[i], "-blackwhite") == 0) {
            forceSW = true;
        } else if (strcasecmp(argv[i], "-basecolor") == 0) {
            if (i + 1 < argc) {
                SetBase(argv[i + 1]);
                remarg(argc, argv, i + 1);
                argc--;
            }
        } else if (strcasecmp(argv[i], "-privatecolor") == 0) {
            ownCM = true;
        } else {
            i++;
            continue;
        }
        remarg(argc, argv, i);
        argc--;
    }
    return Init();
}

int Xcolors::Init(int &argc, char **argv) { return Init(argc, argv, nullptr); }

int Xcolors::Init(const char *displayname)
{
    if (!Xdisplay::Init(displayname))
        return 0;
    return Init();
}

int Xcolors::Init()
{
    if (cmap)
        return 1;
    Display *d = display();
    if (!d)
        return 0;
    vis = DefaultVisual(d, screen());
    cmap = DefaultColormap(d, screen());
    // A private map on a read-only visual would hold the same fixed
    // colours, so it is made only where cells can be written.
    if (ownCM && writableVisual(vis)) {
        kt_internal::XErrorTrap trap(d);
        Colormap own = XCreateColormap(d, rootwindow(), vis, AllocNone);
        if (trap.failed())
            ownCM = false;
        else
            cmap = own;
    } else {
        ownCM = false;
    }

    pens.pixel[P::white] = ::AllocColor(this, 0xFFFF, 0xFFFF, 0xFFFF);
    pens.pixel[P::black] = ::AllocColor(this, 0, 0, 0);
    pens.depth = DefaultDepth(d, screen());

    int cls = forceSW ? 0 : vis->c_class;
    if (cls == StaticColor || cls == PseudoColor || cls == TrueColor || cls == DirectColor) {
        pens.mode = 1;
        pXcolors *p = xcolors_private;
        for (const slotrule &rule : kOffsets) {
            const offset &o = cls == StaticColor ? rule.staticcolor : rule.normal;
            pens.pixel[rule.slot] = ::AllocColor(this, p->mixr(o.r), p->mixg(o.g), p->mixb(o.b));
        }
    } else {
        farbeSW(this);
    }
    init_x_session(this);
    return 1;
}

void Xcolors::Close()
{
    pXcolors *p = xcolors_private;
    bool last = xcol_used == 0;
    if (last)
        free_x_session(this);
    for (unsigned long pixel : p->pixels)
        ::FreeColor(this, pixel);
    p->pixels.clear();
    // The palette may hold pixels just released; it is built again on the
    // next colour query.
    p->palette.reset();
    if (last) {
        FreeColors(this);
        if (ownCM && cmap && display())
            XFreeColormap(display(), cmap);
        cmap = 0;
        // Its pixels are gone with the table; until the next start-up the
        // shared black is 0 again.
        std::fill(std::begin(pens.pixel), std::end(pens.pixel), 0);
    }
    Xdisplay::Close();
}

unsigned long Xcolors::AllocColor(unsigned short r, unsigned short g, unsigned short b)
{
    if (!cmap)
        return pens.pixel[P::black];
    unsigned long pixel = ::AllocColor(this, r, g, b);
    xcolors_private->pixels.push_back(pixel);
    return pixel;
}

unsigned long Xcolors::AllocColor(const char *text)
{
    if (!cmap || !text)
        return pens.pixel[P::black];
    if (isRelative(text)) {
        pXcolors *p = xcolors_private;
        offset o = parseRelative(text);
        return AllocColor(p->mixr(o.r), p->mixg(o.g), p->mixb(o.b));
    }
    XColor c;
    if (!parseColor(display(), cmap, text, c))
        return pens.pixel[P::black];
    return AllocColor(c.red, c.green, c.blue);
}

void Xcolors::FreeColor(unsigned long pixel)
{
    // Only pixels this object allocated: a pixel of an inherited palette
    // or of another object must not lose a reference it never had.
    if (!xcolors_private->pixels.eraseOne(pixel))
        return;
    ::FreeColor(this, pixel);
}

void Xcolors::SetBase(int r, int g, int b)
{
    pens.red = r;
    pens.green = g;
    pens.blue = b;
}

void Xcolors::SetBase(const char *name)
{
    Display *d = display();
    XColor c;
    if (d && parseColor(d, DefaultColormap(d, screen()), name, c))
        SetBase(c.red, c.green, c.blue);
}

Colormap Xcolors::Cmap() { return cmap; }

int Xcolors::ColMode() { return pens.mode; }

unsigned long Xcolors::col_background() { return xcolors_private->get_col(P::background); }
unsigned long Xcolors::col_darkbackground() { return xcolors_private->get_col(P::darkbackground); }
unsigned long Xcolors::col_markbackground() { return xcolors_private->get_col(P::markbackground); }
unsigned long Xcolors::col_shinebackground() { return xcolors_private->get_col(P::shinebackground); }
unsigned long Xcolors::col_selected() { return xcolors_private->get_col(P::selected); }
unsigned long Xcolors::col_active() { return xcolors_private->get_col(P::active); }
unsigned long Xcolors::col_shine() { return xcolors_private->get_col(P::shine); }
unsigned long Xcolors::col_shadow() { return xcolors_private->get_col(P::shadow); }
unsigned long Xcolors::col_shine2() { return xcolors_private->get_col(P::shine2); }
unsigned long Xcolors::col_shadow2() { return xcolors_private->get_col(P::shadow2); }
unsigned long Xcolors::col_text() { return xcolors_private->get_col(P::text); }
unsigned long Xcolors::col_hitext() { return xcolors_private->get_col(P::hitext); }
unsigned long Xcolors::col_selectedtext() { return xcolors_private->get_col(P::selectedtext); }
unsigned long Xcolors::col_black() { return xcolors_private->get_col(P::black); }
unsigned long Xcolors::col_white() { return xcolors_private->get_col(P::white); }
