/* Private part of Xcolors and the palette record, shared with the tests,
 * which also read the reference counts of the process-wide colour table. */
#ifndef KETREL_CORE_XCOLORS_P_H
#define KETREL_CORE_XCOLORS_P_H

#include <ketrel/Xcolors.h>
#include "core/pool_internal.h"

#include <utility>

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

}  // namespace kt_internal

#endif
