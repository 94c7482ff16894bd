// The hidden main window (class Brennart): tray icon, tray menu, game events,
// and the one display window of the current mode.
#pragma once

#include <windows.h>

#include "base/settings.h"
#include "store/store.h"

// 0 Standard (dialog 101), 1 Q-SR (102), 2 Q-IB (108).
int CurrentDisplayMode();
// The current display window; null before the first one exists.
HWND CurrentDisplayWindow();
// Sub-menu 0 of menu 201.
HMENU TrayMenuHandle();

bool CreateDisplayWindow(int mode);
// The display window's caption and task-switcher icons.
void SetDisplayIcons(HWND display);
// The display window of the current mode made again (the old one destroyed
// first); null when the new one could not be made.
HWND RemakeDisplayWindow();
// A display window its own kind made again takes the old one's part.
void AdoptDisplayWindow(HWND made);
void ShowDisplayWindow();

// The creation parameter: the program's settings and its store, both
// outliving the window; without them the creation is refused.
struct MainWindowOpening {
    const ProgramSettings* settings;
    Store* store;
};
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
