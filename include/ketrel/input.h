/* input: the one-line text entry.  An optional label at the left, a sunken
 * field with the editable text and a blinking cursor, keyboard editing,
 * marking that becomes the PRIMARY selection, and integer, invisible and
 * click-to-focus modes.  Return reports the input selected; the program
 * then reads the text with Input. */
#ifndef KETREL_INPUT_H
#define KETREL_INPUT_H

#include "kt_export.h"

#include "Ddraw.h"
#include "gadget.h"

class pinput;

class KT_API input : public gadget, public Ddraw {
public:
    input();
    ~input() override;

    void Text(const char *label);
    void AlwaysMode();
    void IntegerMode();
    void InvisibleMode();
    int MaxChars(int n);
    void Default(const char *text);
    // `buffer` must hold MaxChars() + 1 bytes; the sized forms never write past `size`.
    void Input(char *buffer);
    void Input(char *buffer, int size);
    void Cursor(int position);
    int Cursor();
    void MarkTo(int position);
    int MarkSize();
    void MarkedText(char *buffer);
    void MarkedText(char *buffer, int size);
    void ReplaceMarkedText(const char *text);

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
    void Resize(int width, int height) override;
    void Lock() override;
    void Unlock() override;
    void Block(int n) override;
    void Unblock(int n) override;

private:
    friend class pinput;
    pinput *input_private;
};

#endif
