#include "ui/common/period_menu.h"

namespace {

struct PeriodName {
    Period period;
    const char* label;
};

const PeriodName kPeriodNames[] = {
    {Period::All, "全ての対戦"},
    {Period::Last30, "過去３０回の対戦"},
    {Period::Last50, "過去５０回の対戦"},
    {Period::Last100, "過去１００回の対戦"},
    {Period::Today, "今日の対戦"},
    {Period::Yesterday, "昨日の対戦"},
    {Period::Custom, "カスタム対戦"},
};

}  // namespace

const char* PeriodLabel(Period period) {
    for (const PeriodName& name : kPeriodNames) {
        if (name.period == period) return name.label;
    }
    return kPeriodNames[0].label;
}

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
