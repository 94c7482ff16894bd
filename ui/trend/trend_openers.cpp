// What each statistics window hands to a trend window it opens: its period's
// conditions at that moment, and the narrowing its selection suggests.
#include "ui/trend/trend_window.h"

#include <commctrl.h>

#include "ui/trend/trend_series.h"

namespace {

// The period as the window's own menu names it.
const char* const kStandardPeriodLabels[] = {"全ての対戦", "過去３０回の対戦", "過去５０回の対戦", "過去１００回の対戦",
                                             "今日の対戦", "昨日の対戦", "カスタム対戦"};
const char* const kQibPeriodLabels[] = {"全ての対戦", "今日の対戦", "昨日の対戦", "カスタム対戦"};

int RecentLimit(Period period) {
    switch (period) {
    case Period::Last30:
        return 30;
    case Period::Last50:
        return 50;
    case Period::Last100:
        return 100;
    default:
        return 0;
    }
}

}  // namespace

void OpenStandardTrend(HWND owner, Period period, int tabValue, bool ownDirection) {
    LocalArray<FilterCondition> filter;
    AddPeriodConditions(period, filter);
    TrendOpening opening = {filter.data, filter.count, RecentLimit(period),
                            kStandardPeriodLabels[static_cast<int>(period)], kTrendEveryCharacter,
                            kTrendEveryCharacter};
    // A character tab names the side the tabs select.
    if (tabValue >= 1) (ownDirection ? opening.own : opening.opponent) = tabValue - 1;
    OpenTrendWindow(owner, opening);
}

void OpenQibTrend(HWND owner, QibPeriod period) {
    LocalArray<FilterCondition> filter;
    AddPeriodConditions(period, filter);
    TrendOpening opening = {filter.data, filter.count, 0, kQibPeriodLabels[static_cast<int>(period)],
                            kTrendEveryCharacter, kTrendEveryCharacter};
    OpenTrendWindow(owner, opening);
}

void OpenDetailTrend(HWND owner, const RecordFilter& filter, HWND list) {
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
    int selected = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    int opponent = selected >= 0 && selected < kCharacterCount ? selected : kTrendEveryCharacter;
    TrendOpening opening = {conditions.data, conditions.count, 0, nullptr, own, opponent};
    OpenTrendWindow(owner, opening);
}
