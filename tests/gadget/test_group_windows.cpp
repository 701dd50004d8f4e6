/* Groups on the private server: the windows of a nested layout sit where the
 * layout put them, resizing moves them and draws the new layout before it
 * returns, shadow pages switch, Free and the free-clear switch, locking
 * reaches every member, and zero sizes end the program. */
#include "gadget_fixture.h"

#include "gadget/gadget_p.h"
#include "gadget/group_p.h"
#include <ketrel/group.h>
#include <ketrel/lefttext.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

struct Geometry {
    int x, y, w, h;
    Window parent;
    int map_state;
};

Geometry geometryOf(Display *d, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return {-1, -1, -1, -1, 0, -1};
    return {a.x, a.y, a.width, a.height, GetParentWindow(d, w), a.map_state};
}

// The server agrees with the layout: every window at its gadget's
// rectangle, below its group's window.
void expectOnServer(Display *d, gadget &g, Window parent)
{
    ASSERT_NE(g.gg_win(), 0u) << g.FullName();
    Geometry s = geometryOf(d, g.gg_win());
    EXPECT_EQ(s.x, g.x) << g.FullName();
    EXPECT_EQ(s.y, g.y) << g.FullName();
    EXPECT_EQ(s.w, g.gg_width()) << g.FullName();
    EXPECT_EQ(s.h, g.gg_height()) << g.FullName();
    EXPECT_EQ(s.parent, parent) << g.FullName();
}

bool sawExpose(Probe &p)
{
    return std::find(p.calls.begin(), p.calls.end(), "expose event") != p.calls.end();
}

class GroupWindows : public GadgetTest {
protected:
    // top (vertical): row (horizontal: a, b), c
    void build()
    {
        row.Horiz();
        row.Name("row");
        top.Name("top");
        row.Add(&a)->Add(&b);
        top.Add(&row)->Add(&c);
        top.ParentClass(window);
    }
    void TearDown() override
    {
        // The windows go before the top-level window and the display.
        top.Free();
        GadgetTest::TearDown();
    }
    void expectLayoutOnServer()
    {
        XSync(d, False);
        expectOnServer(d, top, window->window());
        expectOnServer(d, row, top.gg_win());
        expectOnServer(d, a, row.gg_win());
        expectOnServer(d, b, row.gg_win());
        expectOnServer(d, c, top.gg_win());
    }

    group top, row;
    Probe a{"a"}, b{"b"}, c{"c"};
};

}  // namespace

TEST_F(GroupWindows, ANestedLayoutIsCreatedWhereItWasComputed)
{
    build();
    ASSERT_NE(top.Create(window->window()), 0);
    EXPECT_EQ(top.border_left, 2) << "the top group of a window has borders of 2";
    EXPECT_EQ(top.gg_width(), 300);
    EXPECT_EQ(top.gg_height(), 200);
    EXPECT_EQ(row.x, 2);
    EXPECT_EQ(row.y, 2);
    EXPECT_EQ(row.gg_width(), 296);
    EXPECT_EQ(row.gg_height(), 98);
    EXPECT_EQ(b.x, 148);
    EXPECT_EQ(c.y, 100);
    expectLayoutOnServer();
    EXPECT_EQ(geometryOf(d, a.gg_win()).map_state, IsViewable);
    EXPECT_TRUE(pgadget::of(&top)->mode & GM_COMPRESSEXPOSE) << "exposures of the group window are compressed";
}

TEST_F(GroupWindows, ResizingMovesEveryWindowAndDrawsBeforeReturning)
{
    build();
    ASSERT_NE(top.Create(window->window()), 0);
    XSync(d, False);
    XEvent ev;
    while (XCheckMaskEvent(d, ExposureMask, &ev))
        gadget::HandleEvent(&ev);
    a.take();

    // An exposure that no gadget takes, queued ahead of the others, must
    // neither be lost nor hold the others back.
    XEvent foreign = {};
    foreign.xexpose.type = Expose;
    foreign.xexpose.display = d;
    foreign.xexpose.window = window->window();
    foreign.xexpose.width = foreign.xexpose.height = 1;
    XPutBackEvent(d, &foreign);

    XResizeWindow(d, window->window(), 400, 260);
    XSync(d, False);
    top.Resize(window->window());
    EXPECT_EQ(top.gg_width(), 400);
    EXPECT_EQ(row.gg_width(), 396);
    EXPECT_EQ(b.x, 198);
    EXPECT_EQ(c.y, 130);
    expectLayoutOnServer();
    EXPECT_TRUE(sawExpose(a)) << "the grown member was drawn within the resize";

    bool foreignKept = false;
    while (XCheckMaskEvent(d, ExposureMask, &ev))
        foreignKept = foreignKept || ev.xexpose.window == window->window();
    EXPECT_TRUE(foreignKept);

    // Resize to the current size does nothing, even with stale members.
    c.width = 3;
    top.Resize(top.gg_width(), top.gg_height());
    EXPECT_EQ(c.width, 3);
    top.Resize(200, 100);
    EXPECT_EQ(c.width, 196);
    expectLayoutOnServer();
}

namespace {

// Members that log every exposure they are handed, with the request that
// caused it (the event's serial), into one log for all of them.
struct Exposure {
    Window win;
    unsigned long serial;
};

class ExposeLog : public gadget {
public:
    explicit ExposeLog(std::vector<Exposure> &into) : log(into) {}
    void GExpose(XEvent *ev) override
    {
        if (ev)
            log.push_back({gg_win(), ev->xany.serial});
    }
    std::vector<Exposure> &log;
};

// Every member exposed exactly once, in the order of the requests that
// exposed them (the order the server queued the exposures).
void expectEachOnceInQueueOrder(const std::vector<Exposure> &log, const std::vector<std::unique_ptr<ExposeLog>> &members)
{
    std::vector<Window> seen;
    for (size_t i = 0; i < log.size(); i++) {
        seen.push_back(log[i].win);
        if (i > 0) {
            EXPECT_LE(log[i - 1].serial, log[i].serial) << "exposure " << i << " handled before an older one";
        }
    }
    std::sort(seen.begin(), seen.end());
    std::vector<Window> expected;
    for (const auto &m : members)
        expected.push_back(m->gg_win());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
}

}  // namespace

TEST_F(GroupWindows, ManyMembersAreExposedOnceEachInTheOrderOfTheirExposures)
{
    std::vector<Exposure> log;
    std::vector<std::unique_ptr<ExposeLog>> members;
    group g;
    g.Name("many");
    g.ParentClass(window);
    for (int i = 0; i < 60; i++) {
        members.emplace_back(new ExposeLog(log));
        g.Add(members.back().get());
    }
    // The window is shown: each member is exposed by its own map request.
    ASSERT_NE(g.Create(window->window(), 0, 0, 120, 180), 0);
    kt_test::drain();
    {
        SCOPED_TRACE("after the map");
        expectEachOnceInQueueOrder(log, members);
        EXPECT_LT(log.front().serial, log.back().serial) << "the maps are separate requests";
    }

    // Every member grows; the resize draws them before it returns.
    log.clear();
    g.Resize(240, 190);
    {
        SCOPED_TRACE("within the resize");
        expectEachOnceInQueueOrder(log, members);
    }
    log.clear();
    kt_test::drain();
    EXPECT_TRUE(log.empty()) << "nothing left to expose once more";
    g.Free();
}

TEST_F(GroupWindows, DisableExposeLeavesTheExposuresInTheQueue)
{
    for (const char *value : {"TRUE", "tRuE"}) {
        SCOPED_TRACE(value);
        Probe p("p");
        group g;
        g.Name("quiet");
        g.ParentClass(window);
        g.SetResource("disableexpose", value);
        g.Add(&p);
        ASSERT_NE(g.Create(window->window(), 0, 0, 50, 50), 0);
        XSync(d, False);
        XEvent ev;
        while (XCheckMaskEvent(d, ExposureMask, &ev))
            ;
        g.Resize(120, 90);
        EXPECT_FALSE(sawExpose(p));
        XSync(d, False);
        bool pending = false;
        while (XCheckMaskEvent(d, ExposureMask, &ev))
            pending = pending || ev.xexpose.window == p.gg_win();
        EXPECT_TRUE(pending);
    }
}

TEST_F(GroupWindows, ShadowPagesShareOnePlaceAndOneIsShown)
{
    // Members before their groups, so that the groups go first.
    Probe one("one"), two("two");
    group first, second;
    group outer;
    first.Name("first");
    second.Name("second");
    first.Add(&one);
    second.Add(&two);
    first.AddShadow(&second);
    outer.Add(&first);
    outer.ParentClass(window);
    ASSERT_NE(outer.Create(window->window()), 0);
    XSync(d, False);

    ASSERT_NE(second.gg_win(), 0u) << "creating one page creates the ring";
    EXPECT_EQ(second.ParentClass(), first.ParentClass());
    Geometry g1 = geometryOf(d, first.gg_win()), g2 = geometryOf(d, second.gg_win());
    EXPECT_EQ(g1.x, g2.x);
    EXPECT_EQ(g1.w, g2.w);
    EXPECT_EQ(g2.parent, outer.gg_win());
    EXPECT_EQ(g1.map_state, IsViewable);
    EXPECT_EQ(g2.map_state, IsUnmapped);

    second.Show();
    XSync(d, False);
    EXPECT_EQ(geometryOf(d, first.gg_win()).map_state, IsUnmapped);
    EXPECT_EQ(geometryOf(d, second.gg_win()).map_state, IsViewable);
    EXPECT_EQ(geometryOf(d, two.gg_win()).map_state, IsViewable);
    second.Show();
    XSync(d, False);
    EXPECT_EQ(geometryOf(d, second.gg_win()).map_state, IsViewable);
    EXPECT_EQ(geometryOf(d, first.gg_win()).map_state, IsUnmapped);

    outer.Free();
    EXPECT_EQ(second.gg_win(), 0u) << "freeing a page frees its ring";
}

TEST_F(GroupWindows, WithoutFreeClearAFreedGroupIsCreatedAgainAsItWas)
{
    build();
    group_free_clear = 0;
    ASSERT_NE(top.Create(window->window()), 0);
    top.Free();
    EXPECT_EQ(a.gg_win(), 0u);
    EXPECT_EQ(row.gg_win(), 0u);
    EXPECT_EQ(pgroup::of(&top)->count(), 2);
    EXPECT_EQ(top.limits_valid, 0) << "measured again at the next creation";
    ASSERT_NE(top.Create(window->window()), 0);
    group_free_clear = 1;
    EXPECT_EQ(top.limits_valid, 1);
    expectLayoutOnServer();
}

TEST_F(GroupWindows, LockingAndBlockingReachEveryMemberAndPage)
{
    Probe one("one"), two("two"), three("three");
    group first, second;
    group outer;
    first.Add(&one);
    second.Add(&two);
    first.AddShadow(&second);
    outer.Add(&first)->Add(&three);
    outer.ParentClass(window);
    ASSERT_NE(outer.Create(window->window()), 0);

    outer.Lock();
    for (gadget *g : {static_cast<gadget *>(&outer), static_cast<gadget *>(&second), static_cast<gadget *>(&two),
                      static_cast<gadget *>(&three)})
        EXPECT_EQ(g->gg_locked(), 1) << g->FullName();
    outer.Unlock();
    EXPECT_EQ(two.gg_locked(), 0);
    EXPECT_EQ(outer.gg_locked(), 0);

    outer.Block(0);
    EXPECT_TRUE(pgadget::of(&two)->busy());
    EXPECT_TRUE(pgadget::of(&three)->busy());
    outer.Unblock(0);
    EXPECT_FALSE(pgadget::of(&two)->busy());
}

TEST_F(GroupWindows, TheLabelsShortcutSelectsTheLabelledGadget)
{
    // Keys reach the window that has the X focus while the pointer is
    // outside every window.
    kt_test::movePointer(d, 1200, 1000);
    window->Event(KeyPressMask | FocusChangeMask);
    XSetInputFocus(d, window->window(), RevertToPointerRoot, CurrentTime);
    Probe button("button");
    button.ID(7);
    button.SetKeyHandler(2);
    button.Mode(GM_FOCUS);  // like a button, it can take the keyboard focus
    group g;
    g.ParentClass(window);
    g.Add(&button, "_Save");
    ASSERT_NE(g.Create(window->window()), 0);
    XSync(d, False);

    kt_test::drain();
    kt_test::type(d, XK_s);
    EXPECT_EQ(kt_test::drain(), std::vector<int>{7});
    g.Free();
}

TEST_F(GroupWindows, ALabelledMemberGetsAWrapperThatFreeDeletes)
{
    Probe button("button");
    group g;
    g.Name("form");
    g.ParentClass(window);
    g.Add(&button, "_Save");
    pgroup *p = pgroup::of(&g);
    ASSERT_EQ(p->count(), 1);
    lefttext *wrapper = p->members[0].label();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(p->members[0].gg, wrapper);
    EXPECT_EQ(wrapper->Name(), nullptr) << "unnamed, so the button keeps its name under the group";
    EXPECT_STREQ(button.FullName(), "demo.main.form.button");
    ASSERT_NE(pgadget::of(&button)->more, nullptr);
    ASSERT_NE(pgadget::of(&button)->more->keys, nullptr);
    EXPECT_EQ(pgadget::of(&button)->more->keys->keyqueue[0], 's') << "the label's shortcut is bound to the button";

    ASSERT_NE(g.Create(window->window()), 0);
    XSync(d, False);
    EXPECT_EQ(GetParentWindow(d, button.gg_win()), wrapper->gg_win());
    EXPECT_GT(button.x, 0) << "to the right of its label";
    g.Free();   // deletes the wrapper; ASan sees a leak or a double free
    EXPECT_EQ(p->count(), 0);
    EXPECT_STREQ(button.Name(), "button");
}

TEST_F(GroupWindows, MembersDestroyedBeforeTheirGroupLeaveIt)
{
    group g;
    g.Name("form");
    g.ParentClass(window);
    Probe kept("kept");
    g.Add(&kept);
    {
        Probe plain("plain"), labelled("labelled"), older("older");
        group inner;
        Probe newer("newer");
        inner.Add(&older)->Add(&newer);
        g.Add(&plain)->Add(&labelled, "_Name")->Add(&inner);
        ASSERT_NE(g.Create(window->window()), 0);
        XSync(d, False);
        ASSERT_EQ(pgroup::of(&g)->count(), 4);
    }   // destroyed in the reverse order, their windows with them
    pgroup *p = pgroup::of(&g);
    ASSERT_EQ(p->count(), 1) << "the labelled gadget takes its label along";
    EXPECT_EQ(p->members[0].gg, &kept);
    EXPECT_TRUE(p->labels.empty()) << "and the record of the two";
    g.limits_valid = 0;
    g.GSetLimits();
    g.Resize(150, 80);
    g.Lock();
    EXPECT_TRUE(kept.gg_locked());
}

namespace {

// A member that, once its own window is freed, has another client send a
// message to an older member's window and waits for it: the group's window,
// and the older member's inside it, still exist on the server then.
class SendsToOlder : public Probe {
public:
    SendsToOlder(Display *from, Window &to) : Probe("sender"), other(from), target(to) {}
    void Free() override
    {
        const bool had = gg_win() != 0;
        Display *d = display();
        gadget::Free();
        if (!had)
            return;
        XSync(d, False);    // the message follows every request so far
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = target;
        ev.xclient.format = 32;
        XSendEvent(other, target, False, NoEventMask, &ev);
        XClearArea(other, target, 0, 0, 0, 0, True);
        XSync(other, False);
        XSync(d, False);    // read by Xlib while the group is being freed
    }

private:
    Display *other;
    Window &target;
};

}  // namespace

// However a member's window goes, alone or with its group, it is gone on
// the server; freed with its group, it goes with the group's window and
// takes no request of its own: one per GC and one for the whole tree.
TEST_F(GroupWindows, AFreedMembersWindowIsGoneOnTheServerAloneOrWithItsGroup)
{
    struct Case {
        const char *name;
        std::function<void()> free;
        unsigned long requests;
    } cases[] = {
        {"freed alone", [&] { a.Free(); }, 2},
        {"freed with its group", [&] { top.Free(); }, 5 + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build();
        ASSERT_NE(top.Create(window->window()), 0);
        XSync(d, False);
        const Window member = a.gg_win();
        const unsigned long before = XNextRequest(d);
        c.free();
        EXPECT_EQ(XNextRequest(d) - before, c.requests);
        XSync(d, False);
        const std::vector<Window> left = kt_test::windowsBelow(d, window->window());
        EXPECT_EQ(std::count(left.begin(), left.end(), member), 0);
        EXPECT_EQ(left.size(), top.gg_win() ? 4u : 0u) << "the others stay while their group does";
        top.Free();
        EXPECT_TRUE(kt_test::windowsBelow(d, window->window()).empty());
    }
}

// Between a member's free and its group's window going, the member's
// window still exists and may be sent events; none reaches anyone, even
// when Xlib reads it after later requests than the member's free.
TEST_F(GroupWindows, NoEventOfAMemberFreedWithItsGroupIsHandedOn)
{
    Display *other = kt_test::openDisplay();
    ASSERT_NE(other, nullptr);
    Window older = 0;
    group g, inner;
    g.Name("form");
    g.ParentClass(window);
    Probe first("first");
    SendsToOlder last(other, older);
    inner.Add(&first);
    g.Add(&inner)->Add(&last);
    ASSERT_NE(g.Create(window->window()), 0);
    kt_test::drain();
    older = first.gg_win();
    g.Free();

    std::vector<Window> handedOn;
    XEvent ev;
    XSync(d, False);
    while (gadget::UpdateEvent(&ev) >= 0)
        handedOn.push_back(ev.xany.window);
    EXPECT_EQ(std::count(handedOn.begin(), handedOn.end(), older), 0);
    XCloseDisplay(other);
}

namespace {

// A group whose first member is given a zero maximum: its window is made,
// then the member's creation stops the program.
void createWithZeroMember(int maxw, int maxh)
{
    kt_test::TempHome home;
    KTprogram program("demo", 0);
    program.Init(kt_test::displayName());
    Xwindows w;
    w.Create(0, 0, 100, 100);
    Probe zero("zero");
    Probe other("other");
    zero.maxwidth = maxw;
    zero.maxheight = maxh;
    zero.minwidth = zero.minheight = 0;
    group g;
    g.Add(&zero)->Add(&other);
    g.Dimensions(w.window(), 0, 0, 50, 50);
    g.Create();
}

}  // namespace

TEST(GroupFatalSizes, AMemberOfZeroWidthOrHeightEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(createWithZeroMember(0, 100), testing::ExitedWithCode(10),
                "Internal error, gadget width of was calculated to zero!!\nTerminating");
    EXPECT_EXIT(createWithZeroMember(100, 0), testing::ExitedWithCode(10),
                "Internal error, gadget height was calculated to zero!!\nTerminating");
}
