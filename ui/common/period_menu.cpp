/*
 * Translates between periods, their menu texts and a window's system-menu commands by linear
 * search: texts come from the table here, commands from the PeriodMenu the caller passes in.
 */
#include "ui/common/period_menu.h"

namespace {

struct PeriodName {
    Period period;
    TextId label;
};

const PeriodName kPeriodNames[] = {
    {Period::All, kTextPeriodAll},       {Period::Last30, kTextPeriodLast30},
    {Period::Last50, kTextPeriodLast50}, {Period::Last100, kTextPeriodLast100},
    {Period::Today, kTextPeriodToday},   {Period::Yesterday, kTextPeriodYesterday},
    {Period::Custom, kTextPeriodCustom},
};

}  // namespace

TextId PeriodLabelText(Period period) {
    for (const PeriodName& name : kPeriodNames) {
        if (name.period == period) return name.label;
    }
    // A period missing from the table gets the first entry's label, that of Period::All.
    return kPeriodNames[0].label;
}

const char* PeriodLabel(Period period) { return Text(PeriodLabelText(period)); }

// Leaves *period unwritten when nothing matches, so callers may read it only after true.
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
