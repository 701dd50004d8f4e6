/* Object lifetimes as applications write them: the README's program with
 * its objects declared in every order ends cleanly (each order in a child
 * process, so that a crash or a sanitizer report fails only its own case),
 * and a menu bar that is freed or destroyed takes along only the objects
 * below itself, never a stranger with the same full name, and never frees
 * an object that was not made with new; gadgets and the context menu they
 * share end cleanly in either order, and a gadget whose menu went first
 * opens nothing on a right click. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include "core/object_internal.h"
#include <ketrel/group.h>
#include "kt_test.h"
#include <ketrel/listview.h>
#include <ketrel/menu.h>
#include <ketrel/popup.h>
#include "menu/popup_p.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

/* ---- the README's program in any declaration order ---- */

enum Object { kProgram, kWindow, kRow, kHello, kQuit, kObjects };

const char *const kObjectNames[kObjects] = {"program", "window", "row", "hello", "quit"};

// The README's main with its five objects made in `order` and destroyed in
// the reverse order, as C++ does with declarations in that order.
void readmeProgram(const std::array<int, kObjects> &order)
{
    std::optional<KTprogram> program;
    std::optional<appwindow> window;
    std::optional<group> row;
    std::optional<button> hello, quit;
    for (int o : order) {
        switch (o) {
        case kProgram: program.emplace("readme", KTP_AUTHOR, "Me", 0); break;
        case kWindow: window.emplace("main"); break;
        case kRow: row.emplace(); break;
        case kHello: hello.emplace(); break;
        case kQuit: quit.emplace(); break;
        }
    }

    kt_test::CommandLine line({"readme"});
    if (!window->Init(line.argc, line.argv.data()))
        _exit(3);
    row->Horiz();
    hello->Text("_Hello");
    hello->ID(1);
    quit->Text("_Quit");
    quit->ID(2);
    row->Add(&*hello);
    row->Add(&*quit);
    window->SetGroup(&*row);
    if (window->Create() != 1)
        _exit(4);
    Display *d = window->display();
    kt_test::waitUntil([&] {
        appwindow::TickEvent();
        XWindowAttributes a;
        return XGetWindowAttributes(d, quit->gg_win(), &a) && a.map_state == IsViewable;
    });

    for (auto o = order.rbegin(); o != order.rend(); ++o) {
        switch (*o) {
        case kProgram: program.reset(); break;
        case kWindow: window.reset(); break;
        case kRow: row.reset(); break;
        case kHello: hello.reset(); break;
        case kQuit: quit.reset(); break;
        }
    }
}

std::string describe(const std::array<int, kObjects> &order)
{
    std::string text;
    for (int o : order)
        text += std::string(text.empty() ? "" : " ") + kObjectNames[o];
    return text;
}

}  // namespace

// Every order of the window, the group and the buttons, with the program
// object declared first (destroyed last, as usual) and declared last.
TEST(ReadmeProgram, EndsCleanlyWhateverTheOrderOfItsDeclarations)
{
    kt_test::displayName();
    kt_test::TempHome home;
    int orders = 0;
    for (bool programFirst : {true, false}) {
        std::array<int, kObjects - 1> others = {kWindow, kRow, kHello, kQuit};
        do {
            std::array<int, kObjects> order;
            std::copy(others.begin(), others.end(), order.begin() + (programFirst ? 1 : 0));
            order[programFirst ? 0 : kObjects - 1] = kProgram;
            std::string errors;
            const int code = kt_test::runInChild(
                [&] {
                    readmeProgram(order);
                    return 0;
                },
                errors);
            EXPECT_EQ(code, 0) << describe(order) << "\n" << errors;
            EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << describe(order) << "\n" << errors;
            EXPECT_EQ(errors.find("runtime error"), std::string::npos) << describe(order) << "\n" << errors;
            orders++;
        } while (std::next_permutation(others.begin(), others.end()));
    }
    EXPECT_EQ(orders, 48);
}

/* ---- menu bars take along only their own objects ---- */

namespace {

class BarLifetime : public ::testing::Test {
protected:
    void SetUp() override
    {
        kt_test::displayName();
        program = std::make_unique<KTprogram>("demo", 0);
    }

    // A window of the given name, started from the command line.
    std::unique_ptr<appwindow> window(const char *name)
    {
        auto w = std::make_unique<appwindow>(name);
        EXPECT_EQ(w->Init(line.argc, line.argv.data()), 1);
        return w;
    }

    static void fileMenu(menu &bar)
    {
        bar.AddMenu("File");
        bar.Add("Open", "o", 1);
        bar.Add("Quit", "q", 2);
    }

    // The pop-up menu of the bar's first title (another bar's may have the
    // same full name).
    static popup *firstMenu(menu &bar)
    {
        std::string name = std::string(bar.FullName()) + ".File";
        for (Ketrel *o = Ketrel::ScanObjects(name.c_str(), nullptr); o; o = Ketrel::ScanObjects(name.c_str(), o))
            if (o->ParentClass() == &bar && o->FullName() == name)
                return dynamic_cast<popup *>(o);
        return nullptr;
    }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo"}};
    std::unique_ptr<KTprogram> program;
};

}  // namespace

TEST_F(BarLifetime, TwoParentlessBarsOfOneNameEachDeleteOnlyTheirOwnMenus)
{
    auto keep = window("main");       // the display stays open
    menu first;
    fileMenu(first);
    popup *firstFile = firstMenu(first);
    ASSERT_NE(firstFile, nullptr);
    {
        menu second;
        fileMenu(second);
        EXPECT_STREQ(second.FullName(), first.FullName());
        second.Free();
    }
    EXPECT_TRUE(kt_internal::isRegistered(firstFile));
    EXPECT_EQ(firstMenu(first), firstFile);
}

TEST_F(BarLifetime, ClosingOneOfTwoWindowsOfOneNameLeavesTheOthersBar)
{
    auto one = window("twin"), two = window("twin");
    group content1, content2;
    button b1, b2;
    content1.Add(&b1);
    content2.Add(&b2);
    menu bar1, bar2;
    fileMenu(bar1);
    fileMenu(bar2);
    one->SetMenu(&bar1);
    one->SetGroup(&content1);
    two->SetMenu(&bar2);
    two->SetGroup(&content2);
    ASSERT_EQ(one->Create(), 1);
    ASSERT_EQ(two->Create(), 1);
    popup *file2 = firstMenu(bar2);
    ASSERT_NE(file2, nullptr);

    one->Close();
    EXPECT_TRUE(kt_internal::isRegistered(file2));
    EXPECT_TRUE(kt_internal::isRegistered(&b2));
    EXPECT_NE(bar2.gg_win(), 0u);
    two->Close();
}

TEST_F(BarLifetime, AnUnnamedBarLeavesTheWindowsOtherObjects)
{
    auto w = window("main");
    group content;
    button ok;
    ok.Name("ok");
    content.Add(&ok);
    menu bar;
    bar.Name(nullptr);
    fileMenu(bar);
    w->SetMenu(&bar);
    w->SetGroup(&content);
    ASSERT_EQ(w->Create(), 1);
    EXPECT_STREQ(bar.FullName(), w->FullName());

    w->Close();
    EXPECT_TRUE(kt_internal::isRegistered(&ok));
    EXPECT_TRUE(kt_internal::isRegistered(&content));
    EXPECT_EQ(FindObject("demo.main.group.ok"), &ok);
}

TEST_F(BarLifetime, ObjectsBelowAFreedBarAreDeletedOnlyWhenMadeWithNew)
{
    auto keep = window("main");
    menu bar;
    fileMenu(bar);
    Ketrel onStack("note");
    onStack.ParentClass(&bar);
    Ketrel inside("inside");         // lies in the stack object: stays with it
    inside.ParentClass(&onStack);
    Ketrel *made = new Ketrel("made");
    made->ParentClass(&bar);
    Ketrel *madeBelowStack = new Ketrel("deep");
    madeBelowStack->ParentClass(&onStack);

    bar.Free();
    EXPECT_FALSE(kt_internal::isRegistered(made));
    EXPECT_TRUE(kt_internal::isRegistered(&onStack));
    EXPECT_EQ(onStack.ParentClass(), nullptr);
    EXPECT_EQ(inside.ParentClass(), &onStack);
    EXPECT_EQ(madeBelowStack->ParentClass(), &onStack);
    EXPECT_STREQ(madeBelowStack->FullName(), "demo.note.deep");
    delete madeBelowStack;
}

TEST_F(BarLifetime, ADestroyedBarDeletesWhatItsOwnMenusHoldAndNothingElse)
{
    auto keep = window("main");
    auto bar = std::make_unique<menu>();
    fileMenu(*bar);
    Ketrel stranger("menu");          // a same-named object that is not below the bar
    Ketrel *strangerChild = new Ketrel("File");
    strangerChild->ParentClass(&stranger);
    Ketrel *made = new Ketrel("made");
    made->ParentClass(bar.get());
    EXPECT_STREQ(strangerChild->FullName(), "demo.menu.File");

    bar.reset();
    EXPECT_FALSE(kt_internal::isRegistered(made));
    EXPECT_TRUE(kt_internal::isRegistered(strangerChild));
    delete strangerChild;
}

/* ---- context menus that go before or after their gadgets ---- */

namespace {

enum Kind { kButton, kList };

const char *const kKindNames[] = {"button", "listview"};

gadget *makeGadget(Kind kind)
{
    if (kind == kButton) {
        auto *b = new button;
        b->Text("_Show");
        return b;
    }
    auto *list = new listview;
    for (const char *row : {"one", "two", "three"})
        list->AddAtEnd(row);
    return list;
}

// A program with its window, made in a child process: a connection the
// test program left open is the parent's, so the child opens its own.
struct Scene {
    Scene()
    {
        G_display = nullptr;
        program.emplace("lifetime", 0);
        window.emplace("main");
        if (!window->Init(line.argc, line.argv.data()))
            _exit(3);
    }
    // The window shows `row`; false when it does not.
    bool show(group &row)
    {
        window->SetGroup(row);
        if (window->Create() != 1)
            return false;
        return kt_test::waitUntil([&] {
            appwindow::TickEvent();
            return kt_test::mapped(window->display(), window->window());
        });
    }
    void serve() { kt_test::serveWith([] { appwindow::UpdateEvent(); }); }

    kt_test::CommandLine line{{"lifetime"}};
    std::optional<KTprogram> program;
    std::optional<appwindow> window;
};

// Gadgets of `kinds` share one context menu, declared at `menuAt` among
// them, in a window that stays open: they are destroyed in the reverse
// order of their declarations, as C++ does with members or locals.
int contextMenuScope(const std::vector<Kind> &kinds, size_t menuAt)
{
    Scene scene;
    group row;
    {
        std::vector<std::unique_ptr<Ketrel>> declared;
        std::vector<gadget *> users;
        popup *menu = nullptr;
        for (size_t i = 0; i <= kinds.size(); i++) {
            if (i == menuAt) {
                menu = new popup;
                menu->Add("Detail", nullptr, 1);
                declared.emplace_back(menu);
            }
            if (i < kinds.size()) {
                users.push_back(makeGadget(kinds[i]));
                declared.emplace_back(users.back());
            }
        }
        for (gadget *g : users) {
            g->ContextPopup(menu);
            row.Add(g);
        }
        if (!scene.show(row))
            return 4;
        while (!declared.empty())
            declared.pop_back();
    }
    scene.serve();
    scene.window->Close();
    return 0;
}

class ContextMenuLifetime : public kt_test::ManagerTest {
protected:
    kt_test::TempHome home;
};

}  // namespace

TEST_P(ContextMenuLifetime, GadgetsAndTheirMenuGoInEitherOrder)
{
    const struct {
        std::vector<Kind> kinds;
        size_t menuAt;          // among the gadgets' declarations
    } cases[] = {
        {{kButton}, 0}, {{kButton}, 1}, {{kList}, 0}, {{kList}, 1},
        // One menu shared: it goes last, first, and between the two.
        {{kButton, kList}, 0}, {{kButton, kList}, 2}, {{kButton, kList}, 1},
    };
    for (const auto &c : cases) {
        std::string what;
        for (size_t i = 0; i <= c.kinds.size(); i++) {
            if (i == c.menuAt)
                what += " popup";
            if (i < c.kinds.size())
                what += std::string(" ") + kKindNames[c.kinds[i]];
        }
        SCOPED_TRACE("declared:" + what);
        std::string errors;
        const int code = kt_test::runInChild([&] { return contextMenuScope(c.kinds, c.menuAt); }, errors);
        EXPECT_EQ(code, 0) << errors;
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }
}

// A menu deleted while its gadgets are shown leaves them without one: a
// right click on them opens nothing, and the next click selects as usual.
TEST_P(ContextMenuLifetime, ARightClickAfterTheMenuWentOpensNothing)
{
    kt_test::testInChild([] {
        Scene scene;
        Display *d = scene.window->display();
        button ok;
        ok.Text("_Ok");
        ok.ID(5);
        listview list;
        list.AddAtEnd("row");
        auto *menu = new popup;
        menu->Add("Detail", nullptr, 1);
        ok.ContextPopup(menu);
        list.ContextPopup(menu);
        group row;
        row.Add(ok);
        row.Add(list);
        ASSERT_TRUE(scene.show(row));

        auto rightClick = [&](gadget *on) {
            ASSERT_TRUE(kt_test::restPointerOn(scene.window->window(), on, [&] { scene.serve(); }));
            kt_test::click(d, 3);
            scene.serve();
        };
        Window menuWindow = ppopup::of(menu)->mainwindow.window();
        rightClick(&list);
        EXPECT_TRUE(kt_test::mapped(d, menuWindow)) << "the menu opens while it lives";
        menu->Close();
        delete menu;
        scene.serve();

        const std::vector<Window> before = kt_test::children(d, DefaultRootWindow(d));
        for (gadget *g : std::initializer_list<gadget *>{&ok, &list})
            rightClick(g);
        int mappedBefore = 0, mappedAfter = 0;
        for (Window w : before)
            mappedBefore += kt_test::mapped(d, w);
        for (Window w : kt_test::children(d, DefaultRootWindow(d)))
            mappedAfter += kt_test::mapped(d, w);
        EXPECT_EQ(mappedAfter, mappedBefore) << "a right click opened a window";

        ASSERT_TRUE(kt_test::restPointerOn(scene.window->window(), &ok, [&] { scene.serve(); }));
        kt_test::click(d, 1);
        int answer = 0;
        EXPECT_TRUE(kt_test::waitUntil([&] { return (answer = appwindow::TickEvent()) == AW_SELECTED; }));
        EXPECT_EQ(appwindow::ID(), 5);
        scene.window->Close();
    });
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ContextMenuLifetime, kt_test::everyManager(), kt_test::managerName);
