// What the tray icon tells about matches waiting in the queue of the
// current database: their count in the tip, one balloon when matches start
// to wait (what failed, and that the program keeps retrying) and one when
// the waiting ones were saved.
#pragma once

#include <windows.h>

// Brings the tip and the balloons up to date with the queue; called after
// every capture and every retry.
void UpdatePendingNotice();

// The retry on the main window's timer: writes what waits without waiting
// for a lock (the window must not freeze every few seconds while another
// program holds one), then updates the notice. True when rows were added.
bool RetryPendingOnTimer();

const UINT_PTR kPendingRetryTimer = 1;
const UINT kPendingRetryIntervalMs = 3000;
