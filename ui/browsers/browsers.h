// What the statistics windows call: the match history window and the custom
// period of their own statistics.
#pragma once

#include <windows.h>

#include "app/base/window_messages.h"
#include "store/record_filter.h"

// Opens a new history window owned by the statistics window. It asks for its
// filter first and is shown only when that is confirmed; several can be open
// at once, each a snapshot. False when the window could not be created.
bool OpenHistoryWindow(HWND statisticsWindow);

// A statistics window's period commands in its system menu.
struct CustomPeriodCommands {
    UINT customCommand;       // checked when the dialog is confirmed
    UINT firstPeriodCommand;  // the other period commands, a closed range,
    UINT lastPeriodCommand;   // unchecked when the dialog is confirmed
};

// Runs the custom period dialog owned by the window. On OK rebuilds the
// window's custom filter from the answer and moves the check mark to the
// custom command; any other answer changes nothing. True when confirmed.
bool ConfirmCustomPeriod(HWND window, RecordFilter& customFilter, const CustomPeriodCommands& commands);

// ConfirmCustomPeriod, then on OK selects the window's custom period and
// refreshes the window (WMU_REFRESH, sent). Runs on every use, also when the
// custom period is already selected.
template <typename PeriodNumber>
bool ApplyCustomPeriod(HWND window, RecordFilter& customFilter, const CustomPeriodCommands& commands,
                       PeriodNumber& period, PeriodNumber customPeriod) {
    if (!ConfirmCustomPeriod(window, customFilter, commands)) return false;
    period = customPeriod;
    SendMessageA(window, WMU_REFRESH, 0, 0);
    return true;
}
