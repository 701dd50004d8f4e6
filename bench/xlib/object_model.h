/* The objects of the library's window model, for bench/xlib/startup.c built
 * with -DKETREL_OBJECT_MODEL: what any implementation of the library has to
 * keep per button and per group beyond the X side, so that the floor's
 * memory is the least the model allows.
 *
 * - The public object, as large as the library's public class (its size
 *   comes from the headers, see object_sizes.cpp): the application owns
 *   it, and its layout is fixed.
 * - One block of private state per object, every field the classes of the
 *   object keep (the named object, its display and colour parts, the
 *   gadget, the drawing mix-in, the button; the group's members), each in
 *   the tightest type that holds its values.  It is one block where the
 *   library has one per class, and it has one back link for all of them.
 *   The fields that no button of the start-up holds a value of its own for
 *   (identifier, callback, cursor, colours, key queues, added events, input
 *   context, button map, forwarding, help text, context menu, value link,
 *   selection atom, the last press) cost one pointer to a block made on
 *   first use.
 * - The button's own copy of its label, on the heap.
 * - One slot per object in each of the registry's three tables (every
 *   object in creation order, named objects by name, all by address), the
 *   tables sized exactly.
 * - The window table's record of each gadget window, which the floor keeps
 *   in Xlib's context table.
 * Nothing here is ever read back: the state is written as the library
 * writes it, so that the pages it takes are resident. */
#ifndef KETREL_BENCH_XLIB_OBJECT_MODEL_H
#define KETREL_BENCH_XLIB_OBJECT_MODEL_H

#include <X11/Xlib.h>

#include <stdlib.h>
#include <string.h>

#ifndef BUTTON_OBJECT_BYTES
#error "the public objects' sizes come from bench/xlib/object_sizes.cpp"
#endif

/* Every object: the named object, its display and its colour parts. */
struct objectRecord {
    void *owner;                /* the public object */
    void *parent;
    const char *name;           /* the class's type name, shared until renamed */
    char *fullname;             /* null until asked for */
    const void *types;          /* the type names, one list per class */
    Display *owndisplay;        /* never set by the library, but kept */
    void *pixels;               /* the object's own pixels, a list made on first use */
    void *palette;              /* its own palette, null until a colour query */
    unsigned char namebucket, addrbucket, depth, flags;
};

/* Every gadget. */
struct gadgetRecord {
    void *rare;                 /* see above */
    void *windowRecord;
    XFontStruct *font;
    unsigned mode, eventmask;
    unsigned char fontnumber, flags;
};

struct buttonRecord {
    struct objectRecord object;
    struct gadgetRecord gadget;
    char *label;
    void *drawGadget;           /* the drawing mix-in's gadget */
    unsigned char bordersize, drawflags;    /* and its focus border and mark flags */
};

struct groupRecord {
    struct objectRecord object;
    struct gadgetRecord gadget;
    void **members;             /* exactly as many as it has */
    unsigned short nmembers;
};

/* The registry's tables, one slot per object in each. */
static void **objectTable, **nameTable, **addressTable;
static size_t objects;

static void modelTables(size_t total)
{
    objectTable = calloc(total, sizeof *objectTable);
    nameTable = calloc(total, sizeof *nameTable);
    addressTable = calloc(total, sizeof *addressTable);
}

static void modelObject(struct objectRecord *o, void *object, void *parent, const char *name)
{
    o->owner = object;
    o->parent = parent;
    o->name = name;
    o->types = name;
    o->flags = 1;
    o->namebucket = (unsigned char)(strlen(name) & 63);
    o->addrbucket = (unsigned char)(((size_t)object >> 4) & 63);
    objectTable[objects] = nameTable[objects] = addressTable[objects] = o;
    objects++;
}

static void modelGadget(struct gadgetRecord *g, Window win, XFontStruct *font, unsigned long mask)
{
    g->windowRecord = (void *)win;
    g->font = font;
    g->mode = 1;
    g->eventmask = (unsigned)mask;
    g->fontnumber = 1;
}

/* A public object of `bytes`, written as a constructor writes it. */
static void *modelPublic(size_t bytes)
{
    void *object = malloc(bytes);
    if (object)
        memset(object, 0, bytes);
    return object;
}

static struct buttonRecord *modelButton(void *parent, const char *label)
{
    void *object = modelPublic(BUTTON_OBJECT_BYTES);
    struct buttonRecord *b = calloc(1, sizeof *b);
    if (!object || !b)
        exit(1);
    modelObject(&b->object, object, parent, "button");
    b->label = strdup(label);
    b->drawGadget = object;
    b->bordersize = 1;
    return b;
}

static struct groupRecord *modelGroup(void *parent, unsigned short members)
{
    void *object = modelPublic(GROUP_OBJECT_BYTES);
    struct groupRecord *g = calloc(1, sizeof *g);
    if (!object || !g)
        exit(1);
    modelObject(&g->object, object, parent, "group");
    g->members = calloc(members, sizeof *g->members);
    g->nmembers = members;
    return g;
}

/* A gadget of the HTML view (bench/xlib/html_view.c built with
 * -DKETREL_OBJECT_MODEL), with GADGET_OBJECT_BYTES the size of the
 * library's gadget class: the public object, the object's and the gadget's
 * private state, the pointer to what it shows (a link's box), and its
 * slots in the registry's tables.  Unlike the start-up window's objects
 * these go again: modelFreeGadget frees every piece and empties its slots,
 * which is what deleting the view costs the model beside the X side. */
#ifdef GADGET_OBJECT_BYTES
struct gadgetObject {
    struct objectRecord object;
    struct gadgetRecord gadget;
    void *shows;
    size_t slot;                /* its place in the registry's tables */
};

static struct gadgetObject *modelNewGadget(void *parent, const char *name, Window win, XFontStruct *font,
                                           unsigned long mask)
{
    void *object = modelPublic(GADGET_OBJECT_BYTES);
    struct gadgetObject *g = calloc(1, sizeof *g);
    if (!object || !g)
        exit(1);
    g->slot = objects;
    modelObject(&g->object, object, parent, name);
    modelGadget(&g->gadget, win, font, mask);
    return g;
}

static void modelFreeGadget(struct gadgetObject *g)
{
    objectTable[g->slot] = nameTable[g->slot] = addressTable[g->slot] = NULL;
    free(g->object.owner);
    free(g);
}
#endif

#endif
