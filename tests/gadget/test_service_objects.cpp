/* The library's own objects that stay when a program has deleted all of
 * its own: a key typed while no gadget has the focus (a label's shortcut)
 * reaches the invisible key gadget below the help-bubble window, and the
 * first one builds the two with the bubble's gadget and text, once for the
 * process.  Typing it again in later windows adds nothing.  Read from the
 * class view, as a developer sees the objects; with twm and without. */
#include "gadget_fixture.h"

#include <ketrel/group.h>
#include <ketrel/object.h>

#include <X11/keysym.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

constexpr int kSaveID = 7;

// The full names of every object alive, sorted, as the class view lists
// them (the library's internal objects too).
Names liveObjects(const std::string &dir)
{
    const std::string path = dir + "/objects";
    writeObjectTree(path.c_str());
    std::ifstream in(path);
    Names names;
    for (std::string line; std::getline(in, line);)
        if (line == "object:" && std::getline(in, line) && std::getline(in, line) && !line.empty() &&
            line[0] == 'P')
            names.push_back(line.substr(1));
    std::sort(names.begin(), names.end());
    return names;
}

class LeftObjects : public kt_test::ManagerTest {
protected:
    // One run of a small program: a window with a gadget labelled "_Save",
    // shown, its shortcut typed or not, and then every object the program
    // made deleted, the program object last.  The objects alive after it.
    Names oneProgram(bool typeShortcut)
    {
        KTprogram *program = new KTprogram("demo", 0);
        EXPECT_EQ(program->Init(kt_test::displayName()), 1);
        Display *d = program->display();
        Xwindows *window = new Xwindows;
        window->Name("main");
        EXPECT_EQ(window->Create(40, 100, 300, 200), 1);
        window->Event(KeyPressMask | FocusChangeMask);
        group *form = new group;
        form->Name("form");
        form->ParentClass(window);
        Probe *saver = new Probe("saver");
        saver->ID(kSaveID);
        saver->SetKeyHandler(KH_SELECT);
        saver->Mode(GM_FOCUS);
        form->Add(saver, "_Save");
        EXPECT_NE(form->Create(window->window()), 0);
        window->Open();
        EXPECT_TRUE(kt_test::waitUntil([&] {
            kt_test::serve();
            return shown(d, window->window());
        }));

        if (typeShortcut) {
            // The keys go where the pointer is, with a window manager or
            // without; no gadget has the focus.
            EXPECT_TRUE(kt_test::restPointerOn(window->window(), saver, [] { kt_test::serve(); }));
            kt_test::type(d, XK_s);
            bool selected = false;
            EXPECT_TRUE(kt_test::waitUntil([&] {
                for (int id : kt_test::serve())
                    selected = selected || id == kSaveID;
                return selected;
            })) << "the shortcut never selected the gadget";
        }

        delete saver;
        delete form;
        delete window;
        delete program;
        return liveObjects(home.path());
    }

    kt_test::TempHome home;
};

}  // namespace

TEST_P(LeftObjects, AShortcutBuildsTheKeyGadgetAndTheHelpWindowOnceForTheProcess)
{
    // A process of its own: these objects are built once in a process.
    kt_test::testInChild([&] {
        const Names before = oneProgram(false);
        for (const std::string &name : before)
            EXPECT_EQ(name.rfind("internals", 0), 0u) << name << ": the program's object outlived it";

        // Pointing at a gadget builds the help window, its gadget and text
        // too; the key builds whatever of the four is missing.
        const Names keyService = {"internals.helpwindow", "internals.helpwindow.helpdummy",
                                  "internals.helpwindow.helpgadget", "internals.helpwindow.helpgadget.helptext"};
        Names expected;
        std::set_union(before.begin(), before.end(), keyService.begin(), keyService.end(),
                       std::back_inserter(expected));
        EXPECT_EQ(oneProgram(true), expected) << "the key gadget and the help window stay, nothing else";
        for (int again = 2; again <= 3; again++)
            EXPECT_EQ(oneProgram(true), expected) << "typed in program " << again;
    });
}

INSTANTIATE_TEST_SUITE_P(WindowManager, LeftObjects, kt_test::everyManager(), kt_test::managerName);
