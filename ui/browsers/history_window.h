// The match history window (template 115): the matches that pass the
// history filter, oldest at the top, won matches pale green.
#pragma once

#include <windows.h>

// Modeless; the creation parameter is the statistics window that owns it.
INT_PTR CALLBACK HistoryWindow(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
