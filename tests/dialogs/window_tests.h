/* The setting of the tests of what happens to whole windows (destroyed by
 * another client, closed and opened again, created again), under each
 * window manager of the tests and with none: a program with a first window that stays open
 * and a second one that a test opens, and a content for it with one of each
 * compound control of the library and every control that has a pop-up menu
 * or window. */
#ifndef KT_TESTS_DIALOGS_WINDOW_TESTS_H
#define KT_TESTS_DIALOGS_WINDOW_TESTS_H

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/bordergroup.h>
#include <ketrel/button.h>
#include <ketrel/card.h>
#include <ketrel/choice.h>
#include <ketrel/colornamegroup.h>
#include <ketrel/dirview.h>
#include <ketrel/fileinput.h>
#include <ketrel/fontgroup.h>
#include <ketrel/group.h>
#include <ketrel/html_gadget.h>
#include <ketrel/input.h>
#include <ketrel/listgroup.h>
#include <ketrel/listview.h>
#include <ketrel/menu.h>
#include <ketrel/multilistview.h>
#include <ketrel/output.h>
#include <ketrel/popbutton.h>
#include <ketrel/popup.h>
#include <ketrel/rubbergroup.h>
#include <ketrel/scroller.h>
#include <ketrel/selbutton.h>
#include <ketrel/selknob.h>
#include <ketrel/slider.h>
#include <ketrel/spacegroup.h>
#include <ketrel/textbox.h>
#include <ketrel/treeview.h>
#include <ketrel/visible.h>
#include <ketrel/xclock.h>
#include "kt_test.h"

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

namespace dialogtest {

inline const char *const kRadioLabels[] = {"_One", "_Two", nullptr};
inline const char *kChoices[] = {"Red", "Green", nullptr};

// One of each control that holds windows of its own inside its window, each
// showing them: a long output text its scroll buttons, a card and a list
// group a hidden page, a list its rows and column titles; and every control
// that has a pop-up menu or window: the choosers, the text boxes, the
// splitter, the pop-up button, a button with a context menu, the menu bar.  Handed to the
// window anew for each opening, as closing empties the groups.
struct EveryCompoundControl {
    input entry;
    output status;
    textbox box;
    autotextbox wrapping;
    htmltextbox marked;
    scroller scroll;
    slider level;
    xclock clock;
    choice colour;
    button inPopup;
    popbutton opener;
    mxbutton radio;
    mxknob knobs;
    button shown1, hidden1, shown2, hidden2, left, right, labelled, applied;
    group shownPage, hiddenPage, listedPage, unlistedPage, view;
    card cards;
    listgroup pages;
    rubbergroup splitter;
    visible scrolled;
    fileinput file;
    listview list;
    multilistview table;
    treeview tree;
    tv_tree root{"root"}, leaf{"leaf"};
    dirview directory;
    html_gadget html;
    fontgroup fonts;
    colornamegroup colours;
    bordergroup framed;
    spacegroup spaced;
    button withMenu;
    popup context;
    group row[4], content;
    menu menubar;

    EveryCompoundControl()
    {
        entry.Default("typed");
        scroll.Arrows();
        scroll.Items(100);
        scroll.Visible(10);
        opener.Text("_Open");
        tree.SetRoot(&root);
        root.AddTail(&leaf);
        html.Text("<h1>Title</h1><p>A <a href=\"x\">link</a> in <b>a</b> paragraph.</p>");
        colour.Items(const_cast<char **>(kChoices));
        // The splitter keeps its members when it is freed.
        splitter.Add(left);
        splitter.Add(right);
        column_spec specs[2];
        table.Columns(2, specs);
        for (int i = 0; i < 30; i++) {
            list.AddAtEnd("row");
            const char *const texts[] = {"one", "two"};
            table.AddAtEnd(texts);
        }
    }

    // Given to the window anew: closing emptied the groups, the cards and
    // the list of pages.
    void fill(const std::string &dir)
    {
        status.Output(std::string(400, 'W').c_str());
        box.ReplaceText("line one\nline two\n");
        wrapping.ReplaceText("words that wrap");
        marked.ReplaceText("<b>bold</b> text");
        directory.SetDir(dir.c_str());
        opener.Apply(&inPopup, "Pop", 0);
        radio.Items(kRadioLabels);
        knobs.Items(kRadioLabels);
        shownPage.Add(shown1);
        hiddenPage.Add(hidden1);
        cards.Add("Shown", shownPage);
        cards.Add("Hidden", hiddenPage);
        listedPage.Add(shown2);
        unlistedPage.Add(hidden2);
        pages.Add("Listed", listedPage);
        pages.Add("Unlisted", unlistedPage);
        view.Add(applied);
        scrolled.Apply(view);
        framed.Add(labelled, "_Label");
        context.Add("_Item", nullptr, 1);
        withMenu.Text("_Menu");
        withMenu.ContextPopup(context);
        spaced.Add(clock);
        const std::vector<std::vector<gadget *>> rows = {
            {&entry, &status, &box, &wrapping, &marked, &scroll},
            {&level, &spaced, &colour, &opener, &radio, &knobs, &cards, &pages},
            {&splitter, &scrolled, &file, &list, &table, &tree, &directory},
            {&html, &fonts, &colours, &framed, &withMenu},
        };
        content.Vert();
        for (size_t r = 0; r < rows.size(); r++) {
            row[r].Horiz();
            for (gadget *g : rows[r])
                row[r].Add(g);
            content.Add(row[r]);
        }
        menubar.AddMenu("_File");
        menubar.Add("_Quit", "q", 2);
    }
};

// A first window that stays open, and a second one, under each window
// manager of the tests and with none.
class TwoWindows : public kt_test::ManagerTest {
protected:
    void SetUp() override
    {
        kt_test::ManagerTest::SetUp();
        if (IsSkipped())
            return;
        program = std::make_unique<KTprogram>("demo", 0);
        first = std::make_unique<appwindow>("first");
        ASSERT_EQ(first->Init(line.argc, line.argv.data()), 1);
        d = first->display();
        quit.Text("_Quit");
        firstRow.Add(quit);
        first->SetGroup(firstRow);
        ASSERT_EQ(first->Create(), 1);
        second = std::make_unique<appwindow>("second");
    }
    void TearDown() override
    {
        for (appwindow *w : {second.get(), first.get()})
            if (w)
                w->Close();
    }

    // The second window opened with `content`, and with `bar` and an extra
    // group shown when given.
    bool openSecond(group &content, menu *bar, group *extra = nullptr)
    {
        if (second->Init() != 1)
            return false;
        second->SetGroup(content);
        if (bar)
            second->SetMenu(bar);
        if (extra)
            second->SetExtraGroup(extra);
        if (second->Create() != 1)
            return false;
        if (extra)
            second->ShowExtra();
        return kt_test::waitUntil([&] {
            appwindow::UpdateEvent();
            return shown(d, second->window());
        });
    }

    // Everything the server has to say reaches the application's loop.
    void settle()
    {
        XSync(d, False);
        kt_test::serveWith([] { appwindow::UpdateEvent(); });
    }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo", "-geometry", "+40+100"}};
    std::unique_ptr<KTprogram> program;
    Display *d = nullptr;
    button quit;
    group firstRow;
    std::unique_ptr<appwindow> first, second;
};

// Another client destroys the window, as `xdotool windowclose` does.
inline void destroyFromAnotherClient(Window w)
{
    Display *other = kt_test::openDisplay();
    XDestroyWindow(other, w);
    XSync(other, False);
    XCloseDisplay(other);
}

}  // namespace dialogtest

#endif
