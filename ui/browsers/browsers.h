// What the statistics windows call: the match history window and the custom
// period of their own statistics.
#pragma once

#include <windows.h>

#include "store/period.h"
#include "store/record_filter.h"
#include "ui/common/period_menu.h"

// Opens a new history window owned by the statistics window. It asks for its
// filter first and is shown only when that is confirmed; several can be open
// at once, each a snapshot. False when the window could not be created.
bool OpenHistoryWindow(HWND statisticsWindow);
// A history window of the rows that pass the conditions, newest first,
// without asking for a filter (an opponent's page shows that opponent's).
// With perOwnLimit 1 or more, only each own character's newest perOwnLimit
// of them: the rows a last-N period counts.
bool OpenFilteredHistoryWindow(HWND owner, const FilterCondition* items, uint32_t count, int perOwnLimit = 0);

// Runs the custom period dialog owned by the window. On OK rebuilds the
// window's custom filter from the answer and moves the check mark to the
// menu's custom item; any other answer changes nothing. True when confirmed.
bool ConfirmCustomPeriod(HWND window, RecordFilter& customFilter, const PeriodMenu& menu);

// ConfirmCustomPeriod, then on OK makes Custom the window's period and
// refreshes the window (WMU_REFRESH, sent). Runs on every use, also when the
// custom period is already selected.
bool ApplyCustomPeriod(HWND window, RecordFilter& customFilter, const PeriodMenu& menu, Period& period);

// A period command of a statistics window: another period than the current
// one is checked, made current and the window refreshed (WMU_REFRESH, sent);
// the custom period goes through ApplyCustomPeriod.
void ChoosePeriod(HWND window, const PeriodMenu& menu, Period chosen, Period& current, RecordFilter& customFilter);
