// Timestamps of trackrecord: local wall-clock time as FILETIME ticks (100 ns
// since 1601), with no time-zone conversion, so a row shows the clock the
// player saw when it was made. Every conversion between ticks and a
// SYSTEMTIME of the program goes through here.
#pragma once

#include <windows.h>
#include <stdint.h>

const int64_t TicksPerDay = 864000000000LL;

// 0 when the time is no valid date.
int64_t LocalTicks(const SYSTEMTIME& localTime);
// GetLocalTime, in ticks.
int64_t CurrentLocalTicks();
// The date and time of a tick count; all zero when it is none.
SYSTEMTIME LocalTimeOfTicks(int64_t ticks);
