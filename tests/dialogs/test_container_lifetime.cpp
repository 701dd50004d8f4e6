/* Every container of the library (groups of every kind, the splitter, the
 * scrolled view, cards, pages chosen from a list, the labelled gadget, the
 * file-name input, the choosers, pop-up and application windows) ends
 * cleanly whatever the order in which an application declares it, its two
 * members and the window it is shown in: the four objects are made in that
 * order, shown, and destroyed in the reverse order, as C++ does with
 * automatic objects.  Each order runs in a child process, so that a crash
 * or a sanitizer report fails only its own case, naming the container and
 * the order. */
#include <gtest/gtest.h>

#include <ketrel/appwindow.h>
#include <ketrel/bordergroup.h>
#include <ketrel/button.h>
#include <ketrel/card.h>
#include <ketrel/colornamegroup.h>
#include <ketrel/fileinput.h>
#include <ketrel/fontgroup.h>
#include <ketrel/gpopup.h>
#include <ketrel/group.h>
#include "kt_test.h"
#include <ketrel/lefttext.h>
#include <ketrel/listgroup.h>
#include <ketrel/menu.h>
#include <ketrel/rubbergroup.h>
#include <ketrel/spacegroup.h>
#include <ketrel/visible.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace {

// The objects of one scene: the container first.
constexpr int kObjects = 4;
using Order = std::array<int, kObjects>;

// The window a gadget container is shown in: an application window whose
// content holds the container.
struct Shell {
    appwindow window{"main"};
    group top;
    kt_test::CommandLine line{{"lifetime"}};

    void show(gadget &content)
    {
        if (!window.Init(line.argc, line.argv.data()))
            _exit(3);
        top.Add(content);
        window.SetGroup(top);
        if (window.Create() != 1)
            _exit(4);
    }
};

// Waits until the gadget's window is on the screen, serving the loop.
void waitShown(gadget &g)
{
    bool shown = kt_test::waitUntil([&] {
        appwindow::TickEvent();
        XWindowAttributes a;
        return g.gg_win() && XGetWindowAttributes(g.display(), g.gg_win(), &a) && a.map_state == IsViewable;
    });
    if (!shown)
        _exit(5);
}

// Objects of types A (the container), B, C and D made in `order` and
// destroyed in the reverse order; `connect` joins and shows them and says
// which gadget must be seen on the screen before they go.
template <class A, class B, class C, class D>
void scene(const Order &order, const std::function<gadget &(A &, B &, C &, D &)> &connect)
{
    std::optional<A> a;
    std::optional<B> b;
    std::optional<C> c;
    std::optional<D> d;
    for (int o : order) {
        switch (o) {
        case 0: a.emplace(); break;
        case 1: b.emplace(); break;
        case 2: c.emplace(); break;
        case 3: d.emplace(); break;
        }
    }
    waitShown(connect(*a, *b, *c, *d));
    for (auto o = order.rbegin(); o != order.rend(); ++o) {
        switch (*o) {
        case 0: a.reset(); break;
        case 1: b.reset(); break;
        case 2: c.reset(); break;
        case 3: d.reset(); break;
        }
    }
}

// A gadget container with two members, shown in a window.
template <class Container, class Member = button, class Join> void inWindow(const Order &order, Join join)
{
    scene<Container, Member, Member, Shell>(order, [&](Container &c, Member &m1, Member &m2, Shell &s) -> gadget & {
        join(c, m1, m2);
        s.show(c);
        return c;
    });
}

// Group-like containers take their members with Add.
template <class Container> void added(const Order &order)
{
    inWindow<Container>(order, [](Container &c, button &m1, button &m2) {
        c.Add(m1);
        c.Add(m2);
    });
}

struct Case {
    const char *test;                               // the test's name
    std::array<const char *, kObjects> objects;     // the container's first
    std::function<void(const Order &)> run;
};

const Case kCases[] = {
    {"Group", {"group", "button 1", "button 2", "window"}, added<group>},
    {"BorderGroup", {"bordergroup", "button 1", "button 2", "window"}, added<bordergroup>},
    {"SpaceGroup", {"spacegroup", "button 1", "button 2", "window"}, added<spacegroup>},
    {"GroupWithLabels",
     {"group", "button 1", "button 2", "window"},
     [](const Order &o) {
         inWindow<group>(o, [](group &g, button &m1, button &m2) {
             g.Add(m1, "_One");
             g.Add(m2, "_Two");
         });
     }},
    {"FileInput", {"fileinput", "button 1", "button 2", "window"}, added<fileinput>},
    {"ColorNameGroup", {"colornamegroup", "button 1", "button 2", "window"}, added<colornamegroup>},
    {"FontGroup", {"fontgroup", "button 1", "button 2", "window"}, added<fontgroup>},
    {"Splitter", {"rubbergroup", "button 1", "button 2", "window"}, added<rubbergroup>},
    // A view shows one gadget at a time: the first is shown, then the
    // second in its place, and the first stays created (hidden).
    {"ScrolledView",
     {"visible", "button 1", "button 2", "window"},
     [](const Order &o) {
         scene<visible, button, button, Shell>(o, [](visible &v, button &m1, button &m2, Shell &s) -> gadget & {
             v.Apply(m1);
             s.show(v);
             v.Apply(m2);
             return m2;
         });
     }},
    // The labelled gadget wraps one gadget: the first is given, then the
    // second in its place.
    {"LabelledGadget",
     {"lefttext", "button 1", "button 2", "window"},
     [](const Order &o) {
         inWindow<lefttext>(o, [](lefttext &l, button &m1, button &m2) {
             l.Text("_Label");
             l.Gadget(m1);
             l.Gadget(m2);
         });
     }},
    {"Cards",
     {"card", "page 1", "page 2", "window"},
     [](const Order &o) {
         inWindow<card, bordergroup>(o, [](card &c, bordergroup &p1, bordergroup &p2) {
             c.Add("One", p1);
             c.Add("Two", p2);
         });
     }},
    {"ListGroup",
     {"listgroup", "page 1", "page 2", "window"},
     [](const Order &o) {
         inWindow<listgroup, bordergroup>(o, [](listgroup &l, bordergroup &p1, bordergroup &p2) {
             l.Add("One", p1);
             l.Add("Two", p2);
         });
     }},
    // A pop-up window opened over the application's window, showing one
    // gadget: the first is given, then the second in its place, which also
    // closes the window.
    {"PopupWindow",
     {"gpopup", "button 1", "button 2", "window"},
     [](const Order &o) {
         scene<gpopup, button, button, Shell>(o, [](gpopup &p, button &m1, button &m2, Shell &s) -> gadget & {
             static bordergroup filler;
             s.show(filler);
             p.Apply(m1);
             p.Apply(m2);
             p.CloseGadget(m2);
             p.Open(0);
             return p;
         });
     }},
    // The application window itself holds its content, its extra group and
    // its menu bar.
    {"ApplicationWindow",
     {"appwindow", "content", "extra group", "menu bar"},
     [](const Order &o) {
         scene<appwindow, bordergroup, bordergroup, menu>(
             o, [](appwindow &w, bordergroup &content, bordergroup &extra, menu &bar) -> gadget & {
                 static kt_test::CommandLine line({"lifetime"});
                 if (!w.Init(line.argc, line.argv.data()))
                     _exit(3);
                 bar.AddMenu("File");
                 bar.Add("Quit", "q", 1);
                 w.SetMenu(bar);
                 w.SetGroup(content);
                 w.SetExtraGroup(extra);
                 if (w.Create() != 1)
                     _exit(4);
                 return content;
             });
     }},
};

// Failures name the container.
void PrintTo(const Case &c, std::ostream *out) { *out << c.test; }

std::string describe(const Case &c, const Order &order)
{
    std::string text = std::string(c.test) + ": declared";
    for (int o : order)
        text += std::string(" ") + c.objects[static_cast<size_t>(o)] + ",";
    text.pop_back();
    return text;
}

}  // namespace

class ContainerLifetime : public ::testing::TestWithParam<Case> {};

// All 24 orders of the container, its two members and its window.
TEST_P(ContainerLifetime, EndsCleanlyWhateverTheOrderOfItsDeclarations)
{
    const Case &c = GetParam();
    kt_test::displayName();
    kt_test::TempHome home;
    Order order = {0, 1, 2, 3};
    int orders = 0;
    do {
        std::string errors;
        const int code = kt_test::runInChild(
            [&] {
                c.run(order);
                return 0;
            },
            errors);
        const std::string what = describe(c, order);
        EXPECT_EQ(code, 0) << what << "\n" << errors;
        for (const char *report : {"Sanitizer", "runtime error", "X protocol error"})
            EXPECT_EQ(errors.find(report), std::string::npos) << what << "\n" << errors;
        orders++;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 24);
}

INSTANTIATE_TEST_SUITE_P(EveryContainer, ContainerLifetime, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.test); });
