/* Lock and busy states with their deferral, the keyboard focus they take
 * and give back, pointer grabs and the input restriction. */
#include "gadget_fixture.h"

#include "core/xerrors_internal.h"
#include "gadget/dispatch_p.h"
#include "gadget/gadget_p.h"
#include <ketrel/resource.h>

#include <X11/cursorfont.h>

#include <functional>
#include <memory>

namespace {

using Calls = std::vector<std::string>;

// What the dispatcher does when a press or a hover ends.
void endOfPress(gadget *g)
{
    // The press and hover bits are cleared before Glock and Gblock run, because the tests below
    // show a deferred lock or busy state taking effect only once neither bit is set.
    g->active &= ~(GA_PRESSED | GA_HOVER);
    pgadget::of(g)->Glock();
    pgadget::of(g)->Gblock();
}

}  // namespace

// An idle gadget locks at once and redraws, and a second Lock draws nothing more. A gadget with
// GA_PRESSED set keeps gg_locked at 0 until endOfPress. An Unlock in between does not cancel that
// pending lock, so the gadget still ends up locked after the press.
TEST_F(GadgetTest, LockRedrawsAtOnceWhenIdleAndAfterAPressOtherwise)
{
    std::unique_ptr<Probe> g(place(new Probe));
    g->Lock();
    EXPECT_EQ(g->gg_locked(), 1);
    EXPECT_EQ(g->take(), Calls{"expose"});
    g->Lock();
    EXPECT_EQ(g->take(), Calls{}) << "locking twice draws once";
    g->Unlock();
    EXPECT_EQ(g->gg_locked(), 0);
    EXPECT_EQ(g->take(), Calls{"expose"});

    // The press is simulated by setting the active bit directly, so no pointer event is needed to
    // put the gadget mid-press.
    g->active = GA_PRESSED;
    g->Lock();
    EXPECT_EQ(g->gg_locked(), 0) << "the press finishes first";
    g->Unlock();                            // while pending: stays pending
    endOfPress(g.get());
    EXPECT_EQ(g->gg_locked(), 1);
    EXPECT_EQ(g->take(), Calls{"expose"});
}

// With only GM_HOVER, a lock during a hover waits and draws nothing until endOfPress. Adding
// GM_LOCKENDSHOVER ends the hover inside Lock itself: the hover bit is cleared, and the gadget
// records the release before the expose.
TEST_F(GadgetTest, LockingAHoverEndsItAtOnceOnlyWhenTheModeSaysSo)
{
    std::unique_ptr<Probe> waits(place(new Probe("waits")));
    waits->Mode(GM_HOVER);
    waits->active = GA_HOVER;
    waits->Lock();
    EXPECT_EQ(waits->gg_locked(), 0);
    EXPECT_EQ(waits->take(), Calls{});
    endOfPress(waits.get());
    EXPECT_EQ(waits->gg_locked(), 1);

    std::unique_ptr<Probe> ends(place(new Probe("ends")));
    ends->Mode(GM_LOCKENDSHOVER | GM_HOVER);
    ends->active = GA_HOVER;
    ends->Lock();
    EXPECT_EQ(ends->gg_locked(), 1);
    EXPECT_EQ(ends->gg_active() & GA_HOVER, 0u);
    EXPECT_EQ(ends->take(), (Calls{"release 7", "expose"}));
}

// A compound control's member forwards its events to the owner and holds
// the keys for it: locking the owner takes them from the member at once,
// and the member's own lock waits for its press but never for its hover.
TEST_F(GadgetTest, LockingACompoundTakesTheKeysFromItsMemberAndEndsTheMembersHover)
{
    // SendEventTo makes the member's events arrive at the owner, so the owner's recorded calls
    // show what happens to the member.
    std::unique_ptr<Probe> owner(place(new Probe("owner"), 10, 20, 200, 60));
    std::unique_ptr<Probe> member(new Probe("member"));
    member->Mode(GM_FOCUS | GM_HOVER);
    place(member.get(), 20, 30, 60, 20);
    member->SendEventTo(owner.get());
    std::unique_ptr<Probe> bystander(new Probe("bystander"));
    bystander->Mode(GM_FOCUS);
    place(bystander.get(), 10, 100);

    // With the focus on an unrelated gadget, locking the owner leaves keyactive alone.
    bystander->ActivateKey();
    owner->Lock();
    EXPECT_EQ(keyactive, bystander.get()) << "another gadget keeps the keys";
    owner->Unlock();

    member->ActivateKey();
    ASSERT_EQ(keyactive, member.get());
    // The member is marked pressed, so that the owner's lock has to take the keys while a press is
    // still under way.
    member->active |= GA_PRESSED;
    // Earlier records are discarded, so the next expectation sees only what Lock caused.
    owner->take();
    owner->Lock();
    EXPECT_EQ(keyactive, nullptr);
    EXPECT_EQ(owner->take(), (Calls{"release 4", "expose"}));
    member->Lock();
    EXPECT_EQ(member->gg_locked(), 0) << "the member's press finishes first";
    endOfPress(member.get());
    EXPECT_EQ(member->gg_locked(), 1);
    owner->Unlock();
    member->Unlock();

    // Unlike the press above, the member's hover ends inside its own Lock, even though its mode
    // lacks GM_LOCKENDSHOVER.
    member->active = GA_HOVER;
    owner->take();
    member->Lock();
    EXPECT_EQ(member->gg_locked(), 1);
    EXPECT_EQ(member->gg_active() & GA_HOVER, 0u);
    EXPECT_EQ(owner->take(), (Calls{"release 7", "expose"})) << "the owner sees the hover end";
}

// Block(0) releases the focus and records the gadget in its window, where Keyactive(nullptr)
// reports it. Unblock(0) then presses it back into focus. While busy, ActivateKey is refused.
TEST_F(GadgetTest, BusyTakesTheFocusAndUnblockGivesItBack)
{
    std::unique_ptr<Probe> g(new Probe);
    g->Mode(GM_FOCUS);
    place(g.get());
    g->ActivateKey();
    EXPECT_EQ(keyactive, g.get());
    EXPECT_EQ(g->take(), Calls{"press 4"});

    g->Block(0);
    EXPECT_TRUE(pgadget::of(g.get())->busy());
    EXPECT_EQ(keyactive, nullptr);
    EXPECT_EQ(window->Keyactive(nullptr), g.get()) << "its window remembers it";
    EXPECT_EQ(g->take(), Calls{"release 4"});
    g->ActivateKey();
    EXPECT_EQ(keyactive, nullptr) << "a busy gadget cannot take the focus";

    // focuswindow is set to this window for the Unblock and reset afterwards. The focus is dropped
    // too, so that later tests start without either.
    focuswindow = window->window();
    g->Unblock(0);
    EXPECT_FALSE(pgadget::of(g.get())->busy());
    EXPECT_EQ(keyactive, g.get());
    EXPECT_EQ(g->take(), Calls{"press 4"});
    focuswindow = 0;
    g->DeactivateKey();
}

// While busy, p->cursor() stays the watch. MCursor only records the new shape in cursorShape().
// Unblock then switches to a cursor for that recorded shape, which differs from the watch.
TEST_F(GadgetTest, TheWatchShowsWhileBusyAndTheChosenCursorAfter)
{
    std::unique_ptr<Probe> g(place(new Probe));
    pgadget *p = pgadget::of(g.get());
    g->Block(0);
    Cursor watch = p->cursor();
    EXPECT_NE(watch, 0u);
    g->MCursor(XC_xterm);
    EXPECT_EQ(p->cursor(), watch) << "the watch stays while busy";
    EXPECT_EQ(p->cursorShape(), XC_xterm);
    g->Unblock(0);
    EXPECT_NE(p->cursor(), 0u);
    EXPECT_NE(p->cursor(), watch);
    EXPECT_EQ(p->cursorShape(), XC_xterm);
}

// Gadgets of one cursor shape share one cursor (the busy watch, a link's
// hand): it stays valid on the server while anyone holds it and is freed
// with its last holder.
TEST_F(GadgetTest, GadgetsOfOneCursorShapeShareOneCursorUntilTheLastLetsGo)
{
    std::unique_ptr<Probe> a(place(new Probe("a"))), b(place(new Probe("b"), 100));
    pgadget *pa = pgadget::of(a.get()), *pb = pgadget::of(b.get());
    // Whether the server still knows a cursor: defining it on a window of
    // the test's own fails once it is freed.
    Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // Defining the cursor on the test's own window under QuietXErrors is a way to ask the server
    // whether the id is still valid. The cursor is undefined again, so the window never holds a
    // reference to it.
    auto known = [&](Cursor c) {
        kt_internal::QuietXErrors quiet(d);
        XDefineCursor(d, probe, c);
        bool failed = quiet.failed();
        XUndefineCursor(d, probe);
        return !failed;
    };
    // Each case takes the same shape on both gadgets and expects one shared id. After the first
    // letGo the id must still be known, and after the second it must be gone. MCursor(-1) lets go
    // of a chosen shape.
    struct Case {
        const char *what;
        std::function<void(gadget *)> take, letGo;
    } cases[] = {
        {"a chosen shape", [](gadget *g) { g->MCursor(XC_hand2); }, [](gadget *g) { g->MCursor(-1); }},
        {"the busy watch", [](gadget *g) { g->Block(0); }, [](gadget *g) { g->Unblock(0); }},
    };
    for (const Case &c : cases) {
        c.take(a.get());
        c.take(b.get());
        const Cursor shared = pa->cursor();
        EXPECT_NE(shared, 0u) << c.what;
        EXPECT_EQ(pb->cursor(), shared) << c.what;
        c.letGo(a.get());
        EXPECT_TRUE(known(shared)) << c.what << ": still held by the other gadget";
        c.letGo(b.get());
        EXPECT_FALSE(known(shared)) << c.what << ": freed with the last holder";
    }
    XDestroyWindow(d, probe);
}

// The hover makes Block defer. Unblock must clear that pending request, or the Gblock in
// endOfPress would make the gadget busy with no Unblock left to end it.
TEST_F(GadgetTest, UnblockBeforeTheBusyStateTookEffectCancelsIt)
{
    std::unique_ptr<Probe> g(place(new Probe));
    g->Mode(GM_HOVER);
    g->active = GA_HOVER;           // Block waits for the hover's end
    g->Block(0);
    EXPECT_FALSE(pgadget::of(g.get())->busy());
    g->Unblock(0);                  // e.g. a modal dialog closed by keyboard
    endOfPress(g.get());
    EXPECT_FALSE(pgadget::of(g.get())->busy()) << "it must not turn busy for good";
}

// Moving the focus from a to b releases a and leaves a as its window's remembered gadget. Deleting
// the focused gadget clears keyactive. Deleting the remembered one clears the window's memory, so
// neither is left pointing at a freed gadget.
TEST_F(GadgetTest, FocusMovesBetweenGadgetsAndTheOldWindowRemembersItsOwn)
{
    std::unique_ptr<Probe> a(new Probe("a")), b(new Probe("b")), deaf(new Probe("deaf"));
    a->Mode(GM_FOCUS);
    b->Mode(GM_FOCUS);
    place(a.get());
    place(b.get(), 100);
    place(deaf.get(), 200);
    a->ActivateKey();
    b->ActivateKey();
    EXPECT_EQ(keyactive, b.get());
    EXPECT_EQ(a->take(), (Calls{"press 4", "release 4"}));
    EXPECT_EQ(window->Keyactive(nullptr), a.get());
    EXPECT_EQ(a->gg_active() & GA_FOCUS, 0u);
    EXPECT_EQ(b->gg_active() & GA_FOCUS, GA_FOCUS);

    deaf->ActivateKey();
    EXPECT_EQ(keyactive, b.get()) << "without GM_FOCUS a gadget takes no focus";

    b.reset();
    EXPECT_EQ(keyactive, nullptr) << "a deleted gadget is forgotten";
    a.reset();
    EXPECT_EQ(window->Keyactive(nullptr), nullptr);
}

// IgnoreExcept pushes a level and sets onlywindow. A focus outside the restricted window is
// released and not remembered, and it cannot be taken back while the restriction holds.
// IgnoreNothing pops back through w2 to w1 and then to 0. A pop on an empty stack stays at 0.
TEST_F(GadgetTest, RestrictionLevelsNestAndEvictAFocusOutside)
{
    std::unique_ptr<Probe> inner(new Probe("inner")), outer(new Probe("outer"));
    outer->Mode(GM_FOCUS);
    place(inner.get());
    place(outer.get(), 100);
    outer->ActivateKey();
    outer->take();

    Window w1 = inner->gg_win(), w2 = window->window();
    inner->IgnoreExcept(w1);
    EXPECT_EQ(onlywindow, w1);
    EXPECT_EQ(keyactive, nullptr);
    EXPECT_EQ(outer->take(), Calls{"release 4"});
    EXPECT_EQ(window->Keyactive(nullptr), nullptr) << "evicted, not remembered";
    outer->ActivateKey();
    EXPECT_EQ(keyactive, nullptr) << "the focus cannot leave the restriction";

    inner->IgnoreExcept(w2);
    EXPECT_EQ(onlywindow, w2);
    gadget::IgnoreNothing();
    EXPECT_EQ(onlywindow, w1);
    gadget::IgnoreNothing();
    EXPECT_EQ(onlywindow, 0u);
    gadget::IgnoreNothing();
    EXPECT_EQ(onlywindow, 0u) << "an empty stack leaves no restriction";
}

// Of 42 pushes, only 40 are accepted, so onlywindow stops at window 40 and a message goes to
// stderr. The two refused pushes are still matched by the first two pops, which leave onlywindow
// at 40. The remaining 40 pops bring it to 0, so every push has exactly one pop.
TEST_F(GadgetTest, TooManyRestrictionLevelsAreRefusedSymmetrically)
{
    std::unique_ptr<Probe> g(place(new Probe));
    kt_test::StderrCapture capture;
    for (Window w = 1; w <= 42; w++)
        g->IgnoreExcept(w);
    EXPECT_EQ(onlywindow, 40u);
    for (int i = 0; i < 2; i++)
        gadget::IgnoreNothing();
    EXPECT_EQ(onlywindow, 40u) << "the refused levels are popped first";
    for (int i = 0; i < 40; i++)
        gadget::IgnoreNothing();
    EXPECT_EQ(onlywindow, 0u);
    EXPECT_NE(capture.text().find("Too many nested input restrictions"), std::string::npos);
}

namespace {

// Whether another client can grab the pointer right now.
bool pointerIsFree(Display *other)
{
    // A grab on a second connection succeeds only if no other client holds the pointer. A
    // successful grab is released at once, and the XSync makes that release reach the server
    // before the caller goes on.
    int status = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask, GrabModeAsync,
                              GrabModeAsync, None, None, CurrentTime);
    if (status == GrabSuccess)
        XUngrabPointer(other, CurrentTime);
    XSync(other, False);
    return status == GrabSuccess;
}

}  // namespace

TEST_F(GadgetTest, NestedGrabsRenewTheOuterOneAndLiftTheRestrictionMeanwhile)
{
    // The menu's grab lifts popupWindow's restriction while it lasts. The submenu's grab and
    // ungrab hand the pointer back to the menu, whose GRABBED flag stays set. Ungrabbing the menu
    // frees the pointer and restores the restriction, and the final IgnoreNothing pops that
    // restriction.
    std::unique_ptr<Probe> popupWindow(place(new Probe("popupwindow")));
    std::unique_ptr<Probe> menu(place(new Probe("menu"), 100));
    std::unique_ptr<Probe> submenu(place(new Probe("submenu"), 200));
    Display *other = kt_test::openDisplay();
    ASSERT_TRUE(pointerIsFree(other));

    popupWindow->IgnoreExcept(popupWindow->gg_win());
    EXPECT_EQ(menu->GrabPointer(False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None), GrabSuccess);
    XSync(d, False);
    EXPECT_EQ(onlywindow, 0u) << "the grab confines the pointer itself";
    EXPECT_FALSE(pointerIsFree(other));

    EXPECT_EQ(submenu->GrabPointer(False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None), GrabSuccess);
    submenu->UngrabPointer();
    XSync(d, False);
    EXPECT_FALSE(pointerIsFree(other)) << "the outer grab is renewed";
    EXPECT_TRUE(pgadget::of(menu.get())->flags & pgadget::GRABBED);

    menu->UngrabPointer();
    XSync(d, False);
    EXPECT_TRUE(pointerIsFree(other));
    EXPECT_EQ(onlywindow, popupWindow->gg_win()) << "the restriction is back";
    gadget::IgnoreNothing();
    XCloseDisplay(other);
}

// Grabbing on an unmapped window returns GrabNotViewable and sets no GRABBED flag. The shown
// gadget's grab and ungrab must then leave the pointer free, because no record of the hidden
// gadget remains to be grabbed again.
TEST_F(GadgetTest, AFailedGrabLeavesNothingBehind)
{
    std::unique_ptr<Probe> hidden(new Probe("hidden"));
    place(hidden.get());
    XUnmapWindow(d, hidden->gg_win());
    XSync(d, False);
    std::unique_ptr<Probe> shown(place(new Probe("shown"), 100));
    Display *other = kt_test::openDisplay();

    EXPECT_EQ(hidden->GrabPointer(False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None),
              GrabNotViewable);
    EXPECT_FALSE(pgadget::of(hidden.get())->flags & pgadget::GRABBED);
    hidden->UngrabPointer();
    EXPECT_EQ(shown->GrabPointer(False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None), GrabSuccess);
    shown->UngrabPointer();
    XSync(d, False);
    EXPECT_TRUE(pointerIsFree(other)) << "no stale record was grabbed again";
    EXPECT_EQ(onlywindow, 0u);
    XCloseDisplay(other);
}

// Deleting the inner gadget while it holds the grab removes it from the stack and hands the grab
// back to the outer gadget.
TEST_F(GadgetTest, ADeletedGadgetLeavesTheGrabStack)
{
    std::unique_ptr<Probe> outer(place(new Probe("outer")));
    Probe *inner = place(new Probe("inner"), 100);
    Display *other = kt_test::openDisplay();
    outer->GrabPointer(False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None);
    inner->GrabPointer(False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None);
    delete inner;                       // without ungrabbing
    XSync(d, False);
    EXPECT_TRUE(pgadget::of(outer.get())->flags & pgadget::GRABBED);
    EXPECT_FALSE(pointerIsFree(other));
    outer->UngrabPointer();
    gadget::IgnoreNothing();            // the level the deleted gadget's grab entered
    XSync(d, False);
    EXPECT_TRUE(pointerIsFree(other));
    XCloseDisplay(other);
}

// For windows in the gadget table, gadgetWindowInside answers by itself. A window counts as inside
// itself, and neither a sibling nor a parent counts as inside its child. A plain X window needs
// the server to be asked, and window 0 is never inside.
TEST_F(GadgetTest, InsideTheRestrictionIsKnownWithoutAskingTheServer)
{
    std::unique_ptr<Probe> outer(place(new Probe("outer"), 10, 10, 200, 100));
    std::unique_ptr<Probe> inner(new Probe("inner"));
    inner->ParentClass(outer.get());
    inner->Dimensions(outer->gg_win(), 5, 5, 50, 30);
    ASSERT_EQ(inner->Create(), 1);
    std::unique_ptr<Probe> beside(place(new Probe("beside"), 220, 10, 50, 30));
    // A plain X window inside a gadget, unknown to the window table.
    Window plain = XCreateSimpleWindow(d, inner->gg_win(), 0, 0, 5, 5, 0, 0, 0);
    XSync(d, False);

    // An unchanged NextRequest shows that no protocol request was issued by the five calls.
    unsigned long before = NextRequest(d);
    EXPECT_TRUE(kt_internal::gadgetWindowInside(d, inner->gg_win(), outer->gg_win()));
    EXPECT_TRUE(kt_internal::gadgetWindowInside(d, inner->gg_win(), window->window()));
    EXPECT_TRUE(kt_internal::gadgetWindowInside(d, outer->gg_win(), outer->gg_win()));
    EXPECT_FALSE(kt_internal::gadgetWindowInside(d, beside->gg_win(), outer->gg_win()));
    EXPECT_FALSE(kt_internal::gadgetWindowInside(d, outer->gg_win(), inner->gg_win()));
    EXPECT_EQ(NextRequest(d), before) << "no request for gadgets of this process";

    EXPECT_TRUE(kt_internal::gadgetWindowInside(d, plain, outer->gg_win())) << "asked past the gadgets";
    EXPECT_FALSE(kt_internal::gadgetWindowInside(d, 0, outer->gg_win()));
    XDestroyWindow(d, plain);
}
