// The period items of a statistics window's system menu: which periods the
// window offers, under which commands. What a period is and counts lives in
// store/period.h; a window names its periods in a table of these.
#pragma once

#include <windows.h>

#include "base/texts.h"
#include "store/period.h"

struct PeriodCommand {
    Period period;
    UINT command;
};

struct PeriodMenu {
    const PeriodCommand* items;  // in menu order
    int count;
};

// The text of the period's menu item, "全ての対戦" and so on, in the current
// language (Shift_JIS bytes); the trend window names its period by it too.
const char* PeriodLabel(Period period);
TextId PeriodLabelText(Period period);

// False when the command is none of the menu's.
bool PeriodOfCommand(const PeriodMenu& menu, UINT command, Period* period);
// Checks the period's item and unchecks every other period item.
void CheckPeriodItem(HMENU systemMenu, const PeriodMenu& menu, Period period);
