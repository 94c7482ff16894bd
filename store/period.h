// The period of a statistics window: which matches its counts cover. Every
// period the program knows is here, with the number of newest matches it
// counts and the conditions it adds to a filter; its name on the screen is
// the windows' (ui/common/period_menu.h).
#pragma once

#include <windows.h>

#include "store/record_filter.h"

enum class Period : int32_t { All, Last30, Last50, Last100, Today, Yesterday, Custom };

// The newest matches of each own character the period counts (30, 50 or
// 100), or 0 for a period that is a set of conditions instead.
int RecentMatchCount(Period period);

// Appends the period's conditions: none for All and the last-N periods, one
// local calendar day for Today and Yesterday, read from the clock now, and a
// copy of the window's custom filter for Custom.
void AddPeriodConditions(Period period, const RecordFilter& customFilter, RecordFilter& filter);

// TimeFrom and TimeTo of the local day of 'now', minus daysBack whole days.
void AddDayConditions(const SYSTEMTIME& now, int daysBack, RecordFilter& filter);
