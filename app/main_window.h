// The hidden main window (class Brennart): tray icon, tray menu, game events,
// and the one display window of the current mode.
#pragma once

#include <windows.h>

// 0 Standard (dialog 101), 1 Q-SR (102), 2 Q-IB (108).
int CurrentDisplayMode();
// The current display window; null before the first one exists.
HWND CurrentDisplayWindow();
// Sub-menu 0 of menu 201.
HMENU TrayMenuHandle();

bool CreateDisplayWindow(int mode);
void ShowDisplayWindow();

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
