// The record the tray tip tells: wins and losses of one local day, counted
// as the tables count them, and the current streak of the latest matches.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "store/store.h"

struct DayRecord {
    int32_t wins;
    int32_t losses;
    // Matches of the latest run: above 0 won in a row, below 0 lost in a row.
    int32_t streak;
};

// The day of 'now' (00:00:00.000 to 23:59:59.999): p1win/2 wins and p2win/2
// losses summed per matchup cell, each cell taken as at least zero, as the
// 今日 period shows them. The streak runs back from the newest match over
// every day; corrections (rows without names, or taking a count away)
// neither extend nor break it, and a match without a winner ends it. Only
// the newest kStreakRowsRead rows are read for it: a longer run shows as
// what those rows hold.
// False without a connection or when a query fails.
const int kStreakRowsRead = 10000;
bool QueryDayRecord(const SYSTEMTIME& now, DayRecord* out, const Store& store);
