/* The demo's editor page: a text box holding a file of the system (or a
 * text of its own when none can be read) to edit, mark and paste with the
 * mouse, the keys and the Edit menu on button 3, and beside it a wrapping
 * box that re-wraps its text whenever the window changes its width. */
#include "demo.h"

#include <ketrel/ketrel.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A file larger than this is shown only in part, with a note at the end.
constexpr std::streamsize kMaxShown = 256 * 1024;

const char *const kCandidates[] = {"/etc/services", "/etc/protocols", "/etc/os-release"};

const char kBuiltIn[] =
    "No system file could be read, so here is a text of the demo's own.\n"
    "\n"
    "Type anywhere, mark with the mouse or with Shift and the cursor keys,\n"
    "paste the PRIMARY selection with the middle button, and open the\n"
    "Edit menu with the right button.\n";

const char kAbout[] =
    "The box on the left is an editable text box. Whatever you mark in it becomes the PRIMARY selection, "
    "which other programs paste with their middle button; its middle button pastes theirs. The right button "
    "opens the Edit menu with Cut, Copy, Paste, Select all and Clear.\n\n"
    "This box wraps its text at word boundaries and wraps it again whenever the window is made wider or "
    "narrower. Try it.";

// The first candidate file that can be read, NUL bytes removed (a C
// string ends at them), at most kMaxShown bytes of it.
std::string systemText()
{
    for (const char *path : kCandidates) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        std::string text(static_cast<size_t>(kMaxShown), '\0');
        in.read(&text[0], kMaxShown);
        text.resize(static_cast<size_t>(in.gcount()));
        bool more = in.peek() != std::char_traits<char>::eof();
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
        if (text.empty())
            continue;
        if (more)
            text += "\n[... the rest of " + std::string(path) + " is not shown]\n";
        return text;
    }
    return kBuiltIn;
}

struct Page : demo_page {
    Page()
    {
        page.Name("editorpage");
        page.Horiz();
        editor.Name("editor");
        editor.MinRows(12);
        editor.MinCols(40);
        editor.AppendText(systemText().c_str());
        notes.Name("notes");
        notes.MinRows(12);
        notes.MinCols(20);
        notes.AppendText(kAbout);
        editor.Weight(2);
        page.Add(editor);
        page.Add(notes);
    }

    textbox editor;
    autotextbox notes;
};

}  // namespace

std::unique_ptr<demo_page> editorPage() { return std::make_unique<Page>(); }
