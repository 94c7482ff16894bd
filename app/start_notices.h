// What the user is told once the program runs: at the first start, where the
// icon lives and how to open the window (a new icon may sit in the hidden part
// of the notification area); when the program's folder cannot be written,
// where its files go instead.
#pragma once

#include <windows.h>

#include "base/settings.h"
#include "base/window_messages.h"

// True before anything was ever saved: lmv.ini holds no Profile yet.
bool IsFirstStart(const ProgramSettings& settings);
// Shown after the creation, from the message loop, so that the recording
// runs while the user reads.
void PostStartNotices(HWND mainWindow, bool firstStart);
void ShowStartNotices(HWND mainWindow, const ProgramSettings& settings, WPARAM wParam);
