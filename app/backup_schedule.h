// When the daily copy of the database is made: at start when the newest copy
// is older than today, and at the first match of a day. The copy runs a few
// pages per tick of the main window's timer, so a match end never waits for
// it; a failure shows once in a balloon and is tried again the next day.
#pragma once

#include <windows.h>

#include "base/settings.h"
#include "store/store.h"

const UINT_PTR kBackupTimer = 2;

// Begins the copy when one is due for the current database today.
void StartBackupIfDue(HWND mainWindow, const ProgramSettings& settings, const Store& store);
// The timer's tick: the next pages, and at the end the rotation of old copies.
void OnBackupTimer(HWND mainWindow, const ProgramSettings& settings, Store& store);
