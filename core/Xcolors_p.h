/* Private part of Xcolors and the palette record, shared with the tests,
 * which also read the reference counts of the process-wide colour table. */
#ifndef KETREL_CORE_XCOLORS_P_H
#define KETREL_CORE_XCOLORS_P_H

#include <X11/xpm.h>

#include <ketrel/Xcolors.h>
#include "core/pool.h"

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
    std::shared_ptr<palette_record> inherited();
    // The own palette made this object's alone before it changes: until
    // then it may be the very record it inherited.
    palette_record &ownPalette();
    // Allocates white, black and background..selectedtext of the own
    // palette from its base.
    void allocateFromBase();

    int npixels() const { return static_cast<int>(pixels.size()); }
    int pixelcap() const { return static_cast<int>(pixels.capacity()); }

    Xcolors *owner;
    std::vector<unsigned long> pixels;   // allocated by this object, released at Close
    // Own palette, built on the first colour query.  Most objects keep the
    // palette they inherit unchanged, so they share its record; a record is
    // copied when one of its holders changes it.
    std::shared_ptr<palette_record> palette;
};

namespace kt_internal {

// References the colour table holds on the first entry with `pixel`; 0
// when no entry has it.
int colourReferences(unsigned long pixel);

// Number of entries in the colour table.
int colourTableSize();

// The shared palette record.
const palette_record &sharedPalette();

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
