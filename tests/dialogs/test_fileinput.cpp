/* The file-name input: the button face and the dialog mode chosen by the
 * program or the "mode" resource, the name confirmed in the dialog reaching
 * the input and the callback once, the button kept single across
 * re-creation, and the bounded copy of the text. */
#include <gtest/gtest.h>

#include "dialogs/file_dialog_p.h"
#include "dialogs/fileinput_p.h"

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/fileinput.h>
#include <ketrel/gfx_builtin.h>
#include <ketrel/group.h>
#include <ketrel/ketrel_config.h>
#include "kt_test.h"
#include "menu/appwindow_internal.h"
#include <ketrel/resource.h>

#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Identifier given to the input under test; the Return test expects the drained reports to be
// exactly this one value.
constexpr int kInputId = 40;

class FileinputTest : public ::testing::Test {
protected:
    // The window is initialised from the fixture's one-word command line and must return 1; every
    // entry of defaults.font is overwritten with "fixed" before the window exists.
    void SetUp() override
    {
        kt_test::displayName();
        program = new KTprogram("demo", 0);
        for (char *font : defaults.font)
            strcpy(font, "fixed");
        window = new appwindow("main");
        ASSERT_EQ(window->Init(line.argc, line.argv.data()), 1);
        d = window->display();
        content.Vert();
        // The directory is made under the temporary home, and any failure of mkdir is ignored.
        files = home.path() + "/files/";
        mkdir(files.c_str(), 0755);
        // Creates an empty a.txt and closes it at once, so the dialog's file list has a file to
        // double-click; the double-click case waits until that list shows exactly two rows, one of
        // them a.txt.
        close(open((files + "a.txt").c_str(), O_CREAT | O_WRONLY, 0644));
    }
    void TearDown() override
    {
        // The observer is cleared before the window closes, because a hook left in place captures
        // locals of a test body that has already returned.
        kt_internal::setFileDialogObserver(nullptr);
        // Teardown runs in the reverse order of SetUp: the window is closed, then deleted, and the
        // program is deleted last.
        window->Close();
        delete window;
        delete program;
    }

    // The inputs shown in the window, one below the other.
    void show(std::vector<fileinput *> inputs)
    {
        // Inputs must be added before SetGroup and Create; the XSync makes the server hold the new
        // windows before a test points or clicks at them.
        for (fileinput *f : inputs)
            content.Add(f);
        window->SetGroup(content);
        ASSERT_EQ(window->Create(), 1);
        XSync(d, False);
    }

    static pfileinput *privateOf(fileinput *f) { return pfileinput::of(f); }
    // The file dialog is a member of the input's private part (fi_fdialog), so its state can be
    // read even while no dialog window is open.
    static pfile_dialog *dialogOf(fileinput *f) { return pfile_dialog::of(&privateOf(f)->fi_fdialog); }
    // Prefers the graphic button and falls back to the text button; it is null only when neither
    // exists, which the mode test asserts against.
    static gadget *buttonOf(fileinput *f)
    {
        pfileinput *p = privateOf(f);
        return p->graphicbutton ? static_cast<gadget *>(p->graphicbutton.get()) : p->textbutton.get();
    }
    // A text button means the "browse..." face whatever icon is held; otherwise the icon's dynamic
    // type tells a command icon from a file icon, and "?" matches no expected case.
    static std::string face(fileinput *f)
    {
        pfileinput *p = privateOf(f);
        if (p->textbutton)
            return "browse...";
        if (dynamic_cast<gfx_command *>(p->icon.get()))
            return "command icon";
        if (dynamic_cast<gfx_file *>(p->icon.get()))
            return "file icon";
        return "?";
    }
    // The mode is built from two flag bits, for example SAVEMODE together with DIRSELECTOR gives
    // "save directories", and no bits give "load".
    static std::string dialogMode(fileinput *f)
    {
        const unsigned char flags = dialogOf(f)->flags;
        std::string mode = flags & pfile_dialog::SAVEMODE ? "save" : "load";
        if (flags & pfile_dialog::DIRSELECTOR)
            mode += " directories";
        return mode;
    }
    // The buffer is bounded by its size, and GetFile copies at most size minus one characters and
    // terminates the copy, as the last test checks.
    static std::string text(fileinput *f)
    {
        char buffer[1001];
        f->GetFile(buffer, sizeof buffer);
        return buffer;
    }

    kt_test::TempHome home;
    kt_test::CommandLine line{{"demo"}};
    KTprogram *program = nullptr;
    appwindow *window = nullptr;
    Display *d = nullptr;
    std::string files;
    // A vertical group that holds every input a test shows, set as the window's group by show().
    group content;
};

}  // namespace

// Every case gets its own input named after the case, so the resource "*<name>.mode" reaches only
// that input, and all inputs are shown in one window.
TEST_F(FileinputTest, TheModeChoosesTheButtonFaceAndTheDialogsMode)
{
    struct Case {
        const char *name;
        std::function<void(fileinput &)> set;   // the program's calls
        const char *resource;                   // the "mode" resource, or null
        const char *face;
        const char *dialog;
    } cases[] = {
        {"none", nullptr, nullptr, "browse...", "load"},
        {"command", [](fileinput &f) { f.ModeCommand(); }, nullptr, "command icon", "load"},
        {"loadfile", [](fileinput &f) { f.ModeLoadFile(); }, nullptr, "file icon", "load"},
        {"savefile", [](fileinput &f) { f.ModeSaveFile(); }, nullptr, "file icon", "save"},
        {"dir", [](fileinput &f) { f.ModeDir(); }, nullptr, "file icon", "load directories"},
        {"dirthenload", [](fileinput &f) { f.ModeDir(); f.ModeLoadFile(); }, nullptr, "file icon",
         "load directories"},
        {"rescommand", nullptr, "Command", "command icon", "load"},
        {"resload", nullptr, "LOADFILE", "file icon", "load"},
        {"ressave", nullptr, "SAVEFILE", "file icon", "save"},
        {"ressave2", nullptr, "savefile", "file icon", "save"},
        // Not a mode: no icon, and the program's mode of the dialog stays.
        {"resother", [](fileinput &f) { f.ModeSaveFile(); }, "dir", "browse...", "save"},
    };
    std::vector<std::unique_ptr<fileinput>> inputs;
    std::vector<fileinput *> shown;
    for (const Case &c : cases) {
        inputs.emplace_back(new fileinput);
        fileinput *f = inputs.back().get();
        f->Name(c.name);
        // Resources are set before show() creates the window; the table expects the value's case
        // not to matter ("SAVEFILE", "savefile", "Command").
        if (c.resource)
            setResource((std::string("*") + c.name + ".mode").c_str(), c.resource);
        // The program's calls are also made before creation; "dirthenload" checks that a later
        // ModeLoadFile keeps the directory selector set by ModeDir.
        if (c.set)
            c.set(*f);
        shown.push_back(f);
    }
    show(shown);
    // After creation every input, whatever its face, has exactly one button named "fi_button" with
    // a window of its own.
    for (size_t i = 0; i < inputs.size(); i++) {
        SCOPED_TRACE(cases[i].name);
        fileinput *f = inputs[i].get();
        EXPECT_EQ(face(f), cases[i].face);
        EXPECT_EQ(dialogMode(f), cases[i].dialog);
        gadget *b = buttonOf(f);
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(b->Name(), "fi_button");
        EXPECT_NE(b->gg_win(), 0u);
    }
}

TEST_F(FileinputTest, TheConfirmedNameReachesTheInputAndTheCallbackOnce)
{
    // The callback is a lambda without captures, taking a gadget and an int, so what it records
    // has to live in statics that each case resets.
    static int calls;
    static std::string seen;
    const std::string elsewhere = home.path() + "/elsewhere/";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    struct Case {
        const char *action;
        std::string result;     // the input afterwards
        int calls;
        std::string typed;      // into the dialog's file input, then Return
    } cases[] = {
        {"double click a.txt", files + "a.txt", 1, ""},
        {"Escape", files + "start.txt", 0, ""},
        {"close request", files + "start.txt", 0, ""},
        {"type a path into another directory", elsewhere + "b.txt", 1, elsewhere + "b.txt"},
    };
    fileinput f;
    f.ID(kInputId);
    f.Callback([](gadget *g, int) {
        calls++;
        seen = text(static_cast<fileinput *>(g));
    });
    show({&f});
    // Each case starts from the same name, files + "start.txt", so the dialog should open in the
    // files directory with start.txt in its file field.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        calls = 0;
        seen.clear();
        f.SetFile((files + "start.txt").c_str());
        const std::string action = c.action;
        bool shown = false;
        std::string startDir, startFile;
        // The single step runs when the dialog first waits for input: it records where the dialog
        // starts, then gives the dialog window the focus so the keys that follow go to it.
        std::vector<std::function<void(pfile_dialog *)>> steps = {[&](pfile_dialog *p) {
            shown = true;
            char dir[500], file[300];
            p->owner->GetDir(dir, sizeof dir);
            p->owner->GetFile(file, sizeof file);
            startDir = dir;
            startFile = file;
            XSetInputFocus(d, p->window.window(), RevertToPointerRoot, CurrentTime);
            if (action == "Escape") {
                kt_test::type(d, XK_Escape);
                return;
            }
            if (action == "close request") {
                kt_internal::sendCloseRequest(&p->window);
                return;
            }
            // The dialog's file field is cleared first and synced, so the typed path replaces the
            // text rather than being added to start.txt.
            if (!c.typed.empty()) {
                p->filenameinput.Default("");
                XSync(d, False);
                kt_test::pointAtMiddle(&p->filenameinput);
                kt_test::click(d, Button1);
                ASSERT_TRUE(kt_test::typeText(d, c.typed));
                kt_test::type(d, XK_Return);
                return;
            }
            // The row of a.txt once the list has read the directory.
            int row = 0;
            // Polls the event loop until the list has read the directory; rows are numbered from
            // 1, and row stays 0 until a.txt is seen.
            EXPECT_TRUE(kt_test::serveUntil([&] {
                for (int r = 1; r <= p->filelist.Count(); r++)
                    if (strcmp(static_cast<dirfile *>(p->filelist.GetData(r))->name, "a.txt") == 0)
                        row = r;
                return p->filelist.Count() == 2 && row;
            }));
            // The first child window of the list is its field of rows, and the pointer is placed
            // relative to the list's own window, 10 pixels in from the field's left edge.
            std::vector<Window> fields = kt_test::children(d, p->filelist.gg_win());
            kt_test::Box field = kt_test::rootBox(d, fields[0]);
            kt_test::Box whole = kt_test::rootBox(d, p->filelist.gg_win());
            const int pitch = p->filelist.gg_font()->ascent + p->filelist.gg_font()->descent;
            // Vertically the pointer sits mid-row: for example with an ascent of 11 and a descent
            // of 2 the pitch is 13, so row 2 is aimed at 13 + 6 = 19 pixels below the field's top.
            kt_test::pointAt(&p->filelist, field.x - whole.x + 10, field.y - whole.y + (row - 1) * pitch + pitch / 2);
            kt_test::doubleClick(d, Button1);
        }};
        size_t next = 0;
        // Called each time the dialog waits for input; only the double-click case may wait once
        // more than there are steps.
        kt_internal::setFileDialogObserver([&](file_dialog *dialog) {
            // Both clicks of the double click may come as one report, or
            // the first may name the file on its own while the second waits.
            const bool failedBefore = HasFailure();
            if (next < steps.size())
                steps[next++](pfile_dialog::of(dialog));
            else
                EXPECT_EQ(action, "double click a.txt") << "the dialog waits once more than expected";
            // A step that failed is not left waiting for ever.
            if (HasFailure() && !failedBefore)
                kt_internal::sendCloseRequest(&pfile_dialog::of(dialog)->window);
        });
        XSync(d, False);
        // Clicking the input's button opens the dialog and starts the observer's steps.
        kt_test::pointAtMiddle(buttonOf(&f));
        kt_test::click(d, Button1);
        // The dialog runs inside the button's callback; it is over when
        // the loop comes back with the button's report.
        EXPECT_TRUE(kt_test::serveUntil([&] { return shown && !dialogOf(&f)->window.window(); }));
        // The step count must have been reached exactly, which means the dialog waited at least
        // once in every case.
        EXPECT_EQ(next, steps.size());
        EXPECT_EQ(startDir, files) << "the input's directory is where the dialog starts";
        EXPECT_EQ(startFile, "start.txt");
        EXPECT_EQ(text(&f), c.result);
        EXPECT_EQ(calls, c.calls);
        if (c.calls) {
            EXPECT_EQ(seen, c.result) << "the callback sees the new name";
        }
    }
}

// The pointer click puts the caret in the input; one "x" and then Return must report kInputId
// exactly once and call the callback once.
TEST_F(FileinputTest, ReturnInTheInputReportsTheGroupsIdentifierAndCallback)
{
    static int calls;
    calls = 0;
    fileinput f;
    f.ID(kInputId);
    f.Callback([](gadget *, int) { calls++; });
    show({&f});
    XSetInputFocus(d, window->window(), RevertToPointerRoot, CurrentTime);
    kt_test::pointAtMiddle(&privateOf(&f)->fi_input);
    kt_test::click(d, Button1);
    kt_test::type(d, XK_x);
    kt_test::type(d, XK_Return);
    EXPECT_EQ(kt_test::drain(), std::vector<int>{kInputId});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text(&f), "x");
}

// The same input is added to a fresh group and window three times under each value of
// group_free_clear, and the saved value is written back at the end.
TEST_F(FileinputTest, CreatingAgainKeepsOneButton)
{
    fileinput f;
    f.ModeLoadFile();
    const int saved = group_free_clear;
    for (int keep : {1, 0}) {
        SCOPED_TRACE(keep ? "freed groups are emptied" : "freed groups keep their members");
        group_free_clear = keep;
        for (int round = 0; round < 3; round++) {
            group holder;
            holder.Add(f);
            appwindow w("again");
            ASSERT_EQ(w.Init(), 1);
            w.SetGroup(holder);
            ASSERT_EQ(w.Create(), 1);
            XSync(d, False);
            // The input's window must hold exactly two child windows after each creation, so a
            // re-created input never gains a second button.
            EXPECT_EQ(kt_test::children(d, f.gg_win()).size(), 2u) << "the input and one button, round " << round;
            w.Close();
        }
    }
    group_free_clear = saved;
}

// Each buffer is one byte longer than the size passed, and filled with '#', so its last byte shows
// whether anything was written past the bound.
TEST_F(FileinputTest, GetFileCopiesAtMostSizeMinusOneCharacters)
{
    fileinput f;
    f.SetFile("/tmp/a.txt");
    struct Case {
        int size;
        const char *expected;
    } cases[] = {{4, "/tm"}, {1, ""}, {11, "/tmp/a.txt"}, {100, "/tmp/a.txt"}};
    for (const Case &c : cases) {
        std::vector<char> buffer(static_cast<size_t>(c.size) + 1, '#');
        f.GetFile(buffer.data(), c.size);
        EXPECT_STREQ(buffer.data(), c.expected) << c.size;
        EXPECT_EQ(buffer[static_cast<size_t>(c.size)], '#') << "nothing written past the size";
    }
    char untouched = '#';
    // A size of 0 must write nothing at all, not even a terminator.
    f.GetFile(&untouched, 0);
    EXPECT_EQ(untouched, '#');
}
