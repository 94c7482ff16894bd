// Work done in slices between a window's messages (the kept trend rows'
// read, a trend window's copy of a long history): how long a slice may run.
// While input, a paint or a message from elsewhere waits, a short slice, so
// the window answers at once; while nothing does, a longer one, so the work
// ends sooner. Timers are left out: the slices' own timer is always due.
#pragma once

#include <windows.h>

const double kBusySliceMs = 8;
const double kIdleSliceMs = 30;

// What a slice beginning now may spend.
double SliceBudgetMs();
// True when a slice that has run for spentMs should end here.
bool SliceSpent(double spentMs);

// A steady clock for slices.
double SliceClockMs();
