/* file_dialog: the modal file selector.  A window transient for the
 * caller's window and centred over it, with a directory list, inputs for
 * the pattern, the directory and the file name, and the buttons Ok,
 * Parent, Home and Cancel.  It loads (a file name is enough), saves (a
 * file that exists is replaced only after the user confirmed it) or
 * selects directories.  Modes, directory, pattern and file name persist
 * from one Start to the next. */
#ifndef KETREL_FILE_DIALOG_H
#define KETREL_FILE_DIALOG_H

#include "kt_export.h"

#include "Xcolors.h"

class group;
class pfile_dialog;
class Xwindows;

class KT_API file_dialog : public Xcolors {
public:
    file_dialog();
    ~file_dialog() override;

    // Shows the dialog over `parent` and waits while every other
    // application window is blocked; true when the user confirmed a file
    // (or a directory).  False also when the window could not be shown.
    // When the dialog opens its list has the keys: a typed character
    // (without Ctrl or Alt) selects the next row whose name begins with it,
    // in either case, wrapping round to the first row; each key searches on
    // its own, with no prefix.  A file selected so becomes the file name;
    // Return on a row enters a directory and confirms a file, as a double
    // click does.
    // A path typed into the Directory or File input leads from the list's
    // directory, from the root when it begins with '/', and from a home
    // directory when it begins with "~" or "~user", as SetDir takes it.
    // (A list directory the program set relative to its working directory
    // is shown so in the Directory input, and a relative path typed there
    // then leads from the working directory too, as does Parent.)
    // A file name (Return or Ok) that names a directory enters it, as the
    // name with a trailing '/' would; a name typed with a '/' is split as
    // SetFile splits it before it is checked: the list moves to the part
    // before the last '/' and the name keeps the rest (nothing for
    // "dir/": the dialog stays open there).  A directory that cannot be
    // entered, typed or chosen in the list, beeps; the list stays where it
    // was, and a typed text as it was typed.
    bool Start(Xwindows *parent);
    bool Start(Xwindows &parent);

    // Load (the default): Ok needs a file name.  Save: Ok on a file that
    // exists, or on a symbolic link, asks before it is replaced; the
    // directory selector asks nothing, as a directory chosen is no file
    // written over.
    void LoadMode();
    void SaveMode();
    // The list shows directories only and there is no file input.  Ok
    // chooses the row selected in the listed directory, or, with no row
    // selected there, that directory itself; a double click or Return
    // enters a row, and leaves no row selected in the directory it enters.
    // After Start the choice is GetDir followed by GetFile: the list's
    // directory with its trailing '/', then the selected row's name without
    // one (".." for the parent row, kept as it is), or "" for the directory
    // itself.  Only a row of the directory where the list was left counts,
    // never a name from before the list moved or from the file mode; when
    // Start gave false they tell where the list was left.  FileSelector
    // goes back to files.
    void DirSelector();
    void FileSelector();
    // Names beginning with a period: listed or hidden (the default).
    void ShowPeriod();
    void NoPeriod();
    // Several files can be marked in the list, or only one (the default).
    void MultiSelect();
    void SingleSelect();

    // The list's directory; GetDir copies it, with its trailing '/', at
    // most size - 1 characters, terminated.
    void SetDir(const char *directory);
    void GetDir(char *buffer, int size);
    // The list's name pattern and the pattern input's text.
    void SetPattern(const char *pattern);
    // Outside the directory selector the part after the last '/' becomes
    // the file name and the part before it, when there is one, the
    // directory; in the directory selector the whole path is the directory.
    void SetFile(const char *path);
    // The file input's text, at most size - 1 characters, terminated.
    void GetFile(char *buffer, int size);
    // The list's marked files: the next marked row after `row` that is not
    // a directory, with its name in the buffer (0 and "" when there is
    // none).  Rows count from 1; a walk starts with 0:
    //     for (int r = d.NextMarkedFile(0, name, sizeof name); r;
    //          r = d.NextMarkedFile(r, name, sizeof name)) ...
    int NextMarkedFile(int row, char *buffer, int size);
    // Whether the selected row is marked: -1 when it is, 0 when it is not
    // (test it as a truth value, not against 1).
    int IsSelectedMarked();

    // Other texts for the Ok and Cancel buttons, with their label markup;
    // the strings are the caller's and must live while the dialog is shown.
    void Text_Ok(const char *text);
    void Text_Cancel(const char *text);
    // A group of the caller's shown below the inputs by the next Start only.
    void InsertGroup(group *g);
    void InsertGroup(group &g);

private:
    friend class pfile_dialog;
    pfile_dialog *file_dialog_private;
};

#endif
