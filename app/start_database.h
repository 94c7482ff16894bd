// The database the program starts with: the one lmv.ini names (relative to
// the program's folder or absolute), else Default.db. While it cannot be
// opened the user is told which file and why, and may choose another.
#pragma once

#include <windows.h>

// False when the user gave up (cancelled the file dialog).
bool OpenStartDatabase(HWND window);
