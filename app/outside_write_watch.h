// Another program's writes shown without anything else happening: a timer
// of the main window looks at the file's data version four times a second,
// a few microseconds a look, and tells the windows when it moved. While the
// change feed still has old rows to check after another program's append,
// or sums to build from the table (after the open, or after another
// program changed old rows), the same timer ticks every few milliseconds and
// does a few stretches or slices each tick, so the window answers between
// the ticks.
#pragma once

#include <windows.h>

#include "store/store.h"

// Timer ids of the main window: 1 the queue's retry, 2 the daily copy.
const UINT_PTR kOutsideWriteTimer = 3;
const UINT kOutsideWriteLookMs = 250;
const UINT kOldRowCheckTickMs = 10;
// The longest a tick checks or builds (a stretch or slice is about 1.5 ms)
// while input waits, while another message does, and while none does.
const int kOldRowCheckBudgetMs = 8;
const int kOldRowCheckMessageBudgetMs = 20;
const int kOldRowCheckIdleBudgetMs = 40;

void StartOutsideWriteWatch(HWND mainWindow);
void StopOutsideWriteWatch(HWND mainWindow);
// The timer's work; true when a write was found and announced to every
// window that shows data.
bool LookForOutsideWrite(Store& store);
