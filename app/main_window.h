// The hidden main window (class Brennart): tray icon, tray menu, game events,
// and the one display window of the current mode.
#pragma once

#include <windows.h>

// 0 Standard (dialog 101), 1 Q-SR (102), 2 Q-IB (108).
extern int DisplayMode;
// The current display window; null before the first one exists.
extern HWND DisplayWindow;
// Sub-menu 0 of menu 201.
extern HMENU TrayMenu;
// "自動カウントしない": game events are dropped while on; off at every start, never stored.
extern bool NoAutoCount;

bool CreateDisplayWindow(int mode);
// 0: icon 110 (no game), 1: icon 111 (game attached); other values change nothing.
void UpdateTrayIcon(int linkState);
void ShowDisplayWindow();

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
