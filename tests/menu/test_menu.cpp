/* The menu bar of an application window, driven through XTest: menus
 * opened from their titles and switched by moving over another title,
 * items chosen with the mouse, the keys and their shortcuts, what
 * Selection() then says, and the help menu: present unless left out, its
 * entries handled by the bar itself, its close entry closing the window. */
#include "menu_fixture.h"

#include <ketrel/appwindow.h>
#include <ketrel/group.h>
#include <ketrel/menu.h>
#include "menu/helpmenu_internal.h"
#include "menu/popup_p.h"
#include <ketrel/popup.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>
#include <string>

using namespace menutest;

namespace {

// Identifier given to the bar; appwindow::ID() reports it whenever an item of any of the bar's
// menus is chosen, so the tests tell items apart with Menu(), MID() and Selection().
constexpr int kBarId = 77;
// The MID the bar holds after F12 runs the help menu's settings entry; the unsigned literal is
// cast so it compares equal with MID()'s int.
constexpr int kSetupEntry = static_cast<int>(0x80000001u);

// A plain gadget whose minimum size is set before the base class computes its limits, giving the
// window's content a fixed size beside the bar.
class Block : public gadget {
public:
    Block() { Name("block"); }
    void GSetLimits() override
    {
        minwidth = 300;
        minheight = 120;
        gadget::GSetLimits();
    }
};

// What the help menu's entries asked the dialogs layer to open.
struct HelpCall {
    const char *entry;
    menu *bar;
    Xwindows *window;
};
// Shared by the hook lambdas, which capture nothing and so can reach only globals; cleared each
// time a RecordedHelpEntries is made.
std::vector<HelpCall> helpCalls;

// The help menu's hooks record their calls for the object's lifetime.
class RecordedHelpEntries {
public:
    // Installs the recording hooks and keeps the ones they replace, which the destructor puts
    // back, so hooks never leak into later tests.
    RecordedHelpEntries() : saved(kt_internal::setHelpMenuHooks(recording()))
    {
        helpCalls.clear();
    }
    ~RecordedHelpEntries() { kt_internal::setHelpMenuHooks(saved); }

private:
    static kt_internal::HelpMenuHooks recording()
    {
        kt_internal::HelpMenuHooks hooks;
        hooks.setupDialog = [](menu *b, Xwindows *w) { helpCalls.push_back({"setup", b, w}); };
        hooks.aboutLibrary = [](menu *b, Xwindows *w) { helpCalls.push_back({"about library", b, w}); };
        hooks.aboutProgram = [](menu *b, Xwindows *w) { helpCalls.push_back({"about program", b, w}); };
        return hooks;
    }

    kt_internal::HelpMenuHooks saved;
};

// What one stretch of serving saw; the overloads of record() fill and merge it.
struct Loop {
    Ids ids;                // identifiers reported
    int closes = 0;         // close requests the window did not handle
};

class MenuBar : public ::testing::Test {
protected:
    // The program exists before the window, and Init must succeed before display() is read; the
    // bar's ID is set before any test builds menus.
    void SetUp() override
    {
        kt_test::displayName();
        program = new KTprogram("demo", 0);
        window = new appwindow;
        ASSERT_EQ(window->Init(line.argc, line.argv.data()), 1);
        d = window->display();
        fixedFonts();
        content.reset(new group);
        member.reset(new Block);
        content->Add(member.get());
        bar.reset(new menu);
        bar->ID(kBarId);
    }
    // The window is closed before the bar and content go, and the program is deleted last, after
    // the window.
    void TearDown() override
    {
        window->Close();
        bar.reset();
        content.reset();
        member.reset();
        delete window;
        delete program;
    }

    // File (menu 1) and Edit (menu 2), as an application builds them.
    void buildMenus()
    {
        static const char *align[] = {"Left", "Centre", "Right", nullptr};
        bar->AddMenu("File");
        bar->Add("Open", "o", 1);
        bar->Add("Save", "s", 2);
        bar->AddRuler();
        bar->Add("Quit", "q", 3);
        bar->AddMenu("Edit");
        bar->Add("Cut", 4);
        bar->AddSel("Wrap", "w", 5);
        bar->AddMX(align, 6);
        bar->AddSub("More");
        bar->Add("Deep", 7);
        bar->EndSub();
    }

    // Waits until the bar is mapped, parks the pointer far away so it rests on no title, and gives
    // the window focus so typed keys reach it.
    void create()
    {
        window->SetMenu(bar.get());
        window->SetGroup(content.get());
        ASSERT_EQ(window->Create(), 1);
        serveUntil([this] { return mapped(d, bar->gg_win()); });
        kt_test::movePointer(d, 1200, 1000);
        XSetInputFocus(d, window->window(), RevertToPointerRoot, CurrentTime);
        settle();
    }

    // Serves the application's loop until `done` holds, then hands it what
    // is still queued; what it reported.
    Loop serveUntil(const std::function<bool()> &done)
    {
        Loop loop;
        // done() is tested before and after each tick, so serving stops as soon as the state
        // arrives; whatever is still queued then goes through settle(). A timeout fails the test
        // but still returns what was seen.
        EXPECT_TRUE(kt_test::waitUntil([&] {
            if (done())
                return true;
            record(loop, appwindow::TickEvent());
            return done();
        })) << "the awaited state never came";
        record(loop, settle());
        return loop;
    }
    // Hands everything queued to the application's loop; what it reported.
    Loop settle()
    {
        Loop loop;
        kt_test::serveWith([&] { record(loop, appwindow::UpdateEvent()); });
        return loop;
    }
    // A result of 1 is a reported identifier, taken from appwindow::ID() at once, before the next
    // event replaces it; 2 is a close request the window left to the application.
    static void record(Loop &loop, int result)
    {
        if (result == 1)
            loop.ids.push_back(appwindow::ID());
        if (result == 2)
            loop.closes++;
    }
    static void record(Loop &loop, const Loop &more)
    {
        loop.ids.insert(loop.ids.end(), more.ids.begin(), more.ids.end());
        loop.closes += more.closes;
    }

    popup *menuOf(const char *title)
    {
        // A bar's menus are named after it, so this finds nothing once Close has deleted them.
        std::string full = std::string(bar->FullName()) + "." + title;
        return dynamic_cast<popup *>(FindObject(full.c_str()));
    }

    // The root position of the middle of a title; titles start 5 pixels
    // inside the border, each as wide as its text plus 15.
    void titlePoint(const char *title, int &x, int &y)
    {
        int bx, by;
        GetPositionOnRoot(d, bar->gg_win(), bx, by);
        y = by + 10;
        // The help title sits at the right end; the others run left to right. For Edit: start at
        // bx + RealSize + 5, add 4 * 6 + 15 = 39 for File, then 10 to reach the middle, giving bx
        // + RealSize + 54.
        if (std::string(title) == "Ketrel") {
            x = bx + bar->gg_width() - bar->RealSize() - 5 - 20;
            return;
        }
        int at = bx + bar->RealSize() + 5;
        for (const char *t : {"File", "Edit"}) {
            if (std::string(t) == title)
                break;
            at += static_cast<int>(strlen(t)) * 6 + 15;
        }
        x = at + 10;
    }

    void clickTitle(const char *title)
    {
        int x, y;
        titlePoint(title, x, y);
        kt_test::movePointer(d, x, y);
        kt_test::click(d, 1);
        serveUntil([&] { return menuOf(title)->PopupOpen() != 0; });
    }

    void lineOf(const char *title, int n, int &x, int &y)
    {
        // Middle of line n, 30 pixels in, measured from the popup's own root box rather than the
        // bar.
        Box box = rootBox(d, ppopup::of(menuOf(title))->mainwindow.window());
        x = box.x + 30;
        y = box.y + kTop + n * kLine + kLine / 2;
    }

    Loop clickLine(const char *title, int n)
    {
        int x, y;
        lineOf(title, n, x, y);
        kt_test::movePointer(d, x, y);
        // Settling between the move and the click lets the menu highlight the line before the
        // press arrives.
        settle();
        kt_test::click(d, 1);
        return settle();
    }

    // The modifiers are held for each key, and each key is settled alone so every report is kept.
    Loop keys(std::vector<unsigned long> sequence, std::vector<unsigned long> modifiers = {})
    {
        Loop all;
        for (unsigned long key : sequence) {
            type(d, key, modifiers);
            record(all, settle());
        }
        return all;
    }

    kt_test::CommandLine line{{"demo"}};
    KTprogram *program = nullptr;
    appwindow *window = nullptr;
    Display *d = nullptr;
    std::unique_ptr<group> content;
    std::unique_ptr<Block> member;
    std::unique_ptr<menu> bar;
};

}  // namespace

TEST_F(MenuBar, AClickOnATitleOpensItsMenuAndAClickOnAnItemReportsTheBar)
{
    buildMenus();
    create();
    EXPECT_TRUE(menuOf("Ketrel")) << "the help menu is added at creation";

    clickTitle("File");
    // -1 means open and still waiting for a choice; 0 means closed.
    ASSERT_EQ(menuOf("File")->PopupOpen(), -1) << "the release of the opening click does not choose";
    Loop loop = clickLine("File", 1);
    EXPECT_EQ(loop.ids, Ids{kBarId});
    EXPECT_EQ(bar->Menu(), 1);
    EXPECT_EQ(bar->MID(), 2);
    EXPECT_EQ(bar->Selection(), 0x01000002);
}

TEST_F(MenuBar, DraggingFromOneTitleToAnotherSwitchesMenus)
{
    buildMenus();
    create();
    int x, y;
    titlePoint("File", x, y);
    kt_test::movePointer(d, x, y);
    // The button stays down while the pointer moves, so reaching Edit must close File and open
    // Edit within one drag.
    kt_test::pressButton(d, 1);
    serveUntil([&] { return menuOf("File")->PopupOpen() != 0; });
    titlePoint("Edit", x, y);
    kt_test::movePointer(d, x, y);
    serveUntil([&] { return menuOf("Edit")->PopupOpen() != 0; });
    EXPECT_EQ(menuOf("File")->PopupOpen(), 0);
    ASSERT_EQ(menuOf("Edit")->PopupOpen(), -1);

    lineOf("Edit", 0, x, y);
    kt_test::movePointer(d, x, y);
    settle();
    kt_test::releaseButton(d, 1);
    Loop loop = serveUntil([&] { return menuOf("Edit")->PopupOpen() == 0; });
    EXPECT_EQ(loop.ids, Ids{kBarId});
    EXPECT_EQ(bar->Menu(), 2);
    EXPECT_EQ(bar->Selection(), 0x02000004);
}

TEST_F(MenuBar, AReleaseOnAnotherTitleAfterNoChoiceOpensThatMenu)
{
    buildMenus();
    create();
    clickTitle("File");
    int x, y;
    titlePoint("Edit", x, y);
    kt_test::movePointer(d, x, y);
    settle();
    // With no choice made in File, a click on Edit only opens that menu and reports nothing.
    kt_test::click(d, 1);
    Loop loop = serveUntil([&] { return menuOf("Edit")->PopupOpen() != 0; });
    EXPECT_EQ(loop.ids, Ids{});
    EXPECT_EQ(menuOf("File")->PopupOpen(), 0);
    EXPECT_EQ(menuOf("Edit")->PopupOpen(), -1);
}

TEST_F(MenuBar, KeysChooseInAnOpenMenu)
{
    buildMenus();
    create();
    struct Case {
        const char *title;
        std::vector<unsigned long> keys;
        Ids reported;
        int selection;      // checked when something was reported
    } cases[] = {
        {"File", {XK_Down, XK_Down, XK_Return}, {kBarId}, 0x01000002},
        {"File", {XK_Down, XK_Down, XK_Down, XK_Return}, {kBarId}, 0x01000003},    // over the ruler
        {"File", {XK_Down, XK_Escape}, {}, 0},
        {"Edit", {XK_Down, XK_Down, XK_Down, XK_Down, XK_Down, XK_Down, XK_Right, XK_Return}, {kBarId}, 0x02000007},
        {"Edit", {XK_Down, XK_Down, XK_Down, XK_Down, XK_Down, XK_Down, XK_Right, XK_Escape, XK_Escape}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.keys.size()));
        clickTitle(c.title);
        ASSERT_EQ(menuOf(c.title)->PopupOpen(), -1);
        Loop loop = keys(c.keys);
        EXPECT_EQ(loop.ids, c.reported);
        EXPECT_EQ(menuOf(c.title)->PopupOpen(), 0);
        if (!c.reported.empty()) {
            EXPECT_EQ(bar->Selection(), c.selection);
        }
    }
}

TEST_F(MenuBar, TogglesAndRadioRunsChangeStateWhenChosen)
{
    buildMenus();
    create();
    clickTitle("Edit");
    EXPECT_EQ(clickLine("Edit", 1).ids, Ids{kBarId});
    EXPECT_EQ(bar->State(2, 5), 1);
    clickTitle("Edit");
    clickLine("Edit", 1);
    EXPECT_EQ(bar->State(2, 5), 0);

    EXPECT_EQ(bar->Selected(2, 6), 0);
    clickTitle("Edit");
    EXPECT_EQ(clickLine("Edit", 4).ids, Ids{kBarId});
    EXPECT_EQ(bar->Selected(2, 6), 2);
    clickTitle("Edit");
    EXPECT_EQ(clickLine("Edit", 4).ids, Ids{}) << "the checked radio item again";
    EXPECT_EQ(bar->Selected(2, 6), 2);
}

TEST_F(MenuBar, ShortcutsChooseWithoutOpeningAndHelpEntriesAreNotReported)
{
    RecordedHelpEntries recorded;
    buildMenus();
    create();
    // Ctrl+s chooses Save through its shortcut, and File never opens.
    Loop loop = keys({XK_s}, {XK_Control_L});
    EXPECT_EQ(loop.ids, Ids{kBarId});
    EXPECT_EQ(bar->Selection(), 0x01000002);
    EXPECT_EQ(menuOf("File")->PopupOpen(), 0);

    EXPECT_EQ(keys({XK_w}, {XK_Control_L}).ids, Ids{kBarId});
    EXPECT_EQ(bar->State(2, 5), 1);

    // F12 runs the help menu's settings entry: the bar handles it.
    EXPECT_EQ(keys({XK_F12}).ids, Ids{});
    // F12 and Shift+F12 run help entries: Menu() says 3, yet no identifier reaches the loop, and
    // the hooks receive this bar and window.
    EXPECT_EQ(bar->Menu(), 3);
    EXPECT_EQ(bar->MID(), kSetupEntry);
    EXPECT_EQ(keys({XK_F12}, {XK_Shift_L}).ids, Ids{});
    EXPECT_EQ(bar->MID(), static_cast<int>(0x80000002u));
    ASSERT_EQ(helpCalls.size(), 2u);
    EXPECT_STREQ(helpCalls[0].entry, "setup");
    EXPECT_STREQ(helpCalls[1].entry, "about library");
    for (const HelpCall &call : helpCalls) {
        EXPECT_EQ(call.bar, bar.get());
        EXPECT_EQ(call.window, window);
    }
}

TEST_F(MenuBar, TheHelpMenusCloseEntryClosesTheWindow)
{
    buildMenus();
    create();
    clickTitle("Ketrel");
    ASSERT_EQ(menuOf("Ketrel")->PopupOpen(), -1);
    Loop loop = clickLine("Ketrel", 2);
    loop.closes += serveUntil([this] { return window->CloseMe() != 0; }).closes;
    EXPECT_EQ(loop.ids, Ids{});
    EXPECT_EQ(loop.closes, 1);
    EXPECT_EQ(window->CloseMe(), -1);
}

TEST_F(MenuBar, TheHelpMenuCanBeLeftOutOrHaveItsSetupEntryLocked)
{
    menu withHelp, without, fresh;
    withHelp.Name("withHelp");
    without.Name("without");
    fresh.Name("fresh");
    withHelp.GSetLimits();
    // Built with another bar as its second argument, this bar has no help title, so its minimum
    // height is 14.
    without.NoHelpMenu(1, &withHelp);
    without.GSetLimits();
    EXPECT_EQ(without.gg_minheight(), 14) << "no title at all";
    bar->NoHelpMenu(1, &fresh);         // fresh has no help menu yet: no change
    // After these calls the help menu is still added, but its settings entry takes neither F12 nor
    // a click, and the menu stays open after the click.
    bar->NoHelpMenu(199, nullptr);
    buildMenus();
    create();
    ASSERT_TRUE(menuOf("Ketrel"));
    EXPECT_EQ(keys({XK_F12}).ids, Ids{});
    EXPECT_NE(bar->MID(), kSetupEntry) << "a locked entry takes no key";
    clickTitle("Ketrel");
    EXPECT_EQ(clickLine("Ketrel", 0).ids, Ids{});
    EXPECT_EQ(menuOf("Ketrel")->PopupOpen(), -1) << "a click on a locked entry chooses nothing";
    keys({XK_Escape});
    EXPECT_EQ(menuOf("Ketrel")->PopupOpen(), 0);
    EXPECT_NE(bar->MID(), kSetupEntry);

    Xwindows transient;
    transient.Name("transient");
    ASSERT_EQ(transient.Create(0, 0, 50, 50), 1);
    transient.TransientFor(window);
    menu dialogBar;
    // A bar in a window transient for the main window, built with 2 as the first argument, also
    // gets no title and the same minimum height.
    dialogBar.NoHelpMenu(2, &transient);
    dialogBar.GSetLimits();
    EXPECT_EQ(dialogBar.gg_minheight(), 14);
}

TEST_F(MenuBar, AWindowCreatedAgainWithoutRebuildingHasOnlyTheHelpMenu)
{
    buildMenus();
    create();
    window->Close();
    // Close deletes the menus, so creating the window again without buildMenus leaves only the
    // help menu, which still opens.
    EXPECT_FALSE(menuOf("File")) << "closing deletes the menus";
    ASSERT_EQ(window->Init(), 1);
    create();
    EXPECT_FALSE(menuOf("File"));
    ASSERT_TRUE(menuOf("Ketrel"));
    clickTitle("Ketrel");
    EXPECT_EQ(menuOf("Ketrel")->PopupOpen(), -1);
    keys({XK_Escape});
}
