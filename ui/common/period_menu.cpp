#include "ui/common/period_menu.h"

bool PeriodOfCommand(const PeriodMenu& menu, UINT command, Period* period) {
    for (int i = 0; i < menu.count; ++i) {
        if (menu.items[i].command == command) {
            *period = menu.items[i].period;
            return true;
        }
    }
    return false;
}

void CheckPeriodItem(HMENU systemMenu, const PeriodMenu& menu, Period period) {
    for (int i = 0; i < menu.count; ++i) {
        UINT check = menu.items[i].period == period ? MF_CHECKED : MF_UNCHECKED;
        CheckMenuItem(systemMenu, menu.items[i].command, MF_BYCOMMAND | check);
    }
}
