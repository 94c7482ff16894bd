// The title of a statistics window: the program's title and the base name of
// the current database file.
#pragma once

#include <windows.h>

#include "store/store.h"

// "<PROGRAM_TITLE> - <file name without folder and extension>".
void ShowProgramTitle(HWND window, const Store& store);

// The current database file's name without its folder and extension, as
// Shift_JIS bytes (capacity bytes at most, whole characters).
void DatabaseFileTitle(const Store& store, char* name, int capacity);
