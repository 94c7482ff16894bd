// Where a statistics window stood: X and Y of its section in lmv.ini, written
// when the window is destroyed and applied when the next one is created.
#pragma once

#include <windows.h>

#include "base/settings.h"

// Moves the window (size, z-order and activation untouched) only when both
// values are saved and the window's top would lie on a screen there.
void MoveToSavedPosition(HWND window, const char* section, const ProgramSettings* settings);
void SavePosition(HWND window, const char* section, const ProgramSettings* settings);
