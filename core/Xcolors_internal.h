/* What the colour unit offers the other units beyond its public class: the
 * colour object of any object, colours computed without a round trip,
 * and the colours an XPM picture holds. */
#ifndef KETREL_CORE_XCOLORS_INTERNAL_H
#define KETREL_CORE_XCOLORS_INTERNAL_H

#include <X11/xpm.h>

#include <unordered_map>

class Ketrel;
class Xcolors;

namespace kt_internal {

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
