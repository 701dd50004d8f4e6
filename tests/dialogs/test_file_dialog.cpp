/* The file dialog on a prepared directory tree, through real input: a
 * typed name, a double click, Parent, Home, Cancel, Escape and close
 * requests in the load, save and directory modes; a name typed with its
 * directory, with twm on the server and without; the question before a
 * file (or a link) is replaced; a directory that cannot be entered; where
 * the dialog is shown and what it leaves behind; and the blocking of the
 * other windows with every way out, nested message boxes and a parent
 * that goes away included. */
#include <gtest/gtest.h>

#include "dialogs/easy_dialog_p.h"
#include "dialogs/file_dialog_p.h"

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/dirview.h>
#include <ketrel/easy_dialog.h>
#include <ketrel/file_dialog.h>
#include <ketrel/group.h>
#include <ketrel/ketrel_config.h>
#include "kt_test.h"
#include "message_shown.h"
#include "menu/appwindow_internal.h"
#include <ketrel/resource.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Step = std::function<void(file_dialog *)>;
using BoxStep = std::function<void(easy_dialog *)>;

constexpr int kMainButton = 50;

void makeFile(const std::string &path)
{
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, "x", 1), 1);
    close(fd);
}

void makeDir(const std::string &path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

// The process works in `dir` for the object's lifetime.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string &dir)
    {
        char *cwd = getcwd(nullptr, 0);
        before = cwd ? cwd : "/";
        free(cwd);
        EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
    }
    ~WorkingDirectory() { EXPECT_EQ(chdir(before.c_str()), 0) << before; }
    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;

private:
    std::string before;
};

// The cases run on this fixture with no window manager; those of typed
// names also under the window managers of the base kt_test::ManagerTest.
template <class Base>
class FileDialogFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        kt_test::displayName();
        program = new KTprogram("demo", 0);
        for (char *font : defaults.font)
            strcpy(font, "fixed");
        main = openWindow("main");
        d = main->display();
        // files/: a.txt b.txt notes.md sub/ (inner.txt)
        files = home.path() + "/files/";
        makeDir(files);
        makeFile(files + "a.txt");
        makeFile(files + "b.txt");
        makeFile(files + "notes.md");
        makeDir(files + "sub");
        makeFile(files + "sub/inner.txt");
        kt_internal::setFileDialogObserver([this](file_dialog *dialog) {
            const int failedBefore = failures();
            if (next < steps.size())
                steps[next++](dialog);
            else
                EXPECT_TRUE(lenient) << "the dialog waits once more than the test expected";
            // A step that failed may not have done what ends the dialog:
            // it is closed rather than left waiting for ever, also when an
            // earlier case of the table failed.
            if (failures() > failedBefore)
                closeRequest(dialogWindow(dialog));
        });
        kt_internal::setMessageBoxObserver([this](easy_dialog *box) {
            if (nextBox < boxSteps.size()) {
                boxSteps[nextBox++](box);
                return;
            }
            // Closed rather than left waiting for ever.
            ADD_FAILURE() << "a message box nobody expected: " << boxMessage(box);
            kt_internal::sendCloseRequest(&peasy_dialog::of(box)->window);
        });
    }
    void TearDown() override
    {
        kt_internal::setFileDialogObserver(nullptr);
        kt_internal::setMessageBoxObserver(nullptr);
        for (appwindow *w : windows) {
            w->Close();
            delete w;
        }
        delete program;
    }

    appwindow *openWindow(const char *name)
    {
        appwindow *w = new appwindow(name);
        windows.push_back(w);
        EXPECT_EQ(w->Init(line.argc, line.argv.data()), 1);
        windowButtons.emplace_back(new button);
        button *b = windowButtons.back().get();
        b->Text("Main");
        b->ID(kMainButton);
        windowGroups.emplace_back(new group);
        windowGroups.back()->Add(b);
        w->SetGroup(windowGroups.back().get());
        EXPECT_EQ(w->Create(), 1);
        XSync(w->display(), False);
        return w;
    }

    // The steps run one at a time: the first when the dialog is shown, each
    // further one when it goes on waiting after an answer that did not end
    // it.  The box steps run for the message boxes, in the order they come.
    // A double click may come as one report, or as a first click that
    // names the file and a second one that confirms it: a script with one
    // ends `lenient`, ready to wait once more after its last step.
    void script(std::vector<Step> s, std::vector<BoxStep> b = {}, bool afterLastStep = false)
    {
        lenient = afterLastStep;
        steps = std::move(s);
        next = 0;
        boxSteps = std::move(b);
        nextBox = 0;
    }
    // Every step and every box step ran.
    void expectScriptDone()
    {
        EXPECT_EQ(next, steps.size()) << "dialog steps run";
        EXPECT_EQ(nextBox, boxSteps.size()) << "message box steps run";
    }

    static int failures() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }
    static pfile_dialog *privateOf(file_dialog *dialog) { return pfile_dialog::of(dialog); }
    static Window dialogWindow(file_dialog *dialog) { return privateOf(dialog)->window.window(); }

    static std::string text(input &in)
    {
        char buffer[1001];
        in.Input(buffer, sizeof buffer);
        return buffer;
    }
    // What the dialog answers: GetDir, GetFile.
    static std::string dirOf(file_dialog &dialog)
    {
        char buffer[1001];
        dialog.GetDir(buffer, sizeof buffer);
        return buffer;
    }
    static std::string fileOf(file_dialog &dialog)
    {
        char buffer[1001];
        dialog.GetFile(buffer, sizeof buffer);
        return buffer;
    }
    static std::string listDir(file_dialog *dialog)
    {
        char buffer[1001];
        privateOf(dialog)->filelist.GetDir(buffer, sizeof buffer);
        return buffer;
    }
    // The list's names in row order, once it has read its whole directory:
    // the rows stop changing for good only when reading ends, so the wait
    // is for the names the test expects.
    std::vector<std::string> names(file_dialog *dialog)
    {
        std::vector<std::string> out;
        dirview &list = privateOf(dialog)->filelist;
        for (int row = 1; row <= list.Count(); row++)
            out.push_back(static_cast<dirfile *>(list.GetData(row))->name);
        return out;
    }
    void waitForNames(file_dialog *dialog, const std::vector<std::string> &expected)
    {
        EXPECT_TRUE(kt_test::serveUntil([&] { return names(dialog) == expected; }))
            << "the list holds: " << ::testing::PrintToString(names(dialog));
    }
    int rowOf(file_dialog *dialog, const std::string &name)
    {
        std::vector<std::string> shown = names(dialog);
        auto at = std::find(shown.begin(), shown.end(), name);
        return at == shown.end() ? 0 : static_cast<int>(at - shown.begin()) + 1;
    }

    // The pointer over a row of the list (counted from 1), in the name column.
    void pointAtRow(file_dialog *dialog, int row)
    {
        dirview &list = privateOf(dialog)->filelist;
        std::vector<Window> fields = kt_test::children(d, list.gg_win());
        ASSERT_FALSE(fields.empty());
        kt_test::Box field = kt_test::rootBox(d, fields[0]);
        kt_test::Box whole = kt_test::rootBox(d, list.gg_win());
        XFontStruct *f = list.gg_font();
        const int pitch = f->ascent + f->descent;
        kt_test::pointAt(&list, field.x - whole.x + 10, field.y - whole.y + (row - list.Top()) * pitch + pitch / 2);
    }
    void doubleClickRow(file_dialog *dialog, const std::string &name)
    {
        const int row = rowOf(dialog, name);
        ASSERT_GT(row, 0) << name;
        pointAtRow(dialog, row);
        kt_test::doubleClick(d, Button1);
    }
    void clickRow(file_dialog *dialog, const std::string &name)
    {
        const int row = rowOf(dialog, name);
        ASSERT_GT(row, 0) << name;
        pointAtRow(dialog, row);
        kt_test::click(d, Button1);
    }

    void click(gadget &g)
    {
        XSync(d, False);
        kt_test::pointAtMiddle(&g);
        kt_test::click(d, Button1);
    }
    // Types `s` into the input after emptying it, with Shift where the
    // server's keyboard needs it; Return at the end when asked.
    void typeInto(file_dialog *dialog, input &in, const std::string &s, bool ret = true)
    {
        XSetInputFocus(d, dialogWindow(dialog), RevertToPointerRoot, CurrentTime);
        in.Default("");
        click(in);
        ASSERT_TRUE(kt_test::typeText(d, s)) << "no key for a character of " << s;
        if (ret)
            kt_test::type(d, XK_Return);
        else
            kt_test::drain();   // the loop takes a later click before queued keys
    }
    void key(file_dialog *dialog, KeySym k)
    {
        XSetInputFocus(d, dialogWindow(dialog), RevertToPointerRoot, CurrentTime);
        kt_test::type(d, k);
    }
    // The close request of a window manager, from another client.
    static void closeRequest(Window w)
    {
        Display *wm = kt_test::openDisplay();
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(wm, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(wm, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(wm, w, False, NoEventMask, &ev);
        XSync(wm, False);
        XCloseDisplay(wm);
    }
    void clickBoxButton(easy_dialog *box, int n)
    {
        XSync(d, False);
        kt_test::pointAtMiddle(peasy_dialog::of(box)->buttons.at(n - 1).get());
        kt_test::click(d, Button1);
    }
    static std::string boxMessage(easy_dialog *box) { return peasy_dialog::of(box)->messagetext; }
    bool blocked(appwindow *w) { return kt_internal::isBlocked(w); }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo"}};
    KTprogram *program = nullptr;
    appwindow *main = nullptr;
    Display *d = nullptr;
    std::string files;
    std::vector<appwindow *> windows;
    std::vector<std::unique_ptr<button>> windowButtons;
    std::vector<std::unique_ptr<group>> windowGroups;
    std::vector<Step> steps;
    size_t next = 0;
    bool lenient = false;
    std::vector<BoxStep> boxSteps;
    size_t nextBox = 0;
};

class FileDialogTest : public FileDialogFixture<::testing::Test> {};
class TypedPathTest : public FileDialogFixture<kt_test::ManagerTest> {};

const std::vector<std::string> kFilesListed = {"..", "sub", "a.txt", "b.txt", "notes.md"};

}  // namespace

TEST_F(FileDialogTest, LoadModeTakesATypedOrDoubleClickedNameAndCancelsEveryOtherWay)
{
    struct Case {
        const char *action;
        bool confirmed;
        const char *file;       // the file input afterwards
    } cases[] = {
        {"type new.txt", true, "new.txt"},
        {"double click b.txt", true, "b.txt"},
        {"click a.txt, Ok", true, "a.txt"},
        {"Cancel", false, ""},
        {"Escape", false, ""},
        {"close request", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        file_dialog dialog;
        dialog.SetDir(files.c_str());
        const std::string action = c.action;
        std::vector<Step> s = {[&](file_dialog *f) {
            waitForNames(f, kFilesListed);
            EXPECT_EQ(text(privateOf(f)->dirnameinput), files) << "the directory input follows the list";
            if (action == "type new.txt")
                typeInto(f, privateOf(f)->filenameinput, "new.txt");
            else if (action == "double click b.txt")
                doubleClickRow(f, "b.txt");
            else if (action == "click a.txt, Ok")
                clickRow(f, "a.txt");
            else if (action == "Cancel")
                click(privateOf(f)->cancelbutton);
            else if (action == "Escape")
                key(f, XK_Escape);
            else
                closeRequest(dialogWindow(f));
        }};
        if (action == "click a.txt, Ok")
            s.push_back([&](file_dialog *f) {
                EXPECT_EQ(text(privateOf(f)->filenameinput), "a.txt") << "a single click names the file";
                click(privateOf(f)->okbutton);
            });
        script(s, {}, action == "double click b.txt");
        EXPECT_EQ(dialog.Start(main), c.confirmed);
        expectScriptDone();
        char file[300], dir[500];
        dialog.GetFile(file, sizeof file);
        dialog.GetDir(dir, sizeof dir);
        EXPECT_STREQ(file, c.file);
        EXPECT_EQ(dir, files);
        EXPECT_EQ(dialogWindow(&dialog), 0u) << "the window lives only while the dialog is shown";
    }
}

TEST_F(FileDialogTest, OkWithoutANameKeepsTheDialogOpenAndAppliesThePattern)
{
    file_dialog dialog;
    dialog.SetDir(files.c_str());
    script({
        [&](file_dialog *f) {
            waitForNames(f, kFilesListed);
            // Typed without Return: only Ok applies it.
            typeInto(f, privateOf(f)->patterninput, "*.md", false);
            click(privateOf(f)->okbutton);
        },
        [&](file_dialog *f) {
            waitForNames(f, {"..", "sub", "notes.md"});
            // An empty pattern lists everything again.
            typeInto(f, privateOf(f)->patterninput, "");
        },
        [&](file_dialog *f) {
            waitForNames(f, kFilesListed);
            click(privateOf(f)->cancelbutton);
        },
    });
    EXPECT_FALSE(dialog.Start(main));
    expectScriptDone();
}

TEST_F(FileDialogTest, ParentHomeAndATypedDirectoryMoveTheListAndABadOneLeavesItWhereItWas)
{
    file_dialog dialog;
    dialog.SetDir((files + "sub").c_str());
    std::vector<std::string> visited;
    script({
        [&](file_dialog *f) {
            waitForNames(f, {"..", "inner.txt"});
            visited.push_back(listDir(f));
            click(privateOf(f)->parentbutton);
        },
        [&](file_dialog *f) {
            waitForNames(f, kFilesListed);
            visited.push_back(listDir(f));
            click(privateOf(f)->homebutton);
        },
        [&](file_dialog *f) {
            waitForNames(f, {"..", "files"});
            visited.push_back(listDir(f));
            typeInto(f, privateOf(f)->dirnameinput, home.path() + "/nowhere");
        },
        [&](file_dialog *f) {
            visited.push_back(listDir(f));
            EXPECT_EQ(text(privateOf(f)->dirnameinput), home.path() + "/") << "the input shows where the list is";
            // A directory typed without its trailing '/' still has a parent.
            typeInto(f, privateOf(f)->dirnameinput, files + "sub", false);
            click(privateOf(f)->parentbutton);
        },
        [&](file_dialog *f) {
            waitForNames(f, kFilesListed);
            visited.push_back(listDir(f));
            doubleClickRow(f, "sub");
            waitForNames(f, {"..", "inner.txt"});
            visited.push_back(listDir(f));
            click(privateOf(f)->cancelbutton);
        },
    });
    EXPECT_FALSE(dialog.Start(main));
    expectScriptDone();
    const std::string h = home.path() + "/";
    EXPECT_EQ(visited, (std::vector<std::string>{files + "sub/", files, h, h, files, files + "sub/"}));
}

TEST_F(FileDialogTest, ABadDirectoryGoesBackToAPreviousDirectoryOfAnyLength)
{
    // Deeper than 260 characters, within the list's 400.
    std::string deep = files;
    while (deep.size() < 320) {
        deep += "directory-with-a-long-name/";
        makeDir(deep);
    }
    file_dialog dialog;
    dialog.SetDir(deep.c_str());
    std::string after;
    script({
        [&](file_dialog *f) {
            waitForNames(f, {".."});
            typeInto(f, privateOf(f)->dirnameinput, files + "missing");
        },
        [&](file_dialog *f) {
            after = listDir(f);
            click(privateOf(f)->cancelbutton);
        },
    });
    EXPECT_FALSE(dialog.Start(main));
    expectScriptDone();
    EXPECT_EQ(after, deep);
}

TEST_F(FileDialogTest, ADirectoryThatVanishesWhileShownLeavesTheDialogUsable)
{
    file_dialog dialog;
    dialog.SetDir((files + "sub").c_str());
    std::vector<std::string> after;
    script({
        [&](file_dialog *f) {
            waitForNames(f, {"..", "inner.txt"});
            ASSERT_EQ(unlink((files + "sub/inner.txt").c_str()), 0);
            ASSERT_EQ(rmdir((files + "sub").c_str()), 0);
            // Entering it again fails, and so does going back to it.
            typeInto(f, privateOf(f)->dirnameinput, files + "sub/");
        },
        [&](file_dialog *f) {
            after.push_back(text(privateOf(f)->dirnameinput));
            click(privateOf(f)->parentbutton);
        },
        [&](file_dialog *f) {
            waitForNames(f, {"..", "a.txt", "b.txt", "notes.md"});
            after.push_back(listDir(f));
            typeInto(f, privateOf(f)->filenameinput, "a.txt");
        },
    });
    EXPECT_TRUE(dialog.Start(main));
    expectScriptDone();
    EXPECT_EQ(after, (std::vector<std::string>{files + "sub/", files}));
}

TEST_F(FileDialogTest, SaveModeAsksBeforeAFileIsReplaced)
{
    struct Case {
        const char *name;
        std::vector<int> answers;       // the buttons chosen, one box each
        bool confirmed;
    } cases[] = {
        {"new.txt", {}, true},
        {"a.txt", {1}, true},           // Save over
        {"a.txt", {3}, false},          // Leave
        {"a.txt", {2, 1}, true},        // Select other: asked again at the next Ok
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + ::testing::PrintToString(c.answers));
        file_dialog dialog;
        dialog.SaveMode();
        dialog.SetDir(files.c_str());
        std::vector<std::string> messages;
        std::vector<Step> s = {[&](file_dialog *f) {
            waitForNames(f, kFilesListed);
            typeInto(f, privateOf(f)->filenameinput, c.name);
        }};
        std::vector<BoxStep> boxes;
        for (size_t i = 0; i < c.answers.size(); i++) {
            const int answer = c.answers[i];
            boxes.push_back([&, answer](easy_dialog *box) {
                messages.push_back(boxMessage(box));
                clickBoxButton(box, answer);
            });
            if (answer == 2)
                s.push_back([&](file_dialog *f) { click(privateOf(f)->okbutton); });
        }
        script(s, boxes);
        EXPECT_EQ(dialog.Start(main), c.confirmed);
        expectScriptDone();
        for (const std::string &m : messages)
            EXPECT_EQ(m, std::string("File '") + c.name + "' already\nexists!");
    }
}

TEST_F(FileDialogTest, SaveModeReportsASymbolicLinkAndAsksForItEvenWhenItLeadsNowhere)
{
    makeDir(home.path() + "/elsewhere");
    makeFile(home.path() + "/elsewhere/target.txt");
    ASSERT_EQ(symlink("../elsewhere/target.txt", (files + "link.txt").c_str()), 0);
    ASSERT_EQ(symlink("../elsewhere/absent.txt", (files + "dangling.txt").c_str()), 0);
    struct Case {
        const char *name;
        const char *target;
    } cases[] = {{"link.txt", "../elsewhere/target.txt"}, {"dangling.txt", "../elsewhere/absent.txt"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        file_dialog dialog;
        dialog.SaveMode();
        dialog.SetDir(files.c_str());
        std::string message;
        script({[&](file_dialog *f) { typeInto(f, privateOf(f)->filenameinput, c.name); }},
               {[&](easy_dialog *box) {
                   message = boxMessage(box);
                   clickBoxButton(box, 3);
               }});
        EXPECT_FALSE(dialog.Start(main));
        expectScriptDone();
        EXPECT_EQ(message, std::string("File '") + c.name + "' already\nexists as a link to\n'" + c.target + "'!");
    }
}

TEST_F(FileDialogTest, FileNamesAreShownAsWrittenInTheQuestion)
{
    // Names a format would read as conversions, or label markup; one with
    // a line break, which the list does not show, comes from the program.
    struct Case {
        std::string name;
        bool fromList;
    } cases[] = {
        {"50% %s %n.txt", true},
        {"a_b{FONT_BIG}c\\d{x}_.txt", true},
        {"line\nbreak %d%%.txt", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeFile(files + c.name);
        file_dialog dialog;
        dialog.SaveMode();
        dialog.SetDir(files.c_str());
        if (!c.fromList)
            dialog.SetFile((files + c.name).c_str());
        bool shown = false;
        script({[&](file_dialog *f) {
                   if (!c.fromList) {
                       click(privateOf(f)->okbutton);
                       return;
                   }
                   EXPECT_TRUE(kt_test::serveUntil([&] { return rowOf(f, c.name) > 0; }))
                       << ::testing::PrintToString(names(f));
                   doubleClickRow(f, c.name);
               }},
               {[&](easy_dialog *box) {
                   shown = dialogtest::messageShows(box, {"File '" + c.name + "' already", "exists!"});
                   clickBoxButton(box, 1);
               }},
               c.fromList);
        EXPECT_TRUE(dialog.Start(main));
        expectScriptDone();
        EXPECT_TRUE(shown);
        char file[300];
        dialog.GetFile(file, sizeof file);
        EXPECT_EQ(file, c.name);
    }
}

// The directory selector chooses a row of the directory it lists, or,
// with no row selected there, that directory itself: entering a row
// leaves no name behind, nor does a name from the file mode count.
TEST_F(FileDialogTest, TheDirectorySelectorListsAndChoosesDirectories)
{
    makeDir(files + "other");
    makeDir(files + "sub/deeper");
    struct Case {
        const char *action;
        bool confirmed;
        std::string dir;        // GetDir afterwards
        const char *file;       // GetFile afterwards
    } cases[] = {
        {"click sub, Ok", true, files, "sub"},
        {"click sub, Return, Ok", true, files + "sub/", ""},
        {"click sub, double click sub, Ok", true, files + "sub/", ""},
        {"click sub, Return, Cancel", false, files + "sub/", ""},
        {"a file name set in the file mode, Ok", true, files, ""},
    };
    // Save mode asks before a file is replaced: a directory chosen is none.
    for (bool save : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.action) + (save ? " in save mode" : ""));
            const std::string action = c.action;
            file_dialog dialog;
            if (save)
                dialog.SaveMode();
            if (action == "a file name set in the file mode, Ok")
                dialog.SetFile((files + "alpha.txt").c_str());
            dialog.DirSelector();
            dialog.SetDir(files.c_str());
            bool fileInputShown = true;
            std::vector<Step> s = {[&](file_dialog *f) {
                waitForNames(f, {"..", "other", "sub"});
                fileInputShown = privateOf(f)->filenameinput.gg_win() != 0;
                if (action == "a file name set in the file mode, Ok")
                    click(privateOf(f)->okbutton);
                else
                    clickRow(f, "sub");
            }};
            const std::string end = action.substr(action.rfind(", ") + 2);
            auto finish = [&](file_dialog *f) { click(end == "Ok" ? privateOf(f)->okbutton : privateOf(f)->cancelbutton); };
            if (action == "click sub, Ok") {
                s.push_back([&](file_dialog *f) {
                    EXPECT_EQ(text(privateOf(f)->filenameinput), "sub");
                    finish(f);
                });
            } else if (action.find("Return") != std::string::npos) {
                s.push_back([&](file_dialog *f) { key(f, XK_Return); });
                s.push_back([&](file_dialog *f) {
                    waitForNames(f, {"..", "deeper"});
                    finish(f);
                });
            } else if (action.find("double click") != std::string::npos) {
                // The reports of a double click are served here, not by the
                // dialog: how many come depends on the timing of the clicks.
                s.push_back([&](file_dialog *f) {
                    doubleClickRow(f, "sub");
                    waitForNames(f, {"..", "deeper"});
                    kt_test::drain();
                    finish(f);
                });
            }
            script(s, {}, action.find("double click") != std::string::npos);
            EXPECT_EQ(dialog.Start(main), c.confirmed);
            expectScriptDone();
            EXPECT_FALSE(fileInputShown);
            EXPECT_EQ(dirOf(dialog), c.dir);
            EXPECT_EQ(fileOf(dialog), c.file);
        }
    }

    // Back to files: the file input returns.
    file_dialog dialog;
    dialog.DirSelector();
    dialog.SetDir(files.c_str());
    script({[&](file_dialog *f) { key(f, XK_Escape); }});
    EXPECT_FALSE(dialog.Start(main));
    dialog.FileSelector();
    bool fileInputShown = false;
    script({[&](file_dialog *f) {
        waitForNames(f, {"..", "other", "sub", "a.txt", "b.txt", "notes.md"});
        fileInputShown = privateOf(f)->filenameinput.gg_win() != 0;
        key(f, XK_Escape);
    }});
    EXPECT_FALSE(dialog.Start(main));
    EXPECT_TRUE(fileInputShown);
}

TEST_F(FileDialogTest, SetFileSplitsThePathAndGetFileAlwaysTerminates)
{
    struct Case {
        bool dirSelector;
        std::string path;
        std::string dir;        // the list's directory afterwards
        std::string file;
    } cases[] = {
        {false, files + "sub/inner.txt", files + "sub/", "inner.txt"},
        {false, files + "sub/", files + "sub/", ""},
        {false, "plain.txt", files, "plain.txt"},        // no directory part: the list stays
        {true, files + "sub", files + "sub/", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        file_dialog dialog;
        dialog.SetDir(files.c_str());
        if (c.dirSelector)
            dialog.DirSelector();
        dialog.SetFile(c.path.c_str());
        char dir[500], file[300];
        dialog.GetDir(dir, sizeof dir);
        dialog.GetFile(file, sizeof file);
        EXPECT_EQ(dir, c.dir);
        EXPECT_EQ(file, c.file);
    }
    file_dialog dialog;
    dialog.SetFile("/tmp/abcdef");
    char small[4] = {'x', 'x', 'x', 'x'};
    dialog.GetFile(small, sizeof small);
    EXPECT_STREQ(small, "abc");
}

// A typed path leads from the list's directory, from the root when it
// begins with '/' and from the home directory when it begins with '~'.  A
// name typed with a directory part is checked where that part leads: the
// list moves there first and the name keeps what follows the last '/'; a
// name that is a directory is entered as with its '/'.  The same holds for
// a directory typed into the directory input, and for Parent on it, but
// for a list whose directory the program named relative to its working
// directory: the input shows it so, and its text names it from there.
TEST_P(TypedPathTest, ATypedPathLeadsFromTheListsDirectoryOrTheHomeDirectory)
{
    const std::string elsewhere = home.path() + "/elsewhere/";
    makeDir(elsewhere);
    makeFile(elsewhere + "target.txt");
    enum Into { FILENAME, DIRECTORY, DIRECTORY_THEN_PARENT };
    struct Case {
        Into into;              // the file or directory input, then Return; or Parent instead
        bool save;
        std::string typed;
        bool asked;             // the replace question comes (and is answered "Save over")
        bool confirmed;         // else the dialog stays open and is cancelled
        std::string dir;        // GetDir afterwards
        std::string file;       // GetFile afterwards
        int bells;
        const char *start = nullptr;    // the list's directory, relative to HOME; else `files`
    } cases[] = {
        {FILENAME, false, elsewhere + "target.txt", false, true, elsewhere, "target.txt", 0},
        {FILENAME, false, "sub/inner.txt", false, true, files + "sub/", "inner.txt", 0},
        {FILENAME, false, "../elsewhere/new.txt", false, true, elsewhere, "new.txt", 0},
        {FILENAME, false, "sub/", false, false, files + "sub/", "", 0},       // no name: the list is there
        {FILENAME, false, "sub", false, false, files + "sub/", "", 0},        // a directory is entered
        {FILENAME, false, "~", false, false, home.path() + "/", "", 0},
        {FILENAME, false, "~/elsewhere/target.txt", false, true, elsewhere, "target.txt", 0},
        {FILENAME, false, "nowhere/x.txt", false, false, files, "nowhere/x.txt", 1},
        {FILENAME, false, elsewhere + "nowhere/x.txt", false, false, files, elsewhere + "nowhere/x.txt", 1},
        {FILENAME, true, elsewhere + "target.txt", true, true, elsewhere, "target.txt", 0},
        {FILENAME, true, "sub/inner.txt", true, true, files + "sub/", "inner.txt", 0},
        // a.txt exists where the list started, not where the name goes.
        {FILENAME, true, "sub/a.txt", false, true, files + "sub/", "a.txt", 0},
        {FILENAME, true, "nowhere/a.txt", false, false, files, "nowhere/a.txt", 1},
        {FILENAME, true, "sub", false, false, files + "sub/", "", 0},         // no file to replace
        {FILENAME, true, "~/elsewhere/target.txt", true, true, elsewhere, "target.txt", 0},
        {DIRECTORY, false, "sub", false, false, files + "sub/", "", 0},
        {DIRECTORY, false, "../elsewhere", false, false, elsewhere, "", 0},
        {DIRECTORY_THEN_PARENT, false, "sub/deeper", false, false, files + "sub/", "", 0},
        // The text the input shows for a relative directory, Return or Parent.
        {DIRECTORY, false, "files/sub/", false, false, "files/sub/", "", 0, "files/sub/"},
        {DIRECTORY_THEN_PARENT, false, "files/sub/", false, false, "files/", "", 0, "files/sub/"},
    };
    const char *intoName[] = {"file", "directory", "directory, Parent"};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.save ? "save, " : "load, ") + intoName[c.into] + ": " + c.typed +
                     (c.start ? std::string(" from ") + c.start : ""));
        WorkingDirectory working(c.start ? home.path() : ".");
        file_dialog dialog;
        if (c.save)
            dialog.SaveMode();
        dialog.SetDir(c.start ? c.start : files.c_str());
        const std::vector<std::string> listed = c.start ? std::vector<std::string>{"..", "inner.txt"} : kFilesListed;
        kt_test::BellCounter bells;
        std::vector<Step> s = {[&](file_dialog *f) {
            EXPECT_TRUE(kt_test::serveUntil([&] { return shown(d, dialogWindow(f)) && names(f) == listed; }));
            if (c.into == FILENAME) {
                typeInto(f, privateOf(f)->filenameinput, c.typed);
            } else if (c.into == DIRECTORY) {
                typeInto(f, privateOf(f)->dirnameinput, c.typed);
            } else {
                typeInto(f, privateOf(f)->dirnameinput, c.typed, false);
                click(privateOf(f)->parentbutton);
            }
        }};
        if (!c.confirmed)
            s.push_back([&](file_dialog *f) {
                EXPECT_EQ(listDir(f), c.dir);
                EXPECT_EQ(text(privateOf(f)->filenameinput), c.file);
                click(privateOf(f)->cancelbutton);
            });
        std::string question;
        std::vector<BoxStep> boxes;
        if (c.asked)
            boxes.push_back([&](easy_dialog *box) {
                question = boxMessage(box);
                EXPECT_TRUE(kt_test::waitUntil([&] { return shown(d, peasy_dialog::of(box)->window.window()); }));
                clickBoxButton(box, 1);
            });
        script(s, boxes);
        EXPECT_EQ(dialog.Start(main), c.confirmed);
        expectScriptDone();
        if (c.asked) {
            EXPECT_EQ(question, "File '" + c.file + "' already\nexists!");
        }
        EXPECT_EQ(dirOf(dialog), c.dir);
        EXPECT_EQ(fileOf(dialog), c.file);
        EXPECT_EQ(bells.rung(d), c.bells);
    }
}

// A directory row that cannot be entered (here one removed after it was
// listed, as a directory without permission fails to open) rings the bell
// and leaves the list where it was: a name typed next is checked there.
TEST_P(TypedPathTest, ARowThatCannotBeEnteredLeavesTheListWhereItWas)
{
    const char *ways[] = {"Return", "double click"};
    for (const std::string way : ways) {
        SCOPED_TRACE(way);
        makeDir(files + "gone");
        file_dialog dialog;
        dialog.SetDir(files.c_str());
        kt_test::BellCounter bells;
        script({[&](file_dialog *f) {
            const std::vector<std::string> listed = {"..", "gone", "sub", "a.txt", "b.txt", "notes.md"};
            EXPECT_TRUE(kt_test::serveUntil([&] { return shown(d, dialogWindow(f)) && names(f) == listed; }));
            ASSERT_EQ(rmdir((files + "gone").c_str()), 0);
            if (way == "Return") {
                clickRow(f, "gone");
                kt_test::drain();
                key(f, XK_Return);
            } else {
                doubleClickRow(f, "gone");
            }
            // A directory row reports nothing outside the directory
            // selector: the list has taken the input once the server has.
            kt_test::drain();
            EXPECT_EQ(listDir(f), files);
            EXPECT_EQ(names(f), listed);
            typeInto(f, privateOf(f)->filenameinput, "x.txt");
        }});
        EXPECT_TRUE(dialog.Start(main));
        expectScriptDone();
        EXPECT_EQ(dirOf(dialog) + fileOf(dialog), files + "x.txt");
        EXPECT_EQ(bells.rung(d), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, TypedPathTest, kt_test::everyManager(), kt_test::managerName);

TEST_F(FileDialogTest, TheDialogIsTransientAndCentredOverItsParentAndStoresItsGeometry)
{
    main->Move(300, 200, 500, 400);
    XSync(d, False);
    file_dialog dialog;
    dialog.SetDir(files.c_str());
    Window transientFor = 0;
    kt_test::Box parentBox, shown;
    script({[&](file_dialog *f) {
        XGetTransientForHint(d, dialogWindow(f), &transientFor);
        parentBox = kt_test::rootBox(d, main->window());
        shown = kt_test::rootBox(d, dialogWindow(f));
        key(f, XK_Escape);
    }});
    EXPECT_FALSE(dialog.Start(main));
    EXPECT_EQ(transientFor, main->window());
    EXPECT_NEAR(shown.x + shown.w / 2, parentBox.x + parentBox.w / 2, 2);
    EXPECT_NEAR(shown.y + shown.h / 2, parentBox.y + parentBox.h / 2, 2);
    const char *stored = getResource("demo.file_dialog_window.geometry", nullptr);
    ASSERT_NE(stored, nullptr);
    int w = 0, h = 0, x = 0, y = 0;
    ASSERT_EQ(sscanf(stored, "%dx%d+%d+%d", &w, &h, &x, &y), 4) << stored;
    EXPECT_EQ(w, shown.w);
    EXPECT_EQ(h, shown.h);
}

TEST_F(FileDialogTest, AnInsertedGroupIsShownOnceBelowTheInputs)
{
    button extra;
    extra.Text("Extra");
    group inserted;
    inserted.Add(extra);
    file_dialog dialog;
    dialog.SetDir(files.c_str());
    dialog.InsertGroup(inserted);
    int extraY = 0, fileY = 0;
    bool shownAgain = true;
    script({[&](file_dialog *f) {
        extraY = kt_test::rootBox(d, extra.gg_win()).y;
        fileY = kt_test::rootBox(d, privateOf(f)->filenameinput.gg_win()).y;
        key(f, XK_Escape);
    }});
    EXPECT_FALSE(dialog.Start(main));
    EXPECT_GT(extraY, fileY);
    script({[&](file_dialog *f) {
        shownAgain = extra.gg_win() != 0;
        key(f, XK_Escape);
    }});
    EXPECT_FALSE(dialog.Start(main));
    EXPECT_FALSE(shownAgain);
}

// The dialog is declared before the group it is given, and the group goes
// before the dialog is started: the start shows the dialog's own gadgets.
TEST_F(FileDialogTest, AnInsertedGroupDestroyedBeforeTheStartIsForgotten)
{
    file_dialog dialog;
    dialog.SetDir(files.c_str());
    {
        button extra;
        extra.Text("Extra");
        group inserted;
        inserted.Add(extra);
        dialog.InsertGroup(inserted);
    }
    bool shown = false;
    script({[&](file_dialog *f) {
        shown = privateOf(f)->filenameinput.gg_win() != 0;
        key(f, XK_Escape);
    }});
    EXPECT_FALSE(dialog.Start(main));
    EXPECT_TRUE(shown);
}

TEST_F(FileDialogTest, EveryWayOutUnblocksExactlyWhatTheDialogBlocked)
{
    appwindow *second = openWindow("second");
    button *secondButton = windowButtons.back().get();
    second->Move(1000, 850);        // clear of the dialog over the main window
    appwindow *third = openWindow("third");
    third->Block(0);        // the application's own blocking stays
    struct Case {
        const char *way;
        bool confirmed;
    } cases[] = {
        {"Ok", true}, {"Cancel", false}, {"close request", false}, {"replace question, Leave", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        file_dialog dialog;
        dialog.SetDir(files.c_str());
        const std::string way = c.way;
        if (way == "replace question, Leave")
            dialog.SaveMode();
        bool blockedWhileShown = false, dialogBlockedByBox = false, stillBlockedAfterBox = false;
        std::vector<int> reportedMeanwhile{-1};
        std::vector<BoxStep> boxes;
        if (way == "replace question, Leave")
            boxes.push_back([&](easy_dialog *box) {
                dialogBlockedByBox = blocked(&privateOf(&dialog)->window);
                clickBoxButton(box, 3);
            });
        script({[&](file_dialog *f) {
                   blockedWhileShown = blocked(main) && blocked(second);
                   // A click on a blocked window reports nothing.
                   XSync(d, False);
                   kt_test::pointAtMiddle(secondButton);
                   kt_test::click(d, Button1);
                   reportedMeanwhile = kt_test::drain();
                   if (way == "Ok" || way == "replace question, Leave")
                       typeInto(f, privateOf(f)->filenameinput, "a.txt");
                   else if (way == "Cancel")
                       click(privateOf(f)->cancelbutton);
                   else
                       closeRequest(dialogWindow(f));
               }},
               boxes);
        if (way == "replace question, Leave")
            kt_internal::setMessageBoxObserver([&](easy_dialog *box) {
                ASSERT_LT(nextBox, boxSteps.size());
                boxSteps[nextBox++](box);
                stillBlockedAfterBox = blocked(main);
            });
        EXPECT_EQ(dialog.Start(main), c.confirmed);
        expectScriptDone();
        EXPECT_TRUE(blockedWhileShown);
        EXPECT_EQ(reportedMeanwhile, std::vector<int>{});
        if (way == "replace question, Leave") {
            EXPECT_TRUE(dialogBlockedByBox) << "the question blocks the dialog";
            EXPECT_TRUE(stillBlockedAfterBox) << "the question gives back only what it blocked";
        }
        EXPECT_FALSE(blocked(main));
        EXPECT_FALSE(blocked(second));
        EXPECT_TRUE(blocked(third)) << "the dialog gives back only what it blocked";
    }
    third->Unblock(0);
    // The main window takes input again.
    XSync(d, False);
    kt_test::pointAtMiddle(windowButtons[0].get());
    kt_test::click(d, Button1);
    EXPECT_TRUE(kt_test::waitUntil([&] { return appwindow::TickEvent() == 1; }));
    EXPECT_EQ(appwindow::ID(), kMainButton);
}

TEST_F(FileDialogTest, AParentThatGoesAwayWhileTheDialogIsShownEndsUnblocked)
{
    appwindow *second = openWindow("second");
    struct Case {
        const char *how;
        bool save;      // then the replace question comes after the parent went
    } cases[] = {
        {"closed by the application", false},
        {"deleted by the application", false},
        {"destroyed by another client", false},
        {"deleted by the application", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.save ? ", then asked" : ""));
        appwindow *parent = openWindow("parent");
        kt_test::StderrCapture errors;      // a destroyed window's pointer cannot be reset
        file_dialog dialog;
        dialog.SetDir(files.c_str());
        if (c.save)
            dialog.SaveMode();
        std::vector<BoxStep> boxes;
        if (c.save)
            boxes.push_back([&](easy_dialog *box) { clickBoxButton(box, 3); });
        script({[&](file_dialog *f) {
                   if (strcmp(c.how, "closed by the application") == 0) {
                       parent->Close();
                   } else if (strcmp(c.how, "deleted by the application") == 0) {
                       windows.erase(std::find(windows.begin(), windows.end(), parent));
                       delete parent;
                       parent = nullptr;
                   } else {
                       Display *other = kt_test::openDisplay();
                       XDestroyWindow(other, parent->window());
                       XSync(other, False);
                       XCloseDisplay(other);
                   }
                   if (c.save)
                       typeInto(f, privateOf(f)->filenameinput, "a.txt");
                   else
                       key(f, XK_Escape);
               }},
               boxes,
               // The destroyed parent is heard as its close request, which
               // is no answer to the dialog: it waits once more.
               strcmp(c.how, "destroyed by another client") == 0);
        EXPECT_FALSE(dialog.Start(parent));
        expectScriptDone();
        errors.text();
        if (parent) {
            EXPECT_FALSE(blocked(parent));
        }
        EXPECT_FALSE(blocked(second));
        EXPECT_FALSE(blocked(main));
    }
}
