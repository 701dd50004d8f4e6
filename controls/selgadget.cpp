/* The two-state base: the state operations that toggles, knob toggles, graphic
 * toggles and check boxes override, and the X resource "state" that lets the
 * end user preset any of them when it is created.  The radio group that
 * manages such items is in mxgadget.cpp. */
#include <ketrel/selgadget.h>

#include <cstring>

selgadget::selgadget()
{
    Name("selgadget");
    SetKeyHandler(KH_SELECT);
}

selgadget::~selgadget()
{
    if (gg_win())
        Free();
}

void selgadget::State(int) {}

int selgadget::State() { return 0; }

int selgadget::Create()
{
    if (win)
        return 1;
    // Only the two exact words count: a preset that is misspelt is ignored
    // rather than guessed.
    if (const char *preset = GetResource("state")) {
        if (std::strcmp(preset, "PRESSED") == 0)
            State(1);
        else if (std::strcmp(preset, "RELEASED") == 0)
            State(0);
    }
    return gadget::Create() ? 1 : 0;
}
