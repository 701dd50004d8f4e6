/* The current program object and the library's start-up. */
#ifndef KETREL_CORE_STARTUP_INTERNAL_H
#define KETREL_CORE_STARTUP_INTERNAL_H

class Ketrel;

namespace kt_internal {

// The current program object, or null while there is none.  Full names of
// objects without a parent start at it.  Read inline: every rename and
// resource check asks for it.
extern Ketrel *currentProgram;
inline Ketrel *programObject() { return currentProgram; }

// Called by the program object's constructor and destructor.
void setProgramObject(Ketrel *program);

// The library's start-up, run once when the first object is made: every
// layer fills the hooks through which the layers below reach it, lowest
// first (registerLibraryHooks, defined at the top of the library,
// dialogs/hooks.cpp).
void startLibrary();
void registerLibraryHooks();

}  // namespace kt_internal

#endif
