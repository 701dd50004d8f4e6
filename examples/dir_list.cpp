/* dir_list: a multi-column list of the files in a directory (the one given
 * on the command line, or the current one), with their size and kind.
 * Click a title's right edge and drag to share the width differently; a
 * double click reports the row.
 *     g++ dir_list.cpp $(pkg-config --cflags --libs ketrel) */
#include <ketrel/ketrel.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

enum { FILES = 1 };

// Every entry of `dir` but "." and "..", as rows of name, size and kind.
static void fill(multilistview &list, const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        bool known = lstat((dir + "/" + name).c_str(), &st) == 0;
        std::string size = known ? std::to_string(static_cast<long long>(st.st_size)) : "?";
        const char *kind = !known ? "?" : S_ISDIR(st.st_mode) ? "folder" : S_ISLNK(st.st_mode) ? "link" : "file";
        const char *row[] = {name.c_str(), size.c_str(), kind};
        list.AddAtEnd(row);
    }
    closedir(d);
}

int main(int argc, char **argv)
{
    KTprogram program(argv[0], KTP_AUTHOR, "Me", 0);
    appwindow window("main");
    if (!window.Init(argc, argv)) {         // takes the library's own options out of argv
        fprintf(stderr, "%s: cannot open display\n", argv[0]);
        return 1;
    }
    std::string dir = argc > 1 ? argv[1] : ".";

    multilistview files;
    column_spec specs[3];
    specs[0].flags = LV_SELECTABLE | LV_TITLE | LV_NAME | LV_RESIZABLE | LV_WEIGHT;
    specs[0].weight = 60;
    specs[0].title = "Name";
    specs[1].flags = LV_SELECTABLE | LV_TITLE | LV_ALIGNMENT | LV_RESIZABLE | LV_WEIGHT;
    specs[1].weight = 20;
    specs[1].alignment = 2;                 // sizes to the right
    specs[1].title = "Size";
    specs[2].flags = LV_SELECTABLE | LV_TITLE;
    specs[2].title = "Kind";
    files.Columns(3, specs);
    files.ShowSelected();
    files.ID(FILES);
    fill(files, dir);

    output status;
    status.Text(dir.c_str());
    status.Output("Double-click a row");
    group content;
    content.Vert();
    content.Add(files);
    content.Add(status);

    window.SetGroup(&content);
    window.InitSize(40);                    // 40 % larger than the least size
    if (!window.Create())
        return 1;

    if (getenv("KETREL_EXAMPLE_ONCE")) {
        XSync(window.display(), False);
        while (appwindow::UpdateEvent() != AW_IDLE)
            ;
        return 0;
    }
    for (int result; (result = appwindow::NextEvent()) != AW_CLOSEREQUEST && result != AW_NOWINDOW;) {
        if (result == AW_SELECTED && appwindow::ID() == FILES && appwindow::DoubleClick()) {
            char text[64];
            snprintf(text, sizeof text, "row %d of %d", files.Selected(), files.Count());
            status.Output(text);
        }
    }
    window.Close();
    return 0;
}
