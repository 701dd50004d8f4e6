/* The one-column list: its column selects and names rows from the start,
 * the single-text operations, and both forms of its draw hook, through real
 * input on the private server. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/callable.h>
#include <ketrel/listview.h>

#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using kt_test::drain;

namespace {

constexpr int kId = 9;

std::vector<hook_data> hooked;

int recordHook(hook_data *h)
{
    hooked.push_back(*h);
    return 0;
}

struct Painter : callable {
    std::vector<int> rows;
    int paint(hook_data *h)
    {
        rows.push_back(h->row);
        return 0;
    }
    int paintPair(callable *, hook_data *h) { return paint(h); }
};

class ListviewTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        XResizeWindow(d, window->window(), 400, 300);
        XSync(d, False);
    }
    void show()
    {
        list.ID(kId);
        list.ShowSelected();
        list.GSetLimits();
        place(&list, 10, 10, 200, 150);
        drain();
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        drain();
        list.ActivateKey();
        drain();
    }
    int pitch() { return list.gg_font()->ascent + list.gg_font()->descent; }
    void clickRow(int i)
    {
        kt_test::pointAt(&list, list.RealSize() + 10, list.RealSize() + 1 + i * pitch() + pitch() / 2);
        kt_test::click(d, 1);
    }
    std::vector<int> key(unsigned long sym)
    {
        kt_test::type(d, sym);
        return drain();
    }

    listview list;
};

}  // namespace

TEST_F(ListviewTest, ItsColumnSelectsAndNamesTheRows)
{
    list.AddAtEnd("cherry");
    list.AddAtBegin("apple", const_cast<char *>("first"));
    list.AddBefore(2, "banana");
    list.AddBefore(0, "date", const_cast<char *>("last"));
    list.AddAtEnd("fig");
    list.AddAtBegin("zero");
    list.Replace(1, "elder");
    show();
    EXPECT_EQ(list.Count(), 6);
    EXPECT_STREQ(static_cast<const char *>(list.GetData(2)), "first");
    EXPECT_STREQ(static_cast<const char *>(list.GetData(5)), "last");
    EXPECT_EQ(list.GetData(3), nullptr);

    clickRow(2);
    EXPECT_EQ(drain(), std::vector<int>{kId}) << "the column is selectable from the start";
    EXPECT_EQ(list.Selected(), 3);

    std::vector<int> seen;
    for (unsigned long sym : {XK_d, XK_e, XK_a, XK_b, XK_c})
        if (key(sym) == std::vector<int>{kId})
            seen.push_back(list.Selected());
    EXPECT_EQ(seen, (std::vector<int>{5, 1, 2, 3, 4})) << "names for type-ahead, the replaced one included";
}

TEST_F(ListviewTest, BothFormsOfTheDrawHook)
{
    int data = 0;
    hooked.clear();
    list.SetHook(recordHook, &data);
    list.AddAtEnd("one");
    list.AddAtEnd("two");
    show();
    ASSERT_GE(hooked.size(), 2u);
    EXPECT_EQ(hooked.back().column, 1);
    EXPECT_EQ(hooked.back().hookdata, &data);
    EXPECT_EQ(hooked.back().list, &list);

    // A hook set on a shown list draws every row shown at once.
    Painter painter;
    list.SetHook(&painter, static_cast<lv_hookmember>(&Painter::paint), nullptr);
    drain();
    EXPECT_EQ(painter.rows, (std::vector<int>{1, 2}));
    list.Replace(2, "deux");
    drain();
    EXPECT_EQ(painter.rows, (std::vector<int>{1, 2, 2})) << "then the row replaced";
    Painter pair;
    list.SetHook(&pair, static_cast<lv_hookpairmember>(&Painter::paintPair), nullptr);
    drain();
    EXPECT_EQ(pair.rows, (std::vector<int>{1, 2})) << "the form that takes a callable first";
    EXPECT_EQ(painter.rows.size(), 3u);
}

namespace {

// Spare keys of the server's keyboard given Latin-1 letters for the test's
// lifetime: each keysym list is one key, its levels without and with Shift.
class Latin1Keys {
public:
    explicit Latin1Keys(const std::vector<std::vector<KeySym>> &keys) : d(kt_test::openDisplay())
    {
        int lo = 0, hi = 0, per = 0;
        XDisplayKeycodes(d, &lo, &hi);
        KeySym *map = XGetKeyboardMapping(d, static_cast<KeyCode>(lo), hi - lo + 1, &per);
        for (int code = hi; code >= lo && codes.size() < keys.size(); --code) {
            const KeySym *syms = map + (code - lo) * per;
            if (std::all_of(syms, syms + per, [](KeySym s) { return s == NoSymbol; }))
                codes.push_back(code);
        }
        XFree(map);
        for (size_t i = 0; i < codes.size(); ++i) {
            std::vector<KeySym> syms = keys[i];
            XChangeKeyboardMapping(d, codes[i], static_cast<int>(syms.size()), syms.data(), 1);
        }
        XSync(d, False);
        complete = codes.size() == keys.size();
    }
    ~Latin1Keys()
    {
        KeySym none[2] = {NoSymbol, NoSymbol};
        for (int code : codes)
            XChangeKeyboardMapping(d, code, 2, none, 1);
        XCloseDisplay(d);
    }
    Latin1Keys(const Latin1Keys &) = delete;
    Latin1Keys &operator=(const Latin1Keys &) = delete;
    bool complete = false;

private:
    Display *d;
    std::vector<int> codes;
};

// Type-ahead typed on the keyboard, under each window manager of the tests
// and with none: the keys go to the list's window, where the pointer rests.
class ListviewTypeAhead : public kt_test::ManagerTest {
protected:
    void SetUp() override
    {
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        keys.reset(new Latin1Keys({{XK_eacute, XK_Eacute}, {XK_oslash, XK_Ooblique}, {XK_ssharp, NoSymbol}}));
        ASSERT_TRUE(keys->complete) << "no spare keys on the server's keyboard";
        program = new KTprogram("demo", 0);
        ASSERT_EQ(program->Init(kt_test::displayName()), 1);
        d = program->display();
        window = new Xwindows;
        window->Name("main");
        ASSERT_EQ(window->Create(40, 100, 320, 240), 1);
        window->Event(KeyPressMask | FocusChangeMask);
        window->Open();
        ASSERT_TRUE(kt_test::waitUntil([&] {
            drain();
            return shown(d, window->window());
        }));
    }
    void TearDown() override
    {
        list.reset();
        delete window;
        delete program;
        keys.reset();
    }

    std::unique_ptr<Latin1Keys> keys;
    kt_test::TempHome home;
    KTprogram *program = nullptr;
    Xwindows *window = nullptr;
    Display *d = nullptr;
    std::unique_ptr<listview> list;
};

}  // namespace

TEST_P(ListviewTypeAhead, Latin1LettersMatchInEitherCase)
{
    list.reset(new listview);
    list->ID(kId);
    list->ShowSelected();
    // E acute, O stroke, e acute, y diaeresis (whose capital is no Latin-1
    // letter, while its code is that of sharp s moved by 0x20).
    for (const char *name : {"apple", "\xc9" "cho", "\xd8re", "\xe9" "cru", "\xff" "es"})
        list->AddAtEnd(name);
    list->ParentClass(window);
    list->GSetLimits();
    list->Dimensions(window->window(), 10, 10, 200, 200);
    ASSERT_EQ(list->Create(), 1);
    drain();
    ASSERT_TRUE(kt_test::restPointerOn(window->window(), list.get(), [] { drain(); }));
    list->ActivateKey();
    drain();

    struct Step {
        const char *typed;
        int selected;
    } steps[] = {
        {"\xe9", 2},    // e acute finds the capital first
        {"\xe9", 4},    // then the small one
        {"\xc9", 2},    // the capital typed with Shift, round to the top
        {"\xf8", 3},    // o stroke
        {"\xd8", 3},    // its capital: the only match again
        {"\xdf", 3},    // sharp s matches no y diaeresis
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.typed);
        ASSERT_TRUE(kt_test::typeText(d, s.typed));
        drain();
        EXPECT_EQ(list->Selected(), s.selected);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ListviewTypeAhead, kt_test::everyManager(), kt_test::managerName);
