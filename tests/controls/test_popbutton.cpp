/* The pop-up button: a click opens its pop-up window at the middle of the
 * button's top edge, zooming out of the button, after the open callback and
 * without reporting the button; the size bonus; closing through a closing
 * gadget runs the button's callback; creation needs content, and the two
 * windows are freed and made again together. */
#include "../menu/menu_fixture.h"

#include <ketrel/button.h>
#include "menu/gpopup_internal.h"
#include <ketrel/popbutton.h>
#include <ketrel/win_list.h>

#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

using namespace menutest;

namespace {

class Block : public gadget {
public:
    Block() { Name("block"); }
    void GSetLimits() override
    {
        minwidth = 120;
        minheight = 60;
        gadget::GSetLimits();
    }
};

struct Outline {
    int x, y, w, h;
};
std::vector<Outline> outlines;
std::vector<std::string> events;      // what happened, in order

class PopbuttonTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        outlines.clear();
        events.clear();
        kt_internal::setZoomObserver([](int x, int y, int w, int h) { outlines.push_back({x, y, w, h}); });
        pb = std::make_unique<popbutton>();
        pb->Text("More");
        pb->ID(5);
        pb->Apply(&content, "Settings", 50);
    }
    void TearDown() override
    {
        kt_internal::setZoomObserver(nullptr);
        pb.reset();
        WindowTest::TearDown();
    }
public:
    // The pop-up window's top level: two levels above its content.
    Window popupTop() { return GetParentWindow(d, GetParentWindow(d, content.gg_win())); }
    bool popupMapped() { return content.gg_win() && mapped(d, popupTop()); }

protected:
    void clickButton()
    {
        Box b = rootBox(d, pb->gg_win());
        kt_test::movePointer(d, b.x + 5, b.y + 5);
        kt_test::click(d, 1);
    }
    // Clicks the button and serves the loop until the window is open.
    Ids clickOpen()
    {
        clickButton();
        return until([&] { return popupMapped(); });
    }
    void closeAndWait()
    {
        // The window is modal: Escape reaches it wherever the pointer is.
        kt_test::movePointer(d, 1200, 1000);
        type(d, XK_Escape);
        until([&] { return !popupMapped(); });
    }

    Block content;
    std::unique_ptr<popbutton> pb;
};

}  // namespace

TEST_F(PopbuttonTest, AClickRunsTheOpenCallbackFirstThenOpensAtTheTopMiddleZoomingFromTheButtonWithoutReporting)
{
    static PopbuttonTest *self;
    self = this;
    pb->OpenCallback(+[] { events.push_back(self->popupMapped() ? "callback, open" : "callback, closed"); });
    pb->Callback(+[](gadget *, int) { events.push_back("button callback"); });
    place(pb.get(), 40, 50, 80, 30);
    drain();

    Box b = rootBox(d, pb->gg_win());
    Ids ids = clickOpen();
    ASSERT_TRUE(popupMapped());
    EXPECT_EQ(ids, Ids{});
    EXPECT_EQ(events, std::vector<std::string>{"callback, closed"});

    Box top = rootBox(d, popupTop());
    EXPECT_EQ(top.x - 1, b.x + 40);     // the outer corner, outside the 1-pixel border
    EXPECT_EQ(top.y - 1, b.y);
    ASSERT_FALSE(outlines.empty());
    EXPECT_EQ(outlines[0].x, b.x);
    EXPECT_EQ(outlines[0].y, b.y);
    EXPECT_EQ(outlines[0].w, 80);
    EXPECT_EQ(outlines[0].h, 30);

    // Escape closes the window without the closing gadget: no callback.
    closeAndWait();
    EXPECT_FALSE(popupMapped());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(PopbuttonTest, TheSizeBonusEnlargesEachOpeningByItsPercentage)
{
    place(pb.get(), 40, 50, 80, 30);
    drain();
    auto openedSize = [&] {
        clickOpen();
        Box top = rootBox(d, popupTop());
        closeAndWait();
        return top;
    };
    pb->Apply(&content, "Settings", 0);
    Box plain = openedSize();
    ASSERT_GT(plain.w, 120);

    struct Case {
        int bonus;
    } cases[] = {{50}, {80}, {0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bonus);
        pb->Apply(&content, "Settings", c.bonus);
        Box top = openedSize();
        EXPECT_EQ(top.w, plain.w + plain.w * c.bonus / 100);
        EXPECT_EQ(top.h, plain.h + plain.h * c.bonus / 100);
    }
}

TEST_F(PopbuttonTest, SelectingTheClosingGadgetClosesTheWindowAndRunsTheButtonsCallback)
{
    button ok;
    ok.Text("OK");
    ok.ID(3);
    pb->Apply(&ok, "Settings", 0);
    pb->CloseGadget(ok);
    static gadget *reported;
    reported = nullptr;
    pb->Callback(+[](gadget *g, int) {
        reported = g;
        events.push_back("button callback");
    });
    place(pb.get(), 40, 50, 80, 30);
    drain();

    clickButton();
    Window top = 0;
    until([&] {
        top = GetParentWindow(d, GetParentWindow(d, ok.gg_win()));
        return mapped(d, top);
    });
    ASSERT_TRUE(mapped(d, top));
    EXPECT_EQ(keyactive, &ok);
    type(d, XK_Return);
    until([&] { return !mapped(d, top); });
    EXPECT_FALSE(mapped(d, top));
    EXPECT_EQ(events, std::vector<std::string>{"button callback"});
    EXPECT_EQ(reported, pb.get());
    pb.reset();                         // before its content goes
}

TEST_F(PopbuttonTest, CreateNeedsContentAndFreeReleasesBothWindows)
{
    popbutton empty;
    empty.Text("Empty");
    empty.ParentClass(window);
    empty.Dimensions(window->window(), 10, 10, 60, 30);
    EXPECT_EQ(empty.Create(), 0);
    empty.Free();
    EXPECT_EQ(empty.gg_win(), 0u);

    place(pb.get(), 40, 50, 80, 30);
    Window popupWin = GetParentWindow(d, content.gg_win());
    ASSERT_NE(popupWin, 0u);
    pb->Free();
    EXPECT_EQ(pb->gg_win(), 0u);
    EXPECT_EQ(content.gg_win(), 0u);
    ASSERT_EQ(pb->Create(), 1);
    EXPECT_NE(pb->gg_win(), 0u);
    EXPECT_NE(content.gg_win(), 0u);
    clickOpen();
    EXPECT_TRUE(popupMapped());
}
