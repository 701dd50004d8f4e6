/* Key-binding tables: hashing with collisions, tombstones and a full table,
 * the F11/F12 twins, qualifiers, the five actions with what they put back
 * into the queue, the shown card winning, routing to a window's table,
 * copying between windows, and the class-view chord typed for real. */
#include "../gadget/gadget_fixture.h"

#include "core/key_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/select_event_internal.h"
#include <ketrel/key.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

std::vector<intptr_t> hooked;       // arguments of the hooks called, in order
// The text of the latest recordHook call, or empty when the binding passed no text.
std::string hookedText;

// Logs only the argument and the text, so a test can tell which binding acted and in what order.
void recordHook(XEvent *, unsigned long, char *text, intptr_t argument)
{
    hooked.push_back(argument);
    hookedText = text ? text : "";
}

// Returns the binding's own argument as the hook's answer. In the cases below, answers of 1 and -1
// are followed by a select event put back, and 0 by none.
int selectHook(XEvent *, unsigned long, char *, intptr_t answer)
{
    hooked.push_back(answer);
    return static_cast<int>(answer);
}

// The same, declared with an int argument.
void recordIntHook(XEvent *ev, unsigned long keysym, char *text, int argument)
{
    // The int argument widens to intptr_t, so both forms land in the same `hooked` log.
    recordHook(ev, keysym, text, argument);
}

int selectIntHook(XEvent *ev, unsigned long keysym, char *text, int answer)
{
    return selectHook(ev, keysym, text, answer);
}

// Each test gets the main window's keyclass and the private table behind it.
class KeyTable : public GadgetTest {
protected:
    // `hooked` and `hookedText` live at namespace scope and would carry over from the previous
    // test if not cleared. The queue is drained so that putBack sees only what a binding put back.
    void SetUp() override
    {
        GadgetTest::SetUp();
        hooked.clear();
        hookedText.clear();
        keys = window->Keyclass();
        table = pkeyclass::of(keys);
        drainQueue();
    }

    // A key press of `keysym` in the top-level window as the server would
    // send it, with the keycode of the server's keyboard map.
    XEvent press(KeySym keysym, unsigned state = 0, Window w = 0)
    {
        // Zero-initialised, so every field not set below is zero.
        XEvent ev = {};
        ev.xkey.type = KeyPress;
        ev.xkey.display = d;
        ev.xkey.window = w ? w : window->window();
        ev.xkey.root = DefaultRootWindow(d);
        ev.xkey.state = state;
        // XKeysymToKeycode gives 0 for a keysym that the server's map lacks.
        ev.xkey.keycode = XKeysymToKeycode(d, keysym);
        ev.xkey.same_screen = True;
        return ev;
    }

    // Gives Handle's answer. The tests below read -1 as a hook that ran, 2 as a key consumed by a
    // select, key or activate binding, and 0 as nothing bound for that key and qualifier. The text
    // is always "t", whatever the keysym.
    int handle(KeySym keysym, unsigned state = 0)
    {
        XEvent ev = press(keysym, state);
        char text[] = "t";
        return table->Handle(&ev, keysym, text);
    }

    void drainQueue()
    {
        // XSync first flushes and waits for the server, so events it already sent are in the queue
        // before the loop discards them.
        XSync(d, False);
        XEvent ev;
        while (XEventsQueued(d, QueuedAlready))
            XNextEvent(d, &ev);
    }

    // The event a binding put back, if any.
    bool putBack(XEvent &ev)
    {
        // QueuedAlready neither flushes nor reads the connection, so only events already in the
        // client queue count.
        if (!XEventsQueued(d, QueuedAlready))
            return false;
        XNextEvent(d, &ev);
        return true;
    }

    // Returns its argument, so it can nest inside place(...).
    template <class G>
    G *focusable(G *g)
    {
        g->Mode(GM_FOCUS);
        return g;
    }

    keyclass *keys = nullptr;
    pkeyclass *table = nullptr;
};

}  // namespace

// The test's own comments give both bindings the same slot. The second one probes on to 0xC3, and
// it must still be found after the first is freed.
TEST_F(KeyTable, CollidingKeysProbeOnwardAndAFreedEntryNeitherHidesNorWastesSlots)
{
    keys->SendHookTo(XK_a, 2, recordHook, 1);       // Control+a: slot 0xC2
    keys->SendHookTo(0xE1, 0, recordHook, 2);       // aacute: slot 0xC2 too
    EXPECT_EQ(table->FindHash(XK_a, 2), 0xC2);
    EXPECT_EQ(table->FindHash(0xE1, 0), 0xC3);

    keys->FreeKey(XK_a, 2);
    EXPECT_EQ(table->FindHash(XK_a, 2), -1);
    EXPECT_EQ(handle(XK_a, ControlMask), 0);
    // Without an event, Handle answers 0 even though aacute is bound.
    EXPECT_EQ(table->Handle(nullptr, 0xE1, nullptr), 0);
    XEvent ev = press(XK_a);
    char text[] = "\xe1";
    // The event is a plain press of a, while the keysym argument says aacute. The lookup goes by
    // that argument and finds the binding beyond the freed entry.
    EXPECT_EQ(table->Handle(&ev, 0xE1, text), -1) << "found behind the freed entry";
    EXPECT_EQ(hooked, std::vector<intptr_t>{2});

    // A new binding for aacute would reuse the freed slot instead of a later empty one.
    EXPECT_EQ(table->FreeHashEntry(0xE1), 0xC2) << "the freed entry is taken again";
    // The string form binds like the keysym, and here it takes the freed slot.
    keys->SendHookTo("a", 4, recordHook, 3);
    EXPECT_EQ(table->FindHash(XK_a, 4), 0xC2);
}

// Both bindings stay in the table. The lookup stops at the first one, and FreeKey removes that
// same first one, so the second then acts.
TEST_F(KeyTable, TheSameKeyBoundTwiceActsByTheFirstBindingUntilThatIsFreed)
{
    keys->SendHookTo(XK_q, 0, recordHook, 1);
    keys->SendHookTo(XK_q, 0, recordHook, 2);
    EXPECT_EQ(handle(XK_q), -1);
    keys->FreeKey(XK_q, 0);
    EXPECT_EQ(handle(XK_q), -1);
    keys->FreeKey("q", 0);
    EXPECT_EQ(handle(XK_q), 0);
    EXPECT_EQ(hooked, (std::vector<intptr_t>{1, 2}));
}

// Count: 253 fillers, one chord entry and F11's two leave no free entry, as the next line checks.
TEST_F(KeyTable, AFullTableWarnsAndKeepsItsBindings)
{
    // The class-view chord holds one entry; F11 takes two.
    for (unsigned long k = 0; k < 253; k++)
        keys->SendHookTo(0x20000 + k, 0, recordHook, 0);
    keys->SendHookTo(XK_F11, 0, recordHook, 11);
    EXPECT_EQ(table->FreeHashEntry(XK_b), -1);

    // Collects what is written to stderr while it lives.
    kt_test::StderrCapture capture;
    keys->SendHookTo(XK_b, 0, recordHook, 1);
    EXPECT_EQ(capture.text(), "Warning in class demo.main.keyclass:\n"
                              "No free space found for key binding in hash table.\n");
    EXPECT_EQ(table->FindHash(XK_b, 0), -1);
    EXPECT_EQ(handle(XK_F11), -1);
    EXPECT_EQ(hooked, std::vector<intptr_t>{11});

    // Freeing F11 frees both of its entries, and F12 needs two, so the table is full again
    // afterwards.
    keys->FreeKey(XK_F11, 0);
    kt_test::StderrCapture quiet;
    keys->SendHookTo(XK_F12, 0, recordHook, 12);     // fits the two slots F11 left
    EXPECT_EQ(quiet.text(), "");
    EXPECT_EQ(table->FreeHashEntry(XK_b), -1);
}

TEST_F(KeyTable, F11AndF12AlsoBindTheSunKeysymsAndAreFreedTogether)
{
    struct Case {
        KeySym key;
        unsigned long sun;
    };
    // Each key's twin keysym is bound by the same call. Both the twin and the key run the hook, so
    // 5 is logged twice, and one FreeKey removes both entries.
    for (Case c : {Case{XK_F11, 0x1005FF10}, Case{XK_F12, 0x1005FF11}}) {
        SCOPED_TRACE(c.key);
        hooked.clear();
        keys->SendHookTo(c.key, 1, recordHook, 5);
        XEvent ev = press(c.key, ShiftMask);
        EXPECT_EQ(table->Handle(&ev, c.sun, nullptr), -1);
        EXPECT_EQ(table->Handle(&ev, c.key, nullptr), -1);
        keys->FreeKey(c.key, 1);
        EXPECT_EQ(table->FindHash(c.key, 1), -1);
        EXPECT_EQ(table->FindHash(c.sun, 1), -1);
        EXPECT_EQ(hooked, (std::vector<intptr_t>{5, 5}));
    }
}

// In the bound qualifier values, Shift is 1, Control 2 and Alt (Mod1) 4, and 7 is all three. Lock,
// Mod2, Mod4 and Mod5 in the event state are ignored.
TEST_F(KeyTable, OnlyShiftControlAndAltChooseTheBinding)
{
    for (unsigned qual : {0u, 1u, 2u, 4u, 7u})
        keys->SendHookTo(XK_x, qual, recordHook, qual);
    struct Case {
        unsigned state;
        intptr_t chosen;
    };
    const Case cases[] = {
        {0, 0},
        {LockMask, 0},                       // Caps Lock
        {Mod2Mask, 0},                       // Num Lock
        {Mod4Mask | Mod5Mask, 0},
        {ShiftMask, 1},
        {ShiftMask | LockMask, 1},
        {ControlMask | Mod2Mask, 2},
        {Mod1Mask | LockMask, 4},
        {ShiftMask | ControlMask | Mod1Mask, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        hooked.clear();
        EXPECT_EQ(handle(XK_x, c.state), -1);
        EXPECT_EQ(hooked, std::vector<intptr_t>{c.chosen});
    }
    // Shift|Control is qualifier 3, which has no binding, so the answer is 0.
    EXPECT_EQ(handle(XK_x, ShiftMask | ControlMask), 0) << "a qualifier set nobody bound";
}

TEST_F(KeyTable, EachActionAnswersAndPutsBackWhatTheLoopNeeds)
{
    std::unique_ptr<Probe> target(place(focusable(new Probe("target"))));
    // A select binding puts back a Return press, and a key binding puts back the bound key. Both
    // are addressed to the target.
    KeyCode returnKey = XKeysymToKeycode(d, XK_Return);
    KeyCode sKey = XKeysymToKeycode(d, XK_s);
    struct Case {
        const char *name;
        std::function<void()> bind;
        int result;
        bool focused;
        int putBackType;        // 0: nothing put back
        KeyCode keycode;
    };
    gadget *g = target.get();
    const Case cases[] = {
        {"select", [&] { keys->SendSelectTo("s", 4, g); }, 2, true, KeyPress, returnKey},
        {"key", [&] { keys->SendKeyTo(XK_s, 4, *g); }, 2, true, KeyPress, sKey},
        {"activate", [&] { keys->SendActivateTo(XK_s, 4, g); }, 2, true, 0, 0},
        {"hook", [&] { keys->SendHookTo(XK_s, 4, recordHook, 9); }, -1, false, 0, 0},
        {"hook-select, yes", [&] { keys->SendHookSelectTo(XK_s, 4, g, selectHook, 1); }, -1, false,
         kt_internal::kSelectEvent, 0},
        {"hook-select, no", [&] { keys->SendHookSelectTo(XK_s, 4, *g, selectHook, 0); }, -1, false, 0, 0},
        {"hook with an int argument", [&] { keys->SendHookTo("s", 4, recordIntHook, 9); }, -1, false, 0, 0},
        {"hook-select with an int argument, yes", [&] { keys->SendHookSelectTo(XK_s, 4, *g, selectIntHook, -1); },
         -1, false, kt_internal::kSelectEvent, 0},
        {"hook-select with an int argument, no", [&] { keys->SendHookSelectTo("s", 4, g, selectIntHook, 0); }, -1,
         false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Focus and queue are reset so that one case's focus change or put-back event cannot show
        // up in the next case.
        g->DeactivateKey();
        drainQueue();
        c.bind();
        // Alt makes qualifier 4, which matches every binding in the table.
        XEvent ev = press(XK_s, Mod1Mask);
        char text[] = "s";
        EXPECT_EQ(table->Handle(&ev, XK_s, text), c.result);
        EXPECT_EQ(keyactive == g, c.focused);
        XEvent back;
        bool any = putBack(back);
        EXPECT_EQ(any ? back.type : 0, c.putBackType);
        if (any && back.type == KeyPress) {
            EXPECT_EQ(back.xkey.window, g->win) << "addressed to the target";
            EXPECT_EQ(back.xkey.keycode, c.keycode);
        }
        if (any && back.type == kt_internal::kSelectEvent) {
            EXPECT_EQ(kt_internal::selectEventGadget(&back), g);
        }
        // Without this, the next case's binding would sit behind this one and never act, since the
        // first binding of a key wins.
        keys->FreeKey(XK_s, 4);
    }
    // Set by the last recordHook call, made through recordIntHook with the text "s".
    EXPECT_EQ(hookedText, "s");
}

TEST_F(KeyTable, MemberHooksAreCalledOnTheirObject)
{
    struct Counter : callable {
        // Adds its argument plus one when the key is m, so the binding with 10 yields 11.
        void count(XEvent *, unsigned long keysym, char *, intptr_t by) { total += by + (keysym == XK_m); }
        int pick(XEvent *, unsigned long, char *, intptr_t answer) { return static_cast<int>(answer); }
        intptr_t total = 0;
    } counter;
    std::unique_ptr<Probe> target(place(new Probe("target")));
    keys->SendHookTo(XK_m, 0, &counter, static_cast<kt_keymethod>(&Counter::count), 10);
    keys->SendHookSelectTo("n", 0, target.get(), &counter, static_cast<kt_keyselectmethod>(&Counter::pick),
                           1);
    EXPECT_EQ(handle(XK_m), -1);
    EXPECT_EQ(counter.total, 11);
    // pick answers 1, so a select event for the target is put back.
    EXPECT_EQ(handle(XK_n), -1);
    XEvent back;
    ASSERT_TRUE(putBack(back));
    EXPECT_EQ(back.type, kt_internal::kSelectEvent);
}

TEST_F(KeyTable, AGadgetThatCannotTakeTheFocusIsNeitherSelectedNorGivenTheKey)
{
    std::unique_ptr<Probe> focused(place(focusable(new Probe("focused"))));
    std::unique_ptr<Probe> locked(place(focusable(new Probe("locked")), 100));
    // A locked gadget cannot take the focus.
    locked->Lock();
    focused->ActivateKey();
    keys->SendSelectTo(XK_s, 4, locked.get());
    keys->SendKeyTo(XK_k, 4, locked.get());
    drainQueue();
    // The key is consumed, yet nothing is put back and the focus stays with the other gadget.
    EXPECT_EQ(handle(XK_s, Mod1Mask), 2) << "consumed";
    EXPECT_EQ(handle(XK_k, Mod1Mask), 2);
    XEvent back;
    EXPECT_FALSE(putBack(back)) << "a Return put back would select the focused gadget instead";
    EXPECT_EQ(keyactive, focused.get());
}

// While a gadget inside the target holds the focus, key and activate bindings for the target
// answer 0 and the focus does not move. Once that focus is gone, activate gives the target the
// focus and answers 2.
TEST_F(KeyTable, KeyAndActivateLeaveTheKeyToAFocusedGadgetInsideTheTarget)
{
    std::unique_ptr<Probe> box(place(focusable(new Probe("box")), 10, 10, 200, 150));
    std::unique_ptr<Probe> inner(focusable(new Probe("inner")));
    inner->ParentClass(box.get());
    inner->Dimensions(box->win, 5, 5, 50, 20);
    ASSERT_EQ(inner->Create(), 1);
    inner->ActivateKey();
    keys->SendKeyTo(XK_k, 0, box.get());
    keys->SendActivateTo(XK_a, 0, box.get());
    EXPECT_EQ(handle(XK_k), 0);
    EXPECT_EQ(handle(XK_a), 0);
    EXPECT_EQ(keyactive, inner.get());
    inner->DeactivateKey();
    EXPECT_EQ(handle(XK_a), 2);
    EXPECT_EQ(keyactive, box.get());
}

TEST_F(KeyTable, TheBindingOfTheShownCardActs)
{
    std::unique_ptr<Probe> card1(place(new Probe("card1"), 0, 0, 140, 100));
    std::unique_ptr<Probe> card2(place(new Probe("card2"), 150, 0, 140, 100));
    std::unique_ptr<Probe> b1(focusable(new Probe("b1"))), b2(focusable(new Probe("b2")));
    // The buttons' parent object is the main window, but their X parents are the card windows, so
    // mapping one card shows one button.
    for (auto [b, card] : {std::pair{b1.get(), card1.get()}, std::pair{b2.get(), card2.get()}}) {
        b->ParentClass(window);
        b->Dimensions(card->win, 5, 5, 50, 20);
        ASSERT_EQ(b->Create(), 1);
    }
    // Between the bindings lies a freed entry of another key with the same
    // slot: the search for a shown card passes over it.
    keys->SendSelectTo(XK_o, 4, b1.get());
    keys->SendHookTo(XK_idiaeresis, 0, recordHook, 2);
    keys->SendSelectTo(XK_o, 4, b2.get());
    keys->SendHookTo(XK_o, 4, recordHook, 1);
    keys->FreeKey(XK_idiaeresis, 0);
    // The freed entry lies in o's probe chain only if both keys share a slot, which this asserts.
    ASSERT_EQ(pkeyclass::slotOf(XK_idiaeresis), pkeyclass::slotOf(XK_o));

    struct Case {
        gadget *shown;
        gadget *selected;       // null: the hook behind both acts
    };
    // The shown card decides which of the two select bindings acts. With no card shown, the later
    // hook binding for Alt+o runs instead.
    for (Case c : {Case{card2.get(), b2.get()}, Case{card1.get(), b1.get()}, Case{nullptr, nullptr}}) {
        XUnmapWindow(d, card1->win);
        XUnmapWindow(d, card2->win);
        if (c.shown)
            XMapWindow(d, c.shown->win);
        drainQueue();
        hooked.clear();
        // Cleared so that keyactive afterwards shows only this case's choice.
        if (keyactive)
            keyactive->DeactivateKey();
        EXPECT_EQ(handle(XK_o, Mod1Mask), c.selected ? 2 : -1);
        XEvent back;
        if (c.selected) {
            EXPECT_EQ(keyactive, c.selected);
            ASSERT_TRUE(putBack(back));
            EXPECT_EQ(back.xkey.window, c.selected->win);
        } else {
            EXPECT_EQ(hooked, std::vector<intptr_t>{1});
            EXPECT_FALSE(putBack(back));
        }
    }
}

TEST_F(KeyTable, DeletedGadgetsLoseTheirBindingsAndAHookMayDeleteItsOwnGadget)
{
    Probe *gone = place(focusable(new Probe("gone")));
    keys->SendSelectTo(XK_g, 0, gone);
    keys->SendHookSelectTo(XK_h, 0, gone, selectHook, 1);
    delete gone;
    // Deleting the gadget removes both of its bindings from the table.
    EXPECT_EQ(table->FindHash(XK_g, 0), -1);
    EXPECT_EQ(table->FindHash(XK_h, 0), -1);

    // Static, because a captureless lambda is needed where a plain hook function pointer is taken.
    static Probe *victim;
    victim = place(new Probe("victim"));
    // Its answer 1 would have put back a select event, but the hook deletes its own target first.
    keys->SendHookSelectTo(XK_v, 0, victim, [](XEvent *, unsigned long, char *, intptr_t) {
        delete victim;
        return 1;
    }, 0);
    drainQueue();
    EXPECT_EQ(handle(XK_v), -1);
    XEvent back;
    EXPECT_FALSE(putBack(back)) << "no select event for a deleted gadget";
}

TEST_F(KeyTable, KeysGoToTheTableOfTheObjectsWindow)
{
    std::unique_ptr<Xwindows> second(new Xwindows);
    second->Name("second");
    ASSERT_EQ(second->Create(400, 0, 200, 100), 1);
    std::unique_ptr<Probe> inSecond(new Probe("inside"));
    inSecond->ParentClass(second.get());
    inSecond->Dimensions(second->window(), 5, 5, 50, 20);
    ASSERT_EQ(inSecond->Create(), 1);
    std::unique_ptr<Xwindows> uncreated(new Xwindows);
    std::unique_ptr<Probe> inUncreated(new Probe("orphan"));
    inUncreated->ParentClass(uncreated.get());
    // An object with no window.
    Ketrel loose("loose");

    keys->SendHookTo(XK_k, 0, recordHook, 1);
    second->Keyclass()->SendHookTo(XK_k, 0, recordHook, 2);
    XEvent ev = press(XK_k);
    struct Case {
        Ketrel *obj;
        int result;
        std::vector<intptr_t> hooks;
    };
    // Objects in the second window, and that window itself, reach its table. The main window and
    // the windowless object reach the first table, while an object in a window that was never
    // created, and null, find none.
    const Case cases[] = {
        {inSecond.get(), -1, {2}},
        {second.get(), -1, {2}},
        {window, -1, {1}},
        {&loose, -1, {1}},                  // no window: the first table
        {inUncreated.get(), 0, {}},         // a window without a table
        {nullptr, 0, {}},
    };
    for (const Case &c : cases) {
        hooked.clear();
        EXPECT_EQ(KeyHandler(c.obj, &ev, XK_k, nullptr), c.result);
        EXPECT_EQ(hooked, c.hooks);
    }

    // The window that holds the invisible key gadget (the help-bubble
    // window) passes its keys to the first table.
    gadget *dummy = kt_internal::dummyGadget();
    // Kept so that the dummy gadget is given back its parent and later tests see it unchanged.
    Ketrel *home = dummy->ParentClass();
    dummy->ParentClass(second.get());
    hooked.clear();
    // With the dummy gadget inside it, the second window is routed to the first table for its own
    // keys too, so hook 1 runs twice and hook 2 never does.
    EXPECT_EQ(KeyHandler(dummy, &ev, XK_k, nullptr), -1);
    EXPECT_EQ(KeyHandler(second.get(), &ev, XK_k, nullptr), -1);
    EXPECT_EQ(hooked, (std::vector<intptr_t>{1, 1}));
    dummy->ParentClass(home);

    // Lookup by object and by X window agree. The root window and the windowless object have no
    // table.
    EXPECT_EQ(GetKeyclass(inSecond.get()), second->Keyclass());
    EXPECT_EQ(GetKeyclass(d, inSecond->win), second->Keyclass());
    EXPECT_EQ(GetKeyclass(d, window->window()), keys);
    EXPECT_EQ(GetKeyclass(d, DefaultRootWindow(d)), nullptr);
    EXPECT_EQ(GetKeyclass(&loose), nullptr);
}

TEST_F(KeyTable, CopyingATableMovesItToTheOtherWindowAndTheWrongFormWarns)
{
    std::unique_ptr<Xwindows> second(new Xwindows);
    second->Name("second");
    ASSERT_EQ(second->Create(400, 0, 200, 100), 1);
    keyclass *other = second->Keyclass();
    keys->SendHookTo(XK_k, 0, recordHook, 1);
    other->SendHookTo(XK_k, 0, recordHook, 2);
    XEvent ev = press(XK_k);

    {
        kt_test::StderrCapture capture;
        *keys = *other;
        EXPECT_EQ(capture.text(), "");
    }
    // After the copy, the second window's key runs the first table's binding, and the main window
    // is left with no table.
    EXPECT_EQ(KeyHandler(second.get(), &ev, XK_k, nullptr), -1);
    EXPECT_EQ(hooked, std::vector<intptr_t>{1}) << "the older table serves the window first";
    EXPECT_EQ(KeyHandler(window, &ev, XK_k, nullptr), 0) << "no table serves the first window";

    kt_test::StderrCapture capture;
    *other = keys;
    EXPECT_EQ(capture.text(), "Warning in class demo.second.keyclass:\n"
                              "Program uses wrong way to copy keyclass for different windows.\n"
                              "Should be *x1=*x2, not *x1=x2.\n");
}

TEST_F(KeyTable, AWindowDeletesItsTableAndATableDeletedAloneIsMadeAgain)
{
    EXPECT_EQ(keys->ParentClass(), window);
    EXPECT_STREQ(keys->FullName(), "demo.main.keyclass");
    // Destroying the window deletes its table.
    window->Destroy();
    EXPECT_EQ(GetKeyclass(window), nullptr);
    ASSERT_EQ(window->Create(0, 0, 300, 200), 1);
    keyclass *made = window->Keyclass();
    ASSERT_NE(made, nullptr);
    delete made;                            // as deleting the window's object tree would
    // Asking again after the table was deleted on its own makes a new one.
    keyclass *again = window->Keyclass();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetKeyclass(window), again);
}

TEST_F(KeyTable, TheChordShiftControlAltKeypadEnterWritesTheClassViewSafely)
{
    // The pid keeps the fixed /tmp names apart between concurrent runs.
    std::string name = "kttestkey" + std::to_string(getpid());
    program->Name(name.c_str());
    std::string path = "/tmp/Ketrel_" + name + ".Ktobjf";
    std::string planted = home.path() + "/planted";
    { FILE *f = fopen(planted.c_str(), "w"); fputs("keep", f); fclose(f); }
    // A symlink planted at the output path lets the test see whether the save writes through it.
    ASSERT_EQ(symlink(planted.c_str(), path.c_str()), 0);

    window->Event(KeyPressMask);
    kt_test::movePointer(d, 1200, 1000);
    // The input focus is set so that the pressed keys reach the main window.
    XSetInputFocus(d, window->window(), RevertToPointerRoot, CurrentTime);
    drainQueue();
    const KeySym chord[] = {XK_Shift_L, XK_Control_L, XK_Alt_L};
    for (KeySym k : chord)
        kt_test::pressKey(d, k);
    kt_test::pressKey(d, XK_KP_Enter);
    kt_test::releaseKey(d, XK_KP_Enter);
    for (KeySym k : chord)
        kt_test::releaseKey(d, k);
    XEvent ev;
    auto nextPress = [&] { return XCheckTypedWindowEvent(d, window->window(), KeyPress, &ev); };
    // The modifier presses arrive first and are skipped. The loop waits until the press whose
    // unshifted keysym is KP_Enter arrives, and fails if none does.
    do {
        ASSERT_TRUE(kt_test::waitUntil(nextPress));
    } while (XLookupKeysym(&ev.xkey, 0) != XK_KP_Enter);

    kt_test::StderrCapture capture;
    // The event's state carries Shift, Control and Alt from the real presses, which the chord
    // needs.
    EXPECT_EQ(KeyHandler(window, &ev, XK_KP_Enter, nullptr), -1);
    EXPECT_EQ(capture.text(), "Class view saved\n");
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the planted link is replaced, not followed";
    EXPECT_EQ(kt_test::readFile(planted), "keep");
    // The saved list names the window's keyclass by its full name after "P".
    EXPECT_NE(kt_test::readFile(path).find("P" + name + ".main.keyclass\n"), std::string::npos);
    unlink(path.c_str());
    // The run-time resource file is written alongside and removed too.
    unlink(("/tmp/Ketrel_" + name + ".resbase").c_str());
}
