/*
 * Puts a chosen period into effect: the menu tick moves, the caller's period variable changes,
 * then WMU_REFRESH goes to the window. A custom period first goes through the dialog, whose answer
 * is turned into filter conditions.
 */
#include "base/program_instance.h"
#include "base/window_messages.h"
#include "res/resource.h"
#include "ui/browsers/browsers.h"
#include "ui/browsers/custom_period_dialog.h"

bool ConfirmCustomPeriod(HWND window, RecordFilter& customFilter, const PeriodMenu& menu) {
    CustomPeriodAnswer answer;
    if (!AskCustomPeriod(window, &answer)) return false;
    // Cleared only once the dialog has answered, so a refusal keeps the earlier conditions. Parts
    // not used add nothing; with only the first day used, the filter holds just the TimeFrom
    // condition.
    customFilter.Clear();
    if (answer.opponentNameUsed) AddCondition(customFilter, NameCondition(P2Name, answer.opponentName));
    if (answer.firstDayUsed) AddCondition(customFilter, TicksCondition(TimeFrom, answer.firstDay));
    if (answer.lastDayUsed) AddCondition(customFilter, TicksCondition(TimeTo, answer.lastDay));
    CheckPeriodItem(GetSystemMenu(window, FALSE), menu, Period::Custom);
    return true;
}

bool ApplyCustomPeriod(HWND window, RecordFilter& customFilter, const PeriodMenu& menu, Period& period) {
    if (!ConfirmCustomPeriod(window, customFilter, menu)) return false;
    // Set before the refresh, because SendMessageA returns only after the window has handled the
    // message.
    period = Period::Custom;
    SendMessageA(window, WMU_REFRESH, 0, 0);
    return true;
}

void ChoosePeriod(HWND window, const PeriodMenu& menu, Period chosen, Period& current, RecordFilter& customFilter) {
    if (chosen == Period::Custom) {
        // The result can be dropped: on refusal the period, tick and filter are unchanged and no
        // refresh is sent.
        ApplyCustomPeriod(window, customFilter, menu, current);
        return;
    }
    // The current period chosen again reads the counts again: the user asks
    // for them, and another program may have written since.
    CheckPeriodItem(GetSystemMenu(window, FALSE), menu, chosen);
    current = chosen;
    SendMessageA(window, WMU_REFRESH, 0, 0);
}
