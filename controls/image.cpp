/* image: shows one graphic object, the caller's, inside an optional sunken
 * frame drawn through Ddraw.  Its size comes from the object where the
 * object has one; in the other direction it takes what the layout gives.
 * It takes no input. */
#include <ketrel/image.h>

#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>

#include <new>

class pimage {
public:
    explicit pimage(image *o) : owner(o) {}

    enum : unsigned char { FRAME = 0x01 };

    image *owner;
    gfx_object *object = nullptr;
    unsigned char flags = FRAME;
};

image::image() : Ddraw(this), image_private(new (std::nothrow) pimage(this))
{
    if (!image_private)
        outOfMemory("image");
    Name("image");
}

image::~image()
{
    if (win)
        Free();
    delete image_private;
}

void image::Object(gfx_object *obj)
{
    image_private->object = obj;
    if (win) {
        // The old object may have covered more than the new one does.
        XClearWindow(display(), win);
        GExpose(nullptr);
    }
}

void image::Object(gfx_object &obj) { Object(&obj); }

void image::Border() { image_private->flags |= pimage::FRAME; }
void image::NoBorder() { image_private->flags &= ~pimage::FRAME; }

void image::GSetLimits()
{
    pimage *p = image_private;
    if (!p->object)
        return;
    const int frame = (p->flags & pimage::FRAME) ? 2 * RealSize() : 0;
    const int w = p->object->width(this);
    if (w != -1)
        minwidth = maxwidth = w + frame;
    const int h = p->object->height(this);
    if (h != -1)
        minheight = maxheight = h + frame;
    gadget::GSetLimits();
}

int image::Create()
{
    if (win)
        return 1;
    Background(col_background());
    BorderSize((image_private->flags & pimage::FRAME) ? 1 : 0);
    if (!gadget::Create())
        return 0;
    Mode(GM_COMPRESSEXPOSE);
    return 1;
}

void image::Free() { gadget::Free(); }

void image::GExpose(XEvent *ev)
{
    pimage *p = image_private;
    if (ev && (ev->type == GraphicsExpose || ev->type == NoExpose))
        return;
    if (!win)
        return;
    const int w = gg_width(), h = gg_height();
    if (!(p->flags & pimage::FRAME)) {
        if (p->object)
            p->object->draw_normal(this, 0, 0, w, h);
        return;
    }
    borderDown(this, 0, 0, w, h);
    const int rs = RealSize();
    if (p->object)
        p->object->draw_normal(this, rs, rs, w - 2 * rs, h - 2 * rs);
}
