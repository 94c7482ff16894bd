// The trend rows the store keeps in memory are read after the start, and
// again whenever something made them go (another file, another program's
// change of old rows), a slice at a time on a timer of the main window: a
// trend window opened later copies them instead of reading millions of rows
// while the user waits.
#pragma once

#include <windows.h>

#include "store/store.h"

// Timer ids of the main window: 1 the queue's retry, 2 the daily copy, 3
// the outside-write look.
const UINT_PTR kTrendRowsTimer = 4;

void StartTrendRowsWarmup(HWND mainWindow);
void StopTrendRowsWarmup(HWND mainWindow);
// The timer's work.
void OnTrendRowsTimer(HWND mainWindow, const Store& store);
