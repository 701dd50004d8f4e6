/* The message box's private part, for the library's other dialogs and for
 * the tests, which find its buttons and read its message here. */
#ifndef KETREL_DIALOGS_EASY_DIALOG_P_H
#define KETREL_DIALOGS_EASY_DIALOG_P_H

#include <ketrel/anim.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/easy_dialog.h>
#include <ketrel/group.h>
#include <ketrel/image.h>
#include <ketrel/ruler.h>
#include <ketrel/spacegroup.h>
#include <ketrel/text.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kt_internal {
class CloseRequestsHandedOn;
}

class peasy_dialog {
public:
    explicit peasy_dialog(easy_dialog *o);

    static peasy_dialog *of(easy_dialog *d) { return d->easy_dialog_private; }

    easy_dialog *owner;
    group maingroup;                // vertical, members centred
    spacegroup buttonrow;           // horizontal, button-row mode
    spacegroup upperrow;            // horizontal: logo and message
    ruler separator;
    text message;
    appwindow window;               // exists while Start runs
    image logoimage;
    std::vector<std::unique_ptr<button>> buttons;  // made by Start
    std::unique_ptr<ketrelanim> animlogo;          // logo value 1, made by Start
    gfx_object *logo = nullptr;
    const char *options = "OK";
    std::string font;               // pattern for message and buttons
    std::string messagetext;

    void layOut();
    void makeButtons();
    void fitMessage();
    void measureAroundMessage(int &beside, int &below);
    void showMessage(const char *shown);
    bool openWindow(Xwindows *parent);
    void placeOver(Xwindows *parent);
    int waitForAnswer(kt_internal::CloseRequestsHandedOn &others);
    void dismantle();
};

namespace kt_internal {

// The labels of a button string: every '|' ends one, and the text after the
// last '|' makes the last unless it is empty; a string that does not end
// with '|' thus always gives its tail a button, even an empty one.
std::vector<std::string> splitLabels(const char *labels);

// Runs with every message box that is shown and about to wait for its
// answer (tests drive the box from here).  Unset, nothing runs.
using MessageBoxObserver = std::function<void(easy_dialog *box)>;
void setMessageBoxObserver(MessageBoxObserver observer);

// Window alerts show their formatted text in a message box over `over`
// with the buttons `buttons` names; answers the chosen one, from 1.
int alertBox(Xwindows *over, const char *message, const char *buttons);

}  // namespace kt_internal

#endif
