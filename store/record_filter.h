// Filters over trackrecord: an ordered AND of equality and range conditions.
#pragma once

#include "base/base.h"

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

// Conditions made ready to append. A name longer than the value can hold is
// cut at a character boundary; nothing is ever written past the value.
FilterCondition NameCondition(ConditionKind kind, const char* name);
FilterCondition IdCondition(ConditionKind kind, int32_t id);
FilterCondition TicksCondition(ConditionKind kind, int64_t ticks);

// Appends " WHERE " and the conditions joined by " AND " (nothing for none).
void BuildWhereClause(const FilterCondition* items, uint32_t count, OwnedString& clause);
// The same for a count: " WHERE " and the test of rows that count, then
// " AND " and each condition. Never empty.
void BuildCountedWhereClause(const FilterCondition* items, uint32_t count, OwnedString& clause);
void AddCondition(RecordFilter& filter, const FilterCondition& condition);
void AppendFilter(RecordFilter& destination, const RecordFilter& source);
// Raises the array-bounds fault when index is not below the count.
FilterCondition& ConditionAt(RecordFilter& filter, uint32_t index);
