/* An application window made for a form holds all of the form: however its
 * gadgets are labelled (an input's own label, a label given with Add, none)
 * and nested, with and without a menu bar, the window, its minimum size
 * hint and every gadget's window take in the whole laid-out content, and a
 * click on the middle of the bottom row's button selects it.  Every case
 * runs under each window manager of the tests and with none. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/bordergroup.h>
#include <ketrel/button.h>
#include <ketrel/group.h>
#include <ketrel/indicator.h>
#include <ketrel/input.h>
#include <ketrel/menu.h>
#include <ketrel/textbox.h>
#include "kt_test.h"

#include <X11/Xutil.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kt_test::Box;
using kt_test::rootBox;

enum { QUIT = 1, OK = 7, CANCEL };

// A form: framed groups one below the other, then a row of two buttons.
// One letter per member of a frame, '|' starts the next frame:
//   i  an input with its own label (Text)
//   I  an input without a label
//   s  an indicator added with a label
//   t  a text box of 4 rows and 30 columns added with a label
//   T  the same text box added without one
//   n  a nested group: an input with its own label and an indicator added
//      with a label
//   h  a nested row: an input with its own label and a text box of 2 rows
//      and 10 columns added with a label
struct FormCase {
    const char *what;
    const char *members;
    bool menubar;
};

class Form {
public:
    explicit Form(const FormCase &c)
    {
        frames.push_back(std::make_unique<bordergroup>());
        for (const char *m = c.members; *m; m++) {
            bordergroup &frame = *frames.back();
            switch (*m) {
            case '|':
                frames.push_back(std::make_unique<bordergroup>());
                break;
            case 'i': frame.Add(labelledInput("_Name:")); break;
            case 'I': frame.Add(make<input>()); break;
            case 's': frame.Add(make<indicator>(), "Stock:"); break;
            case 't': frame.Add(notes(4, 30), "Notes:"); break;
            case 'T': frame.Add(notes(4, 30)); break;
            case 'n': frame.Add(nested(false)->Add(labelledInput("_City:"))->Add(make<indicator>(), "Level:")); break;
            case 'h': frame.Add(nested(true)->Add(labelledInput("_Zip:"))->Add(notes(2, 10), "More:")); break;
            }
        }
        for (auto &frame : frames)
            content.Add(frame.get());
        ok.Text("_OK");
        ok.ID(OK);
        cancel.Text("_Cancel");
        cancel.ID(CANCEL);
        row.Horiz();
        row.Add(ok)->Add(cancel);
        content.Add(row);
        if (c.menubar) {
            bar.AddMenu("_File");
            bar.Add("_Quit", QUIT);
        }
    }

    group content;
    menu bar;
    button ok, cancel;

private:
    template <class T> T *make()
    {
        T *g = new T;
        gadgets.emplace_back(g);
        return g;
    }
    input *labelledInput(const char *label)
    {
        input *field = make<input>();
        field->Text(label);
        return field;
    }
    textbox *notes(int rows, int cols)
    {
        textbox *box = make<textbox>();
        box->MinRows(rows);
        box->MinCols(cols);
        return box;
    }
    group *nested(bool horiz)
    {
        groups.push_back(std::make_unique<group>());
        if (horiz)
            groups.back()->Horiz();
        return groups.back().get();
    }

    // Declared first, so that they outlive the groups that hold them.
    std::vector<std::unique_ptr<gadget>> gadgets;
    std::vector<std::unique_ptr<group>> groups;
    std::vector<std::unique_ptr<bordergroup>> frames;
    group row;
};

class FormWindow : public kt_test::ManagerTest {
protected:
    void SetUp() override
    {
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        program.reset(new KTprogram("forms", 0));
    }

    // Everything queued reaches the application windows' loop.
    static void served()
    {
        kt_test::serveWith([] { appwindow::UpdateEvent(); });
    }

    // Opens the form in a window of its own name (so that no geometry an
    // earlier one stored sizes it), at a place given by the user, which a
    // window manager keeps.
    std::unique_ptr<appwindow> open(Form &form, const FormCase &c)
    {
        std::unique_ptr<appwindow> w(new appwindow);
        w->Name(("form" + std::to_string(opened++)).c_str());
        lines.push_back(std::make_unique<kt_test::CommandLine>(std::vector<std::string>{"forms", "-geometry", "+40+30"}));
        EXPECT_EQ(w->Init(lines.back()->argc, lines.back()->argv.data()), 1);
        if (c.menubar)
            w->SetMenu(form.bar);
        w->SetGroup(form.content);
        EXPECT_EQ(w->Create(), 1);
        EXPECT_TRUE(kt_test::waitUntil([&] {
            served();
            return shown(w->display(), w->window());
        })) << "the window was never shown";
        return w;
    }

    // The content laid out in the window, and every window of the form,
    // lie inside the window.
    static void expectInside(appwindow &w, Form &form)
    {
        Display *d = w.display();
        const Box window = rootBox(d, w.window());
        const Box content = rootBox(d, form.content.gg_win());
        EXPECT_GE(window.x + window.w, content.x + content.w) << "the content reaches past the window's right edge";
        EXPECT_GE(window.y + window.h, content.y + content.h) << "the content reaches below the window";
        std::string outside;
        for (Window inner : kt_test::windowsBelow(d, w.window())) {
            const Box b = rootBox(d, inner);
            if (b.x < window.x || b.y < window.y || b.x + b.w > window.x + window.w ||
                b.y + b.h > window.y + window.h)
                outside += " " + std::to_string(b.w) + "x" + std::to_string(b.h) + "+" +
                           std::to_string(b.x - window.x) + "+" + std::to_string(b.y - window.y);
        }
        EXPECT_EQ(outside, "") << "windows not inside the window of " << window.w << "x" << window.h;
    }

    // The identifier the application's loop reports for a click at the
    // middle of g as the screen has it; 0 when none comes.
    static int clickMiddleOf(gadget &g)
    {
        Display *d = g.display();
        Box b = rootBox(d, g.gg_win());
        kt_test::movePointer(d, b.x + b.w / 2, b.y + b.h / 2);
        kt_test::click(d, 1);
        int id = 0;
        kt_test::waitUntil([&] {
            if (appwindow::TickEvent() == AW_SELECTED)
                id = appwindow::ID();
            return id != 0;
        });
        served();
        return id;
    }

    kt_test::TempHome home;
    std::unique_ptr<KTprogram> program;
    std::vector<std::unique_ptr<kt_test::CommandLine>> lines;
    int opened = 0;
};

}  // namespace

TEST_P(FormWindow, TheWindowAndItsHintsHoldTheWholeFormAndItsBottomRowTakesClicks)
{
    const FormCase cases[] = {
        {"an input with its own label, a labelled indicator and a labelled text box", "ist", false},
        {"the same under a menu bar", "ist", true},
        {"the input and the indicator alone", "is", false},
        {"the input and the text box alone", "it", true},
        {"the indicator and the text box alone", "st", false},
        {"no labels at all", "IT", false},
        {"labelled and plain members mixed", "iIst", true},
        {"a nested group of labelled members among others", "istn", false},
        {"a nested row with a labelled member", "ish", true},
        {"a larger form of two frames under a menu bar", "iiisssttt|iIst", true},
    };
    for (const FormCase &c : cases) {
        SCOPED_TRACE(c.what);
        Form form(c);
        std::unique_ptr<appwindow> w = open(form, c);
        Display *d = w->display();
        {
            SCOPED_TRACE("as created");
            expectInside(*w, form);
        }

        XSizeHints hints;
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(d, w->window(), &hints, &supplied));
        ASSERT_TRUE(supplied & PMinSize);
        XResizeWindow(d, w->window(), hints.min_width, hints.min_height);
        ASSERT_TRUE(kt_test::waitUntil([&] {
            served();
            const Box b = rootBox(d, w->window());
            return b.w == hints.min_width && b.h == hints.min_height;
        })) << "the window never took its minimum size";
        served();
        {
            SCOPED_TRACE("at the minimum size it asks for");
            expectInside(*w, form);
            EXPECT_EQ(clickMiddleOf(form.ok), OK) << "a click on the bottom row's button did not select it";
        }
        w->Close();
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, FormWindow, kt_test::everyManager(), kt_test::managerName);
