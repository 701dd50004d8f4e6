/* The demo: a program object with its identity, an application window
 * whose content is a tree of named groups, a framed showcase of the
 * library's built-in graphics and a row of push buttons.  Nothing is given
 * a pixel position: every part measures itself from its font.  A menu bar
 * with a File menu (Ctrl+O, Ctrl+S, Ctrl+Q) and the library's help menu,
 * and a context menu on the showcase (mouse button 3).
 *
 *   ketrel_demo [-geometry WxH+X+Y] [-basecolor COLOUR] [-xrm RESOURCE] ...
 *
 * It prints which button or menu item was chosen and ends with "Quit" or a
 * close request. */
#include <ketrel.h>

#include <cstdio>

namespace {

// A gadget that draws every built-in graphic in its normal and selected
// looks on an etched field.
class showcase : public gadget, public Ddraw {
public:
    showcase() : Ddraw(this), logo(Ketrel_logo), right(3), down(1)
    {
        Name("showcase");
    }
    void Looks(bool selected)
    {
        showSelected = selected;
        if (gg_win())
            GExpose(nullptr);
    }
    void GSetLimits() override
    {
        minwidth = 8 * kCell + 2 * kMargin;
        minheight = 2 * kCell + 2 * kMargin;
        gadget::GSetLimits();
    }
    int Create() override
    {
        Background(col_background());
        BorderSize(2);
        return gadget::Create();
    }
    void GExpose(XEvent *) override
    {
        borderEmbossFill(this, 0, 0, gg_width(), gg_height());
        gfx_object *items[] = {&knob, &right, &down, &check, &folder, &file, &command, &logo};
        int x = (gg_width() - 8 * kCell) / 2, y = (gg_height() - 2 * kCell) / 2;
        for (gfx_object *item : items) {
            item->draw_normal(this, x + 4, y + 4, kCell - 8, kCell - 8);
            if (showSelected)
                item->draw_selected(this, x + 4, y + kCell + 4, kCell - 8, kCell - 8);
            else
                item->draw_locked(this, x + 4, y + kCell + 4, kCell - 8, kCell - 8);
            x += kCell;
        }
    }

private:
    bool showSelected = true;
    static constexpr int kCell = 56, kMargin = 8;
    gfx_knob knob;
    gfx_xpm logo;
    gfx_arrow right, down;
    gfx_checkbox check;
    gfx_dir folder;
    gfx_file file;
    gfx_command command;
};

enum { OK = 1, APPLY, QUIT, MENUBAR, CONTEXT };

// Items of the File menu, and the radio run of the showcase's context menu.
enum { FILE_OPEN = 1, FILE_SAVE, FILE_QUIT };
enum { LOOKS = 1 };

const char *const kLooks[] = {"Selected looks", "Locked looks", nullptr};

}  // namespace

int main(int argc, char **argv)
{
    KTprogram program(argv[0], KTP_AUTHOR, "The libketrel authors", KTP_VERSION, "1.2.0",
                      KTP_SUBTITLE, "A font-sensitive demo", KTP_KETRELLOGO, 0);
    appwindow window("main");
    if (!window.Init(argc, argv))
        return 1;

    group top;
    top.Name("top");
    top.Vert();

    bordergroup frame;
    frame.Name("graphics");
    frame.Title("Built-in graphics");
    showcase show;
    frame.Add(&show);

    group buttons;
    buttons.Name("buttons");
    buttons.Horiz();
    button ok, apply;
    fbutton quit;
    ok.Name("ok");
    ok.Text("_OK");
    ok.ID(OK);
    apply.Name("apply");
    apply.Text("_Apply");
    apply.ID(APPLY);
    quit.Name("quit");
    quit.Text("_Quit");
    quit.ID(QUIT);
    buttons.Add(&ok);
    buttons.Add(&apply);
    buttons.Add(&quit);

    top.Add(&frame);
    top.Add(&buttons);

    menu bar;
    bar.ID(MENUBAR);
    bar.AddMenu("File");
    bar.Add("Open...", "o", FILE_OPEN);
    bar.Add("Save", "s", FILE_SAVE);
    bar.AddRuler();
    bar.Add("Quit", "q", FILE_QUIT);

    popup looks;
    looks.ID(CONTEXT);
    looks.AddHeadline("Showcase");
    looks.AddMX(kLooks, nullptr, LOOKS);
    show.ContextPopup(&looks);

    window.SetMenu(&bar);
    window.SetGroup(&top);
    if (!window.Create())
        return 1;

    for (;;) {
        int result = appwindow::NextEvent();
        if (result == 2 || result == 4)
            break;
        if (result != 1)
            continue;
        int id = appwindow::ID();
        if (id == QUIT || (id == MENUBAR && bar.Menu() == 1 && bar.MID() == FILE_QUIT))
            break;
        if (id == MENUBAR)
            printf("menu %d item %d chosen\n", bar.Menu(), bar.MID());
        else if (id == CONTEXT)
            show.Looks(looks.Selected(LOOKS) == 0);
        else
            printf("%s chosen\n", id == OK ? "OK" : "Apply");
        fflush(stdout);
    }
    window.Close();
    return 0;
}
