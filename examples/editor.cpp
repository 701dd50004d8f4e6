/* editor: a text editor.  File/Open... and File/Save as... ask for a file
 * with the library's file dialog; the text box edits with the keys, the
 * mouse and the Edit menu on the right button, and shares text with other
 * programs through the PRIMARY selection (mark to copy, middle button to
 * paste).
 *     g++ editor.cpp $(pkg-config --cflags --libs ketrel) */
#include <ketrel/ketrel.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

enum { MENUBAR = 1 };
enum { FILE_OPEN = 1, FILE_SAVE, FILE_QUIT };

struct Editor {
    appwindow window{"main"};
    menu bar;
    textbox text;
    output status;
    group content;
    file_dialog chooser;

    Editor()
    {
        bar.ID(MENUBAR);
        bar.AddMenu("_File");
        bar.Add("Open...", "o", FILE_OPEN);
        bar.Add("Save as...", "s", FILE_SAVE);
        bar.AddRuler();
        bar.Add("Quit", "q", FILE_QUIT);
        text.MinRows(20);
        text.MinCols(60);
        status.Text("File:");
        status.Output("(new)");
        content.Vert();
        content.Add(text);
        content.Add(status);
    }

    // The path the file dialog confirmed, empty when it was cancelled.
    std::string ask(bool saving)
    {
        if (saving)
            chooser.SaveMode();
        else
            chooser.LoadMode();
        if (!chooser.Start(window))
            return "";
        char dir[4096], file[1024];
        chooser.GetDir(dir, sizeof dir);
        chooser.GetFile(file, sizeof file);
        return std::string(dir) + file;
    }

    void open()
    {
        std::string path = ask(false);
        if (path.empty())
            return;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            window.Alert("Can't read %s", "_Ok", path.c_str());
            return;
        }
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text.ReplaceText(body.c_str());
        status.Output(path.c_str());
    }

    void save()
    {
        std::string path = ask(true);
        if (path.empty())
            return;
        std::vector<char> body(static_cast<size_t>(text.TextSize()) + 1);
        text.CopyText(body.data(), static_cast<int>(body.size()));
        std::ofstream out(path, std::ios::binary);
        if (!(out << body.data()) || !out.flush()) {
            window.Alert("Can't write %s", "_Ok", path.c_str());
            return;
        }
        status.Output(path.c_str());
    }
};

int main(int argc, char **argv)
{
    KTprogram program(argv[0], KTP_AUTHOR, "Me", 0);
    Editor editor;
    if (!editor.window.Init(argc, argv)) {
        fprintf(stderr, "%s: cannot open display\n", argv[0]);
        return 1;
    }
    editor.window.SetMenu(&editor.bar);
    editor.window.SetGroup(&editor.content);
    if (!editor.window.Create())
        return 1;

    if (getenv("KETREL_EXAMPLE_ONCE")) {
        XSync(editor.window.display(), False);
        while (appwindow::UpdateEvent() != AW_IDLE)
            ;
        return 0;
    }
    for (;;) {
        int result = appwindow::NextEvent();
        // Closed by the window manager, or no window left to serve.
        if (result == AW_CLOSEREQUEST || result == AW_NOWINDOW)
            break;
        if (result != AW_SELECTED || appwindow::ID() != MENUBAR)
            continue;
        if (editor.bar.MID() == FILE_OPEN)
            editor.open();
        else if (editor.bar.MID() == FILE_SAVE)
            editor.save();
        else if (editor.bar.MID() == FILE_QUIT)
            break;
    }
    editor.window.Close();
    return 0;
}
