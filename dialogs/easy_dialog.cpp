/* easy_dialog: the modal message box.  Start builds the box's layout and
 * buttons, shows it in an application window of its own (appwindow.cpp),
 * blocks the other application windows and runs the application windows'
 * loop until an answer comes; window alerts (Xwindows::Alert) reach it
 * through the hook the top-level window unit offers. */
#include <ketrel/easy_dialog.h>

#include "dialogs/easy_dialog_p.h"

#include <ketrel/Xwindows.h>
#include <ketrel/eprintf.h>
#include <ketrel/gfx_object.h>
#include <ketrel/ketrel_config.h>
#include <ketrel/win_list.h>
#include "gadget/labels_internal.h"
#include "menu/appwindow_internal.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Messages up to this many bytes are shown in the big font.
constexpr size_t kBigFontLimit = 100;
// The window is this many percent larger than the layout needs.
constexpr int kExtraSizePercent = 5;
constexpr int kRowMargin = 10;
constexpr int kLogoGap = 10;
constexpr int kSeparatorSpace = 2;
// The box keeps this far inside each edge of the screen, room enough for a
// window manager's frame and title bar.
constexpr int kScreenMargin = 32;

kt_internal::MessageBoxObserver &observer()
{
    static kt_internal::MessageBoxObserver shown;
    return shown;
}

}  // namespace

int kt_internal::alertBox(Xwindows *over, const char *message, const char *buttons)
{
    easy_dialog box;
    box.Text(message);
    box.Options(buttons);
    return box.Start(over);
}

std::vector<std::string> kt_internal::splitLabels(const char *labels)
{
    std::vector<std::string> out;
    const char *start = labels ? labels : "";
    for (;;) {
        const char *bar = strchr(start, '|');
        if (!bar) {
            // After a '|' only a non-empty tail is a label.
            if (*start || out.empty())
                out.emplace_back(start);
            return out;
        }
        out.emplace_back(start, bar);
        start = bar + 1;
    }
}

void kt_internal::setMessageBoxObserver(MessageBoxObserver shown) { observer() = std::move(shown); }

peasy_dialog::peasy_dialog(easy_dialog *o) : owner(o), window("window"), font(defaults.font[FONT_DEFAULT])
{
    maingroup.Name("maingroup");
    maingroup.Vert();
    maingroup.Center();
    buttonrow.Name("buttonrow");
    buttonrow.Horiz();
    buttonrow.DialogMode();
    buttonrow.Border(kRowMargin);
    upperrow.Name("upperrow");
    upperrow.Horiz();
    upperrow.Border(kRowMargin);
    upperrow.XDistance(kLogoGap);
    separator.Space(kSeparatorSpace);
    message.Name("message");
    message.NoUnderline();
    message.FixedText();
    logoimage.Name("logo");
    window.ParentClass(owner);
}

/* ---- building the box ---- */

void peasy_dialog::layOut()
{
    if (logo == LOGO_ANIMATED) {
        animlogo.reset(new (std::nothrow) ketrelanim);
        if (animlogo)
            upperrow.Add(animlogo.get());
    } else if (logo) {
        logoimage.Object(logo);
        upperrow.Add(logoimage);
    }
    message.Font(font.c_str());
    upperrow.Add(message);
    maingroup.Add(upperrow);
    maingroup.Add(separator);
    maingroup.Add(buttonrow);
}

void peasy_dialog::makeButtons()
{
    std::vector<std::string> labels = kt_internal::splitLabels(options);
    int id = 1;
    for (const std::string &label : labels) {
        std::unique_ptr<button> b(new (std::nothrow) button);
        if (!b)
            outOfMemory("easy_dialog");
        b->Text(label.c_str());
        b->ID(id++);
        b->Font(font.c_str());
        buttonrow.Add(b.get());
        buttons.push_back(std::move(b));
    }
}

// A message too wide or too tall for the screen is broken into lines that
// fit, and what would still reach too low is left out, so that the box and
// its buttons stay on the screen.  What the screen leaves for the message
// is what it leaves for the box less everything beside and below the
// message, as the layout measures it.
void peasy_dialog::fitMessage()
{
    int screenw, screenh, contentw, contenth;
    DisplaySize(window.display(), screenw, screenh);
    kt_internal::largestContentFor(&window, screenw - 2 * kScreenMargin, screenh - 2 * kScreenMargin, contentw,
                                   contenth);
    int beside, below;
    measureAroundMessage(beside, below);
    const int width = contentw - beside, height = contenth - below;
    gfx_text shown;
    shown.NoUnderlineText(messagetext.c_str());
    if (shown.width(&message) <= width && shown.height(&message) <= height)
        showMessage(messagetext.c_str());
    else
        showMessage(kt_internal::fitLabel(messagetext.c_str(), &message, width, height, true).c_str());
}

// The layout is measured around an empty message: the groups cap their
// sums at the largest limit they hold, so around a message wider or taller
// than that they would no longer tell how much room it takes.
void peasy_dialog::measureAroundMessage(int &beside, int &below)
{
    showMessage("");
    maingroup.GSetLimits();
    gfx_text empty;
    empty.NoUnderlineText("");
    const int labelw = empty.width(&message), labelh = empty.height(&message);
    gadget *logogadget = animlogo ? static_cast<gadget *>(animlogo.get()) : logo ? &logoimage : nullptr;
    beside = maingroup.gg_minwidth() -
             std::max({upperrow.gg_minwidth(), separator.gg_minwidth(), buttonrow.gg_minwidth()}) +
             upperrow.gg_minwidth() - labelw;
    const int tallest = std::max(message.gg_minheight(), logogadget ? logogadget->gg_minheight() : 0);
    below = maingroup.gg_minheight() - tallest + message.gg_minheight() - labelh;
}

// The groups take their members' measures once; with the message measured
// again they add them up again when they are next asked.
void peasy_dialog::showMessage(const char *shown)
{
    message.Text(shown);
    message.GSetLimits();
    upperrow.limits_valid = maingroup.limits_valid = 0;
}

bool peasy_dialog::openWindow(Xwindows *parent)
{
    window.InitSize(kExtraSizePercent);
    if (!window.Init())
        return false;
    if (parent)
        window.TransientFor(parent);
    window.SetGroup(maingroup);
    fitMessage();
    if (parent && parent->window())
        placeOver(parent);
    return window.Create() != 0;
}

// Centred on the parent, but never nearer an edge of the screen than the
// margin: a parent near the edge would push the box, or a window manager's
// frame around it, past it.  The place is settled before the window is
// shown, so that a window manager takes it from the start.
void peasy_dialog::placeOver(Xwindows *parent)
{
    int screenw, screenh, px, py, pw, ph, w, h;
    DisplaySize(window.display(), screenw, screenh);
    parent->Position(px, py);
    parent->Size(pw, ph);
    maingroup.GSetLimits();
    kt_internal::windowSizeFor(&window, maingroup.gg_minwidth(), maingroup.gg_minheight(), w, h);
    auto within = [](int at, int size, int screen) {
        return std::max(0, std::min(std::max(at, kScreenMargin), screen - kScreenMargin - size));
    };
    const int x = within(px + (pw - w) / 2, w, screenw), y = within(py + (ph - h) / 2, h, screenh);
    window.Adjust(x, y, w, h, ALIGN_CENTRED);
}

// The loop of the application windows until a button of the box is chosen
// or the box is closed.  Only the box's own buttons answer: a window that
// stays usable while modal dialogs run ("menubarwindow") may report its
// identifiers meanwhile, and they are no answer.  Nor is another window's
// close request, which `others` keeps for the caller's loop.
int peasy_dialog::waitForAnswer(kt_internal::CloseRequestsHandedOn &others)
{
    const int last = static_cast<int>(buttons.size());
    for (;;) {
        switch (appwindow::NextEvent()) {
        case AW_SELECTED: {
            gadget *chosen = gadget::LastSelected();
            for (const std::unique_ptr<button> &b : buttons)
                if (b.get() == chosen)
                    return appwindow::ID();
            break;
        }
        case AW_CLOSEREQUEST:
            if (window.CloseMe())
                return last;
            others.keep();
            break;
        case AW_NOWINDOW:
            // Nothing can take input any more: the box's window is gone.
            if (!window.window())
                return last;
            break;
        default:
            break;
        }
    }
}

// Takes apart what Start built, so that the next start builds it anew.
// The groups are emptied whatever the application set for freed groups.
void peasy_dialog::dismantle()
{
    const int keep = group_free_clear;
    group_free_clear = 1;
    window.Close();
    maingroup.Free();
    upperrow.Free();
    buttonrow.Free();
    group_free_clear = keep;
    buttons.clear();
    animlogo.reset();
}

/* ---- the public object ---- */

easy_dialog::easy_dialog() : easy_dialog_private(new (std::nothrow) peasy_dialog(this))
{
    if (!easy_dialog_private)
        outOfMemory("easy_dialog");
    Name("easy_dialog");
}

easy_dialog::~easy_dialog() { delete easy_dialog_private; }

void easy_dialog::Text(const char *msg)
{
    peasy_dialog *p = easy_dialog_private;
    p->messagetext = msg ? msg : "";
    p->font = defaults.font[p->messagetext.size() <= kBigFontLimit ? FONT_BIG : FONT_GADGET];
    p->message.Text(p->messagetext.c_str());
}

void easy_dialog::Options(const char *labels) { easy_dialog_private->options = labels ? labels : "OK"; }

void easy_dialog::Logo(gfx_object *g) { easy_dialog_private->logo = g; }

void easy_dialog::Logo(gfx_object &g) { Logo(&g); }

int easy_dialog::Start(Xwindows *parent)
{
    peasy_dialog *p = easy_dialog_private;
    p->layOut();
    p->makeButtons();
    if (!p->openWindow(parent)) {
        p->dismantle();
        return 0;
    }
    // Only what this box blocked is given back: a box opened from another
    // modal dialog leaves that dialog's blocking in place.
    std::vector<appwindow *> blocked = kt_internal::blockOthers(&p->window, 0);
    kt_internal::CloseRequestsHandedOn others;
    button *last = p->buttons.back().get();
    last->ActivateKey();
    last->ApplyXKey(XK_Escape, 0);
    if (observer())
        observer()(this);
    const int answer = p->waitForAnswer(others);
    kt_internal::unblockThese(blocked, 0);
    p->dismantle();
    return answer;
}

int easy_dialog::Start(Xwindows &parent) { return Start(&parent); }
