// The main routine: finds the program's directory and settings file, then
// runs the program. Returns the process exit code.
#pragma once

#include <windows.h>

// The program file's module handle: icons, the menu and the dialogs come from it.
extern HINSTANCE AppInstance;

int MainRoutine();
