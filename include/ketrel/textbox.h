/* textbox: the multi-line text control.  A sunken body showing the text in
 * a fixed character-cell grid, vertical and horizontal scroll bars and an
 * Edit pop-up menu on button 3.  The text is one buffer of lines separated
 * by line feeds; tabs become spaces up to the next multiple of four, every
 * byte is one cell.  Marking with the mouse or Shift and the cursor keys
 * offers the marked text as the PRIMARY selection, the box's only
 * clipboard.  autotextbox and htmltextbox are read-only boxes that keep the
 * caller's text apart and re-wrap it to the visible width.
 *
 * Untrusted text (files, pastes) is taken as follows: NUL bytes are dropped,
 * a carriage return directly before a line feed is dropped (a lone one stays
 * a byte), bytes above 127 stay as they are, and text that would make the
 * whole text longer than MaxTextSize bytes is refused as a whole with the
 * bell: nothing of it is inserted, the text stays as it was.  A paste
 * arrives in pieces (see gadget::ClipRequest); the box collects them and
 * takes or refuses the paste whole when its last piece is there.
 *
 * Only a paste comes with its length.  The calls that take text
 * (AppendText, InsertText, ReplaceText, ReplaceMarkedText, and those of
 * autotextbox and htmltextbox) take C strings: a file read into memory and
 * handed to them ends at its first NUL byte, before the rule above could
 * drop it, and nothing after that byte reaches the box. */
#ifndef KETREL_TEXTBOX_H
#define KETREL_TEXTBOX_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class ptextbox;
class pautotextbox;
class phtmltextbox;

class KT_API textbox : public gadget, public Ddraw {
public:
    // The largest text a box holds, in bytes (64 MB).
    static constexpr int MaxTextSize = 64 * 1024 * 1024;

    textbox();
    ~textbox() override;

    /* ---- options: set before Create ---- */
    void ReadOnly();
    void AlwaysShowLast();
    void MinRows(int n);
    void MinCols(int n);
    void MaxLineLength(int n);     // 0: typing never breaks a line

    /* ---- the text ---- */
    void AppendText(const char *text);
    void InsertText(const char *text, int column, int line);
    void ReplaceText(const char *text);
    void ReplaceMarkedText(const char *text);
    int TextSize();
    void CopyText(char *buffer, int size);          // at most size - 1 bytes and a NUL
    int MarkedTextSize();
    void CopyMarkedText(char *buffer, int size);    // likewise

    /* ---- cursor, mark and view; columns and lines count from 0 ---- */
    void MarkTo(int column, int line);
    void Cursor(int &column, int &line);
    void CursorTo(int column, int line);
    void TopLine(int line);
    int TopLine();
    void ShowLine(int line);
    int TotalLines();
    int visible_rows();
    int visible_cols();

    /* ---- the gadget protocol ---- */
    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int GClipHandler(int kind, char *data, int len) override;
    int Create() override;
    void Free() override;
    void Resize(int w, int h) override;
    void Lock() override;
    void Unlock() override;
    void Block(int n) override;
    void Unblock(int n) override;

private:
    friend class ptextbox;
    ptextbox *textbox_private;
};

// Plain text word-wrapped to the visible width, read-only.
class KT_API autotextbox : public textbox {
public:
    autotextbox();
    ~autotextbox() override;

    void AppendText(const char *text);
    void ReplaceText(const char *text);

    int Create() override;
    void Free() override;
    void Resize(int w, int h) override;

private:
    friend class pautotextbox;
    pautotextbox *autotextbox_private;
};

// A small subset of HTML (br, p, dl/dt/dd, ol, ul, li, a few named entities
// and numeric references to Latin-1 characters; an '&' that starts none of
// them is shown as written) shown as wrapped plain text with list markers,
// read-only.
class KT_API htmltextbox : public textbox {
public:
    htmltextbox();
    ~htmltextbox() override;

    void AppendText(const char *text);
    void ReplaceText(const char *text);

    int Create() override;
    void Free() override;
    void Resize(int w, int h) override;

private:
    friend class phtmltextbox;
    phtmltextbox *htmltextbox_private;
};

#endif
