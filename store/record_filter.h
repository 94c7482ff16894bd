// Filters over trackrecord: an ordered AND of equality and range conditions.
#pragma once

#include "app/base/base.h"

enum ConditionKind : int32_t {
    P1Name = 0,
    P1Id = 1,
    P2Name = 2,
    P2Id = 3,
    TimeFrom = 4,
    TimeTo = 5,
};

// Room for the longest profile name the game delivers (31 bytes) and its terminator.
const int kConditionNameSize = 32;

struct FilterCondition {
    ConditionKind kind;
    union {
        char name[kConditionNameSize];
        int32_t id;
        int64_t ticks;
    };
};

typedef FixedArray<FilterCondition> RecordFilter;

// The custom periods of the standard and the Q-IB window; empty at start.
extern RecordFilter StandardCustomFilter;
extern RecordFilter QibCustomFilter;
// Static construction: registers the exit functions that free both.
void ConstructCustomFilters();

// A statistics window's period, numbered as the standard window numbers its
// period commands.
enum class Period : int32_t { All = 0, Last30 = 1, Last50 = 2, Last100 = 3, Today = 4, Yesterday = 5, Custom = 6 };
// The same choice in the Q-IB window's own numbering.
enum class QibPeriod : int32_t { All = 0, Today = 1, Yesterday = 2, Custom = 3 };

// Conditions made ready to append. A name longer than the value can hold is
// cut at a character boundary; nothing is ever written past the value.
FilterCondition NameCondition(ConditionKind kind, const char* name);
FilterCondition IdCondition(ConditionKind kind, int32_t id);
FilterCondition TicksCondition(ConditionKind kind, int64_t ticks);

// Appends " WHERE " and the conditions joined by " AND " (nothing for none).
void BuildWhereClause(const FilterCondition* items, uint32_t count, OwnedString& clause);
void AddCondition(RecordFilter& filter, const FilterCondition& condition);
void AppendFilter(RecordFilter& destination, const RecordFilter& source);
// Raises the array-bounds fault when index is not below the count.
FilterCondition& ConditionAt(RecordFilter& filter, uint32_t index);

// Appends the period's conditions: none for All and the last-N periods, one
// local calendar day for Today and Yesterday, and a copy of the window's
// custom filter for Custom (StandardCustomFilter or QibCustomFilter).
void AddPeriodConditions(Period period, RecordFilter& filter);
void AddPeriodConditions(QibPeriod period, RecordFilter& filter);
// TimeFrom and TimeTo of the local day of 'now', minus daysBack whole days.
void AddDayConditions(const SYSTEMTIME& now, int daysBack, RecordFilter& filter);
