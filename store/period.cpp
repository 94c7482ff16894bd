#include "store/period.h"

#include "store/local_time.h"

namespace {

struct PeriodTraits {
    Period period;
    int recentMatches;  // 0: the period is a set of conditions
    int daysBack;       // a calendar day that many days before today; -1: none
};

// In the order of the enumeration.
const PeriodTraits kPeriods[] = {
    {Period::All, 0, -1},
    {Period::Last30, 30, -1},
    {Period::Last50, 50, -1},
    {Period::Last100, 100, -1},
    {Period::Today, 0, 0},
    {Period::Yesterday, 0, 1},
    {Period::Custom, 0, -1},
};

const PeriodTraits& TraitsOf(Period period) {
    for (const PeriodTraits& traits : kPeriods) {
        if (traits.period == period) return traits;
    }
    return kPeriods[0];
}

}  // namespace

int RecentMatchCount(Period period) { return TraitsOf(period).recentMatches; }

void AddDayConditions(const SYSTEMTIME& now, int daysBack, RecordFilter& filter) {
    SYSTEMTIME first = now;
    first.wHour = 0;
    first.wMinute = 0;
    first.wSecond = 0;
    first.wMilliseconds = 0;
    SYSTEMTIME last = now;
    last.wHour = 23;
    last.wMinute = 59;
    last.wSecond = 59;
    last.wMilliseconds = 999;
    // Whole days of ticks, not calendar arithmetic: the local scale has no
    // daylight-saving jumps.
    int64_t shift = daysBack * TicksPerDay;
    filter.Push(TicksCondition(TimeFrom, LocalTicks(first) - shift));
    filter.Push(TicksCondition(TimeTo, LocalTicks(last) - shift));
}

void AddPeriodConditions(Period period, const RecordFilter& customFilter, RecordFilter& filter) {
    if (period == Period::Custom) {
        AppendFilter(filter, customFilter);
        return;
    }
    int daysBack = TraitsOf(period).daysBack;
    if (daysBack < 0) return;
    // Both bounds come from one clock reading, so a refresh at midnight cannot mix two days.
    SYSTEMTIME now;
    GetLocalTime(&now);
    AddDayConditions(now, daysBack, filter);
}
