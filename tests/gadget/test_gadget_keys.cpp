/* Keys for gadgets, typed through XTest and served by the loop: Tab and
 * Shift+Tab order and what Tab passes over, Return selecting, shortcuts of
 * each key-handler kind and their queues before Create, keys while no
 * gadget has the focus, the focus a window keeps while the X focus is
 * elsewhere, and text through the input context. */
#include "gadget_fixture.h"

#include "core/key_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/gadget_p.h"
#include <ketrel/key.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using Calls = std::vector<std::string>;
using Ids = std::vector<int>;

// A gadget that can take the focus; it records the keys typed to it while
// focused and those its key handler gets from a binding.
class Field : public Probe {
public:
    // Mode GM_FOCUS is what lets Tab, shortcuts and ActivateKey give this gadget the focus: the
    // cases that set Mode(0) find it passed over or refused.
    explicit Field(const char *name, int id = 0) : Probe(name)
    {
        Mode(GM_FOCUS);
        ID(id);
    }
    // Records each KeyPress and then hands every event to gadget::GActivate unchanged, so
    // recording does not alter what the gadget does with it.
    int GActivate(XEvent *ev, int type) override
    {
        // ev may be null, so it is checked first; index 0 of XLookupKeysym gives the unshifted
        // keysym, so Shift+Tab is recorded as XK_Tab.
        if (ev && ev->type == KeyPress)
            typed.push_back(XLookupKeysym(&ev->xkey, 0));
        return gadget::GActivate(ev, type);
    }
    // Called by a shortcut of the hook kinds rather than by a typed key; what it returns decides
    // whether a hook-select shortcut selects the gadget.
    int GKeyHandler(XEvent *, KeySym key, char *) override
    {
        handled.push_back(key);
        return answer;
    }
    // typed holds keys that came in as KeyPress events through GActivate; handled holds keys
    // passed to GKeyHandler by a binding.
    std::vector<KeySym> typed, handled;
    // With kind 5 the table below expects an answer of 1 to report the identifier and 0 to report
    // nothing.
    int answer = 0;
};

// The hooks below can pass nothing but their intptr_t argument, so what they record goes into this
// global. SetUp clears it before each test.
std::vector<intptr_t> hooked;

// The argument tells which binding fired: each SendHookTo in the tests passes a different number.
void recordHook(XEvent *, unsigned long, char *, intptr_t argument) { hooked.push_back(argument); }

// Keys reach the gadgets through the loop here.
using kt_test::serve;

class Keys : public GadgetTest {
protected:
    // Selecting FocusChangeMask is what makes FocusIn and FocusOut reach the window, and
    // focuswindow and the remembered focus follow those events.
    void SetUp() override
    {
        GadgetTest::SetUp();
        hooked.clear();
        // Keys go to the window that has the X focus while the pointer is
        // outside every window.
        kt_test::movePointer(d, 1200, 1000);
        window->Event(KeyPressMask | FocusChangeMask);
        focusOn(window);
    }

    // The serve afterwards handles the focus events before any check reads focuswindow or
    // keyactive.
    void focusOn(Xwindows *w)
    {
        XSetInputFocus(d, w->window(), RevertToPointerRoot, CurrentTime);
        serve();
    }

    // Types the key; the identifiers the loop reported.
    Ids type(KeySym key, std::vector<KeySym> modifiers = {})
    {
        // kt_test::type sends the key and any modifiers through XTest. serve then returns the
        // identifiers the loop reported for them, so an empty result means nothing was selected.
        kt_test::type(d, key, modifiers);
        return serve();
    }

    // Each field is 40 by 30 at y 20. The tests place them 50 pixels or more apart, so their
    // windows never overlap.
    Field *field(const char *name, int x, int id = 0) { return place(new Field(name, id), x, 20, 40, 30); }

    // A second top-level window at 400,0 with the same event mask as the main one, so it too can
    // hold the X focus and its own key bindings. XSync makes it exist on the server before anyone
    // focuses it.
    std::unique_ptr<Xwindows> otherWindow()
    {
        std::unique_ptr<Xwindows> w(new Xwindows);
        w->Name("second");
        EXPECT_EQ(w->Create(400, 0, 200, 100), 1);
        w->Open();
        w->Event(KeyPressMask | FocusChangeMask);
        XSync(d, False);
        return w;
    }

    // keyactive is the gadget that has the focus. Clearing it leaves keys to the window, and does
    // nothing when no gadget has the focus.
    static void unfocus()
    {
        if (keyactive)
            keyactive->DeactivateKey();
    }
};

}  // namespace

TEST_F(Keys, TabAndShiftTabFollowCreationOrderAndWrap)
{
    std::unique_ptr<Field> first(field("first", 10)), second(field("second", 60)), third(field("third", 110));
    // A null from means no gadget has the focus. Tab then goes to the first gadget created and
    // Shift+Tab to the last.
    struct Case {
        Field *from;            // null: no gadget has the focus
        bool shift;
        Field *to;
    };
    const Case cases[] = {
        {third.get(), false, first.get()},
        {first.get(), true, third.get()},
        {first.get(), false, second.get()},
        {second.get(), true, first.get()},
        {nullptr, false, first.get()},
        {nullptr, true, third.get()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from ? c.from->Name() : "none") + (c.shift ? " Shift+Tab" : " Tab"));
        unfocus();
        if (c.from)
            c.from->ActivateKey();
        // Moving the focus reports no identifier, so Tab must return an empty list in every case.
        EXPECT_EQ(type(XK_Tab, c.shift ? std::vector<KeySym>{XK_Shift_L} : std::vector<KeySym>{}), Ids{});
        EXPECT_EQ(keyactive, c.to);
    }
}

TEST_F(Keys, TabPassesOverGadgetsThatCannotTakeTheFocus)
{
    std::unique_ptr<Xwindows> second = otherWindow();
    struct Case {
        const char *name;
        // spoil runs after all three gadgets are created, so the creation order stays first,
        // middle, third and only the middle one's state can make Tab skip it.
        std::function<void(Field *middle, Field *first)> spoil;
        bool inOtherWindow;
    };
    const Case cases[] = {
        {"locked", [](Field *m, Field *) { m->Lock(); }, false},
        {"busy", [](Field *m, Field *) { m->Block(0); }, false},
        {"unmapped", [this](Field *m, Field *) { XUnmapWindow(d, m->win); }, false},
        {"a member", [](Field *m, Field *f) { m->SendEventTo(f); }, false},
        {"not focusable", [](Field *m, Field *) { m->Mode(0); }, false},
        {"in another window", [](Field *, Field *) {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Field> first(field("first", 10));
        // Built by hand rather than with field() so that ParentClass and Dimensions can put it in
        // the second window.
        std::unique_ptr<Field> middle(new Field("middle"));
        middle->ParentClass(c.inOtherWindow ? second.get() : window);
        middle->Dimensions(c.inOtherWindow ? second->window() : window->window(), 60, 20, 40, 30);
        ASSERT_EQ(middle->Create(), 1);
        std::unique_ptr<Field> third(field("third", 110));
        c.spoil(middle.get(), first.get());
        first->ActivateKey();
        type(XK_Tab);
        EXPECT_EQ(keyactive, third.get());
        type(XK_Tab, {XK_Shift_L});
        EXPECT_EQ(keyactive, first.get());
    }
}

TEST_F(Keys, TabOnTheOnlyFocusableGadgetKeepsTheFocusQuietly)
{
    std::unique_ptr<Field> only(field("only", 10));
    std::unique_ptr<Probe> plain(place(new Probe("plain"), 60));
    only->ActivateKey();
    // Takes the first exposure out of the record, so the take() that follows starts empty.
    serve();                                // the first exposure
    only->take();
    EXPECT_EQ(type(XK_Tab), Ids{});
    EXPECT_EQ(keyactive, only.get());
    // Losing the focus is recorded as "release 4" and gaining it as "press 4", so an empty record
    // shows that neither happened.
    EXPECT_EQ(only->take(), Calls{}) << "neither lost nor gained";
    // Tab still reaches the gadget's GActivate as an ordinary typed key.
    EXPECT_EQ(only->typed, std::vector<KeySym>{XK_Tab});

    // A moved focus answers 2; -1 says the focus stayed where it was.
    XEvent tab = {};
    tab.xkey.type = KeyPress;
    tab.xkey.display = d;
    tab.xkey.window = window->window();
    tab.xkey.keycode = XKeysymToKeycode(d, XK_Tab);
    // Called directly with a built KeyPress. With no other gadget that can take the focus, the
    // handler answers -1.
    EXPECT_EQ(only->DefaultKeyHandler(&tab), -1);
    std::unique_ptr<Field> next(field("next", 110));
    // The same event answers 2 as soon as a second focusable gadget exists, and the focus moves to
    // it.
    EXPECT_EQ(only->DefaultKeyHandler(&tab), 2);
    EXPECT_EQ(keyactive, next.get());
}

TEST_F(Keys, ReturnSelectsTheFocusedGadgetUnlessTheWindowBindsIt)
{
    std::unique_ptr<Field> ok(field("ok", 10, 5));
    ok->ActivateKey();
    EXPECT_EQ(type(XK_Return), Ids{5});
    // The keypad Enter selects in the same way as Return.
    EXPECT_EQ(type(XK_KP_Enter), Ids{5});

    // A binding for Return in the window's key class comes first: its hook runs once with argument
    // 1, and the gadget is neither selected nor loses the focus.
    window->Keyclass()->SendHookTo(XK_Return, 0, recordHook, 1);
    EXPECT_EQ(type(XK_Return), Ids{});
    EXPECT_EQ(hooked, std::vector<intptr_t>{1});
    EXPECT_EQ(keyactive, ok.get());
}

TEST_F(Keys, EachKeyHandlerKindMakesItsShortcutAct)
{
    struct Case {
        int kind;
        int answer;             // of the gadget's key handler
        Ids ids;
        bool focused;
        std::vector<KeySym> typed, handled;
    };
    // Kind 1 only focuses the gadget, and kind 2 also delivers a Return that selects it. Kind 3
    // delivers the key itself. Kinds 4 and 5 call the key handler without focusing, and kind 5
    // selects only on a nonzero answer. Kind 0 does nothing at all.
    const Case cases[] = {
        {1, 0, {}, true, {}, {}},                  // activate
        {2, 0, {7}, true, {XK_Return}, {}},         // select
        {3, 0, {}, true, {XK_o}, {}},               // key
        {4, 1, {}, false, {}, {XK_o}},              // hook
        {5, 1, {7}, false, {}, {XK_o}},             // hook-select, yes
        {5, 0, {}, false, {}, {XK_o}},              // hook-select, no
        {0, 1, {}, false, {}, {}},                  // none
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " answer " + std::to_string(c.answer));
        std::unique_ptr<Field> f(new Field("shortcut", 7));
        f->SetKeyHandler(c.kind);
        f->answer = c.answer;
        // Bound before place creates the gadget, so the binding waits in the gadget's queue until
        // Create.
        f->ApplyKey('o', 4);
        place(f.get());
        // Each case starts with no focused gadget, so focused reflects the shortcut alone.
        unfocus();
        EXPECT_EQ(type(XK_o, {XK_Alt_L}), c.ids);
        EXPECT_EQ(keyactive == f.get(), c.focused);
        EXPECT_EQ(f->typed, c.typed);
        EXPECT_EQ(f->handled, c.handled);
    }
}

TEST_F(Keys, AShortcutSelectsItsGadgetAlsoWhileAnotherHasTheFocus)
{
    std::unique_ptr<Field> other(field("other", 10, 1));
    std::unique_ptr<Field> button(new Field("button", 7));
    button->SetKeyHandler(2);
    button->ApplyKey('o', 4);
    place(button.get(), 60);
    other->ActivateKey();
    serve();
    other->take();
    EXPECT_EQ(type(XK_o, {XK_Alt_L}), Ids{7});
    EXPECT_EQ(keyactive, button.get());
    // The gadget that had the focus loses it to the shortcut's gadget, so its record shows a
    // single "release 4".
    EXPECT_EQ(other->take(), Calls{"release 4"});
}

TEST_F(Keys, SevenShortcutsOfEachFormWaitForCreateAndAnEighthIsDropped)
{
    std::unique_ptr<Field> f(new Field("many"));
    const char letters[] = "abcdefgh";
    // Eight bindings of each form, letters a to h by ApplyKey and F1 to F8 by ApplyXKey, all made
    // before Create.
    for (int i = 0; i < 8; i++) {
        f->ApplyKey(letters[i], 2);
        f->ApplyXKey(static_cast<int>(XK_F1 + i), 0);
    }
    // FindHash returns -1 when no entry exists for the keysym and modifier, and otherwise a slot
    // index into entries.
    pkeyclass *table = pkeyclass::of(window->Keyclass());
    EXPECT_EQ(table->FindHash(XK_a, 2), -1) << "nothing before Create";
    place(f.get());
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // Only the first seven of each form, i from 0 to 6, reach the table at Create; the eighth
        // is not bound.
        EXPECT_EQ(table->FindHash(XK_a + i, 2) >= 0, i < 7);
        EXPECT_EQ(table->FindHash(XK_F1 + i, 0) >= 0, i < 7);
    }
}

TEST_F(Keys, ShortcutsAfterCreateBindByKindAndAnyLatin1Character)
{
    pkeyclass *table = pkeyclass::of(window->Keyclass());
    // Maps each SetKeyHandler kind to the mode of its table entry. Kind 0 expects no entry, shown
    // as -1.
    const int modeOfKind[] = {-1, pkeyclass::ACTIVATE, pkeyclass::SELECT, pkeyclass::KEY, pkeyclass::HOOK,
                              pkeyclass::HOOKSELECT};
    for (int kind = 0; kind <= 5; kind++) {
        SCOPED_TRACE(kind);
        std::unique_ptr<Field> f(new Field("later"));
        f->SetKeyHandler(kind);
        place(f.get());
        // Bound after Create, so it goes straight into the table. The Latin-1 character '.' is
        // found under XK_period.
        f->ApplyKey('.', 1);
        f->ApplyXKey(XK_Escape, 0);
        for (KeySym k : {static_cast<KeySym>(XK_period), static_cast<KeySym>(XK_Escape)}) {
            int slot = table->FindHash(k, k == XK_period ? 1 : 0);
            EXPECT_EQ(slot >= 0 ? table->entries[slot].mode : -1, modeOfKind[kind]);
        }
    }

    // The stray gadget's parent class is no top-level window, so ApplyKey has no table to write to
    // and z never appears in the main window's table.
    Ketrel loose("loose");
    std::unique_ptr<Field> stray(new Field("stray"));
    stray->ParentClass(&loose);
    stray->Dimensions(window->window(), 10, 60, 40, 30);
    ASSERT_EQ(stray->Create(), 1);
    stray->ApplyKey('z', 0);
    EXPECT_EQ(table->FindHash(XK_z, 0), -1) << "no top-level window, no table";
}

TEST_F(Keys, AFreedGadgetKeepsItsShortcutForItsNextLifeAndADeletedOneLosesIt)
{
    Field *f = new Field("again", 7);
    f->SetKeyHandler(2);
    f->ApplyKey('o', 4);
    place(f);
    EXPECT_EQ(type(XK_o, {XK_Alt_L}), Ids{7});
    // Free removes the window, and the shortcut stops reporting the identifier.
    f->Free();
    EXPECT_EQ(type(XK_o, {XK_Alt_L}), Ids{});
    // Placed again without a new ApplyKey, the old binding acts again.
    place(f);
    EXPECT_EQ(type(XK_o, {XK_Alt_L}), Ids{7});
    // Deleting the object removes the table entry itself.
    delete f;
    EXPECT_EQ(type(XK_o, {XK_Alt_L}), Ids{});
    EXPECT_EQ(pkeyclass::of(window->Keyclass())->FindHash(XK_o, 4), -1);
}

TEST_F(Keys, KeysWithoutAFocusedGadgetGoToTheWindowWithTheXFocus)
{
    EXPECT_STREQ(kt_internal::dummyGadget()->Name(), "helpdummy");

    std::unique_ptr<Xwindows> second = otherWindow();
    window->Keyclass()->SendHookTo(XK_k, 0, recordHook, 1);
    second->Keyclass()->SendHookTo(XK_k, 0, recordHook, 2);
    window->Keyclass()->SendHookTo(XK_Return, 0, recordHook, 3);
    second->Keyclass()->SendHookTo(XK_Return, 0, recordHook, 4);

    focusOn(second.get());
    EXPECT_EQ(focuswindow, second->window());
    type(XK_k);
    type(XK_Return);
    focusOn(window);
    type(XK_k);
    // k and Return typed while the second window has the X focus run its hooks 2 and 4. The k
    // typed after the focus returns runs hook 1, and hook 3 never runs because Return was not
    // typed there.
    EXPECT_EQ(hooked, (std::vector<intptr_t>{2, 4, 1}));
}

TEST_F(Keys, AWindowGivesTheFocusBackToItsGadgetWhenItGetsTheXFocusAgain)
{
    std::unique_ptr<Xwindows> second = otherWindow();
    std::unique_ptr<Field> f(field("f", 10));
    f->ActivateKey();
    serve();
    f->take();

    // Another client's window takes the X focus: only FocusOut arrives.
    Window foreign = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 0, 50, 50, 0, 0, 0);
    XMapWindow(d, foreign);
    XSync(d, False);
    // With the focus on a window outside this library, only a FocusOut reaches the main window.
    XSetInputFocus(d, foreign, RevertToPointerRoot, CurrentTime);
    serve();
    EXPECT_EQ(keyactive, nullptr);
    EXPECT_EQ(focuswindow, window->window()) << "kept until a window of ours gets the focus";
    // The window still remembers f, even though no gadget has the focus at the moment.
    EXPECT_EQ(window->Keyactive(nullptr), f.get());
    focusOn(window);
    EXPECT_EQ(keyactive, f.get());
    // Losing and then regaining the focus are recorded as "release 4" and "press 4", in that
    // order.
    EXPECT_EQ(f->take(), (Calls{"release 4", "press 4"}));
    XDestroyWindow(d, foreign);

    focusOn(second.get());
    EXPECT_EQ(keyactive, nullptr);
    EXPECT_EQ(focuswindow, second->window());
    focusOn(window);
    EXPECT_EQ(keyactive, f.get());
    EXPECT_EQ(focuswindow, window->window());

    focusOn(second.get());
    // Freed while the X focus is elsewhere, so the remembered gadget has no window when the focus
    // comes back.
    f->Free();
    focusOn(window);
    EXPECT_EQ(keyactive, nullptr) << "a freed gadget is not given the focus";

    place(f.get());
    f->ActivateKey();
    focusOn(second.get());
    f.reset();
    focusOn(window);
    EXPECT_EQ(keyactive, nullptr) << "nor is a deleted one";

    window->Close();
    EXPECT_EQ(focuswindow, 0u) << "a closed window has no focus";
}

TEST_F(Keys, ActivateKeyIsRefusedWhereNoFocusCanShow)
{
    std::unique_ptr<Field> holder(field("holder", 10));
    struct Case {
        const char *name;
        std::function<void(Field *)> spoil;
    };
    const Case cases[] = {
        {"busy", [](Field *g) { g->Block(0); }},
        {"locked", [](Field *g) { g->Lock(); }},
        {"not focusable", [](Field *g) { g->Mode(0); }},
        {"without a window", [](Field *g) { g->Free(); }},
        {"outside the restriction", [&](Field *) { holder->IgnoreExcept(holder->win); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Field> g(field("g", 60));
        // The holder has the focus first, so a refusal shows as the focus staying with it.
        holder->ActivateKey();
        c.spoil(g.get());
        g->ActivateKey();
        EXPECT_EQ(keyactive, holder.get());
        // Lifts the restriction set by the last case, so later cases start without one.
        gadget::IgnoreNothing();
    }
}

TEST_F(Keys, InputContextsAreMadeForTheFocusOrAKeyOnly)
{
    if (!xim)
        GTEST_SKIP() << "no input method on this display";
    std::unique_ptr<Field> focused(field("focused", 10)), keyed(field("keyed", 80)), idle(field("idle", 150));
    serve();
    for (Field *f : {focused.get(), keyed.get(), idle.get()})
        EXPECT_EQ(pgadget::of(f)->inputContextIfMade(), nullptr) << f->Name() << ": none at creation";

    focused->ActivateKey();
    XIC ic = pgadget::of(focused.get())->inputContextIfMade();
    ASSERT_NE(ic, nullptr) << "made with the focus";
    long filtered = 0;
    // XNFilterEvents gives the event mask the input method needs. Every one of those bits must be
    // set in the mask the gadget's window selects.
    XGetICValues(ic, XNFilterEvents, &filtered, nullptr);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, focused->gg_win(), &a));
    EXPECT_EQ(a.your_event_mask & filtered, filtered) << "the window selects what the input method filters";

    // A key typed with the pointer over another gadget is that window's.
    kt_test::pointAtMiddle(keyed.get());
    type(XK_a);
    EXPECT_EQ(focused->typed, std::vector<KeySym>{XK_a}) << "the focused gadget still gets the key";
    // Typing with the pointer over keyed makes an input context for keyed's window, although the
    // key itself goes to the focused gadget.
    EXPECT_NE(pgadget::of(keyed.get())->inputContextIfMade(), nullptr);
    EXPECT_EQ(pgadget::of(idle.get())->inputContextIfMade(), nullptr) << "never focused, never given a key";
    focused->DeactivateKey();
    focused->ActivateKey();
    // Focusing the same gadget again reuses its context rather than making a new one.
    EXPECT_EQ(pgadget::of(focused.get())->inputContextIfMade(), ic) << "one per window";
}

TEST_F(Keys, LookupStringReadsThroughTheInputContextAndRefusesAnOverflow)
{
    std::unique_ptr<Field> f(field("field", 10));
    if (!xim)
        GTEST_SKIP() << "no input method on this display";
    XEvent ev = {};
    ev.xkey.type = KeyPress;
    ev.xkey.display = d;
    ev.xkey.window = f->win;
    ev.xkey.root = DefaultRootWindow(d);
    ev.xkey.keycode = XKeysymToKeycode(d, XK_a);
    ev.xkey.same_screen = True;
    char buf[8] = {};
    // The starting values differ from every expected result, so the checks show that LookupString
    // wrote them.
    KeySym keysym = 1;
    int status = 0;

    kt_test::StderrCapture capture;
    // A zero-length buffer returns 0 and XBufferOverflow, and prints a warning naming the gadget's
    // class path to stderr.
    EXPECT_EQ(f->LookupString(&ev, buf, 0, keysym, status), 0) << "no text, not the size needed";
    EXPECT_EQ(status, XBufferOverflow);
    EXPECT_EQ(capture.text(), "Warning in class demo.main.field:\ngadget::LookupString buffer overflow\n");

    EXPECT_EQ(f->LookupString(&ev, buf, sizeof buf, keysym, status), 1);
    EXPECT_EQ(buf[0], 'a');
    EXPECT_EQ(keysym, static_cast<KeySym>(XK_a));
    EXPECT_EQ(status, XLookupBoth);

    ASSERT_NE(pgadget::of(f.get())->inputContextIfMade(), nullptr) << "made for the key";
    ev.xkey.window = window->window();      // no gadget, no input context
    // ShiftMask in the state gives the shifted text 'A', with status still XLookupBoth.
    ev.xkey.state = ShiftMask;
    status = 0;
    EXPECT_EQ(f->LookupString(&ev, buf, sizeof buf, keysym, status), 1);
    EXPECT_EQ(buf[0], 'A');
    EXPECT_EQ(status, XLookupBoth);
}
