/* The demo's file-name page: file-name inputs in each of their modes.  Type
 * a name, or press the button beside an input to choose one in a file
 * dialog; the line below shows the name each input last confirmed.  The
 * save input asks before a file that exists is replaced; the directory
 * input chooses directories. */
#include "demo.h"

#include <ketrel/ketrel.h>

#include <string>

namespace {

struct Page : demo_page {
    Page()
    {
        page.Name("filenamespage");
        page.Vert();
        command.Name("command");
        command.ModeCommand();
        command.SetFile("/bin/ls");
        load.Name("load");
        save.Name("save");
        save.ModeSaveFile();
        directory.Name("directory");
        directory.ModeDir();
        fileinput *inputs[] = {&command, &load, &save, &directory};
        for (fileinput *f : inputs)
            onReport(*f, this, &Page::confirmed);
        status.Name("status");
        status.Output("Press a button beside an input to browse");
        status.Weight(1000);
        page.Add(command, "_Command");
        page.Add(load, "_Load file");
        page.Add(save, "_Save file");
        page.Add(directory, "Di_rectory");
        page.Add(status);
        page.Add(room);
    }

    void confirmed(gadget *g, int)
    {
        char name[1001];
        static_cast<fileinput *>(g)->GetFile(name, sizeof name);
        status.Output((std::string(g->Name()) + ": " + name).c_str());
    }

    fileinput command;
    fileinput load;
    fileinput save;
    fileinput directory;
    output status;
    spacer room;
};

}  // namespace

std::unique_ptr<demo_page> fileNamesPage() { return std::make_unique<Page>(); }
