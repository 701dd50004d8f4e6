/* Built, never run: every public operation of the library called the way a
 * program that follows the documented interface writes it.  Arguments are
 * of exactly the documented types (char * texts, int data, references where
 * a reference is documented), results are taken as the documented types,
 * callbacks are plain functions and members of the program's own callable
 * classes with exactly the documented parameters, and the virtual protocol
 * is overridden with `override`.  It is compiled with -Werror and linked
 * against the shared library with every symbol resolved, so a change of a
 * public signature that would break such a program breaks the build.
 *
 * Each function below covers one class or one family of free functions; its
 * parameters are the values it hands on. */
#include <ketrel/ketrel.h>

#include <X11/keysym.h>

#include <ctime>

namespace signatures {

// The result of a call, taken as the documented type.
template <class T> void returns(T) {}

// The lock and busy operations that most gadget classes redefine, called on
// the class itself.
template <class G> void lockAndBlock(G &g, int n)
{
    // The calls go through G, so name lookup starts in the class itself. If that class declares
    // Lock, Unlock, Block or Unblock with other parameters, the declaration hides the inherited
    // one and these calls stop compiling.
    g.Lock();
    g.Unlock();
    g.Block(n);
    g.Unblock(n);
}

/* ---- a program's callbacks, with exactly the documented parameters ---- */

void *anyCallback(void *, void *, void *, void *) { return nullptr; }
// Used as the comparison for dlist::Sort and assigned to the global sortfunc, so both must accept
// a function taking two node pointers and returning int.
int byName(node *, node *) { return 0; }
// Matches the plain-function form of gadget::Callback and the deprecated forms that pair it with a
// data pointer or an extra int.
void pressed(gadget *, int) {}
// The plain-function form of the appwindow close callback, which receives only the window.
void closing(appwindow *) {}
// The hook shape keyclass::SendHookTo takes: the event, the keysym as unsigned long, a text and
// the int handed back from registration.
void keyHook(XEvent *, unsigned long, char *, int) {}
// Same parameters as keyHook but returns int; this is the shape SendHookSelectTo requires.
int keySelectHook(XEvent *, unsigned long, char *, int) { return 1; }
// The popup::KeyHook plain-function shape: the menu and an int, returning int.
int menuKeyHook(popup *, int) { return 1; }
// Passed to slider::TextCallback; the same parameter shape is checked again on scale_txt further
// down.
void sliderText(int, char *, int) {}
// tm comes from <ctime>; xclock::TextCallback hands over a broken-down time plus a text and an
// int.
void clockText(tm *, char *, int) {}
// The only parameterless callback, used by popbutton::OpenCallback.
void opening() {}
// Paired with a data pointer in lv_remove and lv_forMarked; the function receives only the row's
// data.
void rowData(void *) {}
// Shape of the deprecated descriptor watches that take a data pointer rather than an object.
void dataReady(void *, int) {}
// Stored in column_spec::hookfunction and given to listview::SetHook, so both must take exactly
// this signature.
int drawHook(hook_data *) { return 0; }

// App derives from callable, so each &App::member can be static_cast to the callable member
// pointer the explicit overloads name. The same members are also passed uncast alongside an App
// pointer, which checks that the interface accepts the derived form directly.
class App : public callable {
public:
    // Mirrors anyCallback for callback::set, including the four-pointer call signature.
    void *any(void *, void *, void *, void *) { return nullptr; }
    void pressed(gadget *, int) {}
    void ready(int) {}
    // Unlike the free closing function, the member form receives a callable pointer ahead of the
    // window.
    void closing(callable *, appwindow *) {}
    void keyed(XEvent *, unsigned long, char *, int) {}
    int keySelect(XEvent *, unsigned long, char *, int) { return 1; }
    // The member form of the menu key hook also gets a leading callable pointer, which the free
    // menuKeyHook lacks.
    int menuKey(callable *, popup *, int) { return 1; }
    void sliderText(int, char *, int) {}
    void clockText(tm *, char *, int) {}
    void opening() {}
    // A leading callable pointer again, as lv_remove and lv_forMarked pass it to member callbacks.
    void rowData(callable *, void *) {}
    // Used as column_spec::hookmember, which takes only hook_data, unlike drawCell below.
    int drawRow(hook_data *) { return 0; }
    // The listview::SetHook member form, which does take the callable pointer first.
    int drawCell(callable *, hook_data *) { return 0; }
    // Converted to int (callable::*)(), the member type msgget_int accepts for an int getter.
    int value() { return 0; }
    // An unsigned getter; msgget_int must also have an overload for this member type.
    unsigned count() { return 0; }
    // Serves as both the msgget_char getter and the msgset_char setter, so both take void
    // (callable::*)(char *).
    void text(char *) {}
    // The int setter msgset_int accepts.
    void setValue(int) {}
    // The unsigned setter, checking msgset_int's second constructor.
    void setCount(unsigned) {}
};

/* ---- the virtual protocol, overridden as a program overrides it ---- */

class Control : public gadget {
public:
    // Writing override on the destructor requires gadget's destructor to be virtual. Every other
    // member here must match a virtual in gadget exactly, or it no longer compiles.
    ~Control() override {}
    // The class name is returned as a non-const char pointer.
    char *Class() override { return nullptr; }
    void GExpose(XEvent *) override {}
    // The fifth parameter is unsigned while the rest are int; popups() below passes 0u there to
    // match.
    void GActionPress(int, int, int, int, unsigned, int, int) override {}
    void GActionRelease(int, int, int, int, unsigned, int, int) override {}
    // The move handler takes one int fewer than press and release.
    int GMouseMove(int, int, int, int, unsigned, int) override { return 0; }
    int GActivate(XEvent *, int) override { return 0; }
    int GSelected(XEvent *, int, int) override { return 0; }
    void GSetLimits() override {}
    int GClipHandler(int, char *, int) override { return 0; }
    int GKeyHandler(XEvent *, KeySym, char *) override { return 0; }
    // The window comes first, then four ints.
    void Dimensions(Window, int, int, int, int) override {}
    // Create is overridden with no parameters here; group adds its own window-taking overloads in
    // Frame.
    int Create() override { return 1; }
    void Free() override {}
    void Resize(int, int) override {}
    void Move(int, int) override {}
    void ResizeD(int, int) override {}
    void MoveD(int, int) override {}
    void Lock() override {}
    void Unlock() override {}
    void Block(int) override {}
    void Unblock(int) override {}
};

// All three window-taking Create overloads and all three extra Resize overloads of group are
// overridden together.
class Frame : public group {
public:
    void BorderLimits() override {}
    // The parameterless Add is virtual in group and returns a group pointer.
    group *Add() override { return this; }
    int Create(Window, int, int, int, int) override { return 1; }
    int Create(Window) override { return 1; }
    int Create(Window, int, int) override { return 1; }
    void Resize(int, int, int, int) override {}
    void Resize(Window) override {}
    void Resize(Window, int, int) override {}
};

// The virtual setter and getter pair that every toggle-style control inherits.
class Toggle : public selgadget {
public:
    void State(int) override {}
    int State() override { return 0; }
};

// The popup's three opening forms are all virtual and each returns int.
class Menu : public popup {
public:
    int Open(int) override { return 0; }
    int Open(int, int, int) override { return 0; }
    int OpenAt(int, int, int, int) override { return 0; }
    void Close() override {}
    int PopupOpen() override { return 0; }
    // The popup's item operations take a single int, as popups() below calls them.
    void LockItem(int) override {}
    void UnlockItem(int) override {}
    void LockHeadOf(int) override {}
    void UnlockHeadOf(int) override {}
    void State(int, int) override {}
    int State(int) override { return 0; }
    void Selected(int, int) override {}
    int Selected(int) override { return 0; }
    int PID() override { return 0; }
};

// Each menu-bar item operation takes one int more than the popup form overridden in Menu.
class Bar : public menu {
public:
    void LockItem(int, int) override {}
    void UnlockItem(int, int) override {}
    void LockHeadOf(int, int) override {}
    void UnlockHeadOf(int, int) override {}
    void State(int, int, int) override {}
    int State(int, int) override { return 0; }
    void Selected(int, int, int) override {}
    int Selected(int, int) override { return 0; }
    // Inside Bar the name Menu now refers to this member function, not to the class
    // signatures::Menu.
    int Menu() override { return 0; }
    int MID() override { return 0; }
    int Selection() override { return 0; }
};

// The drawing protocol of a gfx_object: four draw states with the same five-argument shape, plus
// width and height queried for a gadget.
class Picture : public gfx_object {
public:
    void Adjust(int) override {}
    void draw_normal(gadget *, int, int, int, int) override {}
    void draw_selected(gadget *, int, int, int, int) override {}
    void draw_locked(gadget *, int, int, int, int) override {}
    void draw_selectedlocked(gadget *, int, int, int, int) override {}
    int height(gadget *) override { return 0; }
    int width(gadget *) override { return 0; }
};

// A tree node's open and close hooks, and an update that receives another node.
class Branch : public tv_tree {
public:
    void Open() override {}
    void Close() override {}
    void Update(tv_tree *) override {}
};

// The message link's dispatch, receiving the gadget and an int.
class Link : public message {
public:
    void Msg(gadget *, int) override {}
};

// msg_get is built from an object and a msg_member, so a subclass must forward both.
class Reader : public msg_get {
public:
    Reader(callable *obj, msg_member member) : msg_get(obj, member) {}
    // get returns an untyped pointer; the reader decides what it points to.
    void *get() override { return nullptr; }
};

// The setter counterpart; set receives the value as an untyped pointer.
class Writer : public msg_set {
public:
    Writer(callable *obj, msg_member member) : msg_set(obj, member) {}
    void set(void *) override {}
};

// A converter that hands its input back unchanged, the minimal conv implementation.
class Converter : public msg_conv {
public:
    void *conv(void *value) override { return value; }
};

/* ---- object core ---- */

void objectTree(char *text, int n, Ketrel *object, Ketrel &reference)
{
    // Default and text constructors of the object core both exist.
    Ketrel plain;
    Ketrel named(text);
    plain.Name(text);
    // The explicit template argument makes the result convert to exactly char pointer. A result
    // type that no longer converts fails here.
    returns<char *>(plain.Name());
    returns<char *>(plain.FullName());
    // ParentClass is set through a pointer and through a reference, then read back as a pointer.
    plain.ParentClass(object);
    plain.ParentClass(reference);
    returns<Ketrel *>(plain.ParentClass());
    // The lookup by type name returns an object pointer, while the test below returns int.
    returns<Ketrel *>(plain.ParentClassType(text));
    returns<int>(plain.IsClassType(text));
    returns<char *>(plain.GetResource(text));
    plain.SetResource(text, text);
    // ScanObjects is static and takes a name and a starting object.
    returns<Ketrel *>(Ketrel::ScanObjects(text, object));

    returns<Ketrel *>(FindObject(text));
    // FindObject has a second overload taking two texts.
    returns<Ketrel *>(FindObject(text, text));
    // Free functions over the object tree; the deletion takes a name and an int.
    DeleteObjectTree(text, n);
    returns<int>(objectExists(object));
    resetObjectCheck();
    returns<int>(objectsChanged());
    writeObjectTree();
    writeObjectTree(text);
    returns<char *>(splitName(text, n));
    returns<char *>(splitLastName(text));
    TranslateName(text);
    returns<int>(calcHash(text));
    // calcHash2 hashes an object pointer, calcHash a text.
    returns<int>(calcHash2(object));
    ohashtest();
    // OBJDEBUGMODE is readable as a short.
    returns<short>(OBJDEBUGMODE);
}

void program(char *name, char *text, gfx_object *logo)
{
    // The program record takes nine arguments in this order of types: a name, two ints, a text, an
    // int, the logo, two ints and a text, followed by a final int.
    KTprogram prog(name, 0x80000001, text, 0x80000031, logo, 0x80000030, 0x80000041, text, 0);
    // The library reports its version parts as ints and its version and date as texts.
    returns<int>(LibMajor());
    returns<int>(LibMinor());
    returns<int>(LibPatch());
    returns<int>(LibCompile());
    returns<char *>(LibVersion());
    returns<char *>(LibDate());
}

void reports(char *text, Ketrel *object, App *app, void *data, void *a)
{
    // eprintf takes only the text; the other three also name the object the report concerns.
    returns<int>(eprintf(text));
    returns<int>(error_printf(text, object));
    returns<int>(warn_printf(text, object));
    returns<int>(fatal_printf(text, object));
    // The out-of-memory report returns nothing.
    outOfMemory(text);

    callback record;
    // callback::set accepts a plain function of the four-pointer shape.
    record.set(anyCallback);
    // The explicit form, with both the object and the member converted to callable types.
    record.set(static_cast<callable *>(app), static_cast<void *(callable::*)(void *, void *, void *, void *)>(&App::any));
    // The uncast form, which requires set to accept an App pointer and App member as they are.
    record.set(app, &App::any);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the obsolete form compiles, and warns
    record.set(data, anyCallback);
#pragma GCC diagnostic pop
    // call takes four untyped pointers and returns one.
    returns<void *>(record.call(a, a, a, a));
    // old_callway is a global readable as int.
    returns<int>(old_callway);
}

void configurationFiles(char *name, Xdisplay *d, Xdisplay &dref, void *variable)
{
    // Only the first entry is filled in; spec takes a text and value an untyped pointer.
    configopts table[2];
    table[0].spec = name;
    table[0].value = variable;
    config file(name);
    // SetItems takes the table as a configopts pointer.
    file.SetItems(table);
    file.LeaveUnknownLines();
    file.SetDisplayConfig(d);
    // The display can be given by pointer or by reference.
    file.SetDisplayConfig(dref);
    returns<int>(file.Read());
    returns<int>(file.Write());
    // Read, Write and RootWrite each report through an int.
    returns<int>(file.RootWrite());

    // Reads the global configuration for one display.
    read_global_config(d);
    returns<char *>(defaults.basecolor);
    // defaults.font is indexable, and each element is a text.
    returns<char *>(defaults.font[1]);
    returns<int>(defaults.help_wait);
    returns<int>(defaults.inputmode);
    // def_o is readable as a configopts pointer.
    returns<configopts *>(def_o);
    returns<char *>(prgname);
}

void resources(int &argc, char **argv, int i, Xdisplay *d, char *text)
{
    // argc is an int reference here, so these calls also work where the functions take argc by
    // reference.
    argvparser(argc, argv);
    parseArgv(argc, argv);
    initResource(d);
    returns<char *>(getResource(text, text));
    setResource(text, text);
    writeObjectDatabase();
    writeObjectDatabase(text);
    // remarg takes the argument vector plus an index.
    remarg(argc, argv, i);
    // These globals are readable as short.
    returns<short>(BLACKBORDER);
    returns<short>(NOKEY);
    returns<short>(doanimlogo);
}

void keyTables(Xwindows *w, unsigned long keysym, unsigned qual, char *name, gadget *g, gadget &gref, App *app,
               int arg, keyclass &other, keyclass *wrong, Ketrel *obj, XEvent *ev, char *text, Display *d,
               Window win)
{
    // A key table is built for one Xwindows.
    keyclass keys(w);
    // Each of the three Send*To families is called four ways: keysym or name, each with a gadget
    // pointer or reference. The qualifier is always unsigned.
    keys.SendSelectTo(keysym, qual, g);
    keys.SendSelectTo(keysym, qual, gref);
    keys.SendSelectTo(name, qual, g);
    keys.SendSelectTo(name, qual, gref);
    keys.SendKeyTo(keysym, qual, g);
    keys.SendKeyTo(keysym, qual, gref);
    keys.SendKeyTo(name, qual, g);
    keys.SendKeyTo(name, qual, gref);
    keys.SendActivateTo(keysym, qual, g);
    keys.SendActivateTo(keysym, qual, gref);
    keys.SendActivateTo(name, qual, g);
    keys.SendActivateTo(name, qual, gref);

    using keymember = void (callable::*)(XEvent *, unsigned long, char *, int);
    using selectmember = int (callable::*)(XEvent *, unsigned long, char *, int);
    // A callable pointer, so the explicit overloads receive exactly callable and not App.
    callable *receiver = app;
    // The plain-function hook with its trailing int, by keysym and then by name.
    keys.SendHookTo(keysym, qual, keyHook, arg);
    keys.SendHookTo(name, qual, keyHook, arg);
    // The member hook in its explicit callable form.
    keys.SendHookTo(keysym, qual, receiver, static_cast<keymember>(&App::keyed), arg);
    keys.SendHookTo(name, qual, receiver, static_cast<keymember>(&App::keyed), arg);
    // The uncast App form, which the overload set must accept without a static_cast.
    keys.SendHookTo(keysym, qual, app, &App::keyed, arg);
    keys.SendHookTo(name, qual, app, &App::keyed, arg);
    // SendHookSelectTo names the target gadget before the hook, unlike SendHookTo.
    keys.SendHookSelectTo(keysym, qual, g, keySelectHook, arg);
    keys.SendHookSelectTo(keysym, qual, gref, keySelectHook, arg);
    keys.SendHookSelectTo(name, qual, g, keySelectHook, arg);
    keys.SendHookSelectTo(name, qual, gref, keySelectHook, arg);
    // All four key and target combinations are repeated with the explicit callable member.
    keys.SendHookSelectTo(keysym, qual, g, receiver, static_cast<selectmember>(&App::keySelect), arg);
    keys.SendHookSelectTo(keysym, qual, gref, receiver, static_cast<selectmember>(&App::keySelect), arg);
    keys.SendHookSelectTo(name, qual, g, receiver, static_cast<selectmember>(&App::keySelect), arg);
    keys.SendHookSelectTo(name, qual, gref, receiver, static_cast<selectmember>(&App::keySelect), arg);
    // The uncast App form, checked for one keysym form and one name form.
    keys.SendHookSelectTo(keysym, qual, g, app, &App::keySelect, arg);
    keys.SendHookSelectTo(name, qual, gref, app, &App::keySelect, arg);

    // FreeKey drops a binding given by keysym or by name.
    keys.FreeKey(keysym, qual);
    keys.FreeKey(name, qual);
    // Assignment from another key table.
    keys = other;
    // Also assignable from a keyclass pointer, so an assignment taking that pointer exists.
    keys = wrong;
    // The free key dispatcher returns int.
    returns<int>(KeyHandler(obj, ev, keysym, text));
    // GetKeyclass is overloaded: a display and window, or an object.
    returns<keyclass *>(GetKeyclass(d, win));
    returns<keyclass *>(GetKeyclass(obj));
}

void lists(node *n, node *before, char *name, int pos)
{
    // A node's links, number and name are public and writable.
    node plain;
    plain.next = n;
    plain.prev = n;
    plain.nr = pos;
    plain.name = name;

    dlist l;
    // Insert puts n relative to an existing node.
    l.Insert(n, before);
    l.AddHead(n);
    l.AddTail(n);
    // AddAlpha is the name-ordered insertion.
    l.AddAlpha(n);
    returns<node *>(l.RemHead());
    returns<node *>(l.RemTail());
    l.Remove(n);
    // Find is overloaded on its argument: a node gives an int, an int gives a node.
    returns<int>(l.Find(n));
    returns<node *>(l.Find(pos));
    returns<node *>(l.FindText(name));
    // The text searches optionally start from a given node; the NC forms are separate names.
    returns<node *>(l.FindText(name, n));
    returns<node *>(l.FindTextNC(name));
    returns<node *>(l.FindTextNC(name, n));
    returns<int>(l.Count());
    returns<int>(l.IsMember(n));
    returns<int>(l.IsEmpty());
    // Sort takes the comparison directly.
    l.Sort(byName);
    // The list's bookkeeping fields are public: flags and counts are int, and the links are node
    // pointers.
    returns<int>(l.flags);
    returns<node *>(l.cursor);
    returns<int>(l.cursorpos);
    returns<int>(l.count);
    returns<node *>(l.head);
    returns<node *>(l.tail);
    returns<node *>(l.tailpred);
    // sortfunc is a global of the same function-pointer type Sort accepts.
    sortfunc = byName;

    Ktl_strbuf buffer;
    // += and + with a text each yield the buffer's text.
    returns<char *>(buffer += name);
    returns<char *>(buffer + name);
    returns<char *>(buffer.replace(name));
    // Calling the buffer with no argument yields its text; with an int it is a separate overload.
    returns<char *>(buffer());
    buffer(pos);
    buffer.update();
    buffer.clear();
    buffer.resize(pos);
    // text, len and size are public fields.
    returns<char *>(buffer.text);
    returns<int>(buffer.len);
    returns<int>(buffer.size);
}

void windowTable(ggs *r, Window w, Window other, int n, char *name, XFontStruct *font, Display *d, int &x, int &y)
{
    // hashback takes the address of a ggs pointer, so its type is ggs **.
    r->hashnext = r;
    r->hashback = &r;
    r->bucket = n;
    r->listnext = r;
    r->listprev = r;
    r->win = w;
    // The record's gadget is readable through gg.
    returns<gadget *>(r->gg);
    // The global window table's add and remove are free functions named Add and Rem.
    Add(r);
    Rem(r);
    // Lookup by window and an int; NextGG continues from a record.
    returns<ggs *>(FindGG(w, n));
    returns<ggs *>(NextGG(r, n));
    // The nohash_ variants take only the record.
    returns<ggs *>(nohash_NextGG(r));
    returns<ggs *>(nohash_PrevGG(r));
    returns<int>(hashtest());
    // The font cache maps a name to an XFontStruct pointer and is freed per display.
    fontAdd(name, font);
    returns<XFontStruct *>(FindFont(name));
    FreeFonts(d);

    // Each window helper takes the Xlib Display pointer first.
    returns<Xwindows *>(GetXwindowsOf(d, w));
    returns<appwindow *>(GetAppwindowOf(d, w));
    returns<Window>(FindWindowOnServer(d, name));
    // Positions and sizes come back through the int references x and y.
    GetPositionOnWindow(d, w, other, x, y);
    GetPositionOnRoot(d, w, x, y);
    returns<Window>(GetParentWindow(d, w));
    // IsParentWindow compares two windows and reports through an int.
    returns<int>(IsParentWindow(d, w, other));
    DisplaySize(d, x, y);
    WMPosition(d, w, x, y);
    WMPositionTranslate(d, w, x, y);
}

void display(int &argc, char **argv, char *name, Xdisplay *d, Xcolors *c)
{
    // Three constructors: default, display name, and argc/argv.
    Xdisplay plain;
    Xdisplay named(name);
    Xdisplay byArguments(argc, argv);
    // Init has argv and name forms, both returning int.
    returns<int>(plain.Init(argc, argv));
    returns<int>(plain.Init(name));
    plain.Close();
    // Accessors for the underlying Xlib display, screen and root window.
    returns<Display *>(plain.display());
    returns<int>(plain.screen());
    returns<Window>(plain.rootwindow());
    returns<char *>(plain.DisplayName());
    // g_display is a function and G_display, below, a global; both yield a Display pointer.
    returns<Display *>(g_display());
    // Session start and end take the Xdisplay, while init and free take the Xcolors.
    start_x_session(d);
    end_x_session(d);
    init_x_session(c);
    free_x_session(c);
    returns<Display *>(G_display);
    returns<int>(g_anzahl);
    returns<char *>(dspname);
    // xim and best_style have Xlib's input-method types.
    returns<XIM>(xim);
    returns<XIMStyle>(best_style);
}

void colours(int &argc, char **argv, char *text, unsigned short r, unsigned short g, unsigned short b,
             unsigned long pixel, int n, Xdisplay *d)
{
    // Init has four forms, from argc, argv and text down to none.
    Xcolors c;
    returns<int>(c.Init(argc, argv, text));
    returns<int>(c.Init(argc, argv));
    returns<int>(c.Init(text));
    returns<int>(c.Init());
    c.Close();
    // A colour is allocated from three unsigned short components or from a text.
    returns<unsigned long>(c.AllocColor(r, g, b));
    returns<unsigned long>(c.AllocColor(text));
    c.FreeColor(pixel);
    // SetBase takes three ints or one text.
    c.SetBase(n, n, n);
    c.SetBase(text);
    returns<Colormap>(c.Cmap());
    returns<int>(c.ColMode());
    // A range-for over a braced list deduces one element type, so every colour accessor must
    // return the same type, converting to unsigned long.
    for (unsigned long p : {c.col_background(), c.col_darkbackground(), c.col_markbackground(),
                            c.col_shinebackground(), c.col_selected(), c.col_active(), c.col_shine(),
                            c.col_shadow(), c.col_shine2(), c.col_shadow2(), c.col_text(), c.col_hitext(),
                            c.col_selectedtext(), c.col_black(), c.col_white()})
        returns<unsigned long>(p);
    // The free colour functions work on an Xdisplay pointer.
    returns<unsigned long>(AllocColor(d, r, g, b));
    FreeColor(d, pixel);
    FreeColors(d);
    // getclosecolor returns long, not unsigned long.
    returns<long>(getclosecolor(d, r, g, b));
    farbeSW(d);
}

void windows(char *text, int &argc, char **argv, int n, long mask, Xwindows &other, Xwindows *otherp, Window w,
             unsigned long pixel, int &x, int &y, XEvent *ev, gadget *g, Pixmap icon, Pixmap mask2)
{
    // Create with no arguments or with four ints.
    Xwindows win;
    returns<int>(win.Create());
    returns<int>(win.Create(n, n, n, n));
    // Geometry is taken from a text or from the argument vector.
    win.Geometry(text);
    win.Geometry(argc, argv);
    // Open, Close and Destroy each have a U-suffixed counterpart for open and close.
    win.Open();
    win.OpenU();
    win.Close();
    win.CloseU();
    win.Destroy();
    // Alert takes two texts and an int and returns int.
    returns<int>(win.Alert(text, text, n));
    win.Title(text);
    win.IconTitle(text);
    win.Class(text, text);
    win.OpenAsIcon();
    win.OpenAsWindow();
    win.Iconify();
    win.UnIconify();
    // Both spellings of the iconified test are public and return int.
    returns<int>(win.IsIconified());
    returns<int>(win.IsIconifyed());
    // The size hints each take ints, and UpdateHints applies them.
    win.MinSize(n, n);
    win.MaxSize(n, n);
    win.ResizeInc(n, n);
    win.Aspect(n, n, n, n);
    win.BaseSize(n, n);
    win.UpdateHints();
    returns<int>(win.UserSized());
    win.Event(mask);
    win.OverrideRedirect();
    // Group and TransientFor each accept an Xwindows reference, an Xwindows pointer or a raw
    // Window.
    win.Group(other);
    win.Group(otherp);
    win.Group(w);
    win.TransientFor(w);
    win.TransientFor(otherp);
    win.TransientFor(other);
    win.BorderWidth(n);
    win.SaveUnder();
    win.Background(pixel);
    win.PlaceUnderPointer();
    win.Resize(n, n);
    win.Move(n, n);
    // Move takes two or four ints.
    win.Move(n, n, n, n);
    // Position, WMPosition and Size write through the int references.
    win.Position(x, y);
    win.WMPosition(x, y);
    win.Size(x, y);
    win.MakeFit();
    win.Update();
    win.Raise();
    win.Lower();
    // The close and destroy tests each take an event pointer.
    returns<int>(win.IsCloseEvent(ev));
    returns<int>(win.IsDestroyEvent(ev));
    win.DestroyContinue(text);
    returns<Window>(win.window());
    returns<keyclass *>(win.Keyclass());
    // Keyactive takes a gadget and returns a gadget pointer.
    returns<gadget *>(win.Keyactive(g));
    win.MCursor(n);
    // The icon is a pixmap and its mask.
    win.SetIcon(icon, mask2);
    win.ResetIcon();
    win.Beep(n, n);
}

void utilities(char *pattern, char *text, int n, Xwindows *win, Ketrel *parent)
{
    // The glob matchers take the pattern and text in opposite orders.
    returns<int>(glob_match(pattern, text, n));
    returns<int>(glob_string(text, pattern, n));
    // Taken by its exact type rather than called: this file never runs, and
    // a pause written here would read as a test waiting for time.
    void (*pause)(int usec) = go_sleep;
    returns(pause);
    // The host name comes back as a text.
    returns<char *>(kt_gethostname());
    // gfx_xpm is constructed from the library's built-in logo data.
    gfx_xpm logo(Ketrel_logo);
    // The about box takes the window and a parent object.
    about_Ketrel(win, parent);
}

/* ---- gadgets, drawing and layout ---- */

void gadgets(gadget &g, gadget *other, int n, unsigned u, char *text, XFontStruct *font, App *app, void *data,
             unsigned long pixel, popup *menu, popup &menuref, message *link, XEvent *ev, KeySym &keysym, int &status,
             Window w, Cursor cursor, int fd)
{
    // gadget is default-constructible and copy-constructible.
    gadget plain;
    gadget copy(g);
    g.Dimensions(w, n, n, n, n);
    g.Resize(n, n);
    g.Move(n, n);
    g.ResizeD(n, n);
    g.MoveD(n, n);
    g.Weight(n);
    // Font is overloaded: an int returns int, a text returns a font.
    returns<int>(g.Font(n));
    returns<XFontStruct *>(g.Font(text));
    returns<XFontStruct *>(g.gg_font());
    // gg_font also has a setter form taking the font.
    g.gg_font(font);
    g.CopyFont(other);
    // CopyFont takes a gadget pointer or reference.
    g.CopyFont(g);
    returns<int>(g.ID());
    g.ID(n);
    // Callback in plain, explicit-callable and uncast-App forms.
    g.Callback(pressed);
    g.Callback(static_cast<callable *>(app), static_cast<void (callable::*)(gadget *, int)>(&App::pressed));
    g.Callback(app, &App::pressed);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the obsolete forms compile, and warn
    // Includes the deprecated ID overloads that take a callback.
    g.Callback(data, pressed);
    g.Callback(data, pressed, n);
    g.ID(pressed);
    g.ID(data, pressed);
    g.ID(pressed, n);
    g.ID(data, pressed, n);
#pragma GCC diagnostic pop
    // CallCallback runs the gadget's callback on demand.
    g.CallCallback();
    // Mode is called with an unsigned value and with an int.
    g.Mode(u);
    g.Mode(n);
    g.SetEvents(u);
    returns<unsigned>(g.gg_mode());
    g.MCursor(n);
    g.Background(pixel);
    returns<unsigned long>(g.Background());
    g.SetKeyHandler(n);
    returns<int>(g.GetKeyHandler());
    g.HelpText(text);
    // ContextPopup takes a popup pointer or reference.
    g.ContextPopup(menu);
    g.ContextPopup(menuref);
    g.MessageHandler(link);
    g.SendEventTo(other);
    // As with the colours, every accessor in this braced list must return one common type.
    for (int v : {g.gg_minwidth(), g.gg_maxwidth(), g.gg_minheight(), g.gg_maxheight(), g.gg_before_x(),
                  g.gg_minxaspect(), g.gg_minyaspect(), g.gg_maxxaspect(), g.gg_maxyaspect(), g.gg_width(),
                  g.gg_height(), g.gg_weight(), g.gg_locked()})
        returns<int>(v);
    returns<Window>(g.gg_win());
    returns<GC>(g.gg_gc());
    returns<unsigned>(g.gg_active());
    // Each field's address must be int *, so every one of these fields is declared int.
    for (int *field : {&g.limits_valid, &g.minwidth, &g.minheight, &g.maxwidth, &g.maxheight, &g.before_x,
                       &g.minxaspect, &g.minyaspect, &g.maxxaspect, &g.maxyaspect, &g.weight, &g.x, &g.y,
                       &g.width, &g.height, &g.locked, &g.inside})
        returns<int *>(field);
    // The pixels, windows, GC and path child are public fields.
    returns<unsigned long>(g.whitepixel);
    returns<unsigned long>(g.blackpixel);
    returns<Window>(g.win);
    returns<Window>(g.parentwin);
    returns<GC>(g.gc);
    returns<gadget *>(g.pathchild);
    returns<unsigned>(g.active);
    returns<unsigned>(g.drawflags);
    // userdata accepts an int, and a pointer once reinterpret_cast to intptr_t.
    g.userdata = n;
    g.userdata = reinterpret_cast<intptr_t>(data);

    // Dispatch, the loop and descriptor watches.
    returns<int>(gadget::HandleEvent(ev));
    // The event loop entry points are static members returning int or a gadget.
    returns<int>(gadget::DoubleClick());
    returns<gadget *>(gadget::LastSelected());
    returns<int>(gadget::NextEvent(ev));
    returns<int>(gadget::UpdateEvent(ev));
    returns<int>(gadget::TickEvent(ev));
    using watcher = void (callable::*)(int);
    // The descriptor watches take a descriptor plus an object and a void (int) member.
    gadget::AddReadFD(fd, static_cast<callable *>(app), static_cast<watcher>(&App::ready));
    gadget::AddWriteFD(fd, static_cast<callable *>(app), static_cast<watcher>(&App::ready));
    gadget::AddExceptFD(fd, static_cast<callable *>(app), static_cast<watcher>(&App::ready));
    // Only the read watch is checked in the uncast App form.
    gadget::AddReadFD(fd, app, &App::ready);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The deprecated data-pointer forms of all three watches.
    gadget::AddReadFD(fd, data, dataReady);
    gadget::AddWriteFD(fd, data, dataReady);
    gadget::AddExceptFD(fd, data, dataReady);
#pragma GCC diagnostic pop
    // RemoveFD takes only the descriptor.
    gadget::RemoveFD(fd);

    // Focus, shortcuts and text input.
    g.ActivateKey();
    // Paired with ActivateKey to set and clear keyboard focus.
    g.DeactivateKey();
    returns<int>(g.DefaultKeyHandler(ev));
    // ApplyKey takes a single character followed by an int.
    g.ApplyKey(text[0], n);
    g.ApplyXKey(n, n);
    returns<KeySym>(g.LookupKeysym(ev));
    // LookupString writes the keysym and a status through references.
    returns<int>(g.LookupString(ev, text, n, keysym, status));

    // The PRIMARY selection, pointer grabs and the modal restriction.
    g.ClipTo(text, n);
    // ClipTo offers text with a length, and ClipRequest asks for the selection.
    g.ClipRequest();
    returns<int>(g.GClipHandler(n, text, n));
    // GrabPointer takes an int, an unsigned, two ints, a window and a cursor.
    returns<int>(g.GrabPointer(n, u, n, n, w, cursor));
    g.UngrabPointer();
    g.IgnoreExcept(w);
    // IgnoreNothing is static, ending the restriction IgnoreExcept sets.
    gadget::IgnoreNothing();

    // Lock and busy states.
    lockAndBlock(g, n);
}

void helpBubbles(XEvent *ev)
{
    // The help bubble is a gadget of its own, with limits, creation and expose.
    helpgadget bubble;
    bubble.GSetLimits();
    returns<int>(bubble.Create());
    bubble.GExpose(ev);
}

void drawing(gadget *g, int n, char *text, XFontStruct *font)
{
    // Ddraw is constructed unbound or bound to a gadget.
    Ddraw plain;
    Ddraw bound(g);
    returns<int>(bound.BorderSize(n));
    returns<int>(bound.RealSize());
    bound.KeyBorder();
    bound.NoKeyBorder();
    bound.StripesMark();
    bound.SolidMark();
    // Each border routine takes the gadget followed by four ints.
    bound.borderUp(g, n, n, n, n);
    bound.borderDown(g, n, n, n, n);
    bound.borderEmboss(g, n, n, n, n);
    bound.borderUpFill(g, n, n, n, n);
    bound.borderDownFill(g, n, n, n, n);
    bound.borderEmbossFill(g, n, n, n, n);
    bound.borderUpShineFill(g, n, n, n, n);
    bound.bordermark(g, n, n, n, n);
    bound.borderunmark(g, n, n, n, n);
    // borderlocked takes one int more than the other borders.
    bound.borderlocked(g, n, n, n, n, n);
    // The text borders add the text, an int and a font.
    bound.bordertext(g, n, n, n, n, text, n, font);
    bound.borderselectedtext(g, n, n, n, n, text, n, font);
    bound.borderlockedtext(g, n, n, n, n, text, n, font);
    // Text height and length are measured for a gadget and font.
    returns<int>(bound.textheight(g, text, font));
    returns<int>(bound.textlength(g, text, font));
}

void valueLinks(gadget *g, gadget &gref, App *app, void *value, int n, char *text, msg_member member)
{
    callable *object = app;
    // msgget_int has constructors for int and unsigned getters.
    msg_get *get = new msgget_int(object, static_cast<int (callable::*)()>(&App::value));
    msg_get *getUnsigned = new msgget_int(object, static_cast<unsigned (callable::*)()>(&App::count));
    // msgget_char takes a trailing int after the member.
    msg_get *getText = new msgget_char(object, static_cast<void (callable::*)(char *)>(&App::text), n);
    msg_set *set = new msgset_int(object, static_cast<void (callable::*)(int)>(&App::setValue));
    msg_set *setUnsigned = new msgset_int(object, static_cast<void (callable::*)(unsigned)>(&App::setCount));
    msg_set *setText = new msgset_char(object, static_cast<void (callable::*)(char *)>(&App::text));
    // The two built-in converters go between int and text.
    msg_conv *toText = new msgconv_int2char();
    msg_conv *toInt = new msgconv_char2int();
    // The program's own subclasses are built with an object and a msg_member.
    Reader reader(object, member);
    Writer writer(object, member);
    Converter converter;

    message link;
    // Add takes a gadget, a getter, a converter, a setter and a converter; the converters may be
    // nullptr.
    link.Add(g, get, toText, set, toInt);
    // The gadget may also be given by reference.
    link.Add(gref, getUnsigned, nullptr, setUnsigned, nullptr);
    link.Add(g, getText, nullptr, setText, nullptr);
    // Remove detaches a gadget by pointer or reference.
    link.Remove(g);
    link.Remove(gref);
    link.Msg(g, n);
    // Set is overloaded on an untyped pointer, an int and a text.
    link.Set(value);
    link.Set(n);
    link.Set(text);
    // Get returns an untyped pointer.
    returns<void *>(link.Get());
    returns<void *>(reader.get());
    writer.set(value);
    returns<void *>(converter.conv(value));
}

void graphics(gadget *g, int n, char *text, char **data)
{
    // gfx_text is default-constructible or built from its text.
    gfx_text plain;
    gfx_text label(text);
    label.Text(text);
    label.NoUnderlineText(text);
    // ShortCut exists as a member and as a static taking a text.
    returns<char>(label.ShortCut());
    returns<char>(gfx_text::ShortCut(text));
    label.Adjust(n);
    returns<int>(label.width(g));
    returns<int>(label.height(g));
    label.draw_normal(g, n, n, n, n);
    label.draw_selected(g, n, n, n, n);
    label.draw_locked(g, n, n, n, n);
    label.draw_selectedlocked(g, n, n, n, n);

    // gfx_arrow has a default and an int constructor, plus Direction.
    gfx_arrow up;
    gfx_arrow arrow(n);
    arrow.Direction(n);
    gfx_locked locked;
    gfx_knob knob;
    gfx_checkbox box;
    gfx_dir dir;
    gfx_file file;
    gfx_command command;
    // The static_casts give the braced list one element type, so each face is drawn through the
    // gfx_object interface.
    for (gfx_object *o : {static_cast<gfx_object *>(&up), static_cast<gfx_object *>(&locked),
                          static_cast<gfx_object *>(&knob), static_cast<gfx_object *>(&box),
                          static_cast<gfx_object *>(&dir), static_cast<gfx_object *>(&file),
                          static_cast<gfx_object *>(&command)})
        o->draw_normal(g, n, n, n, n);

    // An empty gfx_xpm, and one built from picture data as a char **.
    gfx_xpm empty;
    gfx_xpm picture(data);
    picture.Xpm(data);
    // The picture's pixmap and shadow pixmap are separate queries.
    returns<Pixmap>(picture.pixmap());
    returns<Pixmap>(picture.shadowmap());
    returns<int>(picture.width(g));
    returns<int>(picture.height(g));
    picture.Adjust(n);

    // gfx_autotext mirrors gfx_text's text calls.
    gfx_autotext none;
    gfx_autotext words(text);
    words.Text(text);
    words.NoUnderlineText(text);
    words.Adjust(n);
    returns<int>(words.width(g));
    returns<int>(words.height(g));
    words.draw_normal(g, n, n, n, n);
}

void groups(group &partner, gadget *g, gadget &gref, char *label, int n, Window w, unsigned long pixel, char *colour,
            unsigned short r)
{
    // Horizontal or vertical layout, read back through Direction.
    group layout;
    layout.Horiz();
    layout.Vert();
    returns<int>(layout.Direction());
    layout.XDistance(n);
    layout.YDistance(n);
    layout.Center();
    layout.Right();
    layout.DialogMode();
    layout.UseSmallest();
    // SameSize takes a partner group by pointer or reference.
    layout.SameSize(&partner);
    layout.SameSize(partner);
    returns<int>(layout.minWidth());
    returns<int>(layout.maxWidth());
    returns<int>(layout.minHeight());
    returns<int>(layout.maxHeight());
    returns<int>(layout.AutoWeight());
    layout.BorderLimits();
    // Add with a gadget or reference, with or without a label, and with no argument; every form
    // returns group *.
    returns<group *>(layout.Add(g));
    returns<group *>(layout.Add(gref));
    returns<group *>(layout.Add(g, label));
    returns<group *>(layout.Add(gref, label));
    returns<group *>(layout.Add());
    // AddShadow also accepts pointer or reference.
    returns<group *>(layout.AddShadow(&partner));
    returns<group *>(layout.AddShadow(partner));
    layout.Show();
    // Create takes a window with four, zero or two ints, each returning int.
    returns<int>(layout.Create(w, n, n, n, n));
    layout.Dimensions(w, n, n, n, n);
    returns<int>(layout.Create(w));
    returns<int>(layout.Create(w, n, n));
    // The parameterless Create returns a Window.
    returns<Window>(layout.Create());
    layout.Resize(n, n);
    // Resize has two-int, four-int, window, and window-plus-two-int forms.
    layout.Resize(n, n, n, n);
    layout.Resize(w);
    layout.Resize(w, n, n);
    layout.Free();
    layout.Background(pixel);
    layout.Background(colour);
    // Background takes a pixel, a colour name, or three components.
    layout.Background(r, r, r);
    lockAndBlock(layout, n);
    // group_free_clear is a global readable as int.
    returns<int>(group_free_clear);

    // A titled bordered group and a spacing group with an int border.
    bordergroup framed;
    framed.Title(label);
    framed.BorderLimits();
    // GExpose is called with nullptr in place of an event.
    framed.GExpose(nullptr);
    spacegroup margin;
    margin.Border(n);
    margin.BorderLimits();
}

void labelsCardsSplitters(char *label, gadget *g, gadget &gref, group *page, group &pageref, int n)
{
    // lefttext is built empty, from a label, or from a label and a gadget pointer or reference.
    lefttext empty;
    lefttext text(label);
    lefttext wrapping(label, g);
    lefttext wrappingref(label, gref);
    text.Text(label);
    text.Gadget(g);
    text.Gadget(gref);
    // Top, Middle and Bottom take no arguments.
    text.Top();
    text.Middle();
    text.Bottom();

    // The card's pages are labelled groups; Selected reads and sets the page.
    card tabs;
    tabs.Add(label, page);
    tabs.Add(label, pageref);
    tabs.Selected(n);
    returns<int>(tabs.Selected());

    // The splitter takes gadgets and a direction.
    rubbergroup splitter;
    splitter.Add(g);
    splitter.Add(gref);
    splitter.Horiz();
    splitter.Vert();
}

/* ---- pop-up menus, menu bars and application windows ---- */

void popups(char *text, char *shortcut, char **texts, char **shortcuts, int n, App *app)
{
    popup menu;
    // Add takes a text, a shortcut and an int.
    menu.Add(text, shortcut, n);
    menu.AddSel(text, shortcut, n);
    // AddMX takes parallel arrays of texts and shortcuts.
    menu.AddMX(texts, shortcuts, n);
    menu.AddHeadline(text);
    menu.AddRuler();
    // AddSub opens a submenu, which EndSub closes.
    menu.AddSub(text);
    menu.EndSub();
    menu.Clear();
    menu.LockItem(n);
    menu.UnlockItem(n);
    menu.LockHeadOf(n);
    menu.UnlockHeadOf(n);
    menu.State(n, n);
    returns<int>(menu.State(n));
    menu.Selected(n, n);
    returns<int>(menu.Selected(n));
    menu.KeyHook(menuKeyHook, n);
    // The explicit member form of KeyHook, with its trailing int.
    menu.KeyHook(static_cast<callable *>(app), static_cast<int (callable::*)(callable *, popup *, int)>(&App::menuKey),
                 n);
    menu.KeyHook(app, &App::menuKey, n);

    // Create and Free, then the three opening forms overridden in Menu.
    returns<int>(menu.Create());
    menu.Free();
    returns<int>(menu.Open(n));
    menu.Open(n, n, n);
    menu.OpenAt(n, n, n, n);
    menu.Close();
    returns<int>(menu.PopupOpen());
    // PID reports an int; the splitter menu reads its chosen item through it.
    returns<int>(menu.PID());
    lockAndBlock(menu, n);
    menu.Resize(n, n);
    menu.GSetLimits();
    // 0u matches the unsigned parameter of the press and release handlers.
    menu.GActionPress(n, n, n, n, 0u, n, n);
    menu.GActionRelease(n, n, n, n, 0u, n, n);
}

void menuBars(char *title, char *text, char *shortcut, char **texts, char **shortcuts, int n, void *arg)
{
    menu bar;
    // AddMenu and AddHelpMenu each take a title.
    bar.AddMenu(title);
    bar.AddHelpMenu(title);
    bar.Add(text, shortcut, n);
    // Add, AddSel and AddMX also have forms without shortcuts.
    bar.Add(text, n);
    bar.AddSel(text, shortcut, n);
    bar.AddSel(text, n);
    bar.AddMX(texts, shortcuts, n);
    bar.AddMX(texts, n);
    bar.AddHeadline(text);
    bar.AddRuler();
    bar.AddSub(text);
    bar.EndSub();
    bar.LockItem(n, n);
    bar.UnlockItem(n, n);
    bar.LockHeadOf(n, n);
    bar.UnlockHeadOf(n, n);
    bar.State(n, n, n);
    returns<int>(bar.State(n, n));
    bar.Selected(n, n, n);
    returns<int>(bar.Selected(n, n));
    // NoHelpMenu takes an int and an untyped pointer.
    bar.NoHelpMenu(n, arg);
    // Menu, MID and Selection return int with no arguments.
    returns<int>(bar.Menu());
    returns<int>(bar.MID());
    returns<int>(bar.Selection());
    bar.Clear();
    bar.Free();
    // Recreate takes no arguments.
    bar.Recreate();
    bar.Resize(n, n);
    lockAndBlock(bar, n);
}

void popupWindows(gadget *g, gadget &gref, char *title, int n)
{
    gpopup window;
    // A gpopup wraps one gadget, given by pointer or reference.
    window.Apply(g);
    window.Apply(gref);
    window.CloseGadget(g);
    window.CloseGadget(gref);
    window.Title(title);
    window.GSetLimits();
    returns<int>(window.Create());
    // Open is called with one, three, five and seven ints.
    window.Open(n);
    window.Open(n, n, n);
    window.Open(n, n, n, n, n);
    window.Open(n, n, n, n, n, n, n);
    window.Close();
    // GPopupOpen reports through an int.
    returns<int>(window.GPopupOpen());
    window.Resize(n, n);
    lockAndBlock(window, n);
    window.Free();
}

void applicationWindows(char *name, int &argc, char **argv, char *basecolor, int n, Xwindows *w, Xwindows &wref,
                        group *g, group &gref, menu *m, menu &mref, XEvent *ev, App *app, void *data)
{
    // appwindow is default-constructible or built from a name.
    appwindow plain;
    appwindow window(name);
    // Init has argv with base colour, argv alone, and no-argument forms.
    returns<int>(window.Init(argc, argv, basecolor));
    returns<int>(window.Init(argc, argv));
    returns<int>(window.Init());
    // InitSize takes four, three or one int.
    window.InitSize(n, n, n, n);
    window.InitSize(n, n, n);
    window.InitSize(n);
    window.Adjust(n, n, n, n, n);
    // Adjust takes five ints, or an Xwindows pointer or reference with an int.
    window.Adjust(w, n);
    window.Adjust(wref, n);
    // SetGroup, SetExtraGroup and SetMenu each take a pointer or reference.
    window.SetGroup(g);
    window.SetGroup(gref);
    window.SetExtraGroup(g);
    window.SetExtraGroup(gref);
    window.SetMenu(m);
    window.SetMenu(mref);
    window.ExtraRight();
    window.ExtraBottom();
    window.ShowExtra();
    window.HideExtra();
    returns<int>(window.Create());
    window.Close();

    // The application loop and its queries are static members.
    returns<int>(appwindow::NextEvent());
    returns<int>(appwindow::TickEvent());
    returns<int>(appwindow::UpdateEvent());
    returns<int>(appwindow::ID());
    returns<int>(appwindow::DoubleClick());
    appwindow::CloseAll();
    appwindow::WakeUp();
    returns<int>(window.HandleEvent(ev));
    returns<int>(window.CloseMe());
    // Callback with no argument, then the plain, explicit and uncast forms.
    window.Callback();
    window.Callback(closing);
    window.Callback(static_cast<callable *>(app),
                    static_cast<void (callable::*)(callable *, appwindow *)>(&App::closing));
    window.Callback(app, &App::closing);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the obsolete forms compile, and warn
    // Deprecated data-pointer close callbacks, with and without an int.
    window.Callback(data, closing);
    window.Callback(data, closing, n);
#pragma GCC diagnostic pop
    window.Block(n);
    window.Unblock(n);
    // BlockExcept and UnblockExcept take an int, like Block.
    window.BlockExcept(n);
    window.UnblockExcept(n);
    // The alarm helpers are free functions.
    aw_unalarm();
    aw_alarmhandler(n);
}

void shadows(Xwindows *target, Xwindows &targetref, int n)
{
    Xshadow shadow;
    // A shadow is created for an Xwindows pointer or reference.
    returns<int>(shadow.Create(target));
    returns<int>(shadow.Create(targetref));
    shadow.Destroy();
    shadow.Resize(n, n);
    shadow.Move(n, n);
    // Move takes two or four ints, as it does on Xwindows.
    shadow.Move(n, n, n, n);
    shadow.Open();
    shadow.OpenU();
    shadow.Close();
    shadow.CloseU();
    shadow.Raise();
    shadow.Lower();
}

/* ---- controls ---- */

void toggles(selgadget **items, char **labels, char *label, int n)
{
    // selgadget is usable directly for State and Create.
    selgadget base;
    base.State(n);
    returns<int>(base.State());
    returns<int>(base.Create());

    mxgadget radio;
    // The radio group takes an array of selgadget pointers.
    radio.Items(items);
    radio.Horiz();
    // ManageOnly takes no arguments.
    radio.ManageOnly();
    radio.Selected(n);
    returns<int>(radio.Selected());
    returns<int>(radio.Create());
    radio.GSetLimits();
    radio.Resize(n, n);
    radio.Free();
    lockAndBlock(radio, n);

    selbutton toggle;
    toggle.Text(label);
    returns<int>(toggle.Create());
    toggle.State(n);
    returns<int>(toggle.State());
    toggle.GSetLimits();
    mxbutton buttons;
    // mxbutton and mxknob take a text array through Items.
    buttons.Items(labels);
    buttons.Free();

    selknob knob;
    knob.Text(label);
    knob.GSetLimits();
    returns<int>(knob.Create());
    knob.State(n);
    returns<int>(knob.State());
    mxknob knobs;
    knobs.Items(labels);
    knobs.Free();

    // checkbox offers Text and State.
    checkbox box;
    box.Text(label);
    box.State(n);
    returns<int>(box.State());
}

void buttons(char *label, gfx_object *face, gfx_object &faceref, gadget *g, gadget &gref, char *title, int n, App *app)
{
    // button and fbutton are usable directly.
    button push;
    push.Text(label);
    returns<int>(push.Create());
    push.GSetLimits();
    fbutton flat;
    flat.GSetLimits();

    go_button graphic;
    // go_button takes its face by pointer or reference.
    graphic.Object(face);
    graphic.Object(faceref);
    graphic.UseLimit();
    graphic.NoLimit();
    graphic.UseLocked();
    graphic.NotUseLocked();
    graphic.UseBorder();
    graphic.NoBorder();
    graphic.NoKeyBorder();
    // SendTicks and NoTicks exist on go_button only.
    graphic.SendTicks();
    graphic.NoTicks();
    graphic.Aspect(n, n, n, n);
    graphic.Symmetric();

    // go_selbutton repeats go_button's face settings and adds State.
    go_selbutton graphicToggle;
    graphicToggle.Object(face);
    graphicToggle.Object(faceref);
    graphicToggle.UseLimit();
    graphicToggle.NoLimit();
    graphicToggle.UseLocked();
    graphicToggle.NotUseLocked();
    graphicToggle.UseBorder();
    graphicToggle.NoBorder();
    graphicToggle.NoKeyBorder();
    graphicToggle.Aspect(n, n, n, n);
    graphicToggle.Symmetric();
    graphicToggle.State(n);
    returns<int>(graphicToggle.State());

    popbutton pop;
    // popbutton::Apply takes a gadget, a title and an int.
    pop.Apply(g, title, n);
    pop.CloseGadget(g);
    pop.CloseGadget(gref);
    // OpenCallback in plain, explicit and uncast forms.
    pop.OpenCallback(opening);
    pop.OpenCallback(static_cast<callable *>(app), static_cast<void (callable::*)()>(&App::opening));
    pop.OpenCallback(app, &App::opening);
    returns<int>(pop.Create());
    pop.Free();
}

void inputs(char *label, char *text, char *buffer, int n)
{
    // Mode settings of the input field take no arguments.
    input field;
    field.Text(label);
    field.AlwaysMode();
    field.IntegerMode();
    field.InvisibleMode();
    // MaxChars returns int.
    returns<int>(field.MaxChars(n));
    field.Default(text);
    field.Input(buffer);
    field.Cursor(n);
    // Cursor is a setter and an int getter.
    returns<int>(field.Cursor());
    field.MarkTo(n);
    returns<int>(field.MarkSize());
    // MarkedText copies into a caller buffer.
    field.MarkedText(buffer);
    field.ReplaceMarkedText(text);
    field.GSetLimits();
    returns<int>(field.Create());
    field.Resize(n, n);
    lockAndBlock(field, n);
    field.Free();
}

void scrolling(int n, App *app, gadget *g, gadget &gref, char *text)
{
    scroller bar;
    // The scroller's range is set by item count, visible count and position.
    bar.Horiz();
    bar.Vert();
    bar.Arrows();
    bar.ArrowStep(n);
    bar.Items(n);
    bar.Visible(n);
    bar.Position(n);
    returns<int>(bar.Position());
    bar.GSetLimits();
    returns<int>(bar.Create());
    bar.Resize(n, n);
    bar.Free();
    lockAndBlock(bar, n);

    slider knob;
    knob.Horiz();
    knob.Vert();
    knob.NoText();
    // TextCallback in plain, explicit and uncast forms.
    knob.TextCallback(sliderText);
    knob.TextCallback(static_cast<callable *>(app), static_cast<void (callable::*)(int, char *, int)>(&App::sliderText));
    knob.TextCallback(app, &App::sliderText);
    knob.MinValue(n);
    knob.MaxValue(n);
    knob.Value(n);
    returns<int>(knob.Value());
    knob.GSetLimits();
    returns<int>(knob.Create());

    // visible wraps a gadget and zooms by an int.
    visible view;
    view.Apply(g);
    view.Apply(gref);
    view.Zoom(n);
    // scale_txt has sliderText's parameter shape.
    scale_txt(n, text, n);
}

void passiveControls(char **items, char *text, int n, App *app, char ***frames, gfx_object *object,
                     gfx_object &objectref)
{
    // choice takes a text array.
    choice chooser;
    chooser.Items(items);
    chooser.Selected(n);
    returns<int>(chooser.Selected());
    chooser.Free();

    indicator gauge;
    gauge.HorizIndicator();
    gauge.VertIndicator();
    gauge.CircleIndicator();
    gauge.Title(text);
    gauge.Value(n);
    // Value and MaxValue each have a two-argument form.
    gauge.Value(n, text);
    gauge.Text(text);
    gauge.MaxValue(n);
    gauge.MaxValue(n, n);
    // GActivate is called with nullptr as the event.
    returns<int>(gauge.GActivate(nullptr, n));

    xclock clock;
    // The clock's display options take no arguments.
    clock.Seconds();
    clock.NoSeconds();
    clock.ExactMinutes();
    clock.NiceMinutes();
    clock.NoMinutes();
    clock.Minutes();
    clock.SmallSeconds();
    clock.LongSeconds();
    // The form option names are used as they stand.
    clock.FormCircel();
    clock.FormCrazy();
    clock.TextCallback(clockText);
    clock.TextCallback(static_cast<callable *>(app), static_cast<void (callable::*)(tm *, char *, int)>(&App::clockText));
    clock.TextCallback(app, &App::clockText);
    clock.GSetLimits();
    returns<int>(clock.Create());

    // The parameter text hides the class name in this scope, so the class must be written as class
    // text.
    class text plainText;
    // Constructed from the char * parameter of the same name.
    class text label(text);
    label.Text(text);
    label.AutoFormat();
    label.UserFormat();
    label.NoUnderline();
    label.FixedText();
    label.Left();
    label.Center();
    label.Right();
    label.OffsetLeft(n);
    label.OffsetTop(n);

    // A ruler has a direction plus an int offset and spacing.
    ruler line;
    line.Horiz();
    line.Vert();
    line.Offset(n);
    line.Space(n);

    // output offers Text and Output, each taking a text.
    output out;
    out.Text(text);
    out.Output(text);
    out.Free();
    lockAndBlock(out, n);

    anim animation;
    // Pics takes an array of pictures, each a char ** array.
    animation.Pics(frames);
    animation.Rate(n);
    animation.GSetLimits();
    returns<int>(animation.Create());
    animation.Free();
    // ketrelanim has limits and creation.
    ketrelanim logo;
    logo.GSetLimits();
    returns<int>(logo.Create());

    graphic canvas;
    canvas.Size(n, n);
    // CreatePixmap with or without an int.
    returns<int>(canvas.CreatePixmap());
    returns<int>(canvas.CreatePixmap(n));
    returns<int>(canvas.Create());
    canvas.Free();
    returns<Pixmap>(canvas.pixmap());
    returns<GC>(canvas.gc());
    // Drawing primitives take int coordinates.
    canvas.Foreground(n);
    canvas.Line(n, n, n, n);
    canvas.FillRectangle(n, n, n, n);
    canvas.DrawString(n, n, text);
    canvas.Clear();
    // Font returns an XFontStruct pointer, and the metrics return int.
    returns<XFontStruct *>(canvas.Font(text));
    returns<int>(canvas.StringLength(text));
    returns<int>(canvas.FontHeight());
    returns<int>(canvas.FontAscent());
    canvas.Draw();
    canvas.GSetLimits();

    image shown;
    // image takes its object by pointer or reference.
    shown.Object(object);
    shown.Object(objectref);
    shown.Border();
    shown.NoBorder();
    returns<int>(shown.Create());
    shown.Free();
}

/* ---- text boxes and list views ---- */

void multiColumnLists(int n, column_spec *specs, char **texts, char *text, void *data, multilistview *list, App *app,
                      hook_data *h)
{
    // Every column_spec field is public and writable.
    column_spec spec;
    spec.flags = n;
    spec.weight = n;
    spec.width = n;
    spec.alignment = n;
    spec.title = text;
    spec.hookobject = app;
    // hookmember has exactly this member type, taking only hook_data.
    spec.hookmember = static_cast<int (callable::*)(hook_data *)>(&App::drawRow);
    spec.hookfunction = drawHook;
    spec.hookdata = data;
    // Every hook_data field listed must be an int for its address to be an int *.
    for (int *field : {&h->command, &h->row, &h->column, &h->x, &h->y, &h->width, &h->height, &h->state})
        returns<int *>(field);
    // hook_data also carries its list view.
    returns<multilistview *>(h->list);

    multilistview rows;
    // Columns takes a count and an array of specs; ColumnConfigure takes one spec.
    rows.Columns(n, specs);
    rows.ColumnConfigure(n, &spec);
    // The row insertions take a text array with or without row data.
    rows.AddAtBegin(texts, data);
    rows.AddAtEnd(texts, data);
    rows.AddBefore(n, texts, data);
    rows.AddAtBegin(texts);
    rows.AddAtEnd(texts);
    rows.AddBefore(n, texts);
    rows.Replace(n, texts);
    // Replace has a whole-row form and a single-cell form.
    rows.Replace(n, n, text);
    rows.Remove(n);
    // Remove has one-int and two-int forms.
    rows.Remove(n, n);
    rows.RemoveAll();
    rows.MoveLine(n, n);
    returns<int>(rows.Count());
    // Row data is read back as an untyped pointer.
    returns<void *>(rows.GetData(n));
    rows.ChangeData(n, data);
    rows.LockItem(n);
    rows.UnlockItem(n);
    rows.MarkItem(n);
    rows.UnmarkItem(n);
    returns<int>(rows.IsMarked(n));
    // FindNextMarked takes an int starting point and returns int.
    returns<int>(rows.FindNextMarked(n));
    rows.Spacing(n);

    rows.GSetLimits();
    returns<int>(rows.Create());
    rows.Resize(n, n);
    rows.Free();
    rows.GExpose(nullptr);
    lockAndBlock(rows, n);
    rows.Top(n);
    returns<int>(rows.Top());
    returns<int>(rows.visible_width());
    returns<int>(rows.visible_height());
    rows.Selected(n);
    returns<int>(rows.Selected());
    // SelectedColumns returns int.
    returns<int>(rows.SelectedColumns());
    rows.ShowSelected();
    rows.ReadOnly();
    rows.MultiSelect();
    rows.DirectMulti();
    rows.SingleSelect();

    // The column title gadget is usable directly.
    mlvtext title;
    title.Text(text);
    title.GSetLimits();
    returns<int>(title.Create());
    title.GExpose(nullptr);
    returns<int>(title.GActivate(nullptr, n));

    using rowmember = void (callable::*)(callable *, void *);
    // The list helpers take a multilistview pointer.
    lv_moveUp(list);
    lv_moveDown(list);
    // lv_remove and lv_forMarked take a data-and-function pair or an object and member, the latter
    // either explicit or uncast.
    lv_remove(list, data, rowData);
    lv_remove(list, static_cast<callable *>(app), static_cast<rowmember>(&App::rowData));
    lv_remove(list, app, &App::rowData);
    lv_forMarked(list, data, rowData);
    lv_forMarked(list, static_cast<callable *>(app), static_cast<rowmember>(&App::rowData));
    lv_forMarked(list, app, &App::rowData);
}

void oneColumnLists(int n, char *text, void *data, App *app, input &in, input *inp, char *buffer, hook_data *h)
{
    listview list;
    // The one-column view takes a single text per row.
    list.Replace(n, text);
    list.AddAtBegin(text);
    list.AddAtBegin(text, data);
    list.AddAtEnd(text);
    list.AddAtEnd(text, data);
    list.AddBefore(n, text);
    list.AddBefore(n, text, data);
    // SetHook has function-and-data, explicit-member and uncast forms, each with the data last.
    list.SetHook(drawHook, data);
    list.SetHook(static_cast<callable *>(app), static_cast<int (callable::*)(callable *, hook_data *)>(&App::drawCell),
                 data);
    list.SetHook(app, &App::drawCell, data);

    dirview files;
    // dirview is built empty or from a directory.
    dirview inDirectory(text);
    returns<int>(files.Create());
    files.Free();
    // SetDir returns int.
    returns<int>(files.SetDir(text));
    files.RereadDir();
    files.SetPattern(text);
    // The view's options each take no arguments.
    files.ShowPeriod();
    files.NoPeriod();
    files.DirsFirst();
    files.DirsNormal();
    files.DirsOnly();
    files.FilesOnly();
    files.DirsFiles();
    files.DirSelector();
    files.FileSelector();
    // ApplyInput takes an input reference or pointer.
    files.ApplyInput(in);
    files.ApplyInput(inp);
    // GetDir and GetFile copy into a buffer of a given size.
    files.GetDir(buffer, n);
    files.GetFile(buffer, n);
    returns<int>(files.FindNextMarked(n, buffer, n));
    returns<int>(files.IsSelectedMarked());
    // dirhook has the hook shape of drawHook.
    returns<int>(dirhook(h));
}

void trees(char *text, gfx_object *icon, tv_tree *child, tv_tree *before, unsigned int flags)
{
    tv_tree empty;
    // tv_tree is built empty or from a text.
    tv_tree branch(text);
    branch.Text(text);
    branch.Icon(icon);
    branch.Open();
    branch.Close();
    branch.AddHead(child);
    branch.AddTail(child);
    branch.Insert(child, before);
    branch.Remove(child);
    // Remove with a child, or with none.
    branch.Remove();
    // RemoveAll takes unsigned flags.
    branch.RemoveAll(flags);
    branch.Update(child);
    returns<int>(branch.Level());
    returns<int>(branch.IsOpen());
    returns<int>(branch.HasSub());
    branch.SetHasSub();
    branch.SetHasNoSub();

    // The tree view is rooted at and selects tv_tree nodes.
    treeview view;
    returns<int>(view.Create());
    view.SetRoot(child);
    view.Selected(child);
    returns<tv_tree *>(view.Selected());
}

void textBoxes(char *text, int n, char *buffer, int &column, int &line, group *page, group &pageref)
{
    textbox box;
    // The box's options take no arguments or one int.
    box.ReadOnly();
    box.AlwaysShowLast();
    box.MinRows(n);
    box.MinCols(n);
    box.MaxLineLength(n);
    box.AppendText(text);
    // InsertText takes a text and two ints.
    box.InsertText(text, n, n);
    box.ReplaceText(text);
    box.ReplaceMarkedText(text);
    returns<int>(box.TextSize());
    // CopyText and CopyMarkedText fill a caller buffer.
    box.CopyText(buffer, n);
    returns<int>(box.MarkedTextSize());
    box.CopyMarkedText(buffer, n);
    box.MarkTo(n, n);
    // Cursor reports column and line through references.
    box.Cursor(column, line);
    box.CursorTo(n, n);
    box.TopLine(n);
    returns<int>(box.TopLine());
    box.ShowLine(n);
    returns<int>(box.TotalLines());
    returns<int>(box.visible_rows());
    returns<int>(box.visible_cols());
    returns<int>(box.Create());
    box.Resize(n, n);
    box.GSetLimits();
    box.Free();
    lockAndBlock(box, n);
    box.GExpose(nullptr);
    // GClipHandler has the same parameters as in Control.
    returns<int>(box.GClipHandler(n, text, n));

    // autotextbox and htmltextbox share the text calls used here.
    autotextbox wrapping;
    wrapping.AppendText(text);
    wrapping.ReplaceText(text);
    returns<int>(wrapping.Create());
    wrapping.Resize(n, n);
    wrapping.Free();
    htmltextbox html;
    html.AppendText(text);
    html.ReplaceText(text);
    returns<int>(html.Create());
    html.Resize(n, n);
    html.Free();

    listgroup pages;
    // listgroup pages are labelled groups, like the card's.
    pages.Add(text, page);
    pages.Add(text, pageref);
    pages.Selected(n);
    returns<int>(pages.Selected());
    pages.GSetLimits();
    returns<int>(pages.Create());
    pages.Resize(n, n);
    // GSelected is called with nullptr as the event.
    returns<int>(pages.GSelected(nullptr, n, n));
    pages.Free();
    lockAndBlock(pages, n);

    fileinput file;
    file.GSetLimits();
    returns<int>(file.Create());
    file.Free();
    file.SetFile(text);
    file.GetFile(buffer, n);
    // The four mode setters take no arguments.
    file.ModeCommand();
    file.ModeLoadFile();
    file.ModeSaveFile();
    file.ModeDir();
}

/* ---- the HTML view, dialogs and choosers ---- */

void htmlView(char *html, int n)
{
    // The HTML view takes text and minimum rows and columns.
    html_gadget view;
    view.Text(html);
    view.MinRows(n);
    view.MinCols(n);
}

void dialogs(char *text, gfx_object *logo, gfx_object &logoref, Xwindows *parent, Xwindows &parentref, int n,
             char *buffer, group *g, group &gref)
{
    // easy_dialog takes its logo by pointer or reference and starts over a parent window.
    easy_dialog box;
    box.Text(text);
    box.Options(text);
    box.Logo(logo);
    box.Logo(logoref);
    returns<int>(box.Start(parent));
    returns<int>(box.Start(parentref));

    // about_dialog is built from an int.
    about_dialog about(n);
    returns<int>(about.Start(parent));
    returns<int>(about.Start(parentref));

    file_dialog files;
    // file_dialog::Start returns bool, while the other dialogs' Start returns int.
    returns<bool>(files.Start(parent));
    returns<bool>(files.Start(parentref));
    files.LoadMode();
    files.SaveMode();
    files.DirSelector();
    files.FileSelector();
    files.ShowPeriod();
    files.NoPeriod();
    files.MultiSelect();
    files.SingleSelect();
    files.SetDir(text);
    files.GetDir(buffer, n);
    files.SetPattern(text);
    files.SetFile(text);
    files.GetFile(buffer, n);
    // NextMarkedFile takes an int, a buffer and an int.
    returns<int>(files.NextMarkedFile(n, buffer, n));
    returns<int>(files.IsSelectedMarked());
    files.Text_Ok(text);
    files.Text_Cancel(text);
    // InsertGroup takes a group pointer or reference.
    files.InsertGroup(g);
    files.InsertGroup(gref);

    setup_dialog setup;
    // setup_dialog starts over a parent, given by pointer or reference.
    returns<int>(setup.Start(parent));
    returns<int>(setup.Start(parentref));

    fontgroup fonts;
    returns<int>(fonts.Create());
    fonts.Free();
    // GetFont returns the font as a text.
    returns<char *>(fonts.GetFont());
    fonts.SetFont(text);
    fonts.Spacing_Fixed();
    fonts.Spacing_Proportional();
    fonts.Spacing_All();
    returns<int>(fonts.GActivate(nullptr, n));

    colornamegroup colours;
    returns<int>(colours.Create());
    colours.Free();
    returns<int>(colours.GActivate(nullptr, n));
    // GetColor returns the colour name as a text.
    returns<char *>(colours.GetColor());
    colours.SetColor(text);
}

}  // namespace signatures
