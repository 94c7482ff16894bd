// What the tray icon tells about matches waiting in the queue of the
// current database: their count in the tip, one balloon when matches start
// to wait (what failed, and that the program keeps retrying) and one when
// the waiting ones were saved.
#pragma once

#include <windows.h>

#include "store/store.h"

// Brings the tip and the balloons up to date with the queue; called after
// every capture and every retry.
void UpdatePendingNotice(const Store& store);

// The retry on the main window's timer: writes what waits without waiting
// for a lock (the window must not freeze while another program holds one),
// then updates the notice. A database that could only be opened for reading
// is opened again once its file can be written. True when rows were added
// that the windows are to be told of now (through a large queue, not after
// every slice: see UntoldRows).
bool RetryPendingOnTimer(Store& store);
// At the store's notice that a chunk's COMMIT is over (WMU_QUEUECOMMITDONE):
// settles it and updates the notice; true as RetryPendingOnTimer.
bool OnQueueCommitDone(Store& store);
// Whether the last retry left part of a large queue for the next one.
bool PendingSliceLeft();

const UINT_PTR kPendingRetryTimer = 1;
// While matches wait the queue is retried often, so that they are saved soon
// after the database takes writes again, and less often the longer the
// retries keep failing; while nothing waits, a slow look for a queue left by
// an earlier run.
const UINT kPendingRetryFastMs = 250;
const UINT kPendingRetrySlowMs = 3000;
// Sets the retry timer of the window for what waits now; openWaits: a
// database the start could not open yet is being tried again.
void SchedulePendingRetry(HWND window, bool openWaits = false);
void StopPendingRetry(HWND window);
