/* Choosers: the menu built from the item list (sub-menus of ">Name/text"
 * items), the index kept in range, limits, mode and the "selected" preset,
 * the bevelled box read back from the server, and choosing through the
 * menu with real pointer and key input. */
#include "../menu/menu_fixture.h"

#include <ketrel/choice.h>
#include <ketrel/gfx_object.h>
#include "menu/popup_p.h"
#include <ketrel/resource.h>
#include <ketrel/win_list.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>
#include <string>

using namespace menutest;
using kt_test::pixel;

namespace {

// The menu's lines: "---" a separator, "A[x1 y2]" a sub-menu with its
// items and identifiers, "w4" a plain item.  Texts are read back as the
// items' object names, in which ">" and "/" read "_".
std::string describe(dlist &list)
{
    // Builds, for example, "A[x1 y2]" from ">A/x" and ">A/y": item ids count from 1 in the order
    // of the item list.
    std::string out;
    // The walk stops at the node that has no next, so that closing node is never read as an item.
    for (node *n = list.head; n->next; n = n->next) {
        zeilen *z = static_cast<zeilen *>(n);
        // Nothing goes before the first line. After that, lines inside a sub-menu (head set) are
        // split by a space and top-level lines by "|".
        if (n != list.head)
            out += z->head ? " " : "|";
        if (z->isSeparator()) {
            out += "---";
        } else if (z->isHead()) {
            // A sub-menu head recurses into its own list.
            out += std::string(z->text.Name()) + "[" + describe(z->sub) + "]";
        } else {
            out += std::string(z->text.Name()) + std::to_string(z->id);
        }
    }
    return out;
}

class ChoiceTest : public WindowTest {
protected:
    // With create false the chooser gets no windows, which is enough for the menu structure and
    // the limits. With create true it gets width 160, its minimum height, and a Create that must
    // return 1.
    choice *make(const char *name, char **items, bool create = true)
    {
        choice *c = new choice;
        c->Name(name);
        c->ID(5);
        c->ParentClass(window);
        c->Items(items);
        c->GSetLimits();
        if (create) {
            c->Dimensions(window->window(), 10, 40, 160, c->gg_minheight());
            EXPECT_EQ(c->Create(), 1);
            drain();
        }
        return c;
    }
    popup *menuOf(choice *c)
    {
        // The menu is found by the chooser's full name plus ".popup". dynamic_cast gives null if
        // that object is not a popup.
        return dynamic_cast<popup *>(FindObject((std::string(c->FullName()) + ".popup").c_str()));
    }
    void pressOn(gadget *g)
    {
        // The point is 20 pixels in from the left and vertically centred, away from the box at the
        // right end.
        kt_test::pointAt(g, 20, g->gg_height() / 2);
        drain();
        kt_test::pressButton(d, 1);
    }
    // Clicks line n (from 0) of the open menu.
    void clickLine(popup *m, int n)
    {
        // The line's y is relative to the menu window, so the window's position on the root is
        // added. itemAt counts items from 1, hence n + 1.
        Box box = rootBox(d, ppopup::of(m)->mainwindow.window());
        zeilen *z = kt_internal::itemAt(ppopup::of(m)->items, n + 1);
        ASSERT_NE(z, nullptr);
        kt_test::movePointer(d, box.x + 10, box.y + z->y + z->lineheight / 2);
        drain();
        kt_test::click(d, 1);
    }
    // Returns the IDs reported while waiting for the menu to close.
    Ids untilClosed(popup *m) { return until([m] { return m->PopupOpen() == 0; }); }
};

}  // namespace

TEST_F(ChoiceTest, SubMenusGroupOnlyConsecutiveItemsOfOneName)
{
    struct Case {
        std::vector<const char *> items;
        const char *menu;
    } cases[] = {
        {{">A/x", ">A/y", ">B/z", "w"}, "---|A[x1 y2]|B[z3]|w4"},
        {{">A/x", "q", ">A/y"}, "---|A[x1]|q2|---|A[y3]"},
        {{">plain", "q"}, "_plain1|q2"},
        {{">A/x", ">plain"}, "---|A[x1]|---|_plain2"},
        {{"a", ">A/b/c"}, "a1|---|A[b_c2]"},
        {{}, ""},
    };
    for (const Case &k : cases) {
        std::vector<char *> items;
        for (const char *s : k.items)
            items.push_back(const_cast<char *>(s));
        // The item list ends with a null pointer.
        items.push_back(nullptr);
        std::unique_ptr<choice> c(make("chooser", items.data(), false));
        popup *m = menuOf(c.get());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(describe(ppopup::of(m)->items), k.menu) << k.menu;
    }
}

TEST_F(ChoiceTest, TheIndexStaysInRangeAndNewItemsRestartAtTheFirst)
{
    char *three[] = {const_cast<char *>("a"), const_cast<char *>("b"), const_cast<char *>("c"), nullptr};
    char *none[] = {nullptr};
    std::unique_ptr<choice> c(make("chooser", three, false));
    struct Case {
        int given, expected;
    } cases[] = {{1, 1}, {99, 2}, {-1, 0}, {2, 2}};
    for (const Case &k : cases) {
        c->Selected(k.given);
        EXPECT_EQ(c->Selected(), k.expected) << k.given;
    }
    // Giving the same list again still resets the index to 0. With an empty or null list every
    // index reads 0.
    c->Items(three);
    EXPECT_EQ(c->Selected(), 0);
    c->Items(none);
    c->Selected(3);
    EXPECT_EQ(c->Selected(), 0);
    c->Items(nullptr);
    EXPECT_EQ(c->Selected(), 0);
}

TEST_F(ChoiceTest, LimitsFollowTheWidestShownTextAndNeverGrowInHeight)
{
    char *items[] = {const_cast<char *>(">Group/ab"), const_cast<char *>(">plain"), nullptr};
    char *none[] = {nullptr};
    std::unique_ptr<choice> c(make("chooser", items, false));
    XFontStruct *font = c->gg_font();
    int th = font->ascent + font->descent;
    // ">plain" is wider than the group's shown text "ab". The extra 30 is room for the box, on top
    // of the 14 a plain button adds.
    EXPECT_EQ(c->gg_minwidth(), XTextWidth(font, ">plain", 6) + 14 + 30) << "the '>' counts without '/'";
    EXPECT_EQ(c->gg_minheight(), th + 10);
    EXPECT_EQ(c->gg_maxheight(), th + 10);

    std::unique_ptr<choice> empty(make("empty", none, false));
    // An empty chooser is sized for "MOMOMOMO", with the same 14 + 30 margin (44).
    EXPECT_EQ(empty->gg_minwidth(), XTextWidth(font, "MOMOMOMO", 8) + 44);
    EXPECT_EQ(empty->gg_minheight(), th + 10);
    EXPECT_EQ(empty->gg_maxheight(), th + 10);
}

TEST_F(ChoiceTest, PresetIndexModeAndKeyKind)
{
    char *items[] = {const_cast<char *>("a"), const_cast<char *>("b"), const_cast<char *>("c"), nullptr};
    setResource("demo.main.two.selected", "2");
    setResource("demo.main.seven.selected", "7");
    setResource("demo.main.word.selected", "abc");
    setResource("demo.main.neg.selected", "-1");
    setResource("demo.main.lit.hilight", "tRUE");
    const unsigned plain = GM_COMPRESSEXPOSE | GM_FOCUS | GM_BUTTON1;
    const unsigned lit = plain | GM_LOCKENDSHOVER | GM_HOVER;
    struct Case {
        const char *name;
        int expected;
        unsigned mode;
    } cases[] = {
        {"two", 2, plain}, {"seven", 0, plain}, {"word", 0, plain}, {"neg", 0, plain}, {"lit", 0, lit},
    };
    for (const Case &k : cases) {
        std::unique_ptr<choice> c(make(k.name, items));
        EXPECT_EQ(c->Selected(), k.expected) << k.name;
        EXPECT_EQ(c->gg_mode(), k.mode) << k.name;
        EXPECT_EQ(c->GetKeyHandler(), 2);
    }
}

TEST_F(ChoiceTest, TheBevelledBoxSitsAtTheRightEnd)
{
    char *items[] = {const_cast<char *>("a"), nullptr};
    std::unique_ptr<choice> c(make("chooser", items));
    // mid centres a 14-pixel-high box: with a height of 23, mid is 4. The box spans x from W - 25
    // to W - 10.
    int W = c->gg_width(), H = c->gg_height(), mid = (H - 14) / 2;
    struct Case {
        int x, y;
        unsigned long colour;
    } cases[] = {
        {W - 25, mid + 4, c->col_shine()},  {W - 11, mid + 4, c->col_shine()},
        {W - 25, mid + 9, c->col_shine()},  {W - 24, mid + 5, c->col_shine2()},
        {W - 10, mid + 10, c->col_shadow()}, {W - 24, mid + 10, c->col_shadow()},
        {W - 11, mid + 9, c->col_shadow2()}, {W - 18, mid + 7, c->col_background()},
    };
    for (const Case &k : cases)
        EXPECT_EQ(pixel(c.get(), k.x, k.y), k.colour) << k.x << "," << k.y;
}

TEST_F(ChoiceTest, AClickOnAnEmptyChooserTakesTheFocusAndOpensNothing)
{
    char *none[] = {nullptr};
    std::unique_ptr<choice> c(make("chooser", none));
    popup *m = menuOf(c.get());
    pressOn(c.get());
    drain();
    EXPECT_EQ(keyactive, c.get());
    // PopupOpen of 0 means the menu is closed, even after the click.
    EXPECT_EQ(m->PopupOpen(), 0);
    kt_test::releaseButton(d, 1);
    EXPECT_EQ(drain(), Ids{});
}

TEST_F(ChoiceTest, AClickOpensTheMenuOverTheFieldAndPickingReports)
{
    char *items[] = {const_cast<char *>("one"), const_cast<char *>("two"), const_cast<char *>("three"), nullptr};
    std::unique_ptr<choice> c(make("chooser", items));
    c->Selected(1);
    popup *m = menuOf(c.get());
    pressOn(c.get());
    until([m] { return m->PopupOpen() != 0; });
    kt_test::releaseButton(d, 1);
    drain();
    // -1 is the value the test treats as open and waiting for a choice.
    ASSERT_EQ(m->PopupOpen(), -1) << "the release where it opened does not choose";
    int cx, cy;
    GetPositionOnRoot(d, c->gg_win(), cx, cy);
    Box box = rootBox(d, ppopup::of(m)->mainwindow.window());
    // Item 2 is "two", the current one at index 1. The menu is placed so that this line lies over
    // the field, 4 pixels in from its left.
    zeilen *current = kt_internal::itemAt(ppopup::of(m)->items, 2);
    EXPECT_EQ(box.x, cx + 4);
    EXPECT_EQ(box.y + current->y - kTop, cy) << "the current item over the field";
    EXPECT_GE(box.w, c->gg_width() - 30);

    clickLine(m, 2);
    EXPECT_EQ(untilClosed(m), Ids{5});
    EXPECT_EQ(c->Selected(), 2);

    pressOn(c.get());
    until([m] { return m->PopupOpen() != 0; });
    kt_test::releaseButton(d, 1);
    drain();
    clickLine(m, 2);
    EXPECT_EQ(untilClosed(m), Ids{5}) << "the current item picked again still reports";
    EXPECT_EQ(c->Selected(), 2);
}

TEST_F(ChoiceTest, ReturnOpensTheMenuAndTheKeysChooseInsideASubMenu)
{
    char *items[] = {const_cast<char *>("plain"), const_cast<char *>(">More/deep"), nullptr};
    std::unique_ptr<choice> c(make("chooser", items));
    popup *m = menuOf(c.get());
    c->ActivateKey();
    drain();
    type(d, XK_Return);
    until([m] { return m->PopupOpen() != 0; });
    ASSERT_EQ(m->PopupOpen(), -1);
    // Down past "plain" and the separator to the sub-menu head, Right into
    // it, Return.
    type(d, XK_Down);
    type(d, XK_Down);
    type(d, XK_Right);
    type(d, XK_Return);
    EXPECT_EQ(untilClosed(m), Ids{5});
    EXPECT_EQ(c->Selected(), 1);
}

TEST_F(ChoiceTest, AHighlightingChooserLightsUpUnderThePointer)
{
    char *items[] = {const_cast<char *>("a"), nullptr};
    setResource("demo.main.lit.hilight", "True");
    std::unique_ptr<choice> c(make("lit", items));
    unsigned long plain = pixel(c.get(), 6, c->gg_height() / 2);
    int x, y;
    GetPositionOnRoot(d, c->gg_win(), x, y);
    kt_test::movePointer(d, x + 20, y + c->gg_height() / 2);
    drain();
    EXPECT_NE(pixel(c.get(), 6, c->gg_height() / 2), plain);
    // Moving far off the chooser restores its first colour.
    kt_test::movePointer(d, 1200, 1000);
    drain();
    EXPECT_EQ(pixel(c.get(), 6, c->gg_height() / 2), plain);
}

TEST_F(ChoiceTest, ACreatedAgainChooserKeepsItsMenu)
{
    char *items[] = {const_cast<char *>("one"), const_cast<char *>("two"), nullptr};
    std::unique_ptr<choice> c(make("chooser", items));
    popup *m = menuOf(c.get());
    Window menuwindow = ppopup::of(m)->mainwindow.window();
    // Free and then Create again must reuse the menu's windows, and the menu must still open and
    // pick.
    c->Free();
    ASSERT_EQ(c->Create(), 1);
    drain();
    EXPECT_EQ(ppopup::of(m)->mainwindow.window(), menuwindow) << "no second set of menu windows";
    pressOn(c.get());
    until([m] { return m->PopupOpen() != 0; });
    kt_test::releaseButton(d, 1);
    drain();
    clickLine(m, 1);
    EXPECT_EQ(untilClosed(m), Ids{5});
    EXPECT_EQ(c->Selected(), 1);
}
