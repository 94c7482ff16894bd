// Timestamps of trackrecord: local wall-clock time as FILETIME ticks (100 ns
// since 1601), with no time-zone conversion, so a row shows the clock the
// player saw when it was made.
#pragma once

#include <windows.h>
#include <stdint.h>

const int64_t TicksPerDay = 864000000000LL;

int64_t LocalTicks(const SYSTEMTIME& localTime);
// GetLocalTime, in ticks.
int64_t CurrentLocalTicks();
