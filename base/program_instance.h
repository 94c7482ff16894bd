// The module whose resources the program uses: dialogs, the menu and the
// icons are linked into the executable itself, the program's and every
// test program's alike.
#pragma once

#include <windows.h>

inline HINSTANCE ProgramInstance() { return GetModuleHandleA(nullptr); }
