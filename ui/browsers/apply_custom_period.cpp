#include "app/base/program_instance.h"
#include "res/resource.h"
#include "ui/browsers/browsers.h"
#include "ui/browsers/custom_period_dialog.h"

namespace {

void MarkCustomCommand(HWND window, const CustomPeriodCommands& commands) {
    HMENU menu = GetSystemMenu(window, FALSE);
    for (UINT command = commands.firstPeriodCommand; command <= commands.lastPeriodCommand; ++command) {
        CheckMenuItem(menu, command, MF_BYCOMMAND | MF_UNCHECKED);
    }
    CheckMenuItem(menu, commands.customCommand, MF_BYCOMMAND | MF_CHECKED);
}

}  // namespace

bool ConfirmCustomPeriod(HWND window, RecordFilter& customFilter, const CustomPeriodCommands& commands) {
    if (DialogBoxParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_CUSTOM_PERIOD), window, CustomPeriodDialog, 0) != IDOK) {
        return false;
    }
    const CustomPeriodAnswer& answer = CustomPeriodInput;
    customFilter.Clear();
    if (answer.opponentNameUsed) AddCondition(customFilter, NameCondition(P2Name, answer.opponentName));
    if (answer.firstDayUsed) AddCondition(customFilter, TicksCondition(TimeFrom, answer.firstDay));
    if (answer.lastDayUsed) AddCondition(customFilter, TicksCondition(TimeTo, answer.lastDay));
    MarkCustomCommand(window, commands);
    return true;
}
