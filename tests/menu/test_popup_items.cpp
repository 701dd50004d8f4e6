/* Pop-up menu items: what each shortcut string shows and binds, the
 * operations by identifier on toggles and radio runs, and shortcut keys
 * typed through XTest choosing items of a closed menu, with the bindings
 * made once at creation and taken back by Clear alone. */
#include "menu_fixture.h"

#include "core/key_internal.h"
#include <ketrel/key.h>
#include "menu/popup_p.h"
#include <ketrel/popup.h>
#include <ketrel/resource.h>

#include <X11/keysym.h>

#include <memory>
#include <string>

using namespace menutest;

namespace {

struct ShortcutCase {
    const char *string;
    const char *shown;
    unsigned long keysym;       // 0: binds nothing
    unsigned qualifier;
};

const ShortcutCase kShortcuts[] = {
    {"x", "Ctrl+X", XK_x, 2},
    {"X", "Shift+Ctrl+X", XK_x, 3},         // the key lookup sees the unshifted keysym
    {"1", "Ctrl+1", XK_1, 2},
    {".", "Ctrl+.", XK_period, 2},
    {"f", "Ctrl+F", XK_f, 2},               // one character: the first rule
    {"ax", "Alt+X", XK_x, 4},
    {"Ax", "Alt+X", XK_x, 4},
    {"AX", "Shift+Alt+X", XK_x, 5},
    {"a5", "Alt+5", XK_5, 4},
    {"f5", "F5", 0xFFC2, 0},
    {"F5", "Shift+F5", 0xFFC2, 1},
    {"f1", "F1", 0xFFBE, 0},
    {"f12", "F12", 0xFFC9, 0},
    {"f35", "F35", XK_F35, 0},
    {"f36", "f36", 0, 0},                   // beyond the function keys: Shift_L
    {"f40", "f40", 0, 0},
    {"f0", "f0", 0, 0},
    {"f5x", "f5x", 0, 0},
    {"f99999999999", "f99999999999", 0, 0},
    {"esc", "Esc", XK_Escape, 0},
    {"Esc", "Shift+Esc", XK_Escape, 1},
    {"ESC", "Shift+Esc", XK_Escape, 1},
    {"eSC", "Esc", XK_Escape, 0},
    {"del", "DEL", XK_Delete, 0},
    {"Del", "Shift+DEL", XK_Delete, 1},
    {"DEL", "Shift+DEL", XK_Delete, 1},
    {"Ctrl+X", "Ctrl+X", 0, 0},
    {"", "", 0, 0},
};

}  // namespace

TEST(ShortcutStrings, ShownTextKeyAndQualifiersFollowTheRules)
{
    for (const ShortcutCase &c : kShortcuts) {
        SCOPED_TRACE(c.string);
        kt_internal::shortcutKey k = kt_internal::parseShortcut(c.string);
        EXPECT_EQ(k.shown, c.shown);
        EXPECT_EQ(k.keysym, c.keysym);
        EXPECT_EQ(k.qualifier, c.qualifier);
    }
}

TEST(ShortcutStrings, LongStringsAreCutTo29CharactersAndShownWhole)
{
    std::string forty(40, 'q');
    EXPECT_EQ(kt_internal::parseShortcut(forty.c_str()).shown, std::string(29, 'q'));
    // The longest shown text: "Shift+" and the 29 characters of a function key.
    std::string f5 = "F" + std::string(27, '0') + "5";
    kt_internal::shortcutKey k = kt_internal::parseShortcut(f5.c_str());
    EXPECT_EQ(k.shown, "Shift+" + f5);
    EXPECT_EQ(k.keysym, 0xFFC2u);
}

TEST(PopupItems, RadioRunsTogglesAndUnknownIdentifiers)
{
    popup menu;
    const char *texts[] = {"Left", "Centre", "Right", nullptr};
    menu.AddSel("Bold", nullptr, 3);
    menu.AddMX(texts, nullptr, 4);
    menu.AddMX(texts, nullptr, 5);      // a second run right after the first

    EXPECT_EQ(menu.Selected(4), 0) << "the first of a run starts checked";
    menu.Selected(4, 2);
    EXPECT_EQ(menu.Selected(4), 2);
    EXPECT_EQ(menu.Selected(5), 0) << "the neighbouring run is another run";
    menu.Selected(4, 5);
    EXPECT_EQ(menu.Selected(4), 0) << "no item checked";
    EXPECT_EQ(menu.State(4), 0);

    EXPECT_EQ(menu.State(3), 0);
    menu.State(3, 1);
    EXPECT_EQ(menu.State(3), 1);
    menu.State(3, 2);
    EXPECT_EQ(menu.State(3), 0) << "only 1 checks";
    EXPECT_EQ(menu.Selected(3), 0) << "a toggle has no run";

    menu.State(0, 1);
    EXPECT_EQ(menu.State(0), 0);
    EXPECT_EQ(menu.State(99), 0);
    EXPECT_EQ(menu.PID(), 0);
}

TEST(PopupItems, SubMenusNestOneLevelAndLookupsReachThem)
{
    popup menu;
    menu.Add("Top", nullptr, 1);
    menu.AddSub("First");
    menu.AddSel("Inner", nullptr, 2);
    menu.AddSub("Second");              // not nested: a new head at the top
    menu.Add("Deep", nullptr, 3);
    menu.EndSub();
    menu.Add("Last", nullptr, 4);

    ppopup *p = ppopup::of(&menu);
    EXPECT_EQ(p->items.Count(), 4);
    zeilen *second = kt_internal::itemAt(p->items, 3);
    ASSERT_TRUE(second->isHead());
    EXPECT_EQ(second->sub.Count(), 1);
    EXPECT_EQ(kt_internal::itemAt(second->sub, 1)->head, second);

    menu.State(2, 1);
    EXPECT_EQ(menu.State(2), 1) << "found inside a sub-menu";
    menu.LockHeadOf(3);
    EXPECT_TRUE(second->kind & zeilen::LOCKED);
    menu.LockHeadOf(1);                 // a top-level item has no head
    EXPECT_FALSE(kt_internal::itemAt(p->items, 1)->kind & zeilen::LOCKED);

    menu.Clear();
    EXPECT_EQ(p->items.Count(), 0);
    EXPECT_EQ(menu.State(2), 0);
}

// The item texts hang below the menu in the object tree; a deletion by
// name below the menu (as a dialog's teardown does) must leave them to the
// menu that owns them, which later frees them exactly once.
TEST(PopupItems, DeletingBelowTheMenuByNameLeavesItsItemsToTheMenu)
{
    auto menu = std::make_unique<popup>();
    menu->Name("ownedmenu");
    menu->Add("Top", "x", 1);
    menu->AddSub("Head");
    menu->Add("Inner", nullptr, 2);
    menu->EndSub();
    std::string name = menu->FullName();

    DeleteObjectTree(name.c_str(), 1);
    menu->State(2, 1);
    EXPECT_EQ(menu->State(2), 1) << "the items are still the menu's";
    menu.reset();                   // frees every item once (the sanitizer checks)
    EXPECT_EQ(FindObject(name.c_str()), nullptr);
}

/* ---- shortcut keys of a created menu ---- */

namespace {

std::vector<intptr_t> hooked;
void recordHook(XEvent *, unsigned long, char *, intptr_t argument) { hooked.push_back(argument); }

class Shortcuts : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        hooked.clear();
        menu.reset(new popup);
        menu->ParentClass(window);
        menu->ID(40);
    }
    void TearDown() override
    {
        menu.reset();
        WindowTest::TearDown();
    }

    Ids press(unsigned long key, std::vector<unsigned long> modifiers = {XK_Control_L})
    {
        type(d, key, modifiers);
        return drain();
    }

    int entriesOfMenu()
    {
        int n = 0;
        for (const pkeyclass::entry &e : pkeyclass::of(window->Keyclass())->entries)
            if (e.mode >= pkeyclass::SELECT && e.target == menu.get())
                n++;
        return n;
    }

    std::unique_ptr<popup> menu;
};

}  // namespace

TEST_F(Shortcuts, AKeyChoosesItsItemWithoutOpeningTheMenu)
{
    const char *align[] = {"Left", "Centre", "Right", nullptr};
    const char *keys[] = {"1", "2", "3", nullptr};
    menu->Add("Open", "o", 1);
    menu->AddSel("Bold", "B", 3);
    menu->AddMX(align, keys, 4);
    ASSERT_EQ(menu->Create(), 1);

    EXPECT_EQ(press(XK_o), Ids{40});
    EXPECT_EQ(menu->PID(), 1);
    EXPECT_EQ(menu->PopupOpen(), 0);

    EXPECT_EQ(press(XK_b), Ids{}) << "upper case needs Shift";
    EXPECT_EQ(press(XK_b, {XK_Shift_L, XK_Control_L}), Ids{40});
    EXPECT_EQ(menu->State(3), 1);
    EXPECT_EQ(press(XK_b, {XK_Shift_L, XK_Control_L}), Ids{40});
    EXPECT_EQ(menu->State(3), 0);

    EXPECT_EQ(press(XK_3), Ids{40});
    EXPECT_EQ(menu->Selected(4), 2) << "the third of the run, the first unchecked";
    EXPECT_EQ(menu->PID(), 4);
    EXPECT_EQ(press(XK_3), Ids{}) << "choosing the checked one again reports nothing";
}

TEST_F(Shortcuts, LockedItemsAndLockedHeadsTakeNoKey)
{
    menu->Add("Open", "o", 1);
    menu->AddSub("More");
    menu->Add("Deep", "d", 5);
    menu->EndSub();
    ASSERT_EQ(menu->Create(), 1);

    menu->LockItem(1);
    EXPECT_EQ(press(XK_o), Ids{});
    menu->UnlockItem(1);
    EXPECT_EQ(press(XK_o), Ids{40});

    menu->LockHeadOf(5);
    EXPECT_EQ(press(XK_d), Ids{});
    menu->UnlockHeadOf(5);
    EXPECT_EQ(press(XK_d), Ids{40});
    EXPECT_EQ(menu->PID(), 5) << "a sub-item chosen by its key";
}

TEST_F(Shortcuts, TheShortcutResourceReplacesTheProgramsString)
{
    // Resources stay for the process: these names are this test's own.
    setResource("demo.main.popup.Load___.shortcut", "p");
    setResource("demo.main.popup.Store.shortcut", "s");
    menu->Add("Load...", "o", 1);
    menu->Add("Store", nullptr, 2);
    ASSERT_EQ(menu->Create(), 1);

    EXPECT_EQ(press(XK_o), Ids{});
    EXPECT_EQ(press(XK_p), Ids{40});
    EXPECT_EQ(menu->PID(), 1);
    EXPECT_EQ(press(XK_s), Ids{40});
    EXPECT_EQ(menu->PID(), 2);
}

TEST_F(Shortcuts, UnrecognisedStringsAndLateItemsBindNothing)
{
    menu->Add("Cut", "Ctrl+X", 6);
    ASSERT_EQ(menu->Create(), 1);
    menu->Add("Late", "l", 7);
    EXPECT_EQ(entriesOfMenu(), 0);
    EXPECT_EQ(press(XK_x), Ids{});
    EXPECT_EQ(press(XK_F12, {}), Ids{});
    EXPECT_EQ(press(XK_l), Ids{});
}

TEST_F(Shortcuts, ClearTakesBackOnlyTheMenusOwnBindings)
{
    // Another binding of the same key in the same window comes first.
    window->Keyclass()->SendHookTo(XK_t, 2, recordHook, 7);
    menu->Add("Twice", "t", 1);
    menu->Add("F", "f12", 2);           // function keys bind their Sun twin too
    ASSERT_EQ(menu->Create(), 1);
    EXPECT_EQ(entriesOfMenu(), 3);

    menu->Clear();
    EXPECT_EQ(entriesOfMenu(), 0);
    EXPECT_EQ(press(XK_t), Ids{});
    EXPECT_EQ(hooked, std::vector<intptr_t>{7}) << "the other binding survived";
    EXPECT_EQ(press(XK_F12, {}), Ids{});
}

TEST_F(Shortcuts, TheKeyHookDecidesWhetherAChoiceIsReported)
{
    static std::vector<intptr_t> asked;
    asked.clear();
    menu->Add("Open", "o", 1);
    menu->KeyHook([](popup *p, intptr_t data) {
        asked.push_back(data);
        return p->PID() == 1 ? 0 : 1;
    }, reinterpret_cast<intptr_t>(&asked));
    ASSERT_EQ(menu->Create(), 1);
    EXPECT_EQ(press(XK_o), Ids{});
    EXPECT_EQ(asked, std::vector<intptr_t>{reinterpret_cast<intptr_t>(&asked)}) << "pointer-sized data";
}
