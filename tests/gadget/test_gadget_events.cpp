/* The dispatcher and the loop with real input through XTest: what the
 * application sees (identifiers, callbacks, 0 and -1), presses, releases and
 * crossings, owner chains, double clicks, redirection, the restriction,
 * compression, ticks and the in-process select event. */
#include "gadget_fixture.h"

#include "gadget/dispatch_p.h"
#include "gadget/select_event_internal.h"
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>
#include <ketrel/win_list.h>

#include <X11/keysym.h>

#include <chrono>
#include <memory>

namespace {

using Calls = std::vector<std::string>;

// A gadget that accepts button 1 and records what happens to it.
class Clicker : public Probe {
public:
    explicit Clicker(const char *name, int id) : Probe(name)
    {
        Mode(GM_BUTTON1);
        ID(id);
        Callback(&Clicker::clicked);
    }
    static void clicked(gadget *g, int) { static_cast<Clicker *>(g)->callbacks++; }
    int GSelected(XEvent *ev, int type, int in) override
    {
        calls.push_back("selected " + std::to_string(type) + (in ? " in" : " out"));
        return gadget::GSelected(ev, type, in);
    }
    int callbacks = 0;
};

// Events reach the gadgets through the loop here.
using kt_test::serve;

class Dispatch : public GadgetTest {
protected:
    // The pointer over the middle of g.
    void pointAt(gadget *g) { kt_test::pointAtMiddle(g); }
};

}  // namespace

TEST_F(Dispatch, AClickInsideSelectsAndRunsTheCallback)
{
    std::unique_ptr<Clicker> ok(place(new Clicker("ok", 7)));
    serve();
    pointAt(ok.get());
    serve();
    ok->take();
    kt_test::click(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{7});
    EXPECT_EQ(ok->callbacks, 1);
    EXPECT_EQ(ok->take(), (Calls{"press 1", "release 1", "selected 1 in"}));
    EXPECT_EQ(ok->gg_active() & GA_PRESSED, 0u);
}

TEST_F(Dispatch, ReleasingOutsideDoesNotSelect)
{
    std::unique_ptr<Clicker> ok(place(new Clicker("ok", 7), 10, 20, 60, 30));
    std::unique_ptr<Clicker> other(place(new Clicker("other", 8), 150, 20, 60, 30));
    serve();
    pointAt(ok.get());
    serve();
    ok->take();
    other->take();
    kt_test::pressButton(d, 1);
    serve();
    pointAt(other.get());
    serve();
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{});
    EXPECT_EQ(ok->callbacks, 0);
    EXPECT_EQ(ok->take(), (Calls{"press 1", "release 2", "release 1", "selected 1 out"}));
    EXPECT_EQ(other->take(), Calls{}) << "the release belongs to the pressed gadget";
}

// A click-to-focus window manager takes the press in a window without the
// keyboard under a grab of its own and then hands it on: the crossings of
// that grab come before the press, which the loop takes ahead of them.
TEST_F(Dispatch, AClickHandedOnThroughAnotherClientsGrabSelects)
{
    std::unique_ptr<Clicker> ok(place(new Clicker("ok", 7)));
    serve();
    pointAt(ok.get());
    serve();
    ok->take();
    Display *manager = kt_test::openDisplay();
    ASSERT_EQ(XGrabPointer(manager, DefaultRootWindow(manager), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XUngrabPointer(manager, CurrentTime);
    XSync(manager, False);
    kt_test::click(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{7});
    EXPECT_EQ(ok->callbacks, 1);
    XCloseDisplay(manager);
}

TEST_F(Dispatch, UnacceptedButtonsAreConsumedAndDoNotEndAPress)
{
    std::unique_ptr<Clicker> ok(place(new Clicker("ok", 7)));
    serve();
    pointAt(ok.get());
    serve();
    ok->take();
    kt_test::click(d, 2);           // not accepted
    EXPECT_EQ(serve(), std::vector<int>{});
    EXPECT_EQ(ok->take(), Calls{});

    kt_test::pressButton(d, 1);
    kt_test::click(d, 4);           // a wheel step during the press
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{7}) << "the real release still selects";
}

TEST_F(Dispatch, EventsNoGadgetTakesComeBackAsZero)
{
    std::unique_ptr<Clicker> ok(place(new Clicker("ok", 7)));
    serve();
    XEvent message = {};                // a message for the top-level window
    message.xclient.type = ClientMessage;
    message.xclient.window = window->window();
    message.xclient.message_type = XInternAtom(d, "KT_TEST", False);
    message.xclient.format = 32;
    XSendEvent(d, window->window(), False, 0, &message);
    XSync(d, False);
    XEvent ev;
    // A tick may come first, as -1.
    EXPECT_TRUE(kt_test::waitUntil([&] { return gadget::TickEvent(&ev) == 0; }));
    EXPECT_EQ(ev.type, ClientMessage);
    EXPECT_EQ(ev.xany.window, window->window());
}

TEST_F(Dispatch, TheOutermostOwnerReceivesAndKnowsTheMember)
{
    class Owner : public Clicker {
    public:
        Owner() : Clicker("owner", 3) {}
        void GActionPress(int x, int y, int xr, int yr, unsigned s, int b, int type) override
        {
            seen = pathchild;
            Probe::GActionPress(x, y, xr, yr, s, b, type);
        }
        gadget *seen = nullptr;
    };
    Owner owner;
    std::unique_ptr<Clicker> member(place(new Clicker("member", 9)));
    member->SendEventTo(&owner);
    serve();
    pointAt(member.get());
    serve();
    owner.take();
    kt_test::click(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{3}) << "the owner's identifier";
    EXPECT_EQ(owner.seen, member.get());
    EXPECT_EQ(owner.callbacks, 1);
    EXPECT_EQ(member->callbacks, 0);
    EXPECT_EQ(owner.take(), (Calls{"press 1", "release 1", "selected 1 in"}));
    EXPECT_EQ(owner.gg_active(), 0u) << "the member's state was lent only for the call";
}

TEST_F(Dispatch, DoubleClicksNeedTheDelayThreePixelsAndTheSameWindow)
{
    std::unique_ptr<Clicker> ok(place(new Clicker("ok", 7)));
    std::unique_ptr<Clicker> other(place(new Clicker("other", 8), 120, 10));
    defaults.doubleclickdelay = 700;
    struct Case {
        Time gap;
        int dx;
        Clicker *second;        // the gadget of the second click
        int doubleClick;
    } cases[] = {{600, 3, ok.get(), 1},    {600, 4, ok.get(), 0}, {800, 0, ok.get(), 0},
                 {699, -3, ok.get(), 1},   {100, 0, other.get(), 0}};
    Time t = 100000;
    for (const Case &c : cases) {
        for (int second = 0; second < 2; second++) {
            Clicker *g = second ? c.second : ok.get();
            XEvent ev = {};
            ev.xbutton.type = ButtonPress;
            ev.xbutton.display = d;
            ev.xbutton.window = g->gg_win();
            ev.xbutton.button = 1;
            ev.xbutton.x = 10 + (second ? c.dx : 0);
            ev.xbutton.y = 10;
            ev.xbutton.time = t;
            EXPECT_EQ(gadget::HandleEvent(&ev), -1);
            ev.xbutton.type = ButtonRelease;
            int id = gadget::HandleEvent(&ev);
            if (second) {
                EXPECT_EQ(id, g->ID());
                EXPECT_EQ(gadget::DoubleClick(), c.doubleClick)
                    << c.gap << " ms, " << c.dx << " px, on " << g->Name();
                EXPECT_EQ(gadget::LastSelected(), g);
            }
            t += c.gap;
        }
        t += 5000;
    }
}

TEST_F(Dispatch, ARedirectedButtonGoesToTheNamedGadget)
{
    setResource("demo.main.button1redirect", "*target");
    std::unique_ptr<Clicker> pressed(place(new Clicker("pressed", 1), 10, 20));
    std::unique_ptr<Clicker> target(place(new Clicker("target", 2), 150, 20));
    serve();
    pointAt(pressed.get());
    serve();
    kt_test::click(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{2});
    EXPECT_EQ(pressed->callbacks, 0);
    EXPECT_EQ(target->callbacks, 1);
}

TEST_F(Dispatch, HelpModeSwallowsOnePress)
{
    std::unique_ptr<Clicker> ok(place(new Clicker("ok", 7)));
    serve();
    pointAt(ok.get());
    serve();
    helpmode = 1;
    kt_test::click(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{});
    EXPECT_EQ(helpmode, 0);
    kt_test::click(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{7});
}

TEST_F(Dispatch, TheRestrictionKeepsPointerInputOutButNotKeys)
{
    std::unique_ptr<Clicker> ok(place(new Clicker("ok", 7)));
    std::unique_ptr<Probe> allowed(place(new Probe("allowed"), 150, 20));
    serve();
    pointAt(ok.get());
    serve();
    allowed->IgnoreExcept(allowed->gg_win());
    kt_test::click(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{});
    EXPECT_EQ(ok->callbacks, 0);
    gadget::IgnoreNothing();
    kt_test::click(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{7});
}

TEST_F(Dispatch, HoverGadgetsSelectWhenThePointerLeaves)
{
    class Hover : public Clicker {
    public:
        Hover() : Clicker("hover", 5) { Mode(GM_HOVER); }
    };
    std::unique_ptr<Hover> h(place(new Hover));
    std::unique_ptr<Probe> away(place(new Probe("away"), 150, 20));
    serve();
    h->take();
    pointAt(h.get());
    serve();
    EXPECT_EQ(h->gg_active() & GA_HOVER, GA_HOVER);
    pointAt(away.get());
    EXPECT_EQ(serve(), std::vector<int>{}) << "a hover selection runs the callback only";
    EXPECT_EQ(h->callbacks, 1);
    EXPECT_EQ(h->gg_active() & GA_HOVER, 0u);
    EXPECT_EQ(h->take(), (Calls{"press 2", "release 2", "selected 2 in"}));
}

namespace {

// An exposure of a 5-pixel square of g's window with `count` more to follow,
// sent as another client would.
void sendExpose(Display *d, gadget *g, int count)
{
    XEvent ev = {};
    ev.xexpose.type = Expose;
    ev.xexpose.window = g->gg_win();
    ev.xexpose.width = ev.xexpose.height = 5;
    ev.xexpose.count = count;
    XSendEvent(d, g->gg_win(), False, ExposureMask, &ev);
}

}  // namespace

TEST_F(Dispatch, ExposeCompressionDrawsOnceForASeries)
{
    std::unique_ptr<Probe> plain(place(new Probe("plain"), 10, 20));
    std::unique_ptr<Probe> compressed(place(new Probe("compressed"), 150, 20));
    compressed->Mode(GM_COMPRESSEXPOSE);
    serve();
    plain->take();
    compressed->take();
    for (Probe *g : {plain.get(), compressed.get()})
        for (int count = 2; count >= 0; count--)
            sendExpose(d, g, count);
    XSync(d, False);
    serve();
    EXPECT_EQ(plain->take().size(), 3u);
    EXPECT_EQ(compressed->take(), Calls{"expose event"});
}

// The series of two windows interleaved, and a second series of the
// compressing window queued behind the first: every exposure of its window
// that waits when one is handled goes with it, however many other events
// lie between, and one handled with none waiting draws alone.
TEST_F(Dispatch, ExposeCompressionTakesTheWindowsWaitingExposuresPastOthers)
{
    std::unique_ptr<Probe> plain(place(new Probe("plain"), 10, 20));
    std::unique_ptr<Probe> compressed(place(new Probe("compressed"), 150, 20));
    compressed->Mode(GM_COMPRESSEXPOSE);
    serve();
    plain->take();
    compressed->take();
    const struct {
        const char *what;
        std::vector<std::pair<Probe *, int>> sent;
        size_t plainDraws, compressedDraws;
    } cases[] = {
        {"interleaved", {{compressed.get(), 2}, {plain.get(), 1}, {compressed.get(), 1}, {plain.get(), 0},
                         {compressed.get(), 0}}, 2, 1},
        {"two series", {{compressed.get(), 1}, {compressed.get(), 0}, {plain.get(), 0}, {compressed.get(), 0}}, 1, 1},
        {"one alone", {{plain.get(), 0}, {compressed.get(), 0}}, 1, 1},
    };
    for (const auto &c : cases) {
        for (const auto &[g, count] : c.sent)
            sendExpose(d, g, count);
        XSync(d, False);
        serve();
        EXPECT_EQ(plain->take().size(), c.plainDraws) << c.what;
        EXPECT_EQ(compressed->take(), Calls(c.compressedDraws, "expose event")) << c.what;
    }
    // Exposures that come after one was handled alone are drawn again.
    sendExpose(d, compressed.get(), 0);
    XSync(d, False);
    serve();
    sendExpose(d, compressed.get(), 0);
    XSync(d, False);
    serve();
    EXPECT_EQ(compressed->take(), Calls(2, "expose event"));
}

TEST_F(Dispatch, TicksReachGadgetsByTheirModes)
{
    class Ticking : public Probe {
    public:
        explicit Ticking(const char *name, unsigned mode, int id) : Probe(name)
        {
            Mode(mode);
            ID(id);
        }
        int GActivate(XEvent *ev, int type) override
        {
            if (type != GT_TICK)
                return gadget::GActivate(ev, type);
            ticks++;
            return GR_ACCEPTED;
        }
        int GSelected(XEvent *, int type, int) override { return type == GT_TICK && selectOnTick ? GR_SELECTED : 0; }
        int ticks = 0;
        bool selectOnTick = false;
    };
    std::unique_ptr<Ticking> always(place(new Ticking("always", GM_TICKALWAYS, 1)));
    std::unique_ptr<Ticking> focused(place(new Ticking("focused", GM_TICKFOCUSED | GM_FOCUS, 2), 80));
    std::unique_ptr<Ticking> pressed(place(new Ticking("pressed", GM_TICKPRESSED | GM_BUTTON1, 3), 150));
    std::unique_ptr<Ticking> idle(place(new Ticking("idle", GM_TICKFOCUSED, 4), 220));
    always->selectOnTick = pressed->selectOnTick = true;

    EXPECT_EQ(gadget::HandleEvent(nullptr), 0) << "only the pressed gadget reports a tick selection";
    focused->ActivateKey();
    kt_internal::tickactive = pressed.get();
    pressed->active |= GA_PRESSED;
    EXPECT_EQ(gadget::HandleEvent(nullptr), 3);
    EXPECT_EQ(always->ticks, 2);
    EXPECT_EQ(focused->ticks, 1);
    EXPECT_EQ(pressed->ticks, 1);
    EXPECT_EQ(idle->ticks, 0) << "ticks while focused only when focused";
    kt_internal::tickactive = nullptr;
    focused->DeactivateKey();
}

// Freeing a gadget forgets it everywhere, but its window may go while the
// object stays: a callback that frees its own gadget is still followed by
// the dispatch naming it the selected one, and the application may hand
// it to its window as the one to focus.  Deleting it later forgets it
// again, whatever was told of it meanwhile.
TEST_F(Dispatch, AGadgetNamedAgainAfterItsFreeIsForgottenWhenDeleted)
{
    struct Case {
        const char *what;
        bool clickFreesIt;      // else freed first and handed to the window
    };
    for (const Case &c : {Case{"freed by its own callback, then selected", true},
                          Case{"freed, then remembered as the window's focus", false}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Clicker> ok(place(new Clicker("ok", 7)));
        ok->Callback(+[](gadget *g, int) { g->Free(); });
        serve();
        if (c.clickFreesIt) {
            pointAt(ok.get());
            serve();
            kt_test::click(d, 1);
            ASSERT_EQ(serve(), std::vector<int>{7});
            ASSERT_EQ(ok->gg_win(), 0u);
            ASSERT_EQ(kt_internal::lastgg, ok.get());
        } else {
            ok->Free();
            window->Keyactive(ok.get());
        }
        ok.reset();
        EXPECT_EQ(kt_internal::lastgg, nullptr);
        EXPECT_EQ(window->Keyactive(nullptr), nullptr);
    }
}

TEST_F(Dispatch, TheInProcessSelectEventIsDroppedWhenItsGadgetIsGone)
{
    std::unique_ptr<Clicker> live(place(new Clicker("live", 11)));
    Clicker *doomed = place(new Clicker("doomed", 12), 150);
    XEvent forLive, forDoomed;
    kt_internal::setSelectEventGadget(&forLive, live.get());
    kt_internal::setSelectEventGadget(&forDoomed, doomed);
    delete doomed;
    resetObjectCheck();     // as another callback would, hiding the deletion from objectExists
    EXPECT_EQ(gadget::HandleEvent(&forDoomed), 0);
    EXPECT_EQ(gadget::HandleEvent(&forLive), 11);
    EXPECT_EQ(live->callbacks, 1);

    XPutBackEvent(d, &forLive);     // through the queue, as the key bindings send it
    EXPECT_EQ(serve(), std::vector<int>{11});
}

TEST_F(Dispatch, ACallbackThatDeletesItsGadgetIsSafe)
{
    class SelfDeleting : public Clicker {
    public:
        SelfDeleting() : Clicker("gone", 21) { Callback(&SelfDeleting::vanish); }
        static void vanish(gadget *g, int) { delete g; }
    };
    place(new SelfDeleting);
    serve();
    pointAt(FindGG(nohash_PrevGG(nullptr)->win, 0)->gg);
    serve();
    kt_test::click(d, 1);
    EXPECT_EQ(serve(), std::vector<int>{21});
    EXPECT_EQ(gadget::LastSelected(), nullptr);
}

TEST_F(Dispatch, CopiesThatExposeNothingDoNotRedrawAgain)
{
    // A gadget that draws by copying from a pixmap: each copy answers with a
    // NoExpose, which must not ask for another drawing.
    class Copier : public Probe {
    public:
        Copier() : Probe("copier") {}
        void GExpose(XEvent *ev) override
        {
            Probe::GExpose(ev);
            if (!picture)
                picture = XCreatePixmap(display(), gg_win(), 10, 10, 24);
            XCopyArea(display(), picture, gg_win(), gg_gc(), 0, 0, 10, 10, 0, 0);
        }
        ~Copier() override
        {
            if (picture)
                XFreePixmap(display(), picture);
        }
        Pixmap picture = 0;
    };
    std::unique_ptr<Copier> g(place(new Copier));
    serve();
    g->take();
    XClearArea(d, g->gg_win(), 0, 0, 0, 0, True);
    XSync(d, False);
    serve();
    EXPECT_EQ(g->take(), Calls{"expose event"});
}

// A handler may delete its own gadget and report nothing: the dispatch
// must not touch the gadget afterwards.
TEST_F(Dispatch, AGadgetDeletedByItsOwnHandlerIsNotTouchedAfterwards)
{
    class Quitter : public Clicker {
    public:
        Quitter(bool onPress, bool &gone) : Clicker("quitter", 7), onPress(onPress), gone(gone) {}
        int GActivate(XEvent *ev, int type) override
        {
            if (type == GT_MOUSE && onPress)
                return quit();
            return Clicker::GActivate(ev, type);
        }
        int GSelected(XEvent *ev, int type, int in) override
        {
            if (type == GT_MOUSE && !onPress)
                return quit();
            return Clicker::GSelected(ev, type, in);
        }

    private:
        int quit()
        {
            gone = true;
            delete this;
            return 0;
        }
        bool onPress;
        bool &gone;
    };
    for (bool onPress : {true, false}) {
        SCOPED_TRACE(onPress ? "deleted by the press" : "deleted by the release");
        bool gone = false;
        Quitter *quitter = place(new Quitter(onPress, gone));
        kt_test::drain();
        pointAt(quitter);
        kt_test::drain();
        kt_test::click(d, 1);
        ASSERT_TRUE(kt_test::serveUntil([&] { return gone; }));
        kt_test::drain();
    }
}
