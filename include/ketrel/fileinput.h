/* fileinput: a one-line input for a file or command name beside a button
 * that opens a file dialog; the name the user confirms there is written
 * into the input and the input's callback runs.  The button shows a
 * command or a file icon, or the text "browse..." when no mode chose an
 * icon.  The X resource "mode" ("command", "loadfile" or "savefile",
 * without regard to case) chooses the mode when the program did not. */
#ifndef KETREL_FILEINPUT_H
#define KETREL_FILEINPUT_H

#include "kt_export.h"

#include "group.h"

class pfileinput;

class KT_API fileinput : public group {
public:
    fileinput();
    ~fileinput() override;

    void GSetLimits() override;
    int Create() override;
    using group::Create;
    void Free() override;

    // The input's text.
    void SetFile(const char *path);
    // Copies the input's text, at most size - 1 characters, terminated.
    void GetFile(char *buffer, int size);

    // Command icon, the dialog loads.
    void ModeCommand();
    // File icon, the dialog loads.
    void ModeLoadFile();
    // File icon, the dialog saves: it asks before a file is replaced.
    void ModeSaveFile();
    // File icon, the dialog selects directories (and keeps doing so when
    // another mode is chosen later).
    void ModeDir();

private:
    friend class pfileinput;
    pfileinput *fileinput_private;
};

#endif
