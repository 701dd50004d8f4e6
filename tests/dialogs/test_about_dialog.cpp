/* The program's about dialog, opened through the help menu of an
 * application window with real input: the program's tags on its cards, the
 * author's words as plain text or HTML, the contributors in a scrolled
 * view, the button to the library's about box, one dialog at most, and
 * closing it by its button, by Escape and by a close request, after which
 * nothing of it is left and nothing of a look-alike is gone. */
#include <gtest/gtest.h>

#include "dialogs/about_dialog_p.h"
#include "dialogs/easy_dialog_p.h"

#include <ketrel/KTprogram.h>
#include <ketrel/object.h>
#include <ketrel/about_dialog.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include "core/object_internal.h"
#include <ketrel/card.h>
#include <ketrel/group.h>
#include <ketrel/html_gadget.h>
#include <ketrel/ketrel_config.h>
#include "kt_test.h"
#include <ketrel/menu.h>
#include "menu/appwindow_internal.h"
#include "menu/popup_p.h"
#include <ketrel/output.h>
#include <ketrel/popup.h>
#include <ketrel/textbox.h>
#include <ketrel/visible.h>
#include <ketrel/win_list.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLine = 19;       // a menu line in the fixed font
constexpr int kTop = 2;         // the menu list's top margin
constexpr int kSeparator = 2;   // a separator line's height
constexpr int kAboutProgramLine = 3;   // after setup, library about and close, below the separator

using Row = std::vector<std::string>;   // card, label, text

class Filler : public gadget {
public:
    void GSetLimits() override
    {
        minwidth = 300;
        minheight = 120;
        gadget::GSetLimits();
    }
};

class AboutDialog : public ::testing::Test {
protected:
    void TearDown() override
    {
        kt_internal::setMessageBoxObserver(nullptr);
        if (window) {
            window->Close();
            bar.reset();
            content.reset();
            filler.reset();
            delete window;
        }
        delete program;
    }

    // The program object with these tags, and the main window with a menu
    // bar, whose help menu the library adds.
    void start(KTprogram *p)
    {
        kt_test::displayName();
        program = p;
        for (char *font : defaults.font)
            strcpy(font, "fixed");
        window = new appwindow("main");
        ASSERT_EQ(window->Init(line.argc, line.argv.data()), 1);
        d = window->display();
        filler.reset(new Filler);
        content.reset(new group);
        content->Add(filler.get());
        bar.reset(new menu);
        bar->AddMenu("File");
        bar->Add("Quit", "q", 1);
        window->SetMenu(bar.get());
        window->SetGroup(content.get());
        ASSERT_EQ(window->Create(), 1);
        ASSERT_TRUE(serveUntil([this] { return kt_test::mapped(d, bar->gg_win()); }));
    }

    // Serves the application windows' loop until `done` holds; the
    // identifiers reported meanwhile go to `reported`.
    bool serveUntil(const std::function<bool()> &done)
    {
        return kt_test::waitUntil([&] {
            if (done())
                return true;
            if (appwindow::TickEvent() == 1)
                reported.push_back(appwindow::ID());
            return done();
        });
    }

    popup *helpMenu() { return dynamic_cast<popup *>(FindObject((std::string(bar->FullName()) + ".Ketrel").c_str())); }

    // Help menu, "About program...", with the mouse; waits until an about
    // dialog is open.
    about_dialog *chooseAboutProgram()
    {
        int bx, by;
        GetPositionOnRoot(d, bar->gg_win(), bx, by);
        kt_test::movePointer(d, bx + bar->gg_width() - bar->RealSize() - 25, by + 10);
        kt_test::click(d, 1);
        EXPECT_TRUE(serveUntil([this] { return helpMenu()->PopupOpen() != 0; }));
        // The menu opens on the press; the release may still be queued.  The
        // loop takes a queued press before older events, so the item's press
        // would be served first and the opening release would end it: the
        // rest of the opening click is served before the item is clicked.
        settle();
        kt_test::Box box = kt_test::rootBox(d, ppopup::of(helpMenu())->mainwindow.window());
        kt_test::movePointer(d, box.x + 30, box.y + kTop + kAboutProgramLine * kLine + kSeparator + kLine / 2);
        settle();
        kt_test::click(d, 1);
        EXPECT_TRUE(serveUntil([this] { return helpMenu()->PopupOpen() == 0 && kt_internal::openAboutDialog(); }));
        about_dialog *dialog = kt_internal::openAboutDialog();
        if (dialog) {
            EXPECT_TRUE(serveUntil([&] { return kt_test::mapped(d, of(dialog)->window->window()); }));
            settle();
        }
        return dialog;
    }

    // Hands everything queued to the loop, the first drawing of what was
    // just mapped among it (the card's tabs take clicks once drawn).
    void settle()
    {
        kt_test::serveWith([this] {
            if (appwindow::UpdateEvent() == 1)
                reported.push_back(appwindow::ID());
        });
    }

    static pabout_dialog *of(about_dialog *dialog) { return pabout_dialog::of(dialog); }

    static std::vector<Row> rows(about_dialog *dialog)
    {
        std::vector<Row> out;
        for (const pabout_dialog::row &r : of(dialog)->rows)
            out.push_back({r.card, r.label, r.text});
        return out;
    }

    bool dialogGone()
    {
        return !kt_internal::openAboutDialog() && !FindObject(".about_dialog") && !FindObject(".about_dialog_dummy");
    }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"testprog"}};
    KTprogram *program = nullptr;
    appwindow *window = nullptr;
    Display *d = nullptr;
    std::unique_ptr<Filler> filler;
    std::unique_ptr<group> content;
    std::unique_ptr<menu> bar;
    std::vector<int> reported;
};

// Another client asks for PRIMARY and reads the answer while the library's
// loop serves the request.
std::string readPrimary()
{
    Display *other = kt_test::openDisplay();
    Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    Atom property = XInternAtom(other, "KT_ABOUT", False);
    XConvertSelection(other, XA_PRIMARY, XA_STRING, property, w, CurrentTime);
    XFlush(other);
    bool arrived = false;
    Atom answer = None;
    kt_test::serveUntil([&] {
        while (XPending(other)) {
            XEvent ev;
            XNextEvent(other, &ev);
            if (ev.type == SelectionNotify) {
                arrived = true;
                answer = ev.xselection.property;
            }
        }
        return arrived;
    });
    std::string text;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *bytes = nullptr;
    if (answer != None &&
        XGetWindowProperty(other, w, answer, 0, 100000, True, AnyPropertyType, &type, &format, &n, &after, &bytes) ==
            Success &&
        bytes) {
        text.assign(reinterpret_cast<char *>(bytes), n);
        XFree(bytes);
    }
    XDestroyWindow(other, w);
    XCloseDisplay(other);
    return text;
}

// The middle of a gadget on the root.
void pointAtMiddle(Display *d, gadget *g)
{
    int x, y;
    GetPositionOnRoot(d, g->gg_win(), x, y);
    kt_test::movePointer(d, x + g->gg_width() / 2, y + g->gg_height() / 2);
}

}  // namespace

TEST_F(AboutDialog, TheHelpMenuOpensOneDialogWithTheProgramsTagsOnItsCards)
{
    start(new KTprogram("/usr/bin/testprog", KTP_SUBTITLE, "Tests the about window", KTP_VERSION, "3.1.4",
                        KTP_RIGHTS, "(c) the testers", KTP_KETRELLOGO, KTP_AUTHOR, "A. Author", KTP_ADDRESS,
                        "1 Test Road", KTP_EMAIL, "a@example.org", KTP_WWW, "http://example.org/",
                        KTP_HTMLWORDS, "<h1>Hello</h1><p>words", 0));
    about_dialog *dialog = chooseAboutProgram();
    ASSERT_NE(dialog, nullptr);
    pabout_dialog *p = of(dialog);
    EXPECT_EQ(reported, std::vector<int>{}) << "the help entry is not reported";
    EXPECT_EQ(dialog->ParentClass(), bar.get());
    EXPECT_STREQ(dialog->Name(), "about_dialog");
    EXPECT_EQ(p->window->ParentClass(), dialog);

    const std::vector<Row> expected = {
        {"Program", " ", "testprog"},
        {"Program", " ", "Tests the about window"},
        {"Program", "Version", "3.1.4"},
        {"Program", "Copyright", "(c) the testers"},
        {"Author", "Author", "A. Author"},
        {"Author", "Address", "1 Test Road"},
        {"Author", "EMail", "a@example.org"},
        {"Author", "World-Wide-Web", "http://example.org/"},
    };
    EXPECT_EQ(rows(dialog), expected);
    EXPECT_EQ(p->cards, (std::vector<std::string>{"Program", "Author", "Author's words"}));
    EXPECT_EQ(p->words, nullptr);
    ASSERT_NE(p->htmlwords, nullptr);
    EXPECT_TRUE(kt_test::mapped(d, p->allcard->gg_win()));

    // Every gadget it built lies below it; its window carries the name.
    std::vector<Ketrel *> built = {p->okbutton, p->librarybutton, p->allcard, p->htmlwords};
    for (const pabout_dialog::row &r : p->rows)
        built.push_back(r.field);
    for (Ketrel *g : built) {
        Ketrel *up = g;
        while (up && up != dialog)
            up = up->ParentClass();
        EXPECT_EQ(up, dialog) << g->FullName();
    }
    char *title = nullptr;
    XFetchName(d, p->window->window(), &title);
    EXPECT_STREQ(title, "testprog");
    XFree(title);

    // The HTML words are shown on their card: a click on its tab.
    int cx, cy;
    GetPositionOnRoot(d, p->allcard->gg_win(), cx, cy);
    ASSERT_TRUE(serveUntil([&] { return kt_test::mapped(d, p->allcard->gg_win()); }));
    std::vector<int> tabs;
    {
        // The tabs are as wide as their labels plus 10 plus the border.
        int x = cx;
        for (const char *label : {"Program", "Author", "Author's words"}) {
            tabs.push_back(x + (static_cast<int>(strlen(label)) * 6 + 12) / 2);
            x += static_cast<int>(strlen(label)) * 6 + 10;
        }
    }
    kt_test::movePointer(d, tabs[2], cy + 8);
    kt_test::click(d, 1);
    EXPECT_TRUE(serveUntil([&] { return p->allcard->Selected() == 2 && kt_test::mapped(d, p->htmlwords->gg_win()); }));

    // Chosen again, it stays the only one, raised above the main window.
    XRaiseWindow(d, window->window());
    XSync(d, False);
    EXPECT_EQ(chooseAboutProgram(), dialog);
    EXPECT_EQ(FindObject(".about_dialog_dummy"), nullptr) << "the second dialog is deleted at once";
    EXPECT_TRUE(serveUntil([&] {
        std::vector<Window> stack = kt_test::children(d, DefaultRootWindow(d));
        return !stack.empty() && stack.back() == p->window->window();
    })) << "the open dialog is raised";
}

TEST_F(AboutDialog, PlainWordsWinAndTagTextsAreShownLiterallyAndBounded)
{
    const std::string longAddress(5000, 'x');
    start(new KTprogram("testprog", KTP_VERSION, "%s%n%d", KTP_AUTHOR, "100% {FONT_FIXED}_me", KTP_ADDRESS,
                        longAddress.c_str(), KTP_WORDS, "plainwords %s stay", KTP_HTMLWORDS, "<b>not shown</b>", 0));
    about_dialog *dialog = chooseAboutProgram();
    ASSERT_NE(dialog, nullptr);
    pabout_dialog *p = of(dialog);
    ASSERT_NE(p->words, nullptr);
    EXPECT_EQ(p->htmlwords, nullptr) << "with both, only the plain words are shown";
    const std::vector<Row> expected = {
        {"Program", " ", "testprog"},
        {"Program", "Version", "%s%n%d"},
        {"Program", "Copyright", "unknown"},
        {"Author", "Author", "100% {FONT_FIXED}_me"},
        {"Author", "Address", longAddress.substr(0, 1000)},
    };
    EXPECT_EQ(rows(dialog), expected);

    // The version field shows the text itself: a double click offers it.
    output *version = p->rows[1].field;
    int x, y;
    GetPositionOnRoot(d, version->gg_win(), x, y);
    kt_test::movePointer(d, x + version->gg_width() - 20, y + version->gg_height() / 2);
    kt_test::doubleClick(d, 1);
    ASSERT_TRUE(serveUntil([&] { return XGetSelectionOwner(d, XA_PRIMARY) != None; }));
    EXPECT_EQ(readPrimary(), "%s%n%d");

    std::vector<char> shown(static_cast<size_t>(p->words->TextSize()) + 1);
    p->words->CopyText(shown.data(), static_cast<int>(shown.size()));
    std::string words(shown.data());
    for (char &c : words)
        if (c == '\n')
            c = ' ';
    EXPECT_EQ(words, "plainwords %s stay");
}

TEST_F(AboutDialog, AProgramWithoutTagsShowsUnknownsAndNoWordsCard)
{
    start(new KTprogram("bare", 0));
    about_dialog *dialog = chooseAboutProgram();
    ASSERT_NE(dialog, nullptr);
    const std::vector<Row> expected = {
        {"Program", " ", "bare"},
        {"Program", "Version", "unknown"},
        {"Program", "Copyright", "unknown"},
        {"Author", "Author", "unknown"},
    };
    EXPECT_EQ(rows(dialog), expected);
    EXPECT_EQ(of(dialog)->cards, (std::vector<std::string>{"Program", "Author"}));
    EXPECT_EQ(of(dialog)->contributors, nullptr);
}

TEST_F(AboutDialog, ContributorsAreListedInTheScrolledViewInEitherLayout)
{
    struct Case {
        bool contributionFirst;
        std::vector<Row> rows;
    } cases[] = {
        {false,
         {{"Author", "Author", "Ann"},
          {"Author", "did", "the drawing"},
          {"Author", "EMail", "ann@example.org"},
          {"Author", "Author", "Bob"},
          {"Author", "World-Wide-Web", "http://example.org/"}}},
        {true,
         {{"Author", "", "the drawing"},
          {"Author", "by", "Ann"},
          {"Author", "EMail", "ann@example.org"},
          {"Author", "by", "Bob"},
          {"Author", "World-Wide-Web", "http://example.org/"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contributionFirst ? "contribution first" : "name first");
        // The layout tag's value is ignored; 0x7fff only stands in for it.
        const unsigned layout = c.contributionFirst ? KTP_CREDITSLAYOUT : 0x7fffffffu;
        start(new KTprogram("testprog", KTP_AUTHOR, "not shown", KTP_EMAIL, "not@shown", KTP_CREDITNAME, "Ann",
                            KTP_CREDITWORK, "the drawing", KTP_CREDITEMAIL, "ann@example.org", KTP_CREDITNAME, "Bob",
                            layout, nullptr, KTP_WWW, "http://example.org/", 0));
        about_dialog *dialog = chooseAboutProgram();
        ASSERT_NE(dialog, nullptr);
        std::vector<Row> authorRows;
        for (const Row &r : rows(dialog))
            if (r[0] == "Author")
                authorRows.push_back(r);
        EXPECT_EQ(authorRows, c.rows);
        pabout_dialog *p = of(dialog);
        ASSERT_NE(p->contributors, nullptr);
        // The people lie in the view, the web address below it.
        for (const pabout_dialog::row &r : p->rows) {
            bool inView = false;
            for (Ketrel *o = r.field; o && !inView; o = o->ParentClass())
                inView = o == p->contributors;
            EXPECT_EQ(inView, r.card == "Author" && r.label != "World-Wide-Web") << r.label;
        }

        // Closed, it leaves the way free for the next program's dialog.
        pointAtMiddle(d, p->okbutton);
        kt_test::click(d, 1);
        EXPECT_TRUE(serveUntil([this] { return dialogGone(); }));
        TearDown();
        window = nullptr;
        program = nullptr;
        reported.clear();
    }
}

TEST_F(AboutDialog, TheButtonEscapeAndACloseRequestCloseTheWindowAndDeleteTheDialog)
{
    start(new KTprogram("testprog", KTP_HTMLWORDS, "<p>words", KTP_CREDITNAME, "Ann", 0));
    struct Way {
        const char *name;
        std::function<void(pabout_dialog *)> close;
    } ways[] = {
        {"OK button",
         [this](pabout_dialog *p) {
             pointAtMiddle(d, p->okbutton);
             kt_test::click(d, 1);
         }},
        {"Escape",
         [this](pabout_dialog *p) {
             kt_test::movePointer(d, 1270, 1010);
             XSetInputFocus(d, p->window->window(), RevertToPointerRoot, CurrentTime);
             kt_test::type(d, XK_Escape);
         }},
        {"close request",
         [this](pabout_dialog *p) {
             // As a window manager sends it, from another client.
             Display *wm = kt_test::openDisplay();
             XEvent ev;
             memset(&ev, 0, sizeof ev);
             ev.xclient.type = ClientMessage;
             ev.xclient.window = p->window->window();
             ev.xclient.message_type = XInternAtom(wm, "WM_PROTOCOLS", False);
             ev.xclient.format = 32;
             ev.xclient.data.l[0] = static_cast<long>(XInternAtom(wm, "WM_DELETE_WINDOW", False));
             ev.xclient.data.l[1] = CurrentTime;
             XSendEvent(wm, p->window->window(), False, NoEventMask, &ev);
             XCloseDisplay(wm);
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        about_dialog *dialog = chooseAboutProgram();
        ASSERT_NE(dialog, nullptr);
        const Window shown = of(dialog)->window->window();
        way.close(of(dialog));
        EXPECT_TRUE(serveUntil([this] { return dialogGone(); }));
        std::vector<Window> tops = kt_test::children(d, DefaultRootWindow(d));
        EXPECT_EQ(std::find(tops.begin(), tops.end(), shown), tops.end()) << "its window is destroyed";
        EXPECT_EQ(reported, std::vector<int>{});
        EXPECT_EQ(window->CloseMe(), 0) << "the main window was not asked to close";
    }
}

TEST_F(AboutDialog, ClosingTheWindowOfItsMenuBarTakesTheDialogAlong)
{
    start(new KTprogram("testprog", KTP_WORDS, "words", 0));
    about_dialog *dialog = chooseAboutProgram();
    ASSERT_NE(dialog, nullptr);
    appwindow *about = of(dialog)->window;
    const Window shown = about->window();
    // A close request handled just before the dialog goes leaves the OK
    // button's selection queued; served afterwards, it finds nothing.
    kt_internal::sendCloseRequest(about);
    XEvent request;
    ASSERT_TRUE(kt_test::waitUntil([&] { return XCheckTypedWindowEvent(d, shown, ClientMessage, &request); }));
    EXPECT_EQ(about->HandleEvent(&request), AWH_NOTHING);
    ASSERT_TRUE(kt_internal::openAboutDialog()) << "the close is deferred";
    window->Close();
    EXPECT_TRUE(dialogGone());
    std::vector<Window> tops = kt_test::children(d, DefaultRootWindow(d));
    EXPECT_EQ(std::find(tops.begin(), tops.end(), shown), tops.end());
    kt_test::serve();
    EXPECT_EQ(reported, std::vector<int>{});
}

TEST_F(AboutDialog, ItsButtonShowsTheLibraryAboutBoxOverTheDialog)
{
    start(new KTprogram("testprog", 0));
    about_dialog *dialog = chooseAboutProgram();
    ASSERT_NE(dialog, nullptr);
    pabout_dialog *p = of(dialog);
    int shown = 0;
    Ketrel *parent = nullptr;
    std::string text;
    Window transientFor = 0;
    bool dialogBlocked = false;
    kt_internal::setMessageBoxObserver([&](easy_dialog *box) {
        shown++;
        parent = box->ParentClass();
        text = peasy_dialog::of(box)->messagetext;
        dialogBlocked = kt_internal::isBlocked(p->window);
        XGetTransientForHint(d, peasy_dialog::of(box)->window.window(), &transientFor);
        XSetInputFocus(d, peasy_dialog::of(box)->window.window(), RevertToPointerRoot, CurrentTime);
        kt_test::type(d, XK_Escape);
    });
    pointAtMiddle(d, p->librarybutton);
    kt_test::click(d, 1);
    EXPECT_TRUE(serveUntil([&] { return shown > 0 && !kt_internal::isBlocked(p->window); }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(parent, dialog);
    EXPECT_EQ(text.rfind("Ketrel 1.2.0 (", 0), 0u) << text;
    EXPECT_TRUE(dialogBlocked);
    EXPECT_EQ(transientFor, p->window->window());
    EXPECT_EQ(kt_internal::openAboutDialog(), dialog) << "the dialog stays open";
}

TEST_F(AboutDialog, ClosingLeavesTheObjectsOfALookAlikeAndADummyBuildsNothing)
{
    start(new KTprogram("testprog", 0));
    about_dialog *dialog = chooseAboutProgram();
    ASSERT_NE(dialog, nullptr);
    const std::string name = dialog->FullName();

    // Objects whose full names start like the dialog's, or equal them.
    Ketrel twin("about_dialog"), longer("about_dialog_2");
    twin.ParentClass(bar.get());
    longer.ParentClass(bar.get());
    ASSERT_EQ(std::string(twin.FullName()), name);
    appwindow *twinWindow = new appwindow("window");
    twinWindow->ParentClass(&twin);
    ASSERT_EQ(twinWindow->Init(), 1);
    group *twinGroup = new group;
    twinGroup->ParentClass(twinWindow);
    twinGroup->Add(new Filler);
    twinWindow->SetGroup(twinGroup);
    ASSERT_EQ(twinWindow->Create(), 1);
    gadget *longerChild = new Filler;
    longerChild->ParentClass(&longer);
    ASSERT_TRUE(serveUntil([&] { return kt_test::mapped(d, twinWindow->window()); }));

    // While one is open, another is a dummy that builds nothing.
    about_dialog dummy(0);
    EXPECT_STREQ(dummy.Name(), "about_dialog_dummy");
    EXPECT_EQ(dummy.Start(window), 0);

    pointAtMiddle(d, of(dialog)->okbutton);
    kt_test::click(d, 1);
    EXPECT_TRUE(serveUntil([&] { return !kt_internal::openAboutDialog(); }));
    EXPECT_TRUE(kt_internal::isRegistered(twinWindow));
    EXPECT_TRUE(kt_internal::isRegistered(twinGroup));
    EXPECT_TRUE(kt_internal::isRegistered(longerChild));
    EXPECT_TRUE(kt_test::mapped(d, twinWindow->window())) << "the look-alike's window stays open";

    twinWindow->Close();
    DeleteObjectTree(twin.FullName(), 1);
    delete longerChild;
}
