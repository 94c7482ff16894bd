// What each statistics window hands to a trend window it opens: its period's
// conditions at that moment, and the narrowing its selection suggests.
#include "ui/trend/trend_window.h"

#include <commctrl.h>

#include "ui/common/period_menu.h"
#include "ui/common/list_view.h"
#include "ui/trend/trend_series.h"

void OpenPeriodTrend(HWND owner, Period period, const RecordFilter& customFilter, int own, int opponent,
                     const ProgramParts& parts) {
    LocalArray<FilterCondition> filter;
    AddPeriodConditions(period, customFilter, filter);
    TrendOpening opening = {filter.data, filter.count, RecentMatchCount(period), PeriodLabelText(period), own,
                            opponent,     parts};
    OpenTrendWindow(owner, opening);
}

int TabOwnCharacter(int tabValue, bool ownDirection) {
    return tabValue >= 1 && ownDirection ? tabValue - 1 : kTrendEveryCharacter;
}

int TabOpponentCharacter(int tabValue, bool ownDirection) {
    return tabValue >= 1 && !ownDirection ? tabValue - 1 : kTrendEveryCharacter;
}

void OpenDetailTrend(HWND owner, const RecordFilter& filter, HWND list, const ProgramParts& parts) {
    // The own character becomes the narrowing, so the list can widen it again.
    LocalArray<FilterCondition> conditions;
    int own = kTrendEveryCharacter;
    for (uint32_t i = 0; i < filter.count; ++i) {
        if (own == kTrendEveryCharacter && filter.data[i].kind == P1Id) {
            own = filter.data[i].id;
        } else {
            AddCondition(conditions, filter.data[i]);
        }
    }
    // The row's number is the opponent, wherever a sort has put the row.
    int selected = ListRowNumber(list, static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)));
    int opponent = selected >= 0 && selected < kCharacterCount ? selected : kTrendEveryCharacter;
    TrendOpening opening = {conditions.data, conditions.count, 0, nullptr, own, opponent, parts};
    OpenTrendWindow(owner, opening);
}
