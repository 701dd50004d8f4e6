/* The gadget object: what Create makes on the server, what Free takes back,
 * weight, fonts with their fallbacks, callbacks and identifiers. */
#include "gadget_fixture.h"

#include "core/bounds_internal.h"
#include "gadget/gadget_p.h"
#include "gadget/holder_internal.h"
#include <ketrel/ketrel_config.h>
#include <ketrel/resource.h>

#include <sys/stat.h>
#include <unistd.h>
#include <ketrel/win_list.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

// Applications pass the protocol's numbers: the names must keep them.
static_assert(GM_BUTTON1 == 0x01 && GM_BUTTON2 == 0x02 && GM_BUTTON3 == 0x04 && GM_BUTTON4 == 0x08 &&
                  GM_BUTTON5 == 0x10 && GM_MOTION == 0x20 && GM_HOVER == 0x40 && GM_FOCUS == 0x80 &&
                  GM_ALLMOTION == 0x100 && GM_LASTMOTION == 0x200 && GM_SELECTION == 0x1000000 &&
                  GM_OTHEREVENTS == 0x2000000 && GM_OWNERGRAB == 0x4000000 && GM_TICKFOCUSED == 0x8000000 &&
                  GM_TICKALWAYS == 0x10000000 && GM_TICKPRESSED == 0x20000000 &&
                  GM_COMPRESSEXPOSE == 0x40000000 && GM_LOCKENDSHOVER == 0x80000000,
              "mode bits");
// GT_KEY and GT_FOCUS share the value 4, and GT_CANCEL is 7, which is GT_MOUSE, GT_CROSSING and
// GT_KEY taken together (1 | 2 | 4).
static_assert(GT_MOUSE == 1 && GT_CROSSING == 2 && GT_KEY == 4 && GT_FOCUS == 4 && GT_TICK == 8 && GT_OTHER == 16 &&
                  GT_CANCEL == 7,
              "handler type codes");
// GR_ACCEPTED and GR_SELECTED are the same bit, 2, so a handler result cannot tell them apart.
static_assert(GR_NOTIFY == 1 && GR_ACCEPTED == 2 && GR_SELECTED == 2, "handler result bits");
// Consumed and idle share -1, and not-taken and handled share 0. The serving loop in
// serveUntilMessageTwo therefore treats any negative result as "nothing handed on now" and stops
// reading.
static_assert(HE_CONSUMED == -1 && HE_NOTTAKEN == 0 && HE_HANDLED == 0 && HE_IDLE == -1,
              "results of the dispatcher and the loop");
// These numbers index defaults.font. The font tests use 1 and 3 as the configured gadget and fixed
// fonts, and treat 0 as the default font.
static_assert(FONT_DEFAULT == 0 && FONT_GADGET == 1 && FONT_GROUP == 2 && FONT_FIXED == 3 && FONT_SMALL == 4 &&
                  FONT_BIG == 5 && FONT_MENU == 6 && FONT_HELP == 7,
              "configuration font numbers");
// MC_NONE is the same -1 that APlainGadgetKeepsNoRecordOfWhatItWasNeverGiven passes to MCursor as
// a value every gadget already has.
static_assert(MC_NONE == -1, "no cursor of its own");
// The gaps at 0x10 and above 0x20 are not used here. Free must clear every one of these bits, so a
// re-created gadget does not start pressed or hovered.
static_assert(GA_PRESSED == 0x01 && GA_HOVER == 0x02 && GA_FOCUS == 0x04 && GA_TICK == 0x08 && GA_DOUBLECLICK == 0x20,
              "activity bits");

namespace {

// The mask every created gadget window selects whatever its mode. The mode-dependent bits, the
// SetEvents bits and any input-context filter bits are added to it in the expectations below.
long baseMask()
{
    return KeyPressMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
           ExposureMask | StructureNotifyMask;
}

}  // namespace

// place comes from the fixture. The window's geometry, parent, background and class hint are all
// read back from the server rather than from the object.
TEST_F(GadgetTest, CreateMakesAMappedChildWindowWithClassHintAndGC)
{
    std::unique_ptr<Probe> g(place(new Probe("ok"), 10, 20, 60, 30));
    ASSERT_NE(g->gg_win(), 0u);
    EXPECT_NE(g->gg_gc(), nullptr);

    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, g->gg_win(), &a));
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
    EXPECT_EQ(a.width, 60);
    EXPECT_EQ(a.height, 30);
    EXPECT_EQ(a.border_width, 0);
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(a.backing_store, WhenMapped);
    EXPECT_EQ(GetParentWindow(d, g->gg_win()), window->window());

    XClassHint hint;
    ASSERT_TRUE(XGetClassHint(d, g->gg_win(), &hint));
    EXPECT_STREQ(hint.res_name, "ok");
    // The class is the dotted path of program, parent and gadget, and it ends with the name, which
    // is given alone as res_name.
    EXPECT_STREQ(hint.res_class, "demo.main.ok");
    XFree(hint.res_name);
    XFree(hint.res_class);

    // FindGG maps the server window back to the gadget object that owns it.
    EXPECT_EQ(FindGG(g->gg_win(), 0)->gg, g.get());
    EXPECT_EQ(g->whitepixel, WhitePixel(d, DefaultScreen(d)));
    EXPECT_EQ(g->blackpixel, BlackPixel(d, DefaultScreen(d)));
    // No Background was given, so the pixel read from the server window is the screen's white.
    EXPECT_EQ(kt_test::pixel(d, g->gg_win(), 5, 5), g->whitepixel) << "white background by default";
}

// ~0 is the background "none given": before Create it reads back as such,
// and a window made with it, or with it given again after a colour, takes
// the screen's white.
TEST_F(GadgetTest, TheBackgroundNoneGivenIsTheScreensWhite)
{
    // Each case gives its colours in order to a fresh gadget. The value read before Create shows
    // what is stored, and the value after shows what the window was made with.
    const unsigned long white = WhitePixel(d, DefaultScreen(d));
    const struct {
        const char *how;
        std::vector<unsigned long> given;   // in order, before Create
        unsigned long before, after;        // Background() before and after Create
    } cases[] = {
        {"never given", {}, ~0UL, white},
        {"a colour", {0x405060}, 0x405060, 0x405060},
        {"a colour, then none", {0x405060, ~0UL}, ~0UL, white},
        {"black", {0}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        std::unique_ptr<Probe> g(new Probe("shade"));
        for (unsigned long pixel : c.given)
            g->Background(pixel);
        // Before Create, ~0 reads back unchanged; it becomes the screen's white only when a window
        // is made.
        EXPECT_EQ(g->Background(), c.before);
        place(g.get());
        EXPECT_EQ(g->Background(), c.after);
        EXPECT_EQ(kt_test::pixel(d, g->gg_win(), 5, 5), c.after);
    }
}

// Every gadget carries its private part; what few gadgets are given goes to
// a record made with the first of it.  Giving the values every gadget has
// anyway makes none.
TEST_F(GadgetTest, APlainGadgetKeepsNoRecordOfWhatItWasNeverGiven)
{
    // An ID of 0, a cursor of -1, no forwarding target and no message handler are the values every
    // gadget has, so setting them must not allocate the private record.
    std::unique_ptr<Probe> plain(new Probe("plain"));
    plain->ID(0);
    plain->MCursor(-1);
    plain->SendEventTo(nullptr);
    plain->MessageHandler(nullptr);
    place(plain.get());
    EXPECT_EQ(pgadget::of(plain.get())->more, nullptr);

    std::unique_ptr<Probe> given(new Probe("given"));
    given->ID(7);
    // A nonzero ID is something few gadgets have, so it makes the record, which is then allocated.
    EXPECT_NE(pgadget::of(given.get())->more, nullptr);
    EXPECT_EQ(given->ID(), 7);
    given->ID(0);
    EXPECT_EQ(given->ID(), 0);
}

TEST_F(GadgetTest, CreateSendsEachAttributeWithTheRequestThatMakesItsObject)
{
    // The first gadget has already loaded the font. Without it, the font load would add a request
    // to the count taken around the second Create.
    std::unique_ptr<Probe> first(place(new Probe("first")));     // loads the font
    XSync(d, False);
    std::unique_ptr<Probe> g(new Probe("second"));
    g->Mode(0x20);
    g->ParentClass(window);
    g->Dimensions(window->window(), 10, 20, 60, 30);
    // XNextRequest is the serial of the next request to be sent, so its difference across Create
    // is the number of requests Create sent. Four requests means window, hint, GC and map, with
    // nothing set afterwards.
    unsigned long before = XNextRequest(d);
    ASSERT_EQ(g->Create(), 1);
    // The window with its colours, event mask and backing store, its class
    // hint, its GC with the font, the map: nothing set twice, no raise.
    EXPECT_EQ(XNextRequest(d) - before, 4u);

    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, g->gg_win(), &a));
    // Mode 0x20 is GM_MOTION, which adds ButtonMotionMask to the base mask.
    EXPECT_EQ(a.your_event_mask, baseMask() | ButtonMotionMask);
    EXPECT_EQ(a.backing_store, WhenMapped);
    EXPECT_EQ(a.map_state, IsViewable);
    XGCValues values;
    ASSERT_TRUE(XGetGCValues(d, g->gg_gc(), GCFont, &values));
    EXPECT_EQ(values.font, g->gg_font()->fid);
    // A newly created X window is stacked above its siblings, so it should be last in the parent's
    // child list without any raise request.
    EXPECT_EQ(kt_test::children(d, window->window()).back(), g->gg_win()) << "above its older sibling";

    before = XNextRequest(d);
    // 0x80 is GM_FOCUS, which adds no event bits. The mask would be unchanged, so no
    // change-attributes request may be sent.
    g->Mode(0x20 | 0x80);
    EXPECT_EQ(XNextRequest(d), before) << "a mode with the same events selects nothing again";
}

TEST_F(GadgetTest, MoveAndResizeSendOnlyWhatTheWindowDoesNotHave)
{
    std::unique_ptr<Probe> g(place(new Probe("moved"), 10, 20, 60, 30));
    // The cases run in order on the same gadget, so each starts where the one before left off.
    // MoveD(0, 0) and ResizeD(0, 0) move or grow by nothing from 15,20 and 70x30. Resize(0, 30)
    // sends a width of 1, the least an X window can have, and the following Resize(1, 30) matches
    // that stored server width and sends nothing.
    struct Case {
        const char *name;
        std::function<void()> change;
        unsigned long requests;
        int x, y, w, h;     // on the server afterwards
    } cases[] = {
        {"the same place", [&] { g->Move(10, 20); }, 0, 10, 20, 60, 30},
        {"the same size", [&] { g->Resize(60, 30); }, 0, 10, 20, 60, 30},
        {"a new place", [&] { g->Move(15, 20); }, 1, 15, 20, 60, 30},
        {"that place again", [&] { g->MoveD(0, 0); }, 0, 15, 20, 60, 30},
        {"a new size", [&] { g->Resize(70, 30); }, 1, 15, 20, 70, 30},
        {"that size again", [&] { g->ResizeD(0, 0); }, 0, 15, 20, 70, 30},
        {"a size of 0, made 1 on the server", [&] { g->Resize(0, 30); }, 1, 15, 20, 1, 30},
        {"a size of 1 after it", [&] { g->Resize(1, 30); }, 0, 15, 20, 1, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unsigned long before = XNextRequest(d);
        // Each change is counted in requests and then checked against the geometry the server
        // reports.
        c.change();
        EXPECT_EQ(XNextRequest(d) - before, c.requests);
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(d, g->gg_win(), &a));
        EXPECT_EQ(a.x, c.x);
        EXPECT_EQ(a.y, c.y);
        EXPECT_EQ(a.width, c.w);
        EXPECT_EQ(a.height, c.h);
    }
    // After Free and a new Create at 10,20, Move(15, 20) must send a request even though the old
    // window had ended at 15. The remembered server geometry belongs to the window and goes with
    // it.
    g->Free();
    g->Dimensions(window->window(), 10, 20, 60, 30);
    ASSERT_EQ(g->Create(), 1);
    g->Move(15, 20);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, g->gg_win(), &a));
    EXPECT_EQ(a.x, 15) << "a new window starts from its own geometry";
}

TEST_F(GadgetTest, TheEventMaskFollowsTheModeBits)
{
    // events is given with SetEvents before Mode, and added is what the mode should put on the
    // base mask. GM_FOCUS | GM_HOVER expects nothing added. The long case expects only
    // ButtonMotionMask from GM_MOTION together with the PointerMotionMask from events.
    struct Case {
        unsigned mode;
        unsigned events;
        long added;
    } cases[] = {
        {0, 0, 0},
        {GM_MOTION, 0, ButtonMotionMask},
        {GM_OWNERGRAB, 0, OwnerGrabButtonMask},
        {GM_COMPRESSEXPOSE | GM_LASTMOTION | GM_ALLMOTION | GM_MOTION | GM_BUTTON3 | GM_BUTTON1, PointerMotionMask,
         ButtonMotionMask | PointerMotionMask},
        {GM_FOCUS | GM_HOVER, 0, 0},
    };
    for (const Case &c : cases) {
        std::unique_ptr<Probe> g(new Probe);
        g->SetEvents(c.events);
        g->Mode(c.mode);
        place(g.get());
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(d, g->gg_win(), &a));
        // If the gadget has made an input context, its XNFilterEvents mask is also selected on the
        // window, so it is part of the expected mask. Without an input context it stays 0.
        long filter = 0;
        if (XIC ic = pgadget::of(g.get())->inputContextIfMade())
            XGetICValues(ic, XNFilterEvents, &filter, nullptr);
        EXPECT_EQ(a.your_event_mask, baseMask() | c.added | filter) << std::hex << c.mode;
        EXPECT_EQ(g->gg_mode(), c.mode);

        // On a created gadget, Mode replaces the mode bits and reselects at once. The SetEvents
        // bits of the case must survive the change, which is why c.events is still expected.
        g->Mode(GM_MOTION); // a created gadget changes its mask at once
        ASSERT_TRUE(XGetWindowAttributes(d, g->gg_win(), &a));
        EXPECT_EQ(a.your_event_mask, baseMask() | ButtonMotionMask | filter | long(c.events));
    }
}

TEST_F(GadgetTest, ResourcesReadByCreate)
{
    // Resource names are the gadget's dotted class path followed by the attribute name.
    setResource("demo.main.colours.winbackground", "#102030");
    setResource("demo.main.heavy.weight", "7");
    setResource("demo.main.nothing.weight", "0");
    setResource("demo.main.held.locked", "TRUE");
    setResource("demo.main.flat.backingstore", "false");
    setResource("demo.main.kept.backingstore", "tRUE");
    setResource("demo.main.swapped.button1", "3");
    setResource("demo.main.swapped.button2", "9");
    setResource("demo.main.swapped.button3", "0");
    // outsized numbers are bounded, never wrapped into small ones
    setResource("demo.main.huge.weight", "4294967303");
    // 4294967303 is 2^32 + 7 and 4294967298 is 2^32 + 2. Truncating them to 32 bits would give a
    // weight of 7 and button 2, which the expectations below rule out.
    setResource("demo.main.huge.button1", "4294967298");

    std::unique_ptr<Probe> colours(place(new Probe("colours")));
    EXPECT_EQ(kt_test::pixel(d, colours->gg_win(), 1, 1), 0x102030u);
    EXPECT_EQ(colours->Background(), 0x102030u);

    std::unique_ptr<Probe> heavy(place(new Probe("heavy")));
    // Weight(n) stores n / 10 and gg_weight shows ten times what is stored. The resource value 7
    // is stored as it is and shown as 70.
    EXPECT_EQ(heavy->gg_weight(), 70) << "the resource is stored without division";
    std::unique_ptr<Probe> nothing(place(new Probe("nothing")));
    // A weight resource of 0 is replaced by the least weight, stored 1 and shown 10.
    EXPECT_EQ(nothing->gg_weight(), 10) << "a weight of 0 never reaches the layout";

    std::unique_ptr<Probe> held(place(new Probe("held")));
    EXPECT_EQ(held->gg_locked(), 1);
    // The locked resource keeps the gadget locked, so the call below changes nothing.
    held->Unlock();
    EXPECT_EQ(held->gg_locked(), 1) << "the resource keeps it locked";

    XWindowAttributes a;
    std::unique_ptr<Probe> flat(place(new Probe("flat")));
    XGetWindowAttributes(d, flat->gg_win(), &a);
    EXPECT_EQ(a.backing_store, NotUseful);
    std::unique_ptr<Probe> kept(place(new Probe("kept")));
    XGetWindowAttributes(d, kept->gg_win(), &a);
    EXPECT_EQ(a.backing_store, WhenMapped);

    std::unique_ptr<Probe> swapped(place(new Probe("swapped")));
    // button1=3 maps button 1 to 3. button2=9 names no button and button3=0 is not taken, so both
    // keep their own numbers, as buttons 4 and 5 do.
    std::vector<int> map;
    for (unsigned b = 1; b <= 5; b++)
        map.push_back(static_cast<int>(pgadget::of(swapped.get())->mappedButton(b)));
    EXPECT_EQ(map, (std::vector<int>{3, 2, 3, 4, 5}));

    std::unique_ptr<Probe> huge(place(new Probe("huge")));
    // The huge weight is bounded at the external integer limit, shown times ten, instead of
    // wrapping.
    EXPECT_EQ(huge->gg_weight(), 10 * kt_internal::kExternalIntLimit);
    // Bounded, the button number matches no button, so button 1 keeps mapping to itself.
    EXPECT_EQ(pgadget::of(huge.get())->mappedButton(1), 1u) << "no button of that number";
}

// A user's entry for one of these names, such as "*backingstore", applies
// to every gadget, while the others are still found where entries end
// with them, and nowhere else.
TEST_F(GadgetTest, AnEntryForEveryGadgetLeavesTheOtherResourcesFoundByName)
{
    // The loose binding "*backingstore" applies to every gadget. The other entries name their
    // gadget's full path and apply only to it.
    setResource("*backingstore", "false");
    setResource("demo.main.heavy.weight", "7");
    setResource("demo.main.held.locked", "true");
    // Named apart from the gadgets of the test before, whose entries stay
    // in the process's database.
    setResource("demo.main.remapped.button5", "1");

    // weight is the shown value, so the default of 100 means stored 10. button5 is what button 5
    // maps to.
    struct Case {
        const char *name;
        int weight, locked;
        unsigned button5;
    } cases[] = {
        {"plain", 100, 0, 5},
        {"heavy", 70, 0, 5},
        {"held", 100, 1, 5},
        {"remapped", 100, 0, 1},
    };
    // Every case must see the wildcard's NotUseful backing store, while only the gadget named in
    // an entry gets that entry's value. Button 1 still maps to itself everywhere.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Probe> g(place(new Probe(c.name)));
        XWindowAttributes a;
        ASSERT_TRUE(XGetWindowAttributes(d, g->gg_win(), &a));
        EXPECT_EQ(a.backing_store, NotUseful);
        EXPECT_EQ(g->gg_weight(), c.weight);
        EXPECT_EQ(g->gg_locked(), c.locked);
        EXPECT_EQ(pgadget::of(g.get())->mappedButton(5), c.button5);
        EXPECT_EQ(pgadget::of(g.get())->mappedButton(1), 1u);
    }
}

TEST_F(GadgetTest, FreeGivesEverythingBackAndCreateMakesItAgain)
{
    std::unique_ptr<Probe> g(new Probe("cycle"));
    g->Mode(GM_MOTION);
    g->Background(0x405060);
    place(g.get());
    // GSetLimits sets limits_valid, so Free's reset of it can be seen.
    g->GSetLimits();
    Window first = g->gg_win();
    // The activity bits and the inside flag are set by hand so that Free can be seen to clear
    // them.
    g->active = GA_PRESSED | GA_HOVER | GA_FOCUS;
    g->inside = 1;
    // XClearArea with exposures true makes the server send an Expose, and the XSync that follows
    // leaves it read into Xlib's queue before Free.
    XClearArea(d, first, 0, 0, 0, 0, True);     // an Expose now queued for it
    XSync(d, False);

    g->Free();
    EXPECT_EQ(g->gg_win(), 0u);
    EXPECT_EQ(g->gg_gc(), nullptr);
    EXPECT_EQ(g->limits_valid, 0);
    EXPECT_EQ(FindGG(first, 0), nullptr);
    EXPECT_EQ(g->gg_active(), 0u) << "a re-created gadget must not start pressed";
    EXPECT_EQ(g->inside, 0);
    XEvent ev;
    // Searching for the freed window with every event mask finds nothing: Free removed what was
    // already queued for it.
    EXPECT_FALSE(XCheckWindowEvent(d, first, ~0L, &ev)) << "its queued events are gone";
    XWindowAttributes a;
    {
        // Keeps the error report from the attributes query of the destroyed window off the output;
        // the query must fail.
        kt_test::StderrCapture quiet;
        EXPECT_FALSE(XGetWindowAttributes(d, first, &a));
    }

    // Create after Free reuses the stored mode and background, so the new window gets the motion
    // mask and the colour.
    ASSERT_EQ(g->Create(), 1);
    EXPECT_NE(g->gg_win(), 0u);
    XGetWindowAttributes(d, g->gg_win(), &a);
    EXPECT_TRUE(a.your_event_mask & ButtonMotionMask) << "options survive";
    EXPECT_EQ(kt_test::pixel(d, g->gg_win(), 1, 1), 0x405060u);
}

namespace {

// Offered every other event; records the client messages by first word.
class MessageProbe : public Probe {
public:
    // GM_OTHEREVENTS makes events such as ClientMessage reach GActivate with the type GT_OTHER.
    explicit MessageProbe(const char *name) : Probe(name) { Mode(GM_OTHEREVENTS); }
    // Records each client message by its first data word, then lets the base gadget handle the
    // event as usual.
    int GActivate(XEvent *ev, int type) override
    {
        if (type == GT_OTHER && ev->type == ClientMessage)
            calls.push_back("message " + std::to_string(ev->xclient.data.l[0]));
        return gadget::GActivate(ev, type);
    }
    // Matches the whole recorded string, such as "message 2".
    bool got(const char *call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// The message goes to the window on another connection. With propagate false and an empty mask, X
// delivers it to the client that created the window, which is the gadget's own connection.
void sendMessage(Display *from, Window to, long word)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = to;
    ev.xclient.message_type = XInternAtom(from, "KT_TEST_MESSAGE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = word;
    XSendEvent(from, to, False, NoEventMask, &ev);
}

// Has `other` send the gadget made after the freed ones message 2, and
// serves events until it arrives.  Returns whether it did; `handedOn` gets
// the window of every event handed to the application meanwhile.
bool serveUntilMessageTwo(Display *own, Display *other, MessageProbe &fresh, std::vector<Window> &handedOn)
{
    // Syncs the own connection first, so the server already has the new window when the other
    // client sends to it.
    XSync(own, False);    // the new window exists before the other client names it
    sendMessage(other, fresh.gg_win(), 2);
    XSync(other, False);
    // Each poll reads events until UpdateEvent returns a negative value, recording the window of
    // every event handed to the application. The wait ends once the fresh gadget has recorded
    // message 2.
    return kt_test::waitUntil([&] {
        XEvent ev;
        while (gadget::UpdateEvent(&ev) >= 0)
            handedOn.push_back(ev.xany.window);
        return fresh.got("message 2");
    });
}

}  // namespace

// Events of a freed gadget's window, whether Xlib had read them already or
// they were still on their way from the server, reach neither the
// application nor the gadget made next in the same storage.
TEST_F(GadgetTest, NoEventOfAFreedWindowIsHandedOnLater)
{
    // A second connection, so the messages and exposures come from another client and arrive
    // through the server, as they would in use.
    Display *other = kt_test::openDisplay();
    ASSERT_NE(other, nullptr);
    // With read true, XSync on d brings the events into Xlib's queue before the gadget is
    // destroyed. With read false, they are still in transit when the window goes.
    for (bool read : {true, false}) {
        SCOPED_TRACE(read ? "read by Xlib when freed" : "on their way when freed");
        // The fresh gadget is built in the same storage as the old one, so it has the same
        // address. Any event routed by object address instead of window would reach it.
        alignas(MessageProbe) unsigned char storage[sizeof(MessageProbe)];
        MessageProbe *old = place(new (storage) MessageProbe("old"));
        const Window first = old->gg_win();
        XSync(d, False);
        // Another client's message and an exposure, both sent by the server
        // before the window goes.
        sendMessage(other, first, 1);
        // Both the message and the exposure are sent for the old window before its gadget is
        // destroyed.
        XClearArea(other, first, 0, 0, 0, 0, True);
        XSync(other, False);
        if (read)
            XSync(d, False);
        // Destroying the placement-built object is what frees its window, since the storage itself
        // is never deleted.
        old->~MessageProbe();

        MessageProbe *fresh = place(new (storage) MessageProbe("fresh"));
        std::vector<Window> handedOn;
        // Message 2 arriving at the fresh gadget shows that serving continued past the old
        // window's events.
        EXPECT_TRUE(serveUntilMessageTwo(d, other, *fresh, handedOn)) << "the later message reached the new gadget";
        EXPECT_EQ(std::count(handedOn.begin(), handedOn.end(), first), 0) << "handed to the application";
        EXPECT_FALSE(fresh->got("message 1")) << "the old window's message reached the new gadget";
        fresh->~MessageProbe();
    }
    XCloseDisplay(other);
}

// Gadgets freed in any order, not only the order their windows were made
// in: the messages still on their way to each of them are dropped all the
// same, and a window made afterwards gets its own.
TEST_F(GadgetTest, NoEventOfWindowsFreedOutOfOrderIsHandedOn)
{
    Display *other = kt_test::openDisplay();
    ASSERT_NE(other, nullptr);
    // Each order is the sequence of indexes in which the five gadgets are freed, so it covers
    // creation order, reverse order and two mixed orders.
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 3, 1, 4}, {1, 2, 0, 4, 3},
    };
    for (const auto &order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::vector<std::unique_ptr<MessageProbe>> probes;
        std::vector<Window> freed;
        for (std::size_t i = 0; i < order.size(); i++) {
            // Each gadget's window is kept in freed, so its events can be looked for after it is
            // gone.
            probes.emplace_back(place(new MessageProbe("old"), 10 + 5 * static_cast<int>(i)));
            freed.push_back(probes.back()->gg_win());
        }
        XSync(d, False);
        for (Window w : freed)
            sendMessage(other, w, 1);
        // The messages are sent and synced on the other connection only, so they are still in
        // transit for d when the gadgets are freed.
        XSync(other, False);    // sent by the server, not yet read here
        // Free, not destruction, so the probes and their call records can still be checked
        // afterwards.
        for (int i : order)
            probes[static_cast<std::size_t>(i)]->Free();

        std::unique_ptr<MessageProbe> fresh(place(new MessageProbe("fresh")));
        std::vector<Window> handedOn;
        EXPECT_TRUE(serveUntilMessageTwo(d, other, *fresh, handedOn)) << "the later message reached the new gadget";
        for (Window w : freed)
            EXPECT_EQ(std::count(handedOn.begin(), handedOn.end(), w), 0) << "handed to the application";
        // The call record of every freed probe must stay empty, even though each was sent message
        // 1 while its window existed.
        for (const auto &probe : probes)
            EXPECT_TRUE(probe->calls.empty()) << "a freed gadget was handed its message";
        EXPECT_FALSE(fresh->got("message 1")) << "an old window's message reached the new gadget";
    }
    XCloseDisplay(other);
}

TEST_F(GadgetTest, ASizeOfZeroOrNoParentCreatesNothing)
{
    struct Case {
        int w, h;
        bool parent;
        const char *warning;
    } cases[] = {
        {0, 20, true, "This gadget object will get a width of 0 - this will fail!"},
        {20, 0, true, "This gadget object will get a height of 0 - this will fail!"},
        {20, 20, false, nullptr},
    };
    // Create fails with a zero width or height, or with no parent window. It returns 0 and leaves
    // no window.
    for (const Case &c : cases) {
        Probe g("empty");
        g.ParentClass(window);
        g.Dimensions(c.parent ? window->window() : 0, 0, 0, c.w, c.h);
        kt_test::StderrCapture capture;
        EXPECT_EQ(g.Create(), 0);
        EXPECT_EQ(g.gg_win(), 0u);
        std::string report = capture.text();
        if (c.warning)
            EXPECT_EQ(report, std::string("Warning in class demo.main.empty:\n") + c.warning + "\n");
        else
            EXPECT_EQ(report, "");
    }
}

// No display is needed here, since Weight only stores. Worked cases: 5 is stored as 0 and raised
// to 1, shown 10. 2999 / 10 is 299, shown 2990. 5000 is capped at 300, shown 3000. 0 and -30
// become 1, shown 10.
TEST(GadgetWeight, IsStoredDividedByTenWithinOneTo300)
{
    struct Case {
        int given, shown;
    } cases[] = {{5, 10}, {10, 10}, {100, 100}, {2999, 2990}, {5000, 3000}, {0, 10}, {-30, 10}};
    for (const Case &c : cases) {
        gadget g;
        g.Weight(c.given);
        EXPECT_EQ(g.gg_weight(), c.shown) << c.given;
    }
}

TEST_F(GadgetTest, UnknownFontsFallBackToFixedWithOneWarningPerName)
{
    std::unique_ptr<Probe> a(place(new Probe("a")));
    std::unique_ptr<Probe> b(place(new Probe("b")));
    // The server's "fixed" font is loaded separately, so its metrics can be compared with the
    // fallback.
    XFontStruct *fixed = XLoadQueryFont(d, "fixed");
    {
        kt_test::StderrCapture capture;
        // An unknown name gives the fixed font, not null, and warns once under the asking gadget's
        // class path.
        XFontStruct *f = a->Font("-no-such-font-*");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->max_bounds.width, fixed->max_bounds.width);
        EXPECT_EQ(f->ascent, fixed->ascent);
        EXPECT_EQ(capture.text(), "Warning in class demo.main.a:\nCan't open font -no-such-font-*\n");
    }
    {
        kt_test::StderrCapture capture;
        // Another gadget asking for the same unknown name gets the same structure without a
        // warning, because the fallback was stored under that name.
        EXPECT_EQ(b->Font("-no-such-font-*"), a->gg_font());
        EXPECT_EQ(capture.text(), "") << "the fallback was remembered under the name";
    }
    XFreeFont(d, fixed);

    // Font(3) succeeds and gives the font found under the name configured as font 3.
    EXPECT_EQ(b->Font(3), 1);
    XFontStruct *configured = b->gg_font();
    EXPECT_EQ(configured, FindFont(defaults.font[3]));
    // CopyFont takes the other gadget's font as it is.
    a->CopyFont(b.get());
    EXPECT_EQ(a->gg_font(), configured);
}

TEST_F(GadgetTest, FontNumbersOutsideTheConfigurationFontsGiveTheDefaultFont)
{
    std::unique_ptr<Probe> reference(place(new Probe("reference")));
    reference->Font(0);
    XFontStruct *standard = reference->gg_font();
    // The default font must differ from configured fonts 1 and 3. Otherwise numbers truncated to a
    // byte (257 and 259) would not be told apart from the default.
    ASSERT_NE(standard, FindFont(defaults.font[1]));
    ASSERT_NE(standard, FindFont(defaults.font[3]));
    std::unique_ptr<Probe> g(place(new Probe("g")));
    std::unique_ptr<Probe> copy(place(new Probe("copy")));
    // 257 and 259 are 1 and 3 in a byte.
    for (int n : {-1, 8, 257, 259, 100000}) {
        g->Font(n);
        EXPECT_EQ(g->gg_font(), standard) << n;
        copy->CopyFont(g.get());
        EXPECT_EQ(copy->gg_font(), standard) << n;
    }
}

TEST(GadgetFont, NeedsADisplay)
{
    gadget g;
    kt_test::StderrCapture capture;
    // Without a program display a font cannot be loaded. Font returns null and reports the error
    // under the plain class name "gadget".
    EXPECT_EQ(g.Font("fixed"), nullptr);
    EXPECT_EQ(capture.text(), "Error in class gadget:\nIllegal font set for no display.\n");
}

TEST(GadgetFont, WithoutTheDefaultFontTheProgramEnds)
{
    // A server whose only fonts are the 13-pixel "fixed" and the cursor.
    kt_test::TempHome dir;
    // Builds a font directory holding just two fonts. fonts.dir starts with the count of entries,
    // and fonts.alias gives the name "fixed" to the 13-pixel font.
    std::string fonts = dir.path() + "/fonts";
    ASSERT_EQ(mkdir(fonts.c_str(), 0755), 0);
    for (const char *file : {"6x13-ISO8859-1.pcf.gz", "cursor.pcf.gz"})
        ASSERT_EQ(symlink(("/usr/share/fonts/X11/misc/" + std::string(file)).c_str(),
                          (fonts + "/" + file).c_str()),
                  0);
    FILE *f = fopen((fonts + "/fonts.dir").c_str(), "w");
    fputs("2\n6x13-ISO8859-1.pcf.gz -misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1\n"
          "cursor.pcf.gz cursor\n", f);
    fclose(f);
    f = fopen((fonts + "/fonts.alias").c_str(), "w");
    fputs("fixed -misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1\n", f);
    fclose(f);
    // A server whose fonts come from that directory, so a default font that is neither of the two
    // cannot be found.
    kt_test::XServer server("320x200x24", {}, fonts);
    ASSERT_FALSE(server.name().empty());

    // EXPECT_EXIT runs the block in a child process. Asking for font 0 on this server must end the
    // program with code 10 and print the message, which is matched against stderr.
    EXPECT_EXIT(
        {
            KTprogram program("demo", 0);
            program.Init(server.name().c_str());
            gadget g;
            g.Font(0);
            g.gg_font();
        },
        testing::ExitedWithCode(10), "Error:\nNo default X font found, terminating!\n");
}

namespace {

// The arguments of the latest callback call. The integer is stored as a pointer through intptr_t,
// so 0 compares as nullptr.
std::vector<void *> got;

void plain(gadget *g, int n)
{
    got = {g, reinterpret_cast<void *>(static_cast<intptr_t>(n))};
}

void withData(void *data, gadget *g, int n)
{
    got = {data, g, reinterpret_cast<void *>(static_cast<intptr_t>(n))};
}

// self records the object the member function ran on, to show the call went to the given receiver.
class Receiver : public callable {
public:
    void clicked(gadget *g, int n)
    {
        self = this;
        got = {g, reinterpret_cast<void *>(static_cast<intptr_t>(n))};
    }
    Receiver *self = nullptr;
};

using dataFn = void (*)(gadget *, int);

}  // namespace

// The obsolete forms are called on purpose: they must keep working.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST(GadgetCallback, EachFormIsCalledWithTheGadget)
{
    // In each form the callback is called with the gadget and 0.
    gadget g;
    Receiver r;
    int data = 0;
    kt_test::StderrCapture quiet;

    g.Callback(plain);
    g.CallCallback();
    EXPECT_EQ(got, (std::vector<void *>{&g, nullptr}));

    // The member form is given through a cast to the callable base's member type and must still
    // run on r.
    g.Callback(&r, static_cast<void (callable::*)(gadget *, int)>(&Receiver::clicked));
    g.CallCallback();
    EXPECT_EQ(r.self, &r);
    EXPECT_EQ(got, (std::vector<void *>{&g, nullptr}));

    // The data form receives the function cast to the plain type. CallCallback must pass the data
    // pointer first, before the gadget and the number.
    g.Callback(&data, reinterpret_cast<dataFn>(reinterpret_cast<void (*)()>(withData)));
    g.CallCallback();
    EXPECT_EQ(got, (std::vector<void *>{&data, &g, nullptr}));

    // The obsolete ID form sets the callback and the ID together.
    g.ID(plain, 42);
    EXPECT_EQ(g.ID(), 42);
    g.CallCallback();
    EXPECT_EQ(got, (std::vector<void *>{&g, nullptr}));
}

TEST(GadgetCallback, NoneGivenOrClearedCallsNothing)
{
    got.clear();
    gadget never;
    // A gadget never given a callback does nothing when it is called, so got stays empty.
    never.CallCallback();
    EXPECT_TRUE(got.empty()) << "never given a callback";

    gadget cleared;
    cleared.Callback(plain);
    // Giving a null function pointer clears the earlier callback.
    cleared.Callback(static_cast<void (*)(gadget *, int)>(nullptr));
    cleared.CallCallback();
    EXPECT_TRUE(got.empty()) << "callback cleared";
}

TEST(GadgetCallback, ObsoleteFormsWarnWithinTheirLimits)
{
    // Expected counts: the cast-methods warning appears for all six data-form calls, the
    // variable-argument warning for only four of its six, the ID warning once for the two ID
    // calls, and the general old-way notice ten times.
    EXPECT_EXIT(
        {
            // The limits last for the whole process: the child counts
            // from a fresh start whatever the tests before it set.
            kt_internal::resetObsoleteWarningsForTests();
            old_callway = 0;
            gadget g;
            int data = 0;
            kt_test::StderrCapture capture;
            auto fn = reinterpret_cast<dataFn>(reinterpret_cast<void (*)()>(withData));
            for (int i = 0; i < 6; i++)
                g.Callback(&data, fn);
            for (int i = 0; i < 6; i++)
                g.Callback(static_cast<void *>(&data), fn, 0);   // the variable-argument form
            g.ID(plain);
            g.ID(plain, 3);
            std::string text = capture.text();
            auto count = [&](const std::string &what) {
                int n = 0;
                // Each search starts one character after the last match, so every occurrence is
                // counted once.
                for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
                    n++;
                return n;
            };
            bool ok = count("with casted methods") == 6 && count("with VarArg") == 4 &&
                      count("obsolete ID() way") == 1 && count("Looks like this program uses the old way") == 10;
            exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
#pragma GCC diagnostic pop

TEST_F(GadgetTest, TheClipboardAtomIsInternedWhenTheGadgetIsCreated)
{
    std::unique_ptr<Probe> g(new Probe);
    g->Mode(GM_SELECTION);
    EXPECT_EQ(pgadget::of(g.get())->clipAtom(), 0u);
    place(g.get());
    // Interning with only_if_exists true returns 0 unless the atom already exists. Before Create
    // the gadget holds no atom; afterwards it holds exactly this one.
    Atom atom = XInternAtom(d, "Ketrel_clipboard_property_(Ketrel by Dorvan)", True);
    EXPECT_NE(atom, 0u);
    EXPECT_EQ(pgadget::of(g.get())->clipAtom(), atom);
}

TEST_F(GadgetTest, ForwardingThatWouldLoopIsRefused)
{
    Probe a("a"), b("b"), c("c");
    a.SendEventTo(&b);
    b.SendEventTo(&c);
    kt_test::StderrCapture capture;
    // a forwards to b and b to c, so c forwarding to a would close a cycle. It is refused with a
    // message, and c keeps no target.
    c.SendEventTo(&a);
    EXPECT_NE(capture.text().find("would make a loop"), std::string::npos);
    EXPECT_EQ(pgadget::of(&c)->sendTo(), nullptr);
}

TEST(GadgetForwarding, ADeletedOwnerLeavesItsMembersAndADeletedMemberItsOwner)
{
    gadget *owner = new gadget;
    gadget a, b;
    a.SendEventTo(owner);
    b.SendEventTo(owner);
    // Deleting the owner clears the target of both members, which must not point at the deleted
    // object.
    delete owner;
    EXPECT_EQ(pgadget::of(&a)->sendTo(), nullptr);
    EXPECT_EQ(pgadget::of(&b)->sendTo(), nullptr);

    gadget keeper;
    gadget *member = new gadget;
    member->SendEventTo(&keeper);
    EXPECT_EQ(pgadget::of(&keeper)->forwarders().size(), 1u);
    // Deleting a member removes it from its owner's list of forwarders.
    delete member;
    EXPECT_TRUE(pgadget::of(&keeper)->forwarders().empty());

    gadget other;
    a.SendEventTo(&keeper);
    // Forwarding to a second owner removes the gadget from the first owner's list and adds it to
    // the second's.
    a.SendEventTo(&other);      // moving to another owner leaves the first
    EXPECT_TRUE(pgadget::of(&keeper)->forwarders().empty());
    EXPECT_EQ(pgadget::of(&other)->forwarders(), std::vector<gadget *>{&a});
}

// Few gadgets are forwarded to, and every gadget carries the list of its
// forwarding members: once the last one leaves, it holds no room.
TEST(GadgetForwarding, AnOwnerWhoseLastMemberLeftHoldsNoListStorage)
{
    // Three ways for the last member to leave the keeper: deletion, forwarding elsewhere, or
    // forwarding to nothing.
    const struct {
        const char *how;
        void (*leave)(gadget *&member, gadget &elsewhere);
    } cases[] = {
        {"the member is deleted", [](gadget *&member, gadget &) { delete member; member = nullptr; }},
        {"the member forwards elsewhere", [](gadget *&member, gadget &elsewhere) { member->SendEventTo(&elsewhere); }},
        {"the member forwards nowhere", [](gadget *&member, gadget &) { member->SendEventTo(nullptr); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        gadget keeper, elsewhere, stays;
        // A new gadget's forwarder list has no capacity at all.
        EXPECT_EQ(pgadget::of(&keeper)->forwarders().capacity(), 0u) << "a new gadget";
        gadget *member = new gadget;
        member->SendEventTo(&keeper);
        // stays joins and then leaves the keeper, so the list has held two entries and shrunk
        // before the case runs.
        stays.SendEventTo(&keeper);
        stays.SendEventTo(&elsewhere);
        EXPECT_EQ(pgadget::of(&keeper)->forwarders(), std::vector<gadget *>{member});
        c.leave(member, elsewhere);
        EXPECT_TRUE(pgadget::of(&keeper)->forwarders().empty());
        // Capacity 0 means the list's storage was released, not just emptied.
        EXPECT_EQ(pgadget::of(&keeper)->forwarders().capacity(), 0u);
        stays.SendEventTo(nullptr);
        // member is null after the deletion case, and deleting null does nothing.
        delete member;
    }
}

namespace {

// A holder that notes each time it is told that a gadget went.
struct TellingHolder final : kt_internal::gadgetHolder {
    explicit TellingHolder(char n, std::string &log) : name(n), told(log) {}
    // Each notice appends the holder's letter, so the log shows the order of the notices.
    void gadgetGone(gadget *) override { told += name; }
    char name;
    std::string &told;
};

}  // namespace

TEST(GadgetHolders, TheHoldingsLeftAreToldNewestFirstWhenTheGadgetGoes)
{
    // Holdings taken and let go, written as a letter per holder: the
    // releases look for the newest holding of their holder.
    struct Case {
        const char *held;
        const char *released;
        const char *told;
    } cases[] = {
        {"a", "", "a"},
        {"abc", "", "cba"},
        {"abc", "a", "cb"},         // the oldest goes, the next takes its place
        {"aba", "a", "ba"},         // a's newer holding goes, its older stays
        {"ab", "ba", ""},
        {"ab", "x", "ba"},          // a holder that never held changes nothing
    };
    for (const Case &c : cases) {
        std::string told;
        std::vector<std::unique_ptr<TellingHolder>> holders;
        // Returns the holder with that letter, making a new one the first time. The "x" release
        // therefore uses a holder that never held the gadget.
        auto holderOf = [&](char n) {
            for (auto &h : holders)
                if (h->name == n)
                    return h.get();
            holders.emplace_back(new TellingHolder(n, told));
            return holders.back().get();
        };
        gadget *g = new gadget;
        // Each letter takes a holding, then each released letter drops its newest holding.
        // Deleting the gadget tells the holdings left, newest first: "abc" gives "cba", and "aba"
        // with "a" released gives "ba".
        for (const char *n = c.held; *n; n++)
            kt_internal::holdGadget(g, holderOf(*n));
        for (const char *n = c.released; *n; n++)
            kt_internal::releaseGadget(g, holderOf(*n));
        delete g;
        EXPECT_EQ(told, c.told) << "held " << c.held << ", released " << c.released;
    }
}
