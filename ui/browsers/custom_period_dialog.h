// The custom period dialog (template 109): an opponent profile and a range
// of days for a statistics window. Its confirmed answer is left in
// CustomPeriodInput.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "ui/browsers/dialog_fields.h"

struct CustomPeriodAnswer {
    bool opponentNameUsed;
    bool firstDayUsed;
    bool lastDayUsed;
    char opponentName[kProfileNameSize];
    int64_t firstDay;  // 00:00:00.000 of the first day
    int64_t lastDay;   // 23:59:59.999 of the last day
};

// Written by OK; read by ApplyCustomPeriod right after the dialog returns IDOK.
extern CustomPeriodAnswer CustomPeriodInput;

// Modal, owned by the statistics window; ends with IDOK or IDCANCEL.
INT_PTR CALLBACK CustomPeriodDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
