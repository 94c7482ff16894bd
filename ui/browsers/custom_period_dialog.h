// The custom period dialog (template 109): an opponent profile and a range
// of days for a statistics window.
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

// Runs the dialog modal, owned by the statistics window. True when the user
// confirmed it; the answer is then written, and left alone otherwise.
bool AskCustomPeriod(HWND owner, CustomPeriodAnswer* answer);
