/* Every callback form of every class that takes one, argument by argument:
 * the plain function, the member given as a member of callable, the member
 * of the application's own class given without a cast (the natural call),
 * and the obsolete forms; hooks whose last argument a program may declare as
 * an int or as an intptr_t in both widths.  The receiving class has its
 * callable part behind another, polymorphic base, so a member called on an
 * unadjusted address records a `this` that is not the receiver. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/appwindow.h>
#include <ketrel/callback.h>
#include "controls/xclock_p.h"
#include <ketrel/group.h>
#include "html/html_box_p.h"
#include "html/html_gadget_p.h"
#include "html/html_item_p.h"
#include "html/html_parser_p.h"
#include <ketrel/html_gadget.h>
#include <ketrel/key.h>
#include <ketrel/listview.h>
#include <ketrel/popbutton.h>
#include <ketrel/popup.h>
#include <ketrel/slider.h>
#include <ketrel/xclock.h>

#include <X11/keysym.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// One call as the handler saw it: who ran (the receiver, or "function"),
// then each argument, named when the test knows it.
using Call = std::vector<std::string>;
// Each handler appends one Call. Each row clears the list after setting and expects exactly one
// entry after firing, so a handler that runs twice or not at all fails that row.
std::vector<Call> calls;
// Maps addresses to the names used in the expectations. An address the test never registered shows
// as "unknown", and SetUp clears what the test before left behind.
std::map<const void *, std::string> names;

std::string who(const void *p)
{
    if (!p)
        return "null";
    auto it = names.find(p);
    return it == names.end() ? "unknown" : it->second;
}
// Arguments are recorded as text, so one vector comparison checks them all at once.
std::string num(long v) { return std::to_string(v); }
// Only records whether a text buffer was passed, because its content is whatever the caller leaves
// there.
std::string buffer(const char *text) { return text ? "buffer" : "null"; }
// Formats the hour and minute as "h:m", without zero padding: 12:34 gives "12:34", and 9:05 gives
// "9:5".
std::string timeOf(const tm *t) { return t ? num(t->tm_hour) + ":" + num(t->tm_min) : "null"; }

// Ballast is the polymorphic first base, so in Receiver the Listener and callable part sits at a
// nonzero offset behind Ballast's vtable pointer and words.
struct Ballast {
    virtual ~Ballast() = default;
    long words[3] = {1, 2, 3};
};

// callable is reached only through Listener, so it is the second base of Receiver and not the
// first.
struct Listener : callable {
    int heard = 0;
};

// Every member records who(this) first. Both the whole object and its callable part are named, so
// a member entered with the unadjusted callable address records "receiver as callable" in place of
// "receiver".
class Receiver : public Ballast, public Listener {
public:
    void pressed(gadget *g, int v) { calls.push_back({who(this), who(g), num(v)}); }
    void closing(callable *c, appwindow *w) { calls.push_back({who(this), who(c), who(w)}); }
    void ready(int fd)
    {
        // The same descriptors are added again by later rows, so each handler leaves no watch
        // behind.
        gadget::RemoveFD(fd);   // a descriptor stays ready: one call is enough
        calls.push_back({who(this), num(fd)});
    }
    void sliderText(int value, char *text, int size) { calls.push_back({who(this), num(value), buffer(text), num(size)}); }
    void clockText(tm *t, char *text, int size) { calls.push_back({who(this), timeOf(t), buffer(text), num(size)}); }
    void opening() { calls.push_back({who(this)}); }
    void link(callable *c, char *target) { calls.push_back({who(this), who(c), target ? target : "null"}); }
    void rowData(void *data, void *second) { calls.push_back({who(this), who(data), who(second)}); }
    void rowCallable(callable *data, void *second) { calls.push_back({who(this), who(data), who(second)}); }
    int drawHook(hook_data *h)
    {
        calls.push_back({who(this), num(h->row), num(h->column), who(h->list), who(h->hookdata)});
        return 0;
    }
    // The form that takes a callable first finds the record there too.
    int drawCell(callable *first, hook_data *h)
    {
        // Pointers are compared as void *: the record counts as passed when the callable argument
        // and h are the same address.
        const bool record = static_cast<void *>(first) == static_cast<void *>(h);
        calls.push_back({who(this), record ? "record" : who(first), num(h->row), num(h->column), who(h->list),
                         who(h->hookdata)});
        return 0;
    }
    int popupKey(callable *c, popup *p, intptr_t data)
    {
        calls.push_back({who(this), who(c), who(p), num(data)});
        return 0;
    }
    // The int form widens to intptr_t and shares the recording, so rows with -8 show that a
    // negative value survives either declared width.
    int popupKeyInt(callable *c, popup *p, int data) { return popupKey(c, p, data); }
    void keyed(XEvent *ev, unsigned long sym, char *text, intptr_t arg)
    {
        calls.push_back({who(this), who(ev), num(static_cast<long>(sym)), text, num(arg)});
    }
    // Forwards with the int widened, so both widths record alike, including negative arguments
    // such as -5.
    void keyedInt(XEvent *ev, unsigned long sym, char *text, int arg) { keyed(ev, sym, text, arg); }
    int keySelect(XEvent *ev, unsigned long sym, char *text, intptr_t arg)
    {
        keyed(ev, sym, text, arg);
        return 0;
    }
    int keySelectInt(XEvent *ev, unsigned long sym, char *text, int arg) { return keySelect(ev, sym, text, arg); }
    void *anything(void *a, void *b, void *c, void *d)
    {
        calls.push_back({who(this), who(a), who(b), who(c), who(d)});
        return nullptr;
    }
};

// Takes its handlers from its base: the natural call names the base's member.
class DerivedReceiver : public Receiver {};

// Free functions record "function" where members record their receiver, so a row can tell which
// kind ran.
void pressedFn(gadget *g, int v) { calls.push_back({"function", who(g), num(v)}); }
// The obsolete data signature: the data pointer comes before the arguments of the current form.
void dataPressedFn(void *data, gadget *g, int v) { calls.push_back({"function", who(data), who(g), num(v)}); }
void closingFn(appwindow *w) { calls.push_back({"function", who(w)}); }
void dataClosingFn(void *data, appwindow *w) { calls.push_back({"function", who(data), who(w)}); }
// Like Receiver::ready, it removes the watch, because a ready descriptor would be reported again
// on every pass of the loop.
void dataReadyFn(void *data, int fd)
{
    gadget::RemoveFD(fd);
    calls.push_back({"function", who(data), num(fd)});
}
void sliderTextFn(int value, char *text, int size) { calls.push_back({"function", num(value), buffer(text), num(size)}); }
void clockTextFn(tm *t, char *text, int size) { calls.push_back({"function", timeOf(t), buffer(text), num(size)}); }
void openingFn() { calls.push_back({"function"}); }
void rowFn(void *data) { calls.push_back({"function", who(data)}); }
int drawHookFn(hook_data *h)
{
    calls.push_back({"function", num(h->row), num(h->column), who(h->list), who(h->hookdata)});
    return 0;
}
int popupKeyFn(popup *p, intptr_t data)
{
    calls.push_back({"function", who(p), num(data)});
    return 0;
}
int popupKeyIntFn(popup *p, int data) { return popupKeyFn(p, data); }
void keyedFn(XEvent *ev, unsigned long sym, char *text, intptr_t arg)
{
    calls.push_back({"function", who(ev), num(static_cast<long>(sym)), text, num(arg)});
}
void keyedIntFn(XEvent *ev, unsigned long sym, char *text, int arg) { keyedFn(ev, sym, text, arg); }
int keySelectFn(XEvent *ev, unsigned long sym, char *text, intptr_t arg)
{
    keyedFn(ev, sym, text, arg);
    return 0;
}
int keySelectIntFn(XEvent *ev, unsigned long sym, char *text, int arg) { return keySelectFn(ev, sym, text, arg); }
void *anythingFn(void *a, void *b, void *c, void *d)
{
    calls.push_back({"function", who(a), who(b), who(c), who(d)});
    return nullptr;
}

// The obsolete data forms take the function as written, (void *data, ...),
// cast to the setter's type.
template <class To, class From> To asObsolete(From fn)
{
    // Casting through void (*)() converts between unrelated function pointer types. The setter
    // stores the result, and the expected calls show dataPressedFn and the others still receiving
    // the data first.
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(fn));
}

// A connected pair of TCP sockets on the loopback: urgent data makes the
// receiving end exceptional, which a pipe can never be.
struct UrgentPair {
    // The zeroed sin_port asks the system for a free port, and getsockname reads back the chosen
    // one, so connect reaches this listener. The test asserts that receiver is not negative.
    UrgentPair()
    {
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        listen(listener, 1);
        getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        sender = socket(AF_INET, SOCK_STREAM, 0);
        connect(sender, reinterpret_cast<sockaddr *>(&a), sizeof a);
        // accept takes the connection that connect already queued under the backlog of 1. The
        // listener is closed right after, which leaves the pair connected.
        receiver = accept(listener, nullptr, nullptr);
        close(listener);
    }
    ~UrgentPair()
    {
        close(sender);
        close(receiver);
    }
    // One byte sent out of band puts receiver in the exceptional state that AddExceptFD watches.
    void urge() { send(sender, "!", 1, MSG_OOB); }
    int sender = -1, receiver = -1;
};

// Walks the box's item list and returns the box of the first item that wraps one. For the view
// below, clickLink hands this box to the parser as the clicked link.
html_box *firstLink(html_box *box)
{
    for (html_item *item = box->first; item; item = item->next)
        if (auto *b = dynamic_cast<html_box2item *>(item))
            return b->box;
    return nullptr;
}

class CallbackForms : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        // The window is enlarged so that every gadget placed below fits inside it; the list
        // reaches farthest, to x 380.
        XResizeWindow(d, window->window(), 600, 400);
        // Starts each test with only the null entry, so names of the previous test's objects can't
        // match reused addresses.
        names = {{nullptr, "null"}};
        calls.clear();
    }
    void TearDown() override
    {
        names.clear();
        GadgetTest::TearDown();
    }
    // A key press in the test's window, as the loop hands it to the tables.
    XEvent keyPress(KeySym sym, unsigned state)
    {
        // The keycode comes from the server's keyboard map, and state carries modifiers, e.g.
        // ControlMask for the pop-up menu's Ctrl+O shortcut.
        XEvent ev = {};
        ev.xkey.type = KeyPress;
        ev.xkey.display = d;
        ev.xkey.window = window->window();
        ev.xkey.root = DefaultRootWindow(d);
        ev.xkey.state = state;
        ev.xkey.keycode = XKeysymToKeycode(d, sym);
        ev.xkey.same_screen = True;
        return ev;
    }
};

}  // namespace

TEST_F(CallbackForms, EachFormHandsEachArgumentToTheRightObject)
{
    Receiver receiver;
    DerivedReceiver derived;
    // A member of the own class reaches the object only if the callback adjusts from the callable
    // part back to Receiver. With both at one address, a missing adjustment would go unnoticed.
    ASSERT_NE(static_cast<void *>(static_cast<callable *>(&receiver)), static_cast<void *>(&receiver))
        << "the callable part must lie elsewhere than the object, or no adjustment is tested";
    // Four names for two objects: each object as a whole and its callable part. An expectation
    // saying "receiver" therefore proves that the adjusted address was used.
    names[&receiver] = "receiver";
    names[static_cast<callable *>(&receiver)] = "receiver as callable";
    names[static_cast<Receiver *>(&derived)] = "derived";
    names[static_cast<callable *>(&derived)] = "derived as callable";
    int data = 0, rowData = 0, hookData = 0;
    names[&data] = "data";
    names[&rowData] = "row data";
    names[&hookData] = "hook data";

    // The objects whose callbacks are set.
    gadget g;
    names[&g] = "gadget";

    // member gives the appwindow content to hold. It is also the gadget that the key select hooks
    // pass with the key.
    Probe member;
    group content;
    content.Add(member);
    appwindow aw("aw");
    ASSERT_EQ(aw.Init(), 1);
    aw.SetGroup(content);
    ASSERT_EQ(aw.Create(), 1);
    names[&aw] = "window";
    names[static_cast<callable *>(&aw)] = "window";
    // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW, the request a window manager sends to
    // close a window. HandleEvent on it runs the window's close callback.
    XEvent closeRequest = {};
    closeRequest.xclient.type = ClientMessage;
    closeRequest.xclient.display = d;
    closeRequest.xclient.window = aw.window();
    closeRequest.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    closeRequest.xclient.format = 32;
    closeRequest.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));

    // A pipe's write end is writable without any action, so the write rows only serve. Its read
    // end becomes readable once a byte is written.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const int readEnd = pipeFds[0], writeEnd = pipeFds[1];
    UrgentPair urgent;
    ASSERT_GE(urgent.receiver, 0);
    // Serves events until some handler has recorded a call. If none does, the row's comparison
    // fails on the empty list.
    auto served = [] { return bool(kt_test::serveUntil([] { return !calls.empty(); })); };
    // The byte is read back after serving, so the pipe is empty again before the next read row.
    auto readable = [&] {
        EXPECT_EQ(write(writeEnd, "x", 1), 1);
        served();
        char c;
        EXPECT_EQ(read(readEnd, &c, 1), 1);
    };
    auto urgentData = [&] {
        urgent.urge();
        served();
    };

    slider s;
    s.MaxValue(1000);
    place(&s, 10, 10, 30, 200);
    int sliderValue = 0;
    // Each row raises the value by one, so the value always changes. The expected values are built
    // when the table is built, while sliderValue is still 0, hence +1, +2 and +3 for the three
    // slider rows in order. The 40 is the buffer size the slider passes.
    auto slide = [&] {
        s.Value(++sliderValue);
        return num(sliderValue);
    };

    xclock clock;
    place(&clock, 50, 10, 100, 100);
    clock.GExpose(nullptr);
    // 86400 + 43200 + 2040 = 131640 seconds, 12:34 UTC on the second day of the epoch. The
    // expected text comes from localtime_r, so it matches in any time zone.
    const time_t noon = 86400 + 12 * 3600 + 34 * 60;
    tm local;
    localtime_r(&noon, &local);
    const std::string clockTime = timeOf(&local);

    popbutton pb;
    pb.ParentClass(window);
    pb.Dimensions(window->window(), 160, 10, 60, 20);
    pb.Create();    // without content no window opens: only the open callback runs
    // Selecting by key runs the open callback. Without content no window opens, so that callback
    // is the only thing the call does.
    auto openPopbutton = [&] { pb.GSelected(nullptr, GT_KEY, 0); };

    html_gadget view;
    view.Text("<body><a href=target>link</a>");
    auto clickLink = [&] {
        // The private part is reached to get the parser. Its Event on the link's box runs the link
        // callback, which gets a null callable and the href text "target".
        html_parser *parser = phtml_gadget::of(&view)->parser;
        parser->Event(firstLink(parser->master));
    };

    multilistview rows;
    names[&rows] = "list";
    // Rebuilt before each lv row: RemoveAll drops whatever the previous row left, and the single
    // row, with rowData attached, is numbered 1 and then marked.
    auto markedRow = [&] {
        rows.RemoveAll();
        const char *texts[] = {"row"};
        rows.AddAtEnd(texts, &rowData);
        rows.MarkItem(1);
    };

    listview drawn;
    names[&drawn] = "listview";
    drawn.AddAtEnd("one");
    place(&drawn, 230, 10, 150, 100);
    // The first drain lets pending drawing run, and its hook calls are cleared. Only the redraw
    // after replacing row 1 is then recorded, as one call for row 1, column 1.
    auto redrawRow = [&] {
        kt_test::drain();
        calls.clear();
        drawn.Replace(1, "uno");
        kt_test::drain();
    };

    popup menu;
    names[&menu] = "popup";
    menu.ParentClass(window);
    menu.Add("Open", "o", 1);
    ASSERT_EQ(menu.Create(), 1);
    XEvent shortcut = keyPress(XK_o, ControlMask);
    char o[] = "o";
    // The Ctrl+O press goes through the window's key handling to the menu's shortcut "o", which
    // runs the menu's key hook.
    auto chooseByKey = [&] { KeyHandler(window, &shortcut, XK_o, o); };

    keyclass *keys = window->Keyclass();
    XEvent k = keyPress(XK_k, 0);
    names[&k] = "event";
    char kText[] = "k";
    // Freeing the binding after each press lets the next key row bind XK_k again from scratch.
    auto pressK = [&] {
        KeyHandler(window, &k, XK_k, kText);
        keys->FreeKey(XK_k, 0);
    };

    callback record;
    int a = 0, b = 0, c = 0, dd = 0;
    names[&a] = "a";
    names[&b] = "b";
    names[&c] = "c";
    names[&dd] = "d";
    auto callRecord = [&] { record.call(&a, &b, &c, &dd); };

    using gadgetMember = void (callable::*)(gadget *, int);
    using closeMember = void (callable::*)(callable *, appwindow *);
    using fdMember = void (callable::*)(int);
    // The keysym as a decimal string, the way keyed records sym.
    const std::string k_ = num(XK_k);

    // set installs one callback form and fire makes its owner call it. Obsolete rows may print
    // their warning, while current rows must print nothing.
    struct Row {
        const char *form;
        std::function<void()> set;
        std::function<void()> fire;
        Call expected;
        bool obsolete;
    };
    // The obsolete forms are set on purpose, to see that they still work.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const Row table[] = {
        {"gadget, function", [&] { g.Callback(pressedFn); }, [&] { g.CallCallback(); },
         {"function", "gadget", "0"}, false},
        {"gadget, member of callable",
         [&] { g.Callback(&receiver, static_cast<gadgetMember>(&Receiver::pressed)); }, [&] { g.CallCallback(); },
         {"receiver", "gadget", "0"}, false},
        {"gadget, member of the own class", [&] { g.Callback(&receiver, &Receiver::pressed); },
         [&] { g.CallCallback(); }, {"receiver", "gadget", "0"}, false},
        {"gadget, member of a base class", [&] { g.Callback(&derived, &Receiver::pressed); },
         [&] { g.CallCallback(); }, {"derived", "gadget", "0"}, false},
        {"gadget, obsolete data form",
         [&] { g.Callback(&data, asObsolete<void (*)(gadget *, int)>(dataPressedFn)); },
         [&] { g.CallCallback(); }, {"function", "data", "gadget", "0"}, true},
        {"gadget, obsolete variable arguments",
         [&] { g.Callback(static_cast<void *>(&data), asObsolete<void (*)(gadget *, int)>(dataPressedFn), 0); },
         [&] { g.CallCallback(); }, {"function", "data", "gadget", "0"}, true},
        {"gadget, obsolete ID(function)", [&] { g.ID(pressedFn); }, [&] { g.CallCallback(); },
         {"function", "gadget", "0"}, true},
        {"gadget, obsolete ID(data, function)",
         [&] { g.ID(&data, asObsolete<void (*)(gadget *, int)>(dataPressedFn)); }, [&] { g.CallCallback(); },
         {"function", "data", "gadget", "0"}, true},
        {"gadget, obsolete ID(function, id)", [&] { g.ID(pressedFn, 5); }, [&] { g.CallCallback(); },
         {"function", "gadget", "0"}, true},
        {"gadget, obsolete ID(data, function, id)",
         [&] { g.ID(&data, asObsolete<void (*)(gadget *, int)>(dataPressedFn), 5); }, [&] { g.CallCallback(); },
         {"function", "data", "gadget", "0"}, true},

        {"window, function", [&] { aw.Callback(closingFn); }, [&] { aw.HandleEvent(&closeRequest); },
         {"function", "window"}, false},
        {"window, member of callable",
         [&] { aw.Callback(&receiver, static_cast<closeMember>(&Receiver::closing)); },
         [&] { aw.HandleEvent(&closeRequest); }, {"receiver", "window", "window"}, false},
        {"window, member of the own class", [&] { aw.Callback(&receiver, &Receiver::closing); },
         [&] { aw.HandleEvent(&closeRequest); }, {"receiver", "window", "window"}, false},
        {"window, obsolete data form",
         [&] { aw.Callback(&data, asObsolete<void (*)(appwindow *)>(dataClosingFn)); },
         [&] { aw.HandleEvent(&closeRequest); }, {"function", "data", "window"}, true},
        {"window, obsolete variable arguments",
         [&] { aw.Callback(static_cast<void *>(&data), asObsolete<void (*)(appwindow *)>(dataClosingFn), 0); },
         [&] { aw.HandleEvent(&closeRequest); }, {"function", "data", "window"}, true},

        {"read watch, member of callable",
         [&] { gadget::AddReadFD(readEnd, &receiver, static_cast<fdMember>(&Receiver::ready)); }, readable,
         {"receiver", num(readEnd)}, false},
        {"read watch, member of the own class", [&] { gadget::AddReadFD(readEnd, &receiver, &Receiver::ready); },
         readable, {"receiver", num(readEnd)}, false},
        {"read watch, obsolete data form",
         [&] { gadget::AddReadFD(readEnd, &data, dataReadyFn); }, readable, {"function", "data", num(readEnd)},
         true},
        {"write watch, member of callable",
         [&] { gadget::AddWriteFD(writeEnd, &receiver, static_cast<fdMember>(&Receiver::ready)); }, served,
         {"receiver", num(writeEnd)}, false},
        {"write watch, member of the own class",
         [&] { gadget::AddWriteFD(writeEnd, &receiver, &Receiver::ready); }, served, {"receiver", num(writeEnd)},
         false},
        {"write watch, obsolete data form", [&] { gadget::AddWriteFD(writeEnd, &data, dataReadyFn); }, served,
         {"function", "data", num(writeEnd)}, true},
        {"exception watch, member of callable",
         [&] { gadget::AddExceptFD(urgent.receiver, &receiver, static_cast<fdMember>(&Receiver::ready)); },
         urgentData, {"receiver", num(urgent.receiver)}, false},
        {"exception watch, member of the own class",
         [&] { gadget::AddExceptFD(urgent.receiver, &receiver, &Receiver::ready); }, urgentData,
         {"receiver", num(urgent.receiver)}, false},
        {"exception watch, obsolete data form",
         [&] { gadget::AddExceptFD(urgent.receiver, &data, dataReadyFn); }, urgentData,
         {"function", "data", num(urgent.receiver)}, true},

        {"slider text, function", [&] { s.TextCallback(sliderTextFn); }, slide,
         {"function", num(sliderValue + 1), "buffer", "40"}, false},
        {"slider text, member of callable",
         [&] { s.TextCallback(&receiver, static_cast<void (callable::*)(int, char *, int)>(&Receiver::sliderText)); },
         slide, {"receiver", num(sliderValue + 2), "buffer", "40"}, false},
        {"slider text, member of the own class", [&] { s.TextCallback(&receiver, &Receiver::sliderText); }, slide,
         {"receiver", num(sliderValue + 3), "buffer", "40"}, false},

        {"clock text, function", [&] { clock.TextCallback(clockTextFn); },
         [&] { kt_internal::clockDrawHands(clock, noon); }, {"function", clockTime, "buffer", "50"}, false},
        {"clock text, member of callable",
         [&] { clock.TextCallback(&receiver, static_cast<void (callable::*)(tm *, char *, int)>(&Receiver::clockText)); },
         [&] { kt_internal::clockDrawHands(clock, noon); }, {"receiver", clockTime, "buffer", "50"}, false},
        {"clock text, member of the own class", [&] { clock.TextCallback(&receiver, &Receiver::clockText); },
         [&] { kt_internal::clockDrawHands(clock, noon); }, {"receiver", clockTime, "buffer", "50"}, false},

        {"pop-up button open, function", [&] { pb.OpenCallback(openingFn); }, openPopbutton, {"function"}, false},
        {"pop-up button open, member of callable",
         [&] { pb.OpenCallback(&receiver, static_cast<void (callable::*)()>(&Receiver::opening)); }, openPopbutton,
         {"receiver"}, false},
        {"pop-up button open, member of the own class", [&] { pb.OpenCallback(&receiver, &Receiver::opening); },
         openPopbutton, {"receiver"}, false},

        {"HTML link, member of callable",
         [&] { view.LinkCallback(&receiver, static_cast<void (callable::*)(callable *, char *)>(&Receiver::link)); },
         clickLink, {"receiver", "null", "target"}, false},
        {"HTML link, member of the own class", [&] { view.LinkCallback(&receiver, &Receiver::link); }, clickLink,
         {"receiver", "null", "target"}, false},

        {"lv_remove, function", markedRow, [&] { lv_remove(&rows, nullptr, rowFn); }, {"function", "row data"},
         false},
        {"lv_remove, member of callable with void * data", markedRow,
         [&] { lv_remove(&rows, &receiver, static_cast<void (callable::*)(void *, void *)>(&Receiver::rowData)); },
         {"receiver", "row data", "null"}, false},
        {"lv_remove, member of callable with callable * data", markedRow,
         [&] {
             // The callable * form gets the row data typed as callable *, and it still records the
             // row data's address.
             lv_remove(&rows, &receiver, static_cast<void (callable::*)(callable *, void *)>(&Receiver::rowCallable));
         },
         {"receiver", "row data", "null"}, false},
        {"lv_remove, member of the own class with void * data", markedRow,
         [&] { lv_remove(&rows, &receiver, &Receiver::rowData); }, {"receiver", "row data", "null"}, false},
        {"lv_remove, member of the own class with callable * data", markedRow,
         [&] { lv_remove(&rows, &receiver, &Receiver::rowCallable); }, {"receiver", "row data", "null"}, false},
        {"lv_forMarked, function", markedRow, [&] { lv_forMarked(&rows, nullptr, rowFn); },
         {"function", "row data"}, false},
        {"lv_forMarked, member of callable with void * data", markedRow,
         [&] { lv_forMarked(&rows, &receiver, static_cast<void (callable::*)(void *, void *)>(&Receiver::rowData)); },
         {"receiver", "row data", "null"}, false},
        {"lv_forMarked, member of callable with callable * data", markedRow,
         [&] {
             lv_forMarked(&rows, &receiver,
                          static_cast<void (callable::*)(callable *, void *)>(&Receiver::rowCallable));
         },
         {"receiver", "row data", "null"}, false},
        {"lv_forMarked, member of the own class with void * data", markedRow,
         [&] { lv_forMarked(&rows, &receiver, &Receiver::rowData); }, {"receiver", "row data", "null"}, false},
        {"lv_forMarked, member of the own class with callable * data", markedRow,
         [&] { lv_forMarked(&rows, &receiver, &Receiver::rowCallable); }, {"receiver", "row data", "null"}, false},

        {"list draw hook, function", [&] { drawn.SetHook(drawHookFn, &hookData); }, redrawRow,
         {"function", "1", "1", "listview", "hook data"}, false},
        {"list draw hook, member of callable",
         [&] { drawn.SetHook(&receiver, static_cast<lv_hookmember>(&Receiver::drawHook), &hookData); }, redrawRow,
         {"receiver", "1", "1", "listview", "hook data"}, false},
        {"list draw hook, member of the own class", [&] { drawn.SetHook(&receiver, &Receiver::drawHook, &hookData); },
         redrawRow, {"receiver", "1", "1", "listview", "hook data"}, false},
        {"list draw hook, member of callable taking a callable first",
         [&] { drawn.SetHook(&receiver, static_cast<lv_hookpairmember>(&Receiver::drawCell), &hookData); },
         redrawRow, {"receiver", "record", "1", "1", "listview", "hook data"}, false},
        {"list draw hook, member of the own class taking a callable first",
         [&] { drawn.SetHook(&receiver, &Receiver::drawCell, &hookData); }, redrawRow,
         {"receiver", "record", "1", "1", "listview", "hook data"}, false},

        {"pop-up key hook, function", [&] { menu.KeyHook(popupKeyFn, 7); }, chooseByKey, {"function", "popup", "7"},
         false},
        {"pop-up key hook, member of callable",
         [&] {
             // The pop-up passes the receiving object itself, through its callable part, as the
             // first argument, so names shows it as "receiver as callable".
             menu.KeyHook(&receiver, static_cast<int (callable::*)(callable *, popup *, intptr_t)>(&Receiver::popupKey),
                          7);
         },
         chooseByKey, {"receiver", "receiver as callable", "popup", "7"}, false},
        {"pop-up key hook, member of the own class", [&] { menu.KeyHook(&receiver, &Receiver::popupKey, 7); },
         chooseByKey, {"receiver", "receiver as callable", "popup", "7"}, false},
        {"pop-up key hook with int data, function", [&] { menu.KeyHook(popupKeyIntFn, -8); }, chooseByKey,
         {"function", "popup", "-8"}, false},
        {"pop-up key hook with int data, member of callable",
         [&] {
             // -8 is passed as int data and checked as -8 on arrival, for function and member
             // alike.
             menu.KeyHook(&receiver, static_cast<int (callable::*)(callable *, popup *, int)>(&Receiver::popupKeyInt),
                          -8);
         },
         chooseByKey, {"receiver", "receiver as callable", "popup", "-8"}, false},
        {"pop-up key hook with int data, member of the own class",
         [&] { menu.KeyHook(&receiver, &Receiver::popupKeyInt, -8); }, chooseByKey,
         {"receiver", "receiver as callable", "popup", "-8"}, false},

        {"key hook, function", [&] { keys->SendHookTo(XK_k, 0, keyedFn, 3); }, pressK,
         {"function", "event", k_, "k", "3"}, false},
        {"key hook, member of callable",
         [&] { keys->SendHookTo(XK_k, 0, &receiver, static_cast<kt_keymethod>(&Receiver::keyed), 3); }, pressK,
         {"receiver", "event", k_, "k", "3"}, false},
        {"key hook by name, member of the own class", [&] { keys->SendHookTo("k", 0, &receiver, &Receiver::keyed, 3); },
         pressK, {"receiver", "event", k_, "k", "3"}, false},
        {"key hook, member of the own class", [&] { keys->SendHookTo(XK_k, 0, &receiver, &Receiver::keyed, 3); },
         pressK, {"receiver", "event", k_, "k", "3"}, false},
        {"key select hook, function", [&] { keys->SendHookSelectTo(XK_k, 0, &member, keySelectFn, 4); }, pressK,
         {"function", "event", k_, "k", "4"}, false},
        {"key select hook, member of callable",
         [&] {
             // The select form takes the gadget that the key selects, member here, besides the
             // receiver and its method.
             keys->SendHookSelectTo(XK_k, 0, &member, &receiver, static_cast<kt_keyselectmethod>(&Receiver::keySelect),
                                    4);
         },
         pressK, {"receiver", "event", k_, "k", "4"}, false},
        {"key select hook, member of the own class",
         [&] { keys->SendHookSelectTo(XK_k, 0, &member, &receiver, &Receiver::keySelect, 4); }, pressK,
         {"receiver", "event", k_, "k", "4"}, false},
        {"key select hook by name and reference, member of the own class",
         [&] { keys->SendHookSelectTo("k", 0, member, &receiver, &Receiver::keySelect, 4); }, pressK,
         {"receiver", "event", k_, "k", "4"}, false},
        {"key hook with an int argument, function", [&] { keys->SendHookTo(XK_k, 0, keyedIntFn, -5); }, pressK,
         {"function", "event", k_, "k", "-5"}, false},
        {"key hook by name with an int argument, member of callable",
         [&] { keys->SendHookTo("k", 0, &receiver, static_cast<kt_keymethod_int>(&Receiver::keyedInt), -5); },
         pressK, {"receiver", "event", k_, "k", "-5"}, false},
        {"key hook with an int argument, member of the own class",
         [&] { keys->SendHookTo(XK_k, 0, &receiver, &Receiver::keyedInt, -5); }, pressK,
         {"receiver", "event", k_, "k", "-5"}, false},
        {"key select hook by name and reference with an int argument, function",
         [&] { keys->SendHookSelectTo("k", 0, member, keySelectIntFn, -6); }, pressK,
         {"function", "event", k_, "k", "-6"}, false},
        {"key select hook with an int argument, member of callable",
         [&] {
             keys->SendHookSelectTo(XK_k, 0, &member, &receiver,
                                    static_cast<kt_keyselectmethod_int>(&Receiver::keySelectInt), -6);
         },
         pressK, {"receiver", "event", k_, "k", "-6"}, false},
        {"key select hook with an int argument, member of the own class",
         [&] { keys->SendHookSelectTo(XK_k, 0, member, &receiver, &Receiver::keySelectInt, -6); }, pressK,
         {"receiver", "event", k_, "k", "-6"}, false},

        {"callback record, function", [&] { record.set(anythingFn); }, callRecord, {"function", "a", "b", "c", "d"},
         false},
        {"callback record, member of callable",
         [&] { record.set(&receiver, static_cast<kt_cbmethod>(&Receiver::anything)); }, callRecord,
         {"receiver", "a", "b", "c", "d"}, false},
        {"callback record, member of the own class", [&] { record.set(&receiver, &Receiver::anything); }, callRecord,
         {"receiver", "a", "b", "c", "d"}, false},
        {"callback record, obsolete data form", [&] { record.set(&data, anythingFn); }, callRecord,
         {"function", "data", "a", "b", "c"}, true},
    };
#pragma GCC diagnostic pop

    // Stderr is captured around both set and fire, since an obsolete form may warn either when set
    // or when first called.
    for (const Row &row : table) {
        SCOPED_TRACE(row.form);
        kt_test::StderrCapture capture;
        row.set();
        // Cleared after set, because markedRow and the setters may themselves cause calls, and
        // only what fire causes is compared.
        calls.clear();
        row.fire();
        std::string warnings = capture.text();
        // Exactly one call is expected, with these arguments in this order.
        EXPECT_EQ(calls, std::vector<Call>{row.expected});
        if (!row.obsolete) {
            EXPECT_EQ(warnings, "") << "a current form prints no warning";
        }
    }
    // The watches are removed before the pipe closes, so the loop is never left watching closed
    // descriptors. The urgent sockets close with UrgentPair.
    gadget::RemoveFD(readEnd);
    gadget::RemoveFD(writeEnd);
    gadget::RemoveFD(urgent.receiver);
    close(readEnd);
    close(writeEnd);
}
